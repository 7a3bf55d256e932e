// Documents (PDF and SVG) read into the calls an application's drawing makes on
// the engine: every page's paths, clips, text and images become the same call
// records that job scripts give, so that one player prints both.
#pragma once

#include <string>
#include <vector>

#include "tools/jobscript/job_calls.h"

namespace document {

// Where a document page lands on the device: its resolution and printable area
// in device pixels, and how the page is placed on it.
struct Layout {
  int dpi = 600;
  LONG width = 0;  // printable area, device pixels
  LONG height = 0;
  // The whole sheet in device pixels and where the printable area lies on it. A
  // page the size of the sheet is placed on the sheet as it is drawn, so that
  // only what falls in the printer's margins is lost.
  LONG paperWidth = 0;
  LONG paperHeight = 0;
  LONG offsetX = 0;
  LONG offsetY = 0;
  bool fit = false;     // scale the page onto the printable area, keeping its shape
  bool centre = false;  // centre the page on the printable area (else its top left corner)
  // Turn a page a quarter turn clockwise when it fits the printable area only
  // that way (or, scaled, comes out larger), so that a landscape drawing fills
  // portrait paper.
  bool turnToFit = true;
};

// A page's size in points (1/72 inch), as it is shown (its rotation applied).
struct PageSize {
  double width = 0;
  double height = 0;
};

struct ReadOptions {
  std::vector<int> pages;  // 1-based page numbers in print order; empty: every page
  Layout layout;
};

struct ReadResult {
  bool ok = false;
  std::string error;
  int pageCount = 0;  // pages of the document
};

// The page sizes of a document, or false with `error` when it cannot be opened.
bool ReadPageSizes(const std::string& path, std::vector<PageSize>& sizes, std::string& error);

// Parses a page list such as "1-3,5,8-" against `count` pages. False (with the
// reason) for numbers outside the document or a malformed list.
bool ParsePageList(const std::string& text, int count, std::vector<int>& pages, std::string& error);

// Reads the document's pages into `job`: a start-document call, each page's
// start, drawing calls and end, and the end of the document. Each call's
// origin line is its page number.
ReadResult ReadDocument(const std::string& path, const ReadOptions& options, jobscript::Job& job);

// The device-space rectangles a one-channel coverage map covers (values of
// 128 or more), `width` x `height` samples `stride` bytes apart, each sample
// standing for `scale` device pixels, the map's top left at (x0, y0).
// Adjacent rows with the same runs are one rectangle.
std::vector<RECTL> CoverageRectangles(const unsigned char* samples, int width, int height,
                                      std::ptrdiff_t stride, int step, double scale, LONG x0,
                                      LONG y0);

}  // namespace document

namespace document {

// A page as MuPDF itself draws it, in gray at `dpi` (its top left corner at the
// page's), for comparing the printer's preview with the document.
struct GrayPicture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;  // row by row, 0 black to 255 white
};
bool RenderPageGray(const std::string& path, int page, double dpi, GrayPicture& picture,
                    std::string& error);

}  // namespace document
