// Ink masks of page pictures and how closely two of them agree.
#include "tools/document/ink_match.h"

#include <algorithm>

namespace document {

namespace {

InkMask Empty(int width, int height) {
  InkMask m;
  m.width = std::max(width, 0);
  m.height = std::max(height, 0);
  m.on.assign(static_cast<std::size_t>(m.width) * m.height, 0);
  m.left = m.width;
  m.top = m.height;
  return m;
}

void Set(InkMask& m, int x, int y) {
  m.on[static_cast<std::size_t>(y) * m.width + x] = 1;
  m.left = std::min(m.left, x);
  m.top = std::min(m.top, y);
  m.right = std::max(m.right, x);
  m.bottom = std::max(m.bottom, y);
}

}  // namespace

int InkMask::Count() const { return static_cast<int>(std::count(on.begin(), on.end(), 1)); }

InkMask GrayInk(const unsigned char* pixels, int width, int height, std::ptrdiff_t stride,
                int threshold) {
  InkMask m = Empty(width, height);
  for (int y = 0; y < m.height; ++y) {
    for (int x = 0; x < m.width; ++x) {
      if (pixels[y * stride + x] < threshold) Set(m, x, y);
    }
  }
  return m;
}

InkMask RgbInk(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t strideBytes,
               int threshold) {
  InkMask m = Empty(width, height);
  for (int y = 0; y < m.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        reinterpret_cast<const unsigned char*>(pixels) + y * strideBytes);
    for (int x = 0; x < m.width; ++x) {
      const std::uint32_t c = row[x];
      const int gray =
          static_cast<int>(((c >> 16) & 255) * 74 + ((c >> 8) & 255) * 155 + (c & 255) * 27) >> 8;
      if (gray < threshold) Set(m, x, y);
    }
  }
  return m;
}

InkMask Turned(const InkMask& mask) {
  InkMask t = Empty(mask.height, mask.width);
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      if (mask.At(x, y)) Set(t, mask.height - 1 - y, x);
    }
  }
  return t;
}

namespace {

struct Pixel {
  int x, y;
};

// Every `step`-th ink pixel of a mask.
std::vector<Pixel> InkPixels(const InkMask& m, int step) {
  std::vector<Pixel> pixels;
  int seen = 0;
  for (int y = m.top; y <= m.bottom; ++y) {
    for (int x = m.left; x <= m.right; ++x) {
      if (m.At(x, y) && seen++ % step == 0) pixels.push_back({x, y});
    }
  }
  return pixels;
}

// The pixels with no ink of `b` within `reach` pixels of (x + dx, y + dy).
int Missing(const std::vector<Pixel>& pixels, const InkMask& b, int dx, int dy, int reach) {
  int missing = 0;
  for (const Pixel& p : pixels) missing += Matched(b, p.x, p.y, {dx, dy}, reach) ? 0 : 1;
  return missing;
}

}  // namespace

bool Matched(const InkMask& b, int x, int y, InkShift shift, int reach) {
  for (int j = -reach; j <= reach; ++j) {
    for (int i = -reach; i <= reach; ++i) {
      if (b.At(x + shift.dx + i, y + shift.dy + j)) return true;
    }
  }
  return false;
}

double Unmatched(const InkMask& a, const InkMask& b, int reach, InkShift* placed) {
  const int count = a.Count();
  if (count == 0) return 1.0;
  // Centred on each other, then moved by up to kSearch pixels to where a sample
  // of the ink matches best: a margin that cuts one picture's edge moves its
  // bounds but not its lines.
  constexpr int kSearch = 12;
  const int cx = (b.left + b.right - a.left - a.right) / 2;
  const int cy = (b.top + b.bottom - a.top - a.bottom) / 2;
  const std::vector<Pixel> sample = InkPixels(a, std::max(1, count / 5000));
  int bestX = cx, bestY = cy, best = Missing(sample, b, cx, cy, reach);
  for (int dy = cy - kSearch; dy <= cy + kSearch; ++dy) {
    for (int dx = cx - kSearch; dx <= cx + kSearch; ++dx) {
      const int m = Missing(sample, b, dx, dy, reach);
      if (m < best) {
        best = m;
        bestX = dx;
        bestY = dy;
      }
    }
  }
  if (placed != nullptr) *placed = {bestX, bestY};
  return static_cast<double>(Missing(InkPixels(a, 1), b, bestX, bestY, reach)) / count;
}

}  // namespace document
