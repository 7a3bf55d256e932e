// The dialog's name rules for settings files and its recent-file list.
#include "ui/files/settings_file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ui::SettingsFileAction;

// Converts each UTF-16 unit to a char by truncation; it is only used for readable trace labels.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(SettingsFileName, ExtensionAndLengthRules) {
  struct Case {
    std::u16string path;
    SettingsFileAction action;
    const char16_t* expected;  // null: refused
    int message;
  };
  // Just one character over the 260 limit, so save and recall report their different messages for
  // the same name.
  const std::u16string longName(257, u'a');  // 261 characters with ".rst"
  const Case kCases[] = {
      {u"C:\\plans\\roll", SettingsFileAction::kSave, u"C:\\plans\\roll.rst", 0},
      {u"C:\\plans\\roll.RST", SettingsFileAction::kSave, u"C:\\plans\\roll.RST", 0},
      {u"C:\\plans\\roll.rSt", SettingsFileAction::kRecall, u"C:\\plans\\roll.rSt", 0},
      {u"C:\\plans\\roll.txt", SettingsFileAction::kSave, nullptr, 1148},
      {u"C:\\plans\\roll.r", SettingsFileAction::kSave, nullptr, 1148},  // "." in the last four
      {u"C:\\plans.d\\roll", SettingsFileAction::kSave, u"C:\\plans.d\\roll.rst", 0},
      {u"\\\\server\\roll.rst", SettingsFileAction::kSave, nullptr, 1141},
      {u"/plans/roll.rst", SettingsFileAction::kSave, nullptr, 1141},
      {u"/plans/roll.rst", SettingsFileAction::kRecall, u"/plans/roll.rst", 0},
      {longName, SettingsFileAction::kSave, nullptr, 1145},
      {longName, SettingsFileAction::kRecall, nullptr, 1141},
      {std::u16string(512, u'a'), SettingsFileAction::kSave, nullptr, 1148},
  };
  // Every case checks both fields: a refused name must leave the path empty, and an accepted one
  // must carry message 0.
  for (const Case& c : kCases) {
    // Only the first 40 characters go into the trace, so the 512-character case stays readable.
    SCOPED_TRACE(Narrow(c.path.substr(0, 40)));
    ui::SettingsFileName name = ui::CheckSettingsFileName(c.path, c.action);
    EXPECT_EQ(name.message, c.message);
    EXPECT_EQ(name.path, c.expected ? std::u16string(c.expected) : std::u16string());
  }
}

TEST(SettingsFileName, RecentListKeepsFiveWithoutRepeats) {
  std::vector<std::u16string> recent;
  // The second "a" is skipped as a repeat, leaving a,b,c,d,e. Then "f" is a sixth distinct path,
  // so "a", the oldest, is dropped.
  for (const char16_t* path : {u"a", u"b", u"a", u"c", u"d", u"e", u"f"}) {
    ui::AddRecentSettingsFile(recent, path);
  }
  EXPECT_EQ(recent, (std::vector<std::u16string>{u"b", u"c", u"d", u"e", u"f"}));
}

}  // namespace
