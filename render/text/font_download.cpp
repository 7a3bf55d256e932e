// The download escape: a font new to the printer is written whole with the
// glyphs of the request; a font sent before gets only the glyphs it lacks, in
// "%%BeginFont:" sections, one per group of 256 for the large fonts of the
// two-byte character sets.
#include "render/text/font_download.h"

#include <algorithm>

#include "render/core/device_context.h"

namespace render {

namespace {

// Whether glyph i of the request is one of its own: index 0 is the font's
// default glyph, and an entry equal to it names no glyph.
bool OwnGlyph(const GlyphList& glyphs, ULONG i) { return i > 0 && glyphs[i] != glyphs[0]; }

// The glyphs of one group that the font lacks.
bool GroupLacksGlyphs(const DownloadSlot& slot, const GlyphList& glyphs, ULONG group, ULONG end) {
  for (ULONG i = group * kGlyphGroup; i < end; ++i) {
    if (OwnGlyph(glyphs, i) && !GlyphSent(slot, i, glyphs[i])) return true;
  }
  return false;
}

// Opens a section adding glyphs to group `group` of the font (the font itself
// for a font of fewer than 256 glyphs; for a larger one the group's own font,
// made from the downloaded font the first time).
void OpenSection(DeviceContext& dc, EexecWriter& eexec, DownloadSlot& slot, ULONG group) {
  OutputChannel& out = dc.output;
  bool type1 = !(slot.flags & kSlotNotTrueType);
  const char* name = slot.name;
  if (!IsLargeFont(slot)) {
    if (type1) {
      WriteFormatted(out, "\n%%%%BeginFont: %s\ncurrentfile eexec\n", {name});
      eexec.Start();
      eexec.Formatted("/%s findfont dup /Private get begin /CharStrings get begin\n", {name});
    } else {
      WriteFormatted(out, "\n%%%%BeginFont:  %s\n/%s findfont begin\n", {name, name});
    }
    return;
  }
  WriteFormatted(out, "\n%%%%BeginFont:Base %s-%d\n", {name, group});
  if (!GroupMade(slot, group)) {
    WriteFormatted(out, "/%s-%d /%s DupFont\n", {name, group, name});
    MarkGroupMade(slot, group);
  }
  if (type1) {
    WriteText(out, "currentfile eexec\n");
    eexec.Start();
    eexec.Formatted("/%s-%d findfont dup /Private get begin /CharStrings get begin\n",
                    {name, group});
  } else {
    WriteFormatted(out, "/%s-%d findfont begin\n", {name, group});
  }
}

void CloseSection(DeviceContext& dc, EexecWriter& eexec, const DownloadSlot& slot) {
  if (slot.flags & kSlotNotTrueType) {
    WriteText(dc.output, "end\n%%EndFont\n");
    return;
  }
  eexec.Text("end end mark currentfile closefile\n");
  WriteEexecEnd(dc);
  WriteText(dc.output, "%%EndFont\n");
}

bool WriteGlyph(DeviceContext& dc, EexecWriter& eexec, const DownloadFont& font,
                const DownloadSlot& slot, ULONG index, HGLYPH hg, bool notdef) {
  if (slot.flags & kSlotNotTrueType) return WriteType3Glyph(dc, font, index, hg, notdef);
  return WriteType1Glyph(dc, eexec, font, index, hg, notdef);
}

// Adds the request's glyphs that the font lacks, group by group. The font
// keeps the glyph list it was first sent with: entries beyond it are left out.
bool AddGlyphs(DeviceContext& dc, const DownloadFont& font, DownloadSlot& slot,
               const GlyphList& glyphs) {
  EexecWriter eexec(dc.output);
  ULONG count = std::min<ULONG>(glyphs.count, slot.glyphCount);
  for (ULONG group = 0; group * kGlyphGroup < count; ++group) {
    ULONG end = std::min<ULONG>((group + 1) * kGlyphGroup, count);
    if (!GroupLacksGlyphs(slot, glyphs, group, end)) continue;
    OpenSection(dc, eexec, slot, group);
    for (ULONG i = group * kGlyphGroup; i < end; ++i) {
      if (!OwnGlyph(glyphs, i) || GlyphSent(slot, i, glyphs[i])) continue;
      if (WriteGlyph(dc, eexec, font, slot, i, glyphs[i], false)) MarkGlyphSent(slot, i, glyphs[i]);
    }
    CloseSection(dc, eexec, slot);
  }
  return !dc.output.failed;
}

// The glyphs of a new font: .notdef from the first entry, then every further
// glyph of the font's first 256 (the font itself; a large font's other groups
// follow as fonts of their own).
void WriteFirstGlyphs(DeviceContext& dc, EexecWriter& eexec, const DownloadFont& font,
                      DownloadSlot& slot, const GlyphList& glyphs) {
  bool type3 = (slot.flags & kSlotNotTrueType) != 0;
  if (glyphs.count == 0 || !WriteGlyph(dc, eexec, font, slot, 0, glyphs[0], true)) {
    if (type3) {
      WriteType3DefaultNotdef(dc);
    } else {
      WriteType1DefaultNotdef(eexec);
    }
  }
  if (glyphs.count > 0) MarkGlyphSent(slot, 0, glyphs[0]);
  ULONG end = std::min<ULONG>(glyphs.count, IsLargeFont(slot) ? kGlyphGroup : kSmallFontGlyphs);
  for (ULONG i = 1; i < end; ++i) {
    if (!OwnGlyph(glyphs, i)) continue;
    if (WriteGlyph(dc, eexec, font, slot, i, glyphs[i], false)) MarkGlyphSent(slot, i, glyphs[i]);
  }
}

bool WriteNewFont(DeviceContext& dc, const DownloadFont& font, DownloadSlot& slot,
                  const GlyphList& glyphs) {
  EexecWriter eexec(dc.output);
  if (slot.flags & kSlotNotTrueType) {
    if (!WriteType3Header(dc, font, glyphs.count)) return false;
    WriteFirstGlyphs(dc, eexec, font, slot, glyphs);
    WriteType3Trailer(dc, slot.name);
  } else {
    if (!WriteType1Header(dc, font, slot.name, glyphs.count)) return false;
    WriteType1Private(eexec);
    WriteFirstGlyphs(dc, eexec, font, slot, glyphs);
    WriteType1Trailer(dc, eexec);
  }
  return !dc.output.failed;
}

}  // namespace

ULONG DownloadFace(DeviceContext& dc, FONTOBJ* fo, const void* in, ULONG cjIn) {
  DownloadFont font;
  if (!DescribeFont(dc, fo, &font)) return 0;
  // A Type 3 font is scaled by its em in pixels: an em below one pixel has none.
  if (!font.trueType && (font.emFix >> 4) == 0) return 0;
  GlyphList glyphs = ReadGlyphList(in, cjIn, font.glyphLimit);
  if (DownloadSlot* slot = FindSlot(dc, font)) return AddGlyphs(dc, font, *slot, glyphs) ? 1 : 0;
  // A new font needs a slot of its own; with every slot in use the printer's
  // font memory is taken, and the font is refused rather than overrun it.
  DownloadSlot* slot = TakeSlot(dc);
  if (slot == nullptr || !FillSlot(dc, *slot, font, glyphs)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  // The list of names is the job's record; a font it cannot hold still prints.
  (void)RecordDownloadedName(dc, slot->name);
  if (!WriteNewFont(dc, font, *slot, glyphs)) return 0;
  // A large font's other groups follow as fonts made from this one.
  if (IsLargeFont(*slot) && !AddGlyphs(dc, font, *slot, glyphs)) return 0;
  return 1;
}

}  // namespace render
