// The paper geometry: the form of the settings' paper, the PageSize option that
// fits it, the printable extent of the model's paper, and the paper fed.
#include "settings/paper_geometry.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/base/text.h"
#include "resources/margins_table.h"
#include "settings/features.h"
#include "settings/model_table.h"
#include "settings/paper.h"
#include "settings/paper_tables.h"

namespace settings {

namespace {

using namespace priv;

// Each bit of PrinterFunction turns on one behaviour. This file tests bits 5, 18 and 19.
bool HasFunction(const Description& d, int bit) { return (d.PrinterFunction() & (1u << bit)) != 0; }

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::u16string FormNameOf(const SettingsRecord& s) {
  return std::u16string(platform::WideView(s.pub.dmFormName, CCHFORMNAME));
}

void SetFormName(SettingsRecord& s, std::u16string_view name) {
  // Copies at most CCHFORMNAME - 1 characters and zero-fills the rest, so the form name always
  // ends in a null.
  for (std::size_t i = 0; i < CCHFORMNAME; ++i) {
    s.pub.dmFormName[i] = i < name.size() && i < CCHFORMNAME - 1 ? name[i] : u'\0';
  }
}

void SetGeometryNames(PaperGeometry& g, std::u16string_view form, std::string_view keyword) {
  // Both arrays are zeroed first, so no tail of an earlier name remains after a shorter one is
  // copied.
  std::memset(g.formName, 0, sizeof g.formName);
  std::memset(g.optionKeyword, 0, sizeof g.optionKeyword);
  std::copy_n(form.begin(), std::min<std::size_t>(form.size(), 31), g.formName);
  std::copy_n(keyword.begin(), std::min<std::size_t>(keyword.size(), 31), g.optionKeyword);
}

// The first FreeSize option's numbers (first, second), for sizes that are unusable.
void FreeSizeDefault(const Description& d, int* first, int* second) {
  *first = *second = 0;
  Option o = d.Predefined(kFreeSize).FirstOption();
  std::string_view k = o.Name();
  std::size_t at = 0;
  // Each call skips non-digits, then reads one run of digits capped at 32767. A name like
  // "210x297" gives 210, then 297. A name with no digits gives 0 and 0.
  auto number = [&] {
    int v = 0;
    while (at < k.size() && (k[at] < '0' || k[at] > '9')) ++at;
    while (at < k.size() && k[at] >= '0' && k[at] <= '9')
      v = std::min(v * 10 + (k[at++] - '0'), 32767);
    return v;
  };
  *first = number();
  *second = number();
}

// A custom size that is zero or negative in either direction takes the first
// FreeSize option's numbers; false when those are unusable too.
bool UsableSize(const Description& d, int* yoko, int* tate) {
  // Both dimensions are replaced as soon as either one is not positive, even when the other was
  // usable.
  if (*yoko > 0 && *tate > 0) return true;
  FreeSizeDefault(d, yoko, tate);
  return *yoko > 0 && *tate > 0;
}

// Step 1: a user size takes its dimensions from the per-user settings file.
void ReadUserSize(SettingsRecord& s, const Description& d, const GeometryInputs& in) {
  int code = s.pub.dmPaperSize;
  std::u16string form = FormNameOf(s);
  bool user = StartsWith(form, u"USER") || (code >= kPaperUserFirst && code <= kPaperUserLast);
  if (!HasFunction(d, 18) || !user) return;
  // For a code in the user range, number is the code minus kPaperUserFirst plus 1. Otherwise it is
  // read from the digits after "USER", capped at 99: "USER12" gives 12, "USERX" gives 0.
  int number = code >= kPaperUserFirst && code <= kPaperUserLast ? code - kPaperUserFirst + 1 : 0;
  if (number == 0) {
    for (char16_t c : form.substr(4)) {
      if (c < u'0' || c > u'9') break;
      number = std::min(number * 10 + (c - u'0'), 99);
    }
  }
  int first = 0, second = 0;
  // With no reader, or a failed read, the first FreeSize option's numbers are stored instead.
  if (in.readUserSize == nullptr || !in.readUserSize(in.userSizeContext, number, &first, &second)) {
    FreeSizeDefault(d, &first, &second);
  }
  SetI16(s.priv, kFreeYoko, static_cast<std::int16_t>(first));
  SetI16(s.priv, kFreeTate, static_cast<std::int16_t>(second));
  // With PAPER_LINK the fed paper follows the logical one, so its own free size gets the same
  // numbers.
  if (GetWideText(s.priv, kYoushi, kYoushiChars) == u"PAPER_LINK") {
    SetI16(s.priv, kFreeYousiy, static_cast<std::int16_t>(first));
    SetI16(s.priv, kFreeYousit, static_cast<std::int16_t>(second));
  }
}

}  // namespace

PaperForm BuildPaperForm(SettingsRecord& s, const Description& d) {
  PaperForm form;
  int code = s.pub.dmPaperSize;
  // A custom page keeps millimetres in yoko and tate. width and length become micrometres (×1000),
  // and dmPaperWidth/Length tenths of a millimetre (×10). Those are written only while they fit a
  // SHORT: 3276 gives 32760, but 3277 would give 32770.
  if (IsCustomPaperCode(code)) {
    int yoko = GetI16(s.priv, kFreeYoko), tate = GetI16(s.priv, kFreeTate);
    form.present = true;
    form.name = code == kPaperOsUser ? (HasFunction(d, 19) ? u"OSUSER" : u"不定形ｻｲｽﾞ")
                                     : u"USER" + platform::Utf8ToWide(std::to_string(code - 383));
    form.width = static_cast<std::int64_t>(yoko) * 1000;
    form.length = static_cast<std::int64_t>(tate) * 1000;
    if (yoko <= 3276 && tate <= 3276) {
      s.pub.dmPaperWidth = static_cast<SHORT>(yoko * 10);
      s.pub.dmPaperLength = static_cast<SHORT>(tate * 10);
    }
    return form;
  }
  // With neither field flag set, the form stays not present, and ComputePaperGeometry goes to its
  // fallback.
  if ((s.pub.dmFields & (DM_PAPERSIZE | DM_FORMNAME)) == 0) return form;
  form.present = true;
  if (const DriverPaper* paper = FindDriverPaper(code)) {
    form.name = paper->name;
    form.width = paper->width;
    form.length = paper->length;
    SetFormName(s, form.name);
    // Driver paper sizes are micrometres, so /100 gives tenths of a millimetre: 210000 becomes
    // 2100.
    s.pub.dmPaperWidth = static_cast<SHORT>(paper->width / 100);
    s.pub.dmPaperLength = static_cast<SHORT>(paper->length / 100);
  }
  // A code with no driver paper keeps the record's own form name. Both flags are set either way.
  s.pub.dmFields |= DM_PAPERSIZE | DM_FORMNAME;
  return form;
}

namespace {

// Fills a geometry from a PageSize option (and the form's area, when given).
void FromOption(PaperGeometry& g, Option o, int index, const PaperForm* form,
                std::string_view keyword) {
  // ImageableArea edges are measured from the bottom, which is why top and bottom are subtracted
  // from length below.
  std::int64_t width = o.PaperWidth(), length = o.PaperLength();
  PointArea a = o.ImageableArea();
  if (form) {
    // The form's imageable area is the whole form; intersect it with the option's.
    std::int64_t fw = MicrometresToPoints(form->width), fl = MicrometresToPoints(form->length);
    a.right = static_cast<std::int32_t>(std::min<std::int64_t>(a.right, fw));
    a.top = static_cast<std::int32_t>(std::min<std::int64_t>(a.top, fl));
    a.left = std::max(a.left, 0);
    a.bottom = std::max(a.bottom, 0);
  }
  // Measured from the top edge, as the device context reads it.
  g.left = PointsToPlotter(a.left);
  g.right = PointsToPlotter(a.right);
  // For example, a length of 1000 with a.top of 950 puts the top edge 50 units below the paper's
  // top.
  g.top = PointsToPlotter(length - a.top);
  g.bottom = PointsToPlotter(length - a.bottom);
  g.paperWidth = PointsToMicrometres(width);
  g.paperLength = PointsToMicrometres(length);
  g.paperIndex = index;
  SetGeometryNames(g, form ? std::u16string_view(form->name) : std::u16string_view(), keyword);
}

}  // namespace

// Tries four passes in order. First the option whose translation equals the name, cut to 31 ANSI
// characters. Then the option whose keyword equals it. Then an option within 256 units of the size
// in each direction. Last, the smallest option that holds the page. Returns -1 when none fits. An
// empty name skips the two name passes.
int MatchPageSizeOption(const Description& d, const PaperForm& form) {
  Feature pages = d.Predefined(kPageSize);
  std::string name = WideToAnsi(form.name, 31);
  int n = 0;
  if (!name.empty()) {
    for (Option o = pages.FirstOption(); o; o = o.Next(), ++n) {
      if (o.Translation() == name) return n;
    }
    n = 0;
    for (Option o = pages.FirstOption(); o; o = o.Next(), ++n) {
      if (o.Name() == name) return n;
    }
  }
  std::int64_t w = MicrometresToPoints(form.width), l = MicrometresToPoints(form.length);
  n = 0;
  for (Option o = pages.FirstOption(); o; o = o.Next(), ++n) {
    // Converting 25400 µm gives 18432 units, so 18432 units make one inch and 256 units are about
    // 0.35 mm.
    if (std::abs(o.PaperWidth() - w) <= 256 && std::abs(o.PaperLength() - l) <= 256) return n;
  }
  int best = -1;
  std::int64_t bestSum = 0;
  n = 0;
  for (Option o = pages.FirstOption(); o; o = o.Next(), ++n) {
    std::int64_t dw = o.PaperWidth() - w, dl = o.PaperLength() - l;
    // An option smaller in either direction cannot hold the page. On equal excess the earlier
    // option wins, because the comparison is strict.
    if (dw < 0 || dl < 0) continue;
    if (best < 0 || dw + dl < bestSum) {
      best = n;
      bestSum = dw + dl;
    }
  }
  return best;
}

namespace {

// Step 4: the fallback option ("JIS A3" for model 20, else "A3", else the default).
bool Fallback(const Description& d, PaperGeometry& g) {
  Feature pages = d.Predefined(kPageSize);
  if (!pages || pages.OptionCount() == 0) return false;
  // When the name is missing, the feature's default choice is used.
  int n = FindOptionNamed(pages, d.LanguageLevel() == 20 ? "JIS A3" : "A3");
  if (n < 0) n = static_cast<int>(pages.DefaultChoice());
  Option o = pages.OptionAt(n);
  if (!o) return false;
  // The keyword is the option's value when the nickname's model is 20, else its name. It also
  // becomes the form name, since FromOption gets no form here.
  bool valueNames = ModelFromNickName(d.NickName()) == 20;
  std::string_view keyword = valueNames ? o.Value() : o.Name();
  FromOption(g, o, n, nullptr, keyword);
  SetGeometryNames(g, AnsiToWide(keyword), keyword);
  return true;
}

// The printable extent pair of a model's paper, or false without a row.
bool MarginsFor(const Description& d, const SettingsRecord& s, int dpi, std::u16string_view paper,
                resources::Extent* extent) {
  std::string name = WideToAnsi(paper, 31);
  bool hardclip = GetI32(s.priv, kHardclip) != 0;
  // pair picks one of four extents. At 600 dpi without hardclip it is 2. At 300 dpi with bit 19
  // and hardclip it is 3. Any other resolution without hardclip gives 0.
  bool fine = dpi == 600 || (HasFunction(d, 19) && dpi == 300);
  int pair = (fine ? 2 : 0) + (hardclip ? 1 : 0);
  for (const resources::MarginsRow& row : resources::MarginsTable()) {
    // A row with a negative model ends the table.
    if (row.model < 0) break;
    if (static_cast<std::uint32_t>(row.model) != d.LanguageLevel() || name != row.paper) continue;
    *extent = row.pair[pair];
    // Only the 600 dpi case without hardclip looks for overrides, and then only when PrinterType
    // is not 3. The last override matching the paper wins.
    if (dpi == 600 && !hardclip && d.PrinterType() != 3) {
      for (const resources::MarginsOverride& o : resources::Margins600Overrides()) {
        if (name == o.paper) *extent = o.pair3;
      }
    }
    return true;
  }
  return false;
}

// A custom size in millimetres: the larger one is the length unless the page is
// landscape.
void CustomGeometry(PaperGeometry& g, const SettingsRecord& s, int yoko, int tate) {
  // Landscape counts only when DM_ORIENTATION is set. For example, 200 × 300 in landscape gives a
  // width of 300000, a length of 200000, right 12000 and bottom 8000.
  bool landscape = (s.pub.dmFields & DM_ORIENTATION) && s.pub.dmOrientation == DMORIENT_LANDSCAPE;
  int big = std::max(yoko, tate), small = std::min(yoko, tate);
  int width = landscape ? big : small, length = landscape ? small : big;
  g.paperWidth = width * 1000;
  g.paperLength = length * 1000;
  g.left = g.top = 0;
  // Micrometres / 25 gives 40 units per millimetre, which is 1016 per inch: the same unit as
  // PointsToPlotter.
  g.right = g.paperWidth / 25;
  g.bottom = g.paperLength / 25;
}

void ApplyMargins(PaperGeometry& g, const resources::Extent& e, std::int64_t width,
                  std::int64_t length) {
  g.left = g.top = 0;
  // The extent becomes right and bottom from a zero origin. width and length are the driver
  // paper's micrometres.
  g.right = e.width;
  g.bottom = e.length;
  g.paperWidth = static_cast<LONG>(width);
  g.paperLength = static_cast<LONG>(length);
}

// Margins of a driver paper named `name` into `g`.
void MarginsByName(PaperGeometry& g, const Description& d, const SettingsRecord& s, int dpi,
                   std::u16string_view name) {
  resources::Extent e;
  const DriverPaper* paper = FindDriverPaperByName(name, false);
  // Nothing changes when the name is not a driver paper or the model has no margins row, so
  // FromOption's values stay.
  if (paper && MarginsFor(d, s, dpi, name, &e)) ApplyMargins(g, e, paper->width, paper->length);
}

}  // namespace

// The products are in 64 bits, so large values do not overflow before the division. The results
// truncate toward zero: 18432 units give 1016 plotter units and 25400 µm.
LONG PointsToPlotter(std::int64_t points) { return static_cast<LONG>(points * 1016 / 18432); }
LONG PointsToMicrometres(std::int64_t points) { return static_cast<LONG>(points * 25400 / 18432); }
std::int64_t MicrometresToPoints(std::int64_t micrometres) { return micrometres * 18432 / 25400; }

bool ComputePaperGeometry(SettingsRecord& s, const Description& d, const GeometryInputs& in,
                          PaperGeometry& logical, PaperGeometry& fed) {
  // Both outputs start zeroed. A false return leaves them so, with valid still 0.
  std::memset(&logical, 0, sizeof logical);
  std::memset(&fed, 0, sizeof fed);
  // The user size is read first, so the custom-size check below sees the file's dimensions.
  ReadUserSize(s, d, in);
  bool customUnderBit5 = HasFunction(d, 5) && IsCustomPaperCode(s.pub.dmPaperSize);
  int yoko = GetI16(s.priv, kFreeYoko), tate = GetI16(s.priv, kFreeTate);
  // A custom size with bit 5 set and no usable dimensions moves the record to the default paper.
  // From there on it is handled as a non-custom paper.
  if (customUnderBit5 && !UsableSize(d, &yoko, &tate)) {
    // A custom size with no usable dimensions prints on the default paper.
    const DriverPaper& paper = DefaultPaper(d);
    s.pub.dmPaperSize = paper.code;
    SetFormName(s, paper.name);
    s.pub.dmPaperWidth = static_cast<SHORT>(paper.width / 100);
    s.pub.dmPaperLength = static_cast<SHORT>(paper.length / 100);
    customUnderBit5 = false;
  } else if (customUnderBit5) {
    SetI16(s.priv, kFreeYoko, static_cast<std::int16_t>(yoko));
    SetI16(s.priv, kFreeTate, static_cast<std::int16_t>(tate));
  }
  PaperForm form = BuildPaperForm(s, d);
  int option = form.present ? MatchPageSizeOption(d, form) : -1;
  Feature pages = d.Predefined(kPageSize);
  if (option >= 0) {
    Option o = pages.OptionAt(option);
    FromOption(logical, o, option, &form, o.Name());
  } else if (!Fallback(d, logical)) {
    return false;
  }
  // A custom size replaces the option's area. Otherwise the driver paper's margins replace it, but
  // only when the model has a row for it.
  if (customUnderBit5) {
    CustomGeometry(logical, s, yoko, tate);
  } else {
    MarginsByName(logical, d, s, in.dpi, FormNameOf(s));
  }
  // The paper fed: a driver paper named by youshi, else the logical page.
  std::u16string youshi = GetWideText(s.priv, kYoushi, kYoushiChars);
  const DriverPaper* fedPaper = FindDriverPaperByName(youshi, true);
  // The fed paper starts as a copy of the logical page. A driver paper named by youshi then takes
  // its own matching option, if it has one.
  fed = logical;
  if (fedPaper) {
    PaperForm fedForm{true, fedPaper->name, fedPaper->width, fedPaper->length};
    int n = MatchPageSizeOption(d, fedForm);
    if (n >= 0) FromOption(fed, pages.OptionAt(n), n, &fedForm, pages.OptionAt(n).Name());
  }
  // A copy of a custom logical page already has its orientation.
  bool fedCustom = customUnderBit5 && fedPaper == nullptr;
  if (youshi == u"PAPER_LINK") {
    if (customUnderBit5) {
      CustomGeometry(fed, s, yoko, tate);
      fedCustom = true;
    } else {
      MarginsByName(fed, d, s, in.dpi, FormNameOf(s));
    }
  } else if (HasFunction(d, 18) && (StartsWith(youshi, u"USER") || StartsWith(youshi, u"OSUSER"))) {
    int w = GetI16(s.priv, kFreeYousiy), l = GetI16(s.priv, kFreeYousit);
    if (UsableSize(d, &w, &l)) {
      CustomGeometry(fed, s, w, l);
      fedCustom = true;
    }
  } else {
    MarginsByName(fed, d, s, in.dpi, fedPaper ? std::u16string_view(fedPaper->name) : youshi);
  }
  // A non-custom fed page in landscape swaps its size and its right and bottom edges, with the
  // origin reset: 210000 × 297000 becomes 297000 × 210000.
  if (!fedCustom && (s.pub.dmFields & DM_ORIENTATION) &&
      s.pub.dmOrientation == DMORIENT_LANDSCAPE) {
    std::swap(fed.paperWidth, fed.paperLength);
    LONG right = fed.right, bottom = fed.bottom;
    fed.left = fed.top = 0;
    fed.right = bottom;
    fed.bottom = right;
  }
  // Both geometries are marked valid only on this path.
  logical.valid = TRUE;
  fed.valid = TRUE;
  return true;
}

}  // namespace settings
