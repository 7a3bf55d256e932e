// Building and releasing the UI state on sample printers.
#include "ui/host/ui_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "settings/byte_order.h"
#include "settings/description_cache.h"
#include "ui/host/description_holder.h"
#include "ui/host/sibling_files.h"
#include "ui/host/test_printer.h"

namespace {

// Keys are written into the printer's section of the profile before the build, so ReadFileKeys
// must find them. The kept description is freed first, so the use count starts at zero.
TEST(UiState, BuildAndRelease) {
  ui::testing::TestPrinter p("012", u"state build");
  const char16_t* ini = u"C:\\WINDOWS\\system32\\qxw4gl.ini";
  WritePrivateProfileStringW(p.name.c_str(), u"JobMergeFile", u"plan.QBX", ini);
  WritePrivateProfileStringW(p.name.c_str(), u"SaveReadFile", u"last.set", ini);
  ui::FreeKeptDescription();
  ui::UiState* s = ui::BuildUiState(p.handle, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(ui::IsUiState(s));
  // One use while the state holds the description; FreeUiState brings it back to 0.
  EXPECT_EQ(ui::KeptDescriptionUses(), 1);
  EXPECT_EQ(std::u16string(s->driverName), u"KX-TEST");
  EXPECT_EQ(std::u16string(s->working.pub.dmDeviceName), u"KX-TEST");
  // The printer-sticky record, in the current form.
  EXPECT_EQ(settings::LoadU16(s->sticky), 1024);
  // The version (1024) and size (108) words that ReadSticky stamps into the copy.
  EXPECT_EQ(settings::LoadU16(s->sticky + 2), 108);
  // KX-M012 has the job binder (0x1).
  EXPECT_EQ(std::u16string(s->jobMergeFile), u"plan.QBX");
  EXPECT_EQ(std::u16string(s->saveReadFile), u"last.set");
  EXPECT_EQ(s->fold, 0);  // only the models 37 and 8 fold
  EXPECT_FALSE(s->applied);
  // Breaking one self reference is enough to fail the check. FreeUiState does not consult
  // IsUiState, so the state is still released below.
  s->selfAgain = nullptr;
  EXPECT_FALSE(ui::IsUiState(s));
  EXPECT_FALSE(ui::IsUiState(nullptr));
  ui::FreeUiState(s);
  EXPECT_EQ(ui::KeptDescriptionUses(), 0);
}

TEST(UiState, NoDescriptionNoState) {
  ui::testing::TestPrinter p("012", u"state no description");
  auto record = platform::FindPrinter(p.name);
  // With the data file and its cache removed, AcquireDescription yields null and BuildUiState
  // returns null before Fill runs.
  std::filesystem::remove(platform::NativePath(record->driver.dataFile));
  std::filesystem::remove(platform::NativePath(settings::CacheFileName(record->driver.dataFile)));
  ui::FreeKeptDescription();
  EXPECT_EQ(ui::BuildUiState(p.handle, nullptr), nullptr);
}

// Names that would reach another folder are not sibling files.
TEST(SiblingFiles, OnlyBareNames) {
  // Each name fails one of CopySiblingFile's checks: empty, "." or "..", or a backslash, slash or
  // colon anywhere in it.
  for (const char16_t* name : {u"", u".", u"..", u"..\\evil.dll", u"sub/evil.dll", u"C:evil.dll",
                               u"\\\\server\\share\\evil.dll"}) {
    SCOPED_TRACE(platform::WideToUtf8(name));
    EXPECT_FALSE(ui::CopySiblingFile(name));
  }
}

}  // namespace
