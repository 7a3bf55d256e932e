// Downloading a font into the print stream as a PostScript font: Type 3 (glyph
// images) for raster fonts, Type 1 (outlines, eexec-encrypted) for TrueType
// fonts; later requests for a font already sent add only the glyphs it lacks.
#pragma once

#include <cstddef>

#include "render/text/download_slots.h"
#include "render/text/font_cipher.h"

namespace render {

// The download escape: writes the font of `fo` with the input's glyph list, or
// the glyphs it lacks when it was sent before. 1 when the font is in the
// printer; 0 when it could not be described, when every slot is in use (last
// error ERROR_NOT_ENOUGH_MEMORY, nothing written) or when output failed.
ULONG DownloadFace(DeviceContext& dc, FONTOBJ* fo, const void* in, ULONG cjIn);

// Type 3: the font's header (up to "/CD n dict def"), one glyph entry (false,
// nothing written, when the engine has no image of it), the font's trailer,
// and a glyph's image rows as PostScript data.
BOOL WriteType3Header(DeviceContext& dc, const DownloadFont& font, ULONG glyphCount);
bool WriteType3Glyph(DeviceContext& dc, const DownloadFont& font, ULONG index, HGLYPH hg,
                     bool notdef);
BOOL WriteType3DefaultNotdef(DeviceContext& dc);
BOOL WriteType3Trailer(DeviceContext& dc, const char* name);
BOOL WriteBitmapData(DeviceContext& dc, const unsigned char* rows, std::size_t length);

// Type 1: the plain header, which ends opening the eexec section; the private
// dictionary up to the charstrings; one glyph's charstring (false, nothing
// written, when the engine has no outline of it or the outline is malformed);
// the font's trailer; and the closing of an eexec section.
BOOL WriteType1Header(DeviceContext& dc, const DownloadFont& font, const char* name,
                      ULONG glyphCount);
BOOL WriteType1Private(EexecWriter& eexec);
bool WriteType1Glyph(DeviceContext& dc, EexecWriter& eexec, const DownloadFont& font, ULONG index,
                     HGLYPH hg, bool notdef);
BOOL WriteType1DefaultNotdef(EexecWriter& eexec);
BOOL WriteType1Trailer(DeviceContext& dc, EexecWriter& eexec);
// The zeros and "cleartomark" that end every eexec section.
BOOL WriteEexecEnd(DeviceContext& dc);

// The weight name of a PANOSE weight.
const char* WeightName(BYTE weight);

}  // namespace render
