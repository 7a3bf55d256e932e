// Tests of the spool filter's print log: the record a logged job leaves in the
// log file through the driver-log library, the registry settings, and the jobs
// that leave none.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/printlog/log_line.h"
#include "platform/spooler/spooler_test_support.h"
#include "spool/print_log_record.h"
#include "spool/print_log_settings.h"
#include "spool/spool_context.h"
#include "tests/support/temp_root.h"

QX_EXPORT HANDLE WINAPI DrvSplStartDoc(HANDLE printer, DWORD jobId);
QX_EXPORT BOOL WINAPI DrvSplWritePrinter(HANDLE context, LPVOID bytes, DWORD count,
                                         LPDWORD written);
QX_EXPORT BOOL WINAPI DrvSplEndPage(HANDLE context);
QX_EXPORT void WINAPI DrvSplEndDoc(HANDLE context);
QX_EXPORT void WINAPI DrvSplClose(HANDLE context);

namespace spool {
namespace {

namespace fs = std::filesystem;
namespace lb = logblock;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Word(DWORD v) {
  unsigned char b[4];
  StoreU32(b, v);
  return std::string(reinterpret_cast<char*>(b), 4);
}

std::string StartBlock(DWORD mode) {
  std::string block = Word(mode);
  for (int i = 0; i < 8; ++i) block += Word(kStartBlockFill);
  return block;
}

// A log block as the render library builds it, field by field.
struct LogBlock {
  std::string bytes = std::string(kLogBlockSize, '\0');
  LogBlock() { bytes.replace(0, 4, Word(kLogMagic)); }
  // A text and its terminator.
  LogBlock& Wide(std::size_t offset, std::u16string_view text) {
    for (std::size_t i = 0; i <= text.size(); ++i) {
      char16_t c = i < text.size() ? text[i] : 0;
      bytes[offset + 2 * i] = static_cast<char>(c & 0xFF);
      bytes[offset + 2 * i + 1] = static_cast<char>(c >> 8);
    }
    return *this;
  }
  LogBlock& Bytes(std::size_t offset, std::string_view text) {
    bytes.replace(offset, text.size(), text);
    return *this;
  }
  LogBlock& U32(std::size_t offset, DWORD v) { return Bytes(offset, Word(v)); }
  LogBlock& Flags(unsigned char flags) {
    bytes[lb::kLogFlags] = static_cast<char>(flags);
    return *this;
  }
};

// A sample block: the job of 3 A1 pages in 2 copies at 2009-03-02 07:05:09.
LogBlock SampleBlock() {
  LogBlock b;
  b.Wide(lb::kLogFileName, u"QX48GL64.LOG").Wide(lb::kDocumentName, u"block document");
  const WORD time[8] = {2009, 3, 2, 7, 5, 9, 250, 1};
  for (std::size_t i = 0; i < 8; ++i) {
    b.bytes[lb::kJobTime + 2 * i] = static_cast<char>(time[i] & 0xFF);
    b.bytes[lb::kJobTime + 2 * i + 1] = static_cast<char>(time[i] >> 8);
  }
  b.Wide(lb::kDriverName, u"QX48GL64.DLL").Wide(lb::kDeviceName, u"KX-M089 ZQ1");
  b.Bytes(lb::kPaperText, "[A1]").U32(lb::kPages, 3).U32(lb::kCopies, 2).U32(lb::kSheets, 6);
  b.U32(lb::kPaperCounters + 4 * 1, 6).U32(lb::kPrintMode, 1).U32(lb::kColourCode, 15);
  b.Bytes(lb::kUserId, "u01").Bytes(lb::kUserCode, "1234").U32(lb::kPaperSource, 3);
  b.Bytes(lb::kTrackId, "T-77").U32(lb::kWord2372, 1).U32(lb::kWord2380, 1);
  return b;
}

// The registry key of the log settings, set or cleared for a test.
void SetLogFolder(const std::u16string& folder) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPrintLogKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, u"LogFileDirectory", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                 static_cast<DWORD>((folder.size() + 1) * 2));
  RegCloseKey(key);
}

std::u16string RegistryText(const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPrintLogKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return u"(no key)";
  }
  WCHAR text[1024] = {};
  DWORD size = sizeof text - 2;
  DWORD type = 0;
  LSTATUS status =
      RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? std::u16string(text) : u"(missing)";
}

// A printer whose port is a file, a spooler job on it, and the filter's context.
struct LoggedJob : ::testing::Test {
  std::string dir;
  std::unique_ptr<spooltest::ScopedPrinter> printer;
  HANDLE handle = nullptr;

  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir = qxtest::MakeTempDir("log-" + name);
    platform::PrinterRecord record = spooltest::MakePrinter(platform::Utf8ToWide("L " + name));
    record.portName = platform::Utf8ToWide("file:" + dir + "/port.prn");
    printer = std::make_unique<spooltest::ScopedPrinter>(record);
    handle = printer->Open(PRINTER_ALL_ACCESS);
    ASSERT_NE(handle, nullptr);
    platform::test::SetUserName(u"tester");
    platform::test::SetComputerName(u"DRAWING-PC");
    SetLogFolder(platform::Utf8ToWide(dir + "/logs"));
  }
  void TearDown() override { platform::test::ReadSystemEnvironment(); }
  // One job of the filter: the start block of `mode`, a page of data, then
  // `blocks` (log blocks among them) before the end of the document.
  void RunJob(const std::u16string& document, DWORD mode, const std::vector<std::string>& blocks) {
    std::u16string name = document;
    DOC_INFO_1W info{name.data(), nullptr, nullptr};
    DWORD jobId = StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(jobId, 0u);
    HANDLE context = DrvSplStartDoc(handle, jobId);
    ASSERT_NE(context, nullptr);
    std::vector<std::string> writes = {StartBlock(mode)};
    // A job-binder job's two blocks follow its start block; the data comes after.
    std::size_t leading = mode == kModeJobBinder ? 2 : 0;
    writes.insert(writes.end(), blocks.begin(),
                  blocks.begin() + static_cast<std::ptrdiff_t>(leading));
    writes.push_back("IN;PU0,0;PG;");
    writes.insert(writes.end(), blocks.begin() + static_cast<std::ptrdiff_t>(leading),
                  blocks.end());
    for (std::string& w : writes) {
      DWORD written = 0;
      EXPECT_TRUE(DrvSplWritePrinter(context, w.data(), static_cast<DWORD>(w.size()), &written));
    }
    DrvSplEndPage(context);
    DrvSplEndDoc(context);
    DrvSplClose(context);
    EndDocPrinter(handle);
  }
  std::string LogPath(const char* file = "QX48GL64.LOG") const { return dir + "/logs/" + file; }
  // The log's lines after its header line, each split into its fields.
  std::vector<std::vector<std::string>> Records(const char* file = "QX48GL64.LOG") const {
    std::string text = ReadAll(LogPath(file));
    std::vector<std::vector<std::string>> records;
    std::size_t at = 0;
    bool header = true;
    while (at < text.size()) {
      std::size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      if (header) {
        EXPECT_EQ(text.substr(at, end + 2 - at), printlog::HeaderLine());
        header = false;
      } else {
        records.push_back(printlog::SplitLine(text.substr(at, end - at)));
      }
      at = end + 2;
    }
    return records;
  }
  std::string Field(const std::vector<std::string>& record, std::string_view name) const {
    for (std::size_t i = 0; i < printlog::kLogFieldCount; ++i) {
      if (name == printlog::kLogFields[i]) return i < record.size() ? record[i] : "(none)";
    }
    return "(no field)";
  }
};

// The record of a basic job: the block's fields, the spooler's names, the
// job's owner and the computer.
TEST_F(LoggedJob, BasicRecordCarriesTheBlockAndTheSpoolersNames) {
  RunJob(u"spooled drawing", kModePrintAndLog, {SampleBlock().bytes});
  auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  std::string port = "file:" + dir + "/port.prn";
  std::string printerName = "L BasicRecordCarriesTheBlockAndTheSpoolersNames";
  const std::vector<std::string> expected = {
      "basic",
      "2009-03-02",
      "07:05:09",
      "DRAWING-PC",
      "tester",
      printerName,
      port,
      "QX48GL64.DLL",
      "KX-M089 ZQ1",
      "spooled drawing",  // the spooler's name wins over the block's
      "[A1]",
      "3",
      "2",
      "6",
      "1:6",  // counter 1 (A1) holds copies x pages
      "1",
      "15",
      "u01",
      "1234",
      "3",
      "0",
      "T-77",
      "0",
      "",  // no authentication user in a basic record
  };
  EXPECT_EQ(records[0], expected);
}

// The log flags choose the record: a model without mask bit 0x1 logs the basic
// record, one with it the extended; with 0x4 the extended record's document
// name loses its control bytes and double quotes; with 0x8 it carries the
// authentication user name.
TEST_F(LoggedJob, LogFlagsChooseTheRecord) {
  const std::u16string document = u"plan \"B\"\x01\x1F end";
  struct Case {
    const char* name;
    unsigned char flags;
    std::u16string authUser;
    const char* record;
    const char* documentName;
    const char* authUserName;
  };
  const Case kCases[] = {
      // The library shows control bytes as blanks; the quote stays.
      {"mask 0: basic", 0x0, u"", "basic", "plan \"B\"   end", ""},
      {"mask 3: extended", 0x3, u"", "extended", "plan \"B\"   end", ""},
      {"mask 7: extended, cleaned", 0x7, u"", "extended", "plan B end", ""},
      {"mask 15: with the user", 0xF, u"yamada", "extended", "plan B end", "yamada"},
      {"mask 15, no user", 0xF, u"", "extended", "plan B end", ""},
      {"user without flag 0x8", 0x7, u"yamada", "extended", "plan B end", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(LogPath());
    LogBlock block = SampleBlock();
    block.Flags(c.flags).Wide(lb::kAuthUser, c.authUser);
    RunJob(document, kModePrintAndLog, {block.bytes});
    auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Field(records[0], "record"), c.record);
    EXPECT_EQ(Field(records[0], "documentName"), c.documentName);
    EXPECT_EQ(Field(records[0], "authUserName"), c.authUserName);
  }
}

// Only a job that sent its log block leaves a record; a job-binder job never
// does, even when its data looks like a log block.
TEST_F(LoggedJob, NoBlockNoRecord) {
  RunJob(u"no block", kModePrintAndLog, {});
  EXPECT_FALSE(fs::exists(LogPath()));
  RunJob(u"print mode", kModePrint, {SampleBlock().bytes});
  EXPECT_FALSE(fs::exists(LogPath()));
  EXPECT_FALSE(fs::exists(dir + "/logs"));
  // A log block that is not one (its magic broken) is data.
  LogBlock broken = SampleBlock();
  broken.bytes[0] = 1;
  RunJob(u"broken block", kModePrintAndLog, {broken.bytes});
  EXPECT_FALSE(fs::exists(LogPath()));
  // A job-binder job: its two blocks, then a log block, which is the job's data.
  std::string binder(kJobBinderBlockSize, '\0');
  std::u16string folder = platform::Utf8ToWide(dir + "/binder");
  std::memcpy(binder.data(), folder.data(), 2 * folder.size());
  std::string header(kMergeHeaderSize, '\0');
  RunJob(u"binder", kModeJobBinder, {binder, header, SampleBlock().bytes});
  EXPECT_FALSE(fs::exists(LogPath()));
  EXPECT_TRUE(fs::exists(dir + "/binder/binder.QBX"));
  RunJob(u"logged", kModePrintAndLog, {SampleBlock().bytes});
  EXPECT_EQ(Records().size(), 1u);
}

// The first record writes the missing settings back with their defaults; the
// log then goes to the Windows folder's "temp\PrintLog".
TEST_F(LoggedJob, RegistryDefaultsAreWrittenBack) {
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPrintLogKey);
  ASSERT_EQ(RegistryText(u"LogFileDirectory"), u"(no key)");
  RunJob(u"first job", kModePrintAndLog, {SampleBlock().Wide(lb::kLogFileName, u"DEF.LOG").bytes});
  EXPECT_EQ(RegistryText(u"LogFileDirectory"), u"C:\\WINDOWS\\temp\\PrintLog");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPrintLogKey, 0, KEY_QUERY_VALUE, &key),
            ERROR_SUCCESS);
  DWORD size = 0, type = 0;
  BYTE bytes[8] = {};
  size = sizeof bytes;
  EXPECT_EQ(RegQueryValueExW(key, u"MaxLogFileSize", nullptr, &type, bytes, &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(LoadU32(bytes), 64u);
  std::string log = platform::NativePath(u"C:\\WINDOWS\\temp\\PrintLog\\DEF.LOG");
  EXPECT_NE(ReadAll(log).find("first job"), std::string::npos);
}

// A folder value too long for its 260-byte area counts as missing for the job:
// the record goes to the default folder, and the value is left as it is.
TEST_F(LoggedJob, OverlongFolderValueIsNotUsedNorReplaced) {
  std::u16string longFolder = platform::Utf8ToWide(dir) + u"/" + std::u16string(200, u'f');
  SetLogFolder(longFolder);
  RunJob(u"long folder", kModePrintAndLog,
         {SampleBlock().Wide(lb::kLogFileName, u"LONG.LOG").bytes});
  EXPECT_EQ(RegistryText(u"LogFileDirectory"), longFolder);
  std::string log = platform::NativePath(u"C:\\WINDOWS\\temp\\PrintLog\\LONG.LOG");
  EXPECT_NE(ReadAll(log).find("long folder"), std::string::npos);
  EXPECT_FALSE(fs::exists(platform::NativePath(longFolder)));
}

// An empty log file name in the block takes the default name.
TEST_F(LoggedJob, EmptyLogFileNameTakesTheDefault) {
  RunJob(u"default name", kModePrintAndLog, {SampleBlock().Wide(lb::kLogFileName, u"").bytes});
  EXPECT_EQ(Records("kxgl2a.log").size(), 1u);
}

// The track ID arrives as ANSI bytes; the record carries it as text, and the
// line shows it in the OEM page.
TEST_F(LoggedJob, TrackIdIsConvertedFromTheAnsiPage) {
  platform::test::SetAnsiCodePage(1252);
  RunJob(u"track", kModePrintAndLog, {SampleBlock().Bytes(lb::kTrackId, "caf\xE9").bytes});
  platform::test::SetAnsiCodePage(932);
  auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  // é: 0xE9 in 1252, 0x82 in the OEM page 437.
  EXPECT_EQ(Field(records[0], "trackId"), "caf\x82");
}

// A log library without all three functions writes nothing; the job prints.
BOOL WINAPI NoInitialize(DWORD, MDRVLOG_RECORD*, DWORD) { return FALSE; }
TEST_F(LoggedJob, IncompleteLibraryWritesNoRecord) {
  const platform::ModuleExport exports[] = {
      {"MDrvLogInitializeInfo", reinterpret_cast<FARPROC>(&NoInitialize)},
  };
  platform::RegisterModule(u"mdrvlg64.dll", exports, std::size(exports), nullptr);
  RunJob(u"no library", kModePrintAndLog, {SampleBlock().bytes});
  platform::UnregisterModule(u"mdrvlg64.dll");
  EXPECT_FALSE(fs::exists(LogPath()));
  EXPECT_EQ(ReadAll(dir + "/port.prn"), "IN;PU0,0;PG;");
  RunJob(u"library back", kModePrintAndLog, {SampleBlock().bytes});
  EXPECT_EQ(Records().size(), 1u);
}

}  // namespace
}  // namespace spool
