// The Edit page: hard clip, position shift, the stamp list, centring, scale
// correction, device stamp and mirror, with the shift and scale-correction
// checks.
#include <algorithm>
#include <array>

#include "settings/features.h"
#include "ui/host/host_state.h"
#include "ui/pages/context_help.h"
#include "ui/pages/page_common.h"
#include "ui/pages/stamp_list.h"

namespace ui::pages {
namespace {

namespace priv = settings::priv;

// Control IDs of the Edit page.
constexpr int kClipStandard = 1012, kClipPaper = 1013, kMoveX = 1118, kMoveY = 1119;
constexpr int kStamp = 2859, kStampList = 2863, kCenter = 2803, kCenterMode = 2804;
constexpr int kScaleH = 1120, kScaleV = 1121, kHardStamp = 2787, kMirror = 1036;
constexpr int kFreeSpace = 2909, kStampNew = 2860, kStampEdit = 2861, kStampDelete = 2862;
// A shift that is no number.
constexpr long kNotANumber = -1000;

// The stamp list by name; a stamp number beyond the list selects no stamp.
// Without stamps on the device (the list is not read) the stamp controls stay
// off.
void FillStamps(HWND page, const UiState& s) {
  // The combo is reset on every call, so Command calls this again after a selection, add, edit or
  // delete.
  SendDlgItemMessageW(page, kStampList, CB_RESETCONTENT, 0, 0);
  for (int n = 0; s.stampsRead && n < s.stampCount; ++n)
    AddItem(page, kStampList, std::u16string(settings::StampText(s.stamps[n].name)), n);
  int stamp = I16(s, priv::kStampsel);
  bool selected = s.stampsRead && stamp >= 0 && stamp < s.stampCount;
  SendDlgItemMessageW(page, kStampList, CB_SETCURSEL,
                      selected ? static_cast<WPARAM>(stamp) : WPARAM(-1), 0);
  // New is allowed while there are fewer than kStampNumbers stamps. Delete needs a selected stamp
  // and more than one stamp, so at least one always remains.
  bool may = s.mayChange && s.stampsRead;
  EnableWindow(GetDlgItem(page, kStamp), may);
  EnableWindow(GetDlgItem(page, kStampList), may);
  EnableWindow(GetDlgItem(page, kStampNew), may && s.stampCount < settings::kStampNumbers);
  EnableWindow(GetDlgItem(page, kStampEdit), may && selected);
  EnableWindow(GetDlgItem(page, kStampDelete), may && selected && s.stampCount > 1);
}

void Fill(HWND page, UiState& s) {
  CheckRadioButton(page, kClipStandard, kClipPaper,
                   I32(s, priv::kHardclip) ? kClipPaper : kClipStandard);
  // The shift is signed, so a negative shift shows with a minus sign.
  SetDlgItemInt(page, kMoveX, static_cast<UINT>(I32(s, priv::kMovex)), TRUE);
  SetDlgItemInt(page, kMoveY, static_cast<UINT>(I32(s, priv::kMovey)), TRUE);
  CheckDlgButton(page, kStamp, Option(s, settings::kOptStampcheck) ? BST_CHECKED : BST_UNCHECKED);
  FillStamps(page, s);
  CheckDlgButton(page, kCenter, Option(s, settings::kOptCenter) ? BST_CHECKED : BST_UNCHECKED);
  // Centre mode is enabled only while centring is on and the page may change.
  EnableWindow(GetDlgItem(page, kCenterMode), Option(s, settings::kOptCenter) && s.mayChange);
  // Scale correction is in hundredths, shown with two decimals: 10000 shows as "100.00".
  SetDlgItemTextW(page, kScaleH, FixedText(I32(s, priv::kScaleh), 2).c_str());
  SetDlgItemTextW(page, kScaleV, FixedText(I32(s, priv::kScaley), 2).c_str());
  CheckDlgButton(page, kHardStamp, I16(s, priv::kHardStamp) ? BST_CHECKED : BST_UNCHECKED);
  bool mirror = settings::GetU32(s.working.priv, priv::kFlags) & settings::kPrivMirror;
  CheckDlgButton(page, kMirror, mirror ? BST_CHECKED : BST_UNCHECKED);
}

bool Ticked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

// The custom-size print settings: placement and four margins of 0 to 200 mm.
constexpr std::size_t kMargins[] = {priv::kSpacetop, priv::kSpaceleft, priv::kSpaceright,
                                    priv::kSpacebottom};
constexpr long kMaxMargin = 200;

void FillFreeSpace(HWND d, const settings::SettingsRecord& r) {
  int place = settings::GetI16(r.priv, priv::kFreespacepos);
  // The three placement radios have consecutive IDs from kPlaceLeft. A stored place outside 0 to 2
  // selects the middle one.
  CheckRadioButton(d, resources::kPlaceLeft, resources::kPlaceLeft + 2,
                   resources::kPlaceLeft + (place >= 0 && place <= 2 ? place : 1));
  for (std::size_t i = 0; i < std::size(kMargins); ++i) {
    // Margin edits are consecutive from kMarginEdit in the order of kMargins: top, left, right,
    // bottom.
    SetDlgItemInt(d, resources::kMarginEdit + static_cast<int>(i),
                  static_cast<UINT>(settings::GetI16(r.priv, kMargins[i])), TRUE);
  }
}

// OK: a margin outside 0 to 200 mm is set to the nearer bound (0 when it is no
// number) and the dialog stays open.
bool AcceptFreeSpace(HWND d, UiState& s) {
  long margins[std::size(kMargins)] = {};
  for (std::size_t i = 0; i < std::size(kMargins); ++i) {
    int id = resources::kMarginEdit + static_cast<int>(i);
    BOOL ok = FALSE;
    // The edit is read as signed, so a typed -5 comes back as -5 and is refused.
    long v = static_cast<int>(GetDlgItemInt(d, id, &ok, TRUE));
    if (ok && v >= 0 && v <= kMaxMargin) {
      margins[i] = v;
      continue;
    }
    // The caption ID follows the margin index, from 2021 for top through 2024 for bottom.
    Message(d, Text(5379), 2021 + static_cast<UINT>(i), MB_OK | MB_ICONEXCLAMATION);
    // 250 becomes 200, while -3 and text that is no number become 0.
    SetDlgItemInt(d, id, ok && v > kMaxMargin ? kMaxMargin : 0, TRUE);
    Refuse(d, id);
    return false;
  }
  // Nothing is stored until all four margins pass, so a refused OK leaves the working record
  // unchanged.
  for (std::size_t i = 0; i < std::size(kMargins); ++i) SetI16(s, kMargins[i], margins[i]);
  for (int place = 0; place < 3; ++place) {
    // The placement comes from whichever radio is ticked. With none ticked, the stored placement
    // stays.
    if (Ticked(d, resources::kPlaceLeft + place)) SetI16(s, priv::kFreespacepos, place);
  }
  return true;
}

// Works on UiState itself. The defaults button refills the edits from the default record without
// storing them.
constexpr SubDialog<UiState> kFreeSpaceDialog{
    &StateItself,
    [](HWND d, UiState& s) { FillFreeSpace(d, s.working); },
    &AcceptFreeSpace,
    [](HWND d, UiState& s) { FillFreeSpace(d, Defaults(s)); },
};

INT_PTR FreeSpaceProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunSubDialog(kFreeSpaceDialog, d, message, wParam, lParam);
}

// Edits are stored on each change only when they parse. Range checks wait for Check.
void Command(HWND page, UiState& s, int id, WORD code) {
  switch (id) {
    case kClipStandard:
    case kClipPaper:
      SetI32(s, priv::kHardclip, id == kClipPaper);
      return;
    case kMoveX:
    case kMoveY: {
      BOOL ok = FALSE;
      int v = static_cast<int>(GetDlgItemInt(page, id, &ok, TRUE));
      if (ok) SetI32(s, id == kMoveX ? priv::kMovex : priv::kMovey, v);
      return;
    }
    case kStamp:
      SetOption(s, settings::kOptStampcheck, Ticked(page, kStamp));
      return;
    case kStampList: {
      int sel = ComboSelection(page, kStampList);
      // With no selection (-1) the old stamp number stays. The refill updates the Edit and Delete
      // buttons for the new selection.
      if (sel >= 0) SetI16(s, priv::kStampsel, sel);
      FillStamps(page, s);
      return;
    }
    case kStampNew:
    case kStampEdit:
    case kStampDelete: {
      if (code != BN_CLICKED) return;
      int sel = I16(s, priv::kStampsel);
      // New passes stampCount as the index, which is the next free slot. Edit runs only for a
      // stamp number within the list.
      bool changed = id == kStampNew    ? EditStamp(page, s, s.stampCount)
                     : id == kStampEdit ? sel < s.stampCount && EditStamp(page, s, sel)
                                        : DeleteStamp(page, s, sel);
      if (changed) FillStamps(page, s);
      return;
    }
    case kCenter:
      SetOption(s, settings::kOptCenter, Ticked(page, kCenter));
      // The centre-mode control follows the tick alone here, while Fill also requires mayChange.
      EnableWindow(GetDlgItem(page, kCenterMode), Ticked(page, kCenter));
      return;
    case kScaleH:
    case kScaleV: {
      long v = 0;
      // "100.50" is stored as 10050. Text that does not parse leaves the stored value as it was.
      if (ParseFixed(ItemText(page, id), 2, &v))
        SetI32(s, id == kScaleH ? priv::kScaleh : priv::kScaley, v);
      return;
    }
    case kHardStamp:
      SetI16(s, priv::kHardStamp, Ticked(page, kHardStamp));
      return;
    case kFreeSpace:
      if (code == BN_CLICKED) {
        (void)DialogBoxParamW(LibraryModule(), MAKEINTRESOURCEW(resources::kFreeSpaceDialog), page,
                              &FreeSpaceProc, reinterpret_cast<LPARAM>(&s));
      }
      return;
    case kMirror: {
      // Only the mirror bit changes. The other flag bits are kept.
      std::uint32_t flags = settings::GetU32(s.working.priv, priv::kFlags);
      flags =
          Ticked(page, kMirror) ? flags | settings::kPrivMirror : flags & ~settings::kPrivMirror;
      settings::SetU32(s.working.priv, priv::kFlags, flags);
      return;
    }
    default:
      return;
  }
}

// The roll models with their own paper list shift up to 199 mm, others 99.
bool CheckShift(HWND page, UiState& s, int id) {
  // The limit is 199 when PrinterType() is 3 and HasFunction(s, 19) holds, and 99 otherwise.
  long limit = DescriptionOf(s).PrinterType() == 3 && HasFunction(s, 19) ? 199 : 99;
  BOOL ok = FALSE;
  long v = static_cast<int>(GetDlgItemInt(page, id, &ok, TRUE));
  // Text that is no number becomes -1000, which lies outside both limits, so it is refused and
  // reset to 0.
  if (!ok) v = kNotANumber;
  if (v >= -limit && v <= limit) {
    SetI32(s, id == kMoveX ? priv::kMovex : priv::kMovey, v);
    return true;
  }
  Message(page, Format(5361, {static_cast<int>(-limit), static_cast<int>(limit)}),
          id == kMoveX ? 5370 : 5371, MB_OK | MB_ICONEXCLAMATION);
  // With limit 99, 150 becomes 99, -120 becomes -99 and blank text becomes 0. The clamped value is
  // both stored and shown.
  v = !ok ? 0 : v < -limit ? -limit : limit;
  SetI32(s, id == kMoveX ? priv::kMovex : priv::kMovey, v);
  SetDlgItemInt(page, id, static_cast<UINT>(v), TRUE);
  Refuse(page, id);
  return false;
}

// Scale correction in hundredths of a percent, 99.00 to 101.00.
bool CheckCorrection(HWND page, UiState& s, int id) {
  constexpr long kLow = 9900, kHigh = 10100;
  long v = 0;
  // Text that is no number counts as below the range.
  if (!ParseFixed(ItemText(page, id), 2, &v)) v = kLow - 1;
  std::size_t field = id == kScaleH ? priv::kScaleh : priv::kScaley;
  if (v >= kLow && v <= kHigh) {
    SetI32(s, field, v);
    return true;
  }
  Message(page, Text(5374), id == kScaleH ? 5372 : 5373, MB_OK | MB_ICONEXCLAMATION);
  // 9850 becomes 9900, 10200 becomes 10100, and text that is no number becomes 9900.
  v = v < kLow ? kLow : kHigh;
  SetI32(s, field, v);
  SetDlgItemTextW(page, id, FixedText(v, 2).c_str());
  Refuse(page, id);
  return false;
}

// Stops at the first refused field, in the order X shift, Y shift, horizontal scale, vertical
// scale. The apply flag is not used.
bool Check(HWND page, UiState& s, bool) {
  return CheckShift(page, s, kMoveX) && CheckShift(page, s, kMoveY) &&
         CheckCorrection(page, s, kScaleH) && CheckCorrection(page, s, kScaleV);
}

// Copies this page's fields from r. The mirror bit is merged into the current flags so the other
// bits stay as they are.
void Restore(UiState& s, const settings::SettingsRecord& r) {
  for (std::size_t at :
       {priv::kHardclip, priv::kMovex, priv::kMovey, priv::kScaleh, priv::kScaley}) {
    settings::SetI32(s.working.priv, at, settings::GetI32(r.priv, at));
  }
  for (std::size_t at : {priv::kStampsel, priv::kCentermode, priv::kHardStamp}) {
    settings::SetI16(s.working.priv, at, settings::GetI16(r.priv, at));
  }
  std::uint16_t defaults = settings::GetU16(r.priv, priv::kPrintOptions);
  for (std::uint16_t bit : {settings::kOptStampcheck, settings::kOptCenter})
    SetOption(s, bit, defaults & bit);
  std::uint32_t flags = settings::GetU32(s.working.priv, priv::kFlags);
  flags = (flags & ~settings::kPrivMirror) |
          (settings::GetU32(r.priv, priv::kFlags) & settings::kPrivMirror);
  settings::SetU32(s.working.priv, priv::kFlags, flags);
}

constexpr PageHooks kHooks = {&Fill, &Command, &Check, &EditSummary, &Restore};

// The paper codes for which the summary adds the custom-size placement and margins.
bool CustomPaper(const UiState& s) {
  int code = s.working.pub.dmPaperSize;
  return code == 256 || (code >= 384 && code <= 393);
}

}  // namespace

// The stamp summary, followed for those paper codes by a placement line when the place is 0 to 2,
// and then all four margins. A top margin of 10 adds "上端余白 ： 10mm".
std::u16string EditSummary(const UiState& s) {
  // No stamp is selected while the stamp list is not read.
  std::u16string t = StampSummary(s);
  if (!CustomPaper(s)) return t;
  constexpr const char16_t* kPlaces[] = {u"左寄せ", u"中央", u"右寄せ"};
  int place = I16(s, priv::kFreespacepos);
  if (place >= 0 && place < 3)
    t += u"不定形印字位置 ： " + std::u16string(kPlaces[place]) + u"\r\n";
  constexpr std::array<std::pair<const char16_t*, std::size_t>, 4> kMarginLines = {{
      {u"上端余白 ： ", priv::kSpacetop},
      {u"左端余白 ： ", priv::kSpaceleft},
      {u"右端余白 ： ", priv::kSpaceright},
      {u"下端余白 ： ", priv::kSpacebottom},
  }};
  for (const auto& [label, at] : kMarginLines) t += label + Num(I16(s, at)) + u"mm\r\n";
  return t;
}

INT_PTR EditPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunPage(kHooks, page, message, wParam, lParam);
}

}  // namespace ui::pages
