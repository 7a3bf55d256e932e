// The message formatter's conversions and its cut into a small buffer.
#include "ui/host/message_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/host/test_printer.h"

namespace {

using ui::MessageArg;

// One format with its arguments and the exact text expected from it.
struct Case {
  const char* name;
  std::u16string format;
  std::vector<MessageArg> args;
  std::u16string text;
};

TEST(MessageFormat, Conversions) {
  ui::testing::TestPrinter p("012", u"format strings");  // sets the library module
  const Case kCases[] = {
      {"plain text", u"plain", {}, u"plain"},
      {"string table", u"[%!]", {{209, nullptr}}, u"[Paper not loaded in the device]"},
      {"text", u"%s/%s", {{0, u"A3"}, {0, u"tray"}}, u"A3/tray"},
      {"missing text is a blank", u"<%s>", {{0, nullptr}}, u"< >"},
      {"signed", u"%d", {{0xFFFFFFFF, nullptr}}, u"-1"},
      {"unsigned", u"%u", {{0xFFFFFFFF, nullptr}}, u"4294967295"},
      {"hexadecimal", u"%x %X", {{0xBEEF, nullptr}, {0xBEEF, nullptr}}, u"beef BEEF"},
      {"character", u"%c", {{u'ﾄ', nullptr}}, u"ﾄ"},
      {"other after percent", u"100%% %q", {}, u"100% q"},
      {"missing number is 0", u"%d", {}, u"0"},
      {"trailing percent", u"a%", {}, u"a%"},
  };
  // 64 characters give room for every expected text, so the returned length must be the text's
  // length plus one.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WCHAR buffer[64];
    DWORD needed = ui::FormatLibraryMessage(buffer, 64, c.format, c.args);
    // The formatter always terminates the buffer, so it can be read as a string.
    EXPECT_EQ(std::u16string(buffer), c.text);
    EXPECT_EQ(needed, c.text.size() + 1);
  }
}

TEST(MessageFormat, CutAndTerminated) {
  MessageArg arg{0, u"ABCDEFGH"};
  // One character past the given size is filled as well, so any write beyond the 4 characters
  // would show.
  WCHAR buffer[5] = {u'#', u'#', u'#', u'#', u'#'};
  // Eight characters need 9, while only "ABC" and a terminator fit.
  EXPECT_EQ(ui::FormatLibraryMessage(buffer, 4, u"%s", {&arg, 1}), 9u);
  EXPECT_EQ(std::u16string(buffer), u"ABC");
  EXPECT_EQ(buffer[4], u'#');
  // With no buffer nothing is written, but the needed length is still returned.
  EXPECT_EQ(ui::FormatLibraryMessage(nullptr, 0, u"%s", {&arg, 1}), 9u);
}

}  // namespace
