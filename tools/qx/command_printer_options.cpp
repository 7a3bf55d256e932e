// qx printer options: the device's installed options and trays, shown and
// changed as the printer's option configuration does, through the driver's
// device information store.
#include "tools/qx/command_printer_options.h"

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/files/paths.h"
#include "platform/platform.h"
#include "platform/spooler/spooler.h"
#include "settings/record_fields.h"
#include "settings/settings_defaults.h"
#include "settings/settings_record.h"
#include "tools/qx/command.h"
#include "tools/qx/tool_description.h"
#include "ui/host/device_info_store.h"

namespace qx {
namespace {

using platform::Utf8ToWide;
using platform::WideToUtf8;

// Owns the spooler handle opened in PrinterOptionsCommand and closes it on every later return, the
// Fail returns included; a handle left null is not closed.
struct PrinterHandle {
  HANDLE handle = nullptr;
  ~PrinterHandle() {
    if (handle) ClosePrinter(handle);
  }
};

// Before the device was ever asked, the options and trays are the
// description's own, as a new settings record lists them.
ui::DeviceInfo RecordInfo(const std::u16string& printer, const settings::Description& d,
                          const ui::DeviceInfoPlace& place) {
  // SetDefaults fills a whole settings record for this printer name from the description; only its
  // priv part becomes the device information for this place.
  auto record = std::make_unique<settings::SettingsRecord>();
  settings::SetDefaults(*record, printer.c_str(), d);
  return ui::RecordDeviceInfo(place, record->priv);
}

// The summary lines of the Initial settings page, one per line.
std::vector<std::string> SummaryLines(const settings::Description& d, const ui::DeviceInfo& info) {
  // Lines are cut at each CRLF: "A\r\nB" gives "A" (end 1, next start 3), then "B" (no CRLF left,
  // so end is the size, 4); a trailing CRLF adds no empty line, and empty text gives no lines.
  std::string text = WideToUtf8(ui::InitialSettingsSummary(d, info));
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Any source other than the INI file is labelled as the printer data.
const char* SourceName(ui::DeviceInfoSource source) {
  return source == ui::DeviceInfoSource::kIniFile ? "qxw4gl.ini" : "printer data";
}

void Print(const ui::DeviceInfoPlace& place, const settings::Description& d,
           const ui::DeviceInfo& info, ui::DeviceInfoSource source, bool json) {
  // Keys come in the store's list order; the text form prints them in that order, while the JSON
  // object, a std::map in nlohmann::json, orders them by name and keeps one value per key.
  ui::DeviceInfoKeys keys = ui::DeviceInfoKeyList(place, info);
  std::vector<std::string> summary = SummaryLines(d, info);
  if (json) {
    nlohmann::json j;
    j["source"] = SourceName(source);
    j["keys"] = nlohmann::json::object();
    for (const auto& [key, value] : keys) j["keys"][WideToUtf8(key)] = WideToUtf8(value);
    j["summary"] = summary;
    std::printf("%s\n", j.dump(2).c_str());
    return;
  }
  std::printf("# from %s\n", SourceName(source));
  for (const auto& [key, value] : keys)
    std::printf("%s=%s\n", WideToUtf8(key).c_str(), WideToUtf8(value).c_str());
  std::printf("# as the Initial settings page shows it\n");
  for (const std::string& line : summary) std::printf("%s\n", line.c_str());
}

// An option's name with 0 or 1 sets its installed flag; other keys are keys of
// the store's INI form.
bool SplitChanges(const std::vector<std::string>& assignments, ui::DeviceInfo* info,
                  ui::DeviceInfoKeys* changes, std::string* why) {
  // Assignments are taken in order and the first bad one ends the loop; option flags already
  // flipped stay flipped in *info, but the caller then fails before anything is saved.
  for (const std::string& assignment : assignments) {
    std::size_t equals = assignment.find('=');
    // A missing "=" or an empty key such as "=1" is refused here; an empty value is not.
    if (equals == std::string::npos || equals == 0) {
      *why = "not KEY=VALUE: " + assignment;
      return false;
    }
    // Only the first "=" splits, so "InTrayData0=1,91,1" keeps "1,91,1" whole as the value.
    std::u16string key = Utf8ToWide(assignment.substr(0, equals));
    std::u16string value = Utf8ToWide(assignment.substr(equals + 1));
    // Names match exactly, case included, and the first option with that name is the one changed.
    auto option = std::find_if(info->options.begin(), info->options.end(),
                               [&](const ui::DeviceOption& o) { return o.name == key; });
    if (option == info->options.end()) {
      // Keys naming no option pass on unchecked; ApplyDeviceInfoKeys decides whether this printer
      // takes them.
      changes->emplace_back(key, value);
    } else if (value == u"0" || value == u"1") {
      option->installed = value == u"1" ? 1 : 0;
    } else {
      *why = "an option is installed (1) or not (0): " + assignment;
      return false;
    }
  }
  return true;
}

// Only INI keys count here, not installed flags; the result seeds the notice flag handed to
// SaveDeviceInfo.
bool ChangesTrays(const ui::DeviceInfoKeys& changes) {
  for (const auto& [key, value] : changes) {
    if (key == u"InputTray" || key == u"OutputTray") return true;
  }
  return false;
}

}  // namespace

int PrinterOptionsCommand(const std::string& printer, const std::vector<std::string>& words,
                          bool json) {
  std::vector<std::string> assignments = words;
  // No words means show; otherwise the first word must be "set" and at least one assignment must
  // follow, so a bare "set" also gets the usage line.
  if (!assignments.empty()) {
    if (assignments.front() != "set" || assignments.size() == 1)
      return Fail("printer options: NAME [set KEY=VALUE...]");
    assignments.erase(assignments.begin());
  }
  std::u16string name = Utf8ToWide(printer);
  std::optional<platform::PrinterRecord> p = platform::FindPrinter(name);
  if (!p) return Fail("printer options: no printer named " + printer);
  LoadedDescription desc;
  std::string why;
  if (!LoadToolDescription(platform::NativePath(p->driver.dataFile), true, &desc, &why))
    return Fail("printer options: " + why);
  PrinterHandle h;
  if (!OpenPrinterW(p->name.c_str(), &h.handle, nullptr))
    return Fail("printer options: cannot open " + printer);
  settings::Description d = desc.View();
  ui::DeviceInfoPlace place = ui::DeviceInfoPlaceOf(h.handle, d);
  // Starts from the description's defaults, then ReadDeviceInfo fills in what is stored and
  // returns where it read it from.
  ui::DeviceInfo info = RecordInfo(p->name, d, place);
  ui::DeviceInfoSource source = ui::ReadDeviceInfo(place, &info);
  if (assignments.empty()) {
    Print(place, d, info, source, json);
    return 0;
  }
  ui::DeviceInfoKeys changes;
  // Installed flags change in info here and the other keys are applied next; either failure
  // returns before SaveDeviceInfo, so nothing is stored.
  if (!SplitChanges(assignments, &info, &changes, &why)) return Fail("printer options: " + why);
  std::u16string rejected;
  if (!ui::ApplyDeviceInfoKeys(place, changes, &info, &rejected))
    return Fail("printer options: cannot take " + WideToUtf8(rejected) + " for this printer");
  bool notice = ChangesTrays(changes);
  // Where the save landed decides the message: printer data, the INI file when the user may not
  // change the printer, or neither, which falls through to the failure below.
  switch (ui::SaveDeviceInfo(place, info, &notice, true)) {
    case ui::DeviceInfoSaved::kPrinterData:
      std::printf("saved into the printer data\n");
      return 0;
    case ui::DeviceInfoSaved::kIniFile:
      std::printf("saved into %s (the user may not change the printer)\n",
                  WideToUtf8(place.iniFile).c_str());
      return 0;
    case ui::DeviceInfoSaved::kNotSaved:
      break;
  }
  std::fprintf(stderr, "qx: printer options: the user may not change the printer's data\n");
  return kExitFailure;
}

}  // namespace qx
