// Printer information levels 1, 2, 7, 8 and 9, publishing, the users' own
// settings records, and the printer functions of tools and tests.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/base/root.h"
#include "platform/base/system.h"
#include "platform/registry/database.h"
#include "platform/spooler/spooler_test_support.h"

namespace {

using spooltest::As;
using spooltest::FetchRecord;
using spooltest::ScopedPrinter;
using spooltest::Text;

// Runs GetPrinterW at `level` through FetchRecord and returns the filled buffer; an empty result
// means the call failed, which GetRecord relies on.
std::vector<BYTE> Level(HANDLE h, DWORD level) {
  return FetchRecord(
      [&](BYTE* b, DWORD n, DWORD* need) { return GetPrinterW(h, level, b, n, need); });
}

// A stored settings record of another size than the public record, with a
// pattern that shows any byte moved or lost.
std::vector<unsigned char> PatternRecord(std::size_t size) {
  std::vector<unsigned char> bytes(size);
  // Since 7 is odd, any 256 bytes in a row are all different: byte 0 is 3, byte 1 is 10, byte 37
  // is 262 mod 256 = 6. A shifted or dropped byte therefore breaks the comparison.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3);
  return bytes;
}

TEST(PrinterInfo, LevelTwoCarriesTheStoredMembers) {
  platform::PrinterRecord record = spooltest::MakePrinter(u"Info Two");
  record.portName = u"socket://plotter.example:9100";
  // LOCAL (0x40) | ENABLE_BIDI (0x800) gives the 0x840 checked below.
  record.attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI;
  record.comment = u"A0 roll";
  // A text outside ASCII shows that packing keeps UTF-16 units as they are.
  record.location = u"3階";
  ScopedPrinter printer(record);
  HANDLE h = printer.Open();
  ASSERT_NE(h, nullptr);

  std::vector<BYTE> buffer = Level(h, 2);
  ASSERT_FALSE(buffer.empty());
  const auto& info = As<PRINTER_INFO_2W>(buffer);
  // PackLevel2 packs a server name only when serverName is not empty.
  EXPECT_EQ(info.pServerName, nullptr);  // a local printer
  EXPECT_EQ(Text(info.pPrinterName), u"Info Two");
  EXPECT_EQ(Text(info.pPortName), u"socket://plotter.example:9100");
  EXPECT_EQ(Text(info.pDriverName), u"KX-GL/2 Test Plotter");
  EXPECT_EQ(Text(info.pComment), u"A0 roll");
  EXPECT_EQ(Text(info.pLocation), u"3階");
  // No datatype was set, so this is PrinterRecord's default.
  EXPECT_EQ(Text(info.pDatatype), u"RAW");
  EXPECT_EQ(info.Attributes, 0x840u);
  // An empty devMode gives a null pointer rather than a record of zero bytes.
  EXPECT_EQ(info.pDevMode, nullptr);  // nothing stored yet
  EXPECT_EQ(info.cJobs, 0u);
  // Every text lies inside the buffer, after the fixed record.
  for (const WCHAR* text : {info.pPrinterName, info.pPortName, info.pDatatype}) {
    auto at = reinterpret_cast<const BYTE*>(text);
    // The packer puts variable parts after the fixed record, so every pointer must fall between
    // its end and the buffer's end.
    EXPECT_GE(at, buffer.data() + sizeof(PRINTER_INFO_2W));
    EXPECT_LT(at, buffer.data() + buffer.size());
  }
}

TEST(PrinterInfo, StoredSettingsRecordComesBackUnchanged) {
  ScopedPrinter printer(u"Info Record");
  HANDLE h = printer.Open();
  // 220 is the public record's size; 301 is odd, so the next packed part would lose alignment if
  // the packer did not fix it.
  for (std::size_t size : {std::size_t{220}, std::size_t{2420}, std::size_t{301}}) {
    SCOPED_TRACE(size);
    std::vector<unsigned char> record = PatternRecord(size);
    // The pattern's bytes at dmSize and dmDriverExtra are not real sizes, yet level 2 packs the
    // stored bytes without WholeRecord's checks, so all of them come back.
    ASSERT_TRUE(platform::SetPrinterDevMode(printer.name(), record));
    std::vector<BYTE> buffer = Level(h, 2);
    ASSERT_FALSE(buffer.empty());
    const auto& info = As<PRINTER_INFO_2W>(buffer);
    ASSERT_NE(info.pDevMode, nullptr);
    // PackLevel2 packs the settings record first so that it lands aligned for DEVMODEW.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(info.pDevMode) % alignof(DEVMODEW), 0u);
    auto at = reinterpret_cast<const BYTE*>(info.pDevMode);
    ASSERT_LE(at + size, buffer.data() + buffer.size());
    EXPECT_EQ(std::vector<unsigned char>(at, at + size), record);
  }
}

TEST(PrinterInfo, RemoteConnectionHasItsServerName) {
  platform::PrinterRecord record = spooltest::MakePrinter(u"\\\\plotserver\\Info Remote");
  record.serverName = u"\\\\plotserver";
  record.attributes = PRINTER_ATTRIBUTE_NETWORK;
  ScopedPrinter printer(record);
  std::vector<BYTE> buffer = Level(printer.Open(), 2);
  ASSERT_FALSE(buffer.empty());
  // With serverName set, PackLevel2 packs it instead of leaving null.
  EXPECT_EQ(Text(As<PRINTER_INFO_2W>(buffer).pServerName), u"\\\\plotserver");
  EXPECT_EQ(Text(As<PRINTER_INFO_2W>(buffer).pPrinterName), u"\\\\plotserver\\Info Remote");
}

TEST(PrinterInfo, LevelOneDescribesThePrinter) {
  platform::PrinterRecord record = spooltest::MakePrinter(u"Info One");
  record.location = u"Room 2";
  ScopedPrinter printer(record);
  std::vector<BYTE> buffer = Level(printer.Open(), 1);
  ASSERT_FALSE(buffer.empty());
  const auto& info = As<PRINTER_INFO_1W>(buffer);
  EXPECT_EQ(Text(info.pName), u"Info One");
  // PackLevel1 joins name, driver name and location with commas.
  EXPECT_EQ(Text(info.pDescription), u"Info One,KX-GL/2 Test Plotter,Room 2");
}

TEST(PrinterInfo, RejectsBadLevelsAndHandles) {
  ScopedPrinter printer(u"Info Bad");
  HANDLE h = printer.Open();
  DWORD needed = 0;
  // Level 3 is neither 1, 2 nor 7 to 9.
  EXPECT_FALSE(GetPrinterW(h, 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
  int notAHandle = 0;
  EXPECT_FALSE(GetPrinterW(&notAHandle, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // The test expects a null pcbNeeded to be refused with ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(GetPrinterW(h, 2, nullptr, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(PrinterInfo, HandleOfARemovedPrinterFails) {
  ASSERT_TRUE(platform::AddPrinter(spooltest::MakePrinter(u"Info Gone")));
  HANDLE h = nullptr;
  // A lowercase name opens the printer, so names compare without regard to case.
  ASSERT_TRUE(OpenPrinterW(u"info gone", &h, nullptr));
  ASSERT_TRUE(platform::RemovePrinter(u"Info Gone"));
  DWORD needed = 0;
  // The handle is still found, but LoadPrinter finds no printer, so GetPrinterW gives
  // ERROR_PRINTER_DELETED.
  EXPECT_FALSE(GetPrinterW(h, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_PRINTER_DELETED);
  EXPECT_TRUE(ClosePrinter(h));
  // The first close frees the handle; a second close no longer finds it.
  EXPECT_FALSE(ClosePrinter(h));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Level 7 after a publishing action: the object's identifier and the action.
struct Directory {
  std::u16string guid;
  DWORD action = 0;
};
// Sets a level 7 action, then reads level 7 back. A failed read gives an empty identifier and
// action 0, so the later checks fail instead of reading a bad buffer.
Directory Publish(HANDLE h, DWORD action) {
  PRINTER_INFO_7W info{nullptr, action};
  EXPECT_TRUE(SetPrinterW(h, 7, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();
  std::vector<BYTE> buffer = Level(h, 7);
  if (buffer.empty()) return {};
  const auto& after = As<PRINTER_INFO_7W>(buffer);
  // A null identifier becomes empty text, so callers can test with empty().
  return {after.pszObjectGUID ? after.pszObjectGUID : u"", after.dwAction};
}

TEST(PrinterInfo, PublishingThroughLevelSeven) {
  ScopedPrinter printer(u"Info Seven");
  HANDLE h = printer.Open();
  std::vector<BYTE> buffer = Level(h, 7);
  ASSERT_FALSE(buffer.empty());
  EXPECT_EQ(As<PRINTER_INFO_7W>(buffer).pszObjectGUID, nullptr);
  // With no objectGuid, PackLevel7 reports null and DSPRINT_UNPUBLISH.
  EXPECT_EQ(As<PRINTER_INFO_7W>(buffer).dwAction, DSPRINT_UNPUBLISH);

  Directory published = Publish(h, DSPRINT_PUBLISH);
  std::u16string guid = published.guid;
  EXPECT_EQ(published.action, DSPRINT_PUBLISH);
  // NewObjectGuid writes 2 braces + 32 hex digits + 4 dashes = 38 characters.
  EXPECT_EQ(guid.size(), 38u);
  EXPECT_EQ(guid.front(), u'{');
  EXPECT_TRUE(platform::FindPrinter(printer.name())->attributes & PRINTER_ATTRIBUTE_PUBLISHED);

  // An update keeps the object and is counted, so a caller's "publish again" shows.
  EXPECT_EQ(Publish(h, DSPRINT_UPDATE).guid, guid);
  // ApplyDirectoryAction counts both the publish and the update: 2.
  EXPECT_EQ(platform::FindPrinter(printer.name())->directoryUpdates, 2u);

  Directory unpublished = Publish(h, DSPRINT_UNPUBLISH);
  EXPECT_EQ(unpublished.action, DSPRINT_UNPUBLISH);
  EXPECT_TRUE(unpublished.guid.empty());
  EXPECT_FALSE(platform::FindPrinter(printer.name())->attributes & PRINTER_ATTRIBUTE_PUBLISHED);

  // 0x40 matches no DSPRINT case, so ApplyDirectoryAction returns false and SetPrinterW gives
  // ERROR_INVALID_PARAMETER.
  PRINTER_INFO_7W unknown{nullptr, 0x40};
  EXPECT_FALSE(SetPrinterW(h, 7, reinterpret_cast<LPBYTE>(&unknown), 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // SetPrinterW only takes levels 7 to 9, and it checks the level before the record.
  EXPECT_FALSE(SetPrinterW(h, 2, reinterpret_cast<LPBYTE>(&unknown), 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);

  ASSERT_TRUE(platform::SetUserMayChange(printer.name(), false));
  PRINTER_INFO_7W update{nullptr, DSPRINT_UPDATE};
  // Level 7 goes through ChangeHandlePrinter, and the test expects it to refuse a user who may not
  // change the printer.
  EXPECT_FALSE(SetPrinterW(h, 7, reinterpret_cast<LPBYTE>(&update), 0));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// A settings record of `size` public bytes and `extra` private ones (at least
// the bytes that say the sizes), with a pattern that shows any byte moved or
// lost and `mark` in its first byte.
std::vector<unsigned char> SizedRecord(WORD size, WORD extra, unsigned char mark) {
  std::vector<unsigned char> bytes =
      PatternRecord(std::max(std::size_t{size} + extra, offsetof(DEVMODEW, dmFields)));
  bytes[0] = mark;
  // Writing the sizes over the pattern makes the record state its own length, as CallerRecord and
  // WholeRecord read it.
  std::memcpy(bytes.data() + offsetof(DEVMODEW, dmSize), &size, sizeof size);
  std::memcpy(bytes.data() + offsetof(DEVMODEW, dmDriverExtra), &extra, sizeof extra);
  return bytes;
}

// Sets a level 8 or 9 record (null: none); the call's result.
BOOL SetRecord(HANDLE h, DWORD level, const std::vector<unsigned char>* record) {
  // The copy supplies a writable pointer. For a null record, pDevMode is null, which asks
  // SetPrinterW to remove the record.
  std::vector<unsigned char> copy = record ? *record : std::vector<unsigned char>();
  PRINTER_INFO_9W info{record ? reinterpret_cast<LPDEVMODEW>(copy.data()) : nullptr};
  return SetPrinterW(h, level, reinterpret_cast<LPBYTE>(&info), 0);
}

// The record level 8 or 9 gives, empty for a null pDevMode.
std::vector<unsigned char> GetRecord(HANDLE h, DWORD level) {
  std::vector<BYTE> buffer = Level(h, level);
  // 0xEE makes a failed read differ from both an empty result (no record) and any expected record.
  if (buffer.empty()) return {0xEE};  // the size protocol failed
  const DEVMODEW* record = As<PRINTER_INFO_9W>(buffer).pDevMode;
  if (record == nullptr) return {};
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(record) % alignof(DEVMODEW), 0u);
  auto at = reinterpret_cast<const BYTE*>(record);
  // The length comes from the record's own sizes, as WholeRecord trimmed it when the record was
  // packed.
  std::size_t size = std::size_t{record->dmSize} + record->dmDriverExtra;
  EXPECT_LE(at + size, buffer.data() + buffer.size());
  return std::vector<unsigned char>(at, at + size);
}

class UserRecords : public ::testing::Test {
 protected:
  // Clears the user name that a test set, so later tests run as the default user.
  void TearDown() override { platform::test::SetUserName(nullptr); }
};

TEST_F(UserRecords, EachUserHasTheirOwnAndThePrintersStaysApart) {
  ScopedPrinter printer(u"Info Users");
  // 220 + 2200 = 2420 bytes, against the 156 bytes of the other record.
  const std::vector<unsigned char> kimuras = SizedRecord(220, 2200, 'k');
  const std::vector<unsigned char> satos = SizedRecord(156, 0, 's');
  platform::test::SetUserName(u"kimura");
  HANDLE h = printer.Open();
  EXPECT_TRUE(GetRecord(h, 9).empty());  // no record of the user yet
  ASSERT_TRUE(SetRecord(h, 9, &kimuras)) << GetLastError();
  EXPECT_EQ(GetRecord(h, 9), kimuras);
  // Level 9 is stored per user, apart from the printer's devMode that level 8 reads.
  EXPECT_TRUE(GetRecord(h, 8).empty());  // the printer's own record is untouched
  EXPECT_TRUE(platform::FindPrinter(printer.name())->devMode.empty());

  // Another user, on the same handle, sees only their own; user names compare
  // without regard to case.
  platform::test::SetUserName(u"sato");
  EXPECT_TRUE(GetRecord(h, 9).empty());
  ASSERT_TRUE(SetRecord(h, 9, &satos));
  EXPECT_EQ(GetRecord(h, 9), satos);
  // "KIMURA" finds the record stored under "kimura".
  platform::test::SetUserName(u"KIMURA");
  EXPECT_EQ(GetRecord(h, 9), kimuras);

  // A null record removes the user's record, and only theirs.
  ASSERT_TRUE(SetRecord(h, 9, nullptr));
  EXPECT_TRUE(GetRecord(h, 9).empty());
  // A removal with nothing stored still succeeds.
  EXPECT_TRUE(SetRecord(h, 9, nullptr));  // removing what is not there is no fault
  platform::test::SetUserName(u"sato");
  EXPECT_EQ(GetRecord(h, 9), satos);
}

TEST_F(UserRecords, LevelEightIsThePrintersRecord) {
  ScopedPrinter printer(u"Info Eight");
  HANDLE h = printer.Open();
  const std::vector<unsigned char> record = SizedRecord(220, 2200, 'p');
  ASSERT_TRUE(SetRecord(h, 8, &record)) << GetLastError();
  EXPECT_EQ(GetRecord(h, 8), record);
  EXPECT_EQ(platform::FindPrinter(printer.name())->devMode, record);
  std::vector<BYTE> two = Level(h, 2);
  ASSERT_FALSE(two.empty());
  ASSERT_NE(As<PRINTER_INFO_2W>(two).pDevMode, nullptr);
  // Level 2 carries the same stored record, with its 2200 private bytes.
  EXPECT_EQ(As<PRINTER_INFO_2W>(two).pDevMode->dmDriverExtra, 2200);
  EXPECT_TRUE(GetRecord(h, 9).empty());

  // A stored record whose sizes do not account for its bytes is not handed out
  // by level 8; one with bytes to spare is handed out as its sizes say.
  std::vector<unsigned char> cut = record;
  // 1000 bytes are fewer than the 2420 the sizes state, so WholeRecord returns nothing and level 8
  // gives null.
  cut.resize(1000);
  ASSERT_TRUE(platform::SetPrinterDevMode(printer.name(), cut));
  EXPECT_TRUE(GetRecord(h, 8).empty());
  std::vector<unsigned char> padded = record;
  // The 580 extra bytes are cut away: WholeRecord keeps only dmSize + dmDriverExtra = 2420.
  padded.resize(3000, 0x55);
  ASSERT_TRUE(platform::SetPrinterDevMode(printer.name(), padded));
  EXPECT_EQ(GetRecord(h, 8), record);

  ASSERT_TRUE(SetRecord(h, 8, nullptr));
  EXPECT_TRUE(platform::FindPrinter(printer.name())->devMode.empty());

  // The printer's record needs the right to change the printer; the user's own
  // does not.
  ASSERT_TRUE(platform::SetUserMayChange(printer.name(), false));
  // Level 8 uses ChangeHandlePrinter, which the test expects to refuse this user.
  EXPECT_FALSE(SetRecord(h, 8, &record));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // SetUserRecord writes through WithDatabase and needs no right to change the printer.
  EXPECT_TRUE(SetRecord(h, 9, &record)) << GetLastError();
  EXPECT_EQ(GetRecord(h, 9), record);
}

TEST_F(UserRecords, RecordsOfBadSizesAreRefused) {
  ScopedPrinter printer(u"Info Sizes");
  HANDLE h = printer.Open();
  struct Case {
    const char* name;
    WORD size;
    WORD extra;
  };
  // 70 is below the header, 0 is below it too, and 221 is over the public record's 220 bytes;
  // CallerRecord refuses all three before copying.
  const Case kBad[] = {
      {"public part shorter than its header", 70, 0},
      {"no size at all", 0, 2200},
      {"public part larger than the platform's", 221, 0},
  };
  for (const Case& c : kBad) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> record = SizedRecord(c.size, c.extra, 'x');
    // The buffer holds at least a full public record, so only the stated sizes can cause the
    // refusal.
    record.resize(std::max<std::size_t>(record.size(), sizeof(DEVMODEW)));
    for (DWORD level : {8u, 9u}) {
      EXPECT_FALSE(SetRecord(h, level, &record));
      EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
  }
  // Refused calls stored nothing at either level.
  EXPECT_TRUE(GetRecord(h, 9).empty());
  EXPECT_TRUE(GetRecord(h, 8).empty());
  // The largest record the sizes can say is taken whole.
  std::vector<unsigned char> largest = SizedRecord(220, 0xFFFF, 'l');
  ASSERT_TRUE(SetRecord(h, 9, &largest));
  EXPECT_EQ(GetRecord(h, 9), largest);
  // A null pPrinter is refused before CallerRecord; this is not the null pDevMode that removes a
  // record.
  EXPECT_FALSE(SetPrinterW(h, 9, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(UserRecords, FollowTheirPrinter) {
  const std::vector<unsigned char> record = SizedRecord(220, 0, 'f');
  {
    ScopedPrinter printer(u"Info Follow");
    HANDLE h = printer.Open();
    ASSERT_TRUE(SetRecord(h, 9, &record));
  }
  // A new printer of the same name starts without the old one's user records.
  ScopedPrinter again(u"Info Follow");
  // User records belong to the removed printer and do not pass to a new one of the same name.
  EXPECT_TRUE(GetRecord(again.Open(), 9).empty());
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"Info Follow", &h, nullptr));
  ASSERT_TRUE(platform::RemovePrinter(u"Info Follow"));
  // LoadPrinter finds nothing, so SetUserRecord gives ERROR_PRINTER_DELETED.
  EXPECT_FALSE(SetRecord(h, 9, &record));
  EXPECT_EQ(GetLastError(), ERROR_PRINTER_DELETED);
  EXPECT_TRUE(ClosePrinter(h));
}

// A database written before the users' records were kept has no table for
// them: it gains one when it is opened, and its printers keep working.
TEST_F(UserRecords, AnOlderDatabaseGainsTheirTable) {
  ScopedPrinter printer(u"Info Older");
  const std::vector<unsigned char> record = SizedRecord(220, 0, 'o');
  ASSERT_TRUE(platform::SetPrinterDevMode(printer.name(), record));
  ASSERT_TRUE(platform::WithDatabase([](sqlite3* db) {
    // Dropping the table makes the database look like one that has never held user records.
    return sqlite3_exec(db, "DROP TABLE spool_user_devmodes", nullptr, nullptr, nullptr) ==
           SQLITE_OK;
  }));
  // The connection opens again when the root changes.
  const std::string root = platform::RootPath();
  platform::test::SetRootPath(root + "/elsewhere");
  // Under the other root the printer is not found, which shows the connection was reopened there.
  EXPECT_FALSE(platform::FindPrinter(printer.name()));
  platform::test::SetRootPath(root);
  HANDLE h = printer.Open();
  // The printer's own record survives the table being recreated.
  EXPECT_EQ(GetRecord(h, 8), record);
  EXPECT_TRUE(GetRecord(h, 9).empty());
  ASSERT_TRUE(SetRecord(h, 9, &record)) << GetLastError();
  EXPECT_EQ(GetRecord(h, 9), record);
}

TEST(Printers, AddRefusesBadPrinters) {
  ScopedPrinter printer(u"Printers Twice");
  struct Case {
    const char* name;
    platform::PrinterRecord record;
    DWORD error;
  };
  platform::PrinterRecord badPort = spooltest::MakePrinter(u"Printers Bad Port");
  badPort.portName = u"lpt1:";
  const Case cases[] = {
      {"taken name, other case", spooltest::MakePrinter(u"PRINTERS TWICE"),
       ERROR_PRINTER_ALREADY_EXISTS},
      {"empty name", spooltest::MakePrinter(u""), ERROR_INVALID_PRINTER_NAME},
      {"comma", spooltest::MakePrinter(u"a,b"), ERROR_INVALID_PRINTER_NAME},
      {"bad port", badPort, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // AddPrinter refuses each case; taking the name in another case shows that names compare
    // without regard to case.
    EXPECT_FALSE(platform::AddPrinter(c.record));
    EXPECT_EQ(GetLastError(), c.error);
  }
  // The refused printer left nothing stored.
  EXPECT_FALSE(platform::FindPrinter(u"Printers Bad Port"));
}

TEST(Printers, RemoveTakesDataAndJobsAlong) {
  ASSERT_TRUE(platform::AddPrinter(spooltest::MakePrinter(u"Printers Gone")));
  // Data and a job give the removal something to take along.
  ASSERT_TRUE(platform::SetPrinterData(u"Printers Gone", {u"Version", REG_SZ, {1, 0}}));
  ASSERT_NE(platform::AddJob(u"Printers Gone", u"drawing.pdf", u"kimura"), 0u);
  ASSERT_TRUE(platform::RemovePrinter(u"printers gone"));
  EXPECT_FALSE(platform::FindPrinter(u"Printers Gone"));
  // A second removal no longer finds the name.
  EXPECT_FALSE(platform::RemovePrinter(u"Printers Gone"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);

  // A new printer of the same name starts empty.
  ScopedPrinter again(u"Printers Gone");
  EXPECT_TRUE(platform::ListPrinterData(u"Printers Gone").empty());
  EXPECT_TRUE(platform::ListJobs(u"Printers Gone").empty());
}

TEST(Printers, UpdateKeepsTheStoredName) {
  ScopedPrinter printer(u"Printers Update");
  platform::PrinterRecord changed = *platform::FindPrinter(u"Printers Update");
  changed.name = u"PRINTERS UPDATE";
  changed.portName = u"file:/tmp/x.prn";
  changed.attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI;
  ASSERT_TRUE(platform::UpdatePrinter(changed));
  std::optional<platform::PrinterRecord> stored = platform::FindPrinter(u"printers update");
  ASSERT_TRUE(stored);
  // The update matched the stored printer without regard to case but kept its stored spelling.
  EXPECT_EQ(stored->name, u"Printers Update");
  EXPECT_EQ(stored->portName, u"file:/tmp/x.prn");
  EXPECT_TRUE(stored->attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI);
  changed.portName = u"nowhere";
  // A port name that fails the check refuses the whole update; the earlier port remains.
  EXPECT_FALSE(platform::UpdatePrinter(changed));
  EXPECT_EQ(platform::FindPrinter(u"Printers Update")->portName, u"file:/tmp/x.prn");
}

}  // namespace
