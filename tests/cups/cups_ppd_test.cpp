// The PPD qx cups ppd writes from a printer description, line by line where the
// description decides it, and the job options the filter takes from CUPS.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/qx_run.h"
#include "tests/support/temp_root.h"

namespace {

using qxtest::ReadFileBytes;
using qxtest::RunQx;
using qxtest::ShellQuote;

std::string Ppd(const std::string& description) {
  auto made = RunQx(qxtest::TempRoot(), {"cups", "ppd", "--desc", description});
  EXPECT_EQ(made.status, 0) << made.err;
  return made.out;
}

std::string Sample(const char* name) { return qxtest::SourceDir() + "/printers/" + name; }

void ExpectLines(const std::string& ppd, std::initializer_list<const char*> lines) {
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    EXPECT_NE(ppd.find(std::string("\n") + line + "\n"), std::string::npos);
  }
}

TEST(CupsPpd, Zq1PapersResolutionsSlotsAndDefaultsComeFromItsDescription) {
  std::string ppd = Ppd(Sample("KX-M089.ppd"));
  ExpectLines(ppd,
              {
                  // Every paper with its size in points; A0, without a printable area of
                  // its own, is printable whole.
                  "*DefaultPageSize: A1",
                  "*PageSize A0/A0: \"<</PageSize[2384 3370]/ImagingBBox null>>setpagedevice\"",
                  "*PageRegion A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"",
                  "*PaperDimension A1/A1: \"1684 2384\"",
                  "*ImageableArea A0/A0: \"0 0 2384 3370\"",
                  "*DefaultImageableArea: A1",
                  // The resolutions and the first tray (the settings' default source 7).
                  "*DefaultResolution: 600dpi",
                  "*Resolution 400dpi/400 dpi: \"\"",
                  "*DefaultInputSlot: AutoSelect^Auto_0",
                  "*DefaultOutputBin: Default",
                  // A colour printer; scale in tenths of a percent defaults to 100 percent.
                  "*ColorDevice: True",
                  "*DefaultColorModel: RGB",
                  "*DefaultqxScale: 100",
                  "*DefaultqxStamp: False",
                  "*cupsFilter2: \"application/pdf application/vnd.cups-raw 0 qx-cups-filter\"",
                  "*LanguageEncoding: JIS83-RKSJ",
                  // Pen-table presets, folding and the job binder.
                  "*DefaultqxPenTable: Printer",
                  "*qxPenTable Black/All pens 100% black: \"\"",
                  "*DefaultqxFoldStamp: False",
                  "*DefaultqxJobBinder: False",
              });
  // The fold patterns and the folder's stamp are the description's, with
  // their translations: "*qxFold 2/蛇腹+横折り".
  EXPECT_NE(ppd.find("\n*qxFold 2/\x8E\xD6\x95\xA0+\x89\xA1\x90\xDC\x82\xE8: \"\"\n"),
            std::string::npos);
  // Its folder takes the pattern and a stamp switch, no binding margin.
  EXPECT_EQ(ppd.find("qxFoldMargin"), std::string::npos);
  // The tray translations lose their "^source number".
  EXPECT_NE(ppd.find("*InputSlot HandTray^Hand_0/\x8E\xE8\x8D\xB7\x82\xB5\xC4\xDA\xB2: \"\""),
            std::string::npos);
}

TEST(CupsPpd, AMonochromePrinterHasNoColourChoice) {
  std::string ppd = Ppd(Sample("KX-M012.ppd"));
  // The defaults are those of the driver's default settings record: A3 on this
  // model (its description's own default is A4), 400 dpi.
  ExpectLines(ppd, {"*ColorDevice: False", "*DefaultColorSpace: Gray", "*DefaultPageSize: A3",
                    "*DefaultResolution: 400dpi"});
  EXPECT_EQ(ppd.find("ColorModel"), std::string::npos);
  // Without fold patterns in its description there is no folding choice.
  EXPECT_EQ(ppd.find("qxFold"), std::string::npos);
}

TEST(CupsPpd, ConstraintsBetweenTheQueuesOptionsAreKept) {
  std::string dir = qxtest::MakeTempDir("constraints");
  std::string description = dir + "/KX-M012.ppd";
  std::string text = ReadFileBytes(Sample("KX-M012.ppd"));
  text +=
      "*UIConstraints: *PageSize B5 *InputSlot HandTray^Hand_0\r\n"
      "*UIConstraints: *Resolution 300dpi *OutputBin\r\n";
  std::ofstream(description, std::ios::binary) << text;
  std::string ppd = Ppd(description);
  ExpectLines(ppd, {"*UIConstraints: *PageSize B5 *InputSlot HandTray^Hand_0",
                    "*UIConstraints: *Resolution 300dpi *OutputBin"});
  // The description's constraints on features the queue does not offer (paper
  // kinds, duplex) are left out.
  EXPECT_EQ(ppd.find("*UIConstraints: *PaperKind"), std::string::npos);
}

// A folder whose printer writes the whole fold lines (no fold-and-stamp
// form, PrinterFunction bit 25 clear) also takes the binding margin and the
// folder's stamp setting of the description.
TEST(CupsPpd, AFolderWithTheFoldLinesOffersMarginAndStampSetting) {
  std::string dir = qxtest::MakeTempDir("fold-lines");
  std::string description = dir + "/KX-M089.ppd";
  std::string text = ReadFileBytes(Sample("KX-M089.ppd"));
  std::size_t at = text.find("*PrinterFunction: \"A61F32E7\"");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 28, "*PrinterFunction: \"A41F32E7\"");
  std::ofstream(description, std::ios::binary) << text;
  std::string ppd = Ppd(description);
  ExpectLines(ppd, {"*OpenUI *qxFoldMargin/\x92\xD4\x82\xB6\x91\xE3: PickOne",
                    "*DefaultqxFoldMargin: None", "*qxFoldMargin 10mm/10 mm: \"\"",
                    "*OpenUI *qxFoldStamp/\x90\xDC\x82\xE8\x8B\x40\xBD\xC0\xDD\xCC\xDF: PickOne",
                    "*DefaultqxFoldStamp: Off"});
}

// The filter reads CUPS's option text: quoted values, backslashes, and
// options that are not the queue's.
TEST(CupsFilter, JobOptionsChooseTheSettings) {
  std::string dir = qxtest::MakeTempDir("options");
  std::string ppd = dir + "/zq1.ppd";
  ASSERT_EQ(RunQx(qxtest::TempRoot(), {"cups", "ppd", "-o", ppd}).status, 0);
  struct Case {
    const char* options;
    const char* expected;  // in the stream
  } const cases[] = {
      {"job-name='a b c' Resolution=400dpi", "MS-1,1,400;"},  // the resolution command
      {"Resolution=600dpi PageSize=A2",
       "\x1B\x12"
       "5@A2\x1B "},  // the paper selection
      {"media=A3 document-name-supplied=x\\ y",
       "\x1B\x12"
       "5@A3\x1B "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    std::string out = dir + "/job.prn";
    std::string line = "PPD=" + ShellQuote(ppd) + " PRINTER=zq1 TMPDIR=" + ShellQuote(dir) + " " +
                       ShellQuote(qxtest::BuildDir() + "/bin/qx-cups-filter") + " 1 bob t 1 " +
                       ShellQuote(c.options) + " " +
                       ShellQuote(qxtest::SourceDir() + "/examples/drawing.pdf") + " >" +
                       ShellQuote(out) + " 2>/dev/null";
    int status = std::system(line.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(ReadFileBytes(out).find(c.expected), std::string::npos);
  }
}

}  // namespace

namespace {

// Each queue's printer lives in a folder of its own: under the PPD's state
// folder when it names one, else under the filter's TMPDIR.
TEST(CupsFilter, KeepsEachQueuesPrinterInTheStateFolder) {
  std::string dir = qxtest::MakeTempDir("state");
  std::string ppd = dir + "/zq1.ppd";
  ASSERT_EQ(
      RunQx(qxtest::TempRoot(), {"cups", "ppd", "--state-dir", dir + "/state", "-o", ppd}).status,
      0);
  EXPECT_NE(ReadFileBytes(ppd).find("\n*qxStateDir: \"" + dir + "/state\"\n"), std::string::npos);
  for (const char* queue : {"plotter", "../up"}) {
    SCOPED_TRACE(queue);
    std::string line =
        "PPD=" + ShellQuote(ppd) + " PRINTER=" + ShellQuote(queue) + " TMPDIR=" + ShellQuote(dir) +
        " " + ShellQuote(qxtest::BuildDir() + "/bin/qx-cups-filter") + " 1 bob t 1 '' " +
        ShellQuote(qxtest::SourceDir() + "/examples/drawing.pdf") + " >/dev/null 2>&1";
    int status = std::system(line.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/state/plotter"));
  // A queue name is never a path: "../up" stays inside the state folder.
  int folders = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/state")) {
    folders += entry.is_directory() ? 1 : 0;
  }
  EXPECT_EQ(folders, 2);
  EXPECT_FALSE(std::filesystem::exists(dir + "/up"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/qx-cups"));
}

}  // namespace
