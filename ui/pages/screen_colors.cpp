// The screen-colour sub-dialog of the Pen settings page: the sixteen user
// colours (entries 8 to 23 of the colour table) with their names and RGB
// values, and the pens that use them.
#include <algorithm>
#include <vector>

#include "ui/host/host_state.h"
#include "ui/pages/context_help.h"
#include "ui/pages/page_common.h"

namespace ui::pages {
namespace {

namespace priv = settings::priv;

constexpr std::size_t kFirstUser = 8, kLastUser = 23;
constexpr int kNoColor = 24;
constexpr std::size_t kNameUnits = 8;
constexpr UINT kCaption = 5392;

// Carries the dialog's state through DialogBoxParamW's lParam into DWLP_USER. Edits land in a copy
// of the record, so Cancel discards them, and OK copies back only the colour and pen blocks.
struct ColorDialog {
  const UiState* s;                 // the sheet's state, for context help
  settings::SettingsRecord record;  // the copy the dialog edits
  // Starts empty and is updated on each notification from the name edit whose text fits the limit.
  std::u16string lastName;          // the last name within the limit
};

// A nonzero flag marks the entry as in use; Fill, SameColorInUse and Add skip or pick entries by
// it.
std::int32_t Flag(const settings::SettingsRecord& r, std::size_t e) {
  return settings::GetI32(r.priv, settings::ColorOffset(e, priv::kColorFlag));
}
COLORREF Value(const settings::SettingsRecord& r, std::size_t e) {
  return settings::GetU32(r.priv, settings::ColorOffset(e, priv::kColorValue));
}
std::u16string Name(const settings::SettingsRecord& r, std::size_t e) {
  const auto* name =
      reinterpret_cast<const WCHAR*>(r.priv + settings::ColorOffset(e, priv::kColorName));
  return std::u16string(platform::WideView(name, priv::kColorNameChars));
}

// Printable ASCII and half-width katakana count one unit, the rest two.
std::size_t NameUnits(std::u16string_view name) {
  std::size_t units = 0;
  for (char16_t c : name) {
    // For example, "Red" counts 3 units, while a single kanji counts 2, so eight ASCII letters or
    // four kanji reach the kNameUnits limit of 8.
    bool narrow = (c >= 0x20 && c <= 0x7E) || (c >= 0xFF61 && c <= 0xFF9F);
    units += narrow ? 1 : 2;
  }
  return units;
}

// Rebuilds the list from scratch after every change. Each item's data holds its table entry, so
// Selected maps a list position back to an entry whatever position LB_ADDSTRING returns.
void Fill(HWND d, const ColorDialog& c) {
  SendDlgItemMessageW(d, resources::kColorList, LB_RESETCONTENT, 0, 0);
  for (std::size_t e = kFirstUser; e <= kLastUser; ++e) {
    if (Flag(c.record, e) == 0) continue;
    std::u16string name = Name(c.record, e);
    LRESULT at = SendDlgItemMessageW(d, resources::kColorList, LB_ADDSTRING, 0,
                                     reinterpret_cast<LPARAM>(name.c_str()));
    SendDlgItemMessageW(d, resources::kColorList, LB_SETITEMDATA, static_cast<WPARAM>(at),
                        static_cast<LPARAM>(e));
  }
}

// Returns -1 with no selection, otherwise the entry number stored by Fill rather than the list
// position.
int Selected(HWND d) {
  LRESULT at = SendDlgItemMessageW(d, resources::kColorList, LB_GETCURSEL, 0, 0);
  if (at < 0) return -1;
  return static_cast<int>(
      SendDlgItemMessageW(d, resources::kColorList, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// Shows the message, then hands the offending control to pages::Refuse; the -1 result goes unused
// by the callers here.
int Refuse(HWND d, UINT text, UINT caption, int control) {
  Message(d, Text(text), caption, MB_OK | MB_ICONEXCLAMATION);
  pages::Refuse(d, control);
  return -1;
}

// The RGB value of the edits; false after the message for a component that is
// no number or beyond 0 to 255, or for a name too long.
bool ReadColor(HWND d, COLORREF* value, std::u16string* name) {
  *name = ItemText(d, resources::kColorName);
  // An empty name is refused as well as one over 8 units; nine ASCII letters give 9 units and
  // fail.
  if (name->empty() || NameUnits(*name) > kNameUnits) {
    std::u16string text = Text(2009);
    MessageBoxW(d, text.c_str(), u"色名称　設定ｴﾗｰ", MB_OK | MB_ICONEXCLAMATION);
    pages::Refuse(d, resources::kColorName);
    return false;
  }
  BYTE rgb[3] = {};
  for (int i = 0; i < 3; ++i) {
    BOOL ok = FALSE;
    // Green and blue are read from the two control IDs after kColorRed. Reading unsigned makes a
    // minus sign fail the conversion instead of wrapping.
    UINT v = GetDlgItemInt(d, resources::kColorRed + i, &ok, FALSE);
    if (!ok || v > 255) {
      Refuse(d, 2007, kCaption, resources::kColorRed + i);
      return false;
    }
    rgb[i] = static_cast<BYTE>(v);
  }
  *value = static_cast<COLORREF>(rgb[0] | (rgb[1] << 8) | (rgb[2] << 16));
  return true;
}

// `except` keeps the entry being changed from matching itself; Add passes -1 so every used entry
// counts.
bool SameColorInUse(const ColorDialog& c, COLORREF value, int except) {
  for (std::size_t e = kFirstUser; e <= kLastUser; ++e) {
    if (static_cast<int>(e) != except && Flag(c.record, e) != 0 && Value(c.record, e) == value) {
      return true;
    }
  }
  return false;
}

// Pens that use entry `e` lose it once the user agrees; false when the user
// goes back.
bool ReleasePens(HWND d, ColorDialog& c, std::size_t e) {
  // Collects every pen whose colour field holds this entry number before asking, so the question
  // is only shown when some pen would lose its colour.
  std::vector<std::size_t> users;
  for (std::size_t pen = 0; pen < priv::kPenCount; ++pen) {
    if (settings::GetI32(c.record.priv, settings::PenOffset(pen, priv::kPenColor)) ==
        static_cast<std::int32_t>(e)) {
      users.push_back(pen);
    }
  }
  if (users.empty()) return true;
  COLORREF v = Value(c.record, e);
  std::u16string text = Format(2005, {GetRValue(v), GetGValue(v), GetBValue(v)});
  // On Cancel no pen is touched and false makes Change or Delete abandon the whole edit.
  if (Message(d, text, 5385, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return false;
  for (std::size_t pen : users) {
    // Pens fall back to kNoColor, one past the last user entry.
    settings::SetI32(c.record.priv, settings::PenOffset(pen, priv::kPenColor), kNoColor);
  }
  return true;
}

void Store(ColorDialog& c, std::size_t e, COLORREF value, const std::u16string& name) {
  unsigned char* b = c.record.priv;
  settings::SetI32(b, settings::ColorOffset(e, priv::kColorFlag), 1);
  settings::SetU32(b, settings::ColorOffset(e, priv::kColorValue), value);
  auto* text = reinterpret_cast<WCHAR*>(b + settings::ColorOffset(e, priv::kColorName));
  // Zeroing first and copying at most kColorNameChars - 1 units always leaves a terminating zero
  // and clears any tail of a longer old name.
  std::fill(text, text + priv::kColorNameChars, 0);
  std::copy_n(name.begin(), std::min(name.size(), priv::kColorNameChars - 1), text);
}

void Add(HWND d, ColorDialog& c) {
  int free = -1;
  // Takes the lowest unused entry; the `free < 0` test stops the scan at the first one.
  for (std::size_t e = kFirstUser; e <= kLastUser && free < 0; ++e) {
    if (Flag(c.record, e) == 0) free = static_cast<int>(e);
  }
  if (free < 0) {
    Message(d, Text(2006), kCaption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  COLORREF value = 0;
  std::u16string name;
  if (!ReadColor(d, &value, &name)) return;
  // The value check comes after the name and components have been read, so a refused duplicate
  // leaves the record untouched.
  if (SameColorInUse(c, value, -1)) {
    Refuse(d, 2008, kCaption, resources::kColorRed);
    return;
  }
  Store(c, static_cast<std::size_t>(free), value, name);
  Fill(d, c);
}

void Change(HWND d, ColorDialog& c) {
  int e = Selected(d);
  if (e < static_cast<int>(kFirstUser) || e > static_cast<int>(kLastUser)) return;
  COLORREF value = 0;
  std::u16string name;
  if (!ReadColor(d, &value, &name)) return;
  if (SameColorInUse(c, value, e)) {
    Refuse(d, 2008, kCaption, resources::kColorRed);
    return;
  }
  auto entry = static_cast<std::size_t>(e);
  // Pens are released only when the RGB value changes; renaming alone keeps every pen on the
  // entry.
  if (value != Value(c.record, entry) && !ReleasePens(d, c, entry)) return;
  Store(c, entry, value, name);
  Fill(d, c);
}

void Delete(HWND d, ColorDialog& c) {
  int e = Selected(d);
  if (e < static_cast<int>(kFirstUser) || e > static_cast<int>(kLastUser)) return;
  auto entry = static_cast<std::size_t>(e);
  // Only the flag is cleared, and the old value and name stay in the record. Fill hides the entry,
  // and Add may reuse it.
  if (!ReleasePens(d, c, entry)) return;
  settings::SetI32(c.record.priv, settings::ColorOffset(entry, priv::kColorFlag), 0);
  Fill(d, c);
}

void ShowSelected(HWND d, const ColorDialog& c) {
  int e = Selected(d);
  // Bounded by the whole table rather than the user range, since this only reads.
  if (e < 0 || e >= static_cast<int>(priv::kColorCount)) return;
  auto entry = static_cast<std::size_t>(e);
  SetDlgItemTextW(d, resources::kColorName, Name(c.record, entry).c_str());
  COLORREF v = Value(c.record, entry);
  SetDlgItemInt(d, resources::kColorRed + 0, GetRValue(v), FALSE);
  SetDlgItemInt(d, resources::kColorRed + 1, GetGValue(v), FALSE);
  SetDlgItemInt(d, resources::kColorRed + 2, GetBValue(v), FALSE);
}

INT_PTR ColorDialogProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Messages that arrive before WM_INITDIALOG find no pointer and fall through with FALSE below.
    SetWindowLongPtrW(d, DWLP_USER, lParam);
    Fill(d, *reinterpret_cast<ColorDialog*>(lParam));
    return TRUE;
  }
  auto* c = reinterpret_cast<ColorDialog*>(GetWindowLongPtrW(d, DWLP_USER));
  // Context help is tried before commands so F1 and right-clicks work on every control.
  if (c && ContextHelp(d, *c->s, message, wParam, lParam)) return TRUE;
  if (message != WM_COMMAND || c == nullptr) return FALSE;
  // Only the low word, the control ID, is tested. Any notification from the list reloads the
  // edits, and any notification from the name edit rechecks its length.
  switch (wParam & 0xFFFF) {
    case IDOK:
      EndDialog(d, IDOK);
      return TRUE;
    case IDCANCEL:
      EndDialog(d, IDCANCEL);
      return TRUE;
    case resources::kColorAdd:
      Add(d, *c);
      return TRUE;
    case resources::kColorChange:
      Change(d, *c);
      return TRUE;
    case resources::kColorDelete:
      Delete(d, *c);
      return TRUE;
    case resources::kColorList:
      ShowSelected(d, *c);
      return TRUE;
    case resources::kColorName: {
      // A name beyond the limit gives way to the last one within it.
      std::u16string name = ItemText(d, resources::kColorName);
      // For example, typing a ninth ASCII letter puts back the eight-letter text last accepted.
      if (NameUnits(name) > kNameUnits) {
        SetDlgItemTextW(d, resources::kColorName, c->lastName.c_str());
      } else {
        c->lastName = name;
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

bool EditScreenColors(HWND page, UiState& s) {
  // The dialog works on a copy of the working record; `s` is reached only through the pointer for
  // help.
  ColorDialog c{&s, s.working, {}};
  // Anything but OK, including failure to create the dialog, leaves s.working unchanged.
  if (DialogBoxParamW(LibraryModule(), MAKEINTRESOURCEW(resources::kScreenColorDialog), page,
                      &ColorDialogProc, reinterpret_cast<LPARAM>(&c)) != IDOK) {
    return false;
  }
  // The colours and the pens that lost theirs.
  std::copy_n(c.record.priv + priv::kColors, priv::kColorCount * priv::kColorSize,
              s.working.priv + priv::kColors);
  std::copy_n(c.record.priv + priv::kPens, priv::kPenCount * priv::kPenSize,
              s.working.priv + priv::kPens);
  return true;
}

}  // namespace ui::pages
