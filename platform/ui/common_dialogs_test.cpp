// The file dialog: the folder's files by the filter's pattern, the caller's
// template and hook, the path it returns and its errors.
#include "platform/ui/common_dialogs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/files/paths.h"
#include "platform/platform.h"
#include "platform/ui/headless.h"
#include "tests/support/temp_root.h"

namespace {

using platform::headless::DialogView;

// A single "Go" button, id 700, which GetSaveFileNameW places below its own controls.
constexpr QX_DIALOG_ITEM kExtraItems[] = {{700, QX_PUSHBUTTON, u"Go", 5, 5, 40, 14, 0}};
constexpr QX_DIALOG_TEMPLATE kExtra{u"", 100, 20, kExtraItems, 1};
// Makes kExtra the template that MAKEINTRESOURCEW(77) finds; no template exists for 78.
constexpr QX_RESOURCE kResources[] = {{5, 77, &kExtra, sizeof kExtra}};
constexpr QX_RESOURCE_TABLE kTable{kResources, 1, nullptr, 0};

int hookCommands = 0;
// The hook receives the file dialog itself, so EndDialog ends the whole dialog. Returning 1 keeps
// FileDialogProc from handling the command as well.
UINT_PTR Hook(HWND d, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && (wParam & 0xFFFF) == 700) {
    ++hookCommands;
    EndDialog(d, IDCANCEL);
    return 1;
  }
  return 0;
}

class FileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    qxtest::TempRoot();
    platform::headless::ClearScripts();
    WCHAR documents[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, documents),
              S_OK);
    folder_ = std::u16string(documents) + u"\\files";
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    // Two names match "*.rst" in different cases and one does not, which tests case-insensitive
    // matching.
    for (const char16_t* name : {u"b.rst", u"a.RST", u"c.txt"}) {
      std::ofstream(platform::NativePath(folder_ + u"\\" + name)) << "x";
    }
    ofn_.lStructSize = sizeof ofn_;
    // Two name and pattern pairs; the literal's own terminator supplies the closing second 0.
    ofn_.lpstrFilter = u"Settings\0*.rst\0All\0*.*\0";
    ofn_.lpstrFile = name_;
    // Equal to name_'s 128 units, so the buffer check passes.
    ofn_.nMaxFile = 128;
    ofn_.lpstrInitialDir = folder_.c_str();
    ofn_.lpstrDefExt = u"rst";
  }
  std::u16string folder_;
  WCHAR name_[128] = {};
  OPENFILENAMEW ofn_{};
};

TEST_F(FileDialog, ListsTheFolderAndReturnsThePath) {
  platform::headless::QueueDialogScript([this](DialogView& d) {
    EXPECT_EQ(d.Text(kFileDialogFolder), folder_);
    // a.RST sorts before b.rst, and c.txt is filtered out by the first pattern.
    EXPECT_EQ(d.Items(kFileDialogList), (std::vector<std::u16string>{u"a.RST", u"b.rst"}));
    EXPECT_EQ(d.Items(kFileDialogFilter), (std::vector<std::u16string>{u"Settings", u"All"}));
    ASSERT_TRUE(d.Select(kFileDialogList, 1));
    EXPECT_EQ(d.Text(kFileDialogName), u"b.rst");
    // The typed name replaces the selected one; since it has no extension, lpstrDefExt adds
    // ".rst".
    ASSERT_TRUE(d.Type(kFileDialogName, u"new"));
    EXPECT_TRUE(d.Press(IDOK));
  });
  ASSERT_TRUE(GetSaveFileNameW(&ofn_));
  EXPECT_EQ(std::u16string(name_), folder_ + u"\\new.rst");
  // In "folder\new.rst" the name starts just after the backslash, and the extension four units
  // later, just after "new.".
  EXPECT_EQ(ofn_.nFileOffset, folder_.size() + 1);
  EXPECT_EQ(ofn_.nFileExtension, folder_.size() + 5);
  // A typed absolute path is taken as it stands; Cancel returns FALSE, no error.
  platform::headless::QueueDialogScript([](DialogView& d) {
    ASSERT_TRUE(d.Type(kFileDialogName, u"D:\\x.dat"));
    EXPECT_TRUE(d.Press(IDOK));
  });
  ASSERT_TRUE(GetSaveFileNameW(&ofn_));
  EXPECT_EQ(std::u16string(name_), u"D:\\x.dat");
  // No script is queued, so DialogBoxIndirectParamW cancels. lastError was reset at the start, so
  // the error is 0.
  EXPECT_FALSE(GetSaveFileNameW(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialog, TheCallersTemplateAndHook) {
  HMODULE module = platform::RegisterModule(u"file-dialog-test", nullptr, 0, &kTable);
  ofn_.hInstance = module;
  ofn_.Flags = OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
  ofn_.lpfnHook = &Hook;
  ofn_.lpTemplateName = MAKEINTRESOURCEW(77);
  hookCommands = 0;
  platform::headless::QueueDialogScript([](DialogView& d) {
    // The click goes through the hook, which ends the dialog before FileDialogProc acts on it.
    ASSERT_TRUE(d.Click(700));
    EXPECT_TRUE(d.Ended());
  });
  EXPECT_FALSE(GetSaveFileNameW(&ofn_));
  EXPECT_EQ(hookCommands, 1);
  // There is no such resource, so the call fails before any dialog is built.
  ofn_.lpTemplateName = MAKEINTRESOURCEW(78);
  EXPECT_FALSE(GetSaveFileNameW(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_FINDRESFAILURE);
}

TEST_F(FileDialog, Errors) {
  // Any size other than sizeof(OPENFILENAMEW) is rejected before anything else.
  ofn_.lStructSize = 12;
  EXPECT_FALSE(GetSaveFileNameW(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  // A null pointer fails the same size check.
  EXPECT_FALSE(GetSaveFileNameW(nullptr));
  ofn_.lStructSize = sizeof ofn_;
  ofn_.nMaxFile = 10;  // "C:\files\new.rst" does not fit
  platform::headless::QueueDialogScript([](DialogView& d) {
    ASSERT_TRUE(d.Type(kFileDialogName, u"new"));
    d.Press(IDOK);
  });
  EXPECT_FALSE(GetSaveFileNameW(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
}

}  // namespace
