// The save/recall/delete dialog of settings files, opened from the Basic page:
// the common file dialog with three buttons of its own.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/files/paths.h"
#include "settings/device_info_file.h"
#include "ui/files/settings_file.h"
#include "ui/files/settings_file_lists.h"
#include "ui/files/settings_file_name.h"
#include "ui/host/device_info_store.h"
#include "ui/host/host_state.h"
#include "ui/host/message_format.h"
#include "ui/pages/context_help.h"
#include "ui/pages/page_common.h"
#include "ui/pages/stamp_list.h"

namespace ui::pages {
namespace {

namespace priv = settings::priv;

constexpr UINT kCaption = 1139;
constexpr UINT kAskOverwrite = 1142;
constexpr UINT kNotThisDriver = 1146;
constexpr UINT kAskDelete = 1147;
constexpr std::size_t kNameChars = 516;

struct DialogData {
  UiState* state;
  bool recalled = false;
  bool folderMustExist = false;
};

std::u16string Folder(const std::u16string& path) {
  std::size_t slash = path.find_last_of(u'\\');
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

bool Exists(const std::u16string& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::u16string& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int Ask(HWND d, UINT id, const std::u16string& path, UINT style) {
  std::u16string format = Text(id);
  MessageArg arg;
  arg.text = path.c_str();
  std::vector<WCHAR> text(format.size() + path.size() + 1);
  (void)FormatLibraryMessage(text.data(), static_cast<DWORD>(text.size()), format, {&arg, 1});
  return Message(d, text.data(), kCaption, style | MB_ICONEXCLAMATION);
}

void Tell(HWND d, UINT id) { Message(d, Text(id), kCaption, MB_OK | MB_ICONEXCLAMATION); }

// What a settings file holds of the sheet: the working record, the stamps and
// custom sizes as the sheet keeps them (the printer's own where the sheet does
// not keep them), the user ID being edited and the job-binder file name.
SettingsFileData DataOf(const UiState& s) {
  SettingsFileData data;
  data.record = s.working;
  // The file names the printer it is saved for.
  const std::u16string printer = PrinterSection(s);
  std::fill(std::begin(data.record.pub.dmDeviceName), std::end(data.record.pub.dmDeviceName), 0);
  std::copy_n(printer.begin(), std::min<std::size_t>(printer.size(), CCHDEVICENAME - 1),
              data.record.pub.dmDeviceName);
  LoadPrinterLists(settings::DeviceInfoFilePath(true), PrinterSection(s), DescriptionOf(s), &data);
  if (s.stampsRead) {
    data.stamps.assign(s.stamps, s.stamps + std::clamp(s.stampCount, 0, settings::kStampNumbers));
  }
  if (HasFunction(s, 18)) {
    for (std::size_t n = 0; n < kSettingsFileUserSizes; ++n) {
      data.userSizes[n] = n < s.customSizes.size() ? UserSizeText(s.customSizes[n]) : u"";
    }
  }
  data.userIdText = s.userIdText;
  data.binderFile = s.jobMergeFile;
  return data;
}

// A recall replaces the working record and the lists the sheet saves when it
// ends applied; the printer's name stays the sheet's.
void Take(UiState& s, const SettingsFileData& data) {
  WCHAR device[CCHDEVICENAME];
  std::copy(std::begin(s.working.pub.dmDeviceName), std::end(s.working.pub.dmDeviceName), device);
  s.working = data.record;
  std::copy(std::begin(device), std::end(device), s.working.pub.dmDeviceName);
  if (s.stampsRead && !data.stamps.empty()) {
    s.stampCount =
        static_cast<int>(std::min<std::size_t>(data.stamps.size(), settings::kStampNumbers));
    std::copy_n(data.stamps.begin(), s.stampCount, s.stamps);
  }
  if (HasFunction(s, 18)) {
    const int source = DefaultUserSizeSource(DescriptionOf(s));
    s.customSizes.clear();
    for (const std::u16string& line : data.userSizes) {
      if (!line.empty()) s.customSizes.push_back(ParseUserSize(line, source));
    }
  }
  CopyText(s.userIdText, data.userIdText);
  CopyText(s.jobMergeFile, data.binderFile);
}

// After a save or a recall: the file is the last one used, the record says it
// came from a file, and the file joins the recent list.
void Remember(UiState& s, const std::u16string& path) {
  CopyText(s.saveReadFile, path);
  CopyText(s.saveReadPath, Folder(path));
  SetI16(s, priv::kSettingsLoaded, 1);
  std::vector<std::u16string> recent;
  for (std::size_t i = 0; i < s.recentFileCount && i < kRecentSettingsFiles; ++i) {
    recent.emplace_back(s.recentFiles[i]);
  }
  AddRecentSettingsFile(recent, path);
  s.recentFileCount = recent.size();
  for (std::size_t i = 0; i < recent.size(); ++i) {
    CopyText(s.recentFiles[i], recent[i]);
  }
}

// One button: true when it worked (the dialog closes), false when the dialog
// stays for another try.
bool Run(HWND d, DialogData& data, SettingsFileAction action) {
  UiState& s = *data.state;
  WCHAR typed[kNameChars] = {};
  GetDlgItemTextW(d, kFileDialogName, typed, kNameChars);
  std::u16string name = typed;
  if (name.empty() || name[0] == u'*') return false;
  WCHAR folder[kNameChars] = {};
  GetDlgItemTextW(d, kFileDialogFolder, folder, kNameChars);
  std::u16string path = name;
  bool absolute = name[0] == u'\\' || name[0] == u'/' || (name.size() >= 3 && name[1] == u':');
  if (!absolute) path = std::u16string(folder) + (folder[0] ? u"\\" : u"") + name;
  SettingsFileName checked = CheckSettingsFileName(path, action);
  if (checked.message != 0) {
    Tell(d, static_cast<UINT>(checked.message));
    return false;
  }
  path = checked.path;
  if (data.folderMustExist && !FolderExists(Folder(path))) {
    Tell(d, kMessageFileMissing);
    return false;
  }
  switch (action) {
    case SettingsFileAction::kSave: {
      if (Exists(path)) {
        if (Ask(d, kAskOverwrite, path, MB_OKCANCEL) != IDOK) return false;
        DeleteFileW(path.c_str());
      }
      SettingsFileData file = DataOf(s);
      if (!SaveSettingsFile(file, DescriptionOf(s), path, SettingsFileAppendix())) {
        Tell(d, kMessageFileMissing);
        return false;
      }
      Remember(s, path);
      return true;
    }
    case SettingsFileAction::kRecall: {
      SettingsFileData file = DataOf(s);
      switch (ReadSettingsFile(file, DescriptionOf(s), PrinterSection(s), path)) {
        case RecallResult::kMissing:
          Tell(d, kMessageFileMissing);
          return false;
        case RecallResult::kRefused:
          Ask(d, kNotThisDriver, path, MB_OK);
          return false;
        case RecallResult::kRecalled:
          break;
      }
      Take(s, file);
      Remember(s, path);
      data.recalled = true;
      return true;
    }
    case SettingsFileAction::kDelete:
      if (Ask(d, kAskDelete, path, MB_OKCANCEL) != IDOK) return false;
      if (!Exists(path) || !DeleteFileW(path.c_str())) {
        Tell(d, kMessageFileMissing);
        return false;
      }
      return true;
  }
  return false;
}

// The control an F1 or a right-click asks about, else 0.
int HelpTarget(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = nullptr;
  if (message == WM_CONTEXTMENU) {
    control = reinterpret_cast<HWND>(wParam);
  } else if (message == WM_HELP && lParam != 0) {
    const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
    if (info->iContextType == HELPINFO_WINDOW) control = static_cast<HWND>(info->hItemHandle);
  }
  return control ? GetDlgCtrlID(control) : 0;
}

UINT_PTR Hook(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lParam);
    SetWindowLongPtrW(d, DWLP_USER, ofn->lCustData);
    // The dialog's own buttons do the work; its OK is not offered.
    ShowWindow(GetDlgItem(d, IDOK), SW_HIDE);
    return 1;
  }
  auto* data = reinterpret_cast<DialogData*>(GetWindowLongPtrW(d, DWLP_USER));
  if (data == nullptr) return 0;
  // Help on the dialog's own buttons; the file dialog's controls share their
  // numbers with controls of the pages and are left to the file dialog.
  int asked = HelpTarget(message, wParam, lParam);
  if (asked >= resources::kFileSaveButton && asked <= resources::kFileDeleteButton &&
      ContextHelp(d, *data->state, message, wParam, lParam)) {
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = static_cast<int>(wParam & 0xFFFF);
  const auto code = static_cast<WORD>(wParam >> 16);
  if (id == kFileDialogList && code == LBN_DBLCLK) {
    SetDlgItemTextW(d, kFileDialogName, u"*.rst");
    return 1;
  }
  SettingsFileAction action;
  if (id == resources::kFileSaveButton) {
    action = SettingsFileAction::kSave;
  } else if (id == resources::kFileRecallButton) {
    action = SettingsFileAction::kRecall;
  } else if (id == resources::kFileDeleteButton) {
    action = SettingsFileAction::kDelete;
  } else {
    return 0;
  }
  if (Run(d, *data, action)) EndDialog(d, IDCANCEL);
  return 1;
}

// The filter's name: "DriverInf" for a few models, else "MOBRA DriverInf".
bool ShortFilterName(const UiState& s) {
  const std::uint32_t model = DescriptionOf(s).LanguageLevel();
  if (!HasFunction(s, 19)) return model == 59 || model == 60;
  return model == 10 || model == 14 || model == 89 || model == 100 || model == 101 || model == 102;
}

}  // namespace

std::u16string SettingsFileAppendix() {
  BYTE bytes[MAX_PATH * sizeof(WCHAR)] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, bytes, sizeof bytes, &needed)) return {};
  return std::u16string(reinterpret_cast<const WCHAR*>(bytes)) + u"\\3\\QXW4RST.TXT";
}

bool SettingsFileDialog(HWND page, UiState& s) {
  DialogData data{&s};
  const std::uint32_t model = DescriptionOf(s).LanguageLevel();
  data.folderMustExist = HasFunction(s, 19) || model == 103 || model == 104;
  std::u16string filter = ShortFilterName(s) ? u"DriverInf" : u"MOBRA DriverInf";
  filter += u'\0';
  filter += u"*.rst";
  filter += u'\0';
  filter += u'\0';
  // The last folder when it still exists, else the user's documents (the
  // Windows folder on systems before version 6).
  std::u16string folder = s.saveReadPath;
  if (folder.empty() || !FolderExists(folder)) {
    WCHAR path[MAX_PATH] = {};
    if (s.majorVersion > 5) {
      (void)SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, path);
    } else {
      GetWindowsDirectoryW(path, MAX_PATH);
    }
    folder = path;
  }
  WCHAR name[kNameChars] = {};
  std::u16string last = s.saveReadFile;
  CopyText(name, last.empty() ? u"*.rst" : last.substr(last.find_last_of(u'\\') + 1));
  std::u16string title = Text(kCaption);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = page;
  ofn.hInstance = LibraryModule();
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = name;
  ofn.nMaxFile = kNameChars;
  ofn.lpstrInitialDir = folder.c_str();
  ofn.lpstrTitle = title.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY |
              (data.folderMustExist ? OFN_PATHMUSTEXIST : 0);
  ofn.lpstrDefExt = u"rst";
  ofn.lCustData = reinterpret_cast<LPARAM>(&data);
  ofn.lpfnHook = &Hook;
  ofn.lpTemplateName = MAKEINTRESOURCEW(resources::kFileSaveTemplate);
  (void)GetSaveFileNameW(&ofn);
  return data.recalled;
}

}  // namespace ui::pages
