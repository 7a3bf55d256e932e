// The Basic page: drawing and paper size with the automatic scale, scale,
// orientation, copies, tray, paper kind, output bin, the print method and
// user authentication, with the copies, scale, login, folding and tray checks.
#include <algorithm>
#include <array>
#include <string_view>

#include "settings/features.h"
#include "settings/paper.h"
#include "ui/host/user_code.h"
#include "ui/pages/page_common.h"
#include "ui/pages/print_method.h"

namespace ui::pages {
namespace {

namespace priv = settings::priv;

constexpr int kDrawing = 1105, kScale = 1111, kPaperGiven = 2855, kPaper = 1104;
constexpr int kPortrait = 1102, kLandscape = 1103, kRotate = 2688, kCopies = 1110;
constexpr int kTray = 1112, kPaperKind = 2687, kDestination = 1004, kSettingsFile = 1106;
constexpr int kPrintMethod = resources::kPrintMethod;
constexpr int kPrintMethodDetails = resources::kPrintMethodDetails;
constexpr int kLogin = resources::kAuthenticationButton;
constexpr char16_t kPaperLink[] = u"PAPER_LINK";
constexpr char16_t kSameAsDrawing[] = u"図面ｻｲｽﾞと同じ";

// Paper names of the scale table, in column (and row) order.
constexpr std::u16string_view kScaleNames[] = {u"A0", u"A1", u"A2", u"A3",         u"A4",
                                               u"A5", u"A6", u"B1", u"B2",         u"B3",
                                               u"B4", u"B5", u"B6", u"12 x 18 in", u"13 x 19 in"};
// Scale from a drawing size (row) to a paper size (column), tenths of a percent.
// clang-format off
constexpr std::int16_t kScaleTable[15][15] = {
    {1000,  710,  500,  350,  250,  250,  250,  870,  610,  430,  310,  250,  250,  360,  390},  // A0
    {1410, 1000,  710,  500,  350,  250,  250, 1230,  870,  610,  430,  310,  250,  510,  560},  // A1
    {2000, 1410, 1000,  710,  500,  350,  250, 1730, 1230,  870,  610,  430,  310,  730,  790},  // A2
    {2830, 2000, 1410, 1000,  710,  500,  350, 2450, 1730, 1230,  870,  610,  430, 1030, 1000},  // A3
    {4000, 2830, 2000, 1410, 1000,  710,  500, 3450, 2450, 1730, 1230,  870,  610, 1460, 1000},  // A4
    {1000, 1000, 2830, 2000, 1410, 1000,  710, 1000, 1000, 2450, 1730, 1230,  870, 2010, 2240},  // A5
    {1000, 1000, 4000, 2830, 2000, 1410, 1000, 1000, 1000, 3450, 2450, 1730, 1230, 2820, 3150},  // A6
    {1150,  820,  580,  410,  290,  250,  250, 1000,  710,  500,  350,  250,  250,  420,  460},  // B1
    {1630, 1150,  820,  580,  410,  290,  250, 1410, 1000,  710,  500,  350,  250,  600,  650},  // B2
    {2300, 1630, 1150,  820,  580,  410,  290, 2000, 1410, 1000,  710,  500,  350,  840,  910},  // B3
    {3250, 2300, 1630, 1150,  820,  580,  410, 2830, 2000, 1410, 1000,  710,  500, 1190, 1000},  // B4
    {1000, 1000, 2300, 1630, 1150,  820,  580, 1000, 1000, 2000, 1410, 1000,  710, 1680, 1820},  // B5
    {1000, 1000, 3250, 2300, 1630, 1150,  820, 1000, 1000, 2830, 2000, 1410, 1000, 2300, 2570},  // B6
    {1000, 1000, 1000,  920,  650,  460,  310, 1000, 1000, 1000,  790,  560,  390, 1000, 1000},  // 12 x 18 in
    {1000, 1000, 1000,  870,  610,  430,  310, 1000, 1000, 1000,  750,  530,  380,  920, 1000},  // 13 x 19 in
};
// clang-format on

int ScaleIndex(std::u16string_view name) {
  for (std::size_t i = 0; i < std::size(kScaleNames); ++i) {
    if (kScaleNames[i] == name) return static_cast<int>(i);
  }
  return -1;
}

bool Tenths(const UiState& s) { return HasFunction(s, 17); }

std::u16string ScaleText(const UiState& s, long scale) {
  return Tenths(s) ? FixedText(scale, 1) : Num(scale);
}

std::u16string Youshi(const UiState& s) {
  return std::u16string(platform::WideView(
      reinterpret_cast<const WCHAR*>(s.working.priv + priv::kYoushi), priv::kYoushiChars));
}

void SetYoushi(UiState& s, std::u16string_view name) {
  auto* text = reinterpret_cast<WCHAR*>(s.working.priv + priv::kYoushi);
  std::size_t n = std::min(name.size(), priv::kYoushiChars - 1);
  std::fill(text, text + priv::kYoushiChars, 0);
  std::copy_n(name.begin(), n, text);
}

bool CustomCode(int code) { return code == 256 || (code >= 384 && code <= 393); }

// Width and length of a paper in micrometres: the record's custom size for the
// custom codes and the user paper names, else the driver's paper of that code
// or name; zeros when none is known.
std::array<long, 2> DrawingSize(const UiState& s) {
  int code = s.working.pub.dmPaperSize;
  if (CustomCode(code)) return {I16(s, priv::kFreeYoko) * 1000L, I16(s, priv::kFreeTate) * 1000L};
  const settings::DriverPaper* p = settings::FindDriverPaper(code);
  return p ? std::array<long, 2>{p->width, p->length} : std::array<long, 2>{0, 0};
}

std::array<long, 2> PaperSize(HWND page, const UiState& s) {
  std::u16string paper = Youshi(s);
  if (paper == u"USER" || paper == u"OSUSER")
    return {I16(s, priv::kFreeYousiy) * 1000L, I16(s, priv::kFreeYousit) * 1000L};
  const settings::DriverPaper* p = settings::FindDriverPaperByName(ItemText(page, kPaper), false);
  return p ? std::array<long, 2>{p->width, p->length} : std::array<long, 2>{0, 0};
}

// The scale that takes the drawing size to the paper size, in the edit's unit.
long AutomaticScale(HWND page, const UiState& s) {
  long tenths = 1000;
  std::u16string paper = Youshi(s);
  settings::Description d = DescriptionOf(s);
  bool custom = CustomCode(s.working.pub.dmPaperSize) || paper == u"USER" || paper == u"OSUSER";
  if (paper != kPaperLink && HasFunction(s, 5) && custom) {
    std::uint32_t model = d.LanguageLevel();
    if (d.PrinterType() != 3 && model != 99 && model != 100) return Tenths(s) ? 1000 : 100;
    auto [w, l] = DrawingSize(s);
    auto [pw, pl] = PaperSize(page, s);
    return CustomScale(w, l, pw, pl, Tenths(s));
  }
  if (paper != kPaperLink) {
    int row = ScaleIndex(ItemText(page, kDrawing)), column = ScaleIndex(ItemText(page, kPaper));
    if (row >= 0 && column >= 0) {
      tenths = kScaleTable[row][column];
      std::uint32_t type = DescriptionOf(s).PrinterType();
      if ((type == 0 || type == 2 || type == 5) && tenths > 2000) tenths = 2000;
    }
  }
  return Tenths(s) ? tenths : tenths / 10;
}

void FillPapers(HWND page, const UiState& s) {
  settings::Description d = DescriptionOf(s);
  SendDlgItemMessageW(page, kDrawing, CB_RESETCONTENT, 0, 0);
  SendDlgItemMessageW(page, kPaper, CB_RESETCONTENT, 0, 0);
  AddItem(page, kPaper, kSameAsDrawing, 0);
  int drawing = -1, paper = Youshi(s) == kPaperLink ? 0 : -1;
  int n = 0;
  for (const settings::DescriptionPaper& p : settings::DescriptionPaperList(d)) {
    AddItem(page, kDrawing, p.name, p.code);
    AddItem(page, kPaper, p.name, p.code);
    if (drawing < 0 && p.code == s.working.pub.dmPaperSize) drawing = n;
    if (paper < 0 && p.name == Youshi(s)) paper = n + 1;
    ++n;
  }
  // A custom paper is kept by its name in youshi ("OSUSER", or "USER1" to
  // "USER10" for the registered sizes), not by its entry's text.
  int customPaper = -1;
  std::u16string youshi = Youshi(s);
  if (youshi == u"OSUSER" || youshi == u"USER") {
    customPaper = settings::kPaperOsUser;
  } else if (youshi.size() > 4 && youshi.size() <= 6 && youshi.starts_with(u"USER") &&
             youshi.find_first_not_of(u"0123456789", 4) == std::u16string::npos) {
    int number = youshi[4] - u'0';
    if (youshi.size() == 6) number = number * 10 + (youshi[5] - u'0');
    if (number >= 1 && number <= 10) customPaper = settings::kPaperUserFirst + number - 1;
  }
  for (const CustomPaperEntry& p : CustomPaperEntries(s)) {
    AddItem(page, kDrawing, p.name, p.code);
    AddItem(page, kPaper, p.name, p.code);
    if (drawing < 0 && p.code == s.working.pub.dmPaperSize) drawing = n;
    if (paper < 0 && p.code == customPaper) paper = n + 1;
    ++n;
  }
  SendDlgItemMessageW(page, kDrawing, CB_SETCURSEL, static_cast<WPARAM>(drawing), 0);
  SendDlgItemMessageW(page, kPaper, CB_SETCURSEL, static_cast<WPARAM>(paper), 0);
}

void FillTrays(HWND page, const UiState& s) {
  settings::Feature f = DescriptionOf(s).Predefined(settings::kInputSlot);
  SendDlgItemMessageW(page, kTray, CB_RESETCONTENT, 0, 0);
  int selected = -1, n = 0;
  for (settings::Option o = f ? f.FirstOption() : settings::Option(); o; o = o.Next(), ++n) {
    int bin = settings::CaretNumberOf(o.Translation().empty() ? o.Name() : o.Translation());
    // The tray's name without its bin number.
    std::u16string name = settings::OptionText(f, n);
    AddItem(page, kTray, name.substr(0, name.find(u'^')), bin);
    if (selected < 0 && bin == s.working.pub.dmDefaultSource) selected = n;
  }
  SendDlgItemMessageW(page, kTray, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// The print method: print, or save to the job binder (PrinterFunction bit 0),
// whose details count only while it is chosen; the login for printers with
// user authentication (bit 21).
void FillPrintMethod(HWND page, const UiState& s) {
  bool binder = HasFunction(s, 0);
  SendDlgItemMessageW(page, kPrintMethod, CB_RESETCONTENT, 0, 0);
  if (binder) {
    AddItem(page, kPrintMethod, u"通常印刷", 0);
    AddItem(page, kPrintMethod, u"Quillboxに保存", 1);
  }
  SendDlgItemMessageW(page, kPrintMethod, CB_SETCURSEL,
                      binder ? static_cast<WPARAM>(s.jobMergeSend ? 1 : 0) : WPARAM(-1), 0);
  EnableWindow(GetDlgItem(page, kPrintMethod), binder && s.mayChange);
  EnableWindow(GetDlgItem(page, kPrintMethodDetails), binder && s.jobMergeSend && s.mayChange);
  EnableWindow(GetDlgItem(page, kLogin), HasFunction(s, 21) && s.mayChange);
}

void Fill(HWND page, UiState& s) {
  settings::Description d = DescriptionOf(s);
  FillPapers(page, s);
  SetDlgItemTextW(page, kScale, ScaleText(s, I16(s, priv::kScale)).c_str());
  bool given = Option(s, settings::kOptPaperlink);
  CheckDlgButton(page, kPaperGiven, given ? BST_CHECKED : BST_UNCHECKED);
  EnableWindow(GetDlgItem(page, kPaper), given && s.mayChange);
  CheckRadioButton(page, kPortrait, kLandscape,
                   s.working.pub.dmOrientation == 2 ? kLandscape : kPortrait);
  CheckDlgButton(page, kRotate, I16(s, priv::kImagerotate) ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemInt(page, kCopies, static_cast<UINT>(s.working.pub.dmCopies), TRUE);
  FillTrays(page, s);
  FillFeatureCombo(page, kPaperKind, d.Predefined(settings::kPaperKind), I16(s, priv::kPaperkind));
  FillFeatureCombo(page, kDestination, d.Predefined(settings::kOutputBin),
                   I32(s, priv::kDestination));
  FillPrintMethod(page, s);
}

void Rescale(HWND page, UiState& s) {
  long scale = AutomaticScale(page, s);
  SetI16(s, priv::kScale, scale);
  SetDlgItemTextW(page, kScale, ScaleText(s, scale).c_str());
}

// The manual tray cannot take 12 x 18 in while the paper size may change for
// manual feed: the user is told and the previous size comes back.
bool ManualFeedRefuses(HWND page, const UiState& s) {
  constexpr char16_t kLargePaper[] = u"12 x 18 in";
  if (!Option(s, settings::kOptPapersizechange)) return false;
  settings::Description d = DescriptionOf(s);
  settings::Feature sizes = d.Predefined(settings::kPageSize);
  bool offered = false;
  for (int n = 0; sizes && n < sizes.OptionCount(); ++n) {
    offered = offered || settings::OptionText(sizes, n) == kLargePaper;
  }
  settings::InputSlotMatch manual = settings::FindInputSlot(d, "MultiTray");
  if (!offered || manual.option < 0 || s.working.pub.dmDefaultSource != manual.bin) return false;
  std::u16string paper = ItemText(page, kPaper);
  bool given = IsDlgButtonChecked(page, kPaperGiven) == BST_CHECKED && paper != kSameAsDrawing;
  return (given ? paper : ItemText(page, kDrawing)) == kLargePaper;
}

void ChangeSize(HWND page, UiState& s, int id) {
  settings::SettingsRecord before = s.working;
  if (id == kDrawing) {
    s.working.pub.dmPaperSize = static_cast<short>(ComboData(page, kDrawing));
    std::u16string name = ItemText(page, kDrawing);
    std::fill(std::begin(s.working.pub.dmFormName), std::end(s.working.pub.dmFormName), 0);
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 31), s.working.pub.dmFormName);
  } else {
    SetYoushi(
        s, ComboSelection(page, kPaper) == 0 ? std::u16string(kPaperLink) : ItemText(page, kPaper));
  }
  if (ManualFeedRefuses(page, s)) {
    std::u16string text = Text(5343);
    MessageBoxW(page, text.c_str(), u"手差しﾄﾚｲ 設定ｴﾗｰ", MB_OK | MB_ICONEXCLAMATION);
    s.working = before;
    FillPapers(page, s);
    return;
  }
  // A custom size asks for its sides; cancelling keeps the previous size.
  if (!EditCustomSize(page, s, id == kPaper, static_cast<int>(ComboData(page, id)))) {
    s.working = before;
    FillPapers(page, s);
    return;
  }
  if (id == kPaper || Youshi(s) != kPaperLink) Rescale(page, s);
}

void Command(HWND page, UiState& s, int id, WORD code) {
  switch (id) {
    case kDrawing:
    case kPaper:
      if (code == CBN_SELCHANGE) ChangeSize(page, s, id);
      return;
    case kPaperGiven:
      SetOption(s, settings::kOptPaperlink, IsDlgButtonChecked(page, kPaperGiven) == BST_CHECKED);
      EnableWindow(GetDlgItem(page, kPaper), Option(s, settings::kOptPaperlink));
      return;
    case kPortrait:
    case kLandscape:
      s.working.pub.dmOrientation = id == kLandscape ? 2 : 1;
      return;
    case kRotate:
      SetI16(s, priv::kImagerotate, IsDlgButtonChecked(page, kRotate) == BST_CHECKED);
      return;
    case kCopies: {
      BOOL ok = FALSE;
      int copies = static_cast<int>(GetDlgItemInt(page, kCopies, &ok, TRUE));
      if (ok && copies >= -32768 && copies <= 32767)
        s.working.pub.dmCopies = static_cast<short>(copies);
      return;
    }
    case kScale: {
      long scale = 0;
      if (ParseFixed(ItemText(page, kScale), Tenths(s) ? 1 : 0, &scale) && scale >= -32768 &&
          scale <= 32767)
        SetI16(s, priv::kScale, scale);
      return;
    }
    case kTray:
      if (code == CBN_SELCHANGE)
        s.working.pub.dmDefaultSource = static_cast<short>(ComboData(page, kTray));
      return;
    case kPaperKind:
      if (code == CBN_SELCHANGE) SetI16(s, priv::kPaperkind, ComboSelection(page, kPaperKind));
      return;
    case kDestination:
      if (code == CBN_SELCHANGE) SetI32(s, priv::kDestination, ComboSelection(page, kDestination));
      return;
    case kSettingsFile:
      if (code == BN_CLICKED && SettingsFileDialog(page, s)) Fill(page, s);
      return;
    case kPrintMethod:
      if (code == CBN_SELCHANGE) {
        s.jobMergeSend = ComboSelection(page, kPrintMethod) == 1;
        FillPrintMethod(page, s);
      }
      return;
    case kPrintMethodDetails:
      if (code == BN_CLICKED) (void)EditPrintMethod(page, s);
      return;
    case kLogin:
      if (code == BN_CLICKED) (void)EditAuthentication(page, s);
      return;
    default:
      return;
  }
}

bool CheckCopies(HWND page, UiState& s) {
  BOOL ok = FALSE;
  int copies = static_cast<int>(GetDlgItemInt(page, kCopies, &ok, TRUE));
  if (ok && copies >= 1 && copies <= 99) {
    s.working.pub.dmCopies = static_cast<short>(copies);
    return true;
  }
  Message(page, Text(5363), 5362, MB_OK | MB_ICONEXCLAMATION);
  s.working.pub.dmCopies = 1;
  SetDlgItemInt(page, kCopies, 1, TRUE);
  Refuse(page, kCopies);
  return false;
}

// The scale's range: tenths of a percent by printer type, else whole percent.
std::array<long, 2> ScaleRange(const UiState& s) {
  if (!Tenths(s)) return {25, 200};
  std::uint32_t type = DescriptionOf(s).PrinterType();
  if (type == 3) return {200, 4000};
  if (type == 7 || type == 8) return {250, 4000};
  return {250, 2000};
}

bool CheckScale(HWND page, UiState& s) {
  auto [low, high] = ScaleRange(s);
  long scale = 0;
  // Text that is no number counts as below the range.
  if (!ParseFixed(ItemText(page, kScale), Tenths(s) ? 1 : 0, &scale)) scale = low - 1;
  if (scale >= low && scale <= high) {
    SetI16(s, priv::kScale, scale);
    return true;
  }
  std::u16string text =
      Tenths(s) ? Format(5391, {static_cast<int>(low / 10), static_cast<int>(high / 10)})
                : Format(5361, {static_cast<int>(low), static_cast<int>(high)});
  Message(page, text, 5360, MB_OK | MB_ICONEXCLAMATION);
  scale = scale < low ? low : high;
  SetI16(s, priv::kScale, scale);
  SetDlgItemTextW(page, kScale, ScaleText(s, scale).c_str());
  Refuse(page, kScale);
  return false;
}

// The position of a feature in the description's whole list.
int FeatureNumber(const settings::Description& d, settings::Feature f) {
  for (int n = 0; n < d.FeatureCount(); ++n) {
    if (d.FeatureAt(n).Offset() == f.Offset()) return n;
  }
  return -1;
}

// Whether the chosen tray can feed the paper the job prints on (the paper
// combo's when a paper is given, else the drawing size): no constraint of the
// description rules the pair out.
bool TrayTakesPaper(HWND page, const UiState& s) {
  settings::Description d = DescriptionOf(s);
  settings::Feature slot = d.Predefined(settings::kInputSlot);
  settings::Feature size = d.Predefined(settings::kPageSize);
  if (!slot || !size) return true;
  bool given = Option(s, settings::kOptPaperlink) && Youshi(s) != kPaperLink;
  std::u16string paper = given ? Youshi(s) : ItemText(page, kDrawing);
  int slotOption = ComboSelection(page, kTray), paperOption = -1;
  for (int n = 0; n < size.OptionCount() && paperOption < 0; ++n) {
    if (settings::OptionText(size, n) == paper) paperOption = n;
  }
  if (slotOption < 0 || paperOption < 0) return true;
  int slotFeature = FeatureNumber(d, slot), sizeFeature = FeatureNumber(d, size);
  return !settings::IsConstrained(d, slotFeature, slotOption, sizeFeature, paperOption) &&
         !settings::IsConstrained(d, sizeFeature, paperOption, slotFeature, slotOption);
}

// On apply: a tray that cannot feed the paper is the user's to accept (OK) or
// to go back to (Cancel).
bool CheckTray(HWND page, const UiState& s) {
  if (TrayTakesPaper(page, s)) return true;
  bool roll = DescriptionOf(s).PrinterType() == 3;
  std::u16string text = Text(roll ? 5359 : 5408);
  if (text.empty()) text = u"(Memory allocation failed.)";
  if (Message(page, text, roll ? 5358 : 5409, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK) {
    return true;
  }
  Refuse(page, kTray);
  return false;
}

// A job saved to the job binder is saved once: other copies are refused and
// become 1.
bool CheckBinderCopies(HWND page, UiState& s) {
  if (!HasFunction(s, 0) || !s.jobMergeSend || s.working.pub.dmCopies == 1) return true;
  Message(page, Text(5369), 5362, MB_OK | MB_ICONEXCLAMATION);
  s.working.pub.dmCopies = 1;
  SetDlgItemInt(page, kCopies, 1, TRUE);
  Refuse(page, kCopies);
  return false;
}

// On apply, with user authentication on: a login user name is needed (and
// one the printer can take); it goes to the job-control library.
bool CheckLogin(HWND page, const UiState& s) {
  if (!AuthenticationOn(s)) return true;
  std::u16string_view user = platform::WideView(s.authUser, std::size(s.authUser));
  if (user.empty() || !IsValidAuthenticationName(user, UsesShortNames(DescriptionOf(s)))) {
    std::u16string text = Text(5350);
    MessageBoxW(page, text.c_str(), u"ﾕｰｻﾞｰ認証", MB_OK | MB_ICONEXCLAMATION);
    Refuse(page, kLogin);
    return false;
  }
  StoreAuthentication(s);
  return true;
}

// The paper the job prints on: the paper combo's when a paper is given, else
// the drawing size.
std::u16string EffectivePaper(HWND page, const UiState& s) {
  bool given = Option(s, settings::kOptPaperlink) && Youshi(s) != kPaperLink;
  return given ? Youshi(s) : ItemText(page, kDrawing);
}

// Whether a constraint of the description rules out option `a` of feature
// `fa` with the option of feature `fb` named `name`.
bool Excludes(const settings::Description& d, settings::Feature fa, int a, settings::Feature fb,
              std::u16string_view name) {
  int b = -1;
  for (int n = 0; fb && n < fb.OptionCount() && b < 0; ++n) {
    if (settings::OptionText(fb, n) == name) b = n;
  }
  if (!fa || !fb || a < 0 || b < 0) return false;
  int na = FeatureNumber(d, fa), nb = FeatureNumber(d, fb);
  return settings::IsConstrained(d, na, a, nb, b) || settings::IsConstrained(d, nb, b, na, a);
}

// On apply, on the folding models (model 8 with PrinterFunction bit 19): the
// folding unit cannot take a paper the description rules out for it; the user
// goes on (OK) or back (Cancel).
bool CheckFolding(HWND page, const UiState& s) {
  settings::Description d = DescriptionOf(s);
  if (!HasFunction(s, 19) || d.LanguageLevel() != 8) return true;
  settings::Feature bins = d.Predefined(settings::kOutputBin);
  int bin = I32(s, priv::kDestination);
  settings::Option o = bins ? bins.OptionAt(bin) : settings::Option();
  if (!o || (o.Name() != "Folding" && o.Name() != "Foldup")) return true;
  if (!Excludes(d, bins, bin, d.Predefined(settings::kPageSize), EffectivePaper(page, s)))
    return true;
  constexpr char16_t kText[] =
      u"現在のﾄﾚｲに設定されている用紙ｻｲｽﾞでは、折り機を使用出来ません。\n\n"
      u"[OK]を押すと、現在の設定のままﾌﾟﾛﾊﾟﾃｨを終了します。この場合設定どおりに印刷できない場合が"
      u"あります。\n[ｷｬﾝｾﾙ]を押すと、ﾌﾟﾛﾊﾟﾃｨに戻ります。";
  if (MessageBoxW(page, kText, u"折り機、用紙ｻｲｽﾞ設定", MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK)
    return true;
  Refuse(page, kDestination);
  return false;
}

bool Check(HWND page, UiState& s, bool apply) {
  return CheckCopies(page, s) && CheckScale(page, s) && CheckBinderCopies(page, s) &&
         (!apply || (CheckLogin(page, s) && CheckFolding(page, s) && CheckTray(page, s)));
}

void Restore(UiState& s, const settings::SettingsRecord& r) {
  DEVMODEW& dm = s.working.pub;
  dm.dmPaperSize = r.pub.dmPaperSize;
  std::copy(std::begin(r.pub.dmFormName), std::end(r.pub.dmFormName), dm.dmFormName);
  dm.dmOrientation = r.pub.dmOrientation;
  dm.dmCopies = r.pub.dmCopies;
  dm.dmDefaultSource = r.pub.dmDefaultSource;
  for (std::size_t at : {priv::kScale, priv::kImagerotate, priv::kPaperkind}) {
    settings::SetI16(s.working.priv, at, settings::GetI16(r.priv, at));
  }
  settings::SetI32(s.working.priv, priv::kDestination,
                   settings::GetI32(r.priv, priv::kDestination));
  std::copy_n(r.priv + priv::kYoushi, priv::kYoushiChars * sizeof(WCHAR),
              s.working.priv + priv::kYoushi);
  SetOption(s, settings::kOptPaperlink,
            settings::GetU16(r.priv, priv::kPrintOptions) & settings::kOptPaperlink);
}

constexpr PageHooks kHooks = {&Fill, &Command, &Check, &BasicSummary, &Restore};

}  // namespace

long CustomScale(long width, long length, long paperWidth, long paperLength, bool tenths) {
  if (width <= 0 || length <= 0 || paperWidth <= 0 || paperLength <= 0) return tenths ? 1000 : 100;
  auto axis = [tenths](long paper, long drawing) {
    long long ratio = static_cast<long long>(paper) * 100 / drawing;
    if (static_cast<long long>(paper) * 1000 / drawing % 10 >= 5) ++ratio;
    ratio = std::clamp<long long>(ratio, 20, 400);
    return static_cast<long>(tenths ? ratio * 10 : ratio);
  };
  return std::min(axis(paperWidth, width), axis(paperLength, length));
}

std::u16string BasicSummary(const UiState& s) {
  std::u16string t = u"一番最近呼び出した\r\n設定保存ﾌｧｲﾙ名：\r\n";
  t += s.saveReadFile[0] ? u" " + std::u16string(s.saveReadFile) + u"\r\n" : u" なし\r\n";
  settings::Description d = DescriptionOf(s);
  bool foldModels = (d.LanguageLevel() == 8 && HasFunction(s, 19)) || HasFunction(s, 25);
  if (!foldModels) return t;
  settings::Feature bins = d.Predefined(settings::kOutputBin);
  settings::Option bin = bins ? bins.OptionAt(I32(s, priv::kDestination)) : settings::Option();
  // The folder's bin by the keywords the output-bin lines fold for.
  bool folding = bin && (bin.Name() == "Folding" || bin.Name() == "Foldup" ||
                         bin.Name() == "FoldJava" || bin.Name() == "Fold");
  if (!folding) return t + u"\r\n折り機の設定 ： なし\r\n";
  // The pattern is the FoldOutput option whose keyword is the combination
  // number, as the fold line picks it.
  settings::Feature fold = d.Predefined(settings::kFoldOutput);
  const int combination = I16(s, priv::kOriCombo);
  std::u16string pattern;
  int index = 0;
  for (settings::Option o = fold ? fold.FirstOption() : settings::Option(); o;
       o = o.Next(), ++index) {
    std::string_view name = o.Name();
    int number = 0;
    bool digits = !name.empty() && name.size() <= 4 &&
                  name.find_first_not_of("0123456789") == std::string_view::npos;
    for (char c : name) number = digits ? number * 10 + (c - '0') : 0;
    if (number == combination) {
      pattern = settings::OptionText(fold, index);
      break;
    }
  }
  t += u"\r\n折り機の設定 ： あり\r\n";
  t += u"折り方設定 ： " + pattern + u" \r\n";
  t += u"折り方種別 ：\r\n " + Num(I16(s, priv::kOriSet)) + u" \r\n";
  t +=
      u"綴じ代設定 ： " + Num(I16(s, priv::kBindCheck) ? I16(s, priv::kBindValue) : 0) + u"mm \r\n";
  // Printers with the fold-and-stamp lines switch the folder's stamp with
  // OriStamp; the others choose a FoldStampSet option with HardStamp.
  bool stamp = HasFunction(s, 25)
                   ? (settings::GetU16(s.working.priv, priv::kDeviceFlags) & settings::kDevOriStamp)
                   : I16(s, priv::kHardStamp) != 0;
  t += stamp ? u"折り機ｽﾀﾝﾌﾟ ： 使用する" : u"折り機ｽﾀﾝﾌﾟ ： 使用しない";
  return t;
}

INT_PTR BasicPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunPage(kHooks, page, message, wParam, lParam);
}

}  // namespace ui::pages
