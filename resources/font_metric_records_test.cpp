// The font metric records read back by their offsets. Expected widths, kerning
// pairs and metrics are those of the fonts' metric files (the URW base-35 faces:
// Nimbus Sans for Helvetica and Arial, Nimbus Roman for Times, Nimbus Mono PS for
// Courier, Standard Symbols PS, D050000L), not values copied from the table.
#include "resources/font_metric_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "platform/engine/engine_objects.h"
#include "resources/font_face_names.h"
#include "resources/font_metric_data.h"

namespace {

using namespace resources;

// One record, read by offset with bounds checks: a read past the end fails the
// test instead of reading outside the record.
struct Record {
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;

  unsigned U8(std::size_t at) const {
    EXPECT_LT(at, size);
    return at < size ? bytes[at] : 0;
  }
  unsigned U16(std::size_t at) const { return U8(at) | U8(at + 1) << 8; }
  int I16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
  std::uint32_t U32(std::size_t at) const {
    return U16(at) | static_cast<std::uint32_t>(U16(at + 2)) << 16;
  }
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  std::size_t Block() const { return U32(kMetricBlockOffsetOffset); }
  unsigned Width(unsigned code) const { return U16(kMetricWidthsOffset + 2 * code); }
  int Extended(std::size_t index) const { return I16(kMetricExtendedOffset + 2 * index); }
  // A zero-terminated UTF-16 text at `at`; empty when it runs off the end.
  std::u16string Wide(std::size_t at) const {
    std::u16string text;
    for (; at + 1 < size; at += 2) {
      char16_t c = static_cast<char16_t>(U16(at));
      if (c == 0) return text;
      text.push_back(c);
    }
    ADD_FAILURE() << "name without its terminator";
    return {};
  }
  std::u16string BlockName(std::size_t member) const {
    return Wide(Block() + U32(Block() + member));
  }
  // The adjustment of a kerning pair, or none.
  std::optional<int> Kerning(char16_t first, char16_t second) const {
    std::size_t at = U32(kMetricKerningOffsetOffset);
    for (std::uint32_t i = 0; i < U32(kMetricKerningCountOffset); ++i) {
      std::size_t pair = at + i * kMetricKerningPairSize;
      if (U16(pair) == first && U16(pair + 2) == second) return I16(pair + 4);
    }
    return std::nullopt;
  }
};

Record Find(unsigned number) {
  for (const QX_RESOURCE& r : FontMetricRecords()) {
    if (r.type == kFontMetricResourceType && r.id == number) {
      return {static_cast<const unsigned char*>(r.data), r.size};
    }
  }
  ADD_FAILURE() << "no record " << number;
  static const unsigned char kEmpty[1] = {};
  return {kEmpty, 0};
}

// Every record of the face-name table is there, in the same order, and every
// offset and count of its header and metrics block stays inside it.
TEST(FontMetricRecords, EveryRecordIsLaidOutWithinItsSize) {
  auto records = FontMetricRecords();
  ASSERT_EQ(records.size(), kFontFaceNameCount);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const FontFaceName& names = kFontFaceNames[i];
    SCOPED_TRACE(names.fontName);
    ASSERT_EQ(records[i].id, names.number);
    Record r{static_cast<const unsigned char*>(records[i].data), records[i].size};
    ASSERT_GE(r.size, kMetricFontNameOffset + kMetricsFixedSize);
    EXPECT_EQ(r.U16(0), 0u);
    EXPECT_EQ(r.U16(kMetricVersionOffset), 1u);
    EXPECT_EQ(r.U32(kMetricSizeOffset), r.size);
    EXPECT_EQ(r.U32(kMetricNameOffsetOffset), kMetricFontNameOffset);
    EXPECT_EQ(r.U32(kMetricFlagsOffset), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(r.bytes + kMetricFontNameOffset), names.fontName);

    // The block follows the name, 8-aligned, and ends where the kerning pairs begin.
    std::size_t block = r.Block();
    EXPECT_GT(block, kMetricFontNameOffset + std::strlen(names.fontName));
    EXPECT_EQ(block % 8, 0u);
    std::size_t blockSize = r.U32(block + kMetricsSizeOffset);
    std::size_t pairs = r.U32(kMetricKerningOffsetOffset);
    std::uint32_t count = r.U32(kMetricKerningCountOffset);
    EXPECT_EQ(block + blockSize, pairs);
    for (std::size_t member : {kMetricsFamilyNameOffset, kMetricsStyleNameOffset,
                               kMetricsFaceNameOffset, kMetricsUniqueNameOffset}) {
      std::uint32_t at = r.U32(block + member);
      EXPECT_GE(at, kMetricsFixedSize);
      EXPECT_LT(at, blockSize);
    }
    EXPECT_EQ(r.BlockName(kMetricsFamilyNameOffset), names.faceName);
    EXPECT_EQ(r.BlockName(kMetricsStyleNameOffset), u"");
    EXPECT_EQ(r.BlockName(kMetricsFaceNameOffset), names.faceName);
    EXPECT_EQ(r.I16(block + kMetricsUnitsPerEmOffset), 1000);

    // The pairs fill the rest of the record, the last six bytes zero.
    EXPECT_EQ(pairs + (count + 1) * kMetricKerningPairSize, r.size);
    for (std::size_t at = r.size - kMetricKerningPairSize; at < r.size; ++at) {
      EXPECT_EQ(r.U8(at), 0u);
    }
    EXPECT_EQ(r.U32(block + kMetricsKerningPairsOffset), count);
    // Every pair of the face's table was decoded.
    ASSERT_LT(i, kMetricRecordSourceCount);
    ASSERT_EQ(kMetricRecordSources[i].number, names.number);
    EXPECT_EQ(count, kMetricFaces[kMetricRecordSources[i].face].kerningCount);
    EXPECT_EQ(static_cast<std::uint32_t>(r.Extended(kEtmKernPairs)), count);
    EXPECT_EQ(r.Extended(kEtmMasterHeight), 1000);
    EXPECT_EQ(r.Extended(kEtmMasterUnits), 1000);
  }
}

struct WidthCase {
  const char* name;
  unsigned record;
  unsigned code;
  unsigned width;
};
// clang-format off
const WidthCase kWidths[] = {
    {"Helvetica A",                   25, 'A',  667},
    {"Helvetica space",               25, ' ',  278},
    {"Helvetica euro at 0x80",        25, 0x80, 556},
    {"Helvetica eacute at 0xE9",      25, 0xE9, 556},
    {"Helvetica 0x81, no character",  25, 0x81, 278},  // advances as the space
    {"Helvetica code 0",              25, 0,    278},  // advances as the space
    {"Arial A, the same face",         1, 'A',  667},
    {"Helvetica-Bold A",              28, 'A',  722},
    {"Helvetica-Bold quotedblleft",   28, 0x93, 500},
    {"Times-Roman A",                 65, 'A',  722},
    {"Times-Roman space",             65, ' ',  250},
    {"Times-Roman quotedblleft",      65, 0x93, 444},
    {"Times-Roman euro",              65, 0x80, 500},
    {"Times-New-Roman W",             66, 'W',  944},
    {"Symbol alpha at its own code",  61, 97,   631},
    {"Symbol exclam",                 61, 33,   333},
    {"ZapfDingbats a1 at 33",         79, 33,   974},
};
// clang-format on

TEST(FontMetricRecords, WidthsOfTheMetricFiles) {
  for (const WidthCase& c : kWidths) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Find(c.record).Width(c.code), c.width);
  }
}

// Courier's every code advances 600 and its block says fixed pitch; Helvetica's does not.
TEST(FontMetricRecords, CourierIsFixedPitch) {
  for (unsigned number : {17u, 18u, 19u, 20u}) {
    SCOPED_TRACE(number);
    Record r = Find(number);
    for (unsigned code = 0; code < 256; ++code) ASSERT_EQ(r.Width(code), 600u) << code;
    EXPECT_EQ(r.U8(r.Block() + kMetricsPitchAndFamilyOffset) & 1, 1u);
    EXPECT_NE(r.U32(r.Block() + kMetricsInfoOffset) & FM_INFO_CONSTANT_WIDTH, 0u);
    EXPECT_EQ(r.I16(r.Block() + kMetricsMaxIncrementOffset), 600);
    EXPECT_EQ(r.I16(r.Block() + kMetricsAverageWidthOffset), 600);
    EXPECT_EQ(r.U32(kMetricKerningCountOffset), 0u);  // the file has no pairs
  }
  Record helvetica = Find(25);
  EXPECT_EQ(helvetica.U8(helvetica.Block() + kMetricsPitchAndFamilyOffset), 0x20u);
  EXPECT_EQ(helvetica.U32(helvetica.Block() + kMetricsInfoOffset) & FM_INFO_CONSTANT_WIDTH, 0u);
}

struct SlantCase {
  unsigned record;
  bool italic;
  int angle;  // tenths of a degree: the file's italic angle
};
TEST(FontMetricRecords, ItalicFlagAndAngle) {
  const SlantCase cases[] = {
      {25, false, 0},   {40, true, -120}, {64, true, -150}, {65, false, 0},
      {20, true, -120}, {78, true, -140}, {2, false, 0},    {3, true, -120},
  };
  for (const SlantCase& c : cases) {
    SCOPED_TRACE(c.record);
    Record r = Find(c.record);
    EXPECT_EQ((r.U16(r.Block() + kMetricsSelectionOffset) & FM_SEL_ITALIC) != 0, c.italic);
    EXPECT_EQ(r.I32(r.Block() + kMetricsItalicAngleOffset), c.angle);
    EXPECT_EQ(r.Extended(kEtmSlant), c.angle);
  }
}

// Helvetica's vertical metrics: cap height, x-height, underline and font box of
// the file; the ascender and descender are the top of "d" and the bottom of "p".
TEST(FontMetricRecords, HelveticaMetricsBlock) {
  Record r = Find(25);
  std::size_t b = r.Block();
  EXPECT_EQ(r.U8(b + kMetricsCharSetOffset), 0u);
  EXPECT_EQ(r.U16(b + kMetricsWeightOffset), 400u);
  EXPECT_EQ(r.I16(b + kMetricsCapHeightOffset), 729);
  EXPECT_EQ(r.I16(b + kMetricsCapHeightOffset + 2), 524);
  EXPECT_EQ(r.I16(b + kMetricsUnderscoreSizeOffset), 50);
  EXPECT_EQ(r.I16(b + kMetricsUnderscorePositionOffset), -151);
  EXPECT_EQ(r.I16(b + kMetricsMaxIncrementOffset), 1015);  // "at"
  EXPECT_EQ(r.I32(b + kMetricsFontBoxOffset), -210);
  EXPECT_EQ(r.I32(b + kMetricsFontBoxOffset + 4), 1075);
  EXPECT_EQ(r.I32(b + kMetricsFontBoxOffset + 8), 1032);
  EXPECT_EQ(r.I32(b + kMetricsFontBoxOffset + 12), -299);
  EXPECT_EQ(r.Extended(kEtmCapHeight), 729);
  EXPECT_EQ(r.Extended(kEtmXHeight), 524);
  EXPECT_EQ(r.Extended(kEtmLowerCaseAscent), 729);
  EXPECT_EQ(r.Extended(kEtmLowerCaseDescent), 218);
  EXPECT_EQ(r.Extended(kEtmUnderlineOffset), 126);  // the bar's top: 151 less half of 50
  EXPECT_EQ(r.Extended(kEtmUnderlineWidth), 50);

  Record bold = Find(28);
  EXPECT_EQ(bold.U16(bold.Block() + kMetricsWeightOffset), 700u);
  EXPECT_NE(bold.U16(bold.Block() + kMetricsSelectionOffset) & FM_SEL_BOLD, 0u);
  Record symbol = Find(61);
  EXPECT_EQ(symbol.U8(symbol.Block() + kMetricsCharSetOffset), 2u);
}

struct KerningCase {
  const char* name;
  unsigned record;
  char16_t first;
  char16_t second;
  int adjustment;
};
TEST(FontMetricRecords, KerningPairsOfTheMetricFiles) {
  const KerningCase cases[] = {
      {"Helvetica A V", 25, u'A', u'V', -71},
      {"Helvetica T o", 25, u'T', u'o', -91},
      {"Helvetica A quoteright", 25, u'A', u'\u2019', -65},
      {"Arial A V, the same face", 1, u'A', u'V', -71},
      {"Times-Roman A V", 65, u'A', u'V', -128},
      {"Times-Roman V A", 65, u'V', u'A', -120},
  };
  for (const KerningCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Find(c.record).Kerning(c.first, c.second), c.adjustment);
  }
}

// The pairs are sorted, unique and name only characters of code page 1252.
TEST(FontMetricRecords, KerningPairsSortedWithinTheCodePage) {
  const char16_t kHigh[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                            0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
  auto inCodePage = [&](char16_t c) {
    if (c >= 0x20 && c < 0x100 && (c < 0x7F || c > 0x9F)) return true;
    return std::find(std::begin(kHigh), std::end(kHigh), c) != std::end(kHigh);
  };
  for (unsigned number : {1u, 25u, 49u, 65u, 78u}) {
    SCOPED_TRACE(number);
    Record r = Find(number);
    std::uint32_t count = r.U32(kMetricKerningCountOffset);
    EXPECT_GT(count, 1000u);
    std::size_t at = r.U32(kMetricKerningOffsetOffset);
    std::uint32_t previous = 0;
    for (std::uint32_t i = 0; i < count; ++i, at += kMetricKerningPairSize) {
      char16_t first = static_cast<char16_t>(r.U16(at));
      char16_t second = static_cast<char16_t>(r.U16(at + 2));
      ASSERT_TRUE(inCodePage(first) && inCodePage(second)) << +first << " " << +second;
      std::uint32_t key = static_cast<std::uint32_t>(first) << 16 | second;
      ASSERT_GT(key, previous);
      previous = key;
      ASSERT_NE(r.I16(at + 4), 0);
    }
  }
}

// East Asian records: one-byte codes half the em, double-byte codes the full em,
// the font box from -120 to 880, no kerning pairs.
TEST(FontMetricRecords, EastAsianRecords) {
  struct Case {
    unsigned record;
    unsigned charSet;
    const char16_t* face;
  };
  const Case cases[] = {
      {117, 128, u"リュウミンL-KL"},
      {2117, 128, u"@リュウミンL-KL"},
      {200, 136, u"細黑體"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    Record r = Find(c.record);
    std::size_t b = r.Block();
    for (unsigned code = 0; code < 256; ++code) ASSERT_EQ(r.Width(code), 500u) << code;
    EXPECT_EQ(r.U8(b + kMetricsCharSetOffset), c.charSet);
    EXPECT_EQ(r.BlockName(kMetricsFaceNameOffset), c.face);
    EXPECT_NE(r.U32(b + kMetricsInfoOffset) & FM_INFO_DBCS_FIXED_PITCH, 0u);
    EXPECT_EQ(r.U32(b + kMetricsInfoOffset) & FM_INFO_CONSTANT_WIDTH, 0u);
    EXPECT_EQ(r.I16(b + kMetricsAverageWidthOffset), 500);
    EXPECT_EQ(r.I16(b + kMetricsMaxIncrementOffset), 1000);
    EXPECT_EQ(r.I32(b + kMetricsFontBoxOffset), 0);
    EXPECT_EQ(r.I32(b + kMetricsFontBoxOffset + 4), 880);
    EXPECT_EQ(r.I32(b + kMetricsFontBoxOffset + 8), 1000);
    EXPECT_EQ(r.I32(b + kMetricsFontBoxOffset + 12), -120);
    EXPECT_EQ(r.U32(kMetricKerningCountOffset), 0u);
  }
  EXPECT_STREQ(reinterpret_cast<const char*>(Find(117).bytes + kMetricFontNameOffset),
               "Ryumin-Light-RKSJ-H");
}

}  // namespace
