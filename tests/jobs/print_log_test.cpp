// The print log end to end: the example drawing printed by qx print on the ZQ1,
// whose printer data turns logging on, and the records qx log shows. The clock
// is fixed at 2 March 2009, 7:05:09; the user and computer names are set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/qx_run.h"
#include "tests/support/temp_root.h"

namespace {

using qxtest::ReadFileBytes;
using qxtest::RunQx;

struct PrintLog : ::testing::Test {
  std::string root;
  void SetUp() override {
    setenv("QX_FIXED_TIME", "2009-03-02T07:05:09", 1);
    setenv("QX_USER", "yamada", 1);
    setenv("QX_COMPUTER", "CAD-01", 1);
    root = qxtest::MakeTempDir("print-log") + "/root";
  }
  void TearDown() override {
    unsetenv("QX_USER");
    unsetenv("QX_COMPUTER");
  }
  // Prints the example drawing on the sample printer into a file; its bytes.
  std::string PrintDrawing(const std::string& name) {
    std::string file = root + "-" + name + ".prn";
    auto r = RunQx(root, {"print", qxtest::SourceDir() + "/examples/drawing.job", "-o", file});
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadFileBytes(file);
  }
  nlohmann::json Log() {
    auto r = RunQx(root, {"log", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    return nlohmann::json::parse(r.out, nullptr, false);
  }
};

TEST_F(PrintLog, TwoJobsOfTheDrawingGiveTwoRecords) {
  // The sample printer is installed by the first job; its initialisation turns
  // logging on (PrinterFunction 0x80) into the driver's own log file.
  std::string first = PrintDrawing("installed");
  ASSERT_FALSE(first.empty());
  nlohmann::json log = Log();
  ASSERT_TRUE(log.is_object());
  EXPECT_EQ(log["file"], "C:\\WINDOWS\\temp\\PrintLog\\QX48GL64.LOG");
  EXPECT_EQ(log["records"].size(), 1u);

  // Logging off: no record, and the same stream.
  ASSERT_EQ(RunQx(root, {"printer", "set", "KX-M089 ZQ1", "Logging=dword:0"}).status, 0);
  EXPECT_EQ(PrintDrawing("unlogged"), first);
  EXPECT_EQ(Log()["records"].size(), 1u);

  auto set =
      RunQx(root, {"printer", "set", "KX-M089 ZQ1", "Logging=dword:1", "LogFileName=sz:ZQ1.LOG"});
  ASSERT_EQ(set.status, 0) << set.err;
  // The log block stays with the spool filter: the stream is unchanged.
  EXPECT_EQ(PrintDrawing("first"), first);
  EXPECT_EQ(PrintDrawing("second"), first);

  log = Log();
  EXPECT_EQ(log["file"], "C:\\WINDOWS\\temp\\PrintLog\\ZQ1.LOG");
  ASSERT_EQ(log["records"].size(), 2u);
  for (const nlohmann::json& r : log["records"]) {
    EXPECT_EQ(r["record"], "basic");  // model 89: mask 0
    EXPECT_EQ(r["date"], "2009-03-02");
    EXPECT_EQ(r["time"], "07:05:09");  // the date line of the job header
    EXPECT_EQ(r["computerName"], "CAD-01");
    EXPECT_EQ(r["userName"], "yamada");  // the job's owner
    EXPECT_EQ(r["printerName"], "KX-M089 ZQ1");
    EXPECT_EQ(r["driverName"], "QX48GL64.DLL");
    EXPECT_EQ(r["deviceName"], "KX-M089 ZQ1");
    EXPECT_EQ(r["documentName"], "Bearing flange QX-1001");
    EXPECT_EQ(r["paperText"], "[A1]");  // A1 by paper link
    EXPECT_EQ(r["pages"], 1);
    EXPECT_EQ(r["copies"], 1);
    EXPECT_EQ(r["sheets"], 1);
    EXPECT_EQ(r["paperCounters"], nlohmann::json({{"1", 1}}));  // A1's counter
    EXPECT_EQ(r["paperSource"], 0);                             // 自動ﾄﾚｲ選択
    EXPECT_EQ(r["paperKind"], 1);                               // 普通紙
    EXPECT_EQ(r["colourCode"], 1);                              // monochrome
  }

  // For a person: one line per job.
  auto text = RunQx(root, {"log", "--printer", "KX-M089 ZQ1"});
  ASSERT_EQ(text.status, 0) << text.err;
  const std::string row =
      "2009-03-02 07:05:09  yamada        [A1]            1       1       1  "
      "Bearing flange QX-1001\n";
  EXPECT_EQ(text.out,
            "print log of KX-M089 ZQ1: C:\\WINDOWS\\temp\\PrintLog\\ZQ1.LOG\n"
            "time                 user          paper       pages  copies  sheets  document\n" +
                row + row);
}

TEST_F(PrintLog, UnknownPrinterFails) {
  auto r = RunQx(root, {"log", "--printer", "nowhere"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("no printer named nowhere"), std::string::npos);
}

}  // namespace
