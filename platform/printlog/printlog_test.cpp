// Tests of the driver-log library: its three functions as the spool filter
// finds them in mdrvlg64.so, the line of a record, and the log file kept under
// its size limit.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/platform.h"
#include "platform/printlog/log_file.h"
#include "platform/printlog/log_line.h"
#include "platform/printlog/printlog.h"
#include "tests/support/temp_root.h"

namespace printlog {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The library loaded by its Windows name, as the spool filter loads it.
struct Library {
  HMODULE module = LoadLibraryW(u"mdrvlg64.dll");
  PFN_MDrvLogInitializeInfo initialize = nullptr;
  PFN_MDrvLogFormatRecord format = nullptr;
  PFN_MDrvLogWriteRecord write = nullptr;
  Library() {
    EXPECT_NE(module, nullptr) << GetLastError();
    initialize = reinterpret_cast<PFN_MDrvLogInitializeInfo>(
        reinterpret_cast<void*>(GetProcAddress(module, "MDrvLogInitializeInfo")));
    format = reinterpret_cast<PFN_MDrvLogFormatRecord>(
        reinterpret_cast<void*>(GetProcAddress(module, "MDrvLogFormatRecord")));
    write = reinterpret_cast<PFN_MDrvLogWriteRecord>(
        reinterpret_cast<void*>(GetProcAddress(module, "MDrvLogWriteRecord")));
  }
  ~Library() { FreeLibrary(module); }
};

// A record with texts of the test's own.
struct SampleRecord {
  MDRVLOG_RECORD r{};
  char computer[32] = "PC1";
  char user[512] = "tester";
  char driver[512] = "QX48GL64.DLL";
  char printer[512] = "ZQ1";
  char device[512] = "KX-M089 ZQ1";
  char port[512] = "-";
  char document[512] = "site\tplan\r\n";
  char paper[256] = "[A0]";
  char userId[256] = "u1";
  char userCode[256] = "";
  WCHAR trackId[128] = u"T1";
  char auth[256] = "yamada";
  explicit SampleRecord(Library& lib, DWORD version) {
    EXPECT_TRUE(lib.initialize(version, &r, MDRVLOG_LAYOUT));
    r.time = SYSTEMTIME{2026, 12, 0, 13, 9, 30, 5, 0};
    r.computerName = computer;
    r.userName = user;
    r.driverName = driver;
    r.printerName = printer;
    r.deviceName = device;
    r.portName = port;
    r.documentName = document;
    r.paperText = paper;
    r.pages = 2;
    r.copies = 3;
    r.sheets = 6;
    r.paperCounters[0] = 6;
    r.paperCounters[22] = 1;
    r.colourCode = 15;
    r.userId = userId;
    r.userCode = userCode;
    r.trackId = trackId;
    r.authUserName = auth;
  }
};

TEST(LogLibrary, InitializeSetsTheHeaderWords) {
  Library lib;
  MDRVLOG_RECORD r;
  std::memset(&r, 0xAB, sizeof r);
  ASSERT_TRUE(lib.initialize(MDRVLOG_VERSION_EXTENDED, &r, MDRVLOG_LAYOUT));
  EXPECT_EQ(r.signature, -1);
  EXPECT_EQ(r.contents, 3u);
  EXPECT_EQ(r.fieldMask, 0x03FFFFFFu);
  EXPECT_EQ(r.layout, 4u);
  EXPECT_EQ(r.userName, nullptr);
  ASSERT_TRUE(lib.initialize(MDRVLOG_VERSION_BASIC, &r, MDRVLOG_LAYOUT));
  EXPECT_EQ(r.contents, 1u);
  EXPECT_FALSE(lib.initialize(1, &r, MDRVLOG_LAYOUT));
  EXPECT_FALSE(lib.initialize(MDRVLOG_VERSION_BASIC, &r, 5));
  EXPECT_FALSE(lib.initialize(MDRVLOG_VERSION_BASIC, nullptr, MDRVLOG_LAYOUT));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// The line: fields in the header's order, separated by TAB; a TAB or line end
// inside a text becomes a blank; only the counters that are not zero.
TEST(LogLibrary, FormatWithItsSizeQuery) {
  Library lib;
  struct Case {
    const char* name;
    DWORD kind;
    DWORD version;
    const char* line;
  };
  const Case kCases[] = {
      {"basic", MDRVLOG_KIND_BASIC, MDRVLOG_VERSION_BASIC,
       "basic\t2026-12-13\t09:30:05\tPC1\ttester\tZQ1\t-\tQX48GL64.DLL\tKX-M089 ZQ1\t"
       "site plan  \t[A0]\t2\t3\t6\t0:6,22:1\t0\t15\tu1\t\t0\t0\tT1\t0\t\r\n"},
      {"extended", MDRVLOG_KIND_EXTENDED, MDRVLOG_VERSION_EXTENDED,
       "extended\t2026-12-13\t09:30:05\tPC1\ttester\tZQ1\t-\tQX48GL64.DLL\tKX-M089 ZQ1\t"
       "site plan  \t[A0]\t2\t3\t6\t0:6,22:1\t0\t15\tu1\t\t0\t0\tT1\t0\t\r\n"},
      {"extended with the user", MDRVLOG_KIND_EXTENDED_AUTH, MDRVLOG_VERSION_EXTENDED,
       "extended\t2026-12-13\t09:30:05\tPC1\ttester\tZQ1\t-\tQX48GL64.DLL\tKX-M089 ZQ1\t"
       "site plan  \t[A0]\t2\t3\t6\t0:6,22:1\t0\t15\tu1\t\t0\t0\tT1\t0\tyamada\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SampleRecord s(lib, c.version);
    DWORD needed = 0;
    EXPECT_FALSE(lib.format(c.kind, c.version, &s.r, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::size_t length = std::strlen(c.line);
    ASSERT_EQ(needed, length + 1);
    std::string out(needed, 'x');
    EXPECT_FALSE(lib.format(c.kind, c.version, &s.r, out.data(), needed - 1, &needed));
    ASSERT_TRUE(lib.format(c.kind, c.version, &s.r, out.data(), needed, &needed));
    EXPECT_EQ(needed, length);
    EXPECT_EQ(out, std::string(c.line) + '\0');
    EXPECT_EQ(SplitLine(out.c_str()).size(), kLogFieldCount);
  }
  // A kind that does not go with the version is refused.
  SampleRecord s(lib, MDRVLOG_VERSION_BASIC);
  DWORD needed = 0;
  EXPECT_FALSE(lib.format(MDRVLOG_KIND_EXTENDED, MDRVLOG_VERSION_BASIC, &s.r, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// A text without its terminator is read only as far as its area.
TEST(LogLibrary, UnterminatedTextStopsAtItsArea) {
  Library lib;
  SampleRecord s(lib, MDRVLOG_VERSION_BASIC);
  std::memset(s.computer, 'C', sizeof s.computer);
  std::string line = FormatLine(MDRVLOG_KIND_BASIC, MDRVLOG_VERSION_BASIC, s.r);
  EXPECT_EQ(SplitLine(line)[3], std::string(32, 'C'));
}

TEST(LogFile, NewFileStartsWithTheHeaderAndLinesAreAppended) {
  std::string dir = qxtest::MakeTempDir("log-append") + "/a/b";  // made with its parents
  Library lib;
  ASSERT_TRUE(lib.write(dir.c_str(), "P.LOG", 64, MDRVLOG_KIND_BASIC, "one\r\n", 0));
  ASSERT_TRUE(lib.write(dir.c_str(), "P.LOG", 64, MDRVLOG_KIND_BASIC, "two\r\n", 0));
  EXPECT_EQ(ReadAll(dir + "/P.LOG"), HeaderLine() + "one\r\ntwo\r\n");
}

// A line that would take the file past its limit moves the file aside, to its
// one older generation, and starts a new file.
TEST(LogFile, FullFileIsMovedAside) {
  std::string dir = qxtest::MakeTempDir("log-rotate");
  std::u16string folder = platform::Utf8ToWide(dir);
  std::string line(400, 'a');
  line += "\r\n";
  std::size_t limit = HeaderLine().size() + 2 * line.size();  // room for two lines
  ASSERT_TRUE(AppendLine(folder, u"R.LOG", limit, line));
  ASSERT_TRUE(AppendLine(folder, u"R.LOG", limit, line));
  EXPECT_FALSE(fs::exists(dir + "/R.LOG.old"));
  std::string second(400, 'b');
  second += "\r\n";
  ASSERT_TRUE(AppendLine(folder, u"R.LOG", limit, second));
  EXPECT_EQ(ReadAll(dir + "/R.LOG.old"), HeaderLine() + line + line);
  EXPECT_EQ(ReadAll(dir + "/R.LOG"), HeaderLine() + second);
  // The next full file replaces the older generation: one is kept.
  ASSERT_TRUE(AppendLine(folder, u"R.LOG", limit, second));
  std::string third(400, 'c');
  third += "\r\n";
  ASSERT_TRUE(AppendLine(folder, u"R.LOG", limit, third));
  EXPECT_EQ(ReadAll(dir + "/R.LOG.old"), HeaderLine() + second + second);
  EXPECT_EQ(ReadAll(dir + "/R.LOG"), HeaderLine() + third);
  // A line longer than the limit still goes into a file of its own.
  std::string huge(limit * 2, 'h');
  ASSERT_TRUE(AppendLine(folder, u"R.LOG", limit, huge));
  EXPECT_EQ(ReadAll(dir + "/R.LOG"), HeaderLine() + huge);
  EXPECT_EQ(ReadAll(dir + "/R.LOG.old"), HeaderLine() + third);
}

// The limit is in kilobytes; 0 takes the default of 64.
TEST(LogFile, LimitInKilobytes) {
  std::string dir = qxtest::MakeTempDir("log-kb");
  Library lib;
  std::string line(600, 'k');
  line += "\r\n";
  ASSERT_TRUE(lib.write(dir.c_str(), "K.LOG", 1, MDRVLOG_KIND_BASIC, line.c_str(), 0));
  ASSERT_TRUE(lib.write(dir.c_str(), "K.LOG", 1, MDRVLOG_KIND_BASIC, line.c_str(), 0));
  EXPECT_EQ(ReadAll(dir + "/K.LOG"), HeaderLine() + line);  // 1,024 bytes were not enough
  EXPECT_TRUE(fs::exists(dir + "/K.LOG.old"));
  for (int i = 0; i < 120; ++i) {  // 72,240 bytes in all
    ASSERT_TRUE(lib.write(dir.c_str(), "Z.LOG", 0, MDRVLOG_KIND_BASIC, line.c_str(), 0));
  }
  EXPECT_LE(fs::file_size(dir + "/Z.LOG"), 64u * 1024);
  EXPECT_TRUE(fs::exists(dir + "/Z.LOG.old"));
}

// The file name is a name in the folder, never a path out of it.
TEST(LogFile, FileNameMustBeABareName) {
  std::string dir = qxtest::MakeTempDir("log-names");
  Library lib;
  for (const char* name : {"", ".", "..", "../x.log", "a\\b.log", "a/b.log", "c:x.log"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(lib.write(dir.c_str(), name, 64, MDRVLOG_KIND_BASIC, "x\r\n", 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
  }
  EXPECT_FALSE(lib.write(dir.c_str(), "ok.log", 64, 9, "x\r\n", 0));
  EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
}  // namespace printlog
