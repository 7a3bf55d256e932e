// Fuzz target: a font file from a document, as the engine takes it from memory:
// the face is opened, realised upright and turned with both simulations, a string
// and the first glyphs are laid out, their images and outlines made, and the
// string drawn into a small bitmap. Seeds: any font files.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/fonts.h"

using namespace platform::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FontFile file = FontFile::OpenMemory(std::vector<BYTE>(data, data + size));
  if (!file.valid()) return 0;
  Bitmap target = Bitmap::Create({64, 64}, BMF_1BPP, BMF_TOPDOWN);
  Brush black = Brush::Solid(0);
  for (LONG angle : {0, 300}) {
    Font font;
    if (!RealizeFont(file, FontRequest{u"", 40, angle, FW_BOLD, true}, &font)) continue;
    std::vector<HGLYPH> glyphs;
    for (HGLYPH hg = 0; hg < 16; ++hg) glyphs.push_back(hg);
    TextLayout layout;
    if (!LayoutText(font, u"Ag\u56f3", {8, 40}, &layout)) continue;
    MakeTextLines(font, layout, {8, 40}, true, true);
    EngTextOut(target.Get(), layout.string.Get(), font.Get(), nullptr, nullptr, nullptr,
               black.Get(), nullptr, nullptr, R2_COPYPEN);
    if (!LayoutGlyphs(font, glyphs, {8, 40}, &layout)) continue;
    for (HGLYPH hg : glyphs) {
      PVOID out = nullptr;
      FONTOBJ_cGetGlyphs(font.Get(), FO_GLYPHBITS, 1, &hg, &out);
      FONTOBJ_cGetGlyphs(font.Get(), FO_PATHOBJ, 1, &hg, &out);
    }
    EngTextOut(target.Get(), layout.string.Get(), font.Get(), nullptr, nullptr, nullptr,
               black.Get(), nullptr, nullptr, R2_COPYPEN);
  }
  return 0;
}
