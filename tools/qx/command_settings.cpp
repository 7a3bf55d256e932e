// qx settings: make, show, change, merge, check and copy settings records kept
// in files (the raw bytes of the record), show the paper geometry a record
// gives a job, and save or recall a printer's settings file (".rst").
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/base/text.h"
#include "platform/platform.h"
#include "settings/byte_order.h"
#include "settings/device_info_file.h"
#include "settings/paper.h"
#include "settings/paper_geometry.h"
#include "settings/record_fields.h"
#include "settings/settings_defaults.h"
#include "settings/settings_record.h"
#include "settings/stamp_definition.h"
#include "tools/jobscript/record_assignment.h"
#include "tools/qx/byte_files.h"
#include "tools/qx/command.h"
#include "tools/qx/print_job.h"
#include "tools/qx/sheet_script.h"
#include "tools/qx/tool_description.h"
#include "tools/qx/ui_library.h"
#include "ui/files/settings_file.h"
#include "ui/files/settings_file_lists.h"

namespace qx {

namespace {

using nlohmann::ordered_json;
using settings::FieldType;
using settings::RecordField;
using settings::SettingsRecord;

// Options for every settings subcommand share this one struct; only the fields the chosen
// subcommand declares get filled, and the others keep these defaults, so size stays 220 unless
// copy is run with --size.
struct SettingsOptions {
  std::string file, source, desc, name, printer, output;
  std::vector<std::string> assignments;
  std::string script;
  std::string settings;
  int size = 220;
  bool json = false;
  bool clear = false;
};

// A record file: its public size and private size must account for every byte.
bool ReadRecordBytes(const std::string& file, std::vector<unsigned char>* bytes,
                     std::string* error) {
  if (!ReadByteFile(file, bytes, error)) return false;
  // 72 bytes is the least that reaches the two 16-bit size words at offsets 68 and 70; anything
  // shorter is refused before they are read.
  if (bytes->size() < 72) {
    *error = file + " is not a settings record (" + std::to_string(bytes->size()) + " bytes)";
    return false;
  }
  // Offsets 68 and 70 hold dmSize and dmDriverExtra of DEVMODEW, read through LoadU16 rather than
  // through a struct pointer.
  std::size_t size = settings::LoadU16(bytes->data() + 68);
  std::size_t extra = settings::LoadU16(bytes->data() + 70);
  // The two sizes must add up to the file length exactly: dmSize 220 with dmDriverExtra 2200 fits
  // a 2,420-byte file, while the same words in a 2,419-byte file fail.
  if (size < 72 || size + extra != bytes->size()) {
    *error = file + " is not a settings record: dmSize " + std::to_string(size) +
             " and dmDriverExtra " + std::to_string(extra) + " do not make its " +
             std::to_string(bytes->size()) + " bytes";
    return false;
  }
  return true;
}

// A whole 2,420-byte record of the driver.
bool ReadRecord(const std::string& file, SettingsRecord* record, std::string* error) {
  std::vector<unsigned char> bytes;
  if (!ReadRecordBytes(file, &bytes, error)) return false;
  // Beyond the byte count, dmSize must be exactly 220; a file whose 2,420 bytes split another way
  // between the public and private parts is still refused.
  if (bytes.size() != settings::kRecordSize || settings::LoadU16(bytes.data() + 68) != 220) {
    *error = file + " is not a 2,420-byte settings record of the driver (it has " +
             std::to_string(bytes.size()) + " bytes)";
    return false;
  }
  // Only after both checks are the bytes copied over the whole record, so a failed read leaves the
  // caller's record untouched.
  std::memcpy(record, bytes.data(), settings::kRecordSize);
  return true;
}

// Converts text in the system ANSI code page to UTF-8 via UTF-16; the first call only measures the
// wide length, and the second converts.
std::string AnsiToUtf8(const std::string& bytes) {
  if (bytes.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  // When the measuring call returns 0 or less, the wide string stays empty and the result is an
  // empty string instead of an error.
  std::u16string wide(static_cast<std::size_t>(n > 0 ? n : 0), u'\0');
  if (n > 0) {
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
  }
  return platform::WideToUtf8(wide);
}

// Lower-case hexadecimal, two digits per byte with the high nibble first, so the byte 0x3a becomes
// "3a".
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// Turns one field into a JSON value by its type: wide and ANSI texts become UTF-8 strings, raw
// fields hex strings, bit fields booleans, and every other type the number GetFieldValue returns.
ordered_json FieldJson(const unsigned char* record, const RecordField& f) {
  switch (f.type) {
    case FieldType::kWide:
      return platform::WideToUtf8(settings::GetFieldText(record, f));
    case FieldType::kAnsi:
      return AnsiToUtf8(settings::GetFieldAnsi(record, f));
    case FieldType::kRaw:
      return Hex(settings::GetFieldBytes(record, f));
    case FieldType::kBit16:
    case FieldType::kBit32:
      // Any non-zero value counts as true, so a stored 2 in a bit field shows as true.
      return settings::GetFieldValue(record, f) != 0;
    default:
      return settings::GetFieldValue(record, f);
  }
}

// Builds a nested object from the flat field table: ungrouped fields become top-level keys,
// grouped ones with a negative index become members of a sub-object, and indexed ones become
// elements of an array under the group name.
ordered_json RecordJson(const unsigned char* record) {
  ordered_json out = ordered_json::object();
  for (const RecordField& f : settings::RecordFields()) {
    ordered_json value = FieldJson(record, f);
    if (f.group.empty()) {
      out[f.name] = value;
    } else if (f.index < 0) {
      out[f.group][f.member] = value;
    } else {
      ordered_json& list = out[f.group];
      // The first indexed field of a group replaces whatever the key held with an array; the loop
      // below pads it with empty objects up to the index, so index 3 arriving first yields four
      // elements.
      if (!list.is_array()) list = ordered_json::array();
      while (list.size() <= static_cast<std::size_t>(f.index))
        list.push_back(ordered_json::object());
      // In the optionSel and customColors lists, a member named "value" is stored as the element
      // itself, giving a plain array of values instead of objects with one key.
      if (f.member == "value" && (f.group == "optionSel" || f.group == "customColors")) {
        list[static_cast<std::size_t>(f.index)] = value;
      } else {
        list[static_cast<std::size_t>(f.index)][f.member] = value;
      }
    }
  }
  return out;
}

// One line per field in table order, the name padded to 24 columns.
void PrintRecord(const unsigned char* record) {
  for (const RecordField& f : settings::RecordFields()) {
    ordered_json v = FieldJson(record, f);
    // Strings are printed without JSON quotes; numbers and booleans use their JSON text, so a bit
    // field prints as true or false.
    std::string text = v.is_string() ? v.get<std::string>() : v.dump();
    std::printf("%-24s %s\n", f.name.c_str(), text.c_str());
  }
}

// With json set, the geometry is stored under the title and nothing is printed; otherwise it is
// printed as three text lines.
void PrintGeometry(const char* title, const settings::PaperGeometry& g, ordered_json* json) {
  ordered_json j = {
      {"formName", platform::WideToUtf8(platform::WideView(g.formName, 32))},
      {"optionKeyword", std::string(g.optionKeyword, strnlen(g.optionKeyword, 32))},
      {"left", g.left},
      {"top", g.top},
      {"right", g.right},
      {"bottom", g.bottom},
      {"paperWidth", g.paperWidth},
      {"paperLength", g.paperLength},
      {"paperIndex", g.paperIndex},
      {"valid", g.valid != 0},
  };
  if (json) {
    (*json)[title] = j;
    return;
  }
  std::printf("%s: %s (option %s, %d)\n", title, j["formName"].get<std::string>().c_str(),
              j["optionKeyword"].get<std::string>().c_str(), g.paperIndex);
  // The millimetre sizes are the unit differences times 0.025: left 0 and right 8,000 give 200.0
  // mm.
  std::printf("  imageable area %d, %d to %d, %d plotter units (%.1f x %.1f mm)\n", g.left, g.top,
              g.right, g.bottom, (g.right - g.left) * 0.025, (g.bottom - g.top) * 0.025);
  std::printf("  paper %d x %d micrometres\n", g.paperWidth, g.paperLength);
}

// Context handed to the geometry code so its user-size callback can reach the device information
// file and the printer name.
struct UserSizeSource {
  std::u16string file, printer;
};

// Callback in the shape GeometryInputs expects; the void pointer must be the UserSizeSource the
// caller passed alongside it.
bool UserSize(void* context, int number, int* first, int* second) {
  auto* source = static_cast<UserSizeSource*>(context);
  // Without a printer name, no user size is ever found, so custom sizes resolve only when
  // --printer is given.
  return !source->printer.empty() &&
         settings::ReadUserSize(source->file, source->printer, number, first, second);
}

// The driver's defaults for an installed printer, as the spooler asks its
// settings library for them (a fresh parse of the printer's description).
int PrinterDefaults(const SettingsOptions& o) {
  std::u16string printer = platform::Utf8ToWide(o.printer);
  if (!platform::FindPrinter(printer)) return Fail("settings: no printer named " + o.printer);
  UiLibrary ui(printer);
  std::vector<unsigned char> record;
  // The record comes from the printer's own settings library and is written as it is, whatever its
  // size, without the 2,420-byte check the other commands make.
  if (!ui.DriverDefaults(&record)) {
    return Fail("settings: the driver gives no defaults for " + o.printer);
  }
  std::string error;
  if (!WriteByteFile(o.output, record.data(), record.size(), &error)) return Fail(error);
  return 0;
}

int RunDefaults(const SettingsOptions& o) {
  // Exactly one of --desc and --printer: both empty or both given compare equal and are refused.
  if (o.desc.empty() == o.printer.empty()) {
    return Fail("settings defaults: give either --desc or --printer");
  }
  if (!o.printer.empty()) return PrinterDefaults(o);
  LoadedDescription desc;
  std::string error;
  if (!LoadToolDescription(o.desc, true, &desc, &error)) return Fail(error);
  SettingsRecord record;
  std::u16string name = platform::Utf8ToWide(o.name);
  // An empty --name passes null instead of an empty string, leaving the device name to
  // SetDefaults.
  settings::SetDefaults(record, o.name.empty() ? nullptr : name.c_str(), desc.View());
  if (!WriteByteFile(o.output, &record, sizeof record, &error)) return Fail(error);
  return 0;
}

// Shows a record of any public size by first copying it into a zeroed buffer laid out like the
// driver's own record.
int RunShow(const SettingsOptions& o) {
  std::vector<unsigned char> bytes;
  std::string error;
  if (!ReadRecordBytes(o.file, &bytes, &error)) return Fail(error);
  // Show any size aligned to the driver's layout; members a short record lacks read 0.
  std::vector<unsigned char> aligned(settings::kRecordSize, 0);
  // The buffer is marked as a 220-byte public part before the copy, so CopyRecordSized has a
  // full-size target to fill.
  auto* target = reinterpret_cast<DEVMODEW*>(aligned.data());
  target->dmSize = 220;
  // The private part is kept only when the source's dmDriverExtra is exactly 2200; any other
  // amount is left out and its members show as 0.
  target->dmDriverExtra = settings::LoadU16(bytes.data() + 70) == 2200 ? 2200 : 0;
  target->dmSpecVersion = 0x401;
  if (settings::CopyRecordSized(reinterpret_cast<DEVMODEW*>(bytes.data()), target) < 0) {
    return Fail(o.file + " has a public size the driver cannot read");
  }
  // The four size and version words at 64 to 70 are then copied from the file itself, so show
  // reports the file's own dmSpecVersion, dmDriverVersion, dmSize and dmDriverExtra, not the
  // values set above for the copy.
  settings::StoreU16(aligned.data() + 64, settings::LoadU16(bytes.data() + 64));
  settings::StoreU16(aligned.data() + 66, settings::LoadU16(bytes.data() + 66));
  settings::StoreU16(aligned.data() + 68, settings::LoadU16(bytes.data() + 68));
  settings::StoreU16(aligned.data() + 70, settings::LoadU16(bytes.data() + 70));
  if (o.json) {
    std::printf("%s\n", RecordJson(aligned.data()).dump(2).c_str());
  } else {
    PrintRecord(aligned.data());
  }
  return 0;
}

// Assignments are applied in command-line order, so a name given twice ends with its last value;
// the first failing assignment stops the command and nothing is written.
int RunSet(const SettingsOptions& o) {
  SettingsRecord record;
  std::string error;
  if (!ReadRecord(o.file, &record, &error)) return Fail(error);
  for (const std::string& a : o.assignments) {
    if (!jobscript::AssignRecordMember(reinterpret_cast<unsigned char*>(&record), a, &error)) {
      return Fail(error);
    }
  }
  if (!WriteByteFile(o.output, &record, sizeof record, &error)) return Fail(error);
  return 0;
}

int RunMerge(const SettingsOptions& o) {
  LoadedDescription desc;
  SettingsRecord target;
  std::vector<unsigned char> source;
  std::string error;
  // The three loads share one error string; the first that fails short-circuits the rest, and its
  // message is reported.
  if (!ReadRecord(o.file, &target, &error) || !ReadRecordBytes(o.source, &source, &error) ||
      !LoadToolDescription(o.desc, true, &desc, &error)) {
    return Fail(error);
  }
  // The target must be a full driver record, while the source may be any size that passed
  // ReadRecordBytes.
  if (!settings::MergeRecord(target, reinterpret_cast<DEVMODEW*>(source.data()), desc.View())) {
    return Fail("not enough memory to merge the records");
  }
  // After merging, the paper selection is checked against the description before the target is
  // written.
  settings::CheckPaper(target, desc.View());
  if (!WriteByteFile(o.output, &target, sizeof target, &error)) return Fail(error);
  return 0;
}

int RunCheck(const SettingsOptions& o) {
  SettingsRecord record;
  std::string error;
  if (!ReadRecord(o.file, &record, &error)) return Fail(error);
  const char* failure = settings::FirstPrivateCheckFailure(record.priv);
  // An empty failure text means the private block passed every check.
  if (*failure != 0) {
    std::printf("invalid: %s\n", failure);
    return kExitFailure;
  }
  std::printf("valid\n");
  return 0;
}

int RunCopy(const SettingsOptions& o) {
  std::vector<unsigned char> source;
  std::string error;
  if (!ReadRecordBytes(o.file, &source, &error)) return Fail(error);
  // The size is checked only after the source has been read, so an unreadable source is reported
  // first.
  if (o.size != 188 && o.size != 212 && o.size != 220) return Fail("--size takes 188, 212 or 220");
  // The private part keeps its source length; only the public part changes size, so --size 188
  // with 2,200 private bytes gives a 2,388-byte copy.
  WORD extra = settings::LoadU16(source.data() + 70);
  std::vector<unsigned char> target(static_cast<std::size_t>(o.size) + extra, 0);
  settings::StoreU16(target.data() + 66, settings::LoadU16(source.data() + 66));
  // dmDriverVersion, the requested dmSize and dmDriverExtra are set in the zeroed target before
  // CopyRecordSized runs.
  settings::StoreU16(target.data() + 68, static_cast<std::uint16_t>(o.size));
  settings::StoreU16(target.data() + 70, extra);
  int copied = settings::CopyRecordSized(reinterpret_cast<DEVMODEW*>(source.data()),
                                         reinterpret_cast<DEVMODEW*>(target.data()));
  if (copied < 0) return Fail(o.file + " has a public size the driver cannot copy");
  if (!WriteByteFile(o.output, target.data(), target.size(), &error)) return Fail(error);
  return 0;
}

// Resolves the paper a record selects into two geometries, logical and fed, using the description
// and, with --printer, that printer's user sizes.
int RunGeometry(const SettingsOptions& o) {
  LoadedDescription desc;
  SettingsRecord record;
  std::string error;
  if (!ReadRecord(o.file, &record, &error) || !LoadToolDescription(o.desc, true, &desc, &error)) {
    return Fail(error);
  }
  // The user sizes come from the device information file path returned for false, and from the
  // printer given by --printer.
  UserSizeSource users{settings::DeviceInfoFilePath(false), platform::Utf8ToWide(o.printer)};
  // The record's print quality is passed along with the user-size callback and its context.
  settings::GeometryInputs inputs{record.pub.dmPrintQuality, &UserSize, &users};
  settings::PaperGeometry logical, fed;
  if (!settings::ComputePaperGeometry(record, desc.View(), inputs, logical, fed)) {
    return Fail("the description offers no paper size for this record");
  }
  ordered_json json;
  // Both geometries go into the same JSON object when --json is given, and that object is printed
  // once after the second.
  PrintGeometry("logical", logical, o.json ? &json : nullptr);
  PrintGeometry("fed", fed, o.json ? &json : nullptr);
  if (o.json) std::printf("%s\n", json.dump(2).c_str());
  return 0;
}

// The printer a record was made for: its dmDeviceName.
std::string RecordPrinter(const SettingsRecord& record) {
  // dmDeviceName is read as at most 32 UTF-16 units.
  return platform::WideToUtf8(platform::WideView(record.pub.dmDeviceName, 32));
}

// A script given inline, or "@FILE".
bool ScriptText(const std::string& option, std::string* text, std::string* error) {
  // Text not starting with "@", including an empty option, is the script itself; otherwise the
  // rest names a file whose bytes are read as the script.
  if (option.empty() || option[0] != '@') {
    *text = option;
    return true;
  }
  std::vector<unsigned char> bytes;
  if (!ReadByteFile(option.substr(1), &bytes, error)) return false;
  text->assign(bytes.begin(), bytes.end());
  return true;
}

// Runs the printer's document sheet headlessly on the record and writes what
// OK leaves in it.
int RunEdit(const SettingsOptions& o) {
  std::string error, text;
  SettingsRecord input{};
  // With no record file, the sheet starts without an input record and the in-buffer mode flag is
  // left off below.
  bool haveInput = !o.file.empty();
  if (haveInput && !ReadRecord(o.file, &input, &error)) return Fail(error);
  // The printer comes from --printer first, then from the record's dmDeviceName; with neither, the
  // command fails.
  std::string printerName = !o.printer.empty() ? o.printer : haveInput ? RecordPrinter(input) : "";
  if (printerName.empty()) return Fail("settings edit: give a record file or --printer");
  std::u16string printer = platform::Utf8ToWide(printerName);
  if (!platform::FindPrinter(printer))
    return Fail("settings edit: no printer named " + printerName);
  // Without -o, the result overwrites the input record file.
  std::string output = !o.output.empty() ? o.output : o.file;
  if (output.empty()) return Fail("settings edit: give -o with --printer");
  SheetScriptText script;
  if (!ScriptText(o.script, &text, &error) || !ParseSheetScript(text, &script, &error)) {
    return Fail("settings edit: " + error);
  }
  UiLibrary ui(printer);
  if (!ui.Loaded()) return Fail("settings edit: the printer's settings library cannot be loaded");
  int failures = 0;
  // The script is queued before the sheet opens so the headless platform can play it; failures
  // counts actions that did not apply.
  QueueSheetScript(script, &failures);
  SettingsRecord result{};
  // These values are the DocumentProperties mode flags for prompting, writing the out buffer and
  // reading the in buffer.
  constexpr DWORD kPrompt = 0x4, kOutBuffer = 0x2, kInBuffer = 0x8;
  LONG answer = ui.DocumentProperties(&result.pub, haveInput ? &input.pub : nullptr,
                                      kPrompt | kOutBuffer | (haveInput ? kInBuffer : 0));
  // Queued scripts are cleared whatever the sheet returned, before the result is examined.
  platform::headless::ClearScripts();
  if (answer < 0) return Fail("settings edit: the sheet could not be shown");
  // Only 1 counts as OK; any other non-negative answer is reported as cancelled and nothing is
  // written.
  if (answer != 1) {
    std::printf("cancelled\n");
    return kExitFailure;
  }
  if (!WriteByteFile(output, &result, sizeof result, &error)) return Fail(error);
  std::printf("ok\n");
  // A record that was written still ends with a failure exit when any script action failed.
  return failures ? kExitFailure : 0;
}

// An installed printer with its description, its stamps and user sizes as the
// settings UI keeps them in its section of the device information file.
struct FilePrinter {
  std::u16string name;
  std::u16string iniFile;
  LoadedDescription desc;
};

// Fills the printer's name as the system reports it, the device information file path and the
// description loaded from the driver's data file.
bool OpenFilePrinter(const std::string& name, FilePrinter* p, std::string* error) {
  std::optional<platform::PrinterRecord> record = platform::FindPrinter(platform::Utf8ToWide(name));
  if (!record) {
    *error = "settings: no printer named " + name;
    return false;
  }
  p->name = record->name;
  p->iniFile = settings::DeviceInfoFilePath(true);
  return LoadToolDescription(platform::NativePath(record->driver.dataFile), true, &p->desc, error);
}

// Writes a printer's settings file from a record (default: the printer's
// defaults) and the printer's stamps and user sizes.
int RunSave(const SettingsOptions& o) {
  FilePrinter p;
  std::string error;
  if (!OpenFilePrinter(o.printer, &p, &error)) return Fail(error);
  ui::SettingsFileData data;
  if (!o.settings.empty()) {
    if (!ReadRecord(o.settings, &data.record, &error)) return Fail(error);
  } else {
    settings::SetDefaults(data.record, p.name.c_str(), p.desc.View());
  }
  // The file names the printer it is saved for.
  std::memset(data.record.pub.dmDeviceName, 0, sizeof data.record.pub.dmDeviceName);
  // At most 31 UTF-16 units are copied into the zeroed name, so the 32nd stays zero; a 40-unit
  // name is cut to its first 31.
  std::memcpy(data.record.pub.dmDeviceName, p.name.data(),
              std::min<std::size_t>(p.name.size(), 31) * sizeof(char16_t));
  // The printer's stamps and user sizes are loaded into data so the settings file carries them
  // with the record.
  ui::LoadPrinterLists(p.iniFile, p.name, p.desc.View(), &data);
  std::u16string path = platform::Utf8ToWide(o.file);
  // Any existing file is deleted first; the result of the delete is ignored, so a missing file
  // does not stop the save.
  DeleteFileW(path.c_str());
  if (!ui::SaveSettingsFile(data, p.desc.View(), path)) {
    return Fail("settings save: " + o.file + " cannot be written");
  }
  // The saved file is remembered for the printer only after it has been written.
  if (!ui::RememberSettingsFile(p.name, path))
    return Fail("settings save: the ini file cannot be written");
  std::printf("ok\n");
  return 0;
}

// Reads a printer's settings file into a record and the printer's stamps and
// user sizes.
// The current user's own default settings of a printer: stored from a record
// file (--settings), removed (--clear), or written to a file (-o).
int RunUser(const SettingsOptions& o) {
  // Exactly one action: bool and int arithmetic counts the given options, so --clear with -o
  // counts 2 and is refused.
  if (int given = !o.settings.empty() + o.clear + !o.output.empty(); given != 1) {
    return Fail("settings user: give one of --settings, --clear and -o");
  }
  std::u16string printer = platform::Utf8ToWide(o.printer);
  if (!platform::FindPrinter(printer)) return Fail("settings user: no printer named " + o.printer);
  std::string error;
  std::vector<unsigned char> bytes;
  // Writing out returns early, so the store below runs only for --settings or --clear.
  if (!o.output.empty()) {
    if (!UserSettings(printer, &bytes)) {
      return Fail("settings user: you have no settings of your own for " + o.printer);
    }
    if (!WriteByteFile(o.output, bytes.data(), bytes.size(), &error)) return Fail(error);
    return 0;
  }
  // With --clear, bytes stays empty, and that empty vector is what StoreUserSettings receives.
  if (!o.settings.empty()) {
    SettingsRecord record;
    if (!ReadRecord(o.settings, &record, &error)) return Fail(error);
    const auto* first = reinterpret_cast<const unsigned char*>(&record);
    bytes.assign(first, first + sizeof record);
  }
  if (!StoreUserSettings(printer, bytes, &error)) return Fail("settings user: " + error);
  std::printf("ok\n");
  return 0;
}

int RunRecall(const SettingsOptions& o) {
  FilePrinter p;
  std::string error;
  if (!OpenFilePrinter(o.printer, &p, &error)) return Fail(error);
  ui::SettingsFileData data;
  // data starts from the printer's defaults and its current lists before the file is read into it.
  settings::SetDefaults(data.record, p.name.c_str(), p.desc.View());
  ui::LoadPrinterLists(p.iniFile, p.name, p.desc.View(), &data);
  std::u16string path = platform::Utf8ToWide(o.file);
  // Every RecallResult value is handled; only kRecalled continues to writing the record.
  switch (ui::ReadSettingsFile(data, p.desc.View(), p.name, path)) {
    case ui::RecallResult::kMissing:
      return Fail("settings recall: no file " + o.file);
    case ui::RecallResult::kRefused:
      return Fail("settings recall: " + o.file + " is not a settings file of this driver for " +
                  o.printer);
    case ui::RecallResult::kRecalled:
      break;
  }
  if (!WriteByteFile(o.output, &data.record, sizeof data.record, &error)) return Fail(error);
  // The lists read from the file are stored back and the file remembered only after the record has
  // been written.
  if (!ui::StorePrinterLists(p.iniFile, p.name, data) || !ui::RememberSettingsFile(p.name, path)) {
    return Fail("settings recall: the ini file cannot be written");
  }
  std::printf("ok\n");
  return 0;
}

}  // namespace

// Registers one subcommand per action, all sharing one options object; the function returned runs
// whichever action CLI parsing selected.
CommandRun SetupSettingsCommand(CLI::App& sub) {
  auto o = std::make_shared<SettingsOptions>();
  // The chosen runner is held behind a shared pointer so the subcommand callbacks and the returned
  // function see the same slot.
  auto run = std::make_shared<int (*)(const SettingsOptions&)>(nullptr);
  sub.require_subcommand(1);
  // Each subcommand's callback only records which Run function to call; the work happens when the
  // returned function is called after parsing.
  auto on = [run](int (*f)(const SettingsOptions&)) { return [run, f] { *run = f; }; };

  CLI::App* defaults = sub.add_subcommand(
      "defaults", "write the default record of a description or of an installed printer");
  defaults->add_option("--desc", o->desc, "printer description file");
  defaults->add_option("--name", o->name, "with --desc: printer name stored in dmDeviceName");
  defaults->add_option("--printer", o->printer,
                       "an installed printer: the driver's own defaults for it (dmDeviceName "
                       "is the driver's name)");
  defaults->add_option("-o,--output", o->output, "record file to write")->required();
  defaults->callback(on(RunDefaults));

  CLI::App* show = sub.add_subcommand("show", "show every member of a record");
  show->add_option("file", o->file, "record file")->required();
  show->add_flag("--json", o->json, "print the members as JSON");
  show->callback(on(RunShow));

  CLI::App* set = sub.add_subcommand("set", "change members of a record by name");
  set->add_option("file", o->file, "record file")->required();
  set->add_option("assignments", o->assignments,
                  "NAME=VALUE: numbers in decimal or 0x hexadecimal, bits as 0/1 or "
                  "true/false, texts as they are, opaque members as hexadecimal bytes")
      ->required();
  set->add_option("-o,--output", o->output, "record file to write")->required();
  set->callback(on(RunSet));

  CLI::App* merge = sub.add_subcommand("merge", "merge a source record into a target record");
  merge->add_option("target", o->file, "record the source is merged into")->required();
  merge->add_option("source", o->source, "record of any public size")->required();
  merge->add_option("--desc", o->desc, "printer description file")->required();
  merge->add_option("-o,--output", o->output, "record file to write")->required();
  merge->callback(on(RunMerge));

  CLI::App* check = sub.add_subcommand("check", "check the private block of a record");
  check->add_option("file", o->file, "record file")->required();
  check->callback(on(RunCheck));

  CLI::App* copy = sub.add_subcommand("copy", "copy a record into another public size");
  copy->add_option("source", o->file, "record file")->required();
  copy->add_option("--size", o->size, "public size of the copy: 188, 212 or 220")->required();
  copy->add_option("-o,--output", o->output, "record file to write")->required();
  copy->callback(on(RunCopy));

  CLI::App* geometry = sub.add_subcommand("geometry", "show the paper geometry of a record");
  geometry->add_option("file", o->file, "record file")->required();
  geometry->add_option("--desc", o->desc, "printer description file")->required();
  geometry->add_option("--printer", o->printer, "printer whose user sizes are used");
  geometry->add_flag("--json", o->json, "print the geometry as JSON");
  geometry->callback(on(RunGeometry));

  CLI::App* edit = sub.add_subcommand(
      "edit", "work the printer's document sheet from a script and write the record OK leaves");
  edit->add_option("file", o->file, "record file to start from (and to write without -o)");
  edit->add_option("--printer", o->printer,
                   "installed printer (default: the printer the record names)");
  edit->add_option("--script", o->script,
                   "actions, one per line or separated by ';', or @FILE: page N, type ID TEXT, "
                   "click ID, select ID N, choose ID TEXT, show ID, apply, ok, cancel, and "
                   "dialog ... end around the actions of a sub-dialog (press ID ends it)")
      ->required();
  edit->add_option("-o,--output", o->output, "record file to write");
  edit->callback(on(RunEdit));

  CLI::App* save = sub.add_subcommand("save", "save a printer's settings file (.rst)");
  save->add_option("file", o->file, "settings file to write")->required();
  save->add_option("--printer", o->printer, "installed printer")->required();
  save->add_option("--settings", o->settings, "record file (default: the printer's defaults)");
  save->callback(on(RunSave));

  CLI::App* recall = sub.add_subcommand("recall", "recall a printer's settings file (.rst)");
  recall->add_option("file", o->file, "settings file to read")->required();
  recall->add_option("--printer", o->printer, "installed printer")->required();
  recall->add_option("-o,--output", o->output, "record file to write")->required();
  recall->callback(on(RunRecall));

  CLI::App* user = sub.add_subcommand(
      "user", "store, remove or write out your own default settings of a printer");
  user->add_option("--printer", o->printer, "installed printer")->required();
  user->add_option("--settings", o->settings, "record file to store as your settings");
  user->add_flag("--clear", o->clear, "remove your settings: jobs use the printer's again");
  user->add_option("-o,--output", o->output, "record file to write your settings to");
  user->callback(on(RunUser));

  // With no runner recorded, the usage exit code is returned instead of calling a null function.
  return [o, run] { return *run ? (*run)(*o) : kExitUsage; };
}

}  // namespace qx
