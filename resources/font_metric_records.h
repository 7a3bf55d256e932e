// The font metric records a driver library carries as resources of type 258, one
// per metric number. A record starts with a fixed header (version, size, the
// offsets of the font name, of the metrics block and of the kerning pairs),
// followed by extended text metrics and 256 advance widths; the font name sits at
// byte 592, the metrics block (the engine's font-metrics layout, with its family,
// style, face and unique names as UTF-16 texts at offsets from the block) after
// it, and the kerning pairs last, ended by a pair of zeros. All values are in
// thousandths of the em. The numbers come from font_metric_data.cpp.
#pragma once

#include <cstddef>
#include <span>

#include "platform/modules/modules.h"

namespace resources {

inline constexpr WORD kFontMetricResourceType = 258;

// Header of a record.
inline constexpr std::size_t kMetricVersionOffset = 2;         // u16: 1
inline constexpr std::size_t kMetricSizeOffset = 4;            // u32: the record's size
inline constexpr std::size_t kMetricNameOffsetOffset = 8;      // u32: offset of the font name
inline constexpr std::size_t kMetricBlockOffsetOffset = 12;    // u32: offset of the metrics block
inline constexpr std::size_t kMetricKerningCountOffset = 16;   // u32: number of kerning pairs
inline constexpr std::size_t kMetricKerningOffsetOffset = 20;  // u32: offset of the kerning pairs
inline constexpr std::size_t kMetricFlagsOffset = 24;          // u32: 0
inline constexpr std::size_t kMetricExtendedOffset = 28;       // 26 x i16: extended text metrics
inline constexpr std::size_t kMetricWidthsOffset = 80;         // 256 x u16: advance widths
inline constexpr std::size_t kMetricFontNameOffset = 592;      // where the font name starts
inline constexpr std::size_t kMetricKerningPairSize = 6;       // u16 first, u16 second, i16

// Extended text metrics, as indexes of their 16-bit values.
enum MetricExtended : std::size_t {
  kEtmSize,
  kEtmPointSize,
  kEtmOrientation,
  kEtmMasterHeight,
  kEtmMinScale,
  kEtmMaxScale,
  kEtmMasterUnits,
  kEtmCapHeight,
  kEtmXHeight,
  kEtmLowerCaseAscent,
  kEtmLowerCaseDescent,
  kEtmSlant,
  kEtmSuperScript,
  kEtmSubScript,
  kEtmSuperScriptSize,
  kEtmSubScriptSize,
  kEtmUnderlineOffset,
  kEtmUnderlineWidth,
  kEtmDoubleUpperUnderlineOffset,
  kEtmDoubleLowerUnderlineOffset,
  kEtmDoubleUpperUnderlineWidth,
  kEtmDoubleLowerUnderlineWidth,
  kEtmStrikeOutOffset,
  kEtmStrikeOutWidth,
  kEtmKernPairs,
  kEtmKernTracks,
  kEtmCount
};

// Members of the metrics block, relative to the block; the engine's
// font-metrics layout, which font_metric_records.cpp checks against its record.
inline constexpr std::size_t kMetricsSizeOffset = 0;                  // u32 cjThis
inline constexpr std::size_t kMetricsFamilyNameOffset = 8;            // u32: offset of the name
inline constexpr std::size_t kMetricsStyleNameOffset = 12;            // u32
inline constexpr std::size_t kMetricsFaceNameOffset = 16;             // u32
inline constexpr std::size_t kMetricsUniqueNameOffset = 20;           // u32
inline constexpr std::size_t kMetricsItalicAngleOffset = 32;          // i32, tenths of a degree
inline constexpr std::size_t kMetricsCharSetOffset = 44;              // u8 jWinCharSet
inline constexpr std::size_t kMetricsPitchAndFamilyOffset = 45;       // u8
inline constexpr std::size_t kMetricsWeightOffset = 46;               // u16 usWinWeight
inline constexpr std::size_t kMetricsInfoOffset = 48;                 // u32 flInfo
inline constexpr std::size_t kMetricsSelectionOffset = 52;            // u16 fsSelection
inline constexpr std::size_t kMetricsUnitsPerEmOffset = 56;           // i16
inline constexpr std::size_t kMetricsWinAscenderOffset = 60;          // i16, then ten more
inline constexpr std::size_t kMetricsAverageWidthOffset = 76;         // i16
inline constexpr std::size_t kMetricsMaxIncrementOffset = 78;         // i16
inline constexpr std::size_t kMetricsCapHeightOffset = 80;            // i16, then the x-height
inline constexpr std::size_t kMetricsSubscriptOffset = 84;            // 8 x i16: sub, superscript
inline constexpr std::size_t kMetricsUnderscoreSizeOffset = 100;      // i16
inline constexpr std::size_t kMetricsUnderscorePositionOffset = 102;  // i16
inline constexpr std::size_t kMetricsStrikeoutSizeOffset = 104;       // i16
inline constexpr std::size_t kMetricsStrikeoutPositionOffset = 106;   // i16
inline constexpr std::size_t kMetricsFirstCharOffset = 108;           // 4 x u8, then 4 x u16
inline constexpr std::size_t kMetricsBaselineOffset = 120;            // 3 x (i32, i32)
inline constexpr std::size_t kMetricsFontBoxOffset = 144;       // i32 left, top, right, bottom
inline constexpr std::size_t kMetricsKerningPairsOffset = 164;  // u32 cKerningPairs
inline constexpr std::size_t kMetricsFixedSize = 192;           // the block before its names

// The records in ascending metric number, built on first use and kept for the
// life of the process.
std::span<const QX_RESOURCE> FontMetricRecords();

}  // namespace resources
