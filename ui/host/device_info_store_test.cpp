// The device information store: where a save lands for users with and without
// the right to change the printer, what is read back, the user sizes, the
// device-information library's answers and the per-user files of a terminal
// server.
#include "ui/host/device_info_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/modules/modules.h"
#include "platform/platform.h"
#include "settings/byte_order.h"
#include "settings/device_info_file.h"
#include "settings/job_binder_request.h"
#include "settings/paper_geometry.h"
#include "settings/record_fields.h"
#include "settings/settings_defaults.h"
#include "settings/stamp_definition.h"
#include "ui/host/description_holder.h"
#include "ui/host/device_capabilities.h"
#include "ui/host/install_keys.h"
#include "ui/host/printer_access.h"
#include "ui/host/test_printer.h"

namespace {

using ui::DeviceInfo;
using ui::DeviceInfoPlace;
using ui::DeviceInfoSaved;
using ui::DeviceInfoSource;
using ui::testing::TestPrinter;

std::u16string Key(const DeviceInfoPlace& place, const char16_t* key) {
  WCHAR value[300] = {};
  GetPrivateProfileStringW(place.section.c_str(), key, u"<none>", value, 300,
                           place.iniFile.c_str());
  return value;
}

std::vector<unsigned char> Data(HANDLE printer, const char16_t* name) {
  DWORD type = 0, needed = 0;
  GetPrinterDataW(printer, name, &type, nullptr, 0, &needed);
  std::vector<unsigned char> bytes(needed);
  if (GetPrinterDataW(printer, name, &type, bytes.data(), needed, &needed) != ERROR_SUCCESS)
    return {};
  return bytes;
}

// A roll printer's device information: two installed options of three, two rolls.
DeviceInfo RollPrinterInfo() {
  DeviceInfo info;
  info.options = {{u"Role1", 7, 0, 1}, {u"Role2", 7, 0, 1}, {u"Fold", 6, 1, 0}};
  info.fontCard = 2;
  info.roles = {1, 2, 3, 4};
  info.trays = {{{1, 91, 1}}, {{2, 4, 1}}};
  info.systemVersion = u"S1.20";
  info.kxgl2Version = u"G2.05";
  info.bidiHistory = 1;
  return info;
}

// The place of a printer with the device-information exchange (PrinterFunction 0x8).
DeviceInfoPlace BidiPlace(const TestPrinter& printer) {
  DeviceInfoPlace place;
  place.printer = printer.handle;
  place.section = printer.name;
  place.iniFile = settings::DeviceInfoFilePath(true);
  place.printerFunction = ui::kFunctionBidi;
  place.printerType = 3;
  place.majorVersion = 6;
  return place;
}

TEST(DeviceInfoStore, UserWithoutRightsSavesIntoTheIniFileUntilAnAdministratorSaves) {
  TestPrinter printer("089", u"Store rights");
  DeviceInfoPlace place = BidiPlace(printer);
  DeviceInfo info = RollPrinterInfo();

  ASSERT_TRUE(platform::SetUserMayChange(printer.name, false));
  EXPECT_EQ(ui::SaveDeviceInfo(place, info, nullptr, true), DeviceInfoSaved::kIniFile);
  EXPECT_TRUE(Data(printer.handle, u"DeviceOptions").empty());
  // The key forms: counts and numbers in decimal, an option as name, type,
  // priority, flag, a tray as its three numbers.
  EXPECT_EQ(Key(place, u"DeviceOptions"), u"3");
  EXPECT_EQ(Key(place, u"DeviceOptionData0"), u"Role1,7,0,1");
  EXPECT_EQ(Key(place, u"DeviceOptionData2"), u"Fold,6,1,0");
  EXPECT_EQ(Key(place, u"FontCardData"), u"2");
  EXPECT_EQ(Key(place, u"InputTrayCount"), u"2");
  EXPECT_EQ(Key(place, u"InTrayData1"), u"2,4,1");
  EXPECT_EQ(Key(place, u"SystemVerNo"), u"S1.20");
  EXPECT_EQ(Key(place, u"KXGL2VerNo"), u"G2.05");
  EXPECT_EQ(Key(place, u"BidiHistoryData"), u"1");
  // Without the right nothing was published either.
  EXPECT_EQ(platform::FindPrinter(printer.name)->directoryUpdates, 0u);

  DeviceInfo read;
  EXPECT_EQ(ui::ReadDeviceInfo(place, &read), DeviceInfoSource::kIniFile);
  DeviceInfo expected = info;
  expected.roles = {};  // the roles have no INI form
  EXPECT_EQ(read, expected);

  ASSERT_TRUE(platform::SetUserMayChange(printer.name, true));
  info.options[2].installed = 1;
  EXPECT_EQ(ui::SaveDeviceInfo(place, info, nullptr, true), DeviceInfoSaved::kPrinterData);
  for (const char16_t* key : {u"DeviceOptions", u"DeviceOptionData0", u"InTrayData1",
                              u"BidiHistoryData", u"SystemVerNo"}) {
    SCOPED_TRACE(platform::WideToUtf8(key));
    EXPECT_EQ(Key(place, key), u"<none>");
  }
  // The binary forms: a device-option entry is the settings record's entry
  // (WCHAR[10] name, type, priority, installed flag), a tray three 32-bit numbers,
  // the roles four 16-bit numbers.
  std::vector<unsigned char> option(32, 0);
  for (int i = 0; i < 4; ++i) option[2 * i] = static_cast<unsigned char>("Fold"[i]);
  option[20] = 6;
  option[24] = 1;
  option[28] = 1;
  EXPECT_EQ(Data(printer.handle, u"DeviceOptionData2"), option);
  EXPECT_EQ(Data(printer.handle, u"InTrayData0"),
            (std::vector<unsigned char>{1, 0, 0, 0, 91, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(Data(printer.handle, u"Role"), (std::vector<unsigned char>{1, 0, 2, 0, 3, 0, 4, 0}));
  EXPECT_EQ(Data(printer.handle, u"DeviceOptions"), (std::vector<unsigned char>{3, 0}));
  EXPECT_EQ(Data(printer.handle, u"SystemVerNo").size(), 32u);
  EXPECT_EQ(platform::FindPrinter(printer.name)->directoryUpdates, 1u);

  read = DeviceInfo{};
  EXPECT_EQ(ui::ReadDeviceInfo(place, &read), DeviceInfoSource::kPrinterData);
  EXPECT_EQ(read, info);
}

TEST(DeviceInfoStore, NoFallBackWithoutTheExchangeOrThroughAServer) {
  TestPrinter printer("089", u"Store no fall-back");
  ASSERT_TRUE(platform::SetUserMayChange(printer.name, false));
  struct Case {
    const char* name;
    std::uint32_t function;
    bool local;
  };
  const Case kCases[] = {
      {"no exchange", 0, true},
      {"printer of a server", ui::kFunctionBidi, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DeviceInfoPlace place = BidiPlace(printer);
    place.printerFunction = c.function;
    place.local = c.local;
    EXPECT_EQ(ui::SaveDeviceInfo(place, RollPrinterInfo(), nullptr, true),
              DeviceInfoSaved::kNotSaved);
    EXPECT_EQ(Key(place, u"DeviceOptions"), u"<none>");
  }
}

TEST(DeviceInfoStore, TrayPrintersKeepColourTraysAndTheOptionNotice) {
  TestPrinter printer("103", u"Store trays");
  DeviceInfoPlace place = BidiPlace(printer);
  place.printerFunction = ui::kFunctionBidi | ui::kFunctionTrays;
  place.printerType = 5;
  DeviceInfo info;
  info.colorType = 1;
  info.inputTray = 0x26;
  info.outputTray = 0x3;
  info.modelName = u"KX-M103\r\n[evil]";
  bool notice = true;
  ASSERT_TRUE(platform::SetUserMayChange(printer.name, false));
  EXPECT_EQ(ui::SaveDeviceInfo(place, info, &notice, false), DeviceInfoSaved::kIniFile);
  EXPECT_FALSE(notice);
  EXPECT_EQ(Key(place, u"OptionMessage"), u"1");
  EXPECT_EQ(Key(place, u"PrinterColorType"), u"1");
  EXPECT_EQ(Key(place, u"InputTray"), u"38");
  EXPECT_EQ(Key(place, u"OutputTray"), u"3");
  // A line break from the device never splits the file's lines.
  EXPECT_EQ(Key(place, u"ModelName"), u"KX-M103[evil]");
  EXPECT_EQ(Key(place, u"evil]"), u"<none>");
  EXPECT_EQ(Key(place, u"DeviceOptions"), u"<none>");  // not this printer class

  ASSERT_TRUE(platform::SetUserMayChange(printer.name, true));
  EXPECT_EQ(ui::SaveDeviceInfo(place, info, &notice, false), DeviceInfoSaved::kPrinterData);
  EXPECT_EQ(Data(printer.handle, u"InputTray"), (std::vector<unsigned char>{0x26, 0}));
  std::vector<unsigned char> model = Data(printer.handle, u"ModelName");
  ASSERT_EQ(model.size(), 128u);
  EXPECT_EQ(settings::LoadU16(&model[14]), u'\r');  // printer data keeps the bytes
  DeviceInfo read;
  EXPECT_EQ(ui::ReadDeviceInfo(place, &read), DeviceInfoSource::kPrinterData);
  EXPECT_EQ(read.modelName, u"KX-M103[evil]");  // and reading cleans them
  EXPECT_EQ(read.colorType, 1);
}

TEST(DeviceInfoStore, KeysFromTheFileAreBounded) {
  TestPrinter printer("089", u"Store bounds");
  DeviceInfoPlace place = BidiPlace(printer);
  auto set = [&](const char16_t* key, const char16_t* value) {
    WritePrivateProfileStringW(place.section.c_str(), key, value, place.iniFile.c_str());
  };
  set(u"BidiHistoryData", u"99999");  // beyond 16 bits: left as it was
  set(u"DeviceOptions", u"4000000000");
  set(u"DeviceOptions", u"60");  // cut to 10
  for (int i = 0; i < 12; ++i) {
    std::u16string key = u"DeviceOptionData" + platform::Utf8ToWide(std::to_string(i));
    set(key.c_str(), u"A,1,2,1");
  }
  set(u"DeviceOptionData1", u"Name,with,comma,7,0,1");  // a name longer than 9
  set(u"DeviceOptionData2", u"Ok,7,0");
  set(u"InputTrayCount", u"2");
  set(u"InTrayData0", u"1,2,99999999999");
  set(u"FontCardData", u"-1");
  set(u"SystemVerNo", u"0123456789abcdefXYZ");
  DeviceInfo read;
  read.fontCard = 7;
  EXPECT_EQ(ui::ReadDeviceInfo(place, &read), DeviceInfoSource::kIniFile);
  EXPECT_EQ(read.bidiHistory, 0);
  // The list ends at the first entry that cannot be read.
  ASSERT_EQ(read.options.size(), 1u);
  EXPECT_EQ(read.options[0], (ui::DeviceOption{u"A", 1, 2, 1}));
  EXPECT_TRUE(read.trays.empty());
  EXPECT_EQ(read.fontCard, 7);
  EXPECT_EQ(read.systemVersion, u"0123456789abcde");  // 32 bytes with the terminator

  set(u"DeviceOptionData1", u"a,b,7,0,1");  // a name of 9 with a comma is whole
  set(u"DeviceOptionData2", u"A,1,2,1");
  read = DeviceInfo{};
  ASSERT_EQ(ui::ReadDeviceInfo(place, &read), DeviceInfoSource::kIniFile);
  ASSERT_EQ(read.options.size(), 10u);
  EXPECT_EQ(read.options[1].name, u"a,b");
}

TEST(DeviceInfoStore, SheetReadsTheStoreAfterAnExchangeOrWithoutBidi) {
  TestPrinter printer("095", u"Store sheet");
  DeviceInfoPlace place = BidiPlace(printer);
  constexpr DWORD kBidi = 0x800;
  EXPECT_TRUE(ui::SheetReadsStoredDeviceInfo(place, 0));
  EXPECT_FALSE(ui::SheetReadsStoredDeviceInfo(place, kBidi));  // never exchanged
  DeviceInfo info;
  info.bidiHistory = 1;
  ASSERT_EQ(ui::SaveDeviceInfo(place, info, nullptr, false), DeviceInfoSaved::kPrinterData);
  EXPECT_TRUE(ui::SheetReadsStoredDeviceInfo(place, kBidi));
  // The INI copy decides while it is there.
  WritePrivateProfileStringW(place.section.c_str(), u"BidiHistoryData", u"0",
                             place.iniFile.c_str());
  EXPECT_FALSE(ui::SheetReadsStoredDeviceInfo(place, kBidi));

  void* block = ui::AcquireDescription(printer.handle, false);
  ASSERT_NE(block, nullptr);
  settings::Description d(block);
  DeviceInfoPlace of = ui::DeviceInfoPlaceOf(printer.handle, d, u"KX-TEST");
  EXPECT_EQ(of.section, printer.name);
  EXPECT_EQ(of.printerFunction, 0x086934CFu);
  EXPECT_EQ(of.bidiLibrary, u"MC00C150.DLL");
  EXPECT_TRUE(of.local);
  // A printer whose information cannot be read keeps its keys under the device name.
  EXPECT_EQ(ui::DeviceInfoPlaceOf(nullptr, d, u"KX-TEST").section, u"KX-TEST");
  ui::ReleaseDescription(block);
}

// The device-information library's double: the answers of one printer by key.
struct BidiDouble {
  static inline std::vector<std::pair<std::u16string, std::u16string>> answers;
  static DWORD Value(LPCWSTR, LPCWSTR key, LPWSTR value, DWORD size) {
    for (const auto& [k, v] : answers) {
      if (k != key) continue;
      // A misbehaving library may claim more than it was given room for.
      if (v.size() >= size) return size + 5;
      std::copy(v.begin(), v.end(), value);
      value[v.size()] = 0;
      return static_cast<DWORD>(v.size());
    }
    return 0;
  }
};

TEST(DeviceInfoStore, DeviceInformationButtonReadsTheLibrary) {
  TestPrinter printer("089", u"Store button");
  DeviceInfoPlace place = BidiPlace(printer);
  place.bidiLibrary = u"QXBIDI-TEST.DLL";
  DeviceInfo info = RollPrinterInfo();
  info.bidiHistory = 0;
  DeviceInfo before = info;
  EXPECT_FALSE(ui::QueryDeviceInfo(place, &info));  // no library: nothing
  EXPECT_EQ(info, before);

  platform::RegisterModule(u"QXBIDI-TEST.DLL", nullptr, 0, nullptr);
  EXPECT_FALSE(ui::QueryDeviceInfo(place, &info));  // no export: nothing
  EXPECT_EQ(info, before);

  const platform::ModuleExport exports[] = {
      {ui::kDeviceValueExport, reinterpret_cast<FARPROC>(&BidiDouble::Value)}};
  platform::RegisterModule(u"QXBIDI-TEST.DLL", exports, 1, nullptr);
  BidiDouble::answers = {};
  EXPECT_FALSE(ui::QueryDeviceInfo(place, &info));  // answers nothing
  BidiDouble::answers = {
      {u"DeviceOptions", u"2"},
      {u"DeviceOptionData0", u"Role1,7,0,1"},
      {u"DeviceOptionData1", u"Role2,7,0,0"},
      {u"InputTrayCount", u"1"},
      {u"InTrayData0", u"1,90,1"},
      {u"SystemVerNo", std::u16string(300, u'9')},  // too long for the buffer: not taken
  };
  ASSERT_TRUE(ui::QueryDeviceInfo(place, &info));
  ASSERT_EQ(info.options.size(), 2u);
  EXPECT_EQ(info.options[1], (ui::DeviceOption{u"Role2", 7, 0, 0}));
  ASSERT_EQ(info.trays.size(), 1u);
  EXPECT_EQ(info.trays[0].values[1], 90);
  EXPECT_EQ(info.fontCard, before.fontCard);  // keys it does not answer stay
  EXPECT_EQ(info.systemVersion, before.systemVersion);
  EXPECT_EQ(info.bidiHistory, 1);
  platform::UnregisterModule(u"QXBIDI-TEST.DLL");
}

TEST(DeviceInfoStore, InitialSettingsSummaryOfTwoOptionsAndTwoRolls) {
  TestPrinter printer("089", u"Store summary");
  void* block = ui::AcquireDescription(printer.handle, false);
  ASSERT_NE(block, nullptr);
  settings::Description d(block);
  // Options by their display texts; the rolls with the papers their device
  // paper codes stand for (91 A1; 4 A3).
  EXPECT_EQ(ui::InitialSettingsSummary(d, RollPrinterInfo()),
            u"装着ｵﾌﾟｼｮﾝ：\r\n ﾛｰﾙ1\r\n ﾛｰﾙ2\r\nﾛｰﾙ紙1： A1\r\nﾛｰﾙ紙2： A3\r\n");
  DeviceInfo none;
  none.options = {{u"Fold", 6, 1, 0}};
  none.trays = {{{1, 91, 0}}, {{2, 55, 1}}};  // not loaded; an unknown paper
  EXPECT_EQ(ui::InitialSettingsSummary(d, none), u"装着ｵﾌﾟｼｮﾝ：\r\n なし\r\n");
  ui::ReleaseDescription(block);
}

// The loaded papers the capabilities report come from the trays of the store:
// the copy in qxw4gl.ini while there is one, else the printer data.
TEST(DeviceInfoStore, LoadedPapersOfTheCapabilities) {
  TestPrinter printer("095", u"Store media ready");
  std::u16string name = printer.name;
  auto ask = [&](WCHAR* out) {
    return DrvDeviceCapabilities(printer.handle, name.data(), DC_MEDIAREADY, out, nullptr);
  };
  EXPECT_EQ(ask(nullptr), 0u);  // nothing reported yet
  DeviceInfoPlace place = BidiPlace(printer);
  place.printerType = 2;
  DeviceInfo info;
  // Codes 9 (A4), 91 (A1), 8 (A4 again), 55 (unknown), 14 (B6).
  info.trays = {{{1, 9, 1}}, {{2, 91, 1}}, {{3, 8, 1}}, {{4, 55, 1}}, {{5, 14, 1}}};
  ASSERT_EQ(ui::SaveDeviceInfo(place, info, nullptr, false), DeviceInfoSaved::kPrinterData);
  std::vector<WCHAR> names(3 * 64, u'x');
  ASSERT_EQ(ask(names.data()), 3u);
  EXPECT_EQ(std::u16string(&names[0]), u"A1");
  EXPECT_EQ(std::u16string(&names[64]), u"A4");
  EXPECT_EQ(std::u16string(&names[128]), u"B6");
  ASSERT_TRUE(platform::SetUserMayChange(printer.name, false));
  info.trays = {{{1, 90, 1}}};
  ASSERT_EQ(ui::SaveDeviceInfo(place, info, nullptr, false), DeviceInfoSaved::kIniFile);
  ASSERT_EQ(ask(names.data()), 1u);
  EXPECT_EQ(std::u16string(&names[0]), u"A0");
}

struct UserSizeFile {
  std::u16string file, section;
};
bool ReadForGeometry(void* context, int number, int* first, int* second) {
  auto* f = static_cast<UserSizeFile*>(context);
  return settings::ReadUserSize(f->file, f->section, number, first, second);
}

TEST(DeviceInfoStore, UserSizes) {
  TestPrinter roll("089", u"Store user sizes");
  TestPrinter sheets("095", u"Store user sizes 2");
  void* rollBlock = ui::AcquireDescription(roll.handle, false);
  void* sheetBlock = ui::AcquireDescription(sheets.handle, false);
  ASSERT_NE(rollBlock, nullptr);
  ASSERT_NE(sheetBlock, nullptr);
  settings::Description d(rollBlock);
  // "HandTray^Hand_0/手差しﾄﾚｲ^265"; the other printer's hand tray is "ﾏﾙﾁﾄﾚｲ".
  EXPECT_EQ(ui::DefaultUserSizeSource(d), 265);
  EXPECT_EQ(ui::DefaultUserSizeSource(settings::Description(sheetBlock)), 0);

  std::u16string file = settings::DeviceInfoFilePath(true);
  std::u16string section = roll.name;
  std::vector<ui::UserSize> sizes = {{265, 500, 700, u"Panel"},
                                     {0, 420, 594, u"A2, sideways"},
                                     {265, 0, 900, u"Zero"},
                                     {1, 2, 3, u"Four"}};
  ui::WriteUserSizes(file, section, sizes);
  EXPECT_EQ(ui::ReadUserSizes(file, section, 265), sizes);
  ui::WriteUserSizes(file, section, {sizes[0], sizes[1]});
  EXPECT_EQ(ui::ReadUserSizes(file, section, 265).size(), 2u);  // USER3 on were deleted

  // Reading stops at the first missing key; a source that cannot be read is
  // the default, dimensions that cannot be read are 0.
  WritePrivateProfileStringW(section.c_str(), u"USER3", u"x,99999,7", file.c_str());
  WritePrivateProfileStringW(section.c_str(), u"USER5", u"1,1,1,after a gap", file.c_str());
  std::vector<ui::UserSize> read = ui::ReadUserSizes(file, section, 265);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[2], (ui::UserSize{265, 0, 7, u""}));

  // A user size with a zero dimension prints on the printer's first free size
  // (841 x 1189 mm), as the paper geometry decides for every unusable custom size.
  WritePrivateProfileStringW(section.c_str(), u"USER3", u"265,0,900,Zero", file.c_str());
  auto record = std::make_unique<settings::SettingsRecord>();
  settings::SetDefaults(*record, section.c_str(), d);
  record->pub.dmPaperSize = 386;  // USER3
  UserSizeFile source{file, section};
  settings::GeometryInputs in{600, &ReadForGeometry, &source};
  settings::PaperGeometry logical, fed;
  ASSERT_TRUE(settings::ComputePaperGeometry(*record, d, in, logical, fed));
  EXPECT_EQ(settings::GetI16(record->priv, settings::priv::kFreeYoko), 841);
  EXPECT_EQ(settings::GetI16(record->priv, settings::priv::kFreeTate), 1189);
  ui::ReleaseDescription(rollBlock);
  ui::ReleaseDescription(sheetBlock);
}

int TerminalServerProbe() { return 1; }

// Two users of a terminal server: each has a qxw4gl.ini of their own.
TEST(DeviceInfoStore, TerminalServerUsersHaveFilesOfTheirOwn) {
  TestPrinter printer("089", u"Store terminal server");
  const platform::ModuleExport exports[] = {
      {"_IsTSE_WMICOM_MPCS_Printer_Driver", reinterpret_cast<FARPROC>(&TerminalServerProbe)}};
  platform::RegisterModule(u"MC00C150.dll", exports, 1, nullptr);
  settings::test::ForgetTerminalServerAnswer();
  ui::WriteInstallKeys(printer.name);

  struct User {
    const char16_t* name;
    const char16_t* binderFile;
    const char16_t* stampName;
  };
  const User kUsers[] = {{u"sato", u"plan-a", u"SATO"}, {u"suzuki", u"plan-b", u"SUZUKI"}};
  std::vector<std::u16string> files;
  for (const User& u : kUsers) {
    platform::test::SetUserName(u.name);
    std::u16string file = settings::DeviceInfoFilePath(true);
    EXPECT_EQ(file, u"C:\\Users\\" + std::u16string(u.name) + u"\\_mpcs\\qxw4gl.ini");
    files.push_back(file);
    // A new per-user file takes the system's install keys.
    EXPECT_EQ(ui::RefreshPerUserInstallKeys(ui::SystemIniFile(), file, printer.name),
              ui::PerUserCopy::kCopied);
    WCHAR first[32] = {}, system[32] = {};
    GetPrivateProfileStringW(printer.name.c_str(), u"DrvFirstInitTime", u"", first, 32,
                             file.c_str());
    GetPrivateProfileStringW(printer.name.c_str(), u"DrvFirstInitTime", u"", system, 32,
                             ui::SystemIniFile().c_str());
    EXPECT_EQ(std::u16string(first), std::u16string(system));
    EXPECT_EQ(std::u16string(first).size(), 14u);
    ASSERT_TRUE(settings::RequestJobBinderJob(
        file, printer.name, u"C:\\QBX\\" + std::u16string(u.name), u.binderFile, true));
    settings::StampDefinition stamp = settings::DefaultStampDefinition(0, 0);
    settings::SetStampText(stamp.name, u.stampName);
    ASSERT_TRUE(settings::WriteStampDefinition(file, printer.name, 0, stamp));
  }
  ASSERT_NE(files[0], files[1]);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(platform::WideToUtf8(kUsers[i].name));
    WCHAR value[64] = {};
    GetPrivateProfileStringW(printer.name.c_str(), u"JobMergeFile", u"", value, 64,
                             files[i].c_str());
    EXPECT_EQ(std::u16string(value), kUsers[i].binderFile);
    settings::StampDefinition stamp =
        settings::ParseStampDefinition(settings::ReadStampValue(files[i], printer.name, 0));
    EXPECT_EQ(settings::StampText(stamp.name), kUsers[i].stampName);
  }
  platform::test::SetUserName(nullptr);
  platform::UnregisterModule(u"MC00C150.dll");
  settings::test::ForgetTerminalServerAnswer();
}

}  // namespace
