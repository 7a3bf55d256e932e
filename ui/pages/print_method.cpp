// The print-method details and user-authentication sub-dialogs of the Basic
// page, and the job-binder request and login values they leave for the sheet.
#include "ui/pages/print_method.h"

#include <algorithm>
#include <string>

#include "settings/device_info_file.h"
#include "settings/job_binder_request.h"
#include "ui/host/host_state.h"
#include "ui/host/job_control.h"
#include "ui/host/printer_access.h"
#include "ui/host/user_code.h"
#include "ui/pages/context_help.h"
#include "ui/pages/page_common.h"
#include "ui/pages/stamp_list.h"

namespace ui::pages {
namespace {

// Message text ids, looked up through Text.
constexpr UINT kNameExists = 5366;
constexpr UINT kForbiddenCharacter = 5368;
constexpr char16_t kDetailsCaption[] = u"印刷方法の詳細";
constexpr char16_t kNameTooLong[] = u"※ﾌｧｲﾙ名は、半角64文字以内で入力してください。";
// A job-binder file name holds at most 64 half-width characters.
constexpr std::size_t kNameUnits = 64;
// PrinterFunction bit. Without it, SaveJobBinderRequest deletes the path and file keys instead of
// writing them.
constexpr std::uint32_t kFunctionPageTable = 0x80000;

// Printable ASCII and half-width katakana take one unit, others two.
std::size_t HalfWidthUnits(std::u16string_view text) {
  // Each UTF-16 unit is counted separately. For example, "AB" is 2, "AB漢" is 4, and a surrogate
  // pair counts as 4.
  std::size_t units = 0;
  for (char16_t c : text) units += (c >= 0x20 && c <= 0x7E) || (c >= 0xFF61 && c <= 0xFF9F) ? 1 : 2;
  return units;
}

// The check succeeds for any existing path, whether a file or a folder.
bool FileExists(const std::u16string& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void FillDetails(HWND d, std::u16string_view name, bool back) {
  // EM_LIMITTEXT counts UTF-16 units, so 64 wide characters still fit in the edit. AcceptDetails
  // then refuses them, because they come to 128 half-width units.
  SendDlgItemMessageW(d, resources::kJobMergeName, EM_LIMITTEXT, kNameUnits, 0);
  SetDlgItemTextW(d, resources::kJobMergeName, std::u16string(name).c_str());
  CheckDlgButton(d, resources::kJobMergeReturn, back ? BST_CHECKED : BST_UNCHECKED);
}

// OK: a name with a character a file name cannot hold, a name longer than 64
// half-width characters, or the name of a file the job binder already keeps is
// refused and the dialog stays open. An empty name stands for the document's.
bool AcceptDetails(HWND d, UiState& s) {
  std::u16string name = ItemText(d, resources::kJobMergeName);
  auto refuse = [d](const std::u16string& text) {
    MessageBoxW(d, text.c_str(), kDetailsCaption, MB_OK | MB_ICONEXCLAMATION);
    Refuse(d, resources::kJobMergeName);
    return false;
  };
  // The checks run in this order, and the first failure shows its message. Nothing is stored
  // unless all of them pass.
  if (!settings::IsValidJobBinderFileName(name)) return refuse(Text(kForbiddenCharacter));
  if (HalfWidthUnits(name) > kNameUnits) return refuse(kNameTooLong);
  std::u16string folder = settings::JobBinderFolder();
  // The existence check looks for a .QBX file of that name in the job-binder folder. It is skipped
  // for an empty name.
  if (!name.empty() && FileExists(folder + u"\\" + name + u".QBX"))
    return refuse(Text(kNameExists));
  // The name goes to both the current and the last file, and the folder is stored for
  // SaveJobBinderRequest.
  CopyText(s.jobMergeFile, name);
  CopyText(s.jobMergeLastFile, name);
  CopyText(s.jobMergePath, folder);
  s.jobMergeReturn = IsDlgButtonChecked(d, resources::kJobMergeReturn) == BST_CHECKED;
  return true;
}

// The fill hook reads jobMergeLastFile rather than jobMergeFile.
constexpr SubDialog<UiState> kDetailsDialog{
    &StateItself,
    [](HWND d, UiState& s) { FillDetails(d, s.jobMergeLastFile, s.jobMergeReturn); },
    &AcceptDetails,
    // No name of its own, back to normal printing after one job.
    [](HWND d, UiState&) { FillDetails(d, u"", true); },
};

INT_PTR DetailsProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunSubDialog(kDetailsDialog, d, message, wParam, lParam);
}

void FillLogin(HWND d, std::u16string_view user, std::u16string_view password) {
  // Both fields accept at most 128 UTF-16 units.
  SendDlgItemMessageW(d, resources::kAuthUser, EM_LIMITTEXT, 128, 0);
  SendDlgItemMessageW(d, resources::kAuthPassword, EM_LIMITTEXT, 128, 0);
  SetDlgItemTextW(d, resources::kAuthUser, std::u16string(user).c_str());
  SetDlgItemTextW(d, resources::kAuthPassword, std::u16string(password).c_str());
}

std::u16string CurrentUser() {
  // UNLEN + 1 leaves room for the longest user name plus its terminator. If the call fails, the
  // name is empty.
  WCHAR name[UNLEN + 1] = {};
  DWORD size = UNLEN + 1;
  return GetUserNameW(name, &size) ? std::u16string(name) : std::u16string();
}

constexpr SubDialog<UiState> kLoginDialog{
    &StateItself,
    [](HWND d, UiState& s) { FillLogin(d, s.authUser, s.authPassword); },
    [](HWND d, UiState& s) {
      // The login values are stored exactly as typed, with no check, so accept always succeeds.
      CopyText(s.authUser, ItemText(d, resources::kAuthUser));
      CopyText(s.authPassword, ItemText(d, resources::kAuthPassword));
      return true;
    },
    [](HWND d, UiState&) { FillLogin(d, CurrentUser(), u""); },
};

INT_PTR LoginProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunSubDialog(kLoginDialog, d, message, wParam, lParam);
}

bool WriteKey(const std::u16string& file, const std::u16string& section, const char16_t* key,
              const char16_t* value) {
  // A null value makes WritePrivateProfileStringW delete the key; SaveJobBinderRequest uses this
  // to remove the path and file entries.
  return WritePrivateProfileStringW(section.c_str(), key, value, file.c_str()) != FALSE;
}

}  // namespace

// True only for IDOK; -1 from a failed dialog also counts as false.
bool EditPrintMethod(HWND page, UiState& s) {
  return DialogBoxParamW(LibraryModule(), MAKEINTRESOURCEW(resources::kPrintMethodDialog), page,
                         &DetailsProc, reinterpret_cast<LPARAM>(&s)) == IDOK;
}

bool SaveJobBinderRequest(const UiState& s) {
  std::u16string file = settings::DeviceInfoFilePath(true), section = PrinterSection(s);
  std::u16string folder = settings::JobBinderFolder();
  // When a send is requested, the whole write is left to RequestJobBinderJob.
  if (s.jobMergeSend) {
    return settings::RequestJobBinderJob(file, section, folder, s.jobMergeFile, s.jobMergeReturn);
  }
  // These two writes run first and their result is kept in ok, so the keys below are still
  // attempted if they fail. Each && chain stops at its first failed write.
  bool ok = WriteKey(file, section, u"QBXSEND", u"0") &&
            WriteKey(file, section, u"QBXSEND_RESET", s.jobMergeReturn ? u"1" : u"0");
  // Without kFunctionPageTable, JobMergeFile and JobMergePath are deleted, and JobMergeLastFile is
  // left as it is.
  if (!(DescriptionOf(s).PrinterFunction() & kFunctionPageTable)) {
    return WriteKey(file, section, u"JobMergeFile", nullptr) &&
           WriteKey(file, section, u"JobMergePath", nullptr) && ok;
  }
  return WriteKey(file, section, u"JobMergePath", folder.c_str()) &&
         WriteKey(file, section, u"JobMergeFile", s.jobMergeFile) &&
         WriteKey(file, section, u"JobMergeLastFile", s.jobMergeLastFile) && ok;
}

bool EditAuthentication(HWND page, UiState& s) {
  return DialogBoxParamW(LibraryModule(), MAKEINTRESOURCEW(resources::kAuthenticationDialog), page,
                         &LoginProc, reinterpret_cast<LPARAM>(&s)) == IDOK;
}

void ReadAuthentication(UiState& s) {
  DWORD on = 0;
  // Flags are only ever set here, never cleared. Each one needs the printer value to be read
  // successfully and to equal exactly 1.
  if (ReadPrinterDword(s.printer, u"Authentication", &on) && on == 1)
    s.flags |= kStateAuthentication;
  if (ReadPrinterDword(s.printer, u"Networkcode", &on) && on == 1) s.flags |= kStateNetworkcode;
  // The login user starts as the signed-in user, or empty if GetUserNameW fails.
  CopyText(s.authUser, CurrentUser());
}

bool AuthenticationOn(const UiState& s) {
  // Both the function and the Authentication flag are required.
  return HasFunction(s, 21) && (s.flags & kStateAuthentication);
}

void StoreAuthentication(const UiState& s) {
  JobControl control(PrinterSection(s));
  // Nothing is stored when the job-control section cannot be opened; the results of Set and Clear
  // are ignored.
  if (!control.IsOpen()) return;
  (void)control.Set(kItemAuthUser, s.authUser);
  // An empty password clears the stored item instead of storing an empty string.
  if (s.authPassword[0]) {
    (void)control.Set(kItemAuthPassword, s.authPassword);
  } else {
    (void)control.Clear(kItemAuthPassword);
  }
}

}  // namespace ui::pages
