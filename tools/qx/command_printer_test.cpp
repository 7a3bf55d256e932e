// qx printer as users run it: from a fresh root, with bad input, and across processes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/base/root.h"
#include "platform/base/text.h"
#include "platform/files/paths.h"
#include "platform/modules/modules.h"
#include "platform/spooler/spooler.h"
#include "tests/support/qx_run.h"
#include "tests/support/temp_root.h"

namespace {

using QxRun = qxtest::QxResult;

// Thin wrappers over the shared test support: shell quoting, reading a file's bytes and running
// one qx line.
std::string Quote(const std::string& text) { return qxtest::ShellQuote(text); }
std::string ReadAll(const std::string& path) { return qxtest::ReadFileBytes(path); }
QxRun Qx(const std::string& root, const std::string& args) { return qxtest::RunQxLine(root, args); }

// A fresh, empty root and a printer description beside it.
struct Fixture {
  std::string root;
  std::string description;
  explicit Fixture(const std::string& name) {
    std::string folder = qxtest::MakeTempDir(name);
    // The root is a subfolder of the fixture's folder, so the description lies outside it and
    // adding must copy it in.
    root = qxtest::MakeTempDir(name + "/root");  // empty: nothing set up before qx runs
    description = folder + "/QXA0.PPD";
    // A description of just two lines; its NickName is what the list shows as the printer's model.
    std::ofstream(description) << "*PPD-Adobe: \"4.3\"\n*NickName: \"KX-GL/2 A0 Plotter\"\n";
  }
};

TEST(QxPrinter, AddListShowRemoveFromAFreshRoot) {
  Fixture f("qx-fresh");
  QxRun add = Qx(f.root, "printer add 'Plotter 1' --desc " + Quote(f.description) +
                             " --port socket://10.0.0.5:9100");
  ASSERT_EQ(add.status, 0) << add.err;
  // Each listed printer is one line of name, port and model separated by tabs.
  EXPECT_EQ(Qx(f.root, "printer list").out,
            "Plotter 1\tsocket://10.0.0.5:9100\tKX-GL/2 A0 Plotter\n");

  // The lower-case name still finds "Plotter 1", so the lookup ignores case.
  QxRun show = Qx(f.root, "printer show 'plotter 1' --json");
  ASSERT_EQ(show.status, 0) << show.err;
  nlohmann::json j = nlohmann::json::parse(show.out);
  EXPECT_EQ(j["pPrinterName"], "Plotter 1");
  EXPECT_EQ(j["pServerName"], "");
  EXPECT_EQ(j["Attributes"], PRINTER_ATTRIBUTE_LOCAL);
  // Driver paths are Windows paths; below, the same directory is found under the root's c folder.
  EXPECT_EQ(j["driver"]["pDataFile"], "C:\\WINDOWS\\system32\\spool\\drivers\\x64\\3\\QXA0.PPD");
  EXPECT_EQ(j["driver"]["pDriverPath"],
            "C:\\WINDOWS\\system32\\spool\\drivers\\x64\\3\\QX48GL64.DLL");
  // The description was copied below the root, and the libraries answer there.
  std::string version = f.root + "/c/WINDOWS/system32/spool/drivers/x64/3";
  EXPECT_EQ(ReadAll(version + "/QXA0.PPD"), ReadAll(f.description));
  // Each DLL name of the driver has a .so file in that directory.
  EXPECT_EQ(access((version + "/QX48GL64.so").c_str(), R_OK), 0);
  EXPECT_EQ(access((version + "/QX48UM64.so").c_str(), R_OK), 0);
  // The render library loads by the driver path, the spool filter from beside it.
  platform::test::SetRootPath(f.root);
  std::u16string driverPath = platform::Utf8ToWide(j["driver"]["pDriverPath"].get<std::string>());
  HMODULE render = LoadLibraryW(driverPath.c_str());
  EXPECT_NE(render, nullptr) << GetLastError();
  // The filter's path keeps the driver path up to and including its last backslash and appends the
  // filter's name.
  std::u16string filter = driverPath.substr(0, driverPath.rfind(u'\\') + 1) + u"QX48UM64.DLL";
  HMODULE spool = LoadLibraryW(filter.c_str());
  EXPECT_NE(spool, nullptr) << GetLastError();
  if (spool) FreeLibrary(spool);
  if (render) FreeLibrary(render);
  platform::test::SetRootPath(qxtest::TempRoot());

  QxRun remote =
      Qx(f.root, "printer add '\\\\plotsrv\\A1' --remote --desc " + Quote(f.description));
  ASSERT_EQ(remote.status, 0) << remote.err;
  nlohmann::json r = nlohmann::json::parse(Qx(f.root, "printer show '\\\\plotsrv\\A1' --json").out);
  EXPECT_EQ(r["pServerName"], "\\\\plotsrv");
  EXPECT_EQ(r["pPortName"], "-");

  EXPECT_EQ(Qx(f.root, "printer remove 'Plotter 1'").status, 0);
  EXPECT_EQ(Qx(f.root, "printer remove '\\\\plotsrv\\A1'").status, 0);
  // Removing both printers leaves the list output empty.
  EXPECT_EQ(Qx(f.root, "printer list").out, "");
}

TEST(QxPrinter, BadInputGivesOneLineAndChangesNothing) {
  Fixture f("qx-bad");
  ASSERT_EQ(Qx(f.root, "printer add P --desc " + Quote(f.description)).status, 0);
  std::string before = Qx(f.root, "printer show P --json").out;
  std::string folder = qxtest::MakeTempDir("qx-bad-folder");
  std::string other = folder + "/OTHER.PPD";
  std::ofstream(other) << "*NickName: \"Other\"\n";
  struct Case {
    std::string args;
    const char* says;
  };
  // Each case is one failing command; several set cases put a valid assignment before the bad one,
  // and that one must not be applied either.
  const Case cases[] = {
      {"printer show Nope", "no printer named Nope"},
      {"printer remove Nope", "no printer named Nope"},
      {"printer set Nope Logging=dword:1", "no printer named Nope"},
      {"printer add Q --desc " + Quote(folder + "/missing.ppd"), "does not exist"},
      {"printer add Q --desc " + Quote(folder), "directory"},
      {"printer add Q --desc " + Quote(other) + " --port lpt1:", "unknown port 'lpt1:'"},
      {"printer add Q --desc " + Quote(other) + " --port socket://plotter:0", "1 to 65535"},
      {"printer add P --desc " + Quote(other), "P exists already"},
      {"printer set P Logging=dword:1 Other=7", "'Other' is no printer field"},
      {"printer set P Logging=dword:1 port=socket://", "socket://HOST:PORT"},
      {"printer set P UserCode=hex:123", "odd number"},
      {"printer unset P Missing", "no printer data Missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    QxRun run = Qx(f.root, c.args);
    EXPECT_NE(run.status, 0);
    // Exactly one newline: the error is a single line with nothing after it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  // Nothing changed: the printer's JSON, the list, and no copy of OTHER.PPD in the driver
  // directory from the failed adds.
  EXPECT_EQ(Qx(f.root, "printer show P --json").out, before);
  EXPECT_EQ(Qx(f.root, "printer list").out, "P\t-\tKX-GL/2 A0 Plotter\n");
  EXPECT_NE(access((f.root + "/c/WINDOWS/system32/spool/drivers/x64/3/OTHER.PPD").c_str(), F_OK),
            0);
}

TEST(QxPrinter, PrinterDataWrittenByOneProcessIsReadByAnother) {
  Fixture f("qx-two");
  ASSERT_EQ(Qx(f.root, "printer add Shared --desc " + Quote(f.description)).status, 0);
  // Without the printer-sticky record that initialisation wrote.
  ASSERT_EQ(Qx(f.root, "printer unset Shared PrinterData PrinterDataSize PrinterHT").status, 0);
  QxRun set = Qx(f.root,
                 "printer set Shared Version=hex\\(1\\):560065007200 FreeMem=dword:0x2000 "
                 "UserCodeFlag=hex:05 may-change=no bidi=on");
  ASSERT_EQ(set.status, 0) << set.err;

  nlohmann::json j = nlohmann::json::parse(Qx(f.root, "printer show Shared --json").out);
  // bidi=on adds the bidirectional attribute bit; may-change=no shows as userMayChange false.
  EXPECT_EQ(j["Attributes"], PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI);
  EXPECT_EQ(j["userMayChange"], false);
  // The three entries come sorted by name: FreeMem first, Version last.
  ASSERT_EQ(j["printerData"].size(), 3u);
  EXPECT_EQ(j["printerData"][0]["name"], "FreeMem");
  EXPECT_EQ(j["printerData"][0]["value"], 0x2000);
  EXPECT_EQ(j["printerData"][2]["name"], "Version");
  EXPECT_EQ(j["printerData"][2]["value"], "Ver");
  // The text form reports the byte count and the missing terminator.
  EXPECT_NE(Qx(f.root, "printer show Shared").out.find("sz:\"Ver\" (6 bytes, no terminator)"),
            std::string::npos);

  // This process reads what the other one wrote, through the spooler's functions.
  platform::test::SetRootPath(f.root);
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"Shared", &h, nullptr));
  // Eight bytes hold both the 6-byte Version value and the 1-byte flag.
  BYTE bytes[8] = {};
  DWORD type = 0;
  DWORD needed = 0;
  EXPECT_EQ(GetPrinterDataW(h, u"Version", &type, bytes, sizeof bytes, &needed), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // needed is the stored size, so the comparison covers the raw UTF-16 bytes and no terminator.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), needed), std::string("V\0e\0r\0", 6));
  EXPECT_EQ(GetPrinterDataW(h, u"UserCodeFlag", &type, bytes, sizeof bytes, &needed),
            ERROR_SUCCESS);
  EXPECT_EQ(needed, 1u);
  EXPECT_EQ(bytes[0], 5);
  // A write through the spooler is refused because the printer was set may-change=no.
  EXPECT_EQ(SetPrinterDataW(h, u"Version", REG_SZ, bytes, 2), ERROR_ACCESS_DENIED);
  ClosePrinter(h);
  // Back to the shared temporary root for the tests that follow.
  platform::test::SetRootPath(qxtest::TempRoot());
}

TEST(QxPrinter, ShowsTheStickyRecordReadOrDerived) {
  Fixture f("qx-sticky");
  std::string sample = qxtest::SourceDir() + "/printers/KX-M095.ppd";
  ASSERT_EQ(Qx(f.root, "printer add P --desc " + Quote(sample)).status, 0);
  // Adding the printer initialised it: its record is stored.
  EXPECT_EQ(
      nlohmann::json::parse(Qx(f.root, "printer show P --json").out)["stickyRecord"]["source"],
      "read");
  // FreeMem goes too, so the derived memory comes from the description's FreeVM.
  ASSERT_EQ(Qx(f.root, "printer unset P PrinterData PrinterDataSize PrinterHT FreeMem").status, 0);
  nlohmann::json desc = nlohmann::json::parse(Qx(f.root, "desc --json " + Quote(sample)).out);
  auto sticky = [&] {
    return nlohmann::json::parse(Qx(f.root, "printer show P --json").out)["stickyRecord"];
  };

  // No "PrinterData": derived from the description, FreeVM as the memory and
  // the installable defaults (LargeCapacityTray False, VMOption 256MB).
  nlohmann::json j = sticky();
  EXPECT_EQ(j["source"], "derived");
  EXPECT_EQ(j["version"], 1024);
  // The derived record has the same size as the stored ones below: 108 bytes.
  EXPECT_EQ(j["size"], 108);
  EXPECT_EQ(j["memory"], desc["FreeVM"]);
  EXPECT_EQ(j["waitTimeout"], desc["SuggestedWaitTimeout"]);
  EXPECT_EQ(j["checksum"], desc["checksum"]);
  EXPECT_EQ(j["installableCount"], 2);
  EXPECT_EQ(j["installableSel"], nlohmann::json({1, 1}));
  EXPECT_EQ(j["fontOrder"], 0);
  // "FreeMem" of 64 KB stays at the 102,400-byte floor.
  ASSERT_EQ(Qx(f.root, "printer set P FreeMem=dword:64").status, 0);
  EXPECT_EQ(sticky()["memory"], 102400);

  // A stored record: version 1024, size 108, halftoning, 2 MB, a checksum of
  // another description (so the selections are recomputed), font order 5.
  std::string record =
      "0004"
      "6c00"
      "02000000"
      "00002000" +
      std::string(2 * 24, '0') +
      "0000"
      "0200" +
      std::string(2 * 64, '0') +
      "0500"
      "0000";
  ASSERT_EQ(record.size(), 2u * 108);
  // PrinterDataSize and PrinterData are set in one call so the size matches the bytes stored.
  ASSERT_EQ(Qx(f.root, "printer set P PrinterDataSize=dword:108 PrinterData=hex:" + record).status,
            0);
  j = sticky();
  EXPECT_EQ(j["source"], "read");
  EXPECT_EQ(j["halftone"], true);
  EXPECT_EQ(j["memory"], 0x200000);
  // The checksum shown is the current description's, although the stored one differed.
  EXPECT_EQ(j["checksum"], desc["checksum"]);
  EXPECT_EQ(j["installableSel"], nlohmann::json({1, 1}));
  EXPECT_EQ(j["fontOrder"], 5);
  EXPECT_NE(Qx(f.root, "printer show P").out.find("sticky record (read)"), std::string::npos);
  // A size too short for the fields the libraries read: derived again.
  ASSERT_EQ(Qx(f.root, "printer set P PrinterDataSize=dword:4").status, 0);
  EXPECT_EQ(sticky()["source"], "derived");
}

// Adding a printer initialises it through its settings UI library, as the
// spooler does: the version text (its 12 characters without a terminator), the
// spool filter and the printer-sticky record.
TEST(QxPrinter, AddInitialisesEverySamplePrinter) {
  Fixture f("qx-init");
  // All six sample descriptions are added to one root, each under the name M plus its model.
  for (const char* model : {"012", "044", "059", "089", "095", "103"}) {
    SCOPED_TRACE(model);
    std::string name = std::string("M") + model;
    std::string sample = qxtest::SourceDir() + "/printers/KX-M" + model + ".ppd";
    QxRun add = Qx(f.root, "printer add " + name + " --desc " + Quote(sample));
    ASSERT_EQ(add.status, 0) << add.err;
    // Initialisation must succeed silently, with nothing on standard error.
    EXPECT_EQ(add.err, "");
    nlohmann::json j = nlohmann::json::parse(Qx(f.root, "printer show " + name + " --json").out);
    std::map<std::string, nlohmann::json> data;
    // Indexing the data by name lets each value be checked wherever it lies in the list.
    for (const auto& v : j["printerData"]) data[v["name"]] = v;
    EXPECT_EQ(data["Version"]["value"], "Version 2.07");
    // 24 bytes is the 12 characters of "Version 2.07" at two bytes each, with no terminator.
    EXPECT_EQ(data["Version"]["size"], 24);
    // Every sample printer has the job binder (0x1) or the print log (0x80).
    EXPECT_EQ(data["SPLUserModePrinterDriver"]["value"], "QX48UM64.DLL");
    // The same count holds for the filter name: 12 characters at two bytes each.
    EXPECT_EQ(data["SPLUserModePrinterDriver"]["size"], 24);
    // PrinterDataSize matches the 108-byte record, which is read back rather than derived.
    EXPECT_EQ(data["PrinterDataSize"]["value"], 108);
    EXPECT_EQ(j["stickyRecord"]["source"], "read");
  }
}

// Every capability of a sample printer, as applications ask the driver.
TEST(QxPrinter, CapsOfASamplePrinter) {
  Fixture f("qx-caps");
  std::string sample = qxtest::SourceDir() + "/printers/KX-M012.ppd";
  ASSERT_EQ(Qx(f.root, "printer add P --desc " + Quote(sample)).status, 0);
  QxRun caps = Qx(f.root, "printer caps P --json");
  ASSERT_EQ(caps.status, 0) << caps.err;
  nlohmann::json j = nlohmann::json::parse(caps.out);
  EXPECT_EQ(j["printer"], "P");
  // Papers: the allowed PageSize options (not B5) and the free size.
  EXPECT_EQ(j["DC_PAPERS"], nlohmann::json({8, 9, 12, 256}));
  EXPECT_EQ(j["DC_PAPERNAMES"], nlohmann::json({"A3", "A4", "B4", "不定形ｻｲｽﾞ..."}));
  // Paper sizes are in tenths of a millimetre: the first, A3, is 2970 by 4200.
  EXPECT_EQ(j["DC_PAPERSIZE"][0], nlohmann::json({{"x", 2970}, {"y", 4200}}));
  // Bins: the InputSlot options, by the number after "^" and the name before it.
  EXPECT_EQ(j["DC_BINS"], nlohmann::json({7, 257, 259}));
  EXPECT_EQ(j["DC_BINNAMES"], nlohmann::json({"自動ﾄﾚｲ選択", "ﾄﾚｲ1", "手差しﾄﾚｲ"}));
  EXPECT_EQ(j["DC_ENUMRESOLUTIONS"], nlohmann::json({{300, 300}, {400, 400}, {600, 600}}));
  EXPECT_EQ(j["DC_SIZE"], 220);
  EXPECT_EQ(j["DC_EXTRA"], 2200);
  EXPECT_EQ(j["DC_COLLATE"], -1);
  EXPECT_EQ(j["DC_PERSONALITY"], "KX-GL/2");
  QxRun text = Qx(f.root, "printer caps P");
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("resolutions 300x300 400x400 600x600\n"), std::string::npos) << text.out;
  // The text form pads each capability name to a fixed width before its value.
  EXPECT_NE(text.out.find("DC_MAXEXTENT         2970 x 4200\n"), std::string::npos) << text.out;
  // An unknown printer only has to give a nonzero status here.
  EXPECT_NE(Qx(f.root, "printer caps Nobody").status, 0);

  // Every sample printer lists papers (codes, sizes and names line up), bins and
  // resolutions.
  for (const char* model : {"044", "059", "089", "095", "103"}) {
    SCOPED_TRACE(model);
    std::string name = std::string("M") + model;
    std::string desc = qxtest::SourceDir() + "/printers/KX-M" + model + ".ppd";
    ASSERT_EQ(Qx(f.root, "printer add " + name + " --desc " + Quote(desc)).status, 0);
    QxRun run = Qx(f.root, "printer caps " + name + " --json");
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json m = nlohmann::json::parse(run.out);
    EXPECT_FALSE(m["DC_PAPERS"].empty());
    EXPECT_EQ(m["DC_PAPERS"].size(), m["DC_PAPERNAMES"].size());
    EXPECT_EQ(m["DC_PAPERS"].size(), m["DC_PAPERSIZE"].size());
    EXPECT_FALSE(m["DC_BINS"].empty());
    EXPECT_EQ(m["DC_BINS"].size(), m["DC_BINNAMES"].size());
    EXPECT_FALSE(m["DC_ENUMRESOLUTIONS"].empty());
  }
}

}  // namespace
