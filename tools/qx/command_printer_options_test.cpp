// qx printer options: the device information as the printer's option
// configuration saves it, for a user with and without the right to change the
// printer.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/qx_run.h"
#include "tests/support/temp_root.h"

namespace {

// Runs one qx command line against the given root and returns its status, standard output and
// standard error.
qxtest::QxResult Qx(const std::string& root, const std::string& args) {
  return qxtest::RunQxLine(root, args);
}

// A roll printer (installed options from its description) and a printer with
// the device-information exchange, whose saves fall back into qxw4gl.ini.
struct Fixture {
  std::string root;
  // Each fixture gets its own temporary root and adds both printers into it.
  explicit Fixture(const std::string& name) : root(qxtest::MakeTempDir(name)) {
    for (const char* p : {"Roll 089", "Sheet 095"}) {
      // The last three characters pick the sample description: "Roll 089" gives "089" and so the
      // description file ending in M089.ppd.
      std::string model = std::string(p).substr(std::string(p).size() - 3);
      std::string desc = qxtest::SourceDir() + "/printers/KX-M" + model + ".ppd";
      EXPECT_EQ(Qx(root, "printer add '" + std::string(p) + "' --desc " + desc).status, 0);
    }
  }
};

TEST(QxPrinterOptions, ShowsTheDescriptionsOptionsUntilSaved) {
  Fixture f("qx-options-show");
  qxtest::QxResult show = Qx(f.root, "printer options 'Roll 089'");
  ASSERT_EQ(show.status, 0) << show.err;
  EXPECT_EQ(show.out,
            "# from printer data\n"
            "DeviceOptions=5\n"
            "DeviceOptionData0=Role1,7,0,1\n"
            "DeviceOptionData1=Role2,7,0,1\n"
            "DeviceOptionData2=Fold,6,1,0\n"
            "DeviceOptionData3=FoldJava,7,0,1\n"
            "DeviceOptionData4=hdd,6,2,0\n"
            "FontCardData=0\n"
            "InputTrayCount=0\n"
            "SystemVerNo=\n"
            "KXGL2VerNo=\n"
            "BidiHistoryData=0\n"
            "# as the Initial settings page shows it\n"
            "装着ｵﾌﾟｼｮﾝ：\n"
            " ﾛｰﾙ1\n"
            " ﾛｰﾙ2\n"
            " 折り機(ｽﾀﾝﾌﾟ付)\n");
  // Two option flags and two INI keys change in one call and are saved together.
  qxtest::QxResult set = Qx(f.root,
                            "printer options 'Roll 089' set Fold=1 hdd=1 InputTrayCount=1 "
                            "InTrayData0=1,91,1");
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, "saved into the printer data\n");
  // The JSON form is searched piece by piece because its keys are ordered by name, not in the text
  // form's order.
  show = Qx(f.root, "printer options 'Roll 089' --json");
  ASSERT_EQ(show.status, 0) << show.err;
  for (const char* line :
       {"\"DeviceOptionData2\": \"Fold,6,1,1\"", "\"DeviceOptionData4\": \"hdd,6,2,1\"",
        "\"InTrayData0\": \"1,91,1\"", "\"source\": \"printer data\"",
        // The page's summary now lists both folding units and the roll.
        "\"ﾛｰﾙ紙1： A1\""}) {
    EXPECT_NE(show.out.find(line), std::string::npos) << line << "\n" << show.out;
  }
}

TEST(QxPrinterOptions, UserWithoutRightsSavesIntoTheIniFile) {
  Fixture f("qx-options-rights");
  // Both printers lose the right to change their data before any save.
  ASSERT_EQ(Qx(f.root, "printer set 'Sheet 095' may-change=no").status, 0);
  ASSERT_EQ(Qx(f.root, "printer set 'Roll 089' may-change=no").status, 0);
  qxtest::QxResult set = Qx(f.root, "printer options 'Sheet 095' set FontCardData=3");
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out,
            "saved into C:\\WINDOWS\\system32\\qxw4gl.ini (the user may not change the printer)\n");
  qxtest::QxResult show = Qx(f.root, "printer options 'Sheet 095'");
  // After the INI fallback, showing reads from the INI file.
  EXPECT_EQ(show.out.substr(0, show.out.find('\n')), "# from qxw4gl.ini");
  EXPECT_NE(show.out.find("FontCardData=3\n"), std::string::npos);
  // Without the device-information exchange there is nowhere to keep it.
  set = Qx(f.root, "printer options 'Roll 089' set Fold=1");
  // The failed save gives exit status 1 and a single stderr line, not the usage message.
  EXPECT_EQ(set.status, 1);
  EXPECT_EQ(set.err, "qx: printer options: the user may not change the printer's data\n");

  // Once the right is back, the next save goes to the printer data and showing reads from there,
  // not from the INI file that still holds 3.
  ASSERT_EQ(Qx(f.root, "printer set 'Sheet 095' may-change=yes").status, 0);
  ASSERT_EQ(Qx(f.root, "printer options 'Sheet 095' set FontCardData=4").out,
            "saved into the printer data\n");
  show = Qx(f.root, "printer options 'Sheet 095'");
  EXPECT_EQ(show.out.substr(0, show.out.find('\n')), "# from printer data");
  EXPECT_NE(show.out.find("FontCardData=4\n"), std::string::npos);
}

TEST(QxPrinterOptions, BadChangesChangeNothing) {
  Fixture f("qx-options-bad");
  struct Case {
    const char* args;
    const char* err;
  };
  // The cases fail at different stages: word parsing, KEY=VALUE splitting, the 0-or-1 check, or
  // ApplyDeviceInfoKeys refusing a key; the last flips Fold in memory before InTrayData0 is
  // refused.
  const Case kCases[] = {
      {"set", "qx: printer options: NAME [set KEY=VALUE...]\n"},
      {"bogus Fold=1", "qx: printer options: NAME [set KEY=VALUE...]\n"},
      {"set Fold", "qx: printer options: not KEY=VALUE: Fold\n"},
      {"set Fold=2", "qx: printer options: an option is installed (1) or not (0): Fold=2\n"},
      {"set InputTray=3", "qx: printer options: cannot take InputTray for this printer\n"},
      {"set FontCardData=70000",
       "qx: printer options: cannot take FontCardData for this printer\n"},
      {"set DeviceOptions=6", "qx: printer options: cannot take DeviceOptions for this printer\n"},
      {"set Fold=1 InTrayData0=1,2",
       "qx: printer options: cannot take InTrayData0 for this printer\n"},
  };
  // The shown output before any failure; it must be identical after all of them.
  std::string before = Qx(f.root, "printer options 'Roll 089'").out;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args);
    qxtest::QxResult r = Qx(f.root, std::string("printer options 'Roll 089' ") + c.args);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(Qx(f.root, "printer options 'Roll 089'").out, before);
  // An unknown printer fails on its own line before any description is loaded.
  EXPECT_EQ(Qx(f.root, "printer options Nobody").err,
            "qx: printer options: no printer named Nobody\n");
}

}  // namespace
