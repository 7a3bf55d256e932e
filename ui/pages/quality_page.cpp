// The Print quality page: font, black text, position correction, bold,
// resolution, and the line-type, line-attribute and image-data sub-dialogs.
#include <algorithm>
#include <array>

#include "settings/features.h"
#include "ui/host/host_state.h"
#include "ui/pages/context_help.h"
#include "ui/pages/page_common.h"

namespace ui::pages {
namespace {

namespace priv = settings::priv;

// Control ids of the page itself. The sub-dialog controls come from resources.
constexpr int kFont = 1113, kCharBlack = 2599, kFontCom = 2916, kSuperBold = 2915;
constexpr int kResolution = 1109, kLineType = 2601, kLineAttributes = 1125, kImageData = 2796;
// Valid dash-pattern length for each line type when its check is on.
constexpr long kMinLength = 1, kMaxLength = 100;  // millimetres

// The four line types: check and length fields, their names in the summary.
struct LineType {
  // Offset in priv of the int32 that turns this line type on or off.
  std::size_t check;
  // Offset in priv of the int32 holding the pattern length in millimetres.
  std::size_t value;
  const char16_t* name;
};
// The order matters. Entry i drives the controls kLineCheck + i and kLineValue + i, the message id
// 2010 + i, and the order of the summary lines.
constexpr LineType kLineTypes[] = {
    {priv::kLinedotcheck, priv::kLinedotvalue, u"点線"},
    {priv::kLineintcheck, priv::kLineintvalue, u"破線"},
    {priv::kLine1chcheck, priv::kLine1chvalue, u"一点鎖線"},
    {priv::kLine2chcheck, priv::kLine2chvalue, u"二点鎖線"},
};
// Indexed by the stored kPenterm value, as kLineJoins is by kPenconn. The combo boxes and the
// summary share these tables, so combo index and stored value are the same.
constexpr const char16_t* kLineEnds[] = {u"処理なし", u"角ﾀｲﾌﾟ", u"三角ﾀｲﾌﾟ", u"丸ﾀｲﾌﾟ"};
constexpr const char16_t* kLineJoins[] = {u"処理なし", u"延長ﾀｲﾌﾟ", u"延長/斜めﾀｲﾌﾟ",
                                          u"三角ﾀｲﾌﾟ", u"丸ﾀｲﾌﾟ",   u"斜めﾀｲﾌﾟ"};

// The text-in-black word for the current colour mode.
std::size_t CharBlackField(const UiState& s) {
  // One 16-bit word per colour mode 0 to 2, two bytes apart. For example, mode 1 gives kCharblack
  // + 2, and any mode outside 0 to 2 uses the mode-2 word at kCharblack + 4.
  int mode = I16(s, priv::kColormode);
  return priv::kCharblack + 2 * static_cast<std::size_t>(mode >= 0 && mode <= 2 ? mode : 2);
}

void FillResolutions(HWND page, const UiState& s) {
  // If the description has no resolution feature, the combo stays empty with nothing selected.
  settings::Feature f = DescriptionOf(s).Predefined(settings::kResolution);
  SendDlgItemMessageW(page, kResolution, CB_RESETCONTENT, 0, 0);
  int selected = -1, n = 0;
  for (settings::Option o = f ? f.FirstOption() : settings::Option(); o; o = o.Next(), ++n) {
    // The item data is the dpi parsed from the option keyword; Command copies it straight into
    // dmPrintQuality.
    auto dpi = static_cast<LPARAM>(settings::ResolutionOfKeyword(o.Name()));
    AddItem(page, kResolution, settings::OptionText(f, n), dpi);
    // The first option whose dpi equals dmPrintQuality is selected. With no match, CB_SETCURSEL
    // gets -1, which clears the selection.
    if (selected < 0 && dpi == s.working.pub.dmPrintQuality) selected = n;
  }
  SendDlgItemMessageW(page, kResolution, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void FillFonts(HWND page, const UiState& s) {
  SendDlgItemMessageW(page, kFont, CB_RESETCONTENT, 0, 0);
  int n = 0;
  // Fonts are added in enumeration order, so a combo index is the font index that kFont stores.
  for (settings::DeviceFont f = DescriptionOf(s).FirstFont(); f; f = f.Next(), ++n) {
    // The display name is used, or the raw name when the display name is empty.
    std::string_view name = f.DisplayName().empty() ? f.Name() : f.DisplayName();
    AddItem(page, kFont, settings::AnsiToWide(name), n);
  }
  int font = I32(s, priv::kFont);
  // A stored index outside the enumerated fonts shows no selection.
  SendDlgItemMessageW(page, kFont, CB_SETCURSEL,
                      font >= 0 && font < n ? static_cast<WPARAM>(font) : WPARAM(-1), 0);
}

void Fill(HWND page, UiState& s) {
  FillFonts(page, s);
  // The check reflects the word for the current colour mode only.
  CheckDlgButton(page, kCharBlack, I16(s, CharBlackField(s)) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, kFontCom, Option(s, settings::kOptFontcom) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, kSuperBold,
                 Option(s, settings::kOptSuperbold) ? BST_CHECKED : BST_UNCHECKED);
  FillResolutions(page, s);
}

// The line-type sub-dialog: the four types and the end-point correction; OK
// checks the lengths of the types that are on.
void FillLineDialog(HWND d, const settings::SettingsRecord& r) {
  for (std::size_t i = 0; i < std::size(kLineTypes); ++i) {
    int check = resources::kLineCheck + static_cast<int>(i),
        value = resources::kLineValue + static_cast<int>(i);
    // A type's length is shown even when the type is off, but its edit is enabled only while the
    // check is on.
    bool on = settings::GetI32(r.priv, kLineTypes[i].check) != 0;
    CheckDlgButton(d, check, on ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(d, value, static_cast<UINT>(settings::GetI32(r.priv, kLineTypes[i].value)), TRUE);
    EnableWindow(GetDlgItem(d, value), on);
  }
  // Only the kOptLinechange bit of the print-options word is read.
  bool change = settings::GetU16(r.priv, priv::kPrintOptions) & settings::kOptLinechange;
  CheckDlgButton(d, resources::kLineChange, change ? BST_CHECKED : BST_UNCHECKED);
}

// A length must be 1 to 100 mm: no number or zero becomes 1, anything else
// outside becomes 100.
bool AcceptLineDialog(HWND d, UiState& s) {
  for (std::size_t i = 0; i < std::size(kLineTypes); ++i) {
    int check = resources::kLineCheck + static_cast<int>(i),
        value = resources::kLineValue + static_cast<int>(i);
    // The first pass checks only the ticked types and writes nothing, so a refusal leaves the
    // state untouched.
    if (IsDlgButtonChecked(d, check) != BST_CHECKED) continue;
    BOOL ok = FALSE;
    // The value is read as signed; ok is false for empty or non-numeric text.
    long length = static_cast<int>(GetDlgItemInt(d, value, &ok, TRUE));
    if (ok && length >= kMinLength && length <= kMaxLength) continue;
    Message(d, Text(5386), 2010 + static_cast<UINT>(i), MB_OK | MB_ICONEXCLAMATION);
    // For example, "0" or "abc" becomes 1 and "-5" or "250" becomes 100; Refuse is then called on
    // that edit.
    SetDlgItemInt(d, value, !ok || length == 0 ? kMinLength : kMaxLength, TRUE);
    Refuse(d, value);
    return false;
  }
  for (std::size_t i = 0; i < std::size(kLineTypes); ++i) {
    int check = resources::kLineCheck + static_cast<int>(i),
        value = resources::kLineValue + static_cast<int>(i);
    bool on = IsDlgButtonChecked(d, check) == BST_CHECKED;
    // The second pass stores each type's on flag as 0 or 1.
    SetI32(s, kLineTypes[i].check, on);
    BOOL ok = FALSE;
    long length = static_cast<int>(GetDlgItemInt(d, value, &ok, TRUE));
    // An unticked type keeps its stored length unless its disabled edit holds a valid one. This
    // way, leftover text such as "abc" in an unticked type leaves the stored length as it is.
    if (on || (ok && length >= kMinLength && length <= kMaxLength))
      SetI32(s, kLineTypes[i].value, length);
  }
  SetOption(s, settings::kOptLinechange,
            IsDlgButtonChecked(d, resources::kLineChange) == BST_CHECKED);
  return true;
}

// The hooks are: the state getter, fill from the working record, accept, fill from the defaults,
// and a command handler.
constexpr SubDialog<UiState> kLineTypeDialog{
    &StateItself,
    [](HWND d, UiState& s) { FillLineDialog(d, s.working); },
    &AcceptLineDialog,
    [](HWND d, UiState& s) { FillLineDialog(d, Defaults(s)); },
    // A length counts only while its type is on.
    [](HWND d, UiState&, int id, WORD) {
      // Only the four check boxes are handled here; any other id returns false.
      if (id < resources::kLineCheck || id >= resources::kLineCheck + 4) return false;
      // A check box maps to its edit by the same offset i; for example, kLineCheck + 2 enables
      // kLineValue + 2.
      EnableWindow(GetDlgItem(d, id - resources::kLineCheck + resources::kLineValue),
                   IsDlgButtonChecked(d, id) == BST_CHECKED);
      return true;
    },
};

INT_PTR LineDialogProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunSubDialog(kLineTypeDialog, d, message, wParam, lParam);
}

// The line-attribute sub-dialog: on/off, line ends and joins; the combo boxes
// count only while the attributes are on.
void FillAttributes(HWND d, const settings::SettingsRecord& r) {
  // Any nonzero value means the attributes are on.
  bool on = settings::GetI32(r.priv, priv::kPenatt) != 0;
  CheckDlgButton(d, resources::kPenAttribute, on ? BST_CHECKED : BST_UNCHECKED);
  // Pairs each combo id with its name table and that table's size, so one loop fills both combos.
  const std::pair<int, std::pair<const char16_t* const*, std::size_t>> kCombos[] = {
      {resources::kPenTerm, {kLineEnds, std::size(kLineEnds)}},
      {resources::kPenConn, {kLineJoins, std::size(kLineJoins)}},
  };
  for (const auto& [id, names] : kCombos) {
    SendDlgItemMessageW(d, id, CB_RESETCONTENT, 0, 0);
    for (std::size_t n = 0; n < names.second; ++n)
      AddItem(d, id, names.first[n], static_cast<LPARAM>(n));
    // The combo id picks the field: kPenTerm reads kPenterm, and the other combo reads kPenconn.
    long v = settings::GetI32(r.priv, id == resources::kPenTerm ? priv::kPenterm : priv::kPenconn);
    SendDlgItemMessageW(
        d, id, CB_SETCURSEL,
        v >= 0 && static_cast<std::size_t>(v) < names.second ? static_cast<WPARAM>(v) : WPARAM(-1),
        0);
    // The combos are disabled while the attributes are off, but AcceptAttributes still saves their
    // selections.
    EnableWindow(GetDlgItem(d, id), on);
  }
}

void AcceptAttributes(HWND d, UiState& s) {
  // The attributes flag is stored as 0 or 1.
  SetI32(s, priv::kPenatt, IsDlgButtonChecked(d, resources::kPenAttribute) == BST_CHECKED);
  int term = ComboSelection(d, resources::kPenTerm), conn = ComboSelection(d, resources::kPenConn);
  // A cleared selection (-1) keeps the stored value.
  if (term >= 0) SetI32(s, priv::kPenterm, term);
  if (conn >= 0) SetI32(s, priv::kPenconn, conn);
}

constexpr SubDialog<UiState> kAttributeDialog{
    &StateItself,
    [](HWND d, UiState& s) { FillAttributes(d, s.working); },
    [](HWND d, UiState& s) {
      AcceptAttributes(d, s);
      return true;
    },
    [](HWND d, UiState& s) { FillAttributes(d, Defaults(s)); },
    // Line ends and joins count only while the attributes are on.
    [](HWND d, UiState&, int id, WORD) {
      if (id != resources::kPenAttribute) return false;
      bool on = IsDlgButtonChecked(d, resources::kPenAttribute) == BST_CHECKED;
      EnableWindow(GetDlgItem(d, resources::kPenTerm), on);
      EnableWindow(GetDlgItem(d, resources::kPenConn), on);
      return true;
    },
};

INT_PTR AttributeDialogProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunSubDialog(kAttributeDialog, d, message, wParam, lParam);
}

// The image-data sub-dialog. The image print methods: 0 prints images as they
// come, 1 to 3 reduce them to a half, a third or a quarter.
constexpr const char16_t* kShrinkNames[] = {u"標準", u"縮小 (1/2)", u"縮小 (1/3)", u"縮小 (1/4)"};

void EnableImageAll(HWND d) {
  // The two all-as-image radio buttons are enabled only while the all-as-image box is ticked.
  bool all = IsDlgButtonChecked(d, resources::kImageAll) == BST_CHECKED;
  EnableWindow(GetDlgItem(d, resources::kImageAllSystem), all);
  EnableWindow(GetDlgItem(d, resources::kImageAllDriver), all);
}

void FillImageData(HWND d, const settings::SettingsRecord& r) {
  SendDlgItemMessageW(d, resources::kImageShrink, CB_RESETCONTENT, 0, 0);
  for (std::size_t n = 0; n < std::size(kShrinkNames); ++n)
    AddItem(d, resources::kImageShrink, kShrinkNames[n], static_cast<LPARAM>(n));
  // A stored value outside 0 to 3 shows no selection.
  int shrink = settings::GetI16(r.priv, priv::kShrinkimage);
  SendDlgItemMessageW(d, resources::kImageShrink, CB_SETCURSEL,
                      shrink >= 0 && shrink <= 3 ? static_cast<WPARAM>(shrink) : WPARAM(-1), 0);
  std::uint16_t options = settings::GetU16(r.priv, priv::kPrintOptions);
  // Printer grey processing when kOptModetype1 is set, otherwise driver grey processing.
  CheckRadioButton(d, resources::kImageGrayPrinter, resources::kImageGrayDriver,
                   options & settings::kOptModetype1 ? resources::kImageGrayPrinter
                                                     : resources::kImageGrayDriver);
  CheckDlgButton(d, resources::kImageAll,
                 options & settings::kOptImageprint ? BST_CHECKED : BST_UNCHECKED);
  // For all-as-image printing, kOptModetype3 selects the driver button, otherwise the system
  // button.
  CheckRadioButton(
      d, resources::kImageAllSystem, resources::kImageAllDriver,
      options & settings::kOptModetype3 ? resources::kImageAllDriver : resources::kImageAllSystem);
  CheckDlgButton(d, resources::kImageRed,
                 settings::GetI32(r.priv, priv::kPenimage) ? BST_CHECKED : BST_UNCHECKED);
  // Runs after the all-as-image box is set, so the radio pair's enabled state matches it.
  EnableImageAll(d);
}

void AcceptImageData(HWND d, UiState& s) {
  int shrink = ComboSelection(d, resources::kImageShrink);
  // When nothing is selected, the old shrink value is kept.
  if (shrink >= 0) SetI16(s, priv::kShrinkimage, shrink);
  auto ticked = [d](int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; };
  // The radio states are written even while disabled, so the all-as-image grey choice survives
  // turning kImageAll off.
  SetOption(s, settings::kOptModetype1, ticked(resources::kImageGrayPrinter));
  SetOption(s, settings::kOptImageprint, ticked(resources::kImageAll));
  SetOption(s, settings::kOptModetype3, ticked(resources::kImageAllDriver));
  SetI32(s, priv::kPenimage, ticked(resources::kImageRed));
}

constexpr SubDialog<UiState> kImageDataDialog{
    &StateItself,
    [](HWND d, UiState& s) { FillImageData(d, s.working); },
    [](HWND d, UiState& s) {
      AcceptImageData(d, s);
      return true;
    },
    [](HWND d, UiState& s) { FillImageData(d, Defaults(s)); },
    [](HWND d, UiState&, int id, WORD) {
      // Only the all-as-image box changes other controls.
      if (id != resources::kImageAll) return false;
      EnableImageAll(d);
      return true;
    },
};

INT_PTR ImageDataProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunSubDialog(kImageDataDialog, d, message, wParam, lParam);
}

void Command(HWND page, UiState& s, int id, WORD code) {
  switch (id) {
    case kFont:
      // Stores the selected combo index, which follows the font enumeration order.
      if (code == CBN_SELCHANGE) SetI32(s, priv::kFont, ComboSelection(page, kFont));
      return;
    case kCharBlack:
      // Writes the black-text word for the current colour mode only.
      SetI16(s, CharBlackField(s), IsDlgButtonChecked(page, kCharBlack) == BST_CHECKED);
      return;
    case kFontCom:
      SetOption(s, settings::kOptFontcom, IsDlgButtonChecked(page, kFontCom) == BST_CHECKED);
      return;
    case kSuperBold:
      SetOption(s, settings::kOptSuperbold, IsDlgButtonChecked(page, kSuperBold) == BST_CHECKED);
      return;
    case kResolution:
      if (code == CBN_SELCHANGE)
        s.working.pub.dmPrintQuality = static_cast<short>(ComboData(page, kResolution));
      return;
    case kLineAttributes:
      // Unlike the line-type and image-data dialogs, no snapshot is taken here, and the dialog
      // result is ignored.
      if (code == BN_CLICKED) {
        (void)DialogBoxParamW(LibraryModule(), MAKEINTRESOURCEW(resources::kLineAttributeDialog),
                              page, &AttributeDialogProc, reinterpret_cast<LPARAM>(&s));
      }
      return;
    case kLineType: {
      if (code != BN_CLICKED) return;
      // Snapshot of the whole working record. It is put back on any result other than IDOK,
      // undoing every write made while the dialog was open.
      settings::SettingsRecord before = s.working;
      if (DialogBoxParamW(LibraryModule(), MAKEINTRESOURCEW(resources::kLineTypeDialog), page,
                          &LineDialogProc, reinterpret_cast<LPARAM>(&s)) != IDOK) {
        s.working = before;
      }
      return;
    }
    case kImageData: {
      if (code != BN_CLICKED) return;
      // The same snapshot-and-restore as for the line-type dialog.
      settings::SettingsRecord before = s.working;
      if (DialogBoxParamW(LibraryModule(), MAKEINTRESOURCEW(resources::kImageDataDialog), page,
                          &ImageDataProc, reinterpret_cast<LPARAM>(&s)) != IDOK) {
        s.working = before;
      }
      return;
    }
    default:
      return;
  }
}

// This page has nothing to validate.
bool Check(HWND, UiState&, bool) { return true; }

void Restore(UiState& s, const settings::SettingsRecord& r) {
  // Resets only the page's own controls: font, black-text word, font correction, super-bold and
  // resolution. Values from the sub-dialogs are left unchanged.
  settings::SetI32(s.working.priv, priv::kFont, settings::GetI32(r.priv, priv::kFont));
  // Both sides pick the word using the working record's colour mode, not the default record's.
  settings::SetI16(s.working.priv, CharBlackField(s), settings::GetI16(r.priv, CharBlackField(s)));
  std::uint16_t defaults = settings::GetU16(r.priv, priv::kPrintOptions);
  for (std::uint16_t bit : {settings::kOptFontcom, settings::kOptSuperbold})
    SetOption(s, bit, defaults & bit);
  s.working.pub.dmPrintQuality = r.pub.dmPrintQuality;
}

constexpr PageHooks kHooks = {&Fill, &Command, &Check, &QualitySummary, &Restore};

std::u16string Named(const char16_t* const* names, std::size_t count, long index) {
  // An index out of range gives empty text.
  return index >= 0 && static_cast<std::size_t>(index) < count ? names[index] : u"";
}

std::u16string FeatureText(const settings::Description& d, settings::PredefinedFeature which,
                           int option) {
  settings::Feature f = d.Predefined(which);
  // A missing feature or option index gives empty text.
  if (!f || !f.OptionAt(option)) return u"";
  // The option's name without the device number after "^".
  std::u16string text = settings::OptionText(f, option);
  // "Fine^2" becomes "Fine". Text without '^' is kept whole, because npos takes the full length.
  return text.substr(0, text.find(u'^'));
}

// For example, 5 gives "+5", 0 gives "0" and -3 gives "-3".
std::u16string Signed(long v) { return v > 0 ? u"+" + Num(v) : Num(v); }

// The returned text includes the line end.
const char16_t* Does(bool on) { return on ? u"する\r\n" : u"しない\r\n"; }

}  // namespace

// Builds the page summary as CRLF-terminated "label ： value" lines from the working record. It
// covers line attributes, the four line types, end-point correction, the colour block for colour
// devices only, and the image settings.
std::u16string QualitySummary(const UiState& s) {
  settings::Description d = DescriptionOf(s);
  std::u16string t;
  // Line ends and joins are listed only while line attributes are on.
  if (I32(s, priv::kPenatt) == 0) {
    t += u"線属性の設定 ： しない\r\n";
  } else {
    t += u"終端処理 ： " + Named(kLineEnds, std::size(kLineEnds), I32(s, priv::kPenterm)) + u"\r\n";
    t += u"接合部処理 ： " + Named(kLineJoins, std::size(kLineJoins), I32(s, priv::kPenconn)) +
         u"\r\n";
  }
  // One line per type, in kLineTypes order: its length when on, otherwise a not-set line.
  for (const LineType& l : kLineTypes) {
    if (I32(s, l.check)) {
      t += std::u16string(l.name) + u"ﾊﾟﾀｰﾝ長 ： " + Num(I32(s, l.value)) + u"mm\r\n";
    } else {
      t += std::u16string(l.name) + u"ﾊﾟﾀｰﾝ長の設定 ： しない\r\n";
    }
  }
  t += std::u16string(u"端点補正 ： ") + Does(Option(s, settings::kOptLinechange));
  // Colour matching, adjustment, font correction and super-bold lines appear only for colour
  // devices.
  if (d.ColorDevice()) {
    int mode = I16(s, priv::kColormode);
    // The colour mode picks one kColorSetSize block after kColorSets. A mode outside 0 to 2 uses
    // block 0, whereas CharBlackField falls back to mode 2.
    std::size_t set =
        priv::kColorSets +
        priv::kColorSetSize * static_cast<std::size_t>(mode >= 0 && mode <= 2 ? mode : 0);
    t += u"ｶﾗｰﾏｯﾁﾝｸﾞ ： " +
         FeatureText(d, settings::kColorchange, I16(s, set + priv::kSetColormatch)) + u"\r\n";
    t += u"ﾃﾞｨｻﾞﾘﾝｸﾞ ： " + FeatureText(d, settings::kDesing, I16(s, set + priv::kSetDither)) +
         u"\r\n";
    t += u"ｶﾗｰ階調 ： " + FeatureText(d, settings::kColorTone, I16(s, set + priv::kSetColortone)) +
         u"\r\n";
    t += u"ｸﾞﾚｰ印刷方式 ： " +
         FeatureText(d, settings::kGrayPrint, I16(s, set + priv::kSetTruegray)) + u"\r\n";
    // COLORADJUSTMENT: contrast, brightness and colourfulness at 16, 18, 20.
    t += u"明度 ： " + Signed(I16(s, priv::kColorAdjust + 18)) + u"\r\n";
    // The offsets are those given for COLORADJUSTMENT above, although brightness is listed first.
    t += u"ｺﾝﾄﾗｽﾄ ： " + Signed(I16(s, priv::kColorAdjust + 16)) + u"\r\n";
    t += u"彩度 ： " + Signed(I16(s, priv::kColorAdjust + 20)) + u"\r\n";
    // This is a heading only; no values follow it.
    t += u"ｶﾗｰﾊﾞﾗﾝｽ ：\r\n";
    t += std::u16string(u"文字位置補正 ： ") + Does(Option(s, settings::kOptFontcom));
    t += std::u16string(u"太字を強調して印刷 ： ") + Does(Option(s, settings::kOptSuperbold));
  }
  t += u"ｲﾒｰｼﾞ印刷方式 ： ";
  // Any nonzero shrink value reads as reduced, without saying which factor.
  t += I16(s, priv::kShrinkimage) ? u" 縮小  \r\n" : u" 標準  \r\n";
  // Colour images go to the printer for its grey processing with modetype1;
  // otherwise the driver makes them grey.
  t += Option(s, settings::kOptModetype1) ? u"ｲﾒｰｼﾞﾃﾞｰﾀのｸﾞﾚｰ処理 ： \r\n ﾌﾟﾘﾝﾀｰでｸﾞﾚｰ処理\r\n"
                                          : u"ｲﾒｰｼﾞﾃﾞｰﾀのｸﾞﾚｰ処理 ： \r\n ﾄﾞﾗｲﾊﾞｰでｸﾞﾚｰ処理\r\n";
  // The OS or driver grey choice is shown only while all-as-image printing is on.
  if (!Option(s, settings::kOptImageprint)) {
    t += u"全てをｲﾒｰｼﾞﾃﾞｰﾀに変換して印刷 ： \r\n しない\r\n";
  } else {
    t += Option(s, settings::kOptModetype3)
             ? u"全てをｲﾒｰｼﾞﾃﾞｰﾀに変換して印刷 ： \r\n ﾄﾞﾗｲﾊﾞｰでｸﾞﾚｰ処理\r\n"
             : u"全てをｲﾒｰｼﾞﾃﾞｰﾀに変換して印刷 ： \r\n OSでｸﾞﾚｰ処理\r\n";
  }
  // The red-image setting is reported for every device.
  t += std::u16string(u"ｲﾒｰｼﾞﾃﾞｰﾀを赤で印刷 ： ") + Does(I32(s, priv::kPenimage) != 0);
  return t;
}

// Every page message goes through RunPage with this page's hooks.
INT_PTR QualityPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunPage(kHooks, page, message, wParam, lParam);
}

}  // namespace ui::pages
