// Printer initialisation and new connections on the sample printers.
#include "ui/host/printer_event.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "settings/byte_order.h"
#include "settings/description_cache.h"
#include "ui/host/description_holder.h"
#include "ui/host/test_printer.h"

namespace {

using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

Bytes Wide(std::u16string_view text) {
  Bytes b;
  for (char16_t c : text) {
    b.push_back(static_cast<unsigned char>(c & 0xFF));
    b.push_back(static_cast<unsigned char>(c >> 8));
  }
  return b;
}

std::optional<platform::PrinterDataValue> Data(const std::u16string& printer,
                                               std::u16string_view name) {
  for (const auto& v : platform::ListPrinterData(printer)) {
    if (v.name == name) return v;
  }
  return std::nullopt;
}

std::u16string Ini(const char16_t* section, const char16_t* key) {
  WCHAR value[128] = {};
  GetPrivateProfileStringW(section, key, u"<none>", value, 128,
                           u"C:\\WINDOWS\\system32\\qxw4gl.ini");
  return value;
}

bool Initialise(ui::testing::TestPrinter& p) {
  return DrvPrinterEvent(p.name.data(), PRINTER_EVENT_INITIALIZE, 0, 0);
}

// Texts are stored as their characters without a terminator: 24 bytes for 12.
TEST(PrinterEvent, InitialiseWritesPrinterData) {
  struct Case {
    const char* model;
    bool spoolFilter;  // PrinterFunction 0x1 or 0x80
    bool printLog;     // 0x80
  };
  const Case kCases[] = {{"012", true, false}, {"089", true, true}, {"044", true, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.model);
    std::u16string name = u"init " + platform::Utf8ToWide(c.model);
    ui::testing::TestPrinter p(c.model, name.c_str());
    EXPECT_TRUE(Initialise(p));
    auto version = Data(p.name, u"Version");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(version->bytes, Wide(u"Version 2.07"));
    auto filter = Data(p.name, u"SPLUserModePrinterDriver");
    EXPECT_EQ(filter.has_value(), c.spoolFilter);
    if (filter) {
      EXPECT_EQ(filter->bytes, Wide(u"QX48UM64.DLL"));
    }
    auto log = Data(p.name, u"LogFileName");
    EXPECT_EQ(log.has_value(), c.printLog);
    if (log) {
      EXPECT_EQ(log->bytes, Wide(u"QX48GL64.LOG"));
    }
    auto logging = Data(p.name, u"Logging");
    EXPECT_EQ(logging.has_value(), c.printLog);
    if (logging) {
      EXPECT_EQ(logging->bytes, (Bytes{1, 0, 0, 0}));
    }
    // The printer-sticky record is written in the current form.
    auto sticky = Data(p.name, u"PrinterData");
    ASSERT_TRUE(sticky);
    ASSERT_EQ(sticky->bytes.size(), 108u);
    EXPECT_EQ(settings::LoadU16(sticky->bytes.data()), 1024);
    EXPECT_EQ(Data(p.name, u"PrinterDataSize")->bytes, (Bytes{108, 0, 0, 0}));
  }
}

// The cache file is built anew from the description.
TEST(PrinterEvent, InitialiseRefreshesCacheFile) {
  ui::testing::TestPrinter p("012", u"init cache");
  auto driver = platform::FindPrinter(p.name)->driver;
  std::string cache = platform::NativePath(settings::CacheFileName(driver.dataFile));
  std::ofstream(cache, std::ios::binary) << "stale";
  EXPECT_TRUE(Initialise(p));
  EXPECT_GT(fs::file_size(cache), 5u);
}

// KX-M012 has the job binder (0x1), the user ID (0x2) and the user code (0x4).
TEST(PrinterEvent, InitialiseWritesFirstRunKeys) {
  ui::testing::TestPrinter p("012", u"init keys");
  EXPECT_TRUE(Initialise(p));
  EXPECT_EQ(Ini(p.name.c_str(), u"USERCODE使用確定フラグ"), u"0");
  EXPECT_EQ(Ini(p.name.c_str(), u"CSUSER"), u"");
  EXPECT_EQ(Ini(p.name.c_str(), u"QBXSEND"), u"0");
  EXPECT_EQ(Ini(p.name.c_str(), u"QBXSEND_RESET"), u"1");
}

TEST(PrinterEvent, OtherEvents) {
  EXPECT_TRUE(
      DrvPrinterEvent(const_cast<WCHAR*>(u"no such printer"), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_TRUE(DrvPrinterEvent(const_cast<WCHAR*>(u"no such printer"), PRINTER_EVENT_DELETE, 0, 0));
  ui::testing::TestPrinter p("012", u"connect");
  EXPECT_TRUE(DrvPrinterEvent(p.name.data(), PRINTER_EVENT_ADD_CONNECTION, 0, 0));
  EXPECT_EQ(Ini(p.name.c_str(), u"QBXSEND_RESET"), u"1");
  EXPECT_TRUE(DrvPrinterEvent(p.name.data(), PRINTER_EVENT_CACHE_REFRESH, 0, 0));
  EXPECT_FALSE(Data(p.name, u"Version"));  // only initialisation writes it
}

// A sibling is copied into the system folder only when the driver folder has
// it and it is newer there.
TEST(PrinterEvent, SiblingFilesCopiedWhenNewer) {
  ui::testing::TestPrinter p("012", u"init siblings");
  fs::path driver = platform::NativePath(platform::DriverVersionDirectory());
  WCHAR systemFolder[MAX_PATH] = {};
  GetSystemDirectoryW(systemFolder, MAX_PATH);
  fs::path system = platform::NativePath(systemFolder);
  auto write = [](const fs::path& path, const char* text, int ageSeconds) {
    std::ofstream(path, std::ios::binary) << text;
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
  };
  auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  fs::remove(system / "PenKitGL.cnt");
  fs::remove(system / "PenKitGL.hlp");
  fs::remove(system / "MC00C150.dll");
  write(driver / "PenKitGL.cnt", "older in the driver folder", 100);
  write(system / "PenKitGL.cnt", "system copy", 10);
  write(driver / "PenKitGL.hlp", "newer in the driver folder", 10);
  write(system / "PenKitGL.hlp", "old system copy", 100);
  write(driver / "MC00C150.dll", "only in the driver folder", 10);
  fs::remove(driver / "MDRVINF.DLL");
  EXPECT_TRUE(Initialise(p));
  EXPECT_EQ(read(system / "PenKitGL.cnt"), "system copy");
  EXPECT_EQ(read(system / "PenKitGL.hlp"), "newer in the driver folder");
  EXPECT_EQ(read(system / "MC00C150.dll"), "only in the driver folder");
  EXPECT_FALSE(fs::exists(system / "MDRVINF.DLL"));  // not in the driver folder
  // KX-M012 has neither 0x800000 nor 0x400: its conditional siblings stay.
  write(driver / "PenKitGL.DLL", "viewer", 10);
  write(driver / "JQUI64.exe", "job control", 10);
  EXPECT_TRUE(Initialise(p));
  EXPECT_FALSE(fs::exists(system / "PenKitGL.DLL"));
  EXPECT_FALSE(fs::exists(system / "JQUI64.exe"));
}

// The device-information library's entries (PrinterFunction 0x8): KX-M095 in
// the system folder's mobdb.ini under its BidiModelName, KX-M103 (a model with
// its own library, and 0x1000000) in the Windows folder under the generic name.
TEST(PrinterEvent, DeviceDatabaseEntries) {
  auto read = [](const char16_t* file, const char16_t* section, const char16_t* key) {
    WCHAR value[128] = {};
    GetPrivateProfileStringW(section, key, u"<none>", value, 128, file);
    return std::u16string(value);
  };
  ui::testing::TestPrinter cx("095", u"init bidi 095");
  WritePrivateProfileStringW(cx.name.c_str(), u"BidiHistoryData", u"3",
                             u"C:\\WINDOWS\\system32\\qxw4gl.ini");
  EXPECT_TRUE(Initialise(cx));
  const char16_t* system = u"C:\\WINDOWS\\system32\\mobdb.ini";
  EXPECT_EQ(read(system, u"CX95", u"LoadDLL"), u"MFMobr64.DLL");
  EXPECT_EQ(read(system, u"CX95", u"ResDLL"), u"MC00C150.DLL");
  EXPECT_EQ(read(system, u"CX95", u"Version"), u"");  // no such library in the driver folder
  EXPECT_EQ(Ini(cx.name.c_str(), u"BidiHistoryData"), u"<none>");

  ui::testing::TestPrinter tb("103", u"init bidi 103");
  EXPECT_TRUE(Initialise(tb));
  const char16_t* windows = u"C:\\WINDOWS\\mobdb.ini";
  EXPECT_EQ(read(windows, u"KXGL2 GenDrv", u"LoadDLL"), u"MFMobres.DLL");
  EXPECT_EQ(Ini(tb.name.c_str(), u"OptionMessage"), u"0");
}

}  // namespace
