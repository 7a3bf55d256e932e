// How closely a printed stream's preview matches MuPDF's own picture of the
// document: preview_match DOCUMENT STREAM [PAGE] [DPI] [INK] prints the share of each
// picture's ink that the other lacks (within a pixel, the two placed where they
// agree best; a page the print turned a quarter is turned to compare).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/document/document_reader.h"
#include "tools/document/ink_match.h"
#include "tools/preview/preview.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: preview_match DOCUMENT STREAM [PAGE] [DPI] [INK]\n");
    return 2;
  }
  const int page = argc > 3 ? std::atoi(argv[3]) : 1;
  const double dpi = argc > 4 ? std::atof(argv[4]) : 100;
  document::GrayPicture picture;
  std::string error;
  if (!document::RenderPageGray(argv[1], page, dpi, picture, error)) {
    std::fprintf(stderr, "preview_match: %s\n", error.c_str());
    return 1;
  }
  std::ifstream in(argv[2], std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  // What counts as ink: darker than this gray. Hairlines come out of both
  // antialiased pictures light gray, so line drawings want a high one (224);
  // drawings with light fills a middle one.
  const int kInk = argc > 5 ? std::atoi(argv[5]) : 128;
  document::InkMask printed;
  int seen = 0;
  preview::InterpretStream(bytes, {}, [&](preview::Page&& p, const preview::PageInfo&) {
    if (++seen != page) return;
    preview::RenderOptions options;
    options.dpi = dpi;
    std::optional<preview::PageImage> image = preview::RenderPage(p, options);
    if (!image) return;
    cairo_surface_t* s = image->surface.get();
    printed =
        document::RgbInk(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s)),
                         image->width, image->height, cairo_image_surface_get_stride(s), kInk);
  });
  if (printed.width == 0) {
    std::fprintf(stderr, "preview_match: the stream has no page %d\n", page);
    return 1;
  }
  document::InkMask expected =
      document::GrayInk(picture.pixels.data(), picture.width, picture.height, picture.width, kInk);
  const bool turned =
      (expected.InkWidth() > expected.InkHeight()) != (printed.InkWidth() > printed.InkHeight());
  if (turned) expected = document::Turned(expected);
  // Within one pixel, and within two (pens of the printer's own widths draw
  // thin lines a pixel wider than the document's hairlines).
  for (int reach : {1, 2}) {
    std::printf("within %d px: ink of the document missing from the print %.2f%%, ", reach,
                100 * document::Unmatched(expected, printed, reach));
    std::printf("ink of the print missing from the document %.2f%%\n",
                100 * document::Unmatched(printed, expected, reach));
  }
  std::printf("ink bounds: document %d x %d, print %d x %d pixels at %g dpi%s\n",
              expected.InkWidth(), expected.InkHeight(), printed.InkWidth(), printed.InkHeight(),
              dpi, turned ? " (turned a quarter)" : "");
  // PREVIEW_MATCH_DIFF=FILE.pgm: the print's picture with its unmatched ink in
  // black and the document's unmatched ink in gray, for a person to look at.
  if (const char* diff = std::getenv("PREVIEW_MATCH_DIFF")) {
    document::InkShift shift;
    document::Unmatched(printed, expected, 2, &shift);
    std::FILE* f = std::fopen(diff, "wb");
    if (f == nullptr) return 1;
    std::fprintf(f, "P5\n%d %d\n255\n", printed.width, printed.height);
    for (int y = 0; y < printed.height; ++y) {
      for (int x = 0; x < printed.width; ++x) {
        unsigned char v = 255;
        if (printed.At(x, y)) v = document::Matched(expected, x, y, shift, 2) ? 200 : 0;
        const int ex = x + shift.dx, ey = y + shift.dy;
        if (v == 255 && expected.At(ex, ey) &&
            !document::Matched(printed, ex, ey, {-shift.dx, -shift.dy}, 2)) {
          v = 100;
        }
        std::fputc(v, f);
      }
    }
    std::fclose(f);
  }
  return 0;
}
