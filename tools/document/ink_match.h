// How closely two pictures of a page agree: the dark pixels ("ink") of each,
// and the share of one's ink that the other lacks within a pixel, the two placed
// where they agree best. It compares the printer's preview
// of a stream with MuPDF's own picture of the document printed.
#pragma once

#include <cstdint>
#include <vector>

namespace document {

struct InkMask {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> on;                   // 1 where there is ink
  int left = 0, top = 0, right = -1, bottom = -1;  // the ink's bounds (inclusive)

  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           on[static_cast<std::size_t>(y) * width + x] != 0;
  }
  int Count() const;
  int InkWidth() const { return right - left + 1; }
  int InkHeight() const { return bottom - top + 1; }
};

// The ink of a gray picture (0 black to 255 white), rows `stride` bytes apart:
// pixels darker than `threshold`.
InkMask GrayInk(const unsigned char* pixels, int width, int height, std::ptrdiff_t stride,
                int threshold = 128);
// The ink of an RGB picture held as 32-bit pixels 0x00RRGGBB.
InkMask RgbInk(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t strideBytes,
               int threshold = 128);
// The mask turned a quarter clockwise (the page's left edge at the top).
InkMask Turned(const InkMask& mask);
// The share of `a`'s ink with no ink of `b` within `reach` pixels, the inks
// placed where they match best within 12 pixels of their centres meeting; 1
// when `a` has none.
struct InkShift {
  int dx = 0;
  int dy = 0;
};
double Unmatched(const InkMask& a, const InkMask& b, int reach = 1, InkShift* placed = nullptr);
// Whether `a`'s ink at (x, y) has ink of `b` within `reach` pixels, `b` placed
// by `shift`.
bool Matched(const InkMask& b, int x, int y, InkShift shift, int reach);

}  // namespace document
