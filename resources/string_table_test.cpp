// The string table is sorted by number and every text is there.
#include "resources/string_table.h"

#include <gtest/gtest.h>

#include <set>

#include "resources/dialog_templates.h"

namespace {

TEST(StringTable, SortedByNumber) {
  auto strings = resources::StringTable();
  for (std::size_t i = 0; i < strings.size(); ++i) {
    ASSERT_NE(strings[i].text, nullptr);
    if (i) {
      EXPECT_LT(strings[i - 1].id, strings[i].id);
    }
  }
}

}  // namespace

namespace {

// Every dialog template is served once, and its controls' ids are unique
// within it (labels nobody addresses aside).
TEST(DialogTemplates, UniqueIds) {
  std::set<WORD> dialogs;
  for (const QX_RESOURCE& r : resources::DialogResources()) {
    SCOPED_TRACE(r.id);
    EXPECT_TRUE(dialogs.insert(r.id).second);
    const auto* t = static_cast<const QX_DIALOG_TEMPLATE*>(r.data);
    std::set<WORD> ids;
    for (std::size_t i = 0; i < t->count; ++i) {
      if (t->items[i].id != resources::kNoId) {
        EXPECT_TRUE(ids.insert(t->items[i].id).second) << t->items[i].id;
      }
    }
  }
}

}  // namespace
