// Fuzz target: any UTF-16 text as a "STAMPDATA" value. The parser must never
// read outside its input or overrun a field, every text must stay within its
// 32 characters, and the text form of what it read must read back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "settings/stamp_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
  settings::StampDefinition s = settings::ParseStampDefinition(text);
  for (const char16_t* field : {s.name, s.text, s.textFont, s.dateFont}) {
    if (field[settings::kStampTextChars] != 0) std::abort();
  }
  // What was read writes out a form that reads back the same.
  std::u16string form = settings::FormatStampDefinition(s);
  if (settings::FormatStampDefinition(settings::ParseStampDefinition(form)) != form) std::abort();
  return 0;
}
