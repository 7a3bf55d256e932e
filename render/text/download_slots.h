// The fonts a device context has downloaded: one 1,144-byte slot per font, with
// its identity, its download name, its glyph list and the map of glyphs sent,
// and what a download request knows of its font (size, type, name).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/engine/ddi.h"
#include "platform/platform.h"

namespace render {

struct DeviceContext;

inline constexpr std::size_t kDownloadSlotSize = 1144;
// Download names are "MSTT", two digits and an identity: never near this.
inline constexpr std::size_t kDownloadNameSize = 44;
// Fonts of the one-byte character sets keep at most this many glyphs; the
// two-byte sets (Shift-JIS, Hangul, GB2312, Big5) keep their whole list, up to
// the largest glyph index there is.
inline constexpr ULONG kSmallFontGlyphs = 255;
inline constexpr ULONG kLargeFontGlyphs = 65536;
// Fonts of this many glyphs or more are sent in groups of 256, each a font of
// its own made from the downloaded one.
inline constexpr ULONG kGlyphGroup = 256;

// Slot flags: the font is not a TrueType font (a Type 3 font of glyph images);
// the font object's simulation bits.
inline constexpr std::uint32_t kSlotNotTrueType = 0x1;
inline constexpr std::uint32_t kSlotSimulationBits = FO_SIM_BOLD | FO_SIM_ITALIC;

// The sent glyphs of one group of 256 and the handles they were sent for; made
// is set once the group's font exists in the printer.
struct GlyphGroup {
  unsigned char sent[kGlyphGroup / 8];
  HGLYPH handles[kGlyphGroup];
  std::uint32_t made;
};

// One downloaded font. A font of fewer than 256 glyphs keeps its glyph map in
// the slot; a larger one in `groups` (the device context's heap, one per group).
struct DownloadSlot {
  std::uint32_t used;
  std::uint32_t iUniq;
  std::uint64_t iTTUniq;
  std::uint32_t iFace;
  std::uint32_t flags;
  std::uint32_t fontSize;    // points, 24.8
  std::uint32_t glyphCount;  // entries of the glyph list; 0: none was given
  char name[kDownloadNameSize];
  std::uint32_t handleCount;  // handles kept in `handles`
  GlyphGroup* groups;
  unsigned char sent[(kSmallFontGlyphs + 7) / 8];
  HGLYPH handles[kSmallFontGlyphs];
};
static_assert(sizeof(DownloadSlot) <= kDownloadSlotSize);

// The glyph list of a download request as the application gave it: a 32-bit
// count, then that many 32-bit glyph handles, the one of character code i at
// index i; index 0 holds the font's default glyph, and an entry equal to it
// names no glyph of its own. Only what lies within the input is read.
struct GlyphList {
  const unsigned char* entries = nullptr;
  ULONG count = 0;
  HGLYPH operator[](ULONG i) const;
};
// The list of the input, cut to the input's size and to `limit` entries.
GlyphList ReadGlyphList(const void* in, ULONG cjIn, ULONG limit);

// What a request knows of its font.
struct DownloadFont {
  FONTOBJ* fo = nullptr;
  IFIMETRICS* metrics = nullptr;
  XFORMOBJ* transform = nullptr;
  XFORML matrix{};
  bool trueType = false;
  std::uint32_t emFix = 0;     // length of the em in device space, 28.4
  std::uint32_t fontSize = 0;  // points, 24.8
  bool nameFormOne = false;
  char name[kDownloadNameSize] = {};
  // The glyph list the font keeps: 255 entries, or the whole list for the
  // two-byte character sets.
  ULONG glyphLimit = kSmallFontGlyphs;
};

// Reads the font object: its metrics and transform (false when either is
// missing, when the metrics give no units per em, or for a font of the
// printer's own), its size and name.
[[nodiscard]] bool DescribeFont(const DeviceContext& dc, FONTOBJ* fo, DownloadFont* font);
// The size in points (24.8) of an em `emFix` (28.4) long at `dpi`.
std::uint32_t FontSizeOf(std::uint32_t emFix, int dpi);
// The download name: "MSTT" and the form digit twice ("1" for a TrueType font
// over 74 pixels to the em, else "3"), then the TrueType identity (with "I" for
// a simulated italic) or the realisation identity in hexadecimal.
void MakeDownloadName(const DownloadFont& font, char* name, std::size_t size);

// The used slot of the font, or null.
DownloadSlot* FindSlot(DeviceContext& dc, const DownloadFont& font);
// The next free slot, or null when every slot is in use.
DownloadSlot* TakeSlot(DeviceContext& dc);
// Records the font and its glyph list in a free slot (a large font's glyph map
// comes from the heap). False, and the slot stays free, without memory.
[[nodiscard]] bool FillSlot(DeviceContext& dc, DownloadSlot& slot, const DownloadFont& font,
                            const GlyphList& glyphs);

bool IsLargeFont(const DownloadSlot& slot);
// Whether glyph `index` was sent with handle `hg`, and marking it so.
bool GlyphSent(const DownloadSlot& slot, ULONG index, HGLYPH hg);
void MarkGlyphSent(DownloadSlot& slot, ULONG index, HGLYPH hg);
// Whether the font of a group exists in the printer, and marking it so.
bool GroupMade(const DownloadSlot& slot, ULONG group);
void MarkGroupMade(DownloadSlot& slot, ULONG group);

// Adds a name to the job's list of downloaded names (once); false without memory.
bool RecordDownloadedName(DeviceContext& dc, const char* name);

}  // namespace render
