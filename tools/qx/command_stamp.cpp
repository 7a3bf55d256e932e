// qx stamp: the stamp definitions of a printer in qxw4gl.ini, listed, shown and
// changed as the settings UI does, and the stamp a printer's jobs carry chosen
// in its stored default settings.
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/files/paths.h"
#include "platform/spooler/spooler.h"
#include "settings/device_info_file.h"
#include "settings/settings_defaults.h"
#include "settings/settings_record.h"
#include "settings/stamp_definition.h"
#include "tools/qx/command.h"
#include "tools/qx/default_printer.h"
#include "tools/qx/print_job.h"
#include "tools/qx/stamp_choice.h"
#include "tools/qx/tool_description.h"

namespace qx {

namespace {

using settings::StampDefinition;

// One object is filled by whichever subcommand parses; action names it, and number stays 0 when
// none is given.
struct StampOptions {
  std::string action;
  int number = 0;
  std::string printer;
  std::vector<std::string> assignments;
  bool json = false;
  bool off = false;
};

// The printer's stamps: its section in the settings file, and the style of
// the defaults its description gives.
struct PrinterStamps {
  std::u16string printer;
  std::u16string file;
  std::uint8_t defaultStyle = 0;
  // Starts at kDefaultStampCount until OpenStamps reads the count stored for the printer.
  int count = settings::kDefaultStampCount;

  // The stored definition, or the default the UI shows while none is stored.
  StampDefinition Read(int number) const {
    std::u16string value = settings::ReadStampValue(file, printer, number);
    // An empty stored value counts as none, so list and show report the defaults the settings UI
    // would display.
    if (value.empty()) return settings::DefaultStampDefinition(number, defaultStyle);
    return settings::ParseStampDefinition(value);
  }
};

// Resolves the name, takes the spooler's own spelling of it, and reads the stamp file and count; a
// description that fails to load leaves defaultStyle at 0 rather than failing.
bool OpenStamps(const std::string& name, PrinterStamps* stamps, std::string* error) {
  if (!ResolvePrinter(name, &stamps->printer, error)) return false;
  std::optional<platform::PrinterRecord> p = platform::FindPrinter(stamps->printer);
  if (!p) {
    *error = "no printer named " + platform::WideToUtf8(stamps->printer);
    return false;
  }
  stamps->printer = p->name;
  LoadedDescription desc;
  if (LoadToolDescription(platform::NativePath(p->driver.dataFile), true, &desc, error)) {
    stamps->defaultStyle = settings::DefaultStampStyle(desc.View());
  }
  // Drops any message from a failed description load so that a true return carries no stale error
  // text.
  error->clear();
  stamps->file = settings::DeviceInfoFilePath(true);
  stamps->count = settings::ReadStampCount(stamps->file, stamps->printer);
  return true;
}

// Copies the view into a u16string because WideToUtf8 takes one.
std::string Utf8(std::u16string_view text) { return platform::WideToUtf8(std::u16string(text)); }

std::string Hex(std::uint32_t colour) {
  char text[16];
  // Six hex digits with zero padding: 0xFF0000 gives "0xFF0000", and 0x1F gives "0x00001F".
  std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(colour));
  return text;
}

// Splits the flags and style bytes into one boolean per bit, turns the fixed text arrays into
// UTF-8, and writes the colours as hex text.
nlohmann::json ToJson(int number, const StampDefinition& s) {
  return {{"number", number},
          {"stamp", (s.flags & settings::kStampOn) != 0},
          {"dateStamp", (s.flags & settings::kStampDate) != 0},
          {"textStamp", (s.flags & settings::kStampText) != 0},
          {"name", Utf8(settings::StampText(s.name))},
          {"datePosition", s.datePosition},
          {"dateLayout", s.dateLayout},
          {"dateSize", s.dateSize},
          {"text", Utf8(settings::StampText(s.text))},
          {"textPosition", s.textPosition},
          {"textColour", Hex(s.textColour)},
          {"frame", s.frame},
          {"textSize", s.textSize},
          {"density", s.density},
          {"angle", s.angle},
          {"opaque", (s.style & settings::kStampOpaque) != 0},
          {"dateRed", (s.style & settings::kStampDateRed) != 0},
          {"textRed", (s.style & settings::kStampTextRed) != 0},
          {"dateColour", Hex(s.dateColour)},
          {"textFont", Utf8(settings::StampText(s.textFont))},
          {"dateFont", Utf8(settings::StampText(s.dateFont))}};
}

// Reads stamps 0 to count-1 through Read, so unstored numbers appear as defaults; JSON is gathered
// and printed once, text is one tab-separated line per stamp.
int RunList(const StampOptions& o) {
  PrinterStamps stamps;
  std::string error;
  if (!OpenStamps(o.printer, &stamps, &error)) return Fail(error);
  nlohmann::json all = nlohmann::json::array();
  for (int n = 0; n < stamps.count; ++n) {
    StampDefinition s = stamps.Read(n);
    if (o.json) {
      all.push_back(ToJson(n, s));
      continue;
    }
    std::string flags;
    // The on/off word always comes first, so a stamp with its date bit set but switched off reads
    // "off,date".
    flags += (s.flags & settings::kStampOn) ? "on" : "off";
    if (s.flags & settings::kStampDate) flags += ",date";
    if (s.flags & settings::kStampText) flags += ",text";
    std::printf("%d\t%s\t%s\t%s\n", n, Utf8(settings::StampText(s.name)).c_str(), flags.c_str(),
                Utf8(settings::StampText(s.text)).c_str());
  }
  if (o.json) std::printf("%s\n", all.dump(2).c_str());
  return 0;
}

bool CheckNumber(const StampOptions& o, std::string* error) {
  if (o.number >= 0 && o.number < settings::kStampNumbers) return true;
  *error = "stamp numbers are 0 to 15";
  return false;
}

int RunShow(const StampOptions& o) {
  PrinterStamps stamps;
  std::string error;
  // The number is checked before the printer is opened, so a bad number fails without touching the
  // printer or the file.
  if (!CheckNumber(o, &error) || !OpenStamps(o.printer, &stamps, &error)) return Fail(error);
  nlohmann::json j = ToJson(o.number, stamps.Read(o.number));
  if (o.json) {
    std::printf("%s\n", j.dump(2).c_str());
    return 0;
  }
  // Keys come out in nlohmann::json's sorted object order, not the order ToJson lists them;
  // strings print bare and other values as JSON, such as true or 25.
  for (const auto& [key, value] : j.items()) {
    std::printf("%s\t%s\n", key.c_str(),
                value.is_string() ? value.get<std::string>().c_str() : value.dump().c_str());
  }
  return 0;
}

// Base 0 accepts "25", "0x1F" and octal "017" (15); text that is empty, longer than 10 characters,
// has trailing characters or starts with '-' is refused before the range test.
bool ParseUnsigned(const std::string& text, std::uint32_t low, std::uint32_t high,
                   std::uint32_t* value) {
  if (text.empty() || text.size() > 10) return false;
  char* end = nullptr;
  unsigned long v = std::strtoul(text.c_str(), &end, 0);
  // A leading '-' is refused because strtoul would otherwise accept it and wrap the value.
  if (end != text.c_str() + text.size() || text[0] == '-') return false;
  if (v < low || v > high) return false;
  *value = static_cast<std::uint32_t>(v);
  return true;
}

bool ParseFlag(const std::string& text, bool* on) {
  // The comma expression stores the value and then returns true.
  if (text == "1" || text == "on" || text == "true") return *on = true, true;
  if (text == "0" || text == "off" || text == "false") return *on = false, true;
  return false;
}

struct NumberField {
  const char* name;
  std::uint32_t low;
  std::uint32_t high;
  // A member pointer, so one loop in Assign writes any 16-bit number field.
  std::uint16_t StampDefinition::*member;
};

// The number fields and the ranges the settings UI lets a user enter.
// clang-format off
const NumberField kNumberFields[] = {
    {"datePosition", 0, 6,   &StampDefinition::datePosition},
    {"dateLayout",   0, 13,  &StampDefinition::dateLayout},
    {"dateSize",     6, 100, &StampDefinition::dateSize},
    {"textPosition", 0, 6,   &StampDefinition::textPosition},
    {"frame",        0, 2,   &StampDefinition::frame},
    {"textSize",     6, 999, &StampDefinition::textSize},
    {"density",      0, 100, &StampDefinition::density},
    {"angle",        0, 359, &StampDefinition::angle},
};
// clang-format on

struct FlagField {
  const char* name;
  std::uint8_t bit;
  bool style;  // a style flag, else a stamp flag
};

// clang-format off
const FlagField kFlagFields[] = {
    {"stamp",     settings::kStampOn,      false},
    {"dateStamp", settings::kStampDate,    false},
    {"textStamp", settings::kStampText,    false},
    {"opaque",    settings::kStampOpaque,  true},
    {"dateRed",   settings::kStampDateRed, true},
    {"textRed",   settings::kStampTextRed, true},
};
// clang-format on

struct TextField {
  const char* name;
  // A pointer to a whole array member with one char16_t beyond kStampTextChars for the terminator.
  char16_t (StampDefinition::*member)[settings::kStampTextChars + 1];
};

const TextField kTextFields[] = {
    {"name", &StampDefinition::name},
    {"text", &StampDefinition::text},
    {"textFont", &StampDefinition::textFont},
    {"dateFont", &StampDefinition::dateFont},
};

// Applies one FIELD=VALUE; false with `error` saying why.
bool Assign(StampDefinition& s, const std::string& assignment, std::string* error) {
  // Splits at the first '=', so "text=a=b" sets text to "a=b"; number fields are tried first, then
  // flags, colours and text fields.
  std::size_t eq = assignment.find('=');
  if (eq == std::string::npos) {
    *error = "expected FIELD=VALUE, got '" + assignment + "'";
    return false;
  }
  std::string field = assignment.substr(0, eq);
  std::string value = assignment.substr(eq + 1);
  for (const NumberField& f : kNumberFields) {
    if (field != f.name) continue;
    std::uint32_t v = 0;
    if (!ParseUnsigned(value, f.low, f.high, &v)) {
      *error = field + " takes " + std::to_string(f.low) + " to " + std::to_string(f.high);
      return false;
    }
    // Every high limit in kNumberFields fits 16 bits, so the cast keeps the parsed value.
    s.*f.member = static_cast<std::uint16_t>(v);
    return true;
  }
  for (const FlagField& f : kFlagFields) {
    if (field != f.name) continue;
    bool on = false;
    if (!ParseFlag(value, &on)) {
      *error = field + " takes 1 or 0";
      return false;
    }
    // The table decides whether the style byte or the flags byte is changed; only the field's bit
    // is set or cleared.
    std::uint8_t& flags = f.style ? s.style : s.flags;
    flags = static_cast<std::uint8_t>(on ? flags | f.bit : flags & ~f.bit);
    return true;
  }
  if (field == "textColour" || field == "dateColour") {
    std::uint32_t v = 0;
    if (!ParseUnsigned(value, 0, 0xFFFFFF, &v)) {
      *error = field + " takes a colour 0xRRGGBB";
      return false;
    }
    (field == "textColour" ? s.textColour : s.dateColour) = v;
    return true;
  }
  for (const TextField& f : kTextFields) {
    if (field != f.name) continue;
    std::u16string text = platform::Utf8ToWide(value);
    // Length is counted in UTF-16 units after conversion, so a character outside the basic plane
    // uses two of them.
    if (text.find(u'\x1B') != std::u16string::npos || text.size() > settings::kStampTextChars) {
      *error = field + " takes at most 32 characters without ESC";
      return false;
    }
    settings::SetStampText(s.*f.member, text);
    return true;
  }
  *error = "no stamp field '" + field + "'";
  return false;
}

// Saves as the UI's stamp dialog does: every definition up to the count (the
// defaults where none is stored yet), and the count.
bool SaveStamps(const PrinterStamps& stamps, int number, const StampDefinition& changed) {
  // Writes at least up to the changed number: with 3 stored and number 5, stamps 0 to 5 are
  // written, 3 and 4 as defaults, and the count becomes 6.
  int count = number + 1 > stamps.count ? number + 1 : stamps.count;
  for (int n = 0; n < count; ++n) {
    // The first failed write stops the loop, so the count is not updated after a partial save.
    const StampDefinition s = n == number ? changed : stamps.Read(n);
    if (!settings::WriteStampDefinition(stamps.file, stamps.printer, n, s)) return false;
  }
  return settings::WriteStampCount(stamps.file, stamps.printer, count);
}

// Starts from the stored or default definition and applies the assignments in order, a later one
// for the same field winning; any bad assignment fails before anything is written.
int RunSet(const StampOptions& o) {
  PrinterStamps stamps;
  std::string error;
  if (!CheckNumber(o, &error) || !OpenStamps(o.printer, &stamps, &error)) return Fail(error);
  StampDefinition s = stamps.Read(o.number);
  for (const std::string& a : o.assignments) {
    if (!Assign(s, a, &error)) return Fail(error);
  }
  if (!SaveStamps(stamps, o.number, s)) return Fail("cannot write " + Utf8(stamps.file));
  return 0;
}

// Changes only stampsel and the stampcheck bit in the private block of the printer's stored
// record, makes sure the chosen definition is stored when stamping is on, then stores the whole
// record.
int RunSelect(const StampOptions& o) {
  PrinterStamps stamps;
  std::string error;
  if (!CheckNumber(o, &error) || !OpenStamps(o.printer, &stamps, &error)) return Fail(error);
  std::vector<unsigned char> record;
  if (!PrinterSettings(stamps.printer, &record, &error)) return Fail(error);
  // The private block begins kPublicSize bytes into the record, and the stamp offsets are relative
  // to that.
  unsigned char* priv = record.data() + settings::kPublicSize;
  settings::SetI16(priv, settings::priv::kStampsel, static_cast<std::int16_t>(o.number));
  std::uint16_t options = settings::GetU16(priv, settings::priv::kPrintOptions);
  options = static_cast<std::uint16_t>(o.off ? options & ~settings::kOptStampcheck
                                             : options | settings::kOptStampcheck);
  settings::SetU16(priv, settings::priv::kPrintOptions, options);
  // With --off the number is still stored, but no definition is written for it.
  if (!o.off && !KeepStampForJobs(o.printer, o.number, &error)) return Fail(error);
  if (!platform::SetPrinterDevMode(stamps.printer, record)) {
    return Fail("cannot store the settings of " + Utf8(stamps.printer));
  }
  return 0;
}

constexpr char kFieldHelp[] =
    "FIELD=VALUE: stamp, dateStamp, textStamp, opaque, dateRed, textRed (1/0); name, text, "
    "textFont, dateFont (at most 32 characters; an empty font is the printer's font); "
    "datePosition, textPosition (0-6), dateLayout (0-13), dateSize (6-100), textSize "
    "(6-999), frame (0 none, 1 rectangle, 2 circle), density (0-100), angle (0-359), "
    "textColour, dateColour (0xRRGGBB)";

}  // namespace

// Checks the number itself because it is reached from outside this file without CheckNumber; when
// no value is stored for the number, it saves the stamps as the UI would so the job finds the key.
bool KeepStampForJobs(const std::string& printer, int number, std::string* error) {
  PrinterStamps stamps;
  if (number < 0 || number >= settings::kStampNumbers) {
    *error = "stamp numbers are 0 to 15";
    return false;
  }
  if (!OpenStamps(printer, &stamps, error)) return false;
  // The job reads the selected key: the UI has saved the stamps it showed.
  if (settings::ReadStampValue(stamps.file, stamps.printer, number).empty() &&
      !SaveStamps(stamps, number, stamps.Read(number))) {
    *error = "cannot write " + Utf8(stamps.file);
    return false;
  }
  return true;
}

// Every subcommand writes into the same shared options, and its callback records the action; the
// returned closure runs the matching action after parsing, or returns kExitUsage.
CommandRun SetupStampCommand(CLI::App& sub) {
  auto o = std::make_shared<StampOptions>();
  sub.require_subcommand(1);
  // Adds the same --printer option to each subcommand.
  auto printerOption = [o](CLI::App* c) {
    c->add_option("--printer", o->printer, "the printer (default: the bundled ZQ1)");
  };
  CLI::App* list = sub.add_subcommand("list", "list the stamp definitions");
  list->add_flag("--json", o->json, "output for programs");
  printerOption(list);
  list->callback([o] { o->action = "list"; });
  CLI::App* show = sub.add_subcommand("show", "show every field of a stamp definition");
  show->add_option("NUMBER", o->number, "stamp number 0-15")->required();
  show->add_flag("--json", o->json, "output for programs");
  printerOption(show);
  show->callback([o] { o->action = "show"; });
  CLI::App* set = sub.add_subcommand("set", "change fields of a stamp definition");
  set->add_option("NUMBER", o->number, "stamp number 0-15")->required();
  set->add_option("assignments", o->assignments, kFieldHelp)->required();
  printerOption(set);
  set->callback([o] { o->action = "set"; });
  CLI::App* select =
      sub.add_subcommand("select", "print the printer's jobs with a stamp (stampsel, stampcheck)");
  select->add_option("NUMBER", o->number, "stamp number 0-15")->required();
  select->add_flag("--off", o->off, "keep the number but print without stamps");
  printerOption(select);
  select->callback([o] { o->action = "select"; });
  return [o]() -> int {
    if (o->action == "list") return RunList(*o);
    if (o->action == "show") return RunShow(*o);
    if (o->action == "set") return RunSet(*o);
    if (o->action == "select") return RunSelect(*o);
    return kExitUsage;
  };
}

}  // namespace qx
