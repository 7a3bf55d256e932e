// The stamp definitions' text form, defaults and keys.
#include "settings/stamp_definition.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "settings/device_info_file.h"
#include "tests/support/temp_root.h"

namespace settings {
namespace {

// The form of default stamp 0 with its date stamp switched on.
constexpr char16_t kConfidential[] =
    u"1,1,1,CONFIDENTIAL\x1B,4,10,10,CONFIDENTIAL\x1B,1,0,1,35,50,0,0,0,0,0,"
    u"Times New Roman\x1B,ＭＳ Ｐゴシック";

// Every number 0 to 15 must survive format, parse and format unchanged, the empty definitions for
// 5 to 15 included.
TEST(StampDefinition, DefaultsRoundTrip) {
  for (int n = 0; n < kStampNumbers; ++n) {
    SCOPED_TRACE(n);
    StampDefinition d = DefaultStampDefinition(n, kStampOpaque);
    std::u16string form = FormatStampDefinition(d);
    StampDefinition back = ParseStampDefinition(form);
    EXPECT_EQ(FormatStampDefinition(back), form);
  }
  // Style 0 is passed, so the three style fields in kConfidential are 0. Besides those, the
  // expected form holds date position 4, layout 10, size 10, text position 1, frame 1, size 35,
  // density 50 and angle 0.
  StampDefinition zero = DefaultStampDefinition(0, 0);
  zero.flags |= kStampDate;
  EXPECT_EQ(FormatStampDefinition(zero), kConfidential);
  StampDefinition one = DefaultStampDefinition(1, 0);
  EXPECT_EQ(StampText(one.name), u"マルヒ");
  EXPECT_EQ(StampText(one.text), u"秘");
  EXPECT_EQ(one.frame, kStampFrameCircle);
  // Numbers 5 to 15 start empty with every flag off.
  StampDefinition empty = DefaultStampDefinition(7, kStampOpaque);
  // The opaque style passed above is not applied to numbers outside 0 to 4, so flags and name stay
  // empty.
  EXPECT_EQ(empty.flags, 0);
  EXPECT_EQ(StampText(empty.name), u"");
}

// The name and the text keep their commas because the 0x1B ends them. 16711680 is 0xFF0000, the
// density field "0" is read as 0, and the style fields "1,0,1" set opaque and text red.
TEST(StampDefinition, ReadsEveryField) {
  StampDefinition s = ParseStampDefinition(
      u"1,0,1,A, name\x1B,3,11,12,x,y\x1B,5,16711680,2,60,0,45,1,0,1,255,Arial\x1B,Courier");
  EXPECT_EQ(s.flags, kStampOn | kStampText);
  EXPECT_EQ(StampText(s.name), u"A, name");
  EXPECT_EQ(s.datePosition, 3);
  EXPECT_EQ(s.dateLayout, 11);
  EXPECT_EQ(s.dateSize, 12);
  EXPECT_EQ(StampText(s.text), u"x,y");
  EXPECT_EQ(s.textPosition, 5);
  EXPECT_EQ(s.textColour, 0xFF0000u);
  EXPECT_EQ(s.frame, kStampFrameCircle);
  EXPECT_EQ(s.textSize, 60);
  EXPECT_EQ(s.density, 0);
  EXPECT_EQ(s.angle, 45);
  EXPECT_EQ(s.style, kStampOpaque | kStampTextRed);
  EXPECT_EQ(s.dateColour, 255u);
  EXPECT_EQ(StampText(s.textFont), u"Arial");
  EXPECT_EQ(StampText(s.dateFont), u"Courier");
}

struct RangeCase {
  const char* name;
  std::u16string form;
  std::uint16_t dateSize, textSize, density, angle;
  std::uint8_t flags;
};

// Each form stops after the angle or earlier; the fields it lacks are read as empty and keep their
// defaults.
TEST(StampDefinition, OutOfRangeFieldsTakeTheirDefaults) {
  // clang-format off
  const RangeCase kCases[] = {
      {"in range",          u"1,1,1,\x1B,0,0,100,\x1B,0,0,0,999,100,359", 100, 999, 100, 359, 7},
      {"empty",             u"1,1,1,\x1B,0,0,,\x1B,0,0,0,,,",               10,  50,   0,   0, 7},
      {"too small",         u"1,1,1,\x1B,0,0,5,\x1B,0,0,0,5,0,0",           10,  50,   0,   0, 7},
      {"too large",         u"1,1,1,\x1B,0,0,101,\x1B,0,0,0,1000,101,360",  10,  50,  50,   0, 7},
      {"not numbers",       u"1,1,1,\x1B,0,0,x,\x1B,0,0,0,-5,9z,1e3",       10,  50,  50,   0, 7},
      {"flags only \"1\"",  u"01,true,1 ",                                  10,  50,   0,   0, 0},
      {"nothing",           u"",                                            10,  50,   0,   0, 0},
  };
  // clang-format on
  for (const RangeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // In "too large" the density 101 gives 50 while the empty density of "empty" gives 0. In "not
    // numbers", "-5", "9z" and "1e3" are unreadable, so the text size is 50, the density 50 and
    // the angle 0.
    StampDefinition s = ParseStampDefinition(c.form);
    EXPECT_EQ(s.dateSize, c.dateSize);
    EXPECT_EQ(s.textSize, c.textSize);
    EXPECT_EQ(s.density, c.density);
    EXPECT_EQ(s.angle, c.angle);
    EXPECT_EQ(s.flags, c.flags);
  }
}

// Each 100-character text is cut to 32 characters, yet the reader skips to the text's 0x1B, so the
// fields after it are still read in their places.
TEST(StampDefinition, LongTextsAreCutToTheirField) {
  std::u16string longText(100, u'N');
  std::u16string form = u"1,0,1," + longText + u"\x1B,0,0,10," + longText +
                        u"\x1B,1,0,0,50,50,0,0,0,0,0," + longText + u"\x1B," + longText;
  StampDefinition s = ParseStampDefinition(form);
  for (const char16_t(*field)[kStampTextChars + 1] : {&s.name, &s.text, &s.textFont, &s.dateFont}) {
    EXPECT_EQ(StampText(*field), std::u16string(32, u'N'));
    EXPECT_EQ((*field)[32], 0);
  }
  // The fields after the long texts are still read in their places.
  EXPECT_EQ(s.textPosition, 1);
  EXPECT_EQ(s.textSize, 50);
  EXPECT_EQ(s.density, 50);
  // The date font, the last field, takes the rest, commas and all.
  StampDefinition font =
      ParseStampDefinition(u"1,0,1,n\x1B,4,10,10,t\x1B,1,0,0,50,50,0,0,0,0,0,Arial\x1BSerif, Bold");
  EXPECT_EQ(StampText(font.dateFont), u"Serif, Bold");
  // Formatting writes "Arial\x1B,Serif, Bold", which reads back to the same fields.
  EXPECT_EQ(FormatStampDefinition(ParseStampDefinition(FormatStampDefinition(font))),
            FormatStampDefinition(font));
  // A text missing its 0x1B ends at the next comma.
  StampDefinition t = ParseStampDefinition(u"1,0,1,name,4,10,12");
  EXPECT_EQ(StampText(t.name), u"name");
  EXPECT_EQ(t.datePosition, 4);
  EXPECT_EQ(t.dateSize, 12);
}

TEST(StampDefinition, KeysInTheSettingsFile) {
  std::u16string file = DeviceInfoFilePath(true);
  // Before anything is written the section has no keys: the value is empty and the count is the
  // default.
  EXPECT_EQ(ReadStampValue(file, u"Stamp keys", 0), u"");
  EXPECT_EQ(ReadStampCount(file, u"Stamp keys"), kDefaultStampCount);
  StampDefinition s = DefaultStampDefinition(2, 0);
  ASSERT_TRUE(WriteStampDefinition(file, u"Stamp keys", 12, s));
  ASSERT_TRUE(WriteStampCount(file, u"Stamp keys", 13));
  EXPECT_EQ(ReadStampValue(file, u"Stamp keys", 12), FormatStampDefinition(s));
  EXPECT_EQ(ReadStampCount(file, u"Stamp keys"), 13);
  EXPECT_EQ(StampKey(0), u"STAMPDATA0");
  EXPECT_EQ(StampKey(15), u"STAMPDATA15");
  EXPECT_EQ(StampKey(-1), u"STAMPDATA-1");
  // 17 is above kStampNumbers, so reading it back gives the default 5 instead.
  ASSERT_TRUE(WriteStampCount(file, u"Stamp keys", 17));
  EXPECT_EQ(ReadStampCount(file, u"Stamp keys"), kDefaultStampCount);
}

}  // namespace
}  // namespace settings
