// qx print --caps on every sample printer, and on a printer the driver cannot open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/base/root.h"
#include "platform/base/system.h"
#include "platform/spooler/spooler.h"
#include "tests/support/qx_run.h"
#include "tests/support/temp_root.h"

namespace {

using qxtest::RunQx;

TEST(QxPrintCaps, EverySamplePrinter) {
  std::string root = qxtest::MakeTempDir("print-caps") + "/root";
  auto bundled = RunQx(root, {"print", "--caps", "--json"});
  ASSERT_EQ(bundled.status, 0) << bundled.err;
  nlohmann::json zq1 = nlohmann::json::parse(bundled.out);
  EXPECT_EQ(zq1["printer"], "KX-M089 ZQ1");
  EXPECT_EQ(zq1["GDIINFO"]["ulLogPixelsX"], 600);
  EXPECT_EQ(zq1["DEVINFO"]["flGraphicsCaps"], 0x11E);
  for (const char* model : {"012", "044", "059", "095", "103"}) {
    SCOPED_TRACE(model);
    std::string name = std::string("P") + model;
    std::string desc = qxtest::SourceDir() + "/printers/KX-M" + model + ".ppd";
    ASSERT_EQ(RunQx(root, {"printer", "add", name, "--desc", desc}).status, 0);
    auto caps = RunQx(root, {"print", "--caps", "--printer", name, "--json"});
    ASSERT_EQ(caps.status, 0) << caps.err;
    nlohmann::json j = nlohmann::json::parse(caps.out);
    EXPECT_GT(j["GDIINFO"]["ulHorzRes"].get<int>(), 0);
    EXPECT_EQ(j["GDIINFO"]["ulVersion"], 0x400);
  }
}

TEST(QxPrintCaps, DescriptionThatCannotBeLoaded) {
  std::string dir = qxtest::MakeTempDir("print-caps-bad");
  std::string root = dir + "/root";
  std::string desc = dir + "/KX-M089.ppd";
  std::filesystem::copy_file(qxtest::SourceDir() + "/printers/KX-M089.ppd", desc);
  ASSERT_EQ(RunQx(root, {"printer", "add", "Broken", "--desc", desc}).status, 0);
  // The installed copy in the driver folder goes missing.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().filename() == "KX-M089.ppd") std::filesystem::remove(entry.path());
  }
  auto caps = RunQx(root, {"print", "--caps", "--printer", "Broken"});
  EXPECT_NE(caps.status, 0);
  EXPECT_NE(caps.err.find("cannot open a device context"), std::string::npos) << caps.err;
  EXPECT_EQ(std::count(caps.err.begin(), caps.err.end(), '\n'), 1);
}

// The driver is asked before a job is sent: a job it refuses is reported with
// the driver's reason and nothing is printed.
TEST(QxPrint, RefusedJobPrintsNothing) {
  std::string dir = qxtest::MakeTempDir("print-refused");
  std::string root = dir + "/root";
  std::string desc = qxtest::SourceDir() + "/printers/KX-M012.ppd";
  ASSERT_EQ(RunQx(root, {"printer", "add", "P", "--desc", desc}).status, 0);
  std::string script = qxtest::SourceDir() + "/tests/jobs/sample_page.job";
  std::string out = dir + "/job.bin";
  // Manual feed (4) with A0, which no PageSize option of the KX-M012 holds.
  auto refused = RunQx(root, {"print", script, "--printer", "P", "--set", "dmPaperSize=267",
                              "--set", "dmDefaultSource=4", "-o", out});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("Paper size not supported on the device"), std::string::npos)
      << refused.err;
  EXPECT_FALSE(std::filesystem::exists(out));
  // A4 by manual feed is held: the job goes out.
  auto printed = RunQx(root, {"print", script, "--printer", "P", "--set", "dmPaperSize=9", "--set",
                              "dmDefaultSource=4", "-o", out});
  EXPECT_EQ(printed.status, 0) << printed.err;
  EXPECT_TRUE(std::filesystem::exists(out));
}

// A job starts from the user's own default settings when the user has them,
// as an application gets them: kimura's record asks for A0 by manual feed, which
// the KX-M012 refuses, while sato still prints with the printer's.
TEST(QxPrint, UsersOwnSettingsWin) {
  std::string dir = qxtest::MakeTempDir("print-user");
  std::string root = dir + "/root", record = dir + "/kimura.rec";
  ASSERT_EQ(
      RunQx(root, {"printer", "add", "P", "--desc", qxtest::SourceDir() + "/printers/KX-M012.ppd"})
          .status,
      0);
  ASSERT_EQ(RunQx(root, {"settings", "defaults", "--printer", "P", "-o", record}).status, 0);
  ASSERT_EQ(
      RunQx(root, {"settings", "set", record, "dmPaperSize=267", "dmDefaultSource=4", "-o", record})
          .status,
      0);
  std::string bytes = qxtest::ReadFileBytes(record);
  platform::test::SetRootPath(root);
  platform::test::SetUserName(u"kimura");
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"P", &h, nullptr));
  PRINTER_INFO_9W info{reinterpret_cast<DEVMODEW*>(bytes.data())};
  EXPECT_TRUE(SetPrinterW(h, 9, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();
  ClosePrinter(h);
  platform::test::SetUserName(nullptr);
  platform::test::SetRootPath(qxtest::TempRoot());

  std::string script = qxtest::SourceDir() + "/tests/jobs/sample_page.job";
  auto print = [&](const char* user, const std::string& out) {
    setenv("QX_USER", user, 1);
    qxtest::QxResult r = RunQx(root, {"print", script, "--printer", "P", "-o", out});
    unsetenv("QX_USER");
    return r;
  };
  qxtest::QxResult refused = print("kimura", dir + "/kimura.bin");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("Paper size not supported on the device"), std::string::npos)
      << refused.err;
  EXPECT_FALSE(std::filesystem::exists(dir + "/kimura.bin"));
  qxtest::QxResult printed = print("sato", dir + "/sato.bin");
  EXPECT_EQ(printed.status, 0) << printed.err;
  EXPECT_TRUE(std::filesystem::exists(dir + "/sato.bin"));
}

// The document events hand the render library the printer's authentication
// switch: with "Authentication" on, the job header of the KX-M095 (user code
// 0x4, authentication 0x200000) leaves out the user-code line.
TEST(QxPrint, DocumentEventsReachTheDriver) {
  std::string dir = qxtest::MakeTempDir("print-events");
  std::string root = dir + "/root";
  std::string desc = qxtest::SourceDir() + "/printers/KX-M095.ppd";
  ASSERT_EQ(RunQx(root, {"printer", "add", "P", "--desc", desc}).status, 0);
  std::string script = qxtest::SourceDir() + "/tests/jobs/sample_page.job";
  auto print = [&](const std::string& file) {
    auto r = RunQx(root, {"print", script, "--printer", "P", "-o", dir + "/" + file});
    EXPECT_EQ(r.status, 0) << r.err;
    return qxtest::ReadFileBytes(dir + "/" + file);
  };
  const std::string kUserCodeLine = "@PJL SET USERCODE = \"\"\n";
  EXPECT_NE(print("off.bin").find(kUserCodeLine), std::string::npos);
  ASSERT_EQ(RunQx(root, {"printer", "set", "P", "Authentication=dword:1"}).status, 0);
  std::string on = print("on.bin");
  EXPECT_EQ(on.find(kUserCodeLine), std::string::npos);
  EXPECT_NE(on.find("@PJL SET AUTHENTICATIONUSERNAME = \"\"\n"), std::string::npos);
}

}  // namespace
