// The metric data the font metric records are built from: one row per metric
// face (the widths, kerning pairs and vertical metrics of one typeface, in
// thousandths of the em) and one row per record naming its face and the members
// that differ between records sharing a face. font_metric_data.cpp is generated
// by scripts/generate-font-metrics; the types here are what it fills.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/types.h"

namespace resources {

// A typeface's metrics. Vertical values are upward from the baseline (a
// descender and an underline below it are negative); the underline position is
// the centre of the bar.
struct MetricFace {
  const char* source;  // the font the numbers were taken from
  std::int16_t capHeight;
  std::int16_t xHeight;
  std::int16_t ascender;
  std::int16_t descender;
  std::int16_t underlinePosition;
  std::int16_t underlineThickness;
  std::int16_t italicAngle;  // tenths of a degree, negative for a face leaning right
  std::int16_t boxLeft;
  std::int16_t boxBottom;
  std::int16_t boxRight;
  std::int16_t boxTop;
  std::int16_t averageWidth;  // of the codes that have a glyph
  std::int16_t maximumWidth;
  bool fixedPitch;
  bool symbolEncoding;          // codes are the font's own, not code page 1252
  const std::uint16_t* widths;  // 256 advances of the one-byte codes
  // Kerning pairs of code-page-1252 codes, by first code: the number of pairs of
  // each first code, and then three base-64 digits a pair ("A" 0 ... "/" 63) of an
  // 18-bit value, the second code in its high 8 bits and the adjustment plus
  // kKerningBias in its low 10. Null without kerning pairs.
  const std::uint8_t* kerningCounts;
  const char* kerning;
  std::uint16_t kerningCount;
};

inline constexpr int kKerningBias = 512;

// What a record takes from its face, and what is its own.
struct MetricRecordSource {
  WORD number;
  std::uint8_t face;            // index into kMetricFaces
  std::uint8_t charSet;         // 0 Latin, 2 symbol, 128 Shift-JIS, 136 Big5
  std::uint8_t pitchAndFamily;  // bit 0 fixed pitch; 0x10 roman, 0x20 swiss, 0x50 decorative
  std::uint16_t weight;         // 100 (thin) to 900 (black)
  bool italic;
  bool doubleByte;  // one-byte codes half the em, double-byte codes the full em
};

extern const std::size_t kMetricFaceCount;
extern const MetricFace kMetricFaces[];
// One row per record, in ascending number; the same numbers as kFontFaceNames.
extern const std::size_t kMetricRecordSourceCount;
extern const MetricRecordSource kMetricRecordSources[];

}  // namespace resources
