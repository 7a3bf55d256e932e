// Saved settings files: a round trip of a record with many changes, the header
// refusals, a file in the ANSI code page with Japanese stamp texts, and values
// out of range that keep the reset values.
#include "ui/files/settings_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/base/codepage.h"
#include "platform/platform.h"
#include "settings/description_test_util.h"
#include "settings/device_info_file.h"
#include "settings/settings_defaults.h"

namespace {

using namespace settings;
using settings::testing::Block;
using settings::testing::Flatten;

// A roll printer (type 3, model 89) with stamps reset on recall (0x10000), user
// sizes (0x40000), paper link (bit 19), authentication (bit 21), finishing
// (bit 26) and rotation (bit 31).
constexpr char kRoll[] =
    "*NickName: \"KX-M089 test\"\n"
    "*LanguageLevel: \"89\"\n"
    "*PrinterType: \"3\"\n"
    "*PrinterFunction: \"A63F32E7\"\n"
    "*ColorDevice: True\n"
    "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A1\n"
    "*PageSize A0: \"\"\n*PageSize A1: \"\"\n*PageSize A3: \"\"\n*CloseUI: *PageSize\n"
    "*OpenUI *Resolution: PickOne\n*DefaultResolution: 600dpi\n"
    "*Resolution 400dpi: \"\"\n*Resolution 600dpi: \"\"\n*CloseUI: *Resolution\n";

// The same name is used for the record's defaults and as the printer the header check must match.
constexpr char16_t kPrinter[] = u"Plotter 1";

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Parses the roll printer's description text into the block that every D() call reads.
    block_ = Flatten(kRoll);
    ASSERT_NE(block_, nullptr);
    WCHAR temp[260] = {};
    GetTempPathW(260, temp);
    path_ = std::u16string(temp) + u"settings_file_test.rst";
    // Removes any leftover from an earlier run, so each test starts without the file; the
    // missing-file test depends on this.
    DeleteFileW(path_.c_str());
  }
  void TearDown() override { DeleteFileW(path_.c_str()); }

  // Builds a fresh Description over the same flattened block on every call.
  Description D() const { return Description(block_.get()); }

  // Defaults of the test printer with its five built-in stamps.
  ui::SettingsFileData Fresh() const {
    ui::SettingsFileData data;
    SetDefaults(data.record, kPrinter, D());
    // Defaults come first, then the recall reset, so a fresh record matches what ReadSettingsFile
    // starts from before it applies keys.
    ui::ResetForRecall(data, D());
    return data;
  }

  void Set(const char16_t* key, const std::u16string& value) {
    // Writes straight into the file's section, replacing what SaveSettingsFile wrote. A failing
    // ASSERT here returns only from this helper, not from the test.
    ASSERT_TRUE(WritePrivateProfileStringW(u"Section", key, value.c_str(), path_.c_str()));
  }

  Block block_;
  std::u16string path_;
};

// Names the first differing byte of two records.
std::string FirstDifference(const SettingsRecord& a, const SettingsRecord& b) {
  // Compares the two records as raw bytes, so padding between members must also match.
  const auto* x = reinterpret_cast<const unsigned char*>(&a);
  const auto* y = reinterpret_cast<const unsigned char*>(&b);
  for (std::size_t i = 0; i < sizeof a; ++i) {
    if (x[i] != y[i]) {
      // Offsets are reported relative to the private block, e.g. i = kPublicSize + 3 gives
      // "private byte 3".
      return i < kPublicSize ? "public byte " + std::to_string(i)
                             : "private byte " + std::to_string(i - kPublicSize);
    }
  }
  // An empty result means every byte matched; the tests compare against "".
  return "";
}

TEST_F(SettingsFileTest, RecordWithManyChangesComesBackTheSame) {
  ui::SettingsFileData data = Fresh();
  unsigned char* b = data.record.priv;
  data.record.pub.dmCopies = 7;
  data.record.pub.dmOrientation = DMORIENT_PORTRAIT;
  data.record.pub.dmPrintQuality = 400;
  SetWideText(b, priv::kYoushi, priv::kYoushiChars, u"ロール紙 A0");
  // Values stay inside their ranges, e.g. colour pen % 26 reaches at most 25, while the range test
  // shows that 26 is refused.
  for (std::size_t pen = 0; pen < priv::kPenCount; ++pen) {
    SetI32(b, PenOffset(pen, priv::kPenColor), static_cast<std::int32_t>(pen % 26));
    SetI32(b, PenOffset(pen, priv::kPenWidth), static_cast<std::int32_t>(pen * 37));
    // Alternates -1 and 10 for density; the range test shows that 11 is refused.
    SetI32(b, PenOffset(pen, priv::kPenDensity), pen % 2 ? -1 : 10);
    SetI32(b, PenOffset(pen, priv::kPenIro), static_cast<std::int32_t>(pen + 100));
    SetI16(b, PenOffset(pen, priv::kPenPutred), static_cast<std::int16_t>(pen * 16));
    SetI16(b, PenOffset(pen, priv::kPenPutcolor), static_cast<std::int16_t>(pen % 10));
  }
  SetWideText(b, ColorOffset(8, priv::kColorName), priv::kColorNameChars, u"朱色");
  SetI32(b, ColorOffset(8, priv::kColorValue), 0x123456);
  SetI32(b, ColorOffset(23, priv::kColorFlag), 1);
  SetI32(b, priv::kLinedotvalue, 250);
  SetI32(b, priv::kLine2chcheck, 1);
  SetI16(b, ColorSetOffset(2, 8), -20);  // brigt2
  SetI16(b, ColorSetOffset(1, 18), 33);  // intblue1
  SetI16(b, priv::kColormode, 1);
  SetI16(b, priv::kCharblack + 4, 1);  // charblack0
  SetU16(b, priv::kPrintOptions,
         kOptLinechange | kOptSoftstamp | kOptCenter | kOptStampcheck | kOptPaperlink);
  SetU16(b, priv::kDeviceFlags, kDevFreespacepos | kDevPunch | kDevRotate180);
  SetI16(b, priv::kShrinkimage, 3);
  SetI16(b, priv::kSpaceleft, 12);
  SetI16(b, priv::kOriSet, 4);
  SetI32(b, priv::kPenatt, 2);
  SetWideText(b, priv::kUserId, priv::kUserIdChars, u"QA12345");
  // Becomes the sixth stamp, index 5 after the five built-ins, so the stampsel value of 5 is valid
  // here. In the range test, which has only five stamps, it is refused.
  StampDefinition own = DefaultStampDefinition(5, 0);
  own.flags = kStampOn | kStampText;
  SetStampText(own.name, u"検図済");
  SetStampText(own.text, u"承認, 設計部");
  own.textColour = 0xFF0000;
  data.stamps.push_back(own);
  SetI16(b, priv::kStampsel, 5);
  data.userSizes[0] = u"1,300,400,大判";
  // The record must pass the private check before saving; otherwise the reader could reset an
  // invalid value and the round trip would differ for that reason.
  ASSERT_TRUE(CheckPrivateBlock(b)) << FirstPrivateCheckFailure(b);

  ASSERT_TRUE(ui::SaveSettingsFile(data, D(), path_));
  // Read into a separate fresh record, so a match shows that the file itself carried every change.
  ui::SettingsFileData back = Fresh();
  ASSERT_EQ(ui::ReadSettingsFile(back, D(), kPrinter, path_), ui::RecallResult::kRecalled);
  EXPECT_EQ(FirstDifference(back.record, data.record), "");
  ASSERT_EQ(back.stamps.size(), data.stamps.size());
  for (std::size_t n = 0; n < data.stamps.size(); ++n) {
    SCOPED_TRACE(n);
    // Compared as formatted text, so a mismatch prints readable definitions.
    EXPECT_EQ(FormatStampDefinition(back.stamps[n]), FormatStampDefinition(data.stamps[n]));
  }
  EXPECT_EQ(back.userSizes[0], data.userSizes[0]);
}

TEST_F(SettingsFileTest, CopiesZeroIsSavedAsOne) {
  ui::SettingsFileData data = Fresh();
  data.record.pub.dmCopies = 0;
  ASSERT_TRUE(ui::SaveSettingsFile(data, D(), path_));
  // The default of -1 tells a missing key apart from the written 1; the result is unsigned, hence
  // 1u.
  EXPECT_EQ(GetPrivateProfileIntW(u"Section", u"copies", -1, path_.c_str()), 1u);
}

TEST_F(SettingsFileTest, HeaderThatDoesNotFitIsRefused) {
  struct Case {
    const char16_t* key;
    const char16_t* value;
  };
  const Case kCases[] = {
      {u"Printer Name", u"Plotter 2"},  // another printer
      {u"Printer Name", u"plotter 1"},  // names compare exactly
      {u"Language", u"KXGL"},           // another language
      {u"Language", u"kxgl2"},          // exactly "KXGL2"
      {u"OS", u"Microsoft Windows98"},  // neither NT nor 2000
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key)));
    // Saved again in each case, which overwrites the header key that the previous case spoiled.
    ui::SettingsFileData saved = Fresh();
    saved.record.pub.dmCopies = 9;
    ASSERT_TRUE(ui::SaveSettingsFile(saved, D(), path_));
    Set(c.key, c.value);
    ui::SettingsFileData data = Fresh();
    // Kept to show that a refused read leaves the record byte for byte as it was.
    SettingsRecord before = data.record;
    EXPECT_EQ(ui::ReadSettingsFile(data, D(), kPrinter, path_), ui::RecallResult::kRefused);
    EXPECT_EQ(FirstDifference(data.record, before), "");
  }
  // The file still holds the last case's wrong OS; these three writes restore a fitting header,
  // and a Windows 2000 OS text is also accepted.
  Set(u"OS", u"Microsoft Windows2000 (Build 2195)");
  Set(u"Printer Name", kPrinter);
  Set(u"Language", u"KXGL2");
  ui::SettingsFileData data = Fresh();
  EXPECT_EQ(ui::ReadSettingsFile(data, D(), kPrinter, path_), ui::RecallResult::kRecalled);
  // The 9 comes from the file, so keys are applied once the header is accepted.
  EXPECT_EQ(data.record.pub.dmCopies, 9);
}

TEST_F(SettingsFileTest, MissingFileIsReportedAsMissing) {
  ui::SettingsFileData data = Fresh();
  // SetUp deleted the file, so there is nothing to open.
  EXPECT_EQ(ui::ReadSettingsFile(data, D(), kPrinter, path_), ui::RecallResult::kMissing);
}

TEST_F(SettingsFileTest, FileInCodePage932KeepsJapaneseStampTexts) {
  // A file written by hand in the ANSI code page (932), without a byte-order mark.
  std::u16string text =
      u"[Section]\r\nPrinter Name=Plotter 1\r\nLanguage=KXGL2\r\nVersion=Version 2.07\r\n"
      u"OS=Microsoft WindowsNT 5.1 (Build 2600: )\r\nyoushi=ロール紙\r\nstampcount=1\r\n"
      u"stampdata0=1,0,1,検図\x1b,0,0,10,承認済み\x1b,0,255,1,50,0,0,0,0,0,0,ＭＳ 明朝\x1b,\r\n";
  // The bytes are written without a byte-order mark, so the profile functions read the file as
  // ANSI text, not UTF-16.
  std::string bytes = platform::WideToMultiByte(932, text);
  // An empty result would mean the conversion failed, and the test would then write an empty file.
  ASSERT_FALSE(bytes.empty());
  HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr));
  CloseHandle(file);

  ui::SettingsFileData data = Fresh();
  ASSERT_EQ(ui::ReadSettingsFile(data, D(), kPrinter, path_), ui::RecallResult::kRecalled);
  EXPECT_EQ(GetWideText(data.record.priv, priv::kYoushi, priv::kYoushiChars), u"ロール紙");
  ASSERT_EQ(data.stamps.size(), 1u);
  EXPECT_EQ(StampText(data.stamps[0].name), u"検図");
  EXPECT_EQ(StampText(data.stamps[0].text), u"承認済み");
  EXPECT_EQ(StampText(data.stamps[0].textFont), u"ＭＳ 明朝");
}

TEST_F(SettingsFileTest, ValuesOutOfRangeKeepTheResetValues) {
  ui::SettingsFileData saved = Fresh();
  // Saving first makes every key exist; the cases below then overwrite the chosen ones.
  ASSERT_TRUE(ui::SaveSettingsFile(saved, D(), path_));
  struct Case {
    const char16_t* key;
    const char16_t* value;
    std::size_t offset;
    bool wide;  // 32-bit field
  };
  const Case kCases[] = {
      {u"pen3width", u"10001", PenOffset(3, priv::kPenWidth), true},
      {u"pen4width", u"-2", PenOffset(4, priv::kPenWidth), true},
      {u"pen2color", u"26", PenOffset(2, priv::kPenColor), true},
      {u"pen1density", u"11", PenOffset(1, priv::kPenDensity), true},
      {u"pen0putcolor", u"10", PenOffset(0, priv::kPenPutcolor), false},
      {u"shrinkimage", u"4", priv::kShrinkimage, false},
      {u"stampsel", u"5", priv::kStampsel, false},  // only five stamps
      {u"colormode", u"3", priv::kColormode, false},
      {u"OriSet", u"7", priv::kOriSet, false},
      {u"bekutacolor", u"-1", priv::kBekutacolor, false},
  };
  for (const Case& c : kCases) Set(c.key, c.value);
  // Texts longer than their fields are cut, never run over.
  Set(u"youshi", std::u16string(300, u'Y'));
  Set(u"zumen", std::u16string(100, u'Z'));
  Set(u"dispcolor9", u"0123456789ABC");
  Set(u"pen5width", u"10000");  // the upper bound itself is taken
  // A key missing from the file keeps its reset value, also for a text.
  ASSERT_TRUE(WritePrivateProfileStringW(u"Section", u"dispcolor10", nullptr, path_.c_str()));

  // The expected values: ReadSettingsFile resets the record the same way Fresh does before it
  // applies keys.
  ui::SettingsFileData reset = Fresh();
  ui::SettingsFileData data = Fresh();
  ASSERT_EQ(ui::ReadSettingsFile(data, D(), kPrinter, path_), ui::RecallResult::kRecalled);
  const unsigned char* b = data.record.priv;
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key)));
    // Picks the 32-bit or 16-bit reader to match the field's width.
    if (c.wide) {
      EXPECT_EQ(GetI32(b, c.offset), GetI32(reset.record.priv, c.offset));
    } else {
      EXPECT_EQ(GetI16(b, c.offset), GetI16(reset.record.priv, c.offset));
    }
  }
  // 10000 is taken while 10001 in pen3width is refused, so the upper bound is inclusive.
  EXPECT_EQ(GetI32(b, PenOffset(5, priv::kPenWidth)), 10000);
  // 300 characters come back as 127, cut to fit the field.
  EXPECT_EQ(GetWideText(b, priv::kYoushi, priv::kYoushiChars), std::u16string(127, u'Y'));
  // zumen fills the public form name: 100 characters are cut to 31, with a zero in the last slot.
  EXPECT_EQ(std::u16string(data.record.pub.dmFormName, 31), std::u16string(31, u'Z'));
  EXPECT_EQ(data.record.pub.dmFormName[31], 0);
  // Thirteen characters are cut to the first nine.
  EXPECT_EQ(GetWideText(b, ColorOffset(9, priv::kColorName), priv::kColorNameChars), u"012345678");
  EXPECT_EQ(
      GetWideText(b, ColorOffset(10, priv::kColorName), priv::kColorNameChars),
      GetWideText(reset.record.priv, ColorOffset(10, priv::kColorName), priv::kColorNameChars));
  // Even after the bad values, the record still passes the private check.
  EXPECT_TRUE(CheckPrivateBlock(b)) << FirstPrivateCheckFailure(b);
}

TEST_F(SettingsFileTest, LastFileIsRememberedInThePrintersSection) {
  ASSERT_TRUE(ui::RememberSettingsFile(kPrinter, u"C:\\plans\\roll.rst"));
  // The same device information file that RememberSettingsFile writes into, read back here.
  std::u16string ini = DeviceInfoFilePath(false);
  WCHAR value[300] = {};
  GetPrivateProfileStringW(kPrinter, u"SaveReadFile", u"", value, 300, ini.c_str());
  EXPECT_EQ(std::u16string(value), u"C:\\plans\\roll.rst");
  GetPrivateProfileStringW(kPrinter, u"SaveReadPath", u"", value, 300, ini.c_str());
  // The folder is everything before the last backslash, without the backslash itself.
  EXPECT_EQ(std::u16string(value), u"C:\\plans");
}

TEST_F(SettingsFileTest, FinishingKeysNeedTheirPrinterFunctionBits) {
  ui::SettingsFileData saved = Fresh();
  ASSERT_TRUE(ui::SaveSettingsFile(saved, D(), path_));
  Set(u"Punch", u"1");
  Set(u"EarFolds", u"2");  // only 1 sets a bit
  Set(u"AuthUserName", u"user:1");
  ui::SettingsFileData data = Fresh();
  // A non-empty start value shows that the read actually cleared the name.
  data.authUserName = u"kept";
  ASSERT_EQ(ui::ReadSettingsFile(data, D(), kPrinter, path_), ui::RecallResult::kRecalled);
  std::uint16_t flags = GetU16(data.record.priv, priv::kDeviceFlags);
  EXPECT_TRUE(flags & kDevPunch);
  EXPECT_FALSE(flags & kDevEarFolds);
  EXPECT_EQ(data.authUserName, u"");  // a colon clears the name
}

// Reads the file's raw bytes in 256-byte blocks until ReadFile reports zero bytes. A file that
// cannot be opened gives an empty string.
std::string FileBytes(const std::u16string& path) {
  std::string bytes;
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char block[256];
  DWORD got = 0;
  while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) bytes.append(block, got);
  CloseHandle(file);
  return bytes;
}

// Builds UTF-16LE bytes, low byte first, to compare with the file's contents; this suits the ASCII
// texts used here.
std::string Utf16(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

TEST_F(SettingsFileTest, NewFileStartsWithTheHeaderAndEndsWithTheAppendedText) {
  WCHAR temp[260] = {};
  GetTempPathW(260, temp);
  std::u16string appendix = std::u16string(temp) + u"settings_file_test.txt";
  // 150 bytes: more than two blocks of 64.
  std::string text(150, 'x');
  text.replace(0, 10, "; notes\r\n");
  HANDLE file = CreateFileW(appendix.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &put, nullptr));
  CloseHandle(file);

  ui::SettingsFileData data = Fresh();
  // Gives the last key a known value, so its line can be found just before the appended bytes.
  SetI32(data.record.priv, priv::kPenconn, 3);
  ASSERT_TRUE(ui::SaveSettingsFile(data, D(), path_, appendix));
  std::string bytes = FileBytes(path_);
  // The appendix is removed here because TearDown removes only path_.
  DeleteFileW(appendix.c_str());
  // A new profile file is UTF-16LE with a byte-order mark; the section comes
  // first, then the header keys in their order, each line ended by CRLF.
  std::string head = "\xFF\xFE" + Utf16(
                                      u"[Section]\r\nPrinter Name=Plotter 1\r\n"
                                      u"Language=KXGL2\r\nVersion=Version 2.07\r\n"
                                      u"OS=Microsoft WindowsNT ");
  // Checked first, so the substr offsets below stay inside the buffer.
  ASSERT_GE(bytes.size(), head.size() + text.size());
  EXPECT_EQ(bytes.substr(0, head.size()), head);
  // The text file's bytes follow the last key ("penconn") unchanged.
  EXPECT_EQ(bytes.substr(bytes.size() - text.size()), text);
  // The "penconn=3" line directly precedes the appended bytes, so nothing is written between the
  // last key and the appendix.
  EXPECT_EQ(bytes.substr(bytes.size() - text.size() - Utf16(u"penconn=3\r\n").size(),
                         Utf16(u"penconn=3\r\n").size()),
            Utf16(u"penconn=3\r\n"));
}

TEST_F(SettingsFileTest, PrinterRegistryValuesFillTheSendKeys) {
  struct Case {
    DWORD attributes;
    const char16_t* dataSend;
    const char16_t* sendTiming;
    const char16_t* rawSpool;
  };
  const Case kCases[] = {
      {0x0001, u"1", u"1", u"0"},  // queued
      {0x0002, u"0", u"0", u"0"},  // direct
      {0x0000, u"1", u"0", u"0"},  // neither bit
      {0x1003, u"1", u"1", u"1"},  // queued wins; bit 12 raw spooling
  };
  std::u16string keyPath =
      u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + std::u16string(kPrinter);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            0);
  constexpr char16_t kType[] = u"RAW";
  // sizeof kType includes the terminating zero, as REG_SZ data should.
  ASSERT_EQ(RegSetValueExW(key, u"Datatype", 0, REG_SZ, reinterpret_cast<const BYTE*>(kType),
                           sizeof kType),
            0);
  // Only Attributes changes between cases; Datatype stays "RAW" and is expected back as the
  // "spool" value.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.attributes);
    ASSERT_EQ(RegSetValueExW(key, u"Attributes", 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&c.attributes), sizeof c.attributes),
              0);
    // Deleted so that each case saves into a new file.
    DeleteFileW(path_.c_str());
    ASSERT_TRUE(ui::SaveSettingsFile(Fresh(), D(), path_));
    WCHAR value[64] = {};
    auto read = [&](const char16_t* name) {
      // The "?" default tells a missing key apart from a written "0".
      GetPrivateProfileStringW(u"Section", name, u"?", value, 64, path_.c_str());
      return std::u16string(value);
    };
    EXPECT_EQ(read(u"DataSend"), c.dataSend);
    EXPECT_EQ(read(u"SendTiming"), c.sendTiming);
    EXPECT_EQ(read(u"spool"), u"RAW");
    EXPECT_EQ(read(u"RAWSpool"), c.rawSpool);
  }
  // The key is closed and deleted, so the save below finds no registry entry for the printer.
  RegCloseKey(key);
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, keyPath.c_str());
  // Without the printer's key: zeros and an empty text.
  DeleteFileW(path_.c_str());
  ASSERT_TRUE(ui::SaveSettingsFile(Fresh(), D(), path_));
  // The default 7 shows that DataSend was actually written, as 0.
  EXPECT_EQ(GetPrivateProfileIntW(u"Section", u"DataSend", 7, path_.c_str()), 0u);
  // "?" is also the default below, so an empty result means the key exists with an empty value.
  WCHAR spool[8] = {u'?'};
  GetPrivateProfileStringW(u"Section", u"spool", u"?", spool, 8, path_.c_str());
  EXPECT_EQ(std::u16string(spool), u"");
}

TEST_F(SettingsFileTest, OlderVersionLooksThePaperCodeUpByName) {
  ui::SettingsFileData saved = Fresh();
  ASSERT_TRUE(ui::SaveSettingsFile(saved, D(), path_));
  Set(u"zumen", u"A0");
  // A stored code next to the paper name, to see which of the two the reader uses.
  Set(u"zumen_code", u"4321");
  ui::SettingsFileData data = Fresh();
  ASSERT_EQ(ui::ReadSettingsFile(data, D(), kPrinter, path_), ui::RecallResult::kRecalled);
  EXPECT_EQ(data.record.pub.dmPaperSize, 4321);  // this version: the code as it is
  // The same keys, now with an older version text. The second read resets the record first, so
  // 4321 from the earlier read does not carry over.
  Set(u"Version", u"Version 2.06");
  ASSERT_EQ(ui::ReadSettingsFile(data, D(), kPrinter, path_), ui::RecallResult::kRecalled);
  EXPECT_EQ(data.record.pub.dmPaperSize, 267);  // A0 in the paper table
}

}  // namespace
