// The Type 1 ciphers and the eexec writer.
#include "render/text/font_cipher.h"

#include <algorithm>
#include <cstring>

namespace render {

void EncryptType1(std::uint16_t& key, unsigned char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    auto c = static_cast<unsigned char>(bytes[i] ^ (key >> 8));
    bytes[i] = c;
    key = static_cast<std::uint16_t>((c + key) * 52845u + 22719u);
  }
}

BOOL EexecWriter::Start() {
  // The printer drops the first four decrypted bytes of a section; these are
  // the ones every font of this driver sends.
  static constexpr unsigned char kLeading[4] = {0x47, 0x24, 0xB5, 0xCA};
  key_ = kEexecKey;
  return Write(kLeading, sizeof kLeading);
}

BOOL EexecWriter::Write(const void* bytes, std::size_t length) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  unsigned char piece[512];
  BOOL ok = TRUE;
  while (length > 0 && ok) {
    std::size_t n = std::min(length, sizeof piece);
    std::memcpy(piece, p, n);
    EncryptType1(key_, piece, n);
    ok = WriteBytes(out_, piece, n);
    p += n;
    length -= n;
  }
  return ok && !out_.failed;
}

BOOL EexecWriter::Text(const char* text) { return Write(text, std::strlen(text)); }

BOOL EexecWriter::Formatted(const char* format, std::initializer_list<FormatArg> args) {
  char text[256] = {};
  std::size_t n = FormatInto(text, sizeof text, format, args);
  return Write(text, std::min(n, sizeof text - 1));
}

}  // namespace render
