// The Initial settings page with the device information store: its summary of
// the stored options and rolls, the option configuration saved at the sheet's
// end (into qxw4gl.ini for a user without rights), the custom-size
// registration and entry sub-dialogs with their range check, the user-code
// and version sub-dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/headless.h"
#include "resources/dialog_templates.h"
#include "settings/device_info_file.h"
#include "settings/settings_record.h"
#include "ui/host/convert_devmode.h"
#include "ui/host/description_holder.h"
#include "ui/host/device_capabilities.h"
#include "ui/host/device_info_store.h"
#include "ui/host/document_properties.h"
#include "ui/host/test_printer.h"

namespace {

using platform::headless::DialogView;
using platform::headless::SheetView;
using settings::SettingsRecord;
using ui::testing::TestPrinter;
namespace priv = settings::priv;

constexpr int kBasic = 0, kInitial = 4;
constexpr DWORD kPrompt = DM_IN_PROMPT | DM_OUT_BUFFER | DM_IN_BUFFER;
const std::u16string kOutOfRange =
    u"不定形ｻｲｽﾞの入力可能範囲を超えています。\n設定可能な範囲で入力してください。";

class InitialPage : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::SetMessageBoxesQuiet(true);
    platform::test::ClearMessageBoxes();
    platform::headless::ClearScripts();
  }
  void TearDown() override { platform::headless::ClearScripts(); }
};

// Runs the document sheet with `script`; the caller's record in `out`.
LONG RunSheet(TestPrinter& p, SettingsRecord& out, platform::headless::SheetScript script) {
  SettingsRecord in{};
  LONG size = sizeof in;
  EXPECT_TRUE(DrvConvertDevMode(p.name.data(), nullptr, &in.pub, &size, CDM_DRIVER_DEFAULT));
  std::memset(&out, 0, sizeof out);
  platform::headless::QueueSheetScript(std::move(script));
  return DrvDocumentProperties(nullptr, p.handle, p.name.data(), &out.pub, &in.pub, kPrompt);
}

std::u16string InitialSummaryOf(TestPrinter& p) {
  SettingsRecord out;
  std::u16string summary;
  RunSheet(p, out, [&](SheetView& v) {
    EXPECT_TRUE(v.SelectPage(kInitial));
    summary = v.CurrentPage().Text(resources::kSummaryBox);
    v.Cancel();
  });
  return summary;
}

std::u16string IniKey(const TestPrinter& p, const char16_t* key) {
  WCHAR value[300] = {};
  GetPrivateProfileStringW(p.name.c_str(), key, u"<none>", value, 300,
                           settings::DeviceInfoFilePath(false).c_str());
  return value;
}

platform::test::MessageBoxRecord LastBox() {
  auto boxes = platform::test::MessageBoxes();
  return boxes.empty() ? platform::test::MessageBoxRecord{} : boxes.back();
}

// The sample ZQ1 with the device-information exchange (PrinterFunction 0x8).
std::string ExchangingRollPrinter() {
  std::ifstream in(qxtest::SourceDir() + "/printers/KX-M089.ppd", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string description = text.str();
  std::size_t at = description.find("*PrinterFunction: \"A61F32E7\"");
  EXPECT_NE(at, std::string::npos);
  description.replace(at, 28, "*PrinterFunction: \"A61F32EF\"");
  std::string path = qxtest::TempRoot() + "/KX-M089-bidi.ppd";
  std::ofstream(path, std::ios::binary) << description;
  return path;
}

// Two of the three options installed, two rolls loaded (device paper codes 91
// A1 and 4 A3): the page lists the options by their display texts and one line
// per roll with its paper.
TEST_F(InitialPage, SummaryOfTwoInstalledOptionsAndTwoRolls) {
  TestPrinter p("089", u"initial two rolls");
  ui::DeviceInfoPlace place;
  {
    void* block = ui::AcquireDescription(p.handle, false);
    ASSERT_NE(block, nullptr);
    place = ui::DeviceInfoPlaceOf(p.handle, settings::Description(block));
    ui::ReleaseDescription(block);
  }
  ui::DeviceInfo info;
  info.options = {{u"Role1", 7, 0, 1}, {u"Fold", 6, 1, 0}, {u"hdd", 6, 2, 1}};
  info.trays = {{{1, 91, 1}}, {{2, 4, 1}}, {{3, 8, 0}}};  // the third roll is empty
  info.systemVersion = u"S1.20";
  info.kxgl2Version = u"G2.05";
  ASSERT_EQ(ui::SaveDeviceInfo(place, info, nullptr, false), ui::DeviceInfoSaved::kPrinterData);
  EXPECT_EQ(InitialSummaryOf(p),
            u"装着ｵﾌﾟｼｮﾝ：\r\n ﾛｰﾙ1\r\n ﾊｰﾄﾞﾃﾞｨｽｸ\r\nﾛｰﾙ紙1： A1\r\nﾛｰﾙ紙2： A3\r\n");
  // The printer sheet's version page shows the stored versions.
  platform::headless::QueueSheetScript([](SheetView& v) {
    ASSERT_TRUE(v.SelectPage(1));
    EXPECT_EQ(v.CurrentPage().Text(2776), u"ｼｽﾃﾑﾊﾞｰｼﾞｮﾝ ： S1.20");
    EXPECT_EQ(v.CurrentPage().Text(2775), u"KX-GL/2ﾊﾞｰｼﾞｮﾝ ： G2.05");
    EXPECT_EQ(v.CurrentPage().Text(2966), u"");  // the ZQ1 does not report its name
    v.Cancel();
  });
  EXPECT_FALSE(PrinterProperties(nullptr, p.handle));
  // The capabilities report the papers of the same rolls.
  std::vector<WCHAR> names(3 * 64, u'x');
  std::u16string name = p.name;
  ASSERT_EQ(DrvDeviceCapabilities(p.handle, name.data(), DC_MEDIAREADY, names.data(), nullptr), 2u);
  EXPECT_EQ(std::u16string(&names[0]), u"A1");
  EXPECT_EQ(std::u16string(&names[64]), u"A3");
}

// A user who may not change the printer sets an option on the option
// configuration: at the sheet's end it lands in qxw4gl.ini, and the next sheet
// shows it from there.
TEST_F(InitialPage, OptionsOfAUserWithoutRightsGoIntoTheIniFile) {
  TestPrinter p(ExchangingRollPrinter(), u"initial options");
  ASSERT_TRUE(platform::SetUserMayChange(p.name, false));
  platform::headless::QueueDialogScript([](DialogView& d) {
    EXPECT_EQ(d.Caption(), u"ｵﾌﾟｼｮﾝ構成");
    // The description's options: Role1, Role2, Fold, FoldJava, hdd.
    EXPECT_EQ(d.Text(resources::kOptionCheck + 2), u"折り機");
    EXPECT_FALSE(d.Checked(resources::kOptionCheck + 2));
    EXPECT_FALSE(d.Enabled(resources::kOptionCheck + 5));  // no sixth option
    EXPECT_FALSE(d.Enabled(resources::kInTrayCheck));      // trays are not options here
    // No device-information library: asking the device changes nothing.
    ASSERT_TRUE(d.Click(resources::kAskDevice));
    ASSERT_TRUE(d.Click(resources::kOptionCheck + 2));
    EXPECT_TRUE(d.Press(IDOK));
  });
  SettingsRecord out;
  std::u16string summary;
  RunSheet(p, out, [&](SheetView& v) {
    ASSERT_TRUE(v.SelectPage(kInitial));
    ASSERT_TRUE(v.CurrentPage().Click(2573));
    summary = v.CurrentPage().Text(resources::kSummaryBox);
    EXPECT_TRUE(v.ApplyEnabled());
    EXPECT_TRUE(v.Ok());
  });
  const std::u16string expected =
      u"装着ｵﾌﾟｼｮﾝ：\r\n ﾛｰﾙ1\r\n ﾛｰﾙ2\r\n 折り機\r\n 折り機(ｽﾀﾝﾌﾟ付)\r\n";
  EXPECT_EQ(summary, expected);
  EXPECT_EQ(IniKey(p, u"DeviceOptionData2"), u"Fold,6,1,1");
  EXPECT_EQ(IniKey(p, u"DeviceOptions"), u"5");
  EXPECT_EQ(IniKey(p, u"BidiHistoryData"), u"0");
  DWORD type = 0, needed = 0;
  EXPECT_NE(GetPrinterDataW(p.handle, u"DeviceOptions", &type, nullptr, 0, &needed), ERROR_SUCCESS);
  EXPECT_EQ(InitialSummaryOf(p), expected);
}

// On a printer whose options are trays the option configuration sets the
// trays and the colour type; saving them ends the notice about unknown trays.
TEST_F(InitialPage, TraysOfTheOptionConfiguration) {
  TestPrinter p("103", u"initial trays");
  platform::headless::QueueDialogScript([](DialogView& d) {
    // The tray bits of the device options: Tray1 0x2, Tray2 0x4, Tray3 (and
    // Tray3B after it) 0x8, Hand 0x20.
    EXPECT_EQ(d.Text(resources::kInTrayCheck + 3), u"手差し");
    EXPECT_FALSE(d.Enabled(resources::kInTrayCheck + 4));
    EXPECT_EQ(d.Text(resources::kOutTrayCheck + 1), u"上排紙ﾄﾚｲ");
    EXPECT_FALSE(d.Enabled(resources::kOptionCheck));
    auto set = [&](int id, bool on) {
      if (d.Checked(id) != on) {
        EXPECT_TRUE(d.Click(id));
      }
    };
    for (int i = 0; i < 4; ++i) set(resources::kInTrayCheck + i, i == 0 || i == 2);
    set(resources::kOutTrayCheck + 0, false);
    set(resources::kOutTrayCheck + 1, true);
    ASSERT_TRUE(d.Click(resources::kMonoRadio));
    EXPECT_TRUE(d.Press(IDOK));
  });
  const std::u16string expected =
      u"給紙ﾄﾚｲ設定 ：\r\n ﾄﾚｲ1\r\n ﾄﾚｲ3\r\n排紙ﾄﾚｲ設定 ：\r\n 上排紙ﾄﾚｲ\r\nﾌﾟﾘﾝﾀ選択 ： ﾓﾉｸﾛ機";
  SettingsRecord out;
  std::u16string summary;
  RunSheet(p, out, [&](SheetView& v) {
    ASSERT_TRUE(v.SelectPage(kInitial));
    ASSERT_TRUE(v.CurrentPage().Click(2573));
    summary = v.CurrentPage().Text(resources::kSummaryBox);
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(summary, expected);
  // The record follows: tray bits and the monochrome flag.
  EXPECT_EQ(settings::GetU32(out.priv, priv::kInputtray), 0xAu);
  EXPECT_EQ(settings::GetU32(out.priv, priv::kOutputtray), 0x2u);
  EXPECT_TRUE(settings::GetU16(out.priv, priv::kDeviceFlags) & settings::kDevPrintertype);
  EXPECT_EQ(IniKey(p, u"OptionMessage"), u"1");
  EXPECT_EQ(InitialSummaryOf(p), expected);
}

// Registration keeps named sizes; a length or width outside 148-6000 /
// 105-6000 mm is refused with message 5364 and stays for correction. The sizes
// reach "USER1" on at the sheet's end.
TEST_F(InitialPage, CustomSizeRegistration) {
  TestPrinter p("089", u"initial sizes");
  platform::headless::QueueDialogScript([](DialogView& d) {
    EXPECT_EQ(d.Caption(), u"不定形ｻｲｽﾞ登録");
    struct Case {
      const char16_t* length;
      const char16_t* width;
      int refused;
    };
    for (Case c : {Case{u"147", u"105", resources::kSizeLength},
                   Case{u"6001", u"105", resources::kSizeLength},
                   Case{u"148", u"104", resources::kSizeWidth},
                   Case{u"x", u"200", resources::kSizeLength}}) {
      SCOPED_TRACE(platform::WideToUtf8(c.length) + " " + platform::WideToUtf8(c.width));
      platform::test::ClearMessageBoxes();
      ASSERT_TRUE(d.Type(resources::kSizeLength, c.length));
      ASSERT_TRUE(d.Type(resources::kSizeWidth, c.width));
      ASSERT_TRUE(d.Click(resources::kSizeAdd));
      ASSERT_EQ(platform::test::MessageBoxes().size(), 1u);
      EXPECT_EQ(LastBox().text, kOutOfRange);
      EXPECT_TRUE(d.Items(resources::kSizeList).empty());
      EXPECT_EQ(d.Text(resources::kSizeLength), c.length);  // left for correction
      EXPECT_EQ(d.Text(resources::kSizeWidth), c.width);
    }
    ASSERT_TRUE(d.Type(resources::kSizeName, u"長尺"));
    ASSERT_TRUE(d.Type(resources::kSizeLength, u"6000"));
    ASSERT_TRUE(d.Type(resources::kSizeWidth, u"105"));
    ASSERT_TRUE(d.Click(resources::kSizeAdd));
    ASSERT_TRUE(d.Type(resources::kSizeName, u""));
    ASSERT_TRUE(d.Type(resources::kSizeLength, u"148"));
    ASSERT_TRUE(d.Type(resources::kSizeWidth, u"6000"));
    ASSERT_TRUE(d.Click(resources::kSizeAdd));
    EXPECT_EQ(d.Items(resources::kSizeList),
              (std::vector<std::u16string>{u"長尺(105 x 6000mm)", u"不定形ｻｲｽﾞ2(6000 x 148mm)"}));
    EXPECT_TRUE(d.Press(IDOK));
  });
  SettingsRecord out;
  RunSheet(p, out, [](SheetView& v) {
    ASSERT_TRUE(v.SelectPage(kInitial));
    ASSERT_TRUE(v.CurrentPage().Click(2852));
    ASSERT_TRUE(v.SelectPage(kBasic));
    // The Basic page offers them after the free size, then the built-in sizes.
    std::vector<std::u16string> sizes = v.CurrentPage().Items(1105);
    auto free = std::find(sizes.begin(), sizes.end(), u"不定形ｻｲｽﾞ...");
    ASSERT_EQ(sizes.end() - free, 11);
    EXPECT_EQ(free[1], u"長尺(105 x 6000mm)");
    EXPECT_EQ(free[2], u"不定形ｻｲｽﾞ2(6000 x 148mm)");
    EXPECT_EQ(free[3], u"不定形ｻｲｽﾞ3");
    EXPECT_TRUE(v.Ok());
  });
  // The source is the manual tray's number (265).
  EXPECT_EQ(IniKey(p, u"USER1"), u"265,105,6000,長尺");
  EXPECT_EQ(IniKey(p, u"USER2"), u"265,6000,148,不定形ｻｲｽﾞ2");
  EXPECT_EQ(IniKey(p, u"USER3"), u"<none>");
}

// The free drawing size asks for its sides; the record takes them with the
// form "OSUSER", and a registered size is taken as it stands.
TEST_F(InitialPage, CustomSizeOnTheBasicPage) {
  TestPrinter p("089", u"initial basic size");
  platform::headless::QueueDialogScript([](DialogView& d) {
    EXPECT_EQ(d.Caption(), u"不定形ｻｲｽﾞ");
    platform::test::ClearMessageBoxes();
    ASSERT_TRUE(d.Type(resources::kFreeLength, u"7000"));
    ASSERT_TRUE(d.Type(resources::kFreeWidth, u"841"));
    EXPECT_FALSE(d.Press(IDOK));
    EXPECT_EQ(LastBox().text, kOutOfRange);
    EXPECT_EQ(d.Text(resources::kFreeLength), u"7000");
    ASSERT_TRUE(d.Type(resources::kFreeLength, u"1189"));
    EXPECT_TRUE(d.Press(IDOK));
  });
  platform::headless::QueueDialogScript([](DialogView& d) { EXPECT_TRUE(d.Press(IDCANCEL)); });
  SettingsRecord out;
  RunSheet(p, out, [](SheetView& v) {
    DialogView page = v.CurrentPage();
    ASSERT_TRUE(page.SelectText(1105, u"不定形ｻｲｽﾞ..."));
    EXPECT_EQ(page.Text(1105), u"不定形ｻｲｽﾞ...");
    // Cancelled: the drawing size stays.
    ASSERT_TRUE(page.SelectText(1105, u"A1"));
    ASSERT_TRUE(page.SelectText(1105, u"不定形ｻｲｽﾞ..."));
    EXPECT_EQ(page.Text(1105), u"A1");
    EXPECT_TRUE(v.Ok());
  });
  // The second choice of the custom size was cancelled: A1 stands.
  EXPECT_EQ(out.pub.dmPaperSize, 268);
  // The sides entered first stay in the record.
  EXPECT_EQ(settings::GetI16(out.priv, priv::kFreeTate), 1189);
  EXPECT_EQ(settings::GetI16(out.priv, priv::kFreeYoko), 841);
}

// The next custom-size entry sub-dialog takes 1500 mm by 600 mm.
void QueueCustomSize1500x600() {
  platform::headless::QueueDialogScript([](DialogView& d) {
    ASSERT_TRUE(d.Type(resources::kFreeLength, u"1500"));
    ASSERT_TRUE(d.Type(resources::kFreeWidth, u"600"));
    EXPECT_TRUE(d.Press(IDOK));
  });
}

TEST_F(InitialPage, CustomSizeReachesTheRecord) {
  TestPrinter p("089", u"initial basic record");
  QueueCustomSize1500x600();
  SettingsRecord out;
  EXPECT_EQ(RunSheet(p, out,
                     [](SheetView& v) {
                       ASSERT_TRUE(v.CurrentPage().SelectText(1105, u"不定形ｻｲｽﾞ..."));
                       EXPECT_TRUE(v.Ok());
                     }),
            1);
  EXPECT_EQ(out.pub.dmPaperSize, 256);
  EXPECT_EQ(std::u16string(out.pub.dmFormName), u"OSUSER");
  EXPECT_EQ(settings::GetI16(out.priv, priv::kFreeTate), 1500);
  EXPECT_EQ(settings::GetI16(out.priv, priv::kFreeYoko), 600);
}

// A user size that nobody registered is the built-in one: 500 mm square on a
// roll printer, no question asked.
TEST_F(InitialPage, BuiltInUserSizeOnTheBasicPage) {
  TestPrinter p("089", u"initial built-in size");
  SettingsRecord out;
  RunSheet(p, out, [](SheetView& v) {
    ASSERT_TRUE(v.CurrentPage().SelectText(1105, u"不定形ｻｲｽﾞ3"));
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(out.pub.dmPaperSize, 386);
  EXPECT_EQ(std::u16string(out.pub.dmFormName), u"USER3");
  EXPECT_EQ(settings::GetI16(out.priv, priv::kFreeTate), 500);
  EXPECT_EQ(settings::GetI16(out.priv, priv::kFreeYoko), 500);
}

// A custom paper size stays shown in the paper combo box: the registered
// size by its entry, the free size by its own.
TEST_F(InitialPage, ACustomPaperStaysSelected) {
  TestPrinter p("089", u"initial custom paper");
  SettingsRecord out;
  RunSheet(p, out, [](SheetView& v) {
    DialogView page = v.CurrentPage();
    ASSERT_TRUE(page.Click(2855));  // the paper is given
    ASSERT_TRUE(page.SelectText(1104, u"不定形ｻｲｽﾞ3"));
    ASSERT_TRUE(v.SelectPage(1));
    ASSERT_TRUE(v.SelectPage(0));
    EXPECT_EQ(v.CurrentPage().Text(1104), u"不定形ｻｲｽﾞ3");
    QueueCustomSize1500x600();
    ASSERT_TRUE(v.CurrentPage().SelectText(1104, u"不定形ｻｲｽﾞ..."));
    ASSERT_TRUE(v.SelectPage(1));
    ASSERT_TRUE(v.SelectPage(0));
    EXPECT_EQ(v.CurrentPage().Text(1104), u"不定形ｻｲｽﾞ...");
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out.priv + priv::kYoushi)), u"OSUSER");
}

// The user code confirmed in its sub-dialog is kept for the user at once; the
// version sub-dialog shows the printer sheet's version items.
TEST_F(InitialPage, UserCodeAndVersion) {
  TestPrinter p("089", u"initial code");
  platform::headless::QueueDialogScript([](DialogView& d) {
    EXPECT_EQ(d.Caption(), u"ﾕｰｻﾞｰｺｰﾄﾞ");
    ASSERT_TRUE(d.Type(resources::kUserCodeText, u"1234"));
    EXPECT_TRUE(d.Press(IDOK));
  });
  bool versionShown = false;
  platform::headless::QueueDialogScript([&](DialogView& d) {
    versionShown = true;
    EXPECT_EQ(d.Caption(), u"ﾊﾞｰｼﾞｮﾝ情報");
    EXPECT_EQ(d.Text(1100), u"A0 MODEL ZQ1 KX-GL/2 Driver");
    EXPECT_EQ(d.Text(2777), u"Version 2.07");
    EXPECT_EQ(d.Text(2744), u"ﾕｰｻﾞｰｺｰﾄﾞ : 1234");
    EXPECT_TRUE(d.Press(IDOK));
  });
  SettingsRecord out;
  RunSheet(p, out, [](SheetView& v) {
    ASSERT_TRUE(v.SelectPage(kInitial));
    ASSERT_TRUE(v.CurrentPage().Click(2788));
    ASSERT_TRUE(v.CurrentPage().Click(1023));
    v.Cancel();
  });
  EXPECT_TRUE(versionShown);
  EXPECT_EQ(IniKey(p, u"UserCode"), u"1234");
  EXPECT_EQ(IniKey(p, u"USERCODEを使用する"), u"1");
}

}  // namespace
