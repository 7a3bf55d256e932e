// The document and printer sheets driven headlessly on the sample printers:
// the checks of each page with their messages and corrected values, OK and
// Cancel, the summaries and the printer sheet.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/headless.h"
#include "resources/dialog_templates.h"
#include "settings/device_info_file.h"
#include "settings/job_binder_request.h"
#include "settings/settings_record.h"
#include "settings/stamp_definition.h"
#include "ui/host/convert_devmode.h"
#include "ui/host/document_properties.h"
#include "ui/host/test_printer.h"
#include "ui/pages/page_common.h"

namespace {

using platform::headless::DialogView;
using platform::headless::SheetView;
using settings::SettingsRecord;
namespace priv = settings::priv;

// Page indexes in the five-page order of kFiveProcs. kPrompt asks the call to show the sheet and
// to read the input record and write the output record.
constexpr int kBasic = 0, kEdit = 1, kPens = 2, kQuality = 3, kInitial = 4;
constexpr DWORD kPrompt = DM_IN_PROMPT | DM_OUT_BUFFER | DM_IN_BUFFER;

// Message boxes are recorded instead of shown. Queued scripts are cleared before and after each
// test, so a script left unused by one test never runs in the next.
class Sheets : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::SetMessageBoxesQuiet(true);
    platform::test::ClearMessageBoxes();
    platform::headless::ClearScripts();
  }
  void TearDown() override { platform::headless::ClearScripts(); }
};

// Every byte is set to `byte`; CancelLeavesTheRecord uses 0xAB to detect any write to the output
// record.
SettingsRecord Filled(unsigned char byte) {
  SettingsRecord r;
  std::memset(&r, byte, sizeof r);
  return r;
}

// The driver's defaults via DrvConvertDevMode with CDM_DRIVER_DEFAULT; `size` is the buffer size
// going in.
SettingsRecord DriverDefaults(ui::testing::TestPrinter& p) {
  SettingsRecord r{};
  LONG size = sizeof r;
  EXPECT_TRUE(DrvConvertDevMode(p.name.data(), nullptr, &r.pub, &size, CDM_DRIVER_DEFAULT));
  return r;
}

// Runs the document sheet with `script`; the caller's record in `out`.
LONG RunSheet(ui::testing::TestPrinter& p, SettingsRecord& out,
              platform::headless::SheetScript script) {
  // The script must be queued before the call so that it runs against the sheet the call opens.
  // The result is 1 after OK and 2 after Cancel, as the tests below expect.
  SettingsRecord in = DriverDefaults(p);
  platform::headless::QueueSheetScript(std::move(script));
  return DrvDocumentProperties(nullptr, p.handle, p.name.data(), &out.pub, &in.pub, kPrompt);
}

// An empty record when no box appeared, so comparisons fail instead of reading past an empty list.
platform::test::MessageBoxRecord LastBox() {
  auto boxes = platform::test::MessageBoxes();
  return boxes.empty() ? platform::test::MessageBoxRecord{} : boxes.back();
}

// Types `text` into `id` of the current page, tries to leave it and expects a
// refusal with `message` under `caption` and `corrected` left in the control.
void ExpectRefused(SheetView& v, int id, std::u16string_view text, std::u16string_view message,
                   std::u16string_view caption, std::u16string_view corrected) {
  // Leaving means selecting page 1 from page 0, or page 0 from any other page. A refusal keeps the
  // current page and shows exactly one box, and the control holds the corrected value rather than
  // the typed one.
  SCOPED_TRACE(std::string(text.begin(), text.end()).size());
  platform::test::ClearMessageBoxes();
  int page = v.Current();
  ASSERT_TRUE(v.CurrentPage().Type(id, text));
  EXPECT_FALSE(v.SelectPage(page == 0 ? 1 : 0));
  EXPECT_EQ(v.Current(), page);
  EXPECT_EQ(v.CurrentPage().Text(id), corrected);
  ASSERT_EQ(platform::test::MessageBoxes().size(), 1u);
  EXPECT_EQ(LastBox().text, message);
  EXPECT_EQ(LastBox().caption, caption);
}

// Every out-of-range or non-numeric count is corrected to 1, not to the nearer bound: 100 becomes
// 1, not 99. dmDriverExtra is the size of the private part that follows the public record.
TEST_F(Sheets, CopiesOutOfRangeBecomeOne) {
  ui::testing::TestPrinter p("089", u"sheet copies");
  SettingsRecord out = Filled(0);
  LONG r = RunSheet(p, out, [](SheetView& v) {
    EXPECT_EQ(v.PageCount(), 5);
    EXPECT_EQ(v.Title(), u"sheet copies");
    for (const char16_t* copies : {u"0", u"100", u"x"}) {
      ExpectRefused(v, 1110, copies, u"設定範囲は、1 ～ 99 です。", u"印刷部数 設定ｴﾗｰ", u"1");
    }
    EXPECT_TRUE(v.CurrentPage().Type(1110, u"99"));
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(out.pub.dmCopies, 99);
  EXPECT_EQ(out.pub.dmDriverExtra, 2200);
}

// On the 095 the scale is in whole percent: 24 is corrected to 25 and 201 to 200. The last
// correction stays in the edit, so OK stores 200.
TEST_F(Sheets, ScaleInWholePercent) {
  ui::testing::TestPrinter p("095", u"sheet scale percent");
  SettingsRecord out = Filled(0);
  RunSheet(p, out, [](SheetView& v) {
    EXPECT_EQ(v.CurrentPage().Text(1111), u"100");
    ExpectRefused(v, 1111, u"24", u"設定範囲は、25 ～ 200 です。", u"変倍率 設定ｴﾗｰ", u"25");
    ExpectRefused(v, 1111, u"201", u"設定範囲は、25 ～ 200 です。", u"変倍率 設定ｴﾗｰ", u"200");
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(settings::GetI16(out.priv, priv::kScale), 200);
}

// On the 089 the scale is shown with one decimal and stored in tenths: 55.5 is stored as 555.
TEST_F(Sheets, ScaleInTenthsOnARollPrinter) {
  ui::testing::TestPrinter p("089", u"sheet scale tenths");
  SettingsRecord out = Filled(0);
  RunSheet(p, out, [](SheetView& v) {
    EXPECT_EQ(v.CurrentPage().Text(1111), u"100.0");
    ExpectRefused(v, 1111, u"19.9", u"設定範囲は、20.0 ～ 400.0 です。", u"変倍率 設定ｴﾗｰ",
                  u"20.0");
    ExpectRefused(v, 1111, u"400.1", u"設定範囲は、20.0 ～ 400.0 です。", u"変倍率 設定ｴﾗｰ",
                  u"400.0");
    EXPECT_TRUE(v.CurrentPage().Type(1111, u"55.5"));
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(settings::GetI16(out.priv, priv::kScale), 555);
}

// The scale follows the drawing and paper sizes from the scale table; a paper
// that follows the drawing prints at 100 %.
TEST_F(Sheets, AutomaticScale) {
  struct Case {
    const char* model;
    const char16_t* drawing;
    const char16_t* paper;
    const char16_t* scale;
  };
  // The 089 shows the scale in tenths and the 095 in whole percent. A paper that follows the
  // drawing always gives 100.
  const Case kCases[] = {
      {"089", u"A0", u"A1", u"71.0"},  // tenths
      {"089", u"A1", u"A3", u"50.0"},
      {"089", u"A4", u"A0", u"400.0"},
      {"089", u"A1", u"図面ｻｲｽﾞと同じ", u"100.0"},
      {"095", u"12 x 18 in", u"A4", u"65"},   // whole percent
      {"095", u"A5", u"13 x 19 in", u"200"},  // 224 %, but type 2 stops at 200 %
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.model) + " " + platform::WideToUtf8(c.drawing) + " " +
                 platform::WideToUtf8(c.paper));
    std::u16string name = u"sheet auto scale " + platform::Utf8ToWide(std::to_string(&c - kCases));
    ui::testing::TestPrinter p(c.model, name.c_str());
    SettingsRecord out = Filled(0);
    RunSheet(p, out, [&c](SheetView& v) {
      DialogView page = v.CurrentPage();
      // The paper combo works only while check box 2855 is on; clicking toggles it, so it is
      // clicked only when off.
      if (!page.Checked(2855)) {
        ASSERT_TRUE(page.Click(2855));
      }
      ASSERT_TRUE(page.SelectText(1105, c.drawing));
      ASSERT_TRUE(page.SelectText(1104, c.paper));
      EXPECT_EQ(page.Text(1111), c.scale);
      // Cancel, so only the displayed scale is checked and nothing is stored.
      v.Cancel();
    });
  }
}

// With manual feed changing the paper size, the manual tray refuses 12 x 18 in
// and the previous size comes back.
TEST_F(Sheets, ManualTrayRefusesTheLargePaper) {
  ui::testing::TestPrinter p("095", u"sheet manual tray");
  SettingsRecord out = Filled(0);
  RunSheet(p, out, [](SheetView& v) {
    ASSERT_TRUE(v.SelectPage(kInitial));
    // Control 2812 on the Initial page turns on the manual feed that lets the tray change the
    // paper size.
    ASSERT_TRUE(v.CurrentPage().Click(2812));
    ASSERT_TRUE(v.SelectPage(kBasic));
    DialogView page = v.CurrentPage();
    ASSERT_TRUE(page.SelectText(1112, u"ﾏﾙﾁﾄﾚｲ"));  // the manual tray
    // The 095 gives an explicit paper (A3) by default: let it follow the drawing.
    EXPECT_TRUE(page.Checked(2855));
    ASSERT_TRUE(page.SelectText(1104, u"図面ｻｲｽﾞと同じ"));
    ASSERT_TRUE(page.SelectText(1105, u"A4"));
    platform::test::ClearMessageBoxes();
    // The refused size puts A4 back in the combo, with exactly one box. The manual tray's code,
    // 259, reaches dmDefaultSource.
    ASSERT_TRUE(page.SelectText(1105, u"12 x 18 in"));
    ASSERT_EQ(platform::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(LastBox().text, u"手差しﾄﾚｲでは、この用紙ｻｲｽﾞは使用できません。");
    EXPECT_EQ(LastBox().caption, u"手差しﾄﾚｲ 設定ｴﾗｰ");
    EXPECT_EQ(page.Text(1105), u"A4");
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(out.pub.dmDefaultSource, 259);
  EXPECT_EQ(std::u16string(out.pub.dmFormName), u"A4");
}

// Shifts on the 089 range over ±199; an empty shift is corrected to 0, not to a bound. The scale
// corrections range from 99.00 to 101.00 and are stored times 100. X ends at 0 because the empty
// entry replaced the earlier -199.
TEST_F(Sheets, ShiftAndScaleCorrection) {
  ui::testing::TestPrinter p("089", u"sheet edit");
  SettingsRecord out = Filled(0);
  RunSheet(p, out, [](SheetView& v) {
    ASSERT_TRUE(v.SelectPage(kEdit));
    const std::u16string range = u"設定範囲は、-199 ～ 199 です。";
    ExpectRefused(v, 1118, u"-200", range, u"位置移動 Ｘ方向 設定ｴﾗｰ", u"-199");
    ExpectRefused(v, 1118, u"", range, u"位置移動 Ｘ方向 設定ｴﾗｰ", u"0");
    ExpectRefused(v, 1119, u"200", range, u"位置移動 Ｙ方向 設定ｴﾗｰ", u"199");
    ExpectRefused(v, 1120, u"98.99", u"設定範囲は、99.00 ～101.00 です。",
                  u"縮尺補正 水平方向 設定ｴﾗｰ", u"99.00");
    ExpectRefused(v, 1121, u"101.01", u"設定範囲は、99.00 ～101.00 です。",
                  u"縮尺補正 垂直方向 設定ｴﾗｰ", u"101.00");
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(settings::GetI32(out.priv, priv::kMovex), 0);
  EXPECT_EQ(settings::GetI32(out.priv, priv::kMovey), 199);
  EXPECT_EQ(settings::GetI32(out.priv, priv::kScaleh), 9900);
  EXPECT_EQ(settings::GetI32(out.priv, priv::kScaley), 10100);
}

// A printer that is not a roll printer with its own paper list shifts by 99 mm.
TEST_F(Sheets, ShiftOnOtherPrinters) {
  // The 095 checks the shift against ±99.
  ui::testing::TestPrinter p("095", u"sheet edit 95");
  SettingsRecord out = Filled(0);
  RunSheet(p, out, [](SheetView& v) {
    ASSERT_TRUE(v.SelectPage(kEdit));
    ExpectRefused(v, 1118, u"-100", u"設定範囲は、-99 ～ 99 です。", u"位置移動 Ｘ方向 設定ｴﾗｰ",
                  u"-99");
    v.Cancel();
  });
}

TEST_F(Sheets, LineTypeLengths) {
  ui::testing::TestPrinter p("089", u"sheet line types");
  SettingsRecord out = Filled(0);
  // Dialog scripts are queued before the sheet and run when a page button opens the sub-dialog,
  // here button 2601 on the Quality page.
  platform::headless::QueueDialogScript([](DialogView& d) {
    EXPECT_EQ(d.Caption(), u"線種の設定");
    ASSERT_TRUE(d.Click(resources::kLineCheck));
    struct Case {
      const char16_t* typed;
      const char16_t* corrected;
    };
    // Corrections differ by case: -5 becomes 100, while 0 and empty become 1 and 101 becomes 100.
    // Each refusal shows the same box and keeps the dialog open.
    for (Case c : {Case{u"-5", u"100"}, Case{u"0", u"1"}, Case{u"", u"1"}, Case{u"101", u"100"}}) {
      platform::test::ClearMessageBoxes();
      ASSERT_TRUE(d.Type(resources::kLineValue, c.typed));
      EXPECT_FALSE(d.Press(IDOK));
      EXPECT_EQ(d.Text(resources::kLineValue), c.corrected);
      EXPECT_EQ(LastBox().text, u"設定範囲は、1mm ～ 100mm です。");
      EXPECT_EQ(LastBox().caption, u"線種の設定 点線ﾋﾟｯﾁ設定ｴﾗｰ");
    }
    ASSERT_TRUE(d.Type(resources::kLineValue, u"7"));
    EXPECT_TRUE(d.Press(IDOK));
  });
  RunSheet(p, out, [](SheetView& v) {
    ASSERT_TRUE(v.SelectPage(kQuality));
    ASSERT_TRUE(v.CurrentPage().Click(2601));
    std::u16string summary = v.CurrentPage().Text(resources::kSummaryBox);
    EXPECT_NE(summary.find(u"点線ﾊﾟﾀｰﾝ長 ： 7mm\r\n"), std::u16string::npos);
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(settings::GetI32(out.priv, priv::kLinedotcheck), 1);
  EXPECT_EQ(settings::GetI32(out.priv, priv::kLinedotvalue), 7);
}

TEST_F(Sheets, LineAttributes) {
  ui::testing::TestPrinter p("089", u"sheet line attributes");
  SettingsRecord out = Filled(0);
  platform::headless::QueueDialogScript([](DialogView& d) {
    // The end and join combos stay disabled until the line-attribute box is checked. The stored
    // numbers are the combo positions: 丸ﾀｲﾌﾟ is 3 and the second join entry is 2.
    EXPECT_FALSE(d.Enabled(resources::kPenTerm));
    ASSERT_TRUE(d.Click(resources::kPenAttribute));
    EXPECT_EQ(d.Items(resources::kPenTerm),
              (std::vector<std::u16string>{u"処理なし", u"角ﾀｲﾌﾟ", u"三角ﾀｲﾌﾟ", u"丸ﾀｲﾌﾟ"}));
    ASSERT_TRUE(d.SelectText(resources::kPenTerm, u"丸ﾀｲﾌﾟ"));
    ASSERT_TRUE(d.SelectText(resources::kPenConn, u"延長/斜めﾀｲﾌﾟ"));
    EXPECT_TRUE(d.Press(IDOK));
  });
  RunSheet(p, out, [](SheetView& v) {
    ASSERT_TRUE(v.SelectPage(kQuality));
    ASSERT_TRUE(v.CurrentPage().Click(1125));
    std::u16string summary = v.CurrentPage().Text(resources::kSummaryBox);
    // 33 units cover exactly the first two summary lines with their line breaks.
    EXPECT_EQ(summary.substr(0, 33), u"終端処理 ： 丸ﾀｲﾌﾟ\r\n接合部処理 ： 延長/斜めﾀｲﾌﾟ\r\n");
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(settings::GetI32(out.priv, priv::kPenatt), 1);
  EXPECT_EQ(settings::GetI32(out.priv, priv::kPenterm), 3);
  EXPECT_EQ(settings::GetI32(out.priv, priv::kPenconn), 2);
}

TEST_F(Sheets, ScreenColors) {
  ui::testing::TestPrinter p("089", u"sheet screen colours");
  SettingsRecord out = Filled(0);
  platform::headless::QueueDialogScript([](DialogView& d) {
    EXPECT_EQ(d.Caption(), u"画面色作成");
    auto add = [&d](const char16_t* name, const char16_t* r, const char16_t* g, const char16_t* b) {
      platform::test::ClearMessageBoxes();
      EXPECT_TRUE(d.Type(resources::kColorName, name));
      EXPECT_TRUE(d.Type(resources::kColorRed + 0, r));
      EXPECT_TRUE(d.Type(resources::kColorRed + 1, g));
      EXPECT_TRUE(d.Type(resources::kColorRed + 2, b));
      EXPECT_TRUE(d.Click(resources::kColorAdd));
    };
    // The first colour is accepted silently. The same RGB under another name is refused, and 256
    // is out of the 0 to 255 range.
    add(u"Red1", u"255", u"0", u"0");
    EXPECT_TRUE(platform::test::MessageBoxes().empty());
    add(u"Red2", u"255", u"0", u"0");
    EXPECT_EQ(LastBox().text, u"すでに作成してある色と同じ色です。");
    EXPECT_EQ(LastBox().caption, u"新規画面色　設定ｴﾗｰ");
    add(u"Big", u"256", u"0", u"0");
    EXPECT_EQ(LastBox().text, u"設定範囲は、0 ～ 255 です。");
    // A name beyond eight units gives way to the last one within them.
    EXPECT_TRUE(d.Type(resources::kColorName, u"ｱｲｳｴｵｶｷｸ"));
    EXPECT_TRUE(d.Type(resources::kColorName, u"ｱｲｳｴｵｶｷｸｹ"));
    EXPECT_EQ(d.Text(resources::kColorName), u"ｱｲｳｴｵｶｷｸ");
    EXPECT_TRUE(d.Type(resources::kColorName, u"あいうえお"));
    EXPECT_EQ(d.Text(resources::kColorName), u"ｱｲｳｴｵｶｷｸ");
    // Fifteen more colours make 16 in the list; a seventeenth is refused.
    for (int i = 1; i < 16; ++i) {
      std::u16string n = platform::Utf8ToWide(std::to_string(i));
      add(n.c_str(), n.c_str(), u"1", u"1");
    }
    EXPECT_TRUE(platform::test::MessageBoxes().empty());
    EXPECT_EQ(d.Items(resources::kColorList).size(), 16u);
    add(u"More", u"9", u"9", u"9");
    EXPECT_EQ(LastBox().text.substr(0, 13), u"作成出来る色は16色です。");
    EXPECT_TRUE(d.Press(IDOK));
  });
  RunSheet(p, out, [](SheetView& v) {
    ASSERT_TRUE(v.SelectPage(kPens));
    ASSERT_TRUE(v.CurrentPage().Click(2625));
    std::u16string summary = v.CurrentPage().Text(resources::kSummaryBox);
    const std::u16string start =
        u"追加画面色 ：\r\n 色名称  ： RGB値\r\n Red1 ： 255 , 0 , 0\r\n 1 ： 1 , 1 , 1\r\n";
    EXPECT_EQ(summary.substr(0, start.size()), start);
    EXPECT_TRUE(v.Ok());
  });
  // The first added colour lands in colour slot 8, with red 255 in the low byte of the stored
  // value.
  EXPECT_EQ(settings::GetI32(out.priv, settings::ColorOffset(8, priv::kColorFlag)), 1);
  EXPECT_EQ(settings::GetU32(out.priv, settings::ColorOffset(8, priv::kColorValue)), 0xFFu);
}

// Deleting a colour that a pen uses asks first; on OK the pen loses it.
TEST_F(Sheets, DeletingAColourInUse) {
  ui::testing::TestPrinter p("089", u"sheet colour in use");
  SettingsRecord in = DriverDefaults(p), out = Filled(0);
  // The input record holds a colour in slot 8 with the value 0x030201 and the name "X", and pen 0
  // uses slot 8. The dialog shows blue as 3, so blue sits in the third byte.
  settings::SetI32(in.priv, settings::ColorOffset(8, priv::kColorFlag), 1);
  settings::SetU32(in.priv, settings::ColorOffset(8, priv::kColorValue), 0x030201);
  auto* name = reinterpret_cast<WCHAR*>(in.priv + settings::ColorOffset(8, priv::kColorName));
  name[0] = u'X';
  name[1] = 0;
  settings::SetI32(in.priv, settings::PenOffset(0, priv::kPenColor), 8);
  platform::headless::QueueDialogScript([](DialogView& d) {
    ASSERT_TRUE(d.Select(resources::kColorList, 0));
    EXPECT_EQ(d.Text(resources::kColorRed + 2), u"3");
    // The two answers are taken in order: Cancel on the first delete keeps the colour, and OK on
    // the second removes it.
    platform::test::QueueMessageBoxAnswers({IDCANCEL, IDOK});
    EXPECT_TRUE(d.Click(resources::kColorDelete));
    EXPECT_EQ(d.Items(resources::kColorList).size(), 1u);  // kept after Cancel
    EXPECT_EQ(LastBox().text,
              u"該当のｶﾗｰ( 1.2.3 )を使用しているﾍﾟﾝがあります。\n実行した場合には設定しているﾍﾟﾝの"
              u"設定を無効とします。");
    EXPECT_EQ(LastBox().caption, u"新規画面色  確認");
    EXPECT_TRUE(d.Click(resources::kColorDelete));
    EXPECT_TRUE(d.Items(resources::kColorList).empty());
    EXPECT_TRUE(d.Press(IDOK));
  });
  platform::headless::QueueSheetScript([](SheetView& v) {
    ASSERT_TRUE(v.SelectPage(kPens));
    ASSERT_TRUE(v.CurrentPage().Click(2625));
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(DrvDocumentProperties(nullptr, p.handle, p.name.data(), &out.pub, &in.pub, kPrompt), 1);
  // After the confirmed delete, pen 0's colour is 24 and slot 8 is free.
  EXPECT_EQ(settings::GetI32(out.priv, settings::PenOffset(0, priv::kPenColor)), 24);
  EXPECT_EQ(settings::GetI32(out.priv, settings::ColorOffset(8, priv::kColorFlag)), 0);
}

TEST_F(Sheets, DensityButtons) {
  ui::testing::TestPrinter p("089", u"sheet densities");
  // Button 1126 sets every pen density to 10 and button 1127 sets every one to -1. The defaults
  // are already 10, so only 1127 enables Apply.
  for (int button : {1126, 1127}) {
    SCOPED_TRACE(button);
    SettingsRecord out = Filled(0);
    RunSheet(p, out, [button](SheetView& v) {
      ASSERT_TRUE(v.SelectPage(kPens));
      ASSERT_TRUE(v.CurrentPage().Click(button));
      // The defaults are all 10 already: only the halftone button changes them.
      EXPECT_EQ(v.ApplyEnabled(), button == 1127);
      EXPECT_TRUE(v.Ok());
    });
    for (std::size_t pen = 0; pen < priv::kPenCount; ++pen) {
      EXPECT_EQ(settings::GetI32(out.priv, settings::PenOffset(pen, priv::kPenDensity)),
                button == 1126 ? 10 : -1);
    }
  }
}

TEST_F(Sheets, PenWidth) {
  ui::testing::TestPrinter p("089", u"sheet pen width");
  SettingsRecord out = Filled(0);
  platform::headless::QueueDialogScript([](DialogView& d) {
    ASSERT_TRUE(d.Click(resources::kPenWidthCheck));
    // 100.01 is corrected to the upper bound and "x" to 0.00, each with the same range box.
    for (auto [typed, corrected] : {std::pair{u"100.01", u"100.00"}, std::pair{u"x", u"0.00"}}) {
      ASSERT_TRUE(d.Type(resources::kPenWidthEdit, typed));
      EXPECT_FALSE(d.Press(IDOK));
      EXPECT_EQ(d.Text(resources::kPenWidthEdit), corrected);
      EXPECT_EQ(LastBox().text, u"設定範囲は、0.00 ～ 100.00 です。");
      EXPECT_EQ(LastBox().caption, u"ﾍﾟﾝ幅 設定ｴﾗｰ");
    }
    ASSERT_TRUE(d.Type(resources::kPenWidthEdit, u"0.35"));
    // Density combo position 3 is stored as 7; the width 0.35 is stored as 35.
    ASSERT_TRUE(d.Select(resources::kPenDensityCombo, 3));
    EXPECT_TRUE(d.Press(IDOK));
  });
  RunSheet(p, out, [](SheetView& v) {
    ASSERT_TRUE(v.SelectPage(kPens));
    // Pen 2 is selected in list 1122 before button 1123 opens the pen dialog, so the dialog edits
    // pen 2.
    ASSERT_TRUE(v.CurrentPage().Select(1122, 2));
    ASSERT_TRUE(v.CurrentPage().Click(1123));
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(settings::GetI32(out.priv, settings::PenOffset(2, priv::kPenWidth)), 35);
  EXPECT_EQ(settings::GetI32(out.priv, settings::PenOffset(2, priv::kPenDensity)), 7);
}

TEST_F(Sheets, UserId) {
  ui::testing::TestPrinter p("089", u"sheet user id");
  SettingsRecord out = Filled(0);
  RunSheet(p, out, [](SheetView& v) {
    ASSERT_TRUE(v.SelectPage(kInitial));
    DialogView page = v.CurrentPage();
    // Typing stops at eight characters.
    ASSERT_TRUE(page.Type(2748, u"ABCDEFGHI"));
    EXPECT_EQ(page.Text(2748), u"ABCDEFGH");
    EXPECT_TRUE(v.SelectPage(kBasic));
    ASSERT_TRUE(v.SelectPage(kInitial));
    // Nine letters set without the limit, or a full-width letter, are refused.
    SetDlgItemTextW(page.Handle(), 2748, u"ABCDEFGHI");
    SendMessageW(page.Handle(), WM_COMMAND, MAKEWPARAM(2748, EN_CHANGE), 0);
    platform::test::ClearMessageBoxes();
    EXPECT_FALSE(v.SelectPage(kBasic));
    EXPECT_EQ(LastBox().text, u"ﾕｰｻﾞｰIDは半角の英数字8文字以内で入力して下さい。");
    EXPECT_EQ(LastBox().caption, u"ﾕｰｻﾞｰID設定");
    platform::test::ClearMessageBoxes();
    ASSERT_TRUE(page.Type(2748, u"AＢ"));
    EXPECT_FALSE(v.SelectPage(kBasic));
    EXPECT_EQ(platform::test::MessageBoxes().size(), 1u);
    ASSERT_TRUE(page.Type(2748, u"user0001"));
    EXPECT_TRUE(v.Ok());
  });
  // The user ID is stored as a wide, terminated string at kUserId.
  const auto* id = reinterpret_cast<const WCHAR*>(out.priv + priv::kUserId);
  EXPECT_EQ(std::u16string(id), u"user0001");
}

TEST_F(Sheets, CancelLeavesTheRecord) {
  ui::testing::TestPrinter p("089", u"sheet cancel");
  // 0xAB in every byte shows whether Cancel writes anything at all.
  SettingsRecord out = Filled(0xAB);
  LONG r = RunSheet(p, out, [](SheetView& v) {
    ASSERT_TRUE(v.CurrentPage().Type(1110, u"5"));
    EXPECT_TRUE(v.ApplyEnabled());
    v.Cancel();
  });
  EXPECT_EQ(r, 2);
  SettingsRecord untouched = Filled(0xAB);
  EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
  // No script: the sheet is cancelled as well.
  EXPECT_EQ(DrvDocumentProperties(nullptr, p.handle, p.name.data(), &out.pub, nullptr, kPrompt), 2);
  EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
}

TEST_F(Sheets, AdvancedProperties) {
  ui::testing::TestPrinter p("089", u"sheet advanced");
  SettingsRecord out = Filled(0), in = DriverDefaults(p);
  platform::headless::QueueSheetScript([](SheetView& v) {
    ASSERT_TRUE(v.CurrentPage().Type(1110, u"3"));
    EXPECT_TRUE(v.Ok());
  });
  // The advanced entry point opens the same sheet, and OK returns 1 with the typed copies.
  EXPECT_EQ(DrvAdvancedDocumentProperties(nullptr, p.handle, p.name.data(), &out.pub, &in.pub), 1);
  EXPECT_EQ(out.pub.dmCopies, 3);
}

// The summaries of the sample ZQ1's defaults.
TEST_F(Sheets, SummariesOfTheDefaults) {
  ui::testing::TestPrinter p("089", u"sheet summaries");
  SettingsRecord out = Filled(0);
  std::vector<std::u16string> summaries;
  // Each page's summary box is read after selecting that page, so every summary is built from the
  // same default record.
  RunSheet(p, out, [&](SheetView& v) {
    for (int page = 0; page < v.PageCount(); ++page) {
      ASSERT_TRUE(v.SelectPage(page));
      summaries.push_back(v.CurrentPage().Text(resources::kSummaryBox));
    }
    v.Cancel();
  });
  ASSERT_EQ(summaries.size(), 5u);
  // No saved-settings file recalled yet; the ZQ1 folds (bit 25), but its
  // output bin is not the folding unit.
  EXPECT_EQ(summaries[kBasic],
            u"一番最近呼び出した\r\n設定保存ﾌｧｲﾙ名：\r\n なし\r\n\r\n折り機の設定 ： なし\r\n");
  // Stamps off, no date; A1 is no custom size.
  EXPECT_EQ(summaries[kEdit], u"ｽﾀﾝﾌﾟ ： なし\r\n\r\n日付と時刻 ： なし\r\n");
  // No user colours.
  EXPECT_EQ(summaries[kPens], u"追加画面色 ：\r\n なし\r\n");
  // Line attributes off; no line type has its own length; no end-point
  // correction; the ZQ1 prints in colour: its colour set for the record's
  // colour mode, no adjustments; images reduced, grey by the printer, nothing
  // printed as image, no red images.
  EXPECT_EQ(summaries[kQuality],
            u"線属性の設定 ： しない\r\n"
            u"点線ﾊﾟﾀｰﾝ長の設定 ： しない\r\n"
            u"破線ﾊﾟﾀｰﾝ長の設定 ： しない\r\n"
            u"一点鎖線ﾊﾟﾀｰﾝ長の設定 ： しない\r\n"
            u"二点鎖線ﾊﾟﾀｰﾝ長の設定 ： しない\r\n"
            u"端点補正 ： しない\r\n"
            u"ｶﾗｰﾏｯﾁﾝｸﾞ ： しない\r\n"
            u"ﾃﾞｨｻﾞﾘﾝｸﾞ ： ﾓﾉｸﾛ標準\r\n"
            u"ｶﾗｰ階調 ： 標準\r\n"
            u"ｸﾞﾚｰ印刷方式 ： しない\r\n"
            u"明度 ： 0\r\n"
            u"ｺﾝﾄﾗｽﾄ ： 0\r\n"
            u"彩度 ： 0\r\n"
            u"ｶﾗｰﾊﾞﾗﾝｽ ：\r\n"
            u"文字位置補正 ： しない\r\n"
            u"太字を強調して印刷 ： しない\r\n"
            u"ｲﾒｰｼﾞ印刷方式 ：  縮小  \r\n"
            u"ｲﾒｰｼﾞﾃﾞｰﾀのｸﾞﾚｰ処理 ： \r\n ﾌﾟﾘﾝﾀｰでｸﾞﾚｰ処理\r\n"
            u"全てをｲﾒｰｼﾞﾃﾞｰﾀに変換して印刷 ： \r\n しない\r\n"
            u"ｲﾒｰｼﾞﾃﾞｰﾀを赤で印刷 ： しない\r\n");
  // The options the description installs by default, by their display texts.
  EXPECT_EQ(summaries[kInitial], u"装着ｵﾌﾟｼｮﾝ：\r\n ﾛｰﾙ1\r\n ﾛｰﾙ2\r\n 折り機(ｽﾀﾝﾌﾟ付)\r\n");
}

TEST_F(Sheets, RestoreDefaults) {
  ui::testing::TestPrinter p("089", u"sheet restore");
  SettingsRecord out = Filled(0);
  RunSheet(p, out, [](SheetView& v) {
    // `page` keeps the Basic page's handle, and it stays usable after switching away and back.
    DialogView page = v.CurrentPage();
    ASSERT_TRUE(page.Type(1110, u"7"));
    ASSERT_TRUE(v.SelectPage(kEdit));
    ASSERT_TRUE(v.CurrentPage().Type(1118, u"5"));
    ASSERT_TRUE(v.SelectPage(kBasic));
    // Restore sets only the Basic page's fields back: copies return to 1 and the Edit page's shift
    // of 5 survives to the output.
    ASSERT_TRUE(page.Click(resources::kRestoreDefaults));
    EXPECT_EQ(page.Text(1110), u"1");
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(out.pub.dmCopies, 1);
  EXPECT_EQ(settings::GetI32(out.priv, priv::kMovex), 5);  // another page's field stays
}

TEST_F(Sheets, ControlsOfTheBasicPage) {
  ui::testing::TestPrinter p("089", u"sheet controls");
  SettingsRecord out = Filled(0);
  RunSheet(p, out, [](SheetView& v) {
    DialogView page = v.CurrentPage();
    struct Control {
      int id;
      WORD kind;
      const char16_t* label;
    };
    // Each control's kind and label on the 089's Basic page, including the restore button shared
    // with the sub-dialogs.
    const Control kControls[] = {
        {1105, QX_COMBOBOX, u"図面ｻｲｽﾞ(&P):"},
        {1111, QX_EDIT, u"変倍率(&Z):"},
        {2855, QX_CHECKBOX, u"用紙ｻｲｽﾞを指定する(&T)"},
        {1104, QX_COMBOBOX, u"用紙ｻｲｽﾞ(&U):"},
        {1102, QX_RADIOBUTTON, u"縦(&R)"},
        {1103, QX_RADIOBUTTON, u"横(&L)"},
        {2688, QX_CHECKBOX, u"ｲﾒｰｼﾞ回転(&K)"},
        {1110, QX_EDIT, u"印刷部数(&C):"},
        {1112, QX_COMBOBOX, u"給紙ﾄﾚｲ(&S):"},
        {2687, QX_COMBOBOX, u"用紙種類(&Y):"},
        {1004, QX_COMBOBOX, u"排紙先(&B):"},
        {1106, QX_PUSHBUTTON, u"設定の保存/呼び出し(&Q)..."},
        {resources::kRestoreDefaults, QX_PUSHBUTTON, u"標準に戻す(&D)"},
    };
    for (const Control& c : kControls) {
      SCOPED_TRACE(c.id);
      EXPECT_EQ(page.Kind(c.id), c.kind);
      EXPECT_EQ(page.Label(c.id), c.label);
    }
    EXPECT_TRUE(page.ReadOnly(resources::kSummaryBox));
    // The paper follows the drawing on the ZQ1: the paper combo is off.
    EXPECT_FALSE(page.Checked(2855));
    EXPECT_FALSE(page.Enabled(1104));
    // The landscape radio stores orientation 2.
    ASSERT_TRUE(page.Click(1103));
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(out.pub.dmOrientation, 2);
}

// A user who may not change the printer sees every page read-only.
TEST_F(Sheets, NoPermission) {
  ui::testing::TestPrinter p("089", u"sheet read only");
  SettingsRecord out = Filled(0), in = DriverDefaults(p);
  // With DM_NOPERMISSION, typing fails and combos are disabled. The script presses no button, so
  // the call returns the cancel result 2.
  platform::headless::QueueSheetScript([](SheetView& v) {
    EXPECT_FALSE(v.CurrentPage().Type(1110, u"5"));
    EXPECT_FALSE(v.CurrentPage().Enabled(1105));
  });
  EXPECT_EQ(DrvDocumentProperties(nullptr, p.handle, p.name.data(), &out.pub, &in.pub,
                                  kPrompt | DM_NOPERMISSION),
            2);
}

std::string PatchedDescription(const std::string& model, const std::string& from,
                               const std::string& to, const std::string& file) {
  // Reads the sample description of `model` from the source tree and replaces every occurrence of
  // `from` with `to`.
  std::ifstream in(qxtest::SourceDir() + "/printers/KX-M" + model + ".ppd", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string description = text.str();
  // The search resumes after the inserted text, so a `to` that contains `from`, as in
  // TrayAndPaper, is not replaced again.
  for (std::size_t at = 0; (at = description.find(from, at)) != std::string::npos;
       at += to.size()) {
    description.replace(at, from.size(), to);
  }
  std::string path = qxtest::TempRoot() + "/" + file;
  std::ofstream(path, std::ios::binary) << description;
  return path;
}

// On apply, a tray that cannot feed the paper asks; Cancel goes back to the
// page, OK accepts.
TEST_F(Sheets, TrayAndPaper) {
  // Adds a constraint that keeps the manual tray from feeding A1 ahead of an existing line of the
  // description.
  std::string path = PatchedDescription(
      "089", "*UIConstraints: *GrayPrint On",
      "*UIConstraints: *InputSlot HandTray^Hand_0 *PageSize A1\n*UIConstraints: *GrayPrint On",
      "KX-M089-tray.ppd");
  ui::testing::TestPrinter p(path, u"sheet tray paper");
  SettingsRecord out = Filled(0);
  RunSheet(p, out, [](SheetView& v) {
    DialogView page = v.CurrentPage();
    ASSERT_TRUE(page.SelectText(1105, u"A1"));
    EXPECT_TRUE(v.Apply());  // the first tray feeds A1
    platform::test::ClearMessageBoxes();
    ASSERT_EQ(page.Items(1112).size(), 6u);
    // Position 5 of six trays is the manual tray. The first OK gets Cancel and stays on the page;
    // the second gets OK and stores the tray's code 265.
    ASSERT_TRUE(page.Select(1112, 5));  // the manual tray
    platform::test::QueueMessageBoxAnswers({IDCANCEL});
    EXPECT_FALSE(v.Ok());
    ASSERT_EQ(platform::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(LastBox().caption, u"給紙ﾄﾚｲ、用紙ｻｲｽﾞ設定");
    EXPECT_EQ(LastBox().type, MB_OKCANCEL | MB_ICONEXCLAMATION);
    platform::test::QueueMessageBoxAnswers({IDOK});
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(out.pub.dmDefaultSource, 265);
}

// An older model without bit 19 whose name no row of the four-page table
// holds gets no sheet.
TEST_F(Sheets, ModelWithoutPages) {
  // Renaming the nickname leaves the 012 description without a row in the four-page table, so the
  // call fails with -1 and no sheet.
  std::string path =
      PatchedDescription("012", "\"KX-M012 MX12\"", "\"KX-M777 MX77\"", "KX-M777.ppd");
  ui::testing::TestPrinter p(path, u"sheet no row");
  SettingsRecord out = Filled(0xAB), in = DriverDefaults(p);
  EXPECT_EQ(DrvDocumentProperties(nullptr, p.handle, p.name.data(), &out.pub, &in.pub, kPrompt),
            -1);
  ui::testing::TestPrinter older("012", u"sheet four pages");
  platform::headless::QueueSheetScript([](SheetView& v) {
    EXPECT_EQ(v.PageCount(), 4);
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(
      DrvDocumentProperties(nullptr, older.handle, older.name.data(), &out.pub, &in.pub, kPrompt),
      1);
}

TEST_F(Sheets, CustomSizeMargins) {
  ui::testing::TestPrinter p("089", u"sheet margins");
  SettingsRecord out = Filled(0);
  platform::headless::QueueDialogScript([](DialogView& d) {
    EXPECT_EQ(d.Caption(), u"不定形ｻｲｽﾞ印字設定");
    const std::u16string kCaptions[] = {u"上端余白設定ｴﾗｰ", u"左端余白設定ｴﾗｰ", u"右端余白設定ｴﾗｰ",
                                        u"下端余白設定ｴﾗｰ"};
    struct Case {
      int margin;
      const char16_t* typed;
      const char16_t* corrected;
    };
    // The top margin keeps its corrected 200 and the bottom margin its 200; "x" and -1 both become
    // 0. Placement button kPlaceLeft + 2 is stored as 2.
    for (Case c : {Case{0, u"201", u"200"}, Case{1, u"-1", u"0"}, Case{2, u"x", u"0"},
                   Case{3, u"999", u"200"}}) {
      SCOPED_TRACE(c.margin);
      ASSERT_TRUE(d.Type(resources::kMarginEdit + c.margin, c.typed));
      EXPECT_FALSE(d.Press(IDOK));
      EXPECT_EQ(d.Text(resources::kMarginEdit + c.margin), c.corrected);
      EXPECT_EQ(LastBox().text, u"設定範囲は、0mm ～ 200mm です。");
      EXPECT_EQ(LastBox().caption, kCaptions[c.margin]);
    }
    ASSERT_TRUE(d.Click(resources::kPlaceLeft + 2));
    EXPECT_TRUE(d.Press(IDOK));
  });
  RunSheet(p, out, [](SheetView& v) {
    ASSERT_TRUE(v.SelectPage(kEdit));
    ASSERT_TRUE(v.CurrentPage().Click(2909));
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(settings::GetI16(out.priv, priv::kSpacetop), 200);
  EXPECT_EQ(settings::GetI16(out.priv, priv::kSpaceleft), 0);
  EXPECT_EQ(settings::GetI16(out.priv, priv::kSpacebottom), 200);
  EXPECT_EQ(settings::GetI16(out.priv, priv::kFreespacepos), 2);
}

// Numbers of the record that name no entry select nothing: a stamp number at
// or beyond the stamp count, an output bin the description does not have.
TEST_F(Sheets, IndexesBeyondTheListsSelectNothing) {
  ui::testing::TestPrinter p("089", u"sheet indexes");
  SettingsRecord in = DriverDefaults(p), out = Filled(0);
  // Stamp 16 and bin 40 name no entry. The combos show no selection, and OK leaves the stamp
  // number as it was.
  settings::SetI16(in.priv, priv::kStampsel, 16);
  settings::SetI32(in.priv, priv::kDestination, 40);
  platform::headless::QueueSheetScript([](SheetView& v) {
    EXPECT_EQ(v.CurrentPage().Selection(1004), -1);
    ASSERT_TRUE(v.SelectPage(kEdit));
    EXPECT_EQ(v.CurrentPage().Selection(2863), -1);
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(DrvDocumentProperties(nullptr, p.handle, p.name.data(), &out.pub, &in.pub, kPrompt), 1);
  EXPECT_EQ(settings::GetI16(out.priv, priv::kStampsel), 16);
}

// Printers that read their trays from the device tell the user until the
// option configuration has set them: in the document sheet only when the
// user's defaults are edited.
TEST_F(Sheets, TrayNotice) {
  ui::testing::TestPrinter p("103", u"sheet tray notice");
  SettingsRecord out = Filled(0), in = DriverDefaults(p);
  // A plain document sheet of the 103 shows no notice; the user-defaults sheet and the printer
  // sheet each show it once.
  EXPECT_EQ(DrvDocumentProperties(nullptr, p.handle, p.name.data(), &out.pub, &in.pub, kPrompt), 2);
  EXPECT_TRUE(platform::test::MessageBoxes().empty());
  EXPECT_EQ(DrvDocumentProperties(nullptr, p.handle, p.name.data(), &out.pub, &in.pub,
                                  kPrompt | DM_USER_DEFAULT),
            2);
  ASSERT_EQ(platform::test::MessageBoxes().size(), 1u);
  EXPECT_EQ(LastBox().caption, u"KX-TEST");
  EXPECT_EQ(LastBox().text.substr(0, 20), u"ﾌﾟﾘﾝﾀｰ本体の情報が取得できません。");
  EXPECT_EQ(LastBox().type, MB_ICONINFORMATION);
  platform::test::ClearMessageBoxes();
  EXPECT_FALSE(PrinterProperties(nullptr, p.handle));
  EXPECT_EQ(platform::test::MessageBoxes().size(), 1u);
}

// The image-data sub-dialog: OK writes its six choices into the record,
// Cancel leaves the record as it was.
TEST_F(Sheets, ImageData) {
  ui::testing::TestPrinter p("089", u"sheet image data");
  SettingsRecord out = Filled(0);
  platform::headless::QueueDialogScript([](DialogView& d) {
    EXPECT_EQ(d.Caption(), u"ｲﾒｰｼﾞﾃﾞｰﾀの設定");
    // The ZQ1's defaults: images reduced, grey by the printer, nothing as image.
    EXPECT_EQ(d.Items(resources::kImageShrink).size(), 4u);
    // A positive position means the default shrink choice is not the first entry.
    EXPECT_GT(d.Selection(resources::kImageShrink), 0);
    EXPECT_TRUE(d.Checked(resources::kImageGrayPrinter));
    EXPECT_FALSE(d.Checked(resources::kImageAll));
    EXPECT_FALSE(d.Enabled(resources::kImageAllDriver));
    ASSERT_TRUE(d.Select(resources::kImageShrink, 0));
    ASSERT_TRUE(d.Click(resources::kImageGrayDriver));
    ASSERT_TRUE(d.Click(resources::kImageAll));
    ASSERT_TRUE(d.Click(resources::kImageAllDriver));
    ASSERT_TRUE(d.Click(resources::kImageRed));
    EXPECT_TRUE(d.Press(IDOK));
  });
  // The second dialog shows the first dialog's stored choices. Restore shows the defaults, but
  // Cancel keeps the record as the first dialog left it.
  platform::headless::QueueDialogScript([](DialogView& d) {
    // The record's choices are shown; restore defaults shows the ZQ1's again.
    EXPECT_EQ(d.Selection(resources::kImageShrink), 0);
    EXPECT_TRUE(d.Checked(resources::kImageAllDriver));
    ASSERT_TRUE(d.Click(resources::kRestoreDefaults));
    EXPECT_GT(d.Selection(resources::kImageShrink), 0);
    EXPECT_TRUE(d.Checked(resources::kImageGrayPrinter));
    EXPECT_FALSE(d.Checked(resources::kImageAll));
    EXPECT_FALSE(d.Checked(resources::kImageRed));
    ASSERT_TRUE(d.Select(resources::kImageShrink, 3));
    EXPECT_TRUE(d.Press(IDCANCEL));
  });
  RunSheet(p, out, [](SheetView& v) {
    ASSERT_TRUE(v.SelectPage(kQuality));
    ASSERT_TRUE(v.CurrentPage().Click(2796));
    EXPECT_NE(v.CurrentPage()
                  .Text(resources::kSummaryBox)
                  .find(u"全てをｲﾒｰｼﾞﾃﾞｰﾀに変換して印刷 ： \r\n ﾄﾞﾗｲﾊﾞｰでｸﾞﾚｰ処理\r\n"),
              std::u16string::npos);
    // The second click opens the second queued dialog.
    ASSERT_TRUE(v.CurrentPage().Click(2796));
    EXPECT_TRUE(v.Ok());
  });
  // Shrink position 0, driver grey as kPenimage 1, and the all-as-image and red choices as option
  // bits.
  EXPECT_EQ(settings::GetI16(out.priv, priv::kShrinkimage), 0);
  EXPECT_EQ(settings::GetI32(out.priv, priv::kPenimage), 1);
  std::uint16_t options = settings::GetU16(out.priv, priv::kPrintOptions);
  EXPECT_FALSE(options & settings::kOptModetype1);
  EXPECT_TRUE(options & settings::kOptImageprint);
  EXPECT_TRUE(options & settings::kOptModetype3);
}

std::u16string StoredStamp(const std::u16string& printer, int number) {
  // Reads stamp `number` of the printer's section from the device information file chosen by
  // `false`.
  return settings::ReadStampValue(settings::DeviceInfoFilePath(false), printer, number);
}

// The stamp list: a new stamp, an edited one and a deleted one reach the
// printer's section when the sheet ends with OK, in the stamps' text form.
TEST_F(Sheets, StampsNewEditDelete) {
  ui::testing::TestPrinter p("089", u"sheet stamps");
  SettingsRecord out = Filled(0);
  // New: the name and the text are needed; a date where the text goes asks.
  platform::headless::QueueDialogScript([](DialogView& d) {
    EXPECT_EQ(d.Caption(), u"ｽﾀﾝﾌﾟ/日付");
    EXPECT_EQ(d.Text(resources::kStampName), u"");
    EXPECT_TRUE(d.Checked(resources::kStampTextOn));
    EXPECT_FALSE(d.Press(IDOK));
    EXPECT_EQ(LastBox().text, u"ｽﾀﾝﾌﾟ印字する文字列、またはｽﾀﾝﾌﾟ/日付名を正しく設定して下さい。");
    EXPECT_EQ(LastBox().caption, u"ｽﾀﾝﾌﾟ/日付設定");
    ASSERT_TRUE(d.Type(resources::kStampName, u"TEST"));
    EXPECT_FALSE(d.Press(IDOK));  // still no text
    ASSERT_TRUE(d.Type(resources::kStampText, u"ABC,DEF"));
    ASSERT_TRUE(d.Click(resources::kStampDateOn));
    ASSERT_TRUE(d.SelectText(resources::kStampDatePosition, u"右下"));  // the text's place
    platform::test::QueueMessageBoxAnswers({IDCANCEL});
    EXPECT_FALSE(d.Press(IDOK));
    EXPECT_EQ(LastBox().text, u"印刷するｽﾀﾝﾌﾟの位置と日付と時刻の位置が同じです。よろしいですか？");
    EXPECT_EQ(LastBox().type, MB_OKCANCEL | MB_ICONQUESTION);
    ASSERT_TRUE(d.SelectText(resources::kStampDatePosition, u"左上"));
    // 1000 is beyond the size range and ends up as 999 in the summary.
    ASSERT_TRUE(d.Type(resources::kStampTextSize, u"1000"));  // beyond 999
    EXPECT_TRUE(d.Press(IDOK));
  });
  // Edit stamp 0: another text; Cancel of a second edit changes nothing.
  platform::headless::QueueDialogScript([](DialogView& d) {
    EXPECT_EQ(d.Text(resources::kStampName), u"CONFIDENTIAL");
    EXPECT_EQ(d.Text(resources::kStampTextFont), u"Times New Roman");
    ASSERT_TRUE(d.Type(resources::kStampText, u"SECRET"));
    EXPECT_TRUE(d.Press(IDOK));
  });
  platform::headless::QueueDialogScript([](DialogView& d) {
    ASSERT_TRUE(d.Type(resources::kStampText, u"LOST"));
    EXPECT_TRUE(d.Press(IDCANCEL));
  });
  RunSheet(p, out, [](SheetView& v) {
    ASSERT_TRUE(v.SelectPage(kEdit));
    DialogView page = v.CurrentPage();
    EXPECT_EQ(page.Items(2863), (std::vector<std::u16string>{u"CONFIDENTIAL", u"マルヒ", u"社外秘",
                                                             u"DRAFT", u"COPY"}));
    ASSERT_TRUE(page.Click(2860));
    EXPECT_EQ(page.Items(2863).size(), 6u);
    EXPECT_EQ(page.Selection(2863), 5);
    ASSERT_TRUE(page.Click(2859));
    // The ZQ1 prints in monochrome (colour mode 2): no colour for the text.
    EXPECT_EQ(page.Text(resources::kSummaryBox),
              u"ｽﾀﾝﾌﾟ ： あり\r\nｽﾀﾝﾌﾟ印字する文字列 ：\r\n ABC,DEF \r\n位置 ： 右下  \r\n"
              u"囲み枠 ： なし  \r\nﾌｫﾝﾄ ： ﾌﾟﾘﾝﾀﾌｫﾝﾄを使用する  \r\n"
              u"ｻｲｽﾞ ： 999  \r\n角度 ： 0  \r\n濃度 ： 50  \r\n不透明 ： しない\r\n"
              u"\r\n日付と時刻 ： あり\r\n位置 ： 左上  \r\n色 ： 黒  \r\n書式 ：\r\n"
              u" YYYY.MM.DD  hh:mm  \r\nﾌｫﾝﾄ ： ﾌﾟﾘﾝﾀﾌｫﾝﾄを使用する  \r\nｻｲｽﾞ ： 10  \r\n");
    ASSERT_TRUE(page.Select(2863, 0));
    ASSERT_TRUE(page.Click(2861));
    ASSERT_TRUE(page.Click(2861));
    // Delete stamp 1: Cancel keeps it, OK deletes it.
    ASSERT_TRUE(page.Select(2863, 1));
    platform::test::QueueMessageBoxAnswers({IDCANCEL, IDOK});
    ASSERT_TRUE(page.Click(2862));
    // Cancel keeps all six stamps. OK removes stamp 1, the stamps after it move up, and the
    // selection stays at position 1.
    EXPECT_EQ(page.Items(2863).size(), 6u);
    ASSERT_TRUE(page.Click(2862));
    EXPECT_EQ(LastBox().text, u"指定されたｽﾀﾝﾌﾟ/日付を削除します。よろしいですか？");
    EXPECT_EQ(LastBox().caption, u"ｽﾀﾝﾌﾟ/日付設定");
    EXPECT_EQ(page.Items(2863), (std::vector<std::u16string>{u"CONFIDENTIAL", u"社外秘", u"DRAFT",
                                                             u"COPY", u"TEST"}));
    EXPECT_EQ(page.Selection(2863), 1);
    ASSERT_TRUE(page.Select(2863, 4));
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(settings::GetI16(out.priv, priv::kStampsel), 4);
  EXPECT_TRUE(settings::GetU16(out.priv, priv::kPrintOptions) & settings::kOptStampcheck);
  // Five stamps remain in the stored section, and slot 5 is empty after the shift.
  EXPECT_EQ(GetPrivateProfileIntW(p.name.c_str(), u"STAMPCOUNT", 0,
                                  settings::DeviceInfoFilePath(false).c_str()),
            5u);
  EXPECT_EQ(settings::StampText(settings::ParseStampDefinition(StoredStamp(p.name, 0)).text),
            u"SECRET");
  EXPECT_EQ(settings::StampText(settings::ParseStampDefinition(StoredStamp(p.name, 1)).name),
            u"社外秘");
  // Text form: on, date, text; name; date place, layout, size; text; text
  // place, colour, frame, size, density, angle; opaque, date red, text red;
  // date colour; text font; date font.
  const std::u16string kFont = u"ﾌﾟﾘﾝﾀﾌｫﾝﾄを使用する";
  EXPECT_EQ(StoredStamp(p.name, 4), u"1,1,1,TEST\x1B,5,10,10,ABC,DEF\x1B,1,0,0,999,50,0,0,0,0,0," +
                                        kFont + u"\x1B," + kFont);
  EXPECT_EQ(StoredStamp(p.name, 5), u"");
}

// A sheet that ends with Cancel writes no stamp.
TEST_F(Sheets, StampsOfACancelledSheet) {
  ui::testing::TestPrinter p("089", u"sheet stamps cancelled");
  SettingsRecord out = Filled(0);
  // The new stamp is created in the dialog, but the sheet's Cancel keeps it out of the file, and
  // stamp 0 is not written either.
  platform::headless::QueueDialogScript([](DialogView& d) {
    ASSERT_TRUE(d.Type(resources::kStampName, u"N"));
    ASSERT_TRUE(d.Type(resources::kStampText, u"T"));
    EXPECT_TRUE(d.Press(IDOK));
  });
  RunSheet(p, out, [](SheetView& v) {
    ASSERT_TRUE(v.SelectPage(kEdit));
    ASSERT_TRUE(v.CurrentPage().Click(2860));
    v.Cancel();
  });
  EXPECT_EQ(StoredStamp(p.name, 5), u"");
  EXPECT_EQ(StoredStamp(p.name, 0), u"");
}

// The second (red) ink is a PrinterType 8 device's: there the stamp and its
// date can each print in red, stored as the text form's date red and text red.
TEST_F(Sheets, StampsInRed) {
  ui::testing::TestPrinter p("044", u"sheet stamps red");
  SettingsRecord out = Filled(0);
  platform::headless::QueueDialogScript([](DialogView& d) {
    ASSERT_TRUE(d.Click(resources::kStampTextRed));
    ASSERT_TRUE(d.Click(resources::kStampDateOn));
    ASSERT_TRUE(d.Click(resources::kStampDateRed));
    EXPECT_TRUE(d.Press(IDOK));
  });
  RunSheet(p, out, [](SheetView& v) {
    ASSERT_EQ(v.PageCount(), 4);
    // On the 044 the sheet has four pages, and the stamp list sits on page 1.
    ASSERT_TRUE(v.SelectPage(1));  // the options page is the Edit page's
    DialogView page = v.CurrentPage();
    ASSERT_TRUE(page.Select(2863, 3));
    ASSERT_TRUE(page.Click(2861));
    ASSERT_TRUE(page.Click(2859));
    EXPECT_NE(page.Text(resources::kSummaryBox).find(u"赤で印刷 ： する\r\n"),
              std::u16string::npos);
    EXPECT_TRUE(v.Ok());
  });
  settings::StampDefinition stamp = settings::ParseStampDefinition(StoredStamp(p.name, 3));
  EXPECT_EQ(settings::StampText(stamp.name), u"DRAFT");
  // The red choices are stored as style bits, independent of the on, date and text flags.
  EXPECT_EQ(stamp.flags, settings::kStampOn | settings::kStampDate | settings::kStampText);
  EXPECT_EQ(stamp.style & (settings::kStampDateRed | settings::kStampTextRed),
            settings::kStampDateRed | settings::kStampTextRed);
  // Elsewhere the red boxes stay off.
  ui::testing::TestPrinter other("089", u"sheet stamps not red");
  platform::headless::QueueDialogScript([](DialogView& d) {
    EXPECT_FALSE(d.Enabled(resources::kStampTextRed));
    EXPECT_FALSE(d.Enabled(resources::kStampDateRed));
    EXPECT_TRUE(d.Press(IDCANCEL));
  });
  RunSheet(other, out, [](SheetView& v) {
    ASSERT_TRUE(v.SelectPage(kEdit));
    ASSERT_TRUE(v.CurrentPage().Click(2861));
    v.Cancel();
  });
}

std::u16string StoredKey(const std::u16string& printer, const char16_t* key) {
  // A missing key reads as "-", which keeps it apart from a key stored empty.
  WCHAR value[MAX_PATH] = {};
  GetPrivateProfileStringW(printer.c_str(), key, u"-", value, MAX_PATH,
                           settings::DeviceInfoFilePath(false).c_str());
  return value;
}

// Saving to the job binder: the file name's checks, copies other than 1
// refused, and the request stored when the sheet ends with OK.
TEST_F(Sheets, PrintMethodDetails) {
  ui::testing::TestPrinter p("089", u"sheet print method");
  SettingsRecord out = Filled(0);
  std::u16string folder = settings::JobBinderFolder();
  // A request of another printer and an existing "taken.QBX" in the folder set up the name
  // collision the cases expect.
  ASSERT_TRUE(settings::RequestJobBinderJob(settings::DeviceInfoFilePath(true), u"sheet other",
                                            folder, u"", true));
  HANDLE taken = CreateFileW((folder + u"\\taken.QBX").c_str(), GENERIC_WRITE, 0, nullptr,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(taken, INVALID_HANDLE_VALUE);
  CloseHandle(taken);
  platform::headless::QueueDialogScript([](DialogView& d) {
    EXPECT_EQ(d.Caption(), u"印刷方法の詳細");
    EXPECT_TRUE(d.Checked(resources::kJobMergeReturn));  // no QBXSEND_RESET yet
    struct Case {
      const char16_t* name;
      std::u16string message;
    };
    const Case kCases[] = {
        {u"a/b", u"ﾌｧｲﾙ名に次の文字は使用できません。\n\\ / : , ; * ? \" < > |"},
        {u"x|y", u"ﾌｧｲﾙ名に次の文字は使用できません。\n\\ / : , ; * ? \" < > |"},
        {u"   ", u"ﾌｧｲﾙ名に次の文字は使用できません。\n\\ / : , ; * ? \" < > |"},
        {u"taken", u"同じ名前のﾌｧｲﾙがすでに存在します。"},
        // 33 full-width characters are 66 half-width ones.
        {u"図図図図図図図図図図図図図図図図図図図図図図図図図図図図図図図図図",
         u"※ﾌｧｲﾙ名は、半角64文字以内で入力してください。"},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(platform::WideToUtf8(c.name));
      ASSERT_TRUE(d.Type(resources::kJobMergeName, c.name));
      EXPECT_FALSE(d.Press(IDOK));
      EXPECT_EQ(LastBox().text, c.message);
    }
    // The edit stops typing at 64 characters.
    ASSERT_TRUE(d.Type(resources::kJobMergeName, std::u16string(70, u'n')));
    EXPECT_EQ(d.Text(resources::kJobMergeName).size(), 64u);
    ASSERT_TRUE(d.Click(resources::kJobMergeReturn));
    // Restore empties the name and checks the return box again.
    ASSERT_TRUE(d.Click(resources::kRestoreDefaults));
    EXPECT_EQ(d.Text(resources::kJobMergeName), u"");
    EXPECT_TRUE(d.Checked(resources::kJobMergeReturn));
    ASSERT_TRUE(d.Type(resources::kJobMergeName, u"plan 1"));
    ASSERT_TRUE(d.Click(resources::kJobMergeReturn));
    EXPECT_TRUE(d.Press(IDOK));
  });
  RunSheet(p, out, [](SheetView& v) {
    DialogView page = v.CurrentPage();
    EXPECT_EQ(page.Items(resources::kPrintMethod),
              (std::vector<std::u16string>{u"通常印刷", u"Quillboxに保存"}));
    EXPECT_EQ(page.Selection(resources::kPrintMethod), 0);
    EXPECT_FALSE(page.Enabled(resources::kPrintMethodDetails));
    EXPECT_FALSE(page.Enabled(resources::kAuthenticationButton));  // no bit 21
    ASSERT_TRUE(page.Select(resources::kPrintMethod, 1));
    ASSERT_TRUE(page.Click(resources::kPrintMethodDetails));
    // Saving to the binder allows only one copy; 2 is corrected to 1.
    ExpectRefused(v, 1110, u"2", u"Quillboxに保存する場合、印刷部数は1部にしてください。",
                  u"印刷部数 設定ｴﾗｰ", u"1");
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(out.pub.dmCopies, 1);
  // OK stores the request in the printer's section: sending on, reset off, and the file name as
  // both the current and the last name.
  EXPECT_EQ(StoredKey(p.name, u"QBXSEND"), u"1");
  EXPECT_EQ(StoredKey(p.name, u"QBXSEND_RESET"), u"0");
  EXPECT_EQ(StoredKey(p.name, u"JobMergeFile"), u"plan 1");
  EXPECT_EQ(StoredKey(p.name, u"JobMergeLastFile"), u"plan 1");
  EXPECT_EQ(StoredKey(p.name, u"JobMergePath"), folder);
  // The next sheet shows the request; printing normally again keeps the
  // last name for the ZQ1's page table (bit 19).
  platform::headless::QueueDialogScript([](DialogView& d) {
    EXPECT_EQ(d.Text(resources::kJobMergeName), u"plan 1");
    EXPECT_FALSE(d.Checked(resources::kJobMergeReturn));
    EXPECT_TRUE(d.Press(IDCANCEL));
  });
  RunSheet(p, out, [](SheetView& v) {
    DialogView page = v.CurrentPage();
    EXPECT_EQ(page.Selection(resources::kPrintMethod), 1);
    ASSERT_TRUE(page.Click(resources::kPrintMethodDetails));
    // Going back to normal printing turns sending off but keeps the last file name.
    ASSERT_TRUE(page.Select(resources::kPrintMethod, 0));
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(StoredKey(p.name, u"QBXSEND"), u"0");
  EXPECT_EQ(StoredKey(p.name, u"JobMergeLastFile"), u"plan 1");
}

// With user authentication on, applying needs a login user name.
TEST_F(Sheets, UserAuthentication) {
  ui::testing::TestPrinter p("095", u"sheet login");
  DWORD on = 1;
  // Printer data "Authentication" = 1 enables the authentication button on the Basic page.
  ASSERT_EQ(SetPrinterDataW(p.handle, u"Authentication", REG_DWORD, reinterpret_cast<BYTE*>(&on),
                            sizeof on),
            ERROR_SUCCESS);
  SettingsRecord out = Filled(0);
  platform::headless::QueueDialogScript([](DialogView& d) {
    EXPECT_EQ(d.Caption(), u"ﾕｰｻﾞｰ認証");
    EXPECT_FALSE(d.Text(resources::kAuthUser).empty());  // the current user
    // The first dialog accepts an empty user name, and the refusal comes only when the sheet
    // applies.
    ASSERT_TRUE(d.Type(resources::kAuthUser, u""));
    EXPECT_TRUE(d.Press(IDOK));
  });
  platform::headless::QueueDialogScript([](DialogView& d) {
    ASSERT_TRUE(d.Type(resources::kAuthUser, u"taro"));
    ASSERT_TRUE(d.Type(resources::kAuthPassword, u"secret"));
    EXPECT_TRUE(d.Press(IDOK));
  });
  RunSheet(p, out, [](SheetView& v) {
    DialogView page = v.CurrentPage();
    ASSERT_TRUE(page.Enabled(resources::kAuthenticationButton));
    ASSERT_TRUE(page.Click(resources::kAuthenticationButton));
    platform::test::ClearMessageBoxes();
    EXPECT_FALSE(v.Ok());
    ASSERT_EQ(platform::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(LastBox().text, u"ﾛｸﾞｲﾝﾕｰｻﾞｰ名が正しくありません。");
    ASSERT_TRUE(page.Click(resources::kAuthenticationButton));
    EXPECT_TRUE(v.Ok());
  });
}

// The custom computation: each axis rounded half up, clamped to 20 to 400 %,
// the smaller axis wins; a size of 0 gives 100 %.
TEST(CustomScale, Rounding) {
  struct Case {
    const char* name;
    long w, l, pw, pl;
    bool tenths;
    long scale;
  };
  // Half-up rounding in whole percent: 333/1000 gives 33.3, which becomes 33, and 335/1000 gives
  // 33.5, which becomes 34. Tenths multiply the rounded percent, so the same case gives 340, not
  // 335. 449/1000 = 44.9 gives 45 and beats the 200 % width. 10 % clamps to 20, which is 200 in
  // tenths. A0 on A3 gives 35.3 and 35.3, so 35.
  const Case kCases[] = {
      {"same size", 841, 1189, 841, 1189, false, 100},
      {"33.3 % rounds down", 1000, 1000, 333, 2000, false, 33},
      {"33.5 % rounds up", 1000, 1000, 335, 2000, false, 34},
      {"tenths", 1000, 1000, 335, 2000, true, 340},
      {"length is smaller", 1000, 1000, 2000, 449, false, 45},
      {"below 20 %", 1000, 1000, 100, 100, true, 200},
      {"above 400 %", 100, 100, 5000, 5000, false, 400},
      {"no paper", 1000, 1000, 0, 1000, true, 1000},
      {"no drawing", 0, 1000, 1000, 1000, false, 100},
      {"A0 drawing on A3 paper", 841000, 1189000, 297000, 420000, false, 35},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ui::pages::CustomScale(c.w, c.l, c.pw, c.pl, c.tenths), c.scale);
  }
}

// A printer of PrinterType 0 stops the automatic scale at 200 %.
TEST_F(Sheets, AutomaticScaleOfPrinterTypeZero) {
  std::string path =
      PatchedDescription("095", "*PrinterType: \"2\"", "*PrinterType: \"0\"", "KX-M095-type0.ppd");
  ui::testing::TestPrinter p(path, u"sheet auto scale type 0");
  SettingsRecord out = Filled(0);
  RunSheet(p, out, [](SheetView& v) {
    DialogView page = v.CurrentPage();
    ASSERT_TRUE(page.SelectText(1105, u"A5"));
    // A5 on 12 x 18 in is 201 % in the scale table and is shown as 200.
    ASSERT_TRUE(page.SelectText(1104, u"12 x 18 in"));  // 201 % in the table
    EXPECT_EQ(page.Text(1111), u"200");
    v.Cancel();
  });
}

// A custom drawing size on a roll printer with custom sizes (PrinterFunction
// bit 5) takes the custom computation: 1000 x 1000 mm on A3 (297 x 420 mm)
// is 29.7 % across and 42.0 % along, rounded to 30 and 42, the smaller wins.
TEST_F(Sheets, AutomaticScaleOfACustomDrawing) {
  ui::testing::TestPrinter p("089", u"sheet auto scale custom");
  SettingsRecord in = DriverDefaults(p), out = Filled(0);
  // Paper code 256 is the free size; FreeYoko and FreeTate give the drawing's 1000 x 1000 mm.
  in.pub.dmPaperSize = 256;
  settings::SetI16(in.priv, priv::kFreeYoko, 1000);
  settings::SetI16(in.priv, priv::kFreeTate, 1000);
  platform::headless::QueueSheetScript([](SheetView& v) {
    DialogView page = v.CurrentPage();
    if (!page.Checked(2855)) {
      ASSERT_TRUE(page.Click(2855));
    }
    ASSERT_TRUE(page.SelectText(1104, u"A3"));
    // Shown in tenths, so the 30 % result appears as 30.0. The sheet is cancelled, so the result
    // of the call is not checked.
    EXPECT_EQ(page.Text(1111), u"30.0");
    v.Cancel();
  });
  (void)DrvDocumentProperties(nullptr, p.handle, p.name.data(), &out.pub, &in.pub, kPrompt);
}

// The folder chosen on the ZQ1 ("FoldJava"): the fold block with the pattern
// of the combination number, the fold setting, the binding margin and the
// folder's stamp switch.
TEST_F(Sheets, FoldBlockOfTheBasicSummary) {
  ui::testing::TestPrinter p("089", u"sheet fold block");
  SettingsRecord out;
  RunSheet(p, out, [&](SheetView& v) {
    DialogView page = v.Page(kBasic);
    // Bin position 3 is the folder, and its fold block follows the general line of the summary.
    ASSERT_TRUE(page.Select(1004, 3));  // 折り機
    EXPECT_EQ(page.Text(resources::kSummaryBox),
              u"一番最近呼び出した\r\n設定保存ﾌｧｲﾙ名：\r\n なし\r\n\r\n折り機の設定 ： あり\r\n"
              u"折り方設定 ： 折らない \r\n折り方種別 ：\r\n 6 \r\n綴じ代設定 ： 0mm \r\n"
              u"折り機ｽﾀﾝﾌﾟ ： 使用しない");
    v.Cancel();
  });
}

// On model 8, the folding unit and a paper the description rules out for it
// ask on apply: Cancel stays on the page, OK goes on.
TEST_F(Sheets, FoldingUnitAndPaper) {
  std::string path = PatchedDescription("089", "*LanguageLevel: \"89\"", "*LanguageLevel: \"8\"",
                                        "KX-M089-model8.ppd");
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string description = text.str();
  const std::string from = "*OutputBin FoldJava/", to = "*OutputBin Folding/";
  ASSERT_NE(description.find(from), std::string::npos);
  description.replace(description.find(from), from.size(), to);
  // Appends a constraint that rules A0 out for the renamed folding unit.
  description += "*UIConstraints: *OutputBin Folding *PageSize A0\r\n";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << description;
  ui::testing::TestPrinter p(path, u"sheet folding");
  SettingsRecord out = Filled(0);
  RunSheet(p, out, [](SheetView& v) {
    DialogView page = v.CurrentPage();
    ASSERT_EQ(page.Items(1004).size(), 4u);
    ASSERT_TRUE(page.Select(1004, 3));  // the folding unit
    ASSERT_TRUE(page.SelectText(1105, u"A1"));
    platform::test::ClearMessageBoxes();
    // A1 is not constrained, so applying shows no box.
    EXPECT_TRUE(v.Apply());  // A1 folds
    EXPECT_TRUE(platform::test::MessageBoxes().empty());
    ASSERT_TRUE(page.SelectText(1105, u"A0"));
    platform::test::QueueMessageBoxAnswers({IDCANCEL, IDOK});
    EXPECT_FALSE(v.Ok());
    ASSERT_EQ(platform::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(LastBox().caption, u"折り機、用紙ｻｲｽﾞ設定");
    EXPECT_EQ(LastBox().text.substr(0, 12), u"現在のﾄﾚｲに設定されて");
    EXPECT_EQ(LastBox().type, MB_OKCANCEL | MB_ICONEXCLAMATION);
    // The second OK takes the queued OK answer and goes on, storing A0.
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_EQ(out.pub.dmPaperSize, 267);  // A0
}

TEST_F(Sheets, PrinterSheet) {
  ui::testing::TestPrinter p("089", u"sheet printer");
  platform::headless::QueueSheetScript([](SheetView& v) {
    // The ZQ1 keeps a user code of its own: the user-code page comes first.
    ASSERT_EQ(v.PageCount(), 2);
    ASSERT_TRUE(v.SelectPage(1));
    DialogView version = v.CurrentPage();
    EXPECT_EQ(version.Caption(), u"ﾊﾞｰｼﾞｮﾝ情報");
    EXPECT_EQ(version.Text(1100), u"A0 MODEL ZQ1 KX-GL/2 Driver");
    // Item 2777 shows the driver's version string.
    EXPECT_EQ(version.Text(2777), u"Version 2.07");
    EXPECT_TRUE(v.Ok());
  });
  EXPECT_TRUE(PrinterProperties(nullptr, p.handle));
  // No script is queued, so the sheet is cancelled and the call returns false.
  EXPECT_FALSE(PrinterProperties(nullptr, p.handle));  // no script: cancelled
}

}  // namespace
