// Builds the type-258 records from the face-name table and the metric data.
#include "resources/font_metric_records.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine_objects.h"
#include "resources/font_face_names.h"
#include "resources/font_metric_data.h"

namespace resources {

// The metrics block is the engine's own record, member for member.
static_assert(kMetricsFamilyNameOffset == offsetof(IFIMETRICS, dpwszFamilyName));
// Each assert pins a header offset to the member of the engine's IFIMETRICS it stands for, so a
// layout that drifts from the engine's record stops the build instead of producing records with
// misplaced members.
static_assert(kMetricsStyleNameOffset == offsetof(IFIMETRICS, dpwszStyleName));
static_assert(kMetricsFaceNameOffset == offsetof(IFIMETRICS, dpwszFaceName));
static_assert(kMetricsUniqueNameOffset == offsetof(IFIMETRICS, dpwszUniqueName));
static_assert(kMetricsItalicAngleOffset == offsetof(IFIMETRICS, lItalicAngle));
static_assert(kMetricsCharSetOffset == offsetof(IFIMETRICS, jWinCharSet));
static_assert(kMetricsPitchAndFamilyOffset == offsetof(IFIMETRICS, jWinPitchAndFamily));
static_assert(kMetricsWeightOffset == offsetof(IFIMETRICS, usWinWeight));
static_assert(kMetricsInfoOffset == offsetof(IFIMETRICS, flInfo));
static_assert(kMetricsSelectionOffset == offsetof(IFIMETRICS, fsSelection));
static_assert(kMetricsUnitsPerEmOffset == offsetof(IFIMETRICS, fwdUnitsPerEm));
static_assert(kMetricsWinAscenderOffset == offsetof(IFIMETRICS, fwdWinAscender));
static_assert(kMetricsAverageWidthOffset == offsetof(IFIMETRICS, fwdAveCharWidth));
static_assert(kMetricsMaxIncrementOffset == offsetof(IFIMETRICS, fwdMaxCharInc));
static_assert(kMetricsCapHeightOffset == offsetof(IFIMETRICS, fwdCapHeight));
static_assert(kMetricsSubscriptOffset == offsetof(IFIMETRICS, fwdSubscriptXSize));
static_assert(kMetricsUnderscoreSizeOffset == offsetof(IFIMETRICS, fwdUnderscoreSize));
static_assert(kMetricsUnderscorePositionOffset == offsetof(IFIMETRICS, fwdUnderscorePosition));
static_assert(kMetricsStrikeoutSizeOffset == offsetof(IFIMETRICS, fwdStrikeoutSize));
static_assert(kMetricsStrikeoutPositionOffset == offsetof(IFIMETRICS, fwdStrikeoutPosition));
static_assert(kMetricsFirstCharOffset == offsetof(IFIMETRICS, chFirstChar));
static_assert(kMetricsBaselineOffset == offsetof(IFIMETRICS, ptlBaseline));
static_assert(kMetricsFontBoxOffset == offsetof(IFIMETRICS, rclFontBox));
static_assert(kMetricsKerningPairsOffset == offsetof(IFIMETRICS, cKerningPairs));
// The block's fixed part is exactly the engine record, so the names that BuildRecord appends start
// at block + 192.
static_assert(kMetricsFixedSize == sizeof(IFIMETRICS));
// 26 extended metrics at 2 bytes each take 52 bytes (28 + 52 = 80), and 256 widths at 2 bytes take
// 512 (80 + 512 = 592), so the header pieces sit back to back with no gap.
static_assert(kMetricWidthsOffset == kMetricExtendedOffset + 2 * kEtmCount);
static_assert(kMetricFontNameOffset == kMetricWidthsOffset + 2 * 256);

namespace {

using Bytes = std::vector<unsigned char>;

// The Put helpers write little-endian into bytes that already exist; the caller must resize the
// vector first, because nothing here grows it.
void Put8(Bytes& b, std::size_t at, unsigned v) { b[at] = static_cast<unsigned char>(v); }
void Put16(Bytes& b, std::size_t at, int v) {
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(static_cast<unsigned>(v) >> 8);
}
// An int64 argument holds both negative members such as boxBottom and offsets up to the full
// 32-bit range; the shifts keep the low 32 bits as two's complement.
void Put32(Bytes& b, std::size_t at, std::int64_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
// Rounds n up to a multiple of `to`; for example RoundUp(598, 8) = 600 and RoundUp(600, 8) = 600.
std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// Appends a zero-terminated UTF-16 text and returns its offset from `base`.
std::uint32_t AppendWide(Bytes& b, std::size_t base, std::u16string_view text) {
  // The offset is taken before the text is appended and is made relative to `base`, so the metrics
  // block can address its own names; an empty text still adds its two zero bytes.
  std::size_t at = b.size();
  for (char16_t c : text) {
    b.push_back(static_cast<unsigned char>(c));
    b.push_back(static_cast<unsigned char>(c >> 8));
  }
  b.push_back(0);
  b.push_back(0);
  return static_cast<std::uint32_t>(at - base);
}

// Characters of the codes 0x80-0x9F of code page 1252; 0 where it has none.
// clang-format off
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
// clang-format on

char16_t Cp1252ToUnicode(unsigned code) {
  // Codes below 0x80 and from 0xA0 to 0xFF keep their value; 0x80-0x9F go through the table, so
  // codes it has no character for come out as 0.
  return code >= 0x80 && code < 0xA0 ? kCp1252High[code - 0x80] : static_cast<char16_t>(code);
}

// Any character outside the alphabet gives -1, which DecodeKerning takes as the end of the data.
int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

struct KerningPair {
  char16_t first;
  char16_t second;
  int adjustment;
};

// The face's kerning pairs as characters, sorted by first, then second character.
// Decoding stops at the end of the digits or at a digit outside the alphabet.
std::vector<KerningPair> DecodeKerning(const MetricFace& face) {
  std::vector<KerningPair> pairs;
  // A face without kerning yields an empty list; kerningCount is only used to reserve, never to
  // bound the walk.
  if (face.kerningCounts == nullptr || face.kerning == nullptr) return pairs;
  pairs.reserve(face.kerningCount);
  const char* p = face.kerning;
  // The walk visits the first codes in order and reads three digits for each pair counted against
  // that code, so the counts and the digit text must agree.
  for (unsigned first = 0; first < 256; ++first) {
    for (unsigned n = 0; n < face.kerningCounts[first]; ++n, p += 3) {
      int d[3];
      for (int i = 0; i < 3; ++i) {
        // The string's terminating zero is treated like a bad digit, so a text shorter than the
        // counts stops the decode instead of reading past its end.
        d[i] = p[i] == 0 ? -1 : Base64Digit(p[i]);
        if (d[i] < 0) return pairs;
      }
      // The three digits form an 18-bit value. For example, 66992 = (0x41 << 10) | 432 gives the
      // second code 0x41 and an adjustment of 432 - 512 = -80.
      unsigned value = static_cast<unsigned>(d[0] << 12 | d[1] << 6 | d[2]);
      pairs.push_back({Cp1252ToUnicode(first), Cp1252ToUnicode(value >> 10),
                       static_cast<int>(value & 0x3FF) - kKerningBias});
    }
  }
  // The sort is needed because mapping codes 0x80-0x9F to Unicode breaks the code order: 0x80
  // becomes 0x20AC and sorts after 0xFF, and unmapped codes become 0 and move to the front.
  std::sort(pairs.begin(), pairs.end(), [](const KerningPair& a, const KerningPair& b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });
  return pairs;
}

// Sub- and superscripts: 60 % of the em, raised 350 or lowered 75.
constexpr int kScriptSize = 600;
constexpr int kSuperscriptRise = 350;
constexpr int kSubscriptDrop = 75;

// Extended text metrics. Offsets of the underline, its doubled form and the
// strike-out run to the top of their bars, downward for the underlines and
// upward for the strike-out.
std::array<int, kEtmCount> ExtendedMetrics(const MetricFace& f, std::size_t kerningPairs) {
  // Each double-underline bar gets half the thickness, rounded up (50 gives 25, 51 gives 26), and
  // never less than 1.
  int half = (f.underlineThickness + 1) / 2;
  // The top of the bar is its centre plus half the thickness; negating that gives a downward
  // offset. For example, position -100 and thickness 50 give -(-100 + 25) = 75.
  int underline = -(f.underlinePosition + f.underlineThickness / 2);
  std::array<int, kEtmCount> e{};
  // The first value is the byte size of the whole set: 26 values × 2 = 52.
  e[kEtmSize] = static_cast<int>(2 * kEtmCount);
  e[kEtmPointSize] = 240;  // 12 points in twentieths
  e[kEtmMasterHeight] = 1000;
  e[kEtmMinScale] = 3;
  e[kEtmMaxScale] = 1000;
  e[kEtmMasterUnits] = 1000;
  e[kEtmCapHeight] = f.capHeight;
  e[kEtmXHeight] = f.xHeight;
  e[kEtmLowerCaseAscent] = f.ascender;
  e[kEtmLowerCaseDescent] = -f.descender;
  e[kEtmSlant] = f.italicAngle;
  e[kEtmSuperScript] = -kSuperscriptRise;
  e[kEtmSubScript] = kSubscriptDrop;
  e[kEtmSuperScriptSize] = kScriptSize;
  e[kEtmSubScriptSize] = kScriptSize;
  e[kEtmUnderlineOffset] = underline;
  e[kEtmUnderlineWidth] = f.underlineThickness;
  e[kEtmDoubleUpperUnderlineOffset] = underline;
  // The lower bar of the double underline starts one full thickness below the upper bar.
  e[kEtmDoubleLowerUnderlineOffset] = underline + f.underlineThickness;
  e[kEtmDoubleUpperUnderlineWidth] = std::max(half, 1);
  e[kEtmDoubleLowerUnderlineWidth] = std::max(half, 1);
  // Half of the x-height plus half of the thickness reaches the top of a bar centred midway up the
  // x-height; for example, x-height 500 and thickness 50 give 275.
  e[kEtmStrikeOutOffset] = (f.xHeight + f.underlineThickness) / 2;
  e[kEtmStrikeOutWidth] = f.underlineThickness;
  // The pair count is clamped so that it fits the signed 16-bit slot.
  e[kEtmKernPairs] = static_cast<int>(std::min<std::size_t>(kerningPairs, 0x7FFF));
  return e;
}

// The members of the metrics block at `block`; its names are already in place.
void PutMetricsBlock(Bytes& b, std::size_t block, const MetricRecordSource& r, const MetricFace& f,
                     std::size_t kerningPairs) {
  Put32(b, block + kMetricsItalicAngleOffset, f.italicAngle);
  Put8(b, block + kMetricsCharSetOffset, r.charSet);
  Put8(b, block + kMetricsPitchAndFamilyOffset, r.pitchAndFamily);
  Put16(b, block + kMetricsWeightOffset, r.weight);
  std::uint32_t info = 0;
  // A double-byte record is flagged as DBCS fixed pitch and never as constant width, even when its
  // face is fixed pitch.
  if (f.fixedPitch && !r.doubleByte) info |= FM_INFO_CONSTANT_WIDTH;
  if (r.doubleByte) info |= FM_INFO_DBCS_FIXED_PITCH;
  Put32(b, block + kMetricsInfoOffset, info);
  unsigned selection = r.italic ? FM_SEL_ITALIC : 0;
  // A weight of 600 or more counts as bold; a record that is neither italic nor bold is marked
  // regular.
  if (r.weight >= 600) selection |= FM_SEL_BOLD;
  if (selection == 0) selection = FM_SEL_REGULAR;
  Put16(b, block + kMetricsSelectionOffset, static_cast<int>(selection));
  Put16(b, block + kMetricsUnitsPerEmOffset, 1000);

  // Ascenders and descenders: the windows ones span the font box, the others the
  // lower-case letters, with the rest of the box as line gap.
  int gap = std::max(0, (f.boxTop - f.boxBottom) - (f.ascender - f.descender));
  // The order follows the engine's members from the windows ascender to the strike-out position:
  // the windows pair, the typographic ascender, descender and gap twice, the average and maximum
  // widths, the cap height and x-height, then the subscript and superscript sizes and offsets,
  // then the underscore and strike-out.
  const int vertical[] = {f.boxTop,
                          -f.boxBottom,
                          f.ascender,
                          f.descender,
                          gap,
                          f.ascender,
                          f.descender,
                          gap,
                          f.averageWidth,
                          f.maximumWidth,
                          f.capHeight,
                          f.xHeight,
                          kScriptSize,
                          kScriptSize,
                          0,
                          kSubscriptDrop,
                          kScriptSize,
                          kScriptSize,
                          0,
                          kSuperscriptRise,
                          f.underlineThickness,
                          f.underlinePosition,
                          f.underlineThickness,
                          f.xHeight / 2};
  // The 24 values of 2 bytes fill exactly 60..107, so adding or dropping an entry breaks the
  // build.
  static_assert(kMetricsWinAscenderOffset + 2 * std::size(vertical) == kMetricsFirstCharOffset);
  for (std::size_t i = 0; i < std::size(vertical); ++i) {
    Put16(b, block + kMetricsWinAscenderOffset + 2 * i, vertical[i]);
  }

  // First, last, default and break characters: the space stands in for codes
  // without a glyph and breaks words. The symbol faces' codes sit in the
  // private-use page at 0xF000.
  std::size_t at = block + kMetricsFirstCharOffset;
  // One-byte characters: first 0x20, last 0xFF, then the default and break characters, both the
  // space.
  Put8(b, at, 0x20);
  Put8(b, at + 1, 0xFF);
  Put8(b, at + 2, 0x20);
  Put8(b, at + 3, 0x20);
  char16_t page = f.symbolEncoding ? 0xF000 : 0;
  // The non-symbol, single-byte limit 0x2122 is the highest character in kCp1252High.
  char16_t last = f.symbolEncoding ? 0xF0FF : r.doubleByte ? 0xFFE5 : 0x2122;
  Put16(b, at + 4, page | 0x20);
  Put16(b, at + 6, last);
  Put16(b, at + 8, page | 0x20);
  Put16(b, at + 10, page | 0x20);

  // Baseline along x, square aspect, caret along the slant (a unit of 1000).
  double slant = -f.italicAngle / 10.0 * std::numbers::pi / 180.0;
  // These are three (x, y) pairs: the baseline (1, 0), the aspect (1, 1) and the caret.
  const std::int64_t vectors[] = {
      1, 0, 1, 1, std::lround(1000 * std::sin(slant)), std::lround(1000 * std::cos(slant))};
  for (std::size_t i = 0; i < std::size(vectors); ++i) {
    Put32(b, block + kMetricsBaselineOffset + 4 * i, vectors[i]);
  }
  Put32(b, block + kMetricsFontBoxOffset, f.boxLeft);
  Put32(b, block + kMetricsFontBoxOffset + 4, f.boxTop);
  Put32(b, block + kMetricsFontBoxOffset + 8, f.boxRight);
  Put32(b, block + kMetricsFontBoxOffset + 12, f.boxBottom);
  // Unlike the extended-metrics slot, this 32-bit count is written unclamped.
  Put32(b, block + kMetricsKerningPairsOffset, static_cast<std::int64_t>(kerningPairs));
}

std::u16string Widen(std::string_view text) { return {text.begin(), text.end()}; }

// The order matters: the header, extended metrics and widths go in at fixed offsets, then the name
// at 592, the aligned block and its names, and the kerning pairs last, with the total size written
// at the end.
Bytes BuildRecord(const FontFaceName& font, const MetricRecordSource& r, const MetricFace& f) {
  std::vector<KerningPair> kerning = DecodeKerning(f);
  // The buffer is zero-filled up to 592, so the header members not written here (the flags,
  // orientation and kern tracks) stay 0.
  Bytes b(kMetricFontNameOffset, 0);
  Put16(b, kMetricVersionOffset, 1);
  Put32(b, kMetricNameOffsetOffset, kMetricFontNameOffset);
  std::array<int, kEtmCount> extended = ExtendedMetrics(f, kerning.size());
  for (std::size_t i = 0; i < kEtmCount; ++i) {
    Put16(b, kMetricExtendedOffset + 2 * i, extended[i]);
  }
  // The widths table is read as 256 entries.
  for (std::size_t i = 0; i < 256; ++i) Put16(b, kMetricWidthsOffset + 2 * i, f.widths[i]);
  std::string_view name = font.fontName;
  b.insert(b.end(), name.begin(), name.end());
  b.push_back(0);

  // The block holds 32-bit members and ends in a pointer-sized one: 8-aligned.
  std::size_t block = RoundUp(b.size(), 8);
  b.resize(block + kMetricsFixedSize, 0);
  Put32(b, kMetricBlockOffsetOffset, static_cast<std::int64_t>(block));
  // Each append grows b after the fixed block, and the offset it returns is stored relative to the
  // block. The family and face names both use faceName.
  Put32(b, block + kMetricsFamilyNameOffset, AppendWide(b, block, font.faceName));
  Put32(b, block + kMetricsStyleNameOffset, AppendWide(b, block, u""));
  Put32(b, block + kMetricsFaceNameOffset, AppendWide(b, block, font.faceName));
  // Widen turns each byte of the font name into one UTF-16 unit unchanged.
  Put32(b, block + kMetricsUniqueNameOffset, AppendWide(b, block, Widen(name)));
  // The padding keeps the block's size, and the kerning pairs that follow, 4-aligned.
  b.resize(RoundUp(b.size(), 4), 0);
  // cjThis covers the block's fixed part, its names and the padding.
  Put32(b, block + kMetricsSizeOffset, static_cast<std::int64_t>(b.size() - block));
  // This call must come after the resizes above, because the Put helpers only write into bytes
  // that already exist.
  PutMetricsBlock(b, block, r, f, kerning.size());

  std::size_t pairs = b.size();
  Put32(b, kMetricKerningCountOffset, static_cast<std::int64_t>(kerning.size()));
  Put32(b, kMetricKerningOffsetOffset, static_cast<std::int64_t>(pairs));
  // The extra pair left zeroed ends the list.
  b.resize(pairs + (kerning.size() + 1) * kMetricKerningPairSize, 0);  // zeros end the list
  for (const KerningPair& k : kerning) {
    Put16(b, pairs, k.first);
    Put16(b, pairs + 2, k.second);
    // A negative adjustment is stored as a 16-bit two's complement.
    Put16(b, pairs + 4, k.adjustment);
    pairs += kMetricKerningPairSize;
  }
  Put32(b, kMetricSizeOffset, static_cast<std::int64_t>(b.size()));
  return b;
}

// This is a linear search. It returns null when the number has no row or when the row's face index
// is outside kMetricFaces.
const MetricRecordSource* FindSource(WORD number) {
  const MetricRecordSource* end = kMetricRecordSources + kMetricRecordSourceCount;
  const MetricRecordSource* it =
      std::find_if(kMetricRecordSources, end,
                   [number](const MetricRecordSource& s) { return s.number == number; });
  return it == end || it->face >= kMetricFaceCount ? nullptr : it;
}

struct Records {
  std::vector<Bytes> data;
  std::vector<QX_RESOURCE> table;
  // Reserving for every name means data never reallocates during the loop, so the pointers stored
  // in table stay bound to the record buffers.
  Records() {
    data.reserve(kFontFaceNameCount);
    table.reserve(kFontFaceNameCount);
    // The output follows the order of kFontFaceNames; each entry carries type 258, the metric
    // number, and the record's bytes and length.
    for (const FontFaceName& font : kFontFaceNames) {
      const MetricRecordSource* source = FindSource(font.number);
      if (source == nullptr) continue;  // a record without metrics is left out
      data.push_back(BuildRecord(font, *source, kMetricFaces[source->face]));
      table.push_back({kFontMetricResourceType, font.number, data.back().data(),
                       static_cast<DWORD>(data.back().size())});
    }
  }
};

}  // namespace

std::span<const QX_RESOURCE> FontMetricRecords() {
  // The function-local static is built once, on the first call, and the returned span stays valid
  // for the rest of the process.
  static const Records records;
  return records.table;
}

}  // namespace resources
