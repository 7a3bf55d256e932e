// The stamp list of the document sheet and the Edit page's stamp/date
// sub-dialog with its name, text and position checks.
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "platform/gdi/gdi.h"
#include "settings/device_info_file.h"
#include "ui/host/host_state.h"
#include "ui/host/printer_access.h"
#include "ui/pages/context_help.h"
#include "ui/pages/page_common.h"
#include "ui/pages/stamp_list.h"

namespace ui::pages {
namespace {

namespace priv = settings::priv;
using settings::StampDefinition;

// kCaption goes to Message() as the caption argument as it stands, while the other three ids are
// first turned into text through Text(); the same caption titles every warning and question of the
// sub-dialog and of DeleteStamp.
constexpr UINT kCaption = 5375;
constexpr UINT kDeleteQuestion = 5376;
constexpr UINT kNameOrTextMissing = 5377;
constexpr UINT kSamePosition = 5378;

// Where a stamp goes; the date takes the codes 1 to 6, the text also 0 (the
// page centre, turned by the angle).
constexpr std::array<const char16_t*, 7> kPositions = {u"中央", u"右下", u"左下",  u"中央下",
                                                       u"右上", u"左上", u"中央上"};
// The index is the stored frame value: FillStamp gives item n the data n and selects t.frame, and
// StampSummary shows an empty name for a frame of 3 or more.
constexpr std::array<const char16_t*, 3> kFrames = {u"なし", u"四角", u"丸"};
// The date layouts by number.
constexpr std::array<const char16_t*, 14> kLayouts = {
    u"MM/DD/YYYY",        u"MM.DD.YYYY",        u"DD/MM/YYYY",        u"DD.MM.YYYY",
    u"YYYY.MM.DD",        u"YYYY年MM月DD日",    u"MM/DD/YYYY  hh:mm", u"MM.DD.YYYY  hh:mm",
    u"DD/MM/YYYY  hh:mm", u"DD.MM.YYYY  hh:mm", u"YYYY.MM.DD  hh:mm", u"YYYY年MM月DD日  hh時mm分",
    u"YYYY/MM/DD",        u"YYYY/MM/DD  hh:mm",
};
// Stamp colours (0x00RRGGBB) offered by name.
struct NamedColour {
  const char16_t* name;
  std::uint32_t rgb;
};
// ColourName matches a colour here only on the exact 0x00RRGGBB value, so a near miss such as
// 0x010000 is shown by numbers, not as black.
constexpr NamedColour kColours[] = {
    {u"黒", 0x000000}, {u"赤", 0xFF0000},   {u"緑", 0x00FF00}, {u"青", 0x0000FF},
    {u"黄", 0xFFFF00}, {u"水色", 0x00FFFF}, {u"紫", 0xFF00FF}, {u"灰色", 0x808080},
};

// Number fields: their ranges and what a field that holds no number becomes.
struct NumberField {
  int id;
  // A pointer to member, so FillStamp and ReadStamp can handle all four fields in one loop through
  // t.*f.field; every range fits the uint16 field.
  std::uint16_t StampDefinition::*field;
  // low and high bound what ReadStamp stores; empty is taken when the edit holds no number and is
  // then clamped like any other value.
  long low, high, empty;
};
// Traced through ReadStamp: an angle of 400 becomes 359, a text size of 3 becomes 6, and a blank
// density becomes 0.
constexpr NumberField kNumbers[] = {
    {resources::kStampTextSize, &StampDefinition::textSize, 6, 999, settings::kDefaultTextSize},
    {resources::kStampAngle, &StampDefinition::angle, 0, 359, 0},
    {resources::kStampDensity, &StampDefinition::density, 0, 100, 0},
    {resources::kStampDateSize, &StampDefinition::dateSize, 6, 100, settings::kDefaultDateSize},
};

std::u16string PositionName(int code) {
  // A code outside 0..6 yields an empty name instead of indexing past the table.
  return code >= 0 && code < static_cast<int>(kPositions.size()) ? kPositions[code] : u"";
}

std::u16string ColourName(std::uint32_t rgb) {
  for (const NamedColour& c : kColours) {
    if (c.rgb == rgb) return c.name;
  }
  // With no named match the colour is written as decimal R,G,B; for example 0x102030 gives
  // "16,32,48".
  return Num((rgb >> 16) & 0xFF) + u"," + Num((rgb >> 8) & 0xFF) + u"," + Num(rgb & 0xFF);
}

std::u16string FontName(std::u16string_view font) {
  // Every name that IsPrinterFontName accepts is shown with the one spelling kPrinterFontName,
  // which FillFonts can then find in its list.
  return settings::IsPrinterFontName(font) ? std::u16string(settings::kPrinterFontName)
                                           : std::u16string(font);
}

// A new stamp starts as a text stamp at the lower right with its date at the
// upper right, both in the printer's font.
StampDefinition NewStamp(std::uint8_t style) {
  StampDefinition d;
  // Only the text part is on; the date's position and layout are preset so that ticking the date
  // later starts from them.
  d.flags = settings::kStampOn | settings::kStampText;
  d.datePosition = 4;
  d.dateLayout = 10;
  d.textPosition = 1;
  d.density = 50;
  d.style = style;
  settings::SetStampText(d.textFont, settings::kPrinterFontName);
  settings::SetStampText(d.dateFont, settings::kPrinterFontName);
  return d;
}

StampDefinition DefaultOf(const UiState& s, int number) {
  std::uint8_t style = settings::DefaultStampStyle(DescriptionOf(s));
  // Numbers below kDefaultStampCount get the printer's built-in definition for the device's stamp
  // style, and any later number a NewStamp in that style.
  return number < settings::kDefaultStampCount ? settings::DefaultStampDefinition(number, style)
                                               : NewStamp(style);
}

// Entries are matched by item data, not by position or text, so a stored code finds its entry
// whatever order the list was filled in; with no match the selection is cleared to -1.
void Select(HWND d, int id, LPARAM data) {
  int count = static_cast<int>(SendDlgItemMessageW(d, id, CB_GETCOUNT, 0, 0));
  for (int n = 0; n < count; ++n) {
    if (SendDlgItemMessageW(d, id, CB_GETITEMDATA, static_cast<WPARAM>(n), 0) == data) {
      SendDlgItemMessageW(d, id, CB_SETCURSEL, static_cast<WPARAM>(n), 0);
      return;
    }
  }
  SendDlgItemMessageW(d, id, CB_SETCURSEL, WPARAM(-1), 0);
}

void FillPositions(HWND d, int id, int first, int code) {
  SendDlgItemMessageW(d, id, CB_RESETCONTENT, 0, 0);
  // With first 1, as for the date, code 0 is never offered, so a date stored at 0 is left with no
  // selection.
  for (int n = first; n < static_cast<int>(kPositions.size()); ++n)
    AddItem(d, id, kPositions[n], n);
  Select(d, id, code);
}

void FillColours(HWND d, int id, std::uint32_t rgb) {
  SendDlgItemMessageW(d, id, CB_RESETCONTENT, 0, 0);
  bool named = false;
  for (const NamedColour& c : kColours) {
    AddItem(d, id, c.name, static_cast<LPARAM>(c.rgb));
    named = named || c.rgb == rgb;
  }
  // A colour of its own keeps its place in the list.
  if (!named) AddItem(d, id, ColourName(rgb), static_cast<LPARAM>(rgb));
  Select(d, id, static_cast<LPARAM>(rgb));
}

int AddFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM context) {
  // The context is the vector handed over by InstalledFaces; returning 1 keeps the enumeration
  // going.
  auto* faces = reinterpret_cast<std::vector<std::u16string>*>(context);
  std::u16string face(platform::WideView(font->lfFaceName, LF_FACESIZE));
  // Vertical faces ("@" names) and names a stamp cannot hold are left out.
  if (!face.empty() && face[0] != u'@' && face.size() <= settings::kStampTextChars)
    faces->push_back(face);
  return 1;
}

// The installed font families by name; none when no display context can be had.
std::vector<std::u16string> InstalledFaces() {
  std::vector<std::u16string> faces;
  // A memory DC compatible with the screen, needed only as the device the families are enumerated
  // on.
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return faces;
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(dc, &all, &AddFace, reinterpret_cast<LPARAM>(&faces), 0);
  DeleteDC(dc);
  // A family is reported once for each character set it supports under DEFAULT_CHARSET, so the
  // names are sorted and then made unique.
  std::sort(faces.begin(), faces.end());
  faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
  return faces;
}

// The printer's font first; with Windows fonts for stamps (PrinterFunction bit
// 20) the installed families, and the stamp's own font when it is not among
// them.
void FillFonts(HWND d, int id, const std::vector<std::u16string>& faces, bool windowsFonts,
               std::u16string_view font) {
  SendDlgItemMessageW(d, id, CB_RESETCONTENT, 0, 0);
  std::u16string current = FontName(font);
  // Every item has data 0, since fonts are read back by their text through ItemText.
  AddItem(d, id, settings::kPrinterFontName, 0);
  if (windowsFonts) {
    for (const std::u16string& f : faces) AddItem(d, id, f, 0);
    if (current != settings::kPrinterFontName &&
        std::find(faces.begin(), faces.end(), current) == faces.end())
      AddItem(d, id, current, 0);
  }
  // When the current font is not listed, as when Windows fonts are off but the stamp names one,
  // index 0, the printer's font, is selected.
  LRESULT at = SendDlgItemMessageW(d, id, CB_FINDSTRINGEXACT, WPARAM(-1),
                                   reinterpret_cast<LPARAM>(current.c_str()));
  SendDlgItemMessageW(d, id, CB_SETCURSEL, static_cast<WPARAM>(at < 0 ? 0 : at), 0);
}

void Check(HWND d, int id, bool on) { CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool Ticked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }

// The text stamp's controls count while it is on, the date's while the date is.
void EnableParts(HWND d, const UiState& s) {
  constexpr int kTextParts[] = {
      resources::kStampText,     resources::kStampTextPosition, resources::kStampFrame,
      resources::kStampTextFont, resources::kStampTextSize,     resources::kStampAngle,
      resources::kStampDensity,  resources::kStampOpaque,       resources::kStampTextColour};
  constexpr int kDateParts[] = {resources::kStampDatePosition, resources::kStampDateLayout,
                                resources::kStampDateFont, resources::kStampDateSize,
                                resources::kStampDateColour};
  // Both checkboxes are read from the dialog as it is, so this can run again after each click on
  // them.
  bool text = Ticked(d, resources::kStampTextOn), date = Ticked(d, resources::kStampDateOn);
  for (int id : kTextParts) EnableWindow(GetDlgItem(d, id), text);
  for (int id : kDateParts) EnableWindow(GetDlgItem(d, id), date);
  // The second (red) ink is a PrinterType 8 device's.
  bool red = DescriptionOf(s).PrinterType() == 8;
  // The red checkboxes need both a PrinterType 8 device and their own part ticked.
  EnableWindow(GetDlgItem(d, resources::kStampTextRed), red && text);
  EnableWindow(GetDlgItem(d, resources::kStampDateRed), red && date);
}

// The state passed through DialogBoxParamW: s is not owned, faces is filled only with function 20,
// and stamp is the working copy that AcceptStamp replaces only on success.
struct StampEdit {
  UiState* s;
  int number;
  StampDefinition stamp;
  std::vector<std::u16string> faces;
};

// The shown definition t is separate from e.stamp so that defaults can be shown without touching
// e.stamp before OK.
void FillStamp(HWND d, const StampEdit& e, const StampDefinition& t) {
  const UiState& s = *e.s;
  bool windowsFonts = HasFunction(s, 20);
  // Both edits are limited to kStampTextChars so the dialog cannot hold more than a stamp's text
  // field keeps.
  SendDlgItemMessageW(d, resources::kStampName, EM_LIMITTEXT, settings::kStampTextChars, 0);
  SendDlgItemMessageW(d, resources::kStampText, EM_LIMITTEXT, settings::kStampTextChars, 0);
  SetDlgItemTextW(d, resources::kStampName, std::u16string(settings::StampText(t.name)).c_str());
  Check(d, resources::kStampTextOn, t.flags & settings::kStampText);
  SetDlgItemTextW(d, resources::kStampText, std::u16string(settings::StampText(t.text)).c_str());
  FillPositions(d, resources::kStampTextPosition, 0, t.textPosition);
  SendDlgItemMessageW(d, resources::kStampFrame, CB_RESETCONTENT, 0, 0);
  for (std::size_t n = 0; n < kFrames.size(); ++n)
    AddItem(d, resources::kStampFrame, kFrames[n], static_cast<LPARAM>(n));
  Select(d, resources::kStampFrame, t.frame);
  FillFonts(d, resources::kStampTextFont, e.faces, windowsFonts, settings::StampText(t.textFont));
  for (const NumberField& f : kNumbers) SetDlgItemInt(d, f.id, t.*f.field, FALSE);
  FillColours(d, resources::kStampTextColour, t.textColour);
  Check(d, resources::kStampOpaque, t.style & settings::kStampOpaque);
  Check(d, resources::kStampTextRed, t.style & settings::kStampTextRed);
  Check(d, resources::kStampDateOn, t.flags & settings::kStampDate);
  FillPositions(d, resources::kStampDatePosition, 1, t.datePosition);
  SendDlgItemMessageW(d, resources::kStampDateLayout, CB_RESETCONTENT, 0, 0);
  for (std::size_t n = 0; n < kLayouts.size(); ++n)
    AddItem(d, resources::kStampDateLayout, kLayouts[n], static_cast<LPARAM>(n));
  Select(d, resources::kStampDateLayout, t.dateLayout);
  FillFonts(d, resources::kStampDateFont, e.faces, windowsFonts, settings::StampText(t.dateFont));
  FillColours(d, resources::kStampDateColour, t.dateColour);
  Check(d, resources::kStampDateRed, t.style & settings::kStampDateRed);
  EnableParts(d, s);
}

// The cast is needed because ~bit and the | promote to int.
void SetFlag(std::uint8_t& flags, std::uint8_t bit, bool on) {
  flags = static_cast<std::uint8_t>(on ? flags | bit : flags & ~bit);
}

// The dialog's values over the edited definition. A number outside its range
// takes the nearer bound, one that is no number the field's default; the edit
// shows what was taken.
void ReadStamp(HWND d, StampDefinition& t) {
  // Controls are read whether enabled or not, so switching a part off keeps its text and settings
  // for later.
  settings::SetStampText(t.name, ItemText(d, resources::kStampName));
  settings::SetStampText(t.text, ItemText(d, resources::kStampText));
  SetFlag(t.flags, settings::kStampText, Ticked(d, resources::kStampTextOn));
  SetFlag(t.flags, settings::kStampDate, Ticked(d, resources::kStampDateOn));
  // kStampOn ends up set exactly when the text or the date part is on.
  SetFlag(t.flags, settings::kStampOn, t.flags & (settings::kStampText | settings::kStampDate));
  // current fixes the type each value is cast to, so one lambda serves fields of different widths;
  // with no selection the field keeps its old value.
  auto data = [d](int id, auto current) {
    LPARAM v = ComboData(d, id);
    return v == CB_ERR ? current : static_cast<decltype(current)>(v);
  };
  t.textPosition = data(resources::kStampTextPosition, t.textPosition);
  t.frame = data(resources::kStampFrame, t.frame);
  t.textColour = data(resources::kStampTextColour, t.textColour);
  t.datePosition = data(resources::kStampDatePosition, t.datePosition);
  t.dateLayout = data(resources::kStampDateLayout, t.dateLayout);
  t.dateColour = data(resources::kStampDateColour, t.dateColour);
  settings::SetStampText(t.textFont, ItemText(d, resources::kStampTextFont));
  settings::SetStampText(t.dateFont, ItemText(d, resources::kStampDateFont));
  for (const NumberField& f : kNumbers) {
    long v = 0;
    if (!ParseFixed(ItemText(d, f.id), 0, &v)) v = f.empty;
    v = std::clamp(v, f.low, f.high);
    t.*f.field = static_cast<std::uint16_t>(v);
    // The edit is rewritten with the value taken, so a text size of 1200 shows 999 once OK is
    // pressed.
    SetDlgItemInt(d, f.id, static_cast<UINT>(v), FALSE);
  }
  SetFlag(t.style, settings::kStampOpaque, Ticked(d, resources::kStampOpaque));
  SetFlag(t.style, settings::kStampTextRed, Ticked(d, resources::kStampTextRed));
  SetFlag(t.style, settings::kStampDateRed, Ticked(d, resources::kStampDateRed));
}

// OK: a name, and a text while the text stamp is on, are needed; a text stamp
// and a date at the same place are the user's to confirm.
bool AcceptStamp(HWND d, StampEdit& e) {
  // The checks run on a copy, so a refusal leaves e.stamp unchanged and the dialog open.
  StampDefinition t = e.stamp;
  ReadStamp(d, t);
  bool text = t.flags & settings::kStampText;
  if (settings::StampText(t.name).empty() || (text && settings::StampText(t.text).empty())) {
    Message(d, Text(kNameOrTextMissing), kCaption, MB_OK | MB_ICONEXCLAMATION);
    // When the name is empty Refuse is given the name field, otherwise the text field, even if
    // both are empty.
    Refuse(d, settings::StampText(t.name).empty() ? resources::kStampName : resources::kStampText);
    return false;
  }
  // The question comes only when both parts are on and share a position code; Cancel moves focus
  // to the text position.
  if (text && (t.flags & settings::kStampDate) && t.textPosition == t.datePosition &&
      Message(d, Text(kSamePosition), kCaption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
    SetFocus(GetDlgItem(d, resources::kStampTextPosition));
    return false;
  }
  e.stamp = t;
  return true;
}

// The setup lambda enumerates installed fonts only with function 20, the defaults lambda refills
// from DefaultOf without changing e.stamp, and the command lambda handles just the two part
// checkboxes.
constexpr SubDialog<StampEdit> kStampDialog{
    [](const StampEdit& e) -> const UiState& { return *e.s; },
    [](HWND d, StampEdit& e) {
      if (HasFunction(*e.s, 20)) e.faces = InstalledFaces();
      FillStamp(d, e, e.stamp);
    },
    &AcceptStamp,
    [](HWND d, StampEdit& e) { FillStamp(d, e, DefaultOf(*e.s, e.number)); },
    [](HWND d, StampEdit& e, int id, WORD) {
      if (id != resources::kStampTextOn && id != resources::kStampDateOn) return false;
      EnableParts(d, *e.s);
      return true;
    },
};

// Passed to DialogBoxParamW in EditStamp together with the address of the StampEdit.
INT_PTR StampProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunSubDialog(kStampDialog, d, message, wParam, lParam);
}

// Both helpers end their line with CRLF, the line break the summary box expects.
const char16_t* Does(bool on) { return on ? u"する\r\n" : u"しない\r\n"; }
std::u16string Value(const std::u16string& v) { return u" " + v + u"  \r\n"; }

}  // namespace

std::u16string PrinterSection(const UiState& s) {
  // dmDeviceName is read through a view of at most 32 characters, the size of that DEVMODE field.
  return PrinterNameOf(s.printer, platform::WideView(s.working.pub.dmDeviceName, 32));
}

void ReadStampList(UiState& s) {
  std::u16string file = settings::DeviceInfoFilePath(false), section = PrinterSection(s);
  s.stampCount = settings::ReadStampCount(file, section);
  for (int n = 0; n < s.stampCount; ++n) {
    std::u16string value = settings::ReadStampValue(file, section, n);
    // A number whose value is empty gets DefaultOf for that number, so a list of a bare count is
    // still complete.
    s.stamps[n] = value.empty() ? DefaultOf(s, n) : settings::ParseStampDefinition(value);
  }
  // stampsRead gates saving, editing, deleting and the summary, which do nothing until this has
  // run.
  s.stampsRead = true;
}

bool SaveStampList(const UiState& s) {
  // An unread list or a count outside 1..kStampNumbers writes nothing and still counts as success.
  if (!s.stampsRead || s.stampCount < 1 || s.stampCount > settings::kStampNumbers) return true;
  std::u16string file = settings::DeviceInfoFilePath(true), section = PrinterSection(s);
  bool ok = settings::WriteStampCount(file, section, s.stampCount);
  for (int n = 0; n < s.stampCount; ++n) {
    // The call comes before && ok so that every definition is written even after an earlier
    // failure.
    ok = settings::WriteStampDefinition(file, section, n, s.stamps[n]) && ok;
  }
  // A deleted stamp's number names nothing any more.
  for (int n = s.stampCount; n < settings::kStampNumbers; ++n) {
    (void)WritePrivateProfileStringW(section.c_str(), settings::StampKey(n).c_str(), nullptr,
                                     file.c_str());
  }
  return ok;
}

bool EditStamp(HWND page, UiState& s, int number) {
  if (!s.stampsRead || number < 0 || number > s.stampCount || number >= settings::kStampNumbers)
    return false;
  // number equal to stampCount appends; larger numbers, and kStampNumbers itself, were refused
  // above so the list cannot grow past its limit.
  bool added = number == s.stampCount;
  // With a count of 3, number 3 starts from DefaultOf(s, 3), the built-in definition when 3 is
  // below kDefaultStampCount, before its name and text are cleared.
  StampEdit e{&s, number, added ? DefaultOf(s, number) : s.stamps[number], {}};
  if (added) {
    // A new stamp starts without a name or text of its own.
    settings::SetStampText(e.stamp.name, u"");
    settings::SetStampText(e.stamp.text, u"");
  }
  // Anything but IDOK, including a failed dialog, leaves the list and the selection untouched.
  if (DialogBoxParamW(LibraryModule(), MAKEINTRESOURCEW(resources::kStampDialog), page, &StampProc,
                      reinterpret_cast<LPARAM>(&e)) != IDOK) {
    return false;
  }
  s.stamps[number] = e.stamp;
  if (added) ++s.stampCount;
  // The stamp just edited or added becomes the selected one.
  SetI16(s, priv::kStampsel, number);
  return true;
}

bool DeleteStamp(HWND page, UiState& s, int number) {
  // The list keeps at least one stamp: an empty count would bring the five
  // defaults back.
  if (!s.stampsRead || number < 0 || number >= s.stampCount || s.stampCount <= 1) return false;
  if (Message(page, Text(kDeleteQuestion), kCaption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return false;
  // The stamps after number move down one place, keeping their order.
  std::copy(s.stamps + number + 1, s.stamps + s.stampCount, s.stamps + number);
  --s.stampCount;
  // The freed last slot is reset so no stale definition lies beyond the count.
  s.stamps[s.stampCount] = StampDefinition{};
  int selected = I16(s, priv::kStampsel);
  // With 4 stamps, selection 3 and stamp 1 deleted, the selection becomes 2, the same stamp;
  // deleting the selected last stamp of 2 moves selection 1 to 0.
  if (selected > number || selected >= s.stampCount) SetI16(s, priv::kStampsel, selected - 1);
  return true;
}

std::u16string StampSummary(const UiState& s) {
  int selected = I16(s, priv::kStampsel);
  // t is null when the stamp option is off, the list is unread or the selection is out of range,
  // and then both parts are reported as off.
  const StampDefinition* t = Option(s, settings::kOptStampcheck) && s.stampsRead && selected >= 0 &&
                                     selected < s.stampCount
                                 ? &s.stamps[selected]
                                 : nullptr;
  bool on = t && (t->flags & settings::kStampOn);
  std::u16string out;
  if (on && (t->flags & settings::kStampText)) {
    out += u"ｽﾀﾝﾌﾟ ： あり\r\nｽﾀﾝﾌﾟ印字する文字列 ：\r\n";
    out += u" " + std::u16string(settings::StampText(t->text)) + u" \r\n";
    out += u"位置 ：" + Value(PositionName(t->textPosition));
    // The text colour line is left out when the colour mode is 2; the date's colour line has no
    // such test.
    if (I16(s, priv::kColormode) != 2) out += u"色 ：" + Value(ColourName(t->textColour));
    // A frame beyond the table prints an empty value instead of indexing past it.
    out += u"囲み枠 ：" + Value(t->frame < kFrames.size() ? kFrames[t->frame] : u"");
    if (HasFunction(s, 20)) out += u"ﾌｫﾝﾄ ：" + Value(FontName(settings::StampText(t->textFont)));
    out += u"ｻｲｽﾞ ：" + Value(Num(t->textSize));
    out += u"角度 ：" + Value(Num(t->angle));
    out += u"濃度 ：" + Value(Num(t->density));
    out += std::u16string(u"不透明 ： ") + Does(t->style & settings::kStampOpaque);
    // The red line appears only for PrinterType 8, the same devices on which EnableParts offers
    // the red checkboxes.
    if (DescriptionOf(s).PrinterType() == 8)
      out += std::u16string(u"赤で印刷 ： ") + Does(t->style & settings::kStampTextRed);
  } else {
    out += u"ｽﾀﾝﾌﾟ ： なし\r\n";
  }
  if (on && (t->flags & settings::kStampDate)) {
    out += u"\r\n日付と時刻 ： あり\r\n";
    out += u"位置 ：" + Value(PositionName(t->datePosition));
    out += u"色 ：" + Value(ColourName(t->dateColour));
    // As with frames, a layout number beyond the table shows an empty value.
    out += u"書式 ：\r\n" + Value(t->dateLayout < kLayouts.size() ? kLayouts[t->dateLayout] : u"");
    if (HasFunction(s, 20)) out += u"ﾌｫﾝﾄ ：" + Value(FontName(settings::StampText(t->dateFont)));
    out += u"ｻｲｽﾞ ：" + Value(Num(t->dateSize));
  } else {
    out += u"\r\n日付と時刻 ： なし\r\n";
  }
  return out;
}

}  // namespace ui::pages
