// The stamp overlay seen as a user sees it: the example drawing printed with
// qx print on two pages, once plain and once with the default stamp 0
// ("CONFIDENTIAL" in a rectangle, in the serif Windows font) and its date
// stamp switched on, and both streams rendered by the previewer. On every
// page the stamped picture differs from the plain one only where the stamps
// go, and there it has ink.
#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "tests/support/qx_run.h"
#include "tests/support/temp_root.h"
#include "tools/preview/preview.h"

namespace {

std::vector<preview::PageImage> RenderPages(const std::string& file, double dpi) {
  std::string text = qxtest::ReadFileBytes(file);
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  std::vector<preview::PageImage> pages;
  preview::InterpretStream(std::span<const std::uint8_t>(bytes), preview::InterpretOptions{},
                           [&](preview::Page&& page, const preview::PageInfo&) {
                             preview::RenderOptions options;
                             options.dpi = dpi;
                             std::optional<preview::PageImage> image =
                                 preview::RenderPage(page, options);
                             if (image) pages.push_back(std::move(*image));
                           });
  return pages;
}

std::uint32_t Pixel(const preview::PageImage& image, int x, int y) {
  cairo_surface_t* s = image.surface.get();
  const unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
}

// The drawing's one page twice over.
std::string TwoPageDrawing(const std::string& folder) {
  std::string job = qxtest::ReadFileBytes(qxtest::SourceDir() + "/examples/drawing.job");
  std::size_t start = job.find("start-page");
  std::size_t end = job.find('\n', job.find("end-page", start)) + 1;
  job.insert(end, job.substr(start, end - start));
  std::string path = folder + "/two-pages.job";
  std::ofstream(path, std::ios::binary) << job;
  return path;
}

void Qx(const std::string& root, const std::vector<std::string>& args) {
  qxtest::QxResult r = qxtest::RunQx(root, args);
  ASSERT_EQ(r.status, 0) << args[0] << ": " << r.err;
}

TEST(StampPreview, DefaultStampAndDateAtTheirPlacesOnEveryPage) {
  std::string root = qxtest::MakeTempDir("stamp-preview/root");
  std::string folder = qxtest::MakeTempDir("stamp-preview/files");
  setenv("QX_FIXED_TIME", "2009-03-02T07:05:09", 1);
  std::string job = TwoPageDrawing(folder);
  Qx(root, {"print", job, "-o", folder + "/plain.prn"});
  Qx(root, {"stamp", "set", "0", "dateStamp=1"});
  Qx(root, {"stamp", "select", "0"});
  Qx(root, {"print", job, "-o", folder + "/stamped.prn"});
  unsetenv("QX_FIXED_TIME");

  const double dpi = 50;
  std::vector<preview::PageImage> plain = RenderPages(folder + "/plain.prn", dpi);
  std::vector<preview::PageImage> stamped = RenderPages(folder + "/stamped.prn", dpi);
  ASSERT_EQ(plain.size(), 2u);
  ASSERT_EQ(stamped.size(), 2u);
  for (std::size_t page = 0; page < 2; ++page) {
    SCOPED_TRACE(page + 1);
    const preview::PageImage& a = plain[page];
    const preview::PageImage& b = stamped[page];
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    // The ZQ1 prints the landscape drawing turned: the picture is the A1
    // sheet upright, the text stamp (right-low on the page) at its upper
    // right corner and the date (right-high) at its lower right corner,
    // each within about 5 cm of the corner.
    const int near = static_cast<int>(50 / 25.4 * dpi);
    int text = 0, date = 0, elsewhere = 0;
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        if (Pixel(a, x, y) == Pixel(b, x, y)) continue;
        bool right = x >= a.width - 3 * near;
        if (right && y < near) {
          ++text;
        } else if (right && y >= a.height - near) {
          ++date;
        } else {
          ++elsewhere;
        }
      }
    }
    EXPECT_GT(text, 200);  // "CONFIDENTIAL" with its frame
    EXPECT_GT(date, 20);   // "2009.03.02  07:05", about 3 mm high
    EXPECT_EQ(elsewhere, 0);
  }
}

}  // namespace
