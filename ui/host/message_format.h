// The library's message formatter: texts for callers that give a buffer of
// their own (the error text of DevQueryPrintEx), built from a format and the
// library's string table.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/platform.h"

namespace ui {

// One argument of a format: a number (for "%!", "%d", "%u", "%x", "%X", "%c") or
// a text (for "%s"; null gives one blank).
struct MessageArg {
  std::uint32_t number = 0;
  const char16_t* text = nullptr;
};

// Formats `format` into `buffer` of `chars` characters: "%!" takes the next
// argument as a string-table id (at most 256 characters of its text), "%s" a text,
// "%d", "%u", "%x", "%X" a 32-bit number (signed decimal, unsigned decimal, lower-
// or upper-case hexadecimal), "%c" one character; "%" before anything else gives
// that character. A missing argument counts as 0 or no text. The output stops one
// character before the end of the buffer and is always terminated (nothing is
// written when `chars` is 0). Returns the full length plus one, whether or not it
// fitted.
DWORD FormatLibraryMessage(WCHAR* buffer, DWORD chars, std::u16string_view format,
                           std::span<const MessageArg> args);

}  // namespace ui
