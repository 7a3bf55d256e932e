// PDF documents printed whole through qx print on the bundled ZQ1: the stream
// carries the document's marks as the engine calls imply them, and the
// printer's preview of the stream matches MuPDF's own picture of the page, a
// complex clip included.
#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/qx_run.h"
#include "tests/support/temp_root.h"
#include "tools/document/document_reader.h"
#include "tools/document/ink_match.h"

namespace {

// A number of the encoded polyline: the sign folded into bit 0, base-64 digits
// 63 to 126 least significant first, and a last digit 191 to 254.
std::string Encoded(std::initializer_list<long> values) {
  std::string s;
  for (long v : values) {
    unsigned long n =
        v < 0 ? static_cast<unsigned long>(-v) * 2 + 1 : static_cast<unsigned long>(v) * 2;
    while (n >= 64) {
      s += static_cast<char>(63 + n % 64);
      n /= 64;
    }
    s += static_cast<char>(191 + n);
  }
  return s;
}

// A 300 x 200 point drawing: a line, a five-pointed star clipping a hatch and a
// disc, and a word of text.
void WriteDrawing(const std::string& path) {
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 300, 200);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, 12, 12);
  cairo_line_to(cr, 180, 12);
  cairo_stroke(cr);

  cairo_save(cr);
  for (int i = 0; i < 5; ++i) {
    const double outer = -M_PI / 2 + i * 2 * M_PI / 5;
    const double inner = outer + M_PI / 5;
    cairo_line_to(cr, 100 + 70 * std::cos(outer), 110 + 70 * std::sin(outer));
    cairo_line_to(cr, 100 + 28 * std::cos(inner), 110 + 28 * std::sin(inner));
  }
  cairo_close_path(cr);
  cairo_clip(cr);
  cairo_set_line_width(cr, 1.5);
  for (int y = 30; y < 190; y += 6) {
    cairo_move_to(cr, 20, y);
    cairo_line_to(cr, 180, y + 20);
  }
  cairo_stroke(cr);
  cairo_arc(cr, 100, 110, 20, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_restore(cr);

  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 28);
  cairo_move_to(cr, 200, 120);
  cairo_show_text(cr, "QX");

  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
}

// The ink of the printer's preview picture.
document::InkMask PngInk(const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  document::InkMask ink;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    ink = document::RgbInk(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s)),
                           cairo_image_surface_get_width(s), cairo_image_surface_get_height(s),
                           cairo_image_surface_get_stride(s));
  }
  cairo_surface_destroy(s);
  return ink;
}

// Prints a document on the bundled printer into DIR/drawing.prn with its
// preview, the document's line (12, 12) - (180, 12) expected as the encoded
// polyline from pixel (100, 100) 1400 pixels to the right (600 dpi), and checks
// that the preview's ink is the ink of MuPDF's picture of the page: the same
// size and shape, nothing lost and nothing added. The printer's label font is
// not the document's: for a picture to compare, text goes as glyph images
// (font 0), on a portrait page.
void ExpectPrintedWhole(const std::string& document, const std::string& dir) {
  qxtest::QxResult r = qxtest::RunQx(
      dir + "/root", {"print", document, "--set", "font=0", "--set", "dmOrientation=1", "-o",
                      dir + "/drawing.prn", "--preview", dir + "/preview"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string stream = qxtest::ReadFileBytes(dir + "/drawing.prn");
  EXPECT_NE(stream.find("PE<=" + Encoded({100, 100, 1400, 0})), std::string::npos);

  document::GrayPicture page;
  std::string error;
  ASSERT_TRUE(document::RenderPageGray(document, 1, 100, page, error)) << error;
  document::InkMask expected =
      document::GrayInk(page.pixels.data(), page.width, page.height, page.width);
  document::InkMask printed = PngInk(dir + "/preview/page-001.png");
  ASSERT_GT(expected.Count(), 1000);
  ASSERT_GT(printed.Count(), 1000);
  EXPECT_NEAR(printed.InkWidth(), expected.InkWidth(), 2);
  EXPECT_NEAR(printed.InkHeight(), expected.InkHeight(), 2);
  EXPECT_LT(document::Unmatched(expected, printed), 0.03);
  EXPECT_LT(document::Unmatched(printed, expected), 0.03);
}

TEST(DocumentPrint, PdfPrintsWhole) {
  setenv("QX_FIXED_TIME", "2009-03-02T07:05:09", 1);
  std::string dir = qxtest::MakeTempDir("document_print");
  std::string pdf = dir + "/drawing.pdf";
  WriteDrawing(pdf);
  ExpectPrintedWhole(pdf, dir);
}

// With the printer's own label font the document's text prints as labels: one
// per character by default, one for the string with `fontcom`.
TEST(DocumentPrint, TextPrintsAsLabels) {
  std::string dir = qxtest::MakeTempDir("document_label");
  std::string pdf = dir + "/drawing.pdf";
  WriteDrawing(pdf);
  qxtest::QxResult r = qxtest::RunQx(dir + "/root", {"print", pdf, "-o", dir + "/apart.prn"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string stream = qxtest::ReadFileBytes(dir + "/apart.prn");
  EXPECT_NE(stream.find("LBQ\x03"), std::string::npos);
  EXPECT_NE(stream.find("LBX\x03"), std::string::npos);
  r = qxtest::RunQx(dir + "/root",
                    {"print", pdf, "--set", "fontcom=true", "-o", dir + "/together.prn"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(qxtest::ReadFileBytes(dir + "/together.prn").find("LBQX\x03"), std::string::npos);
}

// An SVG drawing prints as its PDF twin does: the same line as the same encoded
// polyline, a square with a hole, text, and a preview that matches MuPDF's
// picture of the drawing.
TEST(DocumentPrint, SvgPrintsWhole) {
  std::string dir = qxtest::MakeTempDir("document_svg");
  std::string svg = dir + "/drawing.svg";
  std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="300pt" height="200pt"
     viewBox="0 0 300 200">
  <path d="M 12 12 L 180 12" stroke="#000000" stroke-width="2" fill="none"/>
  <path d="M 10 40 h 80 v 80 h -80 z M 30 60 h 40 v 40 h -40 z" fill="#000000"
        fill-rule="evenodd"/>
  <circle cx="150" cy="80" r="30" fill="none" stroke="#000000" stroke-width="3"/>
  <text x="200" y="120" font-family="sans-serif" font-weight="bold" font-size="28">QX</text>
</svg>)";
  ExpectPrintedWhole(svg, dir);
}

TEST(DocumentPrint, UnreadableDocumentSendsNothing) {
  std::string dir = qxtest::MakeTempDir("document_print_bad");
  std::string pdf = dir + "/broken.pdf";
  FILE* f = std::fopen(pdf.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("%PDF-1.4\ngarbage\n", f);
  std::fclose(f);
  qxtest::QxResult r = qxtest::RunQx(dir + "/root", {"print", pdf, "-o", dir + "/out.prn"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("broken.pdf"), std::string::npos) << r.err;
  EXPECT_FALSE(std::ifstream(dir + "/out.prn").good());
}

}  // namespace
