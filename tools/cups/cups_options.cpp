// Queue options of the driver and the PPD made of them.
#include "tools/cups/cups_options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/base/text.h"
#include "platform/platform.h"
#include "settings/paper_tables.h"
#include "settings/record_fields.h"
#include "tools/jobscript/record_assignment.h"

namespace qxcups {

namespace {

// Bits tested against d.PrinterFunction() to decide which driver-specific options the queue offers
// (job binder, stamps, scale in tenths, the two folding output lines).
constexpr std::uint32_t kFunctionJobBinder = 1u << 0;
constexpr std::uint32_t kFunctionStamps = 1u << 16;
constexpr std::uint32_t kFunctionScaleTenths = 1u << 17;
constexpr std::uint32_t kFunctionFoldAndStamp = 1u << 25;
constexpr std::uint32_t kFunctionFoldStampLine = 1u << 26;
// Converts a 24.8 fixed-point point value to micrometres: 25400 µm per inch / 72 points per inch /
// 256 fraction steps, about 1.378 µm per unit. For example, 595.28 pt (210 mm) is about 152392
// units, which gives about 210000 µm.
constexpr double kMicrometresPer248Point = 25400.0 / 72.0 / 256.0;

// Compares by byte, folding only ASCII 'A'–'Z' to lower case, so Shift-JIS or Latin-1 bytes must
// match exactly; strings of different lengths never match.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

// A keyword CUPS takes: printable ASCII without space, colon or slash, at most
// 40 characters. Empty when the description's name cannot be one.
bool UsableKeyword(std::string_view name) {
  // Rejects an empty name, or one over 40 bytes, and any control, space, DEL or non-ASCII byte, so
  // a description option with such a name gets no choice.
  if (name.empty() || name.size() > 40) return false;
  for (char c : name) {
    if (c <= ' ' || c > '~' || c == ':' || c == '/') return false;
  }
  return true;
}

// A translation as the PPD holds it: at most 80 bytes, no quote, colon or
// line break; empty when nothing is left.
std::string Translation(std::string_view text, std::string_view fallback) {
  // Drops line breaks, quotes and colons, which would break the PPD's "*Key Choice/Translation:
  // value" syntax.
  std::string out;
  for (char c : text) {
    if (c == '\r' || c == '\n' || c == '"' || c == ':') continue;
    out += c;
  }
  // Shift-JIS lead bytes are never cut from their trail byte: the text is kept
  // whole or replaced.
  if (out.empty() || out.size() > 80) return std::string(fallback);
  return out;
}

// Parses a leading decimal integer, sign allowed. For example, "600dpi" gives 600; text without
// leading digits leaves the value at 0, which callers treat as out of range.
long long Number(std::string_view text) {
  long long value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Whether every assignment of `choice` already holds in `record`.
bool Holds(const Choice& choice, const unsigned char* record) {
  // A choice with no assignments never holds, so choices that change nothing can only become the
  // default through the preferred-keyword passes in PickDefault.
  if (choice.assignments.empty()) return false;
  for (const std::string& a : choice.assignments) {
    std::size_t eq = a.find('=');
    // Text, wide and raw members are never compared, so a choice that assigns one of them is never
    // taken as holding.
    const settings::RecordField* f = settings::FindRecordField(a.substr(0, eq));
    if (f == nullptr || f->type == settings::FieldType::kWide ||
        f->type == settings::FieldType::kAnsi || f->type == settings::FieldType::kRaw) {
      return false;
    }
    if (settings::GetFieldValue(record, *f) != Number(std::string_view(a).substr(eq + 1))) {
      return false;
    }
  }
  return true;
}

// The default is chosen in four passes, each returning on its first hit in choice order. First,
// the preferred no-op choice. Second, any choice whose assignments already hold in the record.
// Third, the preferred keyword. Otherwise the first choice, or an empty default when there are no
// choices.
void PickDefault(CupsOption& option, const unsigned char* record, std::string_view preferred) {
  // A choice that changes nothing (the printer's own settings) is the default
  // when it is the preferred one, even where another choice also holds.
  for (const Choice& c : option.choices) {
    // Choices with jobBinder set, even to false, are passed over here. So qxJobBinder's "False" is
    // not taken in this pass; no qxJobBinder choice holds (both have no assignments), so it falls
    // through to the third pass.
    if (c.keyword == preferred && c.assignments.empty() && !c.jobBinder) {
      option.defaultChoice = c.keyword;
      return;
    }
  }
  for (const Choice& c : option.choices) {
    if (Holds(c, record)) {
      option.defaultChoice = c.keyword;
      return;
    }
  }
  for (const Choice& c : option.choices) {
    if (c.keyword == preferred) {
      option.defaultChoice = c.keyword;
      return;
    }
  }
  option.defaultChoice = option.choices.empty() ? std::string() : option.choices.front().keyword;
}

// Counts document features first, then installable ones, matching by name. This gives the same
// numbering FeatureAt and the description's constraints use; -1 when the name is not found.
int FeatureNumber(const settings::Description& d, const settings::Feature& f) {
  int count = d.DocumentFeatureCount() + d.InstallableFeatureCount();
  for (int i = 0; i < count; ++i) {
    if (d.FeatureAt(i).Name() == f.Name()) return i;
  }
  return -1;
}

// The driver paper of a description paper: by name, else by its size.
const settings::DriverPaper* PaperOf(const settings::Option& o) {
  if (const auto* p =
          settings::FindDriverPaperByName(platform::Utf8ToWide(std::string(o.Name())), true)) {
    return p;
  }
  // Second attempt: the first driver paper within 1000 µm (1 mm) of the description paper in both
  // width and length, in DriverPapers() order.
  const double w = o.PaperWidth() * kMicrometresPer248Point;
  const double h = o.PaperLength() * kMicrometresPer248Point;
  for (const settings::DriverPaper& p : settings::DriverPapers()) {
    if (std::abs(p.width - w) < 1000 && std::abs(p.length - h) < 1000) return &p;
  }
  return nullptr;
}

// A choice of a description feature's option, with `assignments` (none: the
// option is left out).
template <typename MakeAssignments>
CupsOption FromFeature(const settings::Description& d, settings::Feature f, std::string keyword,
                       int order, MakeAssignments make) {
  CupsOption option;
  option.keyword = std::move(keyword);
  option.translation = Translation(f.Translation(), option.keyword);
  option.descriptionFeature = FeatureNumber(d, f);
  option.order = order;
  int index = 0;
  // index counts every description option, skipped ones too, so descriptionOption and index-based
  // assignments keep the option's position in the feature rather than its position among the
  // choices.
  for (settings::Option o = f.FirstOption(); o; o = o.Next(), ++index) {
    if (!UsableKeyword(o.Name())) continue;
    Choice c;
    c.keyword = std::string(o.Name());
    c.translation = Translation(o.Translation(), c.keyword);
    // The translation of a tray ends in "^source number", which is not for people.
    if (std::size_t caret = c.translation.rfind('^'); caret != std::string::npos && caret > 0) {
      c.translation.resize(caret);
    }
    // Constraint output in MakePpd finds choices through this number.
    c.descriptionOption = index;
    // make fills the assignments (and possibly the paper geometry). Returning false drops the
    // option's choice.
    if (!make(o, index, c)) continue;
    option.choices.push_back(std::move(c));
  }
  return option;
}

Choice Simple(const char* keyword, const char* translation, std::vector<std::string> assignments) {
  Choice c;
  c.keyword = keyword;
  c.translation = translation;
  c.assignments = std::move(assignments);
  return c;
}

// A Boolean option; `member` (null: none) takes 1 for True and 0 for False.
CupsOption Boolean(const char* keyword, const char* translation, const char* member) {
  CupsOption o;
  o.keyword = keyword;
  o.translation = translation;
  o.boolean = true;
  o.order = 40;
  // With a null member both choices get no assignments, which qxJobBinder relies on.
  auto set = [member](int value) {
    return member ? std::vector<std::string>{std::string(member) + "=" + std::to_string(value)}
                  : std::vector<std::string>{};
  };
  // True is always choices[0] and False choices[1]; QueueOptions indexes them that way for
  // qxJobBinder.
  o.choices.push_back(Simple("True", "On", set(1)));
  o.choices.push_back(Simple("False", "Off", set(0)));
  return o;
}

// Pen-table presets: the printer's own table, or every pen at full black
// density, every pen without a density (halftone), every pen at the width the
// application draws with; the first three as the Pen settings page sets them.
template <typename Add>
void AddPenTables(Add& add) {
  // Builds 16 assignments, "pen0<member>=value" through "pen15<member>=value", e.g.
  // "pen3density=10".
  auto everyPen = [](const char* member, int value) {
    std::vector<std::string> assignments;
    for (int pen = 0; pen < 16; ++pen) {
      assignments.push_back("pen" + std::to_string(pen) + member + "=" + std::to_string(value));
    }
    return assignments;
  };
  CupsOption o;
  o.keyword = "qxPenTable";
  o.translation = "Pen table";
  o.order = 40;
  o.choices.push_back(Simple("Printer", "As set for the printer", {}));
  o.choices.push_back(Simple("Black", "All pens 100% black", everyPen("density", 10)));
  o.choices.push_back(Simple("Halftone", "All pens halftone", everyPen("density", -1)));
  o.choices.push_back(
      Simple("ApplicationWidths", "All pens as wide as drawn", everyPen("width", -1)));
  // "Printer" changes nothing, so PickDefault's first pass makes it the default even when the
  // record's pens already match another preset.
  add(std::move(o), "Printer");
}

// Folding, on printers whose description has fold patterns: the pattern
// (its keyword is the fold combination number), the binding margin and the
// folder's stamp. The output bin that folds is a choice of OutputBin.
template <typename Add>
void AddFolding(const settings::Description& d, Add& add) {
  // Without a fold-pattern feature, no folding option is offered at all, margin and stamp
  // included.
  settings::Feature patterns = d.Predefined(settings::kFoldOutput);
  if (!patterns) return;
  add(FromFeature(d, patterns, "qxFold", 40,
                  [](const settings::Option& opt, int, Choice& c) {
                    std::string_view name = opt.Name();
                    // Only names of one to four decimal digits are kept. For example, "12" becomes
                    // OriCombo=12, while "A4" or "12345" is dropped.
                    if (name.empty() || name.size() > 4 ||
                        name.find_first_not_of("0123456789") != std::string_view::npos) {
                      return false;
                    }
                    c.assignments = {"OriCombo=" + std::string(name)};
                    return true;
                  }),
      {});
  // Printers with the fold-and-stamp output lines send the pattern and the
  // folder's stamp switch only; the others the margin and the stamp setting
  // of the fold lines.
  if ((d.PrinterFunction() & kFunctionFoldAndStamp) != 0) {
    if ((d.PrinterFunction() & kFunctionFoldStampLine) != 0) {
      add(Boolean("qxFoldStamp", "Stamp on the folded sheet", "OriStamp"), "False");
    }
    return;
  }
  if (settings::Feature margin = d.Predefined(settings::kFoldFileMargin)) {
    CupsOption o;
    o.keyword = "qxFoldMargin";
    o.translation = Translation(margin.Translation(), "Binding margin");
    o.descriptionFeature = FeatureNumber(d, margin);
    o.order = 40;
    o.choices.push_back(Simple("None", "None", {"BindCheck=0"}));
    // Seven choices in all: None, then 5mm to 30mm, each also setting BindCheck=1.
    for (int mm : {5, 10, 15, 20, 25, 30}) {
      o.choices.push_back(Simple("", "", {"BindCheck=1", "BindValue=" + std::to_string(mm)}));
      o.choices.back().keyword = std::to_string(mm) + "mm";
      o.choices.back().translation = std::to_string(mm) + " mm";
    }
    add(std::move(o), "None");
  }
  if (settings::Feature stamp = d.Predefined(settings::kFoldStampSet)) {
    add(FromFeature(d, stamp, "qxFoldStamp", 40,
                    [](const settings::Option&, int index, Choice& c) {
                      // The stamp setting is the option's position in the feature, counting
                      // options UsableKeyword skipped.
                      c.assignments = {"HardStamp=" + std::to_string(index)};
                      return true;
                    }),
        {});
  }
}

}  // namespace

std::vector<CupsOption> QueueOptions(const settings::Description& d,
                                     const unsigned char* defaults) {
  std::vector<CupsOption> options;
  // Every option passes through here: options left with no choices are dropped, and the default is
  // picked against the queue's defaults record before the option is stored.
  auto add = [&](CupsOption o, std::string_view preferred) {
    if (o.choices.empty()) return;
    PickDefault(o, defaults, preferred);
    options.push_back(std::move(o));
  };
  if (settings::Feature f = d.Predefined(settings::kPageSize)) {
    CupsOption o =
        FromFeature(d, f, "PageSize", 10, [](const settings::Option& opt, int, Choice& c) {
          const settings::DriverPaper* p = PaperOf(opt);
          if (p == nullptr) return false;
          c.assignments = {"dmPaperSize=" + std::to_string(p->code)};
          c.paper = PaperGeometry{opt.PaperWidth(), opt.PaperLength(), opt.ImageableArea()};
          return true;
        });
    o.choosesPaper = true;
    // Prefers the description's own default paper; if that option was dropped, PickDefault falls
    // back to a holding choice.
    settings::Option def = f.OptionAt(f.DefaultChoice());
    add(std::move(o), def ? def.Name() : std::string_view());
  }
  if (settings::Feature f = d.Predefined(settings::kInputSlot)) {
    add(FromFeature(d, f, "InputSlot", 20,
                    [](const settings::Option& opt, int, Choice& c) {
                      std::string_view t = opt.Translation();
                      // The source number follows the last caret of the option's translation. For
                      // example, "Tray 1^261" gives dmDefaultSource=261; options without a caret,
                      // or with a number outside 1–0x7FFF, are dropped.
                      std::size_t caret = t.rfind('^');
                      if (caret == std::string_view::npos) return false;
                      long long source = Number(t.substr(caret + 1));
                      if (source <= 0 || source > 0x7FFF) return false;
                      c.assignments = {"dmDefaultSource=" + std::to_string(source)};
                      return true;
                    }),
        {});
  }
  if (settings::Feature f = d.Predefined(settings::kResolution)) {
    add(FromFeature(d, f, "Resolution", 10,
                    [](const settings::Option& opt, int, Choice& c) {
                      // The option name must begin with a positive number up to 0x7FFF, e.g. "600"
                      // or "600dpi" gives dmPrintQuality=600.
                      long long dpi = Number(opt.Name());
                      if (dpi <= 0 || dpi > 0x7FFF) return false;
                      c.assignments = {"dmPrintQuality=" + std::to_string(dpi)};
                      return true;
                    }),
        {});
  }
  if (settings::Feature f = d.Predefined(settings::kOutputBin)) {
    add(FromFeature(d, f, "OutputBin", 20,
                    [](const settings::Option&, int index, Choice& c) {
                      // Every output bin is offered, with destination set to the option's position
                      // in the feature.
                      c.assignments = {"destination=" + std::to_string(index)};
                      return true;
                    }),
        {});
  }
  // Reads the start of the defaults record as a DEVMODEW, so the record must begin with one.
  const DEVMODEW& dm = *reinterpret_cast<const DEVMODEW*>(defaults);
  // Colour is offered for colour devices, and also when the defaults already ask for colour. The
  // values 2 and 1 are DMCOLOR_COLOR and DMCOLOR_MONOCHROME.
  if (d.ColorDevice() || dm.dmColor == DMCOLOR_COLOR) {
    CupsOption o;
    o.keyword = "ColorModel";
    o.translation = "Colour";
    o.choices.push_back(Simple("RGB", "Colour", {"dmColor=2"}));
    o.choices.push_back(Simple("Gray", "Grayscale", {"dmColor=1"}));
    add(std::move(o), "RGB");
  }
  {
    CupsOption o;
    o.keyword = "qxScale";
    o.translation = "Scale";
    o.order = 40;
    // When the tenths bit is set, the percent is sent ×10. For example, 71% becomes scale=710;
    // otherwise scale=71.
    const int unit = (d.PrinterFunction() & kFunctionScaleTenths) != 0 ? 10 : 1;
    for (int percent : {25, 50, 71, 100, 141, 200, 400}) {
      std::string name = std::to_string(percent);
      o.choices.push_back(Simple("", "", {"scale=" + std::to_string(percent * unit)}));
      o.choices.back().keyword = name;
      o.choices.back().translation = name + "%";
    }
    add(std::move(o), "100");
  }
  add(Boolean("qxMirror", "Mirror image", "mirror"), "False");
  add(Boolean("qxCenter", "Centre on the paper", "center"), "False");
  if ((d.PrinterFunction() & kFunctionStamps) != 0) {
    add(Boolean("qxStamp", "Print the stamp", "stampcheck"), "False");
    // The printer's stamp definitions (qx stamp list) are numbered 0 to 15.
    CupsOption o;
    o.keyword = "qxStampNumber";
    o.translation = "Stamp";
    o.order = 40;
    // Sixteen choices, "0" to "15", each selecting that stamp number.
    for (int number = 0; number < 16; ++number) {
      o.choices.push_back(Simple("", "", {"stampsel=" + std::to_string(number)}));
      o.choices.back().keyword = std::to_string(number);
      o.choices.back().translation = "Stamp " + std::to_string(number);
    }
    add(std::move(o), "0");
  }
  AddPenTables(add);
  AddFolding(d, add);
  if ((d.PrinterFunction() & kFunctionJobBinder) != 0) {
    CupsOption o = Boolean("qxJobBinder", "Save in the job binder instead of printing", nullptr);
    // Marks the choices for the filter. Since both have no assignments, the job-binder request
    // travels only through this flag.
    o.choices[0].jobBinder = true;
    o.choices[1].jobBinder = false;
    add(std::move(o), "False");
  }
  return options;
}

const CupsOption* FindOption(const std::vector<CupsOption>& options, std::string_view keyword) {
  for (const CupsOption& o : options) {
    if (SameText(o.keyword, keyword)) return &o;
  }
  return nullptr;
}

const Choice* FindChoice(const CupsOption& option, std::string_view keyword) {
  for (const Choice& c : option.choices) {
    if (SameText(c.keyword, keyword)) return &c;
  }
  if (option.boolean) {
    // CUPS writes booleans also as yes/no, on/off.
    bool yes = SameText(keyword, "yes") || SameText(keyword, "on") || SameText(keyword, "true");
    bool no = SameText(keyword, "no") || SameText(keyword, "off") || SameText(keyword, "false");
    // Maps yes/on/true to "True" and no/off/false to "False" by a single recursive lookup. For
    // example, "ON" finds True; other words give null.
    if (yes || no) return FindChoice(option, yes ? "True" : "False");
  }
  return nullptr;
}

bool ApplyChoice(const Choice& choice, unsigned char* record, std::string* error) {
  for (const std::string& a : choice.assignments) {
    // Stops at the first failing assignment; members set before it stay set in the record.
    if (!jobscript::AssignRecordMember(record, a, error)) return false;
  }
  return true;
}

namespace {

std::string Points(std::int32_t value) {
  char text[32];
  // Converts 24.8 to points with two decimals. For example, 152393 gives "595.29", and 153600
  // gives "600.00", then "600" after the trimming below.
  std::snprintf(text, sizeof text, "%.2f", value / 256.0);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

void Line(std::string& out, const std::string& text) {
  out += text;
  out += '\n';
}

// The PCFileName: the description's file name in 8.3 form.
std::string PcFileName(const std::string& descriptionFile) {
  // find_last_of gives npos without a slash, and npos + 1 wraps to 0, keeping the whole name. The
  // stem ends at the first dot, so "/d/my_printer.v2.x" gives "my_printer".
  std::string stem = descriptionFile.substr(descriptionFile.find_last_of('/') + 1);
  stem = stem.substr(0, stem.find('.'));
  std::string name;
  for (char c : stem) {
    if (name.size() == 8) break;
    // Keeps upper-case letters, digits, '-' and '_', upper-cases 'a'–'z' and drops everything
    // else, stopping at 8 characters. "my_printer" becomes "MY_PRINT".
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') name += c;
    if (c >= 'a' && c <= 'z') name += static_cast<char>(c - 32);
  }
  // A stem with no kept character gives "QX.PPD".
  return (name.empty() ? std::string("QX") : name) + ".PPD";
}

// The PPD's text of a description text: printable ASCII and the bytes of the
// description's own encoding, without quotes.
std::string Quoted(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Only quotes and line breaks are removed; colons and non-ASCII bytes pass through unchanged.
    if (c != '"' && c != '\r' && c != '\n') out += c;
  }
  return out;
}

void WriteOption(std::string& out, const CupsOption& o) {
  Line(out,
       "*OpenUI *" + o.keyword + "/" + o.translation + ": " + (o.boolean ? "Boolean" : "PickOne"));
  Line(out, "*OrderDependency: " + std::to_string(o.order) + " AnySetup *" + o.keyword);
  Line(out, "*Default" + o.keyword + ": " + o.defaultChoice);
  for (const Choice& c : o.choices) {
    std::string code;
    // Only PageSize choices (and their PageRegion copy) carry PostScript code: a setpagedevice
    // with the size in points. All other choices have an empty invocation string.
    if (c.paper) {
      code = "<</PageSize[" + Points(c.paper->width) + " " + Points(c.paper->length) +
             "]/ImagingBBox null>>setpagedevice";
    }
    Line(out, "*" + o.keyword + " " + c.keyword + "/" + c.translation + ": \"" + code + "\"");
  }
  Line(out, "*CloseUI: *" + o.keyword);
}

}  // namespace

std::string MakePpd(const settings::Description& d, const unsigned char* defaults,
                    const PpdSource& source) {
  std::vector<CupsOption> options = QueueOptions(d, defaults);
  // A nickname that is empty after quote removal is replaced by a fixed name used for Product,
  // ModelName and both nicknames.
  const std::string nick = Quoted(d.NickName()).empty() ? "qx printer" : Quoted(d.NickName());
  // Encoding value 2 selects the Japanese language and the JIS83-RKSJ encoding; any other value
  // writes English and ISOLatin1.
  const bool japanese = d.LanguageEncoding() == 2;
  std::string out;
  Line(out, "*PPD-Adobe: \"4.3\"");
  Line(out, "*% CUPS queue of the KX-GL/2 driver, made by qx cups ppd from");
  Line(out, "*% " + source.descriptionFile);
  Line(out, "*FormatVersion: \"4.3\"");
  Line(out, "*FileVersion: \"1.0\"");
  Line(out, std::string("*LanguageVersion: ") + (japanese ? "Japanese" : "English"));
  Line(out, std::string("*LanguageEncoding: ") + (japanese ? "JIS83-RKSJ" : "ISOLatin1"));
  Line(out, "*PCFileName: \"" + PcFileName(source.descriptionFile) + "\"");
  Line(out, "*Manufacturer: \"qx\"");
  Line(out, "*Product: \"(" + nick + ")\"");
  Line(out, "*ModelName: \"" + nick + "\"");
  // Cut to 31 bytes, the PPD limit for ShortNickName; the cut can fall inside a double-byte
  // character.
  Line(out, "*ShortNickName: \"" + nick.substr(0, 31) + "\"");
  Line(out, "*NickName: \"" + nick + ", qx KX-GL/2\"");
  Line(out, "*PSVersion: \"(3010.000) 0\"");
  Line(out, "*LanguageLevel: \"3\"");
  const CupsOption* colour = FindOption(options, "ColorModel");
  // Colour capability follows whether QueueOptions offered ColorModel, so the PPD and the options
  // agree.
  Line(out, std::string("*ColorDevice: ") + (colour ? "True" : "False"));
  Line(out, std::string("*DefaultColorSpace: ") + (colour ? "RGB" : "Gray"));
  Line(out, "*FileSystem: False");
  Line(out, "*Throughput: \"1\"");
  Line(out, "*LandscapeOrientation: Plus90");
  Line(out, "*TTRasterizer: Type42");
  Line(out, "*cupsVersion: 2.4");
  Line(out, "*cupsManualCopies: False");
  Line(out, "*cupsFilter2: \"application/pdf application/vnd.cups-raw 0 " + source.filter + "\"");
  Line(out, "*qxDescription: \"" + Quoted(source.descriptionFile) + "\"");
  if (!source.stateDir.empty()) Line(out, "*qxStateDir: \"" + Quoted(source.stateDir) + "\"");
  if (!source.binderFolder.empty()) {
    Line(out, "*qxBinderFolder: \"" + Quoted(source.binderFolder) + "\"");
  }
  for (const CupsOption& o : options) {
    WriteOption(out, o);
    if (o.keyword != "PageSize") continue;
    // PageRegion repeats PageSize's choices, default and code under its own keyword, as PPDs
    // expect.
    CupsOption region = o;
    region.keyword = "PageRegion";
    WriteOption(out, region);
    Line(out, "*DefaultImageableArea: " + o.defaultChoice);
    for (const Choice& c : o.choices) {
      // Every PageSize choice got a paper geometry in QueueOptions, so c.paper is always set here.
      // The order written is left, bottom, right, top, in points.
      const settings::PointArea& a = c.paper->imageable;
      Line(out, "*ImageableArea " + c.keyword + "/" + c.translation + ": \"" + Points(a.left) +
                    " " + Points(a.bottom) + " " + Points(a.right) + " " + Points(a.top) + "\"");
    }
    Line(out, "*DefaultPaperDimension: " + o.defaultChoice);
    for (const Choice& c : o.choices) {
      Line(out, "*PaperDimension " + c.keyword + "/" + c.translation + ": \"" +
                    Points(c.paper->width) + " " + Points(c.paper->length) + "\"");
    }
  }
  // The description's constraints between the options the queue offers.
  auto find = [&](int feature, int option, const CupsOption** o, const Choice** c) {
    *o = nullptr;
    *c = nullptr;
    for (const CupsOption& candidate : options) {
      // Options the driver adds itself have feature -1 and never match, so constraints only link
      // options that come from the description.
      if (candidate.descriptionFeature != feature || feature < 0) continue;
      *o = &candidate;
      // kNoOption constrains the whole option, so no choice keyword is written for that side.
      if (option == settings::kNoOption) return true;
      for (const Choice& choice : candidate.choices) {
        if (choice.descriptionOption == option) *c = &choice;
      }
      // Fails when the constrained option's choice was filtered out; the constraint is then
      // skipped.
      return *c != nullptr;
    }
    return false;
  };
  for (int i = 0; i < d.ConstraintCount(); ++i) {
    settings::Constraint k = d.ConstraintAt(i);
    const CupsOption *o1, *o2;
    const Choice *c1, *c2;
    // A constraint is written only when both sides are offered by this queue.
    if (!find(k.feature1, k.option1, &o1, &c1) || !find(k.feature2, k.option2, &o2, &c2)) continue;
    Line(out, "*UIConstraints: *" + o1->keyword + (c1 ? " " + c1->keyword : std::string()) + " *" +
                  o2->keyword + (c2 ? " " + c2->keyword : std::string()));
  }
  Line(out, "*% End of the PPD");
  return out;
}

PpdDefaults ReadPpdDefaults(std::string_view text) {
  PpdDefaults result;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a newline; it is still read, and a trailing CR is removed below.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view key = line.substr(0, colon);
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    // Strips one pair of surrounding quotes, so "*qxDescription: \"/p\"" yields /p.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    // Only keys with no space count, so choice lines such as "*PageSize A4/A4:" are excluded. The
    // "*Default" prefix (8 bytes) is stripped: "*DefaultPageSize: A4" gives ("PageSize", "A4").
    // DefaultColorSpace, DefaultImageableArea and similar keys are collected too.
    if (key.rfind("*Default", 0) == 0 && key.find(' ') == std::string_view::npos) {
      result.defaults.emplace_back(std::string(key.substr(8)), std::string(value));
    } else if (key == "*qxDescription") {
      result.descriptionFile = std::string(value);
    } else if (key == "*qxStateDir") {
      result.stateDir = std::string(value);
    } else if (key == "*qxBinderFolder") {
      result.binderFolder = std::string(value);
    }
  }
  return result;
}

std::vector<std::pair<std::string, std::string>> ParseJobOptions(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> options;
  std::size_t i = 0;
  auto space = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  while (true) {
    space();
    if (i >= text.size()) break;
    std::string name;
    // A name ends at '=' or whitespace. "a=b c='d e' nof g" yields (a,b), (c,"d e"), (f,false),
    // (g,true).
    while (i < text.size() && text[i] != '=' && text[i] != ' ' && text[i] != '\t') {
      name += text[i++];
    }
    std::string value;
    bool hasValue = i < text.size() && text[i] == '=';
    if (hasValue) {
      ++i;
      while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
        char c = text[i];
        // Inside quotes a backslash takes the next character literally; an unterminated quote
        // takes the rest of the text.
        if (c == '\'' || c == '"') {
          char quote = c;
          ++i;
          while (i < text.size() && text[i] != quote) {
            if (text[i] == '\\' && i + 1 < text.size()) ++i;
            value += text[i++];
          }
          if (i < text.size()) ++i;
        } else if (c == '\\' && i + 1 < text.size()) {
          value += text[i + 1];
          i += 2;
        } else {
          value += c;
          ++i;
        }
      }
    } else if (name.size() > 2 && name.rfind("no", 0) == 0) {
      options.emplace_back(name.substr(2), "false");
      continue;
    } else {
      value = "true";
    }
    // A token that starts with '=' has an empty name and is dropped, its value included.
    if (!name.empty()) options.emplace_back(std::move(name), std::move(value));
  }
  return options;
}

}  // namespace qxcups
