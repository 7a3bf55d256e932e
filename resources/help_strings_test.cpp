// The help texts: every control of every dialog template has one, each is one
// sentence with a number of its own in the help range, and the library's
// string table serves them beside its messages.
#include "resources/help_strings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/modules/modules.h"
#include "platform/ui/dialog.h"
#include "resources/dialog_templates.h"
#include "resources/module_resources.h"

namespace {

// A control nobody addresses (a label) needs no help.
TEST(HelpStrings, EveryControlOfEveryTemplate) {
  for (const QX_RESOURCE& r : resources::DialogResources()) {
    const auto* t = static_cast<const QX_DIALOG_TEMPLATE*>(r.data);
    for (std::size_t i = 0; i < t->count; ++i) {
      WORD id = t->items[i].id;
      if (id == resources::kNoId) continue;
      SCOPED_TRACE(std::to_string(r.id) + " control " + std::to_string(id));
      UINT string = resources::HelpStringOf(id);
      EXPECT_GE(string, resources::kFirstHelpString);
      EXPECT_LE(string, resources::kLastHelpString);
    }
  }
}

TEST(HelpStrings, OneSentenceANumberOfItsOwn) {
  std::set<WORD> controls;
  std::set<UINT> strings;
  for (const resources::HelpText& h : resources::HelpTexts()) {
    SCOPED_TRACE(h.string);
    EXPECT_TRUE(controls.insert(h.control).second) << h.control;
    EXPECT_TRUE(strings.insert(h.string).second);
    // In the help range, around the pages' messages (5343-5428).
    EXPECT_GE(h.string, resources::kFirstHelpString);
    EXPECT_LE(h.string, resources::kLastHelpString);
    EXPECT_TRUE(h.string <= resources::kLastLaterHelpString || h.string > 5428);
    ASSERT_NE(h.text, nullptr);
    std::u16string text = h.text;
    // One short sentence: a single full stop, at the end.
    EXPECT_LE(text.size(), 60u);
    EXPECT_EQ(text.find(u'。'), text.size() - 1);
  }
  EXPECT_EQ(resources::HelpStringOf(resources::kNoId), 0u);
  EXPECT_EQ(resources::HelpStringOf(0), 0u);
}

// The joined table stays sorted with one entry per number, so a message added
// later on a help number (or the other way round) shows up here.
TEST(HelpStrings, JoinedWithTheMessages) {
  const QX_RESOURCE_TABLE* table = resources::ModuleResources();
  for (std::size_t i = 1; i < table->stringCount; ++i) {
    EXPECT_LT(table->strings[i - 1].id, table->strings[i].id) << table->strings[i].id;
  }
  HMODULE module =
      platform::RegisterModule(u"help-strings-test", nullptr, 0, resources::ModuleResources());
  WCHAR text[256];
  for (const resources::HelpText& h : resources::HelpTexts()) {
    SCOPED_TRACE(h.string);
    ASSERT_GT(LoadStringW(module, h.string, text, 256), 0);
    EXPECT_EQ(std::u16string(text), h.text);
  }
  // The messages around them are still there.
  ASSERT_GT(LoadStringW(module, 5363, text, 256), 0);
  EXPECT_EQ(std::u16string(text), u"設定範囲は、1 ～ 99 です。");
  ASSERT_GT(LoadStringW(module, 2005, text, 256), 0);
}

}  // namespace
