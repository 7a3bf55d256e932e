// The library's message formatter.
#include "ui/host/message_format.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "ui/host/host_state.h"

namespace ui {
namespace {

// String-table texts are cut to this many characters; the buffer holds one more for the
// terminator.
constexpr int kStringChars = 256;

std::u16string Number(const char* form, std::uint32_t value) {
  char text[16];
  // 16 characters hold the longest results, "-2147483648" and "4294967295"; a negative snprintf
  // result gives an empty text.
  int n = std::snprintf(text, sizeof text, form, value);
  return std::u16string(text, text + std::max(n, 0));
}

std::u16string Expand(char16_t conversion, const MessageArg& arg) {
  switch (conversion) {
    case u'!': {
      WCHAR text[kStringChars + 1] = {};
      // The buffer is zero-filled, so an id missing from the table gives an empty text.
      LoadStringW(LibraryModule(), arg.number, text, kStringChars + 1);
      return text;
    }
    case u's':
      return arg.text ? std::u16string(arg.text) : std::u16string(u" ");
    case u'd':
      return Number("%d", arg.number);  // read back as signed
    case u'u':
      return Number("%u", arg.number);
    case u'x':
      return Number("%x", arg.number);
    case u'X':
      return Number("%X", arg.number);
    case u'c':
      // Only the low 16 bits are kept, as one UTF-16 unit.
      return std::u16string(1, static_cast<char16_t>(arg.number));
    default:
      // "%%" gives "%" and "%q" gives "q", and no argument is used.
      return std::u16string(1, conversion);
  }
}

}  // namespace

DWORD FormatLibraryMessage(WCHAR* buffer, DWORD chars, std::u16string_view format,
                           std::span<const MessageArg> args) {
  std::u16string text;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A "%" as the format's last character is kept as it is.
    if (format[i] != u'%' || i + 1 == format.size()) {
      text += format[i];
      continue;
    }
    char16_t conversion = format[++i];
    // Only these conversions take an argument, and `next` moves only for them, so a "%%" between
    // two "%s" still leaves both texts in order.
    bool takes = std::u16string_view(u"!sduxXc").find(conversion) != std::u16string_view::npos;
    MessageArg arg = takes && next < args.size() ? args[next] : MessageArg{};
    if (takes) ++next;
    text += Expand(conversion, arg);
  }
  if (buffer && chars > 0) {
    // chars - 1 leaves room for the terminator: "ABCDEFGH" into 4 characters copies "ABC" and
    // still returns 9.
    std::size_t n = std::min<std::size_t>(text.size(), chars - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = u'\0';
  }
  return static_cast<DWORD>(text.size() + 1);
}

}  // namespace ui
