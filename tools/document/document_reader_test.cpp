// The document reader: coverage maps as rectangles, page lists, and a PDF
// written by cairo in the test read back into the engine calls that draw it.
#include "tools/document/document_reader.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/temp_root.h"

namespace {

using document::CoverageRectangles;
using jobscript::CallKind;
using jobscript::JobCall;
using jobscript::PathStep;

bool Same(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(CoverageRectangles, RunsMergeDownRowsThatRepeat) {
  // Three rows of four samples; the first two rows share one run.
  const unsigned char map[] = {
      0,   255, 200, 0,  //
      0,   128, 255, 0,  //
      255, 255, 127, 0,  //
  };
  std::vector<RECTL> rects = CoverageRectangles(map, 4, 3, 4, 1, 1.0, 10, 20);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_TRUE(Same(rects[0], {11, 20, 13, 22}));
  EXPECT_TRUE(Same(rects[1], {10, 22, 12, 23}));
  // The same map read as the alpha of two-byte samples, each standing for two
  // device pixels.
  unsigned char pairs[24];
  for (int i = 0; i < 12; ++i) {
    pairs[2 * i] = 0;
    pairs[2 * i + 1] = map[i];
  }
  rects = CoverageRectangles(pairs + 1, 4, 3, 8, 2, 2.0, 0, 0);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_TRUE(Same(rects[0], {2, 0, 6, 4}));
  EXPECT_TRUE(Same(rects[1], {0, 4, 4, 6}));
  // Nothing covered: no rectangle.
  const unsigned char blank[4] = {0, 10, 127, 0};
  EXPECT_TRUE(CoverageRectangles(blank, 2, 2, 2, 1, 1.0, 0, 0).empty());
}

TEST(PageList, RangesAndRefusals) {
  struct Case {
    const char* text;
    std::vector<int> pages;  // empty: refused
  };
  const Case kCases[] = {
      {"1-3,5", {1, 2, 3, 5}},
      {"4-", {4, 5, 6}},
      {"6", {6}},
      {"2,2", {2, 2}},
      {"0", {}},
      {"7", {}},
      {"3-2", {}},
      {"1,,2", {}},
      {"a", {}},
      {"1;2", {}},
      {"", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    std::vector<int> pages;
    std::string error;
    bool ok = document::ParsePageList(c.text, 6, pages, error);
    EXPECT_EQ(ok, !c.pages.empty()) << error;
    if (ok) {
      EXPECT_EQ(pages, c.pages);
    }
  }
}

// A 200 x 100 point page: a blue stroke, a square with a square hole, a dashed
// line, a triangle-clipped rectangle, a line of text and a 2 x 2 image.
std::string WriteSamplePdf(const std::string& dir) {
  std::string path = dir + "/sample.pdf";
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 200, 100);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, 12, 12);
  cairo_line_to(cr, 180, 12);
  cairo_stroke(cr);

  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(cr, 10, 20, 40, 40);
  cairo_rectangle(cr, 20, 30, 20, 20);
  cairo_fill(cr);

  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  const double dashes[] = {6, 3};
  cairo_set_dash(cr, dashes, 2, 0);
  cairo_move_to(cr, 10, 90);
  cairo_line_to(cr, 190, 90);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);

  cairo_save(cr);
  cairo_move_to(cr, 60, 60);
  cairo_line_to(cr, 90, 20);
  cairo_line_to(cr, 120, 60);
  cairo_close_path(cr);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0, 0.5, 0);
  cairo_rectangle(cr, 55, 15, 70, 50);
  cairo_fill(cr);
  cairo_restore(cr);

  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
  cairo_move_to(cr, 130, 40);
  cairo_show_text(cr, "Hi");

  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2, 2);
  auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image));
  const int stride = cairo_image_surface_get_stride(image) / 4;
  px[0] = 0xFF0000;           // red
  px[1] = 0x00FF00;           // green
  px[stride] = 0x0000FF;      // blue
  px[stride + 1] = 0xFFFFFF;  // white
  cairo_surface_mark_dirty(image);
  cairo_save(cr);
  cairo_translate(cr, 150, 60);
  cairo_scale(cr, 10, 10);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(image);

  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return path;
}

struct ReadSample {
  jobscript::Job job;
  document::ReadResult result;
  explicit ReadSample(int dpi = 72) {
    std::string dir = qxtest::MakeTempDir("document_reader");
    document::ReadOptions options;
    options.layout.dpi = dpi;
    options.layout.width = 200 * dpi / 72;
    options.layout.height = 100 * dpi / 72;
    result = document::ReadDocument(WriteSamplePdf(dir), options, job);
  }
  std::vector<const JobCall*> Drawing() const {
    std::vector<const JobCall*> calls;
    for (const JobCall& c : job.calls) {
      if (c.kind != CallKind::kStartDocument && c.kind != CallKind::kStartPage &&
          c.kind != CallKind::kEndPage && c.kind != CallKind::kEndDocument) {
        calls.push_back(&c);
      }
    }
    return calls;
  }
};

TEST(DocumentReader, PagesBecomeTheEngineCallsThatDrawThem) {
  ReadSample s;
  ASSERT_TRUE(s.result.ok) << s.result.error;
  EXPECT_EQ(s.result.pageCount, 1);
  EXPECT_EQ(s.job.pages, 1);
  ASSERT_GE(s.job.calls.size(), 4u);
  EXPECT_EQ(s.job.calls.front().kind, CallKind::kStartDocument);
  EXPECT_EQ(s.job.calls[1].kind, CallKind::kStartPage);
  EXPECT_EQ(s.job.calls.back().kind, CallKind::kEndDocument);
  std::vector<const JobCall*> d = s.Drawing();
  ASSERT_GE(d.size(), 6u);

  // The stroke at 72 dpi: one point is one pixel; blue is 0x00BBGGRR 0xFF0000.
  const JobCall& stroke = *d[0];
  ASSERT_EQ(stroke.kind, CallKind::kStroke);
  EXPECT_EQ(stroke.stroke.color, 0xFF0000u);
  EXPECT_TRUE(stroke.line.geometric);
  EXPECT_DOUBLE_EQ(stroke.line.width, 2);
  ASSERT_EQ(stroke.path.size(), 2u);
  EXPECT_EQ(stroke.path[0].kind, PathStep::kMove);
  EXPECT_NEAR(stroke.path[0].p[0], 12, 1e-3);
  EXPECT_NEAR(stroke.path[0].p[1], 12, 1e-3);
  EXPECT_NEAR(stroke.path[1].p[0], 180, 1e-3);
  EXPECT_TRUE(stroke.clip.none);

  // The square with its hole: two figures filled by the even-odd rule.
  const JobCall& hole = *d[1];
  ASSERT_EQ(hole.kind, CallKind::kFill);
  EXPECT_EQ(hole.fill.color, 0x0000FFu);
  EXPECT_EQ(hole.fillMode, static_cast<FLONG>(FP_ALTERNATEMODE));
  int figures = 0;
  for (const PathStep& p : hole.path) figures += p.kind == PathStep::kMove;
  EXPECT_EQ(figures, 2);

  // The dashed line keeps its dashes in the document's units.
  const JobCall& dashed = *d[2];
  ASSERT_EQ(dashed.kind, CallKind::kStroke);
  ASSERT_EQ(dashed.line.style.size(), 2u);
  EXPECT_DOUBLE_EQ(dashed.line.style[0], 6);
  EXPECT_DOUBLE_EQ(dashed.line.style[1], 3);

  // The rectangle under the triangle clip: the clip is the rectangles the
  // triangle covers, inside its bounds.
  const JobCall& clipped = *d[3];
  ASSERT_EQ(clipped.kind, CallKind::kFill);
  ASSERT_FALSE(clipped.clip.none);
  EXPECT_GT(clipped.clip.rects.size(), 10u);
  long area = 0;
  for (const RECTL& r : clipped.clip.rects) {
    EXPECT_GE(r.left, 59);
    EXPECT_LE(r.right, 121);
    EXPECT_GE(r.top, 19);
    EXPECT_LE(r.bottom, 61);
    area += static_cast<long>(r.right - r.left) * (r.bottom - r.top);
  }
  EXPECT_NEAR(area, 30 * 40, 120);  // the triangle's area, 60 x 40 / 2

  // The text: one text call in the document's own font (its file's bytes), 12
  // pixels to the em, upright, each glyph where the page puts it, with its
  // characters, in black.
  const JobCall& text = *d[4];
  ASSERT_EQ(text.kind, CallKind::kText);
  ASSERT_NE(text.font.file, nullptr);
  EXPECT_GT(text.font.file->size(), 1000u);
  EXPECT_EQ(text.font.height, 12);
  EXPECT_EQ(text.font.angle, 0);
  EXPECT_EQ(text.text.text, u"Hi");
  ASSERT_EQ(text.text.glyphs.size(), 2u);
  ASSERT_EQ(text.text.positions.size(), 2u);
  EXPECT_EQ(text.text.positions[0].x, 130);
  EXPECT_EQ(text.text.positions[0].y, 40);
  EXPECT_GT(text.text.positions[1].x, 130);
  EXPECT_EQ(text.text.positions[1].y, 40);
  EXPECT_EQ(text.fill.color, 0u);
  std::size_t i = 5;

  // The image: its own pixels, red, green, blue bytes, stretched to 20 x 20.
  ASSERT_LT(i, d.size());
  const JobCall& image = *d[i];
  ASSERT_EQ(image.kind, CallKind::kImage);
  EXPECT_EQ(image.image.format, static_cast<ULONG>(BMF_24BPP));
  ASSERT_EQ(image.image.width, 2);
  ASSERT_EQ(image.image.height, 2);
  const std::vector<unsigned char>& b = image.image.bits;
  EXPECT_EQ((std::vector<unsigned char>(b.begin(), b.begin() + 6)),
            (std::vector<unsigned char>{255, 0, 0, 0, 255, 0}));
  EXPECT_EQ((std::vector<unsigned char>(b.begin() + 8, b.begin() + 14)),
            (std::vector<unsigned char>{0, 0, 255, 255, 255, 255}));
  EXPECT_TRUE(Same(image.image.target, {150, 60, 170, 80}));
}

TEST(DocumentReader, DeviceResolutionScalesThePage) {
  ReadSample s(600);
  ASSERT_TRUE(s.result.ok) << s.result.error;
  const JobCall& stroke = *s.Drawing()[0];
  EXPECT_NEAR(stroke.path[0].p[0], 100, 1e-2);  // 12 points at 600 dpi
  EXPECT_NEAR(stroke.path[1].p[0], 1500, 1e-2);
  // The width stays in the document's units, with the transform to pixels.
  EXPECT_DOUBLE_EQ(stroke.line.width, 2);
  EXPECT_NEAR(stroke.line.transform[0], 600.0 / 72, 1e-4);
}

TEST(DocumentReader, UnreadableFilesAreRefused) {
  std::string dir = qxtest::MakeTempDir("document_reader_bad");
  std::string path = dir + "/broken.pdf";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("%PDF-1.4\nthis is not a document\n", f);
  std::fclose(f);
  jobscript::Job job;
  document::ReadOptions options;
  options.layout.width = 100;
  options.layout.height = 100;
  document::ReadResult r = document::ReadDocument(path, options, job);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  r = document::ReadDocument(dir + "/missing.pdf", options, job);
  EXPECT_FALSE(r.ok);
  std::vector<document::PageSize> sizes;
  std::string error;
  EXPECT_FALSE(document::ReadPageSizes(dir + "/missing.pdf", sizes, error));
}

}  // namespace
