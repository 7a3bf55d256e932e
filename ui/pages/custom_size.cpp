// The custom sizes: the entry sub-dialog of a custom drawing or paper size
// ("不定形ｻｲｽﾞ"), the registration sub-dialog of up to 10 named sizes
// ("不定形ｻｲｽﾞ登録"), and the sizes the Basic page offers.
#include <algorithm>

#include "settings/paper_tables.h"
#include "ui/host/host_state.h"
#include "ui/pages/context_help.h"
#include "ui/pages/page_common.h"

namespace ui::pages {
namespace {

namespace priv = settings::priv;

// Millimetres the printer can cut and feed.
constexpr long kMinLength = 148, kMinWidth = 105, kMaxSide = 6000;
// Resource string that ReadSides shows when a side fails its range check.
constexpr UINT kOutOfRange = 5364;
// Limit on a registered size name. It is set as the name edit's text limit at WM_INITDIALOG, and
// ReadSize also truncates to it.
constexpr std::size_t kSizeNameChars = 32;

// The value of a size edit when it is a number within [min, 6000].
bool SideInRange(HWND d, int id, long min, long* value) {
  long v = 0;
  // ParseFixed with 0 decimals takes whole millimetres. *value is written only when the number
  // lies within [min, 6000], so a refused side leaves the caller's old value untouched.
  if (!ParseFixed(ItemText(d, id), 0, &v) || v < min || v > kMaxSide) return false;
  *value = v;
  return true;
}

// Length and width of the dialog's edits; out of range the user is told and
// the value stays for correction.
bool ReadSides(HWND d, const char16_t* caption, int lengthId, int widthId, long* length,
               long* width) {
  struct Side {
    int id;
    long min;
    long* value;
  };
  // Length is checked before width. With both sides bad, only the length is reported and refused,
  // and the width is not read: a length of 100 fails against 148 first.
  for (const Side& side : {Side{lengthId, kMinLength, length}, Side{widthId, kMinWidth, width}}) {
    if (SideInRange(d, side.id, side.min, side.value)) continue;
    MessageBoxW(d, Text(kOutOfRange).c_str(), caption, MB_OK | MB_ICONEXCLAMATION);
    Refuse(d, side.id);
    return false;
  }
  return true;
}

// Writes text into a fixed UTF-16 field of chars units at byte offset at. The whole field is
// zeroed first and at most chars-1 units are copied, so for chars of 1 or more the last unit stays
// zero.
void SetText(unsigned char* b, std::size_t at, std::size_t chars, std::u16string_view text) {
  auto* target = reinterpret_cast<WCHAR*>(b + at);
  std::fill(target, target + chars, 0);
  std::copy_n(text.begin(), std::min(text.size(), chars - 1), target);
}

// The custom size goes where the render library looks for it: the drawing
// size in FreeYoko/FreeTate with its form name, the paper in
// freeYousiy/freeYousit with its name in youshi.
void StoreSize(UiState& s, bool paper, int code, long width, long length) {
  // The OS user code takes one of two names, depending on HasFunction(s, 19). A user code is
  // numbered from 1, so kPaperUserFirst + 2 becomes "USER3".
  std::u16string name = code == settings::kPaperOsUser
                            ? std::u16string(HasFunction(s, 19) ? u"OSUSER" : u"不定形ｻｲｽﾞ")
                            : u"USER" + Num(code - settings::kPaperUserFirst + 1);
  if (paper) {
    // On paper the OS user size is named "OSUSER" whatever HasFunction(s, 19) says.
    if (code == settings::kPaperOsUser) name = u"OSUSER";
    SetI16(s, priv::kFreeYousiy, width);
    SetI16(s, priv::kFreeYousit, length);
    // The paper path leaves dmPaperSize and dmFormName as they were.
    SetText(s.working.priv, priv::kYoushi, priv::kYoushiChars, name);
    return;
  }
  SetI16(s, priv::kFreeYoko, width);
  SetI16(s, priv::kFreeTate, length);
  // Only the drawing path sets the public paper size code and form name.
  s.working.pub.dmPaperSize = static_cast<short>(code);
  // The form name is zeroed and then truncated to CCHFORMNAME - 1 characters, so it stays
  // terminated.
  std::fill(std::begin(s.working.pub.dmFormName), std::end(s.working.pub.dmFormName), 0);
  std::copy_n(name.begin(), std::min<std::size_t>(name.size(), CCHFORMNAME - 1),
              s.working.pub.dmFormName);
}

// The entry sub-dialog's state. The sides start from the stored size and are overwritten by
// ReadSides on OK. EditCustomSize uses them only when the dialog returns IDOK.
struct EntryDialog {
  UiState* s;
  bool paper;
  long length, width;
};

void FillEntry(HWND d, long length, long width) {
  SetDlgItemTextW(d, resources::kFreeLength, Num(length).c_str());
  SetDlgItemTextW(d, resources::kFreeWidth, Num(width).c_str());
}

constexpr SubDialog<EntryDialog> kEntryDialog{
    [](const EntryDialog& e) -> const UiState& { return *e.s; },
    [](HWND d, EntryDialog& e) { FillEntry(d, e.length, e.width); },
    [](HWND d, EntryDialog& e) {
      return ReadSides(d, u"不定形ｻｲｽﾞ", resources::kFreeLength, resources::kFreeWidth, &e.length,
                       &e.width);
    },
    [](HWND d, EntryDialog& e) {
      // The defaults button shows the default record's drawing fields, length from FreeTate and
      // width from FreeYoko, in both paper and drawing mode. It changes only the edits, not e.
      settings::SettingsRecord r = Defaults(*e.s);
      FillEntry(d, settings::GetI16(r.priv, priv::kFreeTate),
                settings::GetI16(r.priv, priv::kFreeYoko));
    },
};

INT_PTR EntryProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunSubDialog(kEntryDialog, d, message, wParam, lParam);
}

// The registration dialog works on a copy of the list until OK.
struct RegisterDialog {
  UiState* s;
  std::vector<UserSize> sizes;
};

UserSize BuiltInSize(const UiState& s, std::size_t n) {
  return BuiltInUserSize(DescriptionOf(s), n);
}

// first is the width and second the length, as ReadSize stores them. A size named A with first 210
// and second 297 reads "A(210 x 297mm)".
std::u16string SizeText(const UserSize& size) {
  return size.name + u"(" + Num(size.first) + u" x " + Num(size.second) + u"mm)";
}

// Rebuilds the list from r.sizes in order, so a list index equals a vector index, which
// RegisterCommand relies on. A selected value of -1 leaves nothing selected, and Add is disabled
// once the list holds kMaxUserSizes entries.
void FillList(HWND d, const RegisterDialog& r, int selected) {
  SendDlgItemMessageW(d, resources::kSizeList, LB_RESETCONTENT, 0, 0);
  for (const UserSize& size : r.sizes) {
    SendDlgItemMessageW(d, resources::kSizeList, LB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(SizeText(size).c_str()));
  }
  SendDlgItemMessageW(d, resources::kSizeList, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  bool full = r.sizes.size() >= kMaxUserSizes;
  EnableWindow(GetDlgItem(d, resources::kSizeAdd), !full);
}

int ListSelection(HWND d) {
  return static_cast<int>(SendDlgItemMessageW(d, resources::kSizeList, LB_GETCURSEL, 0, 0));
}

// The length edit gets second and the width edit gets first, the reverse of how SizeText lists
// them.
void ShowSize(HWND d, const UserSize& size) {
  SetDlgItemTextW(d, resources::kSizeName, size.name.c_str());
  SetDlgItemTextW(d, resources::kSizeLength, Num(size.second).c_str());
  SetDlgItemTextW(d, resources::kSizeWidth, Num(size.first).c_str());
}

// The size the edits describe; a size without a name is named by its place.
bool ReadSize(HWND d, const RegisterDialog& r, std::size_t place, UserSize* size) {
  long length = 0, width = 0;
  if (!ReadSides(d, u"不定形ｻｲｽﾞ登録", resources::kSizeLength, resources::kSizeWidth, &length,
                 &width))
    return false;
  size->first = static_cast<int>(width);
  size->second = static_cast<int>(length);
  // Truncating to kSizeNameChars keeps the name within the edit's limit even if the edit holds
  // more.
  size->name = ItemText(d, resources::kSizeName).substr(0, kSizeNameChars);
  if (size->name.empty()) size->name = u"不定形ｻｲｽﾞ" + Num(static_cast<long>(place) + 1);
  // A changed entry keeps the source of the entry it replaces, and a new entry takes the
  // description's default source.
  if (place < r.sizes.size()) {
    size->source = r.sizes[place].source;
  } else {
    size->source = DefaultUserSizeSource(DescriptionOf(*r.s));
  }
  return true;
}

void RegisterCommand(HWND d, RegisterDialog& r, int id, WORD code) {
  int selected = ListSelection(d);
  // chosen guards every index into r.sizes. LB_GETCURSEL gives -1 when nothing is selected.
  bool chosen = selected >= 0 && static_cast<std::size_t>(selected) < r.sizes.size();
  UserSize size;
  switch (id) {
    case resources::kSizeList:
      // Only a selection change copies the entry into the edits, where Change can then edit it.
      if (code == LBN_SELCHANGE && chosen) ShowSize(d, r.sizes[static_cast<std::size_t>(selected)]);
      return;
    case resources::kSizeAdd:
      // The new size is read with place equal to the current count, so its default name numbers it
      // as the last entry. The list then selects it.
      if (r.sizes.size() >= kMaxUserSizes || !ReadSize(d, r, r.sizes.size(), &size)) return;
      r.sizes.push_back(size);
      FillList(d, r, static_cast<int>(r.sizes.size()) - 1);
      return;
    case resources::kSizeChange:
      if (!chosen || !ReadSize(d, r, static_cast<std::size_t>(selected), &size)) return;
      r.sizes[static_cast<std::size_t>(selected)] = size;
      FillList(d, r, selected);
      return;
    case resources::kSizeDelete:
      if (!chosen) return;
      // Entries after the deleted one move up one place. Their stored names do not change.
      r.sizes.erase(r.sizes.begin() + selected);
      FillList(d, r, -1);
      return;
    case resources::kRestoreDefaults:
      // Replaces every registered size with the kMaxUserSizes built-in ones. This changes only the
      // copy, which is kept only on OK.
      r.sizes.clear();
      for (std::size_t n = 0; n < kMaxUserSizes; ++n) r.sizes.push_back(BuiltInSize(*r.s, n));
      FillList(d, r, -1);
      return;
    default:
      return;
  }
}

INT_PTR RegisterProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // lParam is the RegisterDialog. Messages before WM_INITDIALOG find no pointer in DWLP_USER and
    // return FALSE.
    SetWindowLongPtrW(d, DWLP_USER, lParam);
    SendDlgItemMessageW(d, resources::kSizeName, EM_LIMITTEXT, kSizeNameChars, 0);
    FillList(d, *reinterpret_cast<RegisterDialog*>(lParam), -1);
    return TRUE;
  }
  auto* r = reinterpret_cast<RegisterDialog*>(GetWindowLongPtrW(d, DWLP_USER));
  if (r && ContextHelp(d, *r->s, message, wParam, lParam)) return TRUE;
  if (message != WM_COMMAND || r == nullptr) return FALSE;
  int id = static_cast<int>(wParam & 0xFFFF);
  // OK and Cancel only end the dialog. RegisterCustomSizes decides from the return code whether
  // the copy replaces customSizes.
  if (id == IDOK || id == IDCANCEL) {
    EndDialog(d, id);
    return TRUE;
  }
  RegisterCommand(d, *r, id, static_cast<WORD>((wParam >> 16) & 0xFFFF));
  return TRUE;
}

}  // namespace

// A user code takes the registered size at its index, or the built-in size beyond the registered
// list, without a dialog. Any other code except the OS user code changes nothing and returns true.
bool EditCustomSize(HWND page, UiState& s, bool paper, int code) {
  if (code >= settings::kPaperUserFirst && code <= settings::kPaperUserLast) {
    auto n = static_cast<std::size_t>(code - settings::kPaperUserFirst);
    UserSize size = n < s.customSizes.size() ? s.customSizes[n] : BuiltInSize(s, n);
    StoreSize(s, paper, code, size.first, size.second);
    return true;
  }
  if (code != settings::kPaperOsUser) return true;
  // The entry dialog starts from the sides stored for the chosen target, paper or drawing.
  EntryDialog e{&s, paper, I16(s, paper ? priv::kFreeYousit : priv::kFreeTate),
                I16(s, paper ? priv::kFreeYousiy : priv::kFreeYoko)};
  INT_PTR answer = DialogBoxParamW(LibraryModule(), MAKEINTRESOURCEW(resources::kCustomSizeDialog),
                                   page, &EntryProc, reinterpret_cast<LPARAM>(&e));
  // On cancel nothing is stored and false is returned.
  if (answer != IDOK) return false;
  StoreSize(s, paper, code, e.width, e.length);
  return true;
}

bool RegisterCustomSizes(HWND page, UiState& s) {
  RegisterDialog r{&s, s.customSizes};
  // The working copy is trimmed to kMaxUserSizes, so the dialog never shows more entries than Add
  // allows.
  if (r.sizes.size() > kMaxUserSizes) r.sizes.resize(kMaxUserSizes);
  INT_PTR answer = DialogBoxParamW(LibraryModule(), MAKEINTRESOURCEW(resources::kCustomSizesDialog),
                                   page, &RegisterProc, reinterpret_cast<LPARAM>(&r));
  if (answer != IDOK) return false;
  s.customSizes = r.sizes;
  return true;
}

std::vector<CustomPaperEntry> CustomPaperEntries(const UiState& s) {
  std::vector<CustomPaperEntry> entries;
  bool free = HasFunction(s, 5) && !HasFunction(s, 13);
  // The OS user entry is offered when HasFunction(s, 5) holds without 13, or when 18 holds. The
  // ten user entries are offered only with 18.
  if (free || HasFunction(s, 18)) entries.push_back({u"不定形ｻｲｽﾞ...", settings::kPaperOsUser});
  if (!HasFunction(s, 18)) return entries;
  // The ten user sizes: the registered ones by name and sides, the built-in
  // ones after them by name.
  for (std::size_t n = 0; n < kMaxUserSizes; ++n) {
    std::u16string name =
        n < s.customSizes.size() ? SizeText(s.customSizes[n]) : BuiltInSize(s, n).name;
    // Entry n gets code kPaperUserFirst + n, the index EditCustomSize recovers.
    entries.push_back(
        {name, static_cast<std::int16_t>(settings::kPaperUserFirst + static_cast<int>(n))});
  }
  return entries;
}

}  // namespace ui::pages
