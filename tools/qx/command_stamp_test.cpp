// qx stamp as users run it: the stamp keys it leaves in qxw4gl.ini and the
// stamp it chooses in the printer's stored settings.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "settings/settings_record.h"
#include "tests/support/qx_run.h"
#include "tests/support/temp_root.h"

namespace {

// qx runs on the test's own root, so that the test reads what it wrote.
qxtest::QxResult Qx(const std::string& args) { return qxtest::RunQxLine(qxtest::TempRoot(), args); }

// Both the ini section that Key reads and the printer whose stored record the selection checks
// read.
const std::u16string kPrinter = u"KX-M089 ZQ1";

// Reads one key of kPrinter's section of qxw4gl.ini. An absent key gives the empty default, and
// the 300-character buffer cuts a longer value short.
std::u16string Key(const char16_t* name) {
  WCHAR value[300] = {};
  GetPrivateProfileStringW(kPrinter.c_str(), name, u"", value, 300,
                           u"C:\\WINDOWS\\system32\\qxw4gl.ini");
  return value;
}

// The runs share the test's root, so each step sees what the step before it stored.
TEST(QxStamp, ListSetShowAndSelect) {
  qxtest::QxResult list = Qx("stamp list");
  ASSERT_EQ(list.status, 0) << list.err;
  // The five stamps a printer starts with, none stored yet.
  EXPECT_EQ(list.out,
            "0\tCONFIDENTIAL\ton,text\tCONFIDENTIAL\n"
            "1\tマルヒ\ton,text\t秘\n"
            "2\t社外秘\ton,text\t社外秘\n"
            "3\tDRAFT\ton,text\tDRAFT\n"
            "4\tCOPY\ton,text\tCOPY\n");
  // Nothing is stored before the first set, so the listed stamps are the built-in defaults.
  EXPECT_EQ(Key(u"STAMPDATA0"), u"");

  qxtest::QxResult set =
      Qx("stamp set 6 stamp=1 textStamp=1 'name=Checked, by QA' text=CHECKED frame=2 angle=45 "
         "density=30 textColour=0xFF0000 textRed=1 textFont=");
  ASSERT_EQ(set.status, 0) << set.err;
  // Saved as the settings UI saves: every stamp up to the new one, and the count.
  EXPECT_EQ(Key(u"STAMPCOUNT"), u"7");
  EXPECT_EQ(Key(u"STAMPDATA0"),
            u"1,0,1,CONFIDENTIAL\x1B,4,10,10,CONFIDENTIAL\x1B,1,0,1,35,50,0,0,0,0,0,"
            u"Times New Roman\x1B,ＭＳ Ｐゴシック");
  // A slot between the defaults and the new stamp is stored with zero and empty fields.
  EXPECT_EQ(Key(u"STAMPDATA5"), u"0,0,0,\x1B,0,0,10,\x1B,0,0,0,50,0,0,0,0,0,0,\x1B,");
  // textColour 0xFF0000 is stored in decimal as 16711680. The name keeps its comma ahead of the
  // ESC that ends it.
  EXPECT_EQ(Key(u"STAMPDATA6"),
            u"1,0,1,Checked, by QA\x1B,0,0,10,CHECKED\x1B,0,16711680,2,50,30,45,0,0,1,0,\x1B,");

  // show reads the slot back and gives the colour in 0xRRGGBB form again.
  qxtest::QxResult show = Qx("stamp show 6 --json");
  ASSERT_EQ(show.status, 0) << show.err;
  nlohmann::json j = nlohmann::json::parse(show.out);
  EXPECT_EQ(j["name"], "Checked, by QA");
  EXPECT_EQ(j["textColour"], "0xFF0000");
  EXPECT_EQ(j["frame"], 2);
  EXPECT_EQ(j["angle"], 45);
  EXPECT_EQ(j["textRed"], true);
  // An empty textFont= stays empty rather than taking a default.
  EXPECT_EQ(j["textFont"], "");

  // select writes the printer's stored record, not the ini. It puts the number in the private part
  // and sets the stamp flag.
  ASSERT_EQ(Qx("stamp select 6").status, 0);
  std::optional<platform::PrinterRecord> p = platform::FindPrinter(kPrinter);
  ASSERT_TRUE(p);
  ASSERT_EQ(p->devMode.size(), settings::kRecordSize);
  // The private part of the record begins right after its public part.
  const unsigned char* priv = p->devMode.data() + settings::kPublicSize;
  EXPECT_EQ(settings::GetI16(priv, settings::priv::kStampsel), 6);
  EXPECT_TRUE(settings::GetU16(priv, settings::priv::kPrintOptions) & settings::kOptStampcheck);
  // --off only clears the flag; the stored stamp number is not checked afterwards.
  ASSERT_EQ(Qx("stamp select 6 --off").status, 0);
  // p holds the record as first read, so it is read again to see what --off stored.
  p = platform::FindPrinter(kPrinter);
  priv = p->devMode.data() + settings::kPublicSize;
  EXPECT_FALSE(settings::GetU16(priv, settings::priv::kPrintOptions) & settings::kOptStampcheck);
}

// A command line and the message expected after "qx: " on stderr.
struct BadCase {
  const char* args;
  const char* error;
};

// Each refusal must exit 1 and leave stamp 1's stored key as it was.
TEST(QxStamp, BadInputChangesNothing) {
  // clang-format off
  const BadCase kCases[] = {
      {"stamp set 16 angle=0",        "stamp numbers are 0 to 15"},
      {"stamp set 1 angle=360",       "angle takes 0 to 359"},
      {"stamp set 1 dateSize=5",      "dateSize takes 6 to 100"},
      {"stamp set 1 density=-1",      "density takes 0 to 100"},
      {"stamp set 1 opaque=yes",      "opaque takes 1 or 0"},
      {"stamp set 1 colour=1",        "no stamp field 'colour'"},
      {"stamp set 1 angle",           "expected FIELD=VALUE, got 'angle'"},
      {"stamp set 1 textColour=0x1000000", "textColour takes a colour 0xRRGGBB"},
      {"stamp set 1 name=123456789012345678901234567890123",
       "name takes at most 32 characters without ESC"},
      {"stamp show 1 --printer 'No such printer'", "no printer named No such printer (see qx printer list)"},
  };
  // clang-format on
  std::u16string before = Key(u"STAMPDATA1");
  for (const BadCase& c : kCases) {
    // Names the failing command line in the test output.
    SCOPED_TRACE(c.args);
    qxtest::QxResult r = Qx(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("qx: ") + c.error + "\n");
  }
  EXPECT_EQ(Key(u"STAMPDATA1"), before);
}

}  // namespace
