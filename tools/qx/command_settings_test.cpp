// qx settings as users run it: records of every sample printer, and round trips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/qx_run.h"
#include "tests/support/temp_root.h"

namespace {

using qxtest::ReadFileBytes;
using qxtest::RunQx;

std::string Printer(const std::string& model) {
  return qxtest::SourceDir() + "/printers/KX-M" + model + ".ppd";
}

// Each of the six sample descriptions gets a defaults record named Plotter, which must be 2420
// bytes, show dmDeviceName and dmSize, hold every listed member with 16 pens, and pass check; a
// failure in any model stops only that model's iteration.
TEST(QxSettings, DefaultsOfEverySamplePrinter) {
  std::string dir = qxtest::MakeTempDir("settings-defaults");
  for (const char* model : {"012", "044", "059", "089", "095", "103"}) {
    // Tags every failure inside the loop with the model, so one broken sample printer is told
    // apart from the others.
    SCOPED_TRACE(model);
    std::string record = dir + "/" + model + ".rec";
    auto made = RunQx(dir + "/root", {"settings", "defaults", "--desc", Printer(model), "--name",
                                      "Plotter", "-o", record});
    ASSERT_EQ(made.status, 0) << made.err;
    // 2420 is dmSize 220 for the public part plus 2200 bytes after it, the same 2200 that the
    // 188-byte copy below keeps.
    EXPECT_EQ(ReadFileBytes(record).size(), 2420u);
    auto shown = RunQx(dir + "/root", {"settings", "show", "--json", record});
    ASSERT_EQ(shown.status, 0) << shown.err;
    nlohmann::json j = nlohmann::json::parse(shown.out);
    EXPECT_EQ(j["dmDeviceName"], "Plotter");
    EXPECT_EQ(j["dmSize"], 220);
    // Each name must be a top-level key of the shown JSON; the streamed name says which one is
    // absent.
    for (const char* name :
         {"youshi", "privFlags", "optionSel", "pens", "colors", "deviceOptions", "colorSets",
          "common", "printOptionsBits", "deviceFlagsBits", "UserCode", "outputtray"}) {
      EXPECT_TRUE(j.contains(name)) << name;
    }
    EXPECT_EQ(j["pens"].size(), 16u);
    EXPECT_EQ(j["colors"][24]["name"], "指定なし");
    // check reports success on stdout as exactly one line, so any extra output also fails this
    // comparison.
    EXPECT_EQ(RunQx(dir + "/root", {"settings", "check", record}).out, "valid\n");
  }
}

// One record passes through set, show, check, merge and copy; the expectations follow which of its
// parts each step carries over.
TEST(QxSettings, SetMergeCheckAndCopyRoundTrip) {
  std::string dir = qxtest::MakeTempDir("settings-roundtrip");
  std::string root = dir + "/root";
  std::string base = dir + "/base.rec", changed = dir + "/changed.rec";
  // No --name here, so dmDeviceName is whatever defaults puts there by itself; nothing below
  // depends on it.
  ASSERT_EQ(RunQx(root, {"settings", "defaults", "--desc", Printer("089"), "-o", base}).status, 0);
  // Several NAME=VALUE assignments go in one run; pen3density reaches pens[3] and center reaches
  // printOptionsBits, as the expectations below show.
  auto set = RunQx(root, {"settings", "set", base, "dmCopies=3", "pen3density=-1", "center=1",
                          "youshi=A0", "-o", changed});
  ASSERT_EQ(set.status, 0) << set.err;
  nlohmann::json j =
      nlohmann::json::parse(RunQx(root, {"settings", "show", "--json", changed}).out);
  EXPECT_EQ(j["dmCopies"], 3);
  EXPECT_EQ(j["pens"][3]["density"], -1);
  EXPECT_EQ(j["printOptionsBits"]["center"], true);
  EXPECT_EQ(j["youshi"], "A0");
  // A bad density fails the check; a merge then keeps the target's private block.
  std::string bad = dir + "/bad.rec", merged = dir + "/merged.rec";
  // set accepts density 11 and writes it; only check rejects it, so set is not the gate for this
  // range.
  ASSERT_EQ(RunQx(root, {"settings", "set", changed, "pen3density=11", "-o", bad}).status, 0);
  auto check = RunQx(root, {"settings", "check", bad});
  EXPECT_NE(check.status, 0);
  // The check output names the offending field, found here as a substring of stdout.
  EXPECT_NE(check.out.find("density"), std::string::npos);
  // Merging bad onto base takes bad's public members (dmCopies 3) but keeps base's private block
  // because bad's fails check, so youshi stays at base's PAPER_LINK.
  ASSERT_EQ(
      RunQx(root, {"settings", "merge", base, bad, "--desc", Printer("089"), "-o", merged}).status,
      0);
  nlohmann::json m = nlohmann::json::parse(RunQx(root, {"settings", "show", "--json", merged}).out);
  EXPECT_EQ(m["dmCopies"], 3);           // public members are taken
  EXPECT_EQ(m["youshi"], "PAPER_LINK");  // the rejected block is not
  // A copy to 188 bytes and a merge of it back.
  std::string small = dir + "/small.rec", back = dir + "/back.rec";
  // The copy's public part is cut to 188 bytes while the 2200-byte block after it is kept: 188 +
  // 2200 = 2388 bytes.
  ASSERT_EQ(RunQx(root, {"settings", "copy", changed, "--size", "188", "-o", small}).status, 0);
  EXPECT_EQ(ReadFileBytes(small).size(), 188u + 2200u);
  // Merging the short record back works: its private block is valid, so youshi A0 comes through,
  // and dmCopies 3 survives the shorter public part.
  ASSERT_EQ(
      RunQx(root, {"settings", "merge", base, small, "--desc", Printer("089"), "-o", back}).status,
      0);
  nlohmann::json b = nlohmann::json::parse(RunQx(root, {"settings", "show", "--json", back}).out);
  EXPECT_EQ(b["youshi"], "A0");
  EXPECT_EQ(b["dmCopies"], 3);
}

// The ZQ1's defaults: A1 with paper link, landscape, 600 dpi. Both records come
// from model 89's A1 row, pair 3 (length extent 33187, width extent 23366); the
// paper fed is turned for landscape.
TEST(QxSettings, GeometryOfTheDefaults) {
  std::string dir = qxtest::MakeTempDir("settings-geometry");
  std::string root = dir + "/root", record = dir + "/zq1.rec";
  ASSERT_EQ(RunQx(root, {"settings", "defaults", "--desc", Printer("089"), "-o", record}).status,
            0);
  auto run = RunQx(root, {"settings", "geometry", record, "--desc", Printer("089"), "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  nlohmann::json j = nlohmann::json::parse(run.out);
  // Extents run to 23366 by 33187 and the paper is 594000 by 841000, A1's 594 by 841 mm at a
  // factor of 1000.
  const nlohmann::json logical = {{"formName", "A1"},
                                  {"optionKeyword", "A1"},
                                  {"left", 0},
                                  {"top", 0},
                                  {"right", 23366},
                                  {"bottom", 33187},
                                  {"paperWidth", 594000},
                                  {"paperLength", 841000},
                                  {"paperIndex", 1},
                                  {"valid", true}};
  EXPECT_EQ(j["logical"], logical);
  // The fed form equals the logical one with right and bottom swapped and paper width and length
  // swapped; name, keyword, index and origin stay.
  nlohmann::json fed = logical;
  fed["right"] = 33187;
  fed["bottom"] = 23366;
  fed["paperWidth"] = 841000;
  fed["paperLength"] = 594000;
  EXPECT_EQ(j["fed"], fed);
}

// Each bad input must fail and leave exactly one line on stderr holding the expected phrase.
TEST(QxSettings, BadInputGivesOneLine) {
  std::string dir = qxtest::MakeTempDir("settings-bad");
  std::string root = dir + "/root", base = dir + "/base.rec";
  ASSERT_EQ(RunQx(root, {"settings", "defaults", "--desc", Printer("012"), "-o", base}).status, 0);
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // Cases are an unknown member, a dmCopies value out of its field's range, a 200-character youshi
  // over its 127 limit, a missing record, and a missing description.
  const Case kCases[] = {
      {{"settings", "set", base, "nosuch=1", "-o", dir + "/x"}, "no member named 'nosuch'"},
      {{"settings", "set", base, "dmCopies=40000", "-o", dir + "/x"}, "does not fit dmCopies"},
      {{"settings", "set", base, "youshi=" + std::string(200, 'a'), "-o", dir + "/x"},
       "at most 127"},
      {{"settings", "show", dir + "/missing.rec"}, "cannot read"},
      {{"settings", "defaults", "--desc", dir + "/missing.ppd", "-o", dir + "/x"}, "cannot read"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.says);
    auto r = RunQx(root, c.args);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Counting newlines makes a message split over several lines, or a second message, fail even
    // when the phrase is present.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
  }
}

// An installed printer's defaults come from its driver (a fresh parse of the
// installed description, the driver's name as dmDeviceName): the same bytes as
// the description's defaults under that name.
TEST(QxSettings, DefaultsOfAnInstalledPrinter) {
  std::string dir = qxtest::MakeTempDir("settings-printer-defaults");
  std::string root = dir + "/root";
  // Registers P with model 089's description, which the driver-based defaults below parse again.
  ASSERT_EQ(RunQx(root, {"printer", "add", "P", "--desc", Printer("089")}).status, 0);
  auto fromDriver = RunQx(root, {"settings", "defaults", "--printer", "P", "-o", dir + "/p.rec"});
  ASSERT_EQ(fromDriver.status, 0) << fromDriver.err;
  // The name KX-M089 ZQ1 is what makes these bytes match the driver path, since the driver's name
  // becomes dmDeviceName.
  auto fromDesc = RunQx(root, {"settings", "defaults", "--desc", Printer("089"), "--name",
                               "KX-M089 ZQ1", "-o", dir + "/d.rec"});
  ASSERT_EQ(fromDesc.status, 0) << fromDesc.err;
  std::string bytes = ReadFileBytes(dir + "/p.rec");
  EXPECT_EQ(bytes.size(), 2420u);
  EXPECT_EQ(bytes, ReadFileBytes(dir + "/d.rec"));

  auto unknown = RunQx(root, {"settings", "defaults", "--printer", "Q", "-o", dir + "/q.rec"});
  EXPECT_NE(unknown.status, 0);
  EXPECT_NE(unknown.err.find("no printer named Q"), std::string::npos) << unknown.err;
  // Neither source given fails, and both given at once fails too: defaults takes exactly one of
  // --printer and --desc.
  EXPECT_NE(RunQx(root, {"settings", "defaults", "-o", dir + "/q.rec"}).status, 0);
  EXPECT_NE(RunQx(root, {"settings", "defaults", "--printer", "P", "--desc", Printer("089"), "-o",
                         dir + "/q.rec"})
                .status,
            0);
}

}  // namespace

namespace {

// The document sheet worked from a script: refused values are corrected in
// place, a sub-dialog takes its own block, and OK writes the record.
TEST(QxSettings, EditRunsTheSheet) {
  std::string dir = qxtest::MakeTempDir("settings-edit");
  std::string root = dir + "/root", record = dir + "/edited.rec";
  ASSERT_EQ(RunQx(root, {"printer", "add", "ZQ1", "--desc", Printer("089")}).status, 0);
  // Script steps are separated by semicolons; each show prints one "control: value" line and ok
  // prints "ok", giving the three stdout lines expected below.
  auto edited = RunQx(root, {"settings", "edit", "--printer", "ZQ1", "-o", record, "--script",
                             "type 1110 100; page 1; show 1110; type 1110 4; page 1;"
                             "type 1118 -200; page 0; show 1118; page 3; click 2601; ok;"
                             "dialog; click 3001; type 3011 25; press 1; end"});
  // Typing 100 into 1110 and -200 into 1118 makes the next page change refuse; the values are
  // corrected in place to 1 and -199, and 1110 is then retyped as 4.
  EXPECT_EQ(edited.status, 1) << edited.err;  // the two refused page changes
  EXPECT_EQ(edited.out, "1110: 1\n1118: -199\nok\n");
  // The refusal for the copies field reaches stderr with its range 1 to 99.
  EXPECT_NE(edited.err.find("印刷部数 設定ｴﾗｰ: 設定範囲は、1 ～ 99 です。"), std::string::npos);
  auto shown = nlohmann::json::parse(RunQx(root, {"settings", "show", "--json", record}).out);
  EXPECT_EQ(shown["dmCopies"], 4);
  EXPECT_EQ(shown["movex"], -199);
  // The click, type and press inside the sub-dialog land in linedotcheck and linedotvalue of the
  // stored record.
  EXPECT_EQ(shown["linedotcheck"], 1);
  EXPECT_EQ(shown["linedotvalue"], 25);
  // Cancel writes nothing.
  auto cancelled = RunQx(
      root, {"settings", "edit", record, "--printer", "ZQ1", "--script", "type 1110 9; cancel"});
  EXPECT_EQ(cancelled.out, "cancelled\n");
  shown = nlohmann::json::parse(RunQx(root, {"settings", "show", "--json", record}).out);
  EXPECT_EQ(shown["dmCopies"], 4);
  // An unknown script command fails the run.
  EXPECT_NE(
      RunQx(root, {"settings", "edit", record, "--printer", "ZQ1", "--script", "jump 3"}).status,
      0);
}

}  // namespace

namespace {

// A saved settings file goes back into the same record, and another printer's
// file is refused.
TEST(QxSettings, SaveAndRecallASettingsFile) {
  std::string dir = qxtest::MakeTempDir("settings-file");
  std::string root = dir + "/root";
  ASSERT_EQ(RunQx(root, {"printer", "add", "P", "--desc", Printer("089")}).status, 0);
  // R has the same description as P, so the refusal below comes from the name stored in the file,
  // not from the driver.
  ASSERT_EQ(RunQx(root, {"printer", "add", "R", "--desc", Printer("089")}).status, 0);
  std::string rec = dir + "/start.rec", back = dir + "/back.rec", file = dir + "/plans.rst";
  ASSERT_EQ(
      RunQx(root, {"settings", "defaults", "--desc", Printer("089"), "--name", "P", "-o", rec})
          .status,
      0);
  // Input and output are the same path, so set rewrites rec in place.
  auto set = RunQx(
      root, {"settings", "set", rec, "dmCopies=4", "youshi=ロール紙", "pen3width=120", "-o", rec});
  ASSERT_EQ(set.status, 0) << set.err;
  auto saved = RunQx(root, {"settings", "save", file, "--printer", "P", "--settings", rec});
  ASSERT_EQ(saved.status, 0) << saved.err;
  auto recalled = RunQx(root, {"settings", "recall", file, "--printer", "P", "-o", back});
  ASSERT_EQ(recalled.status, 0) << recalled.err;
  EXPECT_EQ(RunQx(root, {"settings", "check", back}).out, "valid\n");
  nlohmann::json j = nlohmann::json::parse(RunQx(root, {"settings", "show", "--json", back}).out);
  EXPECT_EQ(j["dmCopies"], 4);
  EXPECT_EQ(j["youshi"], "ロール紙");
  EXPECT_EQ(j["pens"][3]["width"], 120);

  // A file saved for P names P; R refuses it.
  auto other = RunQx(root, {"settings", "recall", file, "--printer", "R", "-o", back});
  EXPECT_NE(other.status, 0);
  EXPECT_NE(other.err.find("is not a settings file"), std::string::npos) << other.err;

  // A settings file that does not exist fails the recall.
  auto missing =
      RunQx(root, {"settings", "recall", dir + "/none.rst", "--printer", "P", "-o", back});
  EXPECT_NE(missing.status, 0);
}

}  // namespace

namespace {

// A user's own settings of a printer: stored, written out, kept apart from
// another user's and from the printer's, and removed.
TEST(QxSettings, UserSettingsOfAPrinter) {
  std::string dir = qxtest::MakeTempDir("settings-user");
  std::string root = dir + "/root", record = dir + "/mine.rec", out = dir + "/out.rec";
  ASSERT_EQ(RunQx(root, {"printer", "add", "ZQ1", "--desc", Printer("089")}).status, 0);
  ASSERT_EQ(RunQx(root, {"settings", "defaults", "--printer", "ZQ1", "-o", record}).status, 0);
  ASSERT_EQ(RunQx(root, {"settings", "set", record, "dmCopies=5", "-o", record}).status, 0);
  // Sets QX_USER for one run only and unsets it afterwards, so later runs in this test see no
  // user; the user subcommand words are put in front of args.
  auto as = [&](const char* user, std::vector<std::string> args) {
    setenv("QX_USER", user, 1);
    args.insert(args.begin(), {"settings", "user", "--printer", "ZQ1"});
    qxtest::QxResult r = RunQx(root, args);
    unsetenv("QX_USER");
    return r;
  };
  auto stored = as("kimura", {"--settings", record});
  ASSERT_EQ(stored.status, 0) << stored.err;
  EXPECT_EQ(stored.out, "ok\n");
  ASSERT_EQ(as("kimura", {"-o", out}).status, 0);
  // The user's stored settings come back byte for byte as the record that was stored.
  EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(record));
  // A second user sees none of kimura's settings.
  EXPECT_NE(as("sato", {"-o", out}).err.find("no settings of your own"), std::string::npos);
  ASSERT_EQ(as("kimura", {"--clear"}).status, 0);
  // After --clear, asking for the settings fails with status 1, the same result as never having
  // stored any.
  EXPECT_EQ(as("kimura", {"-o", out}).status, 1);

  struct Bad {
    const char* name;
    std::vector<std::string> args;
  };
  // No action, two actions at once, and a description given where a record is expected each fail
  // with some message.
  const Bad kBad[] = {
      {"nothing to do", {}},
      {"two things to do", {"--clear", "-o", out}},
      {"not a record", {"--settings", Printer("089")}},
  };
  for (const Bad& b : kBad) {
    SCOPED_TRACE(b.name);
    auto r = as("kimura", b.args);
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(r.err.empty());
  }
  // An unknown printer fails even before any user settings are looked up, here with QX_USER unset.
  EXPECT_NE(RunQx(root, {"settings", "user", "--printer", "none", "--clear"}).status, 0);
}

}  // namespace
