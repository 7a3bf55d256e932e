// The Basic page's save/recall/delete dialog of settings files, driven
// headlessly inside the document sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "platform/ui/headless.h"
#include "resources/dialog_templates.h"
#include "settings/device_info_file.h"
#include "settings/settings_record.h"
#include "tests/support/qx_run.h"
#include "tests/support/temp_root.h"
#include "ui/host/convert_devmode.h"
#include "ui/host/document_properties.h"
#include "ui/host/test_printer.h"

namespace {

using platform::headless::DialogView;
using platform::headless::SheetView;
using settings::SettingsRecord;

constexpr int kSettingsButton = 1106, kCopies = 1110;
constexpr int kSave = resources::kFileSaveButton, kRecall = resources::kFileRecallButton,
              kDelete = resources::kFileDeleteButton;
constexpr DWORD kPrompt = DM_IN_PROMPT | DM_OUT_BUFFER | DM_IN_BUFFER;

class SettingsFileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::SetMessageBoxesQuiet(true);
    platform::test::ClearMessageBoxes();
    platform::headless::ClearScripts();
  }
  void TearDown() override { platform::headless::ClearScripts(); }
};

LONG RunSheet(ui::testing::TestPrinter& p, SettingsRecord& out, platform::headless::SheetScript s) {
  SettingsRecord in{};
  LONG size = sizeof in;
  EXPECT_TRUE(DrvConvertDevMode(p.name.data(), nullptr, &in.pub, &size, CDM_DRIVER_DEFAULT));
  platform::headless::QueueSheetScript(std::move(s));
  return DrvDocumentProperties(nullptr, p.handle, p.name.data(), &out.pub, &in.pub, kPrompt);
}

// Opens the dialog from the Basic page and runs `script` in it.
void OpenDialog(SheetView& v, platform::headless::DialogScript script) {
  platform::headless::QueueDialogScript(std::move(script));
  ASSERT_TRUE(v.SelectPage(0));
  ASSERT_TRUE(v.CurrentPage().Click(kSettingsButton));
}

std::vector<std::u16string> Texts() {
  std::vector<std::u16string> texts;
  for (const auto& box : platform::test::MessageBoxes()) texts.push_back(box.text);
  return texts;
}

bool Exists(const std::u16string& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Saved, changed, recalled: the record is the saved one again, the file is
// the last one used (its summary line, "SaveReadFile" when the sheet ends),
// and the next dialog offers its name.
TEST_F(SettingsFileDialog, SaveThenRecallBringsTheSettingsBack) {
  ui::testing::TestPrinter p("089", u"file dialog round trip");
  SettingsRecord out{};
  std::u16string folder;
  LONG result = RunSheet(p, out, [&](SheetView& v) {
    ASSERT_TRUE(v.Page(0).Type(kCopies, u"7"));
    OpenDialog(v, [&](DialogView& d) {
      EXPECT_EQ(d.Caption(), u"設定の保存/呼び出し");
      EXPECT_EQ(d.Text(kFileDialogName), u"*.rst");
      EXPECT_FALSE(d.Has(IDOK) && d.Click(IDOK));  // hidden: the dialog's own buttons work
      folder = d.Text(kFileDialogFolder);
      ASSERT_TRUE(d.Type(kFileDialogName, u"plan"));
      ASSERT_TRUE(d.Click(kSave));
      EXPECT_TRUE(d.Ended());
    });
    ASSERT_TRUE(v.Page(0).Type(kCopies, u"3"));
    OpenDialog(v, [&](DialogView& d) {
      EXPECT_EQ(d.Text(kFileDialogName), u"plan.rst");
      std::vector<std::u16string> files = d.Items(kFileDialogList);
      EXPECT_NE(std::find(files.begin(), files.end(), u"plan.rst"), files.end());
      ASSERT_TRUE(d.Click(kRecall));
      EXPECT_TRUE(d.Ended());
    });
    EXPECT_EQ(v.CurrentPage().Text(kCopies), u"7");
    EXPECT_NE(v.CurrentPage().Text(resources::kSummaryBox).find(folder + u"\\plan.rst"),
              std::u16string::npos);
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(out.pub.dmCopies, 7);
  // The file ends with the driver's text, as the driver installs it, and was
  // recalled with it.
  std::string shipped = qxtest::ReadFileBytes(qxtest::SourceDir() + "/printers/QXW4RST.TXT");
  std::string saved = qxtest::ReadFileBytes(platform::NativePath(folder + u"\\plan.rst"));
  ASSERT_FALSE(shipped.empty());
  ASSERT_GT(saved.size(), shipped.size());
  EXPECT_EQ(saved.substr(saved.size() - shipped.size()), shipped);
  EXPECT_TRUE(Texts().empty());
  WCHAR remembered[MAX_PATH] = {};
  GetPrivateProfileStringW(p.name.c_str(), u"SaveReadFile", u"", remembered, MAX_PATH,
                           settings::DeviceInfoFilePath(false).c_str());
  EXPECT_EQ(std::u16string(remembered), folder + u"\\plan.rst");
}

// The name rules and the questions, each in a dialog of its own; after a
// refusal the dialog stays open.
TEST_F(SettingsFileDialog, NameRulesAndQuestions) {
  ui::testing::TestPrinter p("089", u"file dialog rules");
  SettingsRecord out{};
  std::u16string folder;
  RunSheet(p, out, [&](SheetView& v) {
    OpenDialog(v, [&](DialogView& d) { folder = d.Text(kFileDialogFolder); });
    struct Case {
      const char16_t* name;
      int button;
      std::vector<int> answers;
      std::u16string message;  // "" for none
      bool ends;
      std::vector<std::u16string> files;  // the folder's files afterwards
    };
    const std::u16string rules = folder + u"\\rules.rst";
    const std::vector<std::u16string> none, saved{u"rules.rst"};
    const Case cases[] = {
        // Another extension is refused; ".RST" is the extension in any case.
        {u"rules.txt",
         kSave,
         {},
         u"「設定の保存/呼び出し」でﾌｧｲﾙ名を指定するときは、拡張子 .rst のﾌｧｲﾙ名を指定してく"
         u"ださい。\n拡張子が指定されていない場合は自動的に .rst を付加します。",
         false,
         none},
        {u"rules", kSave, {}, u"", true, saved},
        // Over an existing file: asked; Cancel keeps it, OK writes it anew.
        {u"rules.RST",
         kSave,
         {IDCANCEL},
         rules.substr(0, rules.size() - 3) + u"RST ﾌｧｲﾙを上書きします。よろしいですか。",
         false,
         saved},
        {u"rules", kSave, {IDOK}, rules + u" ﾌｧｲﾙを上書きします。よろしいですか。", true, saved},
        {u"none", kRecall, {}, u"指定されたﾌｧｲﾙは存在しません。", false, saved},
        // A name still holding the pattern does nothing.
        {u"*.rst", kRecall, {}, u"", false, saved},
        {u"rules", kDelete, {IDCANCEL}, rules + u" を削除します。よろしいですか？", false, saved},
        {u"rules", kDelete, {IDOK}, rules + u" を削除します。よろしいですか？", true, none},
        {u"rules", kDelete, {IDOK}, rules + u" を削除します。よろしいですか？", false, none},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "button " << c.button << " case " << (&c - cases));
      platform::test::ClearMessageBoxes();
      platform::test::QueueMessageBoxAnswers(c.answers);
      OpenDialog(v, [&](DialogView& d) {
        ASSERT_TRUE(d.Type(kFileDialogName, c.name));
        ASSERT_TRUE(d.Click(c.button));
        EXPECT_EQ(d.Ended(), c.ends);
        if (!d.Ended()) {
          EXPECT_TRUE(d.Press(IDCANCEL));
        }
      });
      std::vector<std::u16string> texts = Texts();
      // The last delete asks, then finds no file.
      if (&c == std::end(cases) - 1) {
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[1], u"指定されたﾌｧｲﾙは存在しません。");
        texts.pop_back();
      }
      if (c.message.empty()) {
        EXPECT_TRUE(texts.empty());
      } else {
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], c.message);
        EXPECT_EQ(platform::test::MessageBoxes()[0].caption, u"設定の保存/呼び出し");
      }
      OpenDialog(v, [&](DialogView& d) {
        // The folder's files (other tests' files may be there too).
        std::vector<std::u16string> items = d.Items(kFileDialogList);
        auto listed = std::find(items.begin(), items.end(), u"rules.rst");
        EXPECT_EQ(listed != items.end(), !c.files.empty());
        // Double-clicking a file puts the pattern back into the name.
        if (listed != items.end()) {
          ASSERT_TRUE(d.DoubleClick(kFileDialogList, static_cast<int>(listed - items.begin())));
          EXPECT_EQ(d.Text(kFileDialogName), u"*.rst");
        }
      });
    }
    v.Cancel();
  });
  EXPECT_FALSE(Exists(folder + u"\\rules.rst"));
}

// A file saved for another printer is refused, and nothing changes.
TEST_F(SettingsFileDialog, AFileOfAnotherPrinterIsRefused) {
  ui::testing::TestPrinter first("089", u"file dialog first");
  ui::testing::TestPrinter second("089", u"file dialog second");
  SettingsRecord out{};
  std::u16string path;
  RunSheet(first, out, [&](SheetView& v) {
    ASSERT_TRUE(v.Page(0).Type(kCopies, u"9"));
    OpenDialog(v, [&](DialogView& d) {
      ASSERT_TRUE(d.Type(kFileDialogName, u"first"));
      ASSERT_TRUE(d.Click(kSave));
      path = d.Text(kFileDialogFolder) + u"\\first.rst";
    });
    v.Cancel();
  });
  ASSERT_TRUE(Exists(path));
  platform::test::ClearMessageBoxes();
  RunSheet(second, out, [&](SheetView& v) {
    OpenDialog(v, [&](DialogView& d) {
      ASSERT_TRUE(d.Type(kFileDialogName, path));
      ASSERT_TRUE(d.Click(kRecall));
      EXPECT_FALSE(d.Ended());
    });
    EXPECT_EQ(v.CurrentPage().Text(kCopies), u"1");
    v.Cancel();
  });
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], path + u" は、このﾄﾞﾗｲﾊﾞのﾌｫｰﾏｯﾄではありません。");
}

}  // namespace
