// The common file dialog as a template of its own controls followed by the
// caller's, run as a modal dialog.
#include "platform/ui/common_dialogs.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/modules/modules.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/window.h"

namespace {

// Per-thread error for CommDlgExtendedError, written by GetSaveFileNameW and Accept. Each
// GetSaveFileNameW call resets it to 0 first, so a plain Cancel reports 0.
thread_local DWORD lastError = 0;

// State of one running dialog. It lives on GetSaveFileNameW's stack for the whole modal call, and
// FileDialogProc reaches it through Open().
struct FileDialog {
  OPENFILENAMEW* ofn;
  // The directory whose files are listed and to which a relative typed name is joined. It stays
  // empty when there is no initial folder and the documents folder cannot be found.
  std::u16string folder;
  std::u16string pattern;  // the first filter's pattern ("*.rst")
};

// The open dialogs' own data, kept apart from DWLP_USER, which the hook may use.
std::map<HWND, FileDialog*>& Open() {
  // Entries are added at WM_INITDIALOG and erased at WM_DESTROY. DialogBoxIndirectParamW sends
  // WM_DESTROY before returning, so no entry outlives the FileDialog on GetSaveFileNameW's stack.
  static std::map<HWND, FileDialog*> open;
  return open;
}

// Folds only ASCII A to Z; every other character compares exactly.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// "*" then a suffix, or a whole name; letters in any case.
bool Matches(std::u16string_view name, std::u16string_view pattern) {
  // Empty, "*" and "*.*" match every name, so an "All" filter lists the whole folder.
  if (pattern.empty() || pattern == u"*.*" || pattern == u"*") return true;
  bool any = pattern.front() == u'*';
  if (any) pattern.remove_prefix(1);
  // With a leading star the name only has to end with the rest: "*.rst" against "a.RST" compares
  // ".RST" with ".rst" ignoring case. Without a star the lengths must be equal, which makes it a
  // whole-name comparison.
  if (name.size() < pattern.size() || (!any && name.size() != pattern.size())) return false;
  std::u16string_view tail = name.substr(name.size() - pattern.size());
  return std::equal(tail.begin(), tail.end(), pattern.begin(),
                    [](char16_t a, char16_t b) { return Lower(a) == Lower(b); });
}

std::vector<std::u16string> FilesOf(const std::u16string& folder, std::u16string_view pattern) {
  std::vector<std::u16string> names;
  std::error_code ec;
  // Errors are collected in ec instead of thrown. A missing or unreadable folder just ends the
  // loop and gives an empty list.
  std::filesystem::directory_iterator it(platform::NativePath(folder), ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    // Directories and other non-regular entries are skipped.
    if (!it->is_regular_file(ec)) continue;
    std::u16string name = platform::Utf8ToWide(it->path().filename().string());
    if (Matches(name, pattern)) names.push_back(std::move(name));
  }
  // Sorted by code unit, so an uppercase letter comes before a lowercase one at the same position.
  // LB_ADDSTRING appends, so the list box keeps this order.
  std::sort(names.begin(), names.end());
  return names;
}

// Either a leading slash or backslash, or a drive form such as "D:\x". Such names are used without
// the folder.
bool IsAbsolute(std::u16string_view name) {
  if (!name.empty() && (name[0] == u'\\' || name[0] == u'/')) return true;
  return name.size() >= 3 && name[1] == u':' && (name[2] == u'\\' || name[2] == u'/');
}

std::u16string ControlText(HWND dialog, int id) {
  WCHAR text[1024] = {};
  GetDlgItemTextW(dialog, id, text, 1024);
  return text;
}

// OK: the folder and the name, with the default extension when the name has
// none, into the caller's buffer.
void Accept(HWND dialog, FileDialog& d) {
  std::u16string name = ControlText(dialog, kFileDialogName);
  // An empty name or one with wildcards returns with the dialog still open, so OK does nothing for
  // it.
  if (name.empty() || name.find_first_of(u"*?") != std::u16string::npos) return;
  std::u16string path = name;
  if (!IsAbsolute(name)) {
    path = d.folder;
    // When the folder is empty the name stays relative, exactly as typed.
    if (!path.empty() && path.back() != u'\\') path += u'\\';
    path += name;
  }
  // nameAt is where the file name starts. A dot before it belongs to a directory and does not
  // count as an extension.
  std::size_t slash = path.find_last_of(u"\\/");
  std::size_t nameAt = slash == std::u16string::npos ? 0 : slash + 1;
  std::size_t dot = path.find_last_of(u'.');
  // Example: folder "C:\files" and name "new" give "C:\files\new", with nameAt 9 and no dot after
  // it. dot becomes 12 and the path becomes "C:\files\new.rst".
  if ((dot == std::u16string::npos || dot < nameAt) && d.ofn->lpstrDefExt != nullptr &&
      d.ofn->lpstrDefExt[0] != 0) {
    dot = path.size();
    path += u".";
    path += d.ofn->lpstrDefExt;
  }
  // The buffer must also hold the terminator. On a shortage the dialog ends as Cancel with
  // FNERR_BUFFERTOOSMALL, so GetSaveFileNameW returns FALSE with that error.
  if (d.ofn->lpstrFile == nullptr || path.size() + 1 > d.ofn->nMaxFile) {
    lastError = FNERR_BUFFERTOOSMALL;
    EndDialog(dialog, IDCANCEL);
    return;
  }
  std::copy(path.begin(), path.end(), d.ofn->lpstrFile);
  d.ofn->lpstrFile[path.size()] = 0;
  // In the example, nFileOffset is 9 and nFileExtension is 13, the index just after the dot. With
  // no extension at all it is the path length, pointing at the terminator.
  d.ofn->nFileOffset = static_cast<WORD>(nameAt);
  d.ofn->nFileExtension =
      static_cast<WORD>(dot != std::u16string::npos && dot >= nameAt ? dot + 1 : path.size());
  EndDialog(dialog, IDOK);
}

INT_PTR FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // lParam is the FileDialog that GetSaveFileNameW passed through DialogBoxIndirectParamW.
    auto* d = reinterpret_cast<FileDialog*>(lParam);
    Open()[dialog] = d;
    SetDlgItemTextW(dialog, kFileDialogFolder, d->folder.c_str());
    if (d->ofn->lpstrFile != nullptr && d->ofn->nMaxFile > 0) {
      std::u16string initial(platform::WideView(d->ofn->lpstrFile, d->ofn->nMaxFile));
      SetDlgItemTextW(dialog, kFileDialogName, initial.c_str());
    }
    for (const std::u16string& name : FilesOf(d->folder, d->pattern)) {
      SendDlgItemMessageW(dialog, kFileDialogList, LB_ADDSTRING, 0,
                          reinterpret_cast<LPARAM>(name.c_str()));
    }
    // Walks the name and pattern pairs and adds only the names to the combo box. It stops at the
    // double 0, or at a name that has no pattern after it.
    for (LPCWSTR f = d->ofn->lpstrFilter; f != nullptr && *f != 0;) {
      std::u16string filterName = f;
      f += filterName.size() + 1;
      SendDlgItemMessageW(dialog, kFileDialogFilter, CB_ADDSTRING, 0,
                          reinterpret_cast<LPARAM>(filterName.c_str()));
      if (*f == 0) break;
      f += std::u16string(f).size() + 1;
    }
    // The combo selects its first entry whatever nFilterIndex says. The list was filled from
    // d->pattern, which GetSaveFileNameW chose.
    SendDlgItemMessageW(dialog, kFileDialogFilter, CB_SETCURSEL, 0, 0);
    // The hook runs after every control is filled and gets the OPENFILENAMEW as lParam; its return
    // value is ignored here.
    if ((d->ofn->Flags & OFN_ENABLEHOOK) && d->ofn->lpfnHook) {
      d->ofn->lpfnHook(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(d->ofn));
    }
    return TRUE;
  }
  auto found = Open().find(dialog);
  // Messages for a window that is not in Open() return FALSE.
  if (found == Open().end()) return FALSE;
  FileDialog& d = *found->second;
  // The hook sees every later message first, WM_DESTROY included; a nonzero return means it
  // handled the message.
  const bool hooked = (d.ofn->Flags & OFN_ENABLEHOOK) && d.ofn->lpfnHook &&
                      d.ofn->lpfnHook(dialog, message, wParam, lParam) != 0;
  // The entry is erased whatever the hook returned, so the map never keeps a pointer past its
  // dialog.
  if (message == WM_DESTROY) {
    Open().erase(found);
    return TRUE;
  }
  if (hooked) return TRUE;
  if (message != WM_COMMAND) return FALSE;
  // The control id is in the low word and the notification code in the high word, as NotifyCommand
  // packs them.
  const int id = static_cast<int>(wParam & 0xFFFF);
  const auto code = static_cast<WORD>(wParam >> 16);
  if (id == IDOK) {
    Accept(dialog, d);
  } else if (id == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
  } else if (id == kFileDialogList && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
    auto pick = SendDlgItemMessageW(dialog, kFileDialogList, LB_GETCURSEL, 0, 0);
    WCHAR name[MAX_PATH] = {};
    // The length check keeps LB_GETTEXT, which copies the whole item, inside name's MAX_PATH
    // units.
    if (pick != LB_ERR && SendDlgItemMessageW(dialog, kFileDialogList, LB_GETTEXTLEN,
                                              static_cast<WPARAM>(pick), 0) < MAX_PATH) {
      SendDlgItemMessageW(dialog, kFileDialogList, LB_GETTEXT, static_cast<WPARAM>(pick),
                          reinterpret_cast<LPARAM>(name));
      SetDlgItemTextW(dialog, kFileDialogName, name);
      // A double click copies the name and then accepts it at once, just as OK does.
      if (code == LBN_DBLCLK) Accept(dialog, d);
    }
  }
  return TRUE;
}

// The dialog's own controls, 280 x 150 dialog units; the caller's template
// follows below them.
constexpr short kOwnHeight = 150;
constexpr QX_DIALOG_ITEM kOwnItems[] = {
    {0xFFFF, QX_STATIC, u"保存する場所:", 7, 6, 50, 8, 0},
    {kFileDialogFolder, QX_STATIC, u"", 60, 6, 210, 8, 0},
    {kFileDialogList, QX_LISTBOX, u"", 7, 20, 266, 80, 0},
    {0xFFFF, QX_STATIC, u"ﾌｧｲﾙ名(&N):", 7, 108, 60, 8, 0},
    {kFileDialogName, QX_EDIT, u"", 70, 106, 150, 12, 0},
    {0xFFFF, QX_STATIC, u"ﾌｧｲﾙの種類(&T):", 7, 126, 60, 8, 0},
    {kFileDialogFilter, QX_COMBOBOX, u"", 70, 124, 150, 60, 0},
    {IDOK, QX_PUSHBUTTON, u"保存(&S)", 226, 106, 47, 14, 0},
    {IDCANCEL, QX_PUSHBUTTON, u"ｷｬﾝｾﾙ", 226, 124, 47, 14, 0},
};

}  // namespace

BOOL GetSaveFileNameW(OPENFILENAMEW* ofn) {
  lastError = 0;
  if (ofn == nullptr || ofn->lStructSize != sizeof(OPENFILENAMEW)) {
    lastError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  // The own controls come first, and FindControl returns the first control with a given id. So if
  // the caller's template reuses one of these ids, the own control wins.
  std::vector<QX_DIALOG_ITEM> items(std::begin(kOwnItems), std::end(kOwnItems));
  short width = 280, height = kOwnHeight;
  if (ofn->Flags & OFN_ENABLETEMPLATE) {
    HRSRC found = FindResourceW(ofn->hInstance, ofn->lpTemplateName, RT_DIALOG);
    const auto* own = found ? static_cast<const QX_DIALOG_TEMPLATE*>(
                                  LockResource(LoadResource(ofn->hInstance, found)))
                            : nullptr;
    if (own == nullptr) {
      lastError = CDERR_FINDRESFAILURE;
      return FALSE;
    }
    for (std::size_t i = 0; i < own->count; ++i) {
      QX_DIALOG_ITEM item = own->items[i];
      // The caller's controls move down by the own height. Example: a 100 x 20 template gives a
      // 280 x 170 dialog, and its item at y 5 lands at y 155.
      item.y = static_cast<short>(item.y + kOwnHeight);
      items.push_back(item);
    }
    width = std::max(width, own->cx);
    height = static_cast<short>(height + own->cy);
  }
  // The template points into items, which stays alive until DialogBoxIndirectParamW returns.
  QX_DIALOG_TEMPLATE dialog{ofn->lpstrTitle ? ofn->lpstrTitle : u"名前を付けて保存", width, height,
                            items.data(), items.size()};
  FileDialog d{ofn, {}, {}};
  if (ofn->lpstrInitialDir != nullptr && ofn->lpstrInitialDir[0] != 0) {
    d.folder = ofn->lpstrInitialDir;
  } else {
    WCHAR documents[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents) == S_OK) {
      d.folder = documents;
    }
  }
  // The pattern of the chosen filter (the first when none is chosen).
  DWORD index = ofn->nFilterIndex == 0 ? 1 : ofn->nFilterIndex;
  // With "Settings\0*.rst\0All\0*.*\0", an index of 0 or 1 gives "*.rst" and 2 gives "*.*". An
  // index past the last pair keeps the last pattern read.
  for (LPCWSTR f = ofn->lpstrFilter; f != nullptr && *f != 0 && index > 0; --index) {
    f += std::u16string(f).size() + 1;
    if (*f == 0) break;
    d.pattern = f;
    f += d.pattern.size() + 1;
  }
  // FileDialogProc and Open() refer to d, so d must outlive this call, which it does as a local.
  INT_PTR result = DialogBoxIndirectParamW(ofn->hInstance, &dialog, ofn->hwndOwner, &FileDialogProc,
                                           reinterpret_cast<LPARAM>(&d));
  // Both IDCANCEL and the -1 of a failed creation give FALSE.
  return result == IDOK ? TRUE : FALSE;
}

// Reports the calling thread's last file-dialog error.
DWORD CommDlgExtendedError() { return lastError; }

BOOL ShowWindow(HWND window, int command) {
  // Live rejects handles that are unknown or already destroyed.
  HWND w = platform::ui::Live(window);
  if (w == nullptr) return FALSE;
  bool wasVisible = (w->style & QX_HIDDEN) == 0;
  if (command == SW_HIDE) {
    w->style |= QX_HIDDEN;
  } else {
    w->style &= ~QX_HIDDEN;
  }
  // Returns the visibility before the change, not after it.
  return wasVisible ? TRUE : FALSE;
}
