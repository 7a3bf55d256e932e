// Download slots, the font's size and download name, and the glyph map.
#include "render/text/download_slots.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/core/device_context.h"
#include "render/core/output_channel.h"
#include "render/text/download_list.h"

namespace render {

namespace {

// Character sets whose fonts keep their whole glyph list.
constexpr BYTE kTwoByteCharsets[] = {128, 129, 134, 136};  // Shift-JIS, Hangul, GB2312, Big5

// The smallest r with r * r >= x * x + y * y.
std::uint32_t Length(std::int64_t x, std::int64_t y) {
  // Each square is below 2^62, so their sum fits.
  std::uint64_t square = static_cast<std::uint64_t>(x * x) + static_cast<std::uint64_t>(y * y);
  // The square root taken in double can be off by one for large sums. The two loops that follow
  // move r to the exact ceiling: for x = y = 1 the sum is 2, the root 1.41 truncates to 1, and r
  // becomes 2; for 3 and 4, r = 5.
  auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(square)));
  while (r * r < square) ++r;
  while (r > 0 && (r - 1) * (r - 1) >= square) --r;
  // The result is clamped to 0x7FFFFFFF.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(r, 0x7FFFFFFF));
}

DownloadSlot* SlotAt(DeviceContext& dc, ULONG i) {
  // The slots lie in one byte array at a stride of kDownloadSlotSize. Every caller in this file
  // keeps i below downloadSlotCount.
  return reinterpret_cast<DownloadSlot*>(dc.downloadSlots + i * kDownloadSlotSize);
}

// Bit i is bit i % 8 of byte i / 8, counted from the lowest bit. For example, i = 10 is bit 2 of
// byte 1.
bool Bit(const unsigned char* map, ULONG i) { return (map[i / 8] >> (i % 8)) & 1; }
void SetBit(unsigned char* map, ULONG i) {
  map[i / 8] = static_cast<unsigned char>(map[i / 8] | (1u << (i % 8)));
}

}  // namespace

HGLYPH GlyphList::operator[](ULONG i) const {
  std::uint32_t v = 0;
  // An index past the count reads as 0. Entries are copied out byte-wise because they sit at any
  // alignment after the 4-byte count.
  if (i < count) std::memcpy(&v, entries + 4 * static_cast<std::size_t>(i), 4);
  return v;
}

GlyphList ReadGlyphList(const void* in, ULONG cjIn, ULONG limit) {
  GlyphList list;
  if (in == nullptr || cjIn < 4) return list;
  std::uint32_t count = 0;
  std::memcpy(&count, in, 4);
  list.entries = static_cast<const unsigned char*>(in) + 4;
  // The count is the smallest of the stored count, the whole entries the buffer holds, and the
  // limit. For example, cjIn = 20 with a stored count of 10 gives 4 entries; a null buffer or one
  // under 4 bytes gives an empty list.
  list.count = std::min<ULONG>({count, (cjIn - 4) / 4, limit});
  return list;
}

std::uint32_t FontSizeOf(std::uint32_t emFix, int dpi) {
  if (dpi <= 0) return 0;
  // emFix is in 28.4 fixed point, so shifting by 4 gives 1/256 pixels; times 72/dpi, rounded,
  // gives points in 1/256. For example, 100 px is 1600, then 25600, and at 600 dpi the result is
  // 3072, which is 12 points.
  std::uint64_t pixels256 = static_cast<std::uint64_t>(emFix) << 4;
  auto d = static_cast<std::uint64_t>(dpi);
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>((pixels256 * 72 + d / 2) / d, 0x7FFFFFFF));
}

bool DescribeFont(const DeviceContext& dc, FONTOBJ* fo, DownloadFont* font) {
  // Device fonts and a null font object yield no description.
  if (fo == nullptr || (fo->flFontType & FO_TYPE_DEVICE)) return false;
  font->fo = fo;
  font->metrics = FONTOBJ_pifi(fo);
  font->transform = FONTOBJ_pxoGetXform(fo);
  // Without units per em there is no em to measure and no font matrix to write.
  if (font->metrics == nullptr || font->transform == nullptr) return false;
  if (font->metrics->fwdUnitsPerEm <= 0) return false;
  if (XFORMOBJ_iGetXform(font->transform, &font->matrix) == DDI_ERROR) return false;
  font->trueType = (fo->flFontType & FO_TYPE_TRUETYPE) != 0;
  // The em vector (0, unitsPerEm) is mapped to device space, and its length is the em size in 28.4
  // fixed point.
  POINTL em{0, font->metrics->fwdUnitsPerEm};
  POINTFIX device{};
  if (!XFORMOBJ_bApplyXform(font->transform, XF_LTOFX, 1, &em, &device)) return false;
  font->emFix = Length(device.x, device.y);
  font->fontSize = FontSizeOf(font->emFix, dc.dpi);
  // The "1" form is kept for TrueType fonts large enough to be worth their
  // outlines under the name of the TrueType file.
  std::int64_t pixels = static_cast<std::int64_t>(dc.dpi) * (font->fontSize >> 8) / 72;
  // The em is found in device pixels from whole points. For example, 3072 >> 8 = 12 points at 600
  // dpi gives 100 pixels, which is over 74, so a TrueType font takes the "1" form.
  font->nameFormOne = font->trueType && pixels > 74;
  BYTE charset = font->metrics->jWinCharSet;
  bool twoByte = std::find(std::begin(kTwoByteCharsets), std::end(kTwoByteCharsets), charset) !=
                 std::end(kTwoByteCharsets);
  // Fonts in the listed two-byte character sets get the large glyph limit; all others get the
  // small one.
  font->glyphLimit = twoByte ? kLargeFontGlyphs : kSmallFontGlyphs;
  MakeDownloadName(*font, font->name, sizeof font->name);
  return true;
}

void MakeDownloadName(const DownloadFont& font, char* name, std::size_t size) {
  name[0] = 0;
  if (font.nameFormOne) {
    // Only the italic simulation bit changes a "1" name, by an appended "I". Other fonts are named
    // by iUniq alone.
    bool italic = (font.fo->flFontType & FO_SIM_ITALIC) != 0;
    FormatInto(name, size, "MSTT11%x%s",
               {static_cast<std::uint32_t>(font.fo->iTTUniq), italic ? "I" : ""});
  } else {
    FormatInto(name, size, "MSTT33%x", {static_cast<std::uint32_t>(font.fo->iUniq)});
  }
}

DownloadSlot* FindSlot(DeviceContext& dc, const DownloadFont& font) {
  // Without a slot table, nothing is found.
  if (dc.downloadSlots == nullptr) return nullptr;
  const FONTOBJ& fo = *font.fo;
  for (ULONG i = 0; i < dc.downloadSlotCount; ++i) {
    DownloadSlot* slot = SlotAt(dc, i);
    if (!slot->used) continue;
    // kSlotNotTrueType keeps TrueType slots and other slots from ever matching each other.
    if (font.trueType) {
      // One Type 1 font serves every size of a TrueType face.
      if (!(slot->flags & kSlotNotTrueType) && slot->iTTUniq == fo.iTTUniq &&
          slot->iFace == fo.iFace &&
          (slot->flags & FO_SIM_ITALIC) == (fo.flFontType & FO_SIM_ITALIC)) {
        return slot;
      }
    } else if ((slot->flags & kSlotNotTrueType) && slot->iUniq == fo.iUniq) {
      return slot;
    }
  }
  return nullptr;
}

// This returns the first unused slot, or null when every slot is in use, so the caller must handle
// that null.
DownloadSlot* TakeSlot(DeviceContext& dc) {
  if (dc.downloadSlots == nullptr) return nullptr;
  for (ULONG i = 0; i < dc.downloadSlotCount; ++i) {
    DownloadSlot* slot = SlotAt(dc, i);
    if (!slot->used) return slot;
  }
  return nullptr;
}

bool FillSlot(DeviceContext& dc, DownloadSlot& slot, const DownloadFont& font,
              const GlyphList& glyphs) {
  // Zeroing clears the sent bits, handles and used flag before anything is filled.
  std::memset(&slot, 0, sizeof slot);
  slot.glyphCount = glyphs.count;
  // This must follow the glyphCount assignment, because IsLargeFont reads it. Groups are rounded
  // up, so kGlyphGroup + 1 glyphs take two groups.
  if (IsLargeFont(slot)) {
    ULONG groups = (glyphs.count + kGlyphGroup - 1) / kGlyphGroup;
    slot.groups =
        static_cast<GlyphGroup*>(HeapAlloc(dc.heap, HEAP_ZERO_MEMORY, groups * sizeof(GlyphGroup)));
    if (slot.groups == nullptr) {
      // On failure the slot stays unused with no glyphs, so TakeSlot can still offer it.
      slot.glyphCount = 0;
      return false;
    }
  }
  slot.iUniq = font.fo->iUniq;
  slot.iTTUniq = font.fo->iTTUniq;
  slot.iFace = font.fo->iFace;
  // FindSlot compares the FO_SIM_ITALIC part of these simulation bits.
  slot.flags = (font.trueType ? 0 : kSlotNotTrueType) | (font.fo->flFontType & kSlotSimulationBits);
  slot.fontSize = font.fontSize;
  std::memcpy(slot.name, font.name, sizeof slot.name);
  slot.name[sizeof slot.name - 1] = 0;
  // The glyph list itself: the font's handle of every character it was sent for.
  slot.handleCount = std::min<ULONG>(glyphs.count, kSmallFontGlyphs);
  for (ULONG i = 0; i < slot.handleCount; ++i) slot.handles[i] = glyphs[i];
  // used is set last, so a failed fill never leaves a half-filled slot in use.
  slot.used = 1;
  return true;
}

bool IsLargeFont(const DownloadSlot& slot) { return slot.glyphCount >= kGlyphGroup; }

// A glyph counts as sent only if both its bit and its stored handle match. A different glyph at
// the same index reads as not sent.
bool GlyphSent(const DownloadSlot& slot, ULONG index, HGLYPH hg) {
  if (index >= slot.glyphCount) return false;
  if (slot.groups) {
    const GlyphGroup& g = slot.groups[index / kGlyphGroup];
    return Bit(g.sent, index % kGlyphGroup) && g.handles[index % kGlyphGroup] == hg;
  }
  return index < kSmallFontGlyphs && Bit(slot.sent, index) && slot.handles[index] == hg;
}

// An index outside the slot is ignored without a change.
void MarkGlyphSent(DownloadSlot& slot, ULONG index, HGLYPH hg) {
  if (index >= slot.glyphCount) return;
  if (slot.groups) {
    GlyphGroup& g = slot.groups[index / kGlyphGroup];
    SetBit(g.sent, index % kGlyphGroup);
    g.handles[index % kGlyphGroup] = hg;
  } else if (index < kSmallFontGlyphs) {
    SetBit(slot.sent, index);
    slot.handles[index] = hg;
  }
}

bool GroupMade(const DownloadSlot& slot, ULONG group) {
  // A font without groups has only group 0, which always reads as made.
  if (slot.groups == nullptr) return group == 0;
  return group * kGlyphGroup < slot.glyphCount && slot.groups[group].made != 0;
}

// This does nothing for fonts without groups or for groups past the glyph count.
void MarkGroupMade(DownloadSlot& slot, ULONG group) {
  if (slot.groups && group * kGlyphGroup < slot.glyphCount) slot.groups[group].made = 1;
}

bool RecordDownloadedName(DeviceContext& dc, const char* name) {
  // Walking by link pointer lets a new name go at the tail, with no special case for an empty
  // list.
  auto** link = reinterpret_cast<DownloadedName**>(&dc.downloadedNames);
  for (; *link; link = &(*link)->next) {
    // A name already recorded returns true and adds nothing.
    if (std::strcmp((*link)->name, name) == 0) return true;
  }
  std::size_t length = std::strlen(name);
  // GPTR memory is zero-filled, so the new entry's next link starts null.
  auto* entry = static_cast<DownloadedName*>(GlobalAlloc(GPTR, sizeof(DownloadedName) + length));
  if (entry == nullptr) return false;
  // The copy includes the terminating zero.
  std::memcpy(entry->name, name, length + 1);
  *link = entry;
  return true;
}

}  // namespace render
