// The device information store: what the printer reported about its installed
// options and trays, kept in the spooler's printer data (writable by
// administrators) or, for a user who may not change the printer, in the
// printer's section of qxw4gl.ini. Every key and value of the store is read and
// written here, by name, with its bounds: both places are outside input.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "settings/description.h"

namespace ui {

constexpr std::size_t kMaxDeviceOptions = 10;
constexpr std::size_t kMaxInputTrays = 10;
constexpr std::size_t kMaxUserSizes = 10;
// Printer data sizes of the texts, in bytes (UTF-16 with a terminator).
constexpr std::size_t kModelNameBytes = 128;
constexpr std::size_t kVersionBytes = 32;
// Device-option names are keywords of at most 9 characters.
constexpr std::size_t kDeviceOptionNameChars = 9;

// One entry of the device-option table.
struct DeviceOption {
  std::u16string name;
  std::int32_t type = 0;
  std::int32_t priority = 0;
  std::int32_t installed = 0;
  bool operator==(const DeviceOption&) const = default;
};

// One input tray as the device reports it: its number, the device's paper code
// of the paper loaded and whether paper is loaded.
struct InputTrayData {
  std::array<std::int32_t, 3> values{};
  bool operator==(const InputTrayData&) const = default;
};

struct DeviceInfo {
  // Printers whose options are trays (PrinterFunction 0x1000000).
  std::uint16_t colorType = 0;
  std::uint16_t inputTray = 0;
  std::uint16_t outputTray = 0;
  std::u16string modelName;
  // Other printers.
  std::vector<DeviceOption> options;
  std::uint16_t fontCard = 0;
  // Roll printers (PrinterType 3): the roles of the four paper sources.
  std::array<std::int16_t, 4> roles{};
  std::vector<InputTrayData> trays;
  std::u16string systemVersion;
  std::u16string kxgl2Version;
  // State of the last exchange with the device (PrinterFunction 0x8).
  std::uint16_t bidiHistory = 0;
  bool operator==(const DeviceInfo&) const = default;
};

// Where a printer's device information goes and which forms it takes.
struct DeviceInfoPlace {
  HANDLE printer = nullptr;
  std::u16string section;  // the printer's section of qxw4gl.ini
  std::u16string iniFile;  // qxw4gl.ini at its usual location
  std::u16string bidiLibrary = u"MC00C150.dll";
  std::uint32_t printerFunction = 0;
  std::uint32_t printerType = 0;
  bool local = true;  // the printer has no server name
  DWORD majorVersion = 0;
};
constexpr std::uint32_t kFunctionBidi = 0x8;
constexpr std::uint32_t kFunctionTrays = 0x1000000;

// The place of a printer opened with `printer`, described by `d`; its section
// is the printer's name, or `deviceName` (the settings record's device name)
// when the printer's information cannot be read.
DeviceInfoPlace DeviceInfoPlaceOf(HANDLE printer, const settings::Description& d,
                                  std::u16string_view deviceName = {});

// The INI form: numbers in decimal, an option as "name,type,priority,flag", a
// tray as three numbers. Reading leaves a missing or malformed key's field as
// it was; counts above 10 are cut to 10.
using DeviceInfoKeys = std::vector<std::pair<std::u16string, std::u16string>>;
// The keys of the INI form of `info`, in the order they are written.
DeviceInfoKeys DeviceInfoKeyList(const DeviceInfoPlace& place, const DeviceInfo& info);
void WriteDeviceInfoKeys(const DeviceInfoPlace& place, const DeviceInfo& info);
// Takes changed keys of the INI form into `info` through the same readers (as
// the printer's pages change single values). False, with the first key that was
// not taken as given in `*rejected` and `info` unchanged, when a key is not one
// of this printer class or its value cannot be read.
[[nodiscard]] bool ApplyDeviceInfoKeys(const DeviceInfoPlace& place, const DeviceInfoKeys& changes,
                                       DeviceInfo* info, std::u16string* rejected);
// False when the section has no "BidiHistoryData" (the keys are not there).
[[nodiscard]] bool ReadDeviceInfoKeys(const DeviceInfoPlace& place, DeviceInfo* info);
void DeleteDeviceInfoKeys(const DeviceInfoPlace& place);

// The printer data form (binary values). Writing is false when one value could
// not be written; reading leaves a missing value's field as it was.
[[nodiscard]] bool WriteDeviceInfoData(const DeviceInfoPlace& place, const DeviceInfo& info);
void ReadDeviceInfoData(const DeviceInfoPlace& place, DeviceInfo* info);

enum class DeviceInfoSaved { kPrinterData, kIniFile, kNotSaved };
// Saves the device information after it was read from the device or changed on
// the printer's pages: the option notice ("OptionMessage" "1" when
// `*optionNotice`, which is cleared), the printer data of this printer class,
// "BidiHistoryData" with the fall-back into qxw4gl.ini when a user may not
// change the printer data (and the INI copy deleted when the user may), and the
// printer published again when `changed`.
DeviceInfoSaved SaveDeviceInfo(const DeviceInfoPlace& place, const DeviceInfo& info,
                               bool* optionNotice, bool changed);

enum class DeviceInfoSource { kIniFile, kPrinterData };
// The device information for the pages: from qxw4gl.ini (PrinterFunction 0x8,
// when its keys are there), else from the printer data.
DeviceInfoSource ReadDeviceInfo(const DeviceInfoPlace& place, DeviceInfo* info);

// Whether the property sheet reads the stored device information when it opens:
// when the printer's bidirectional support is off (attribute 0x800 clear in
// `attributes`) or an exchange with the device already happened
// ("BidiHistoryData" non-zero in qxw4gl.ini, or else in the printer data).
bool SheetReadsStoredDeviceInfo(const DeviceInfoPlace& place, DWORD attributes);

// The export of the device-information library that answers one key of the
// store in its INI form for the named printer: the characters written (without
// terminator, at most `size` - 1), 0 when the device does not know the key.
using DeviceValueQuery = DWORD (*)(LPCWSTR printer, LPCWSTR key, LPWSTR value, DWORD size);
constexpr char kDeviceValueExport[] = "GetDeviceInformationValueW";
// The device-information button of the Initial settings page: asks the
// device-information library of `place` for the device information. False, and
// `info` unchanged, when the library or its export is absent or it answers no
// key; otherwise "BidiHistoryData" becomes 1.
[[nodiscard]] bool QueryDeviceInfo(const DeviceInfoPlace& place, DeviceInfo* info);

// The papers loaded in the device's trays by the paper codes they report, each
// name once, in the order A0 to A6, B1 to B6.
std::vector<std::u16string> LoadedPaperNames(const DeviceInfo& info);

// A user-defined paper size "USER1" to "USER10": "source,first,second,name".
struct UserSize {
  int source = 0;
  int first = 0;  // millimetres, 0 to 32767
  int second = 0;
  std::u16string name;  // at most 32 characters
  bool operator==(const UserSize&) const = default;
};
// The source number a new user size takes: the number of the first InputSlot
// option whose tray name is "手差しﾄﾚｲ", else 0.
int DefaultUserSizeSource(const settings::Description& d);
// Size `n` (from 0) of the built-in table that stands where nothing is
// registered: "不定形ｻｲｽﾞ1" to "不定形ｻｲｽﾞ10", 200 mm square, 500 mm on roll
// printers, fed from the manual tray.
UserSize BuiltInUserSize(const settings::Description& d, std::size_t n);
// A user size as its text "source,first,second,name" (the form of "USER1" and
// of a settings file's "freeuser1"), and back: a source that cannot be read
// takes `defaultSource`, a dimension that cannot be read is 0.
UserSize ParseUserSize(std::u16string_view text, int defaultSource);
std::u16string UserSizeText(const UserSize& size);
// Reads "USER1" on and stops at the first missing key; a source that cannot be
// read takes `defaultSource`, a dimension that cannot be read is 0 (the paper
// geometry gives such a size the printer's first free size).
std::vector<UserSize> ReadUserSizes(const std::u16string& file, const std::u16string& section,
                                    int defaultSource);
// Writes the sizes (at most 10) as "USER1" on and deletes the keys after them,
// so that reading stops where the list ends.
void WriteUserSizes(const std::u16string& file, const std::u16string& section,
                    const std::vector<UserSize>& sizes);

// The summary lines of the Initial settings page. Printers whose options are
// trays (PrinterFunction 0x1000000): the input and output trays the device has
// and whether it prints in colour. Others: the installed options (their display
// texts) and, on roll printers, one line per loaded roll with its paper.
std::u16string InitialSettingsSummary(const settings::Description& d, const DeviceInfo& info);

// A tray of a printer whose options are trays: its bit in the store's (and the
// record's) tray set and its display name. Input trays are the tray bits of
// the DeviceOption options' value texts ("prefix/mask,trays/", mask and trays
// carried over from the option before when a text has none), each bit named
// by the first option that has it; output trays are the OutputBin options, bit
// n for option n.
struct TrayChoice {
  std::uint16_t bit = 0;
  std::u16string name;
};
std::vector<TrayChoice> InputTrayChoices(const settings::Description& d);
std::vector<TrayChoice> OutputTrayChoices(const settings::Description& d);

// A roll the device reports loaded: its number (1 to 99) and its paper.
struct LoadedRoll {
  int roll = 0;
  const char16_t* paper = nullptr;
};
// The loaded rolls of a roll printer (PrinterType 3) in the order the device
// reports them; rolls without paper or with a paper code the driver does not
// know are left out.
std::vector<LoadedRoll> LoadedRolls(const DeviceInfo& info);
// The papers on the loaded rolls, each name once, in the order A0 to A6, B1 to B6.
std::vector<std::u16string> LoadedRollPaperNames(const DeviceInfo& info);

// The device information a settings record carries before the store is read:
// its device-option table, and for printers whose options are trays its tray
// sets and colour flag.
DeviceInfo RecordDeviceInfo(const DeviceInfoPlace& place, const unsigned char* privateBlock);
// The record follows the store: the installed flags of the record's device
// options of the same name, or (trays) the tray sets and the colour flag.
void DeviceInfoIntoRecord(const DeviceInfoPlace& place, const DeviceInfo& info,
                          unsigned char* privateBlock);
// What the pages show: the record's device information, overlaid with the
// stored one when the sheet reads it (SheetReadsStoredDeviceInfo with the
// printer's attributes). True when the store was read.
bool ReadDeviceInfoForPages(const DeviceInfoPlace& place, DWORD attributes,
                            const unsigned char* privateBlock, DeviceInfo* info);

}  // namespace ui
