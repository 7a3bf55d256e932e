// The Pen settings page: the pen list, the pen-change sub-dialog and the two
// density buttons.
#include <algorithm>
#include "settings/features.h"
#include "ui/host/host_state.h"
#include "ui/pages/context_help.h"
#include "ui/pages/page_common.h"

namespace ui::pages {
namespace {

namespace priv = settings::priv;

// Control ids on this page. kPenChange opens the pen sub-dialog for whichever pen is selected in
// kPenList.
constexpr int kPenList = 1122, kPenChange = 1123, kAllBlack = 1126, kAllHalftone = 1127;
constexpr int kScreenColors = 2625;
// Colour index meaning no colour. The sub-dialog lists the in-use colour entries below this index,
// then adds this value as its last item.
constexpr int kNoColor = 24;  // "指定なし"
// PenSummary reports the colour entries from this index up to kNoColor.
constexpr int kFirstUserColor = 8;
// AcceptPenDialog refuses any parsed width above this value, which it shows as 100.00.
constexpr long kMaxWidth = 10000;  // hundredths of a millimetre
// The density combo holds eleven entries: index n carries the value 10 - n, so index 0 is 100% and
// index 10 is 0%.
constexpr int kDensitySteps = 11;

// Reads one 32-bit member of one pen from the working record.
long PenValue(const UiState& s, std::size_t pen, std::size_t member) {
  return I32(s, settings::PenOffset(pen, member));
}

// The name is a fixed array of kColorNameChars wide characters inside the private area. It is read
// as a view of at most that length.
std::u16string ColorName(const settings::SettingsRecord& r, std::size_t entry) {
  const auto* name =
      reinterpret_cast<const WCHAR*>(r.priv + settings::ColorOffset(entry, priv::kColorName));
  return std::u16string(platform::WideView(name, priv::kColorNameChars));
}

// Any nonzero flag counts as in use here, while PenSummary lists only entries whose flag is
// exactly 1.
bool ColorInUse(const settings::SettingsRecord& r, std::size_t entry) {
  return settings::GetI32(r.priv, settings::ColorOffset(entry, priv::kColorFlag)) != 0;
}

// Builds one tab-separated list line: pen number, colour name, r,g,b, width and density. For
// example, density 7 shows as 70%. A negative width or density shows as unspecified. A colour
// index out of range, or equal to kNoColor, shows as unspecified with an empty RGB column.
std::u16string PenLine(const UiState& s, std::size_t pen) {
  long color = PenValue(s, pen, priv::kPenColor);
  long width = PenValue(s, pen, priv::kPenWidth);
  long density = PenValue(s, pen, priv::kPenDensity);
  std::u16string t = Num(static_cast<long>(pen)) + u"\t";
  bool named = color >= 0 && color < static_cast<long>(priv::kColorCount) && color != kNoColor;
  t += named ? ColorName(s.working, static_cast<std::size_t>(color)) : u"指定なし";
  t += u"\t";
  if (named) {
    COLORREF rgb = static_cast<COLORREF>(settings::GetU32(
        s.working.priv, settings::ColorOffset(static_cast<std::size_t>(color), priv::kColorValue)));
    t += Num(GetRValue(rgb)) + u"," + Num(GetGValue(rgb)) + u"," + Num(GetBValue(rgb));
  }
  t += u"\t" + (width < 0 ? std::u16string(u"指定なし") : FixedText(width, 2) + u"mm");
  t += u"\t" + (density < 0 ? std::u16string(u"指定なし") : Num(density * 10) + u"%");
  return t;
}

void Fill(HWND page, UiState& s) {
  // The selection is read before the reset so the same row is selected afterwards. LB_ERR (-1),
  // when nothing is selected, falls back to the first pen.
  int selected = static_cast<int>(SendDlgItemMessageW(page, kPenList, LB_GETCURSEL, 0, 0));
  SendDlgItemMessageW(page, kPenList, LB_RESETCONTENT, 0, 0);
  // Pens are added in order, so a list index is also a pen index; Command relies on this when it
  // opens the sub-dialog.
  for (std::size_t pen = 0; pen < priv::kPenCount; ++pen) {
    std::u16string line = PenLine(s, pen);
    SendDlgItemMessageW(page, kPenList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
  SendDlgItemMessageW(page, kPenList, LB_SETCURSEL,
                      static_cast<WPARAM>(selected < 0 ? 0 : selected), 0);
}

// 10 is full density (100%). -1 marks the density as unspecified, which is what the All halftone
// button stores.
void SetAllDensities(UiState& s, long density) {
  for (std::size_t pen = 0; pen < priv::kPenCount; ++pen) {
    SetI32(s, settings::PenOffset(pen, priv::kPenDensity), density);
  }
}

// The pen-change sub-dialog edits one pen.
struct PenDialog {
  // The dialog writes straight into s->working. Command keeps a copy of the record and puts it
  // back if the dialog does not end with OK.
  UiState* s;
  std::size_t pen;
  // Rebuilt on every fill together with the combo box, so combo index i maps to colour index
  // colors[i].
  std::vector<int> colors;  // the colour index of each combo entry
};

void FillPenDialog(HWND d, PenDialog& p) {
  UiState& s = *p.s;
  // The combo and colors are cleared together so their indexes stay aligned when restore-defaults
  // refills the dialog.
  SendDlgItemMessageW(d, resources::kPenColorCombo, CB_RESETCONTENT, 0, 0);
  p.colors.clear();
  long color = PenValue(s, p.pen, priv::kPenColor);
  int selected = -1;
  // Only in-use entries are listed. If the pen's colour is unused and is not kNoColor, nothing is
  // selected (-1), and OK then leaves the stored colour unchanged.
  for (std::size_t e = 0; e < kNoColor; ++e) {
    if (!ColorInUse(s.working, e)) continue;
    if (static_cast<long>(e) == color) selected = static_cast<int>(p.colors.size());
    p.colors.push_back(static_cast<int>(e));
    AddItem(d, resources::kPenColorCombo, ColorName(s.working, e), static_cast<LPARAM>(e));
  }
  // kNoColor is always offered, as the last item.
  if (color == kNoColor) selected = static_cast<int>(p.colors.size());
  p.colors.push_back(kNoColor);
  AddItem(d, resources::kPenColorCombo, u"指定なし", kNoColor);
  SendDlgItemMessageW(d, resources::kPenColorCombo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  long width = PenValue(s, p.pen, priv::kPenWidth);
  CheckDlgButton(d, resources::kPenWidthCheck, width >= 0 ? BST_CHECKED : BST_UNCHECKED);
  // A negative (unspecified) width shows as 0 in the disabled edit, so ticking the check starts
  // from zero.
  SetDlgItemTextW(d, resources::kPenWidthEdit, FixedText(width >= 0 ? width : 0, 2).c_str());
  EnableWindow(GetDlgItem(d, resources::kPenWidthEdit), width >= 0);
  SendDlgItemMessageW(d, resources::kPenDensityCombo, CB_RESETCONTENT, 0, 0);
  for (int n = 0; n < kDensitySteps; ++n) {
    AddItem(d, resources::kPenDensityCombo, Num((10 - n) * 10) + u"%", 10 - n);
  }
  long density = PenValue(s, p.pen, priv::kPenDensity);
  CheckDlgButton(d, resources::kPenDensityCheck, density >= 0 ? BST_CHECKED : BST_UNCHECKED);
  SendDlgItemMessageW(
      d, resources::kPenDensityCombo, CB_SETCURSEL,
      density >= 0 && density <= 10 ? static_cast<WPARAM>(10 - density) : WPARAM(-1), 0);
  EnableWindow(GetDlgItem(d, resources::kPenDensityCombo), density >= 0);
}

// OK: the width must be 0.00 to 100.00 mm; the dialog stays open otherwise.
bool AcceptPenDialog(HWND d, PenDialog& p) {
  UiState& s = *p.s;
  // -1 is stored when the width check is off, meaning unspecified.
  long width = -1;
  if (IsDlgButtonChecked(d, resources::kPenWidthCheck) == BST_CHECKED) {
    // A negative parse result is treated the same as text that is not a number.
    bool number = ParseFixed(ItemText(d, resources::kPenWidthEdit), 2, &width) && width >= 0;
    if (!number || width > kMaxWidth) {
      Message(d, Text(5384), 5380, MB_OK | MB_ICONEXCLAMATION);
      // Unparsable input is reset to 0.00 and a value that is too large to 100.00; Refuse is then
      // called on the edit.
      SetDlgItemTextW(d, resources::kPenWidthEdit, number ? u"100.00" : u"0.00");
      Refuse(d, resources::kPenWidthEdit);
      return false;
    }
  }
  // The width is validated before anything is written, so a refused width leaves the pen
  // untouched. After that come colour, width and density, in that order.
  int entry = ComboSelection(d, resources::kPenColorCombo);
  // When nothing is selected, the stored colour is kept.
  if (entry >= 0 && static_cast<std::size_t>(entry) < p.colors.size()) {
    SetI32(s, settings::PenOffset(p.pen, priv::kPenColor),
           p.colors[static_cast<std::size_t>(entry)]);
  }
  SetI32(s, settings::PenOffset(p.pen, priv::kPenWidth), width);
  long density = -1;
  if (IsDlgButtonChecked(d, resources::kPenDensityCheck) == BST_CHECKED) {
    int step = ComboSelection(d, resources::kPenDensityCombo);
    // Index 3 stores 7. With the check on but nothing selected, the old value is kept, which may
    // still be -1.
    density = step >= 0 ? 10 - step : PenValue(s, p.pen, priv::kPenDensity);
  }
  SetI32(s, settings::PenOffset(p.pen, priv::kPenDensity), density);
  return true;
}

INT_PTR PenDialogProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Stores the PenDialog pointer passed to DialogBoxParamW so later messages can find it.
    // Messages arriving before WM_INITDIALOG read null and go unhandled.
    SetWindowLongPtrW(d, DWLP_USER, lParam);
    FillPenDialog(d, *reinterpret_cast<PenDialog*>(lParam));
    return TRUE;
  }
  auto* p = reinterpret_cast<PenDialog*>(GetWindowLongPtrW(d, DWLP_USER));
  if (p && ContextHelp(d, *p->s, message, wParam, lParam)) return TRUE;
  if (message != WM_COMMAND || p == nullptr) return FALSE;
  // The low word of wParam carries the control id.
  switch (wParam & 0xFFFF) {
    case IDOK:
      if (AcceptPenDialog(d, *p)) EndDialog(d, IDOK);
      return TRUE;
    case IDCANCEL:
      EndDialog(d, IDCANCEL);
      return TRUE;
    case resources::kPenWidthCheck:
      EnableWindow(GetDlgItem(d, resources::kPenWidthEdit),
                   IsDlgButtonChecked(d, resources::kPenWidthCheck) == BST_CHECKED);
      return TRUE;
    case resources::kPenDensityCheck:
      EnableWindow(GetDlgItem(d, resources::kPenDensityCombo),
                   IsDlgButtonChecked(d, resources::kPenDensityCheck) == BST_CHECKED);
      return TRUE;
    // Only this pen's colour, width and density are taken from the defaults. The dialog stays
    // open, and Cancel still undoes these changes through Command's copy.
    case resources::kRestoreDefaults: {
      settings::SettingsRecord r = Defaults(*p->s);
      for (std::size_t m : {priv::kPenColor, priv::kPenWidth, priv::kPenDensity}) {
        SetI32(*p->s, settings::PenOffset(p->pen, m),
               settings::GetI32(r.priv, settings::PenOffset(p->pen, m)));
      }
      FillPenDialog(d, *p);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

void Command(HWND page, UiState& s, int id, WORD code) {
  if (id == kAllBlack && code == BN_CLICKED) SetAllDensities(s, 10);
  if (id == kAllHalftone && code == BN_CLICKED) SetAllDensities(s, -1);
  if (id == kPenChange && code == BN_CLICKED) {
    // Returns early, skipping the refill below, when nothing is selected (LB_ERR) or the index is
    // past the last pen.
    LRESULT pen = SendDlgItemMessageW(page, kPenList, LB_GETCURSEL, 0, 0);
    if (pen < 0 || pen >= static_cast<LRESULT>(priv::kPenCount)) return;
    // Printer types 4 and 8 use a separate dialog template.
    std::uint32_t type = DescriptionOf(s).PrinterType();
    WORD dialog =
        type == 4 || type == 8 ? resources::kPenChangeDialogMono : resources::kPenChangeDialog;
    // The dialog works on a copy; Cancel leaves the pen as it was.
    UiState* state = &s;
    // Snapshot of the whole working record. It is put back on any result other than IDOK,
    // including -1 from a failed DialogBoxParamW.
    settings::SettingsRecord before = s.working;
    PenDialog p{state, static_cast<std::size_t>(pen), {}};
    if (DialogBoxParamW(LibraryModule(), MAKEINTRESOURCEW(dialog), page, &PenDialogProc,
                        reinterpret_cast<LPARAM>(&p)) != IDOK) {
      s.working = before;
    }
  }
  if (id == kScreenColors && code == BN_CLICKED) (void)EditScreenColors(page, s);
  // The list is refilled after any of these four buttons, whether or not its dialog was accepted.
  if (id == kAllBlack || id == kAllHalftone || id == kPenChange || id == kScreenColors) {
    Fill(page, s);
  }
}

// This page has nothing to validate.
bool Check(HWND, UiState&, bool) { return true; }

void Restore(UiState& s, const settings::SettingsRecord& r) {
  // Resets only the span of kPenCount * kPenSize starting at kPens; colour entries and other
  // fields stay as they are.
  std::copy_n(r.priv + priv::kPens, priv::kPenCount * priv::kPenSize, s.working.priv + priv::kPens);
}

// The hooks that PenPageProc hands to RunPage.
constexpr PageHooks kHooks = {&Fill, &Command, &Check, &PenSummary, &Restore};

}  // namespace

// Writes one " name ： r , g , b" line for each entry from 8 to 23 whose flag is exactly 1. When
// there are none, it returns the heading followed by " なし" and no column header.
std::u16string PenSummary(const UiState& s) {
  std::u16string t = u"追加画面色 ：\r\n";
  std::u16string colors;
  for (std::size_t e = kFirstUserColor; e < kNoColor; ++e) {
    if (settings::GetI32(s.working.priv, settings::ColorOffset(e, priv::kColorFlag)) != 1) continue;
    COLORREF rgb = settings::GetU32(s.working.priv, settings::ColorOffset(e, priv::kColorValue));
    colors += u" " + ColorName(s.working, e) + u" ： ";
    colors +=
        Num(GetRValue(rgb)) + u" , " + Num(GetGValue(rgb)) + u" , " + Num(GetBValue(rgb)) + u"\r\n";
  }
  if (colors.empty()) return t + u" なし\r\n";
  return t + u" 色名称  ： RGB値\r\n" + colors;
}

INT_PTR PenPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunPage(kHooks, page, message, wParam, lParam);
}

}  // namespace ui::pages
