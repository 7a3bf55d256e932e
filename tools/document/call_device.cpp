// The drawing device of the document reader. Paths become strokes and fills in
// device pixels, with the widths, joins, caps and dashes of the document;
// rectangle clips stay rectangles and any other clip becomes the rectangles it
// covers at device resolution; images drawn upright go as images the engine
// stretches; what a vector driver cannot take (shadings, turned images, image
// masks, text clips) is drawn by MuPDF into a bitmap and handed on as an image or
// a painted region, so that nothing on the page is lost. Text goes as the
// outlines of its glyphs.
//
// MuPDF reports failures by a long jump to the nearest fz_try. Every MuPDF
// call that can fail is made inside a fz_try of a function that holds no C++
// object, so that no jump ever passes a C++ frame.
#include "tools/document/call_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "tools/document/document_reader.h"

namespace document {

namespace {

using jobscript::BrushParams;
using jobscript::CallKind;
using jobscript::ClipParams;
using jobscript::JobCall;
using jobscript::PathStep;

// Rasterised marks are drawn at device resolution up to this many pixels, and
// coarser beyond it (the printer stretches them back).
constexpr double kMostRasterPixels = 16.0 * 1024 * 1024;

// A clip: the device area (`all`), or the union of its rectangles.
struct Region {
  bool all = true;
  std::vector<RECTL> rects;
};

// A clip of the stack: rectangles, or a filled path that is resolved only over
// what each drawing covers (a page-sized clip with a small hole, as arrowheads
// are made, costs a few pixels per line instead of a page).
struct ClipEntry {
  Region region;
  fz_path* path = nullptr;  // kept while on the stack
  fz_matrix ctm = fz_identity;
  int evenOdd = 0;
  RECTL bounds{0, 0, 0, 0};  // what the clip can leave, in device pixels
};

struct DeviceState {
  jobscript::Job* job = nullptr;
  LONG width = 0;
  LONG height = 0;
  int page = 0;
  std::vector<ClipEntry> clips;
  int maskDepth = 0;  // inside a soft mask's definition nothing is drawn
  // The font files of the page's text, kept (fz_keep_font) while the page runs
  // so that a font's address names one font.
  std::vector<std::pair<fz_font*, std::shared_ptr<const std::vector<BYTE>>>> fonts;
};

struct CallDevice {
  fz_device super;
  DeviceState* state;
};

DeviceState& StateOf(fz_device* dev) { return *reinterpret_cast<CallDevice*>(dev)->state; }

RECTL Intersect(const RECTL& a, const RECTL& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}
bool Empty(const RECTL& r) { return r.right <= r.left || r.bottom <= r.top; }

RECTL DeviceArea(const DeviceState& s) { return {0, 0, s.width, s.height}; }

// The rectangles of `r` inside `area`.
Region Restrict(const Region& r, const RECTL& area) {
  Region out;
  out.all = false;
  if (r.all) {
    if (!Empty(area)) out.rects.push_back(area);
    return out;
  }
  for (const RECTL& c : r.rects) {
    RECTL i = Intersect(c, area);
    if (!Empty(i)) out.rects.push_back(i);
  }
  return out;
}

// The intersection of two regions.
Region Meet(const Region& a, const Region& b, const RECTL& area) {
  if (a.all) return b.all ? Region{} : Restrict(b, area);
  if (b.all) return a;
  Region out;
  out.all = false;
  for (const RECTL& x : a.rects) {
    for (const RECTL& y : b.rects) {
      RECTL i = Intersect(x, y);
      if (!Empty(i)) out.rects.push_back(i);
    }
  }
  return out;
}

RECTL Bounds(const Region& r, const RECTL& area) {
  if (r.all) return area;
  RECTL b{0, 0, 0, 0};
  bool first = true;
  for (const RECTL& x : r.rects) {
    if (first) {
      b = x;
      first = false;
    } else {
      b = {std::min(b.left, x.left), std::min(b.top, x.top), std::max(b.right, x.right),
           std::max(b.bottom, x.bottom)};
    }
  }
  return b;
}

LONG ToLong(double v) {
  if (!(v > -2.0e9)) return -2000000000;
  if (v > 2.0e9) return 2000000000;
  return static_cast<LONG>(v);
}

// A document rectangle as whole device pixels it touches.
RECTL Pixels(fz_rect r) {
  return {ToLong(std::floor(r.x0)), ToLong(std::floor(r.y0)), ToLong(std::ceil(r.x1)),
          ToLong(std::ceil(r.y1))};
}

// ---------------------------------------------------------------------------
// Colours and paths.

COLORREF ToColorRef(const float rgb[3]) {
  auto byte = [](float v) {
    return static_cast<COLORREF>(std::clamp(std::lround(v * 255.0f), 0L, 255L));
  };
  return byte(rgb[0]) | byte(rgb[1]) << 8 | byte(rgb[2]) << 16;
}

// The colour as RGB; black when it cannot be converted.
COLORREF ColourOf(fz_context* ctx, fz_colorspace* cs, const float* colour, fz_color_params cp) {
  float rgb[3] = {0, 0, 0};
  if (cs == nullptr || colour == nullptr) return 0;
  fz_try(ctx) { fz_convert_color(ctx, cs, colour, fz_device_rgb(ctx), rgb, nullptr, cp); }
  fz_catch(ctx) { rgb[0] = rgb[1] = rgb[2] = 0; }
  return ToColorRef(rgb);
}

struct PathBuilder {
  fz_matrix ctm;
  std::vector<PathStep>* steps;
};

void AddStep(void* arg, PathStep::Kind kind, std::initializer_list<float> xy) {
  auto* b = static_cast<PathBuilder*>(arg);
  PathStep s;
  s.kind = kind;
  int i = 0;
  for (auto it = xy.begin(); it != xy.end(); it += 2) {
    fz_point p = fz_transform_point_xy(*it, *(it + 1), b->ctm);
    s.p[i++] = p.x;
    s.p[i++] = p.y;
  }
  b->steps->push_back(s);
}

void WalkMove(fz_context*, void* arg, float x, float y) { AddStep(arg, PathStep::kMove, {x, y}); }
void WalkLine(fz_context*, void* arg, float x, float y) { AddStep(arg, PathStep::kLine, {x, y}); }
void WalkCurve(fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
  AddStep(arg, PathStep::kBezier, {x1, y1, x2, y2, x3, y3});
}
void WalkClose(fz_context*, void* arg) { AddStep(arg, PathStep::kClose, {}); }

const fz_path_walker kWalker = {WalkMove, WalkLine, WalkCurve, WalkClose,
                                nullptr,  nullptr,  nullptr,   nullptr};

// The path's steps in device pixels. Walking never fails: the walker's
// callbacks only append.
std::vector<PathStep> StepsOf(fz_context* ctx, const fz_path* path, fz_matrix ctm) {
  std::vector<PathStep> steps;
  PathBuilder b{ctm, &steps};
  fz_walk_path(ctx, path, &kWalker, &b);
  // A move that nothing follows (MuPDF puts one after a closed figure) draws
  // nothing.
  std::vector<PathStep> kept;
  kept.reserve(steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const bool lone = steps[i].kind == PathStep::kMove &&
                      (i + 1 == steps.size() || steps[i + 1].kind == PathStep::kMove);
    if (!lone) kept.push_back(steps[i]);
  }
  return kept;
}

// The axis-aligned rectangle a path is, if it is one closed four-sided figure.
bool AsRectangle(const std::vector<PathStep>& steps, RECTL& rect) {
  std::vector<std::pair<double, double>> pts;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const PathStep& s = steps[i];
    if (s.kind == PathStep::kBezier) return false;
    if (s.kind == PathStep::kMove && i != 0) return false;
    if (s.kind == PathStep::kClose) {
      if (i + 1 != steps.size()) return false;
      continue;
    }
    pts.push_back({s.p[0], s.p[1]});
  }
  if (pts.size() == 5 && pts[4] == pts[0]) pts.pop_back();
  if (pts.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& a = pts[i];
    const auto& b = pts[(i + 1) % 4];
    if (a.first != b.first && a.second != b.second) return false;
  }
  double x0 = pts[0].first, x1 = x0, y0 = pts[0].second, y1 = y0;
  for (const auto& p : pts) {
    x0 = std::min(x0, p.first);
    x1 = std::max(x1, p.first);
    y0 = std::min(y0, p.second);
    y1 = std::max(y1, p.second);
  }
  rect = {ToLong(std::lround(x0)), ToLong(std::lround(y0)), ToLong(std::lround(x1)),
          ToLong(std::lround(y1))};
  return true;
}

JobCall& Append(DeviceState& s, CallKind kind) {
  s.job->calls.emplace_back();
  JobCall& call = s.job->calls.back();
  call.kind = kind;
  call.origin.line = s.page;
  return call;
}

BrushParams Solid(COLORREF c) {
  BrushParams b;
  b.kind = BrushParams::kSolid;
  b.color = c;
  return b;
}

// ---------------------------------------------------------------------------
// Marks MuPDF draws into bitmaps.

struct Mark {
  enum Kind { kFillPath, kStrokePath, kFillText, kStrokeText, kImage, kImageMask, kShade } kind;
  const fz_path* path = nullptr;
  const fz_text* text = nullptr;
  fz_image* image = nullptr;
  fz_shade* shade = nullptr;
  const fz_stroke_state* stroke = nullptr;
  int evenOdd = 0;
  fz_matrix ctm = fz_identity;
};

// The device rectangle a mark covers; empty when it cannot be told.
fz_rect MarkBounds(fz_context* ctx, const Mark& m) {
  fz_rect r = fz_empty_rect;
  fz_var(r);
  fz_try(ctx) {
    switch (m.kind) {
      case Mark::kFillPath:
        r = fz_bound_path(ctx, m.path, nullptr, m.ctm);
        break;
      case Mark::kStrokePath:
        r = fz_bound_path(ctx, m.path, m.stroke, m.ctm);
        break;
      case Mark::kFillText:
        r = fz_bound_text(ctx, m.text, nullptr, m.ctm);
        break;
      case Mark::kStrokeText:
        r = fz_bound_text(ctx, m.text, m.stroke, m.ctm);
        break;
      case Mark::kImage:
      case Mark::kImageMask:
        r = fz_transform_rect(fz_unit_rect, m.ctm);
        break;
      case Mark::kShade:
        r = fz_bound_shade(ctx, m.shade, m.ctm);
        break;
    }
  }
  fz_catch(ctx) { r = fz_empty_rect; }
  return r;
}

// Draws the mark in black (or in its own colours, for images and shadings) into
// a new pixmap of `area` scaled by `factor`: RGB with alpha when `colour`, else
// alpha alone. Null when it cannot be drawn.
fz_pixmap* RenderMark(fz_context* ctx, const Mark& m, fz_irect area, float factor, bool colour) {
  fz_pixmap* pix = nullptr;
  fz_device* dev = nullptr;
  fz_var(pix);
  fz_var(dev);
  const float black[1] = {0};
  const fz_matrix ctm = fz_concat(m.ctm, fz_scale(factor, factor));
  fz_try(ctx) {
    pix = fz_new_pixmap_with_bbox(ctx, colour ? fz_device_rgb(ctx) : nullptr, area, nullptr, 1);
    fz_clear_pixmap(ctx, pix);
    dev = fz_new_draw_device(ctx, fz_identity, pix);
    fz_colorspace* gray = fz_device_gray(ctx);
    switch (m.kind) {
      case Mark::kFillPath:
        fz_fill_path(ctx, dev, m.path, m.evenOdd, ctm, gray, black, 1, fz_default_color_params);
        break;
      case Mark::kStrokePath:
        fz_stroke_path(ctx, dev, m.path, m.stroke, ctm, gray, black, 1, fz_default_color_params);
        break;
      case Mark::kFillText:
        fz_fill_text(ctx, dev, m.text, ctm, gray, black, 1, fz_default_color_params);
        break;
      case Mark::kStrokeText:
        fz_stroke_text(ctx, dev, m.text, m.stroke, ctm, gray, black, 1, fz_default_color_params);
        break;
      case Mark::kImage:
        fz_fill_image(ctx, dev, m.image, ctm, 1, fz_default_color_params);
        break;
      case Mark::kImageMask:
        fz_fill_image_mask(ctx, dev, m.image, ctm, gray, black, 1, fz_default_color_params);
        break;
      case Mark::kShade:
        fz_fill_shade(ctx, dev, m.shade, ctm, 1, fz_default_color_params);
        break;
    }
    fz_close_device(ctx, dev);
  }
  fz_always(ctx) { fz_drop_device(ctx, dev); }
  fz_catch(ctx) {
    fz_drop_pixmap(ctx, pix);
    pix = nullptr;
  }
  return pix;
}

// A mark drawn over the part of `limit` it covers: its pixmap, the area in
// device pixels it stands for, and the scale of one sample.
struct Rendered {
  fz_pixmap* pix = nullptr;
  RECTL area{0, 0, 0, 0};
  double scale = 1;
};

Rendered Render(fz_context* ctx, const Mark& m, const RECTL& limit, bool colour) {
  Rendered out;
  RECTL area = Intersect(Pixels(MarkBounds(ctx, m)), limit);
  if (Empty(area)) return out;
  const double pixels = static_cast<double>(area.right - area.left) * (area.bottom - area.top);
  const double factor = pixels > kMostRasterPixels ? std::sqrt(kMostRasterPixels / pixels) : 1.0;
  const auto f = static_cast<float>(factor);
  fz_irect scaled = {static_cast<int>(std::floor(area.left * factor)),
                     static_cast<int>(std::floor(area.top * factor)),
                     static_cast<int>(std::ceil(area.right * factor)),
                     static_cast<int>(std::ceil(area.bottom * factor))};
  out.pix = RenderMark(ctx, m, scaled, f, colour);
  if (out.pix == nullptr) return out;
  out.scale = 1 / factor;
  out.area = {ToLong(scaled.x0 / factor), ToLong(scaled.y0 / factor), ToLong(scaled.x1 / factor),
              ToLong(scaled.y1 / factor)};
  return out;
}

// The region a rendered mark covers: the samples whose alpha is at least half.
Region CoveredRegion(fz_context* ctx, const Rendered& r) {
  Region out;
  out.all = false;
  const int n = fz_pixmap_components(ctx, r.pix);  // the alpha is the last
  out.rects = CoverageRectangles(fz_pixmap_samples(ctx, r.pix) + (n - 1),
                                 fz_pixmap_width(ctx, r.pix), fz_pixmap_height(ctx, r.pix),
                                 fz_pixmap_stride(ctx, r.pix), n, r.scale, r.area.left, r.area.top);
  return out;
}

// An RGB pixmap with alpha as a 24-bit image on white (red, green and blue
// bytes, as the engine's 24-bit bitmaps hold them; rows padded to 4 bytes); a
// gray one likewise.
void ImageFromPixmap(fz_context* ctx, fz_pixmap* pix, jobscript::ImageParams& image) {
  const int w = fz_pixmap_width(ctx, pix);
  const int h = fz_pixmap_height(ctx, pix);
  const int n = fz_pixmap_components(ctx, pix);
  const int colours = n - fz_pixmap_alpha(ctx, pix);
  const bool alpha = fz_pixmap_alpha(ctx, pix) != 0;
  const std::ptrdiff_t stride = fz_pixmap_stride(ctx, pix);
  const unsigned char* samples = fz_pixmap_samples(ctx, pix);
  const std::size_t row = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
  image.format = BMF_24BPP;
  image.width = w;
  image.height = h;
  image.bits.assign(row * static_cast<std::size_t>(h), 0xFF);
  for (int y = 0; y < h; ++y) {
    const unsigned char* s = samples + y * stride;
    unsigned char* d = image.bits.data() + static_cast<std::size_t>(y) * row;
    for (int x = 0; x < w; ++x, s += n, d += 3) {
      // Samples are premultiplied: white shows through what alpha leaves.
      const int white = alpha ? 255 - s[n - 1] : 0;
      const int r = s[0];
      const int g = colours >= 3 ? s[1] : r;
      const int b = colours >= 3 ? s[2] : r;
      d[0] = static_cast<unsigned char>(std::min(r + white, 255));
      d[1] = static_cast<unsigned char>(std::min(g + white, 255));
      d[2] = static_cast<unsigned char>(std::min(b + white, 255));
    }
  }
  image.source = {0, 0, w, h};
}

// What the clips of the stack can leave: the device area narrowed by each.
RECTL ClipBounds(const DeviceState& s) {
  RECTL b = DeviceArea(s);
  for (const ClipEntry& e : s.clips) b = Intersect(b, e.bounds);
  return b;
}

// The clip of a drawing that covers `mark` (device pixels): every clip of the
// stack resolved over that rectangle. `all` when no clip narrows it.
Region ClipFor(fz_context* ctx, const DeviceState& s, const RECTL& mark) {
  const RECTL area = Intersect(mark, ClipBounds(s));
  Region r;
  r.all = false;
  if (Empty(area)) return r;
  r.rects.push_back(area);
  // Narrowed already when the clips' bounds cut the drawing (the device's own
  // edges do not count: the device keeps drawings on the page).
  const RECTL onPage = Intersect(mark, DeviceArea(s));
  bool narrowed = std::memcmp(&area, &onPage, sizeof(RECTL)) != 0;
  for (const ClipEntry& e : s.clips) {
    Region c;
    if (e.path == nullptr) {
      c = e.region;
    } else {
      Mark m{Mark::kFillPath};
      m.path = e.path;
      m.evenOdd = e.evenOdd;
      m.ctm = e.ctm;
      Rendered covered = Render(ctx, m, Bounds(r, area), false);
      c.all = false;
      if (covered.pix != nullptr) c = CoveredRegion(ctx, covered);
      fz_drop_pixmap(ctx, covered.pix);
    }
    // A clip that leaves the whole drawing does not narrow it.
    if (c.all) continue;
    Region met = Meet(r, c, area);
    const bool whole = met.rects.size() == 1 && r.rects.size() == 1 &&
                       std::memcmp(&met.rects[0], &r.rects[0], sizeof(RECTL)) == 0;
    narrowed = narrowed || !whole;
    r = std::move(met);
    if (r.rects.empty()) return r;
  }
  // Left whole, the drawing needs no clip: the device keeps it on the page.
  if (!narrowed) return Region{};
  return r;
}

// The call's clip for a drawing covering `mark`; false when nothing of it is
// left to draw.
bool ClipOf(fz_context* ctx, const DeviceState& s, const RECTL& mark, ClipParams& clip) {
  Region r = ClipFor(ctx, s, mark);
  clip.none = r.all;
  clip.rects = r.all ? std::vector<RECTL>{} : std::move(r.rects);
  return clip.none || !clip.rects.empty();
}

// The device rectangle of a mark, a pixel larger all round for antialiasing
// and rounding.
RECTL MarkPixels(fz_context* ctx, const Mark& m) {
  RECTL r = Pixels(MarkBounds(ctx, m));
  return {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
}

// A rendered mark as an image over its area, clipped to what it covers and to
// the clips of the stack.
void EmitRenderedImage(fz_context* ctx, DeviceState& s, const Rendered& r) {
  Region clip = ClipFor(ctx, s, r.area);
  Region covered = CoveredRegion(ctx, r);
  if (!clip.all) covered = Meet(covered, clip, DeviceArea(s));
  if (covered.rects.empty()) return;
  JobCall& call = Append(s, CallKind::kImage);
  ImageFromPixmap(ctx, r.pix, call.image);
  call.image.target = r.area;
  call.clip.none = false;
  call.clip.rects = std::move(covered.rects);
}

// The region a rendered mark covers, painted in one colour.
void EmitPaintedRegion(fz_context* ctx, DeviceState& s, const Rendered& r, COLORREF colour) {
  Region clip = ClipFor(ctx, s, r.area);
  Region covered = CoveredRegion(ctx, r);
  if (!clip.all) covered = Meet(covered, clip, DeviceArea(s));
  if (covered.rects.empty()) return;
  JobCall& call = Append(s, CallKind::kPaint);
  call.fill = Solid(colour);
  call.clip.none = false;
  call.clip.rects = std::move(covered.rects);
}

void PushRegion(DeviceState& s, Region r) {
  ClipEntry e;
  e.bounds = r.all ? DeviceArea(s) : Bounds(r, DeviceArea(s));
  if (!r.all && r.rects.empty()) e.bounds = {0, 0, 0, 0};
  e.region = std::move(r);
  s.clips.push_back(std::move(e));
}

// A clip of a mark other than a filled path: the rectangles its coverage
// fills inside what the clips already leave.
void ClipToMark(fz_context* ctx, DeviceState& s, const Mark& m) {
  Rendered r = Render(ctx, m, ClipBounds(s), false);
  Region covered;
  covered.all = false;
  if (r.pix != nullptr) covered = CoveredRegion(ctx, r);
  fz_drop_pixmap(ctx, r.pix);
  PushRegion(s, std::move(covered));
}

void DropClip(fz_context* ctx, ClipEntry& e) {
  fz_drop_path(ctx, e.path);
  e.path = nullptr;
}

// ---------------------------------------------------------------------------
// The device's entries.

bool Drawing(const DeviceState& s) { return s.maskDepth == 0; }

void FillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm,
              fz_colorspace* cs, const float* colour, float, fz_color_params cp) {
  DeviceState& s = StateOf(dev);
  if (!Drawing(s)) return;
  Mark m{Mark::kFillPath};
  m.path = path;
  m.ctm = ctm;
  ClipParams clip;
  if (!ClipOf(ctx, s, MarkPixels(ctx, m), clip)) return;
  JobCall& call = Append(s, CallKind::kFill);
  call.path = StepsOf(ctx, path, ctm);
  call.fill = Solid(ColourOf(ctx, cs, colour, cp));
  call.fillMode = evenOdd ? FP_ALTERNATEMODE : FP_WINDINGMODE;
  call.clip = std::move(clip);
}

ULONG JoinOf(fz_linejoin j) {
  switch (j) {
    case FZ_LINEJOIN_ROUND:
      return JOIN_ROUND;
    case FZ_LINEJOIN_BEVEL:
      return JOIN_BEVEL;
    default:
      return JOIN_MITER;
  }
}

ULONG CapOf(fz_linecap c) {
  switch (c) {
    case FZ_LINECAP_ROUND:
      return ENDCAP_ROUND;
    case FZ_LINECAP_SQUARE:
      return ENDCAP_SQUARE;
    default:
      return ENDCAP_BUTT;
  }
}

// The line of a stroke: geometric, in the document's units with the transform
// to device pixels; a line thinner than a pixel is the thinnest the device draws.
jobscript::LineParams LineOf(const fz_stroke_state* stroke, fz_matrix ctm) {
  jobscript::LineParams line;
  const float expansion = fz_matrix_expansion(ctm);
  if (stroke == nullptr || stroke->linewidth * expansion < 1.0f) {
    line.geometric = false;
    line.width = 1;
  } else {
    // The width goes with the page's scale alone: a page turned a quarter (or
    // at any angle) keeps its line widths, and the driver reads them from the
    // transform's diagonal.
    line.geometric = true;
    line.width = stroke->linewidth;
    line.transform[0] = expansion;
    line.transform[3] = expansion;
  }
  if (stroke == nullptr) return line;
  line.join = JoinOf(stroke->linejoin);
  line.cap = CapOf(stroke->start_cap);
  line.miterLimit = stroke->miterlimit;
  const int dashes = std::clamp(stroke->dash_len, 0, 32);
  bool visible = false;
  for (int i = 0; i < dashes; ++i) visible = visible || stroke->dash_list[i] > 0;
  if (dashes > 0 && visible) {
    // A cosmetic line's dashes are in device pixels.
    const double unit = line.geometric ? 1.0 : expansion;
    for (int i = 0; i < dashes; ++i) line.style.push_back(stroke->dash_list[i] * unit);
    // An odd list repeats to an even one, as the document's dash array does.
    if (dashes % 2 == 1) {
      for (int i = 0; i < dashes; ++i) line.style.push_back(stroke->dash_list[i] * unit);
    }
    line.styleState = stroke->dash_phase * unit;
  }
  return line;
}

// The parts of segment a-b inside the rectangle (Liang-Barsky); false when
// none is.
bool ClipSegment(const RECTL& r, double& ax, double& ay, double& bx, double& by) {
  double t0 = 0, t1 = 1;
  const double dx = bx - ax, dy = by - ay;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - r.left, r.right - ax, ay - r.top, r.bottom - ay};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  bx = ax + t1 * dx;
  by = ay + t1 * dy;
  ax += t0 * dx;
  ay += t0 * dy;
  return true;
}

// A stroke's path cut to a rectangle, as lines (curves are flattened first):
// the printer draws pens of the settings' fixed widths whatever the clip, so a
// clipped stroke (a hatch inside its outline) is cut here.
std::vector<PathStep> CutToRectangle(const std::vector<PathStep>& steps, const RECTL& r) {
  std::vector<PathStep> out;
  double x = 0, y = 0, startX = 0, startY = 0;
  bool penAt = false;  // the last point written is where the next piece starts
  double lastX = 0, lastY = 0;
  auto segment = [&](double ax, double ay, double bx, double by) {
    if (!ClipSegment(r, ax, ay, bx, by)) {
      penAt = false;
      return;
    }
    if (!penAt || ax != lastX || ay != lastY) {
      PathStep m;
      m.kind = PathStep::kMove;
      m.p[0] = ax;
      m.p[1] = ay;
      out.push_back(m);
    }
    PathStep l;
    l.kind = PathStep::kLine;
    l.p[0] = bx;
    l.p[1] = by;
    out.push_back(l);
    lastX = bx;
    lastY = by;
    penAt = true;
  };
  for (const PathStep& st : steps) {
    switch (st.kind) {
      case PathStep::kMove:
        x = startX = st.p[0];
        y = startY = st.p[1];
        penAt = false;
        break;
      case PathStep::kLine:
        segment(x, y, st.p[0], st.p[1]);
        x = st.p[0];
        y = st.p[1];
        break;
      case PathStep::kBezier: {
        const double len = std::hypot(st.p[0] - x, st.p[1] - y) +
                           std::hypot(st.p[2] - st.p[0], st.p[3] - st.p[1]) +
                           std::hypot(st.p[4] - st.p[2], st.p[5] - st.p[3]);
        const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(len * 2))), 1, 512);
        double px = x, py = y;
        for (int i = 1; i <= n; ++i) {
          const double t = static_cast<double>(i) / n, u = 1 - t;
          const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
          const double qx = a * x + b * st.p[0] + c * st.p[2] + d * st.p[4];
          const double qy = a * y + b * st.p[1] + c * st.p[3] + d * st.p[5];
          segment(px, py, qx, qy);
          px = qx;
          py = qy;
        }
        x = st.p[4];
        y = st.p[5];
        break;
      }
      case PathStep::kClose:
        segment(x, y, startX, startY);
        x = startX;
        y = startY;
        break;
    }
  }
  return out;
}

void StrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                fz_matrix ctm, fz_colorspace* cs, const float* colour, float, fz_color_params cp) {
  DeviceState& s = StateOf(dev);
  if (!Drawing(s)) return;
  Mark m{Mark::kStrokePath};
  m.path = path;
  m.stroke = stroke;
  m.ctm = ctm;
  ClipParams clip;
  if (!ClipOf(ctx, s, MarkPixels(ctx, m), clip)) return;
  std::vector<PathStep> steps = StepsOf(ctx, path, ctm);
  if (clip.rects.size() == 1) {
    steps = CutToRectangle(steps, clip.rects[0]);
    if (steps.empty()) return;
    clip = ClipParams{};
  }
  JobCall& call = Append(s, CallKind::kStroke);
  call.path = std::move(steps);
  call.stroke = Solid(ColourOf(ctx, cs, colour, cp));
  call.line = LineOf(stroke, ctm);
  call.clip = std::move(clip);
}

void ClipPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm,
              fz_rect) {
  DeviceState& s = StateOf(dev);
  RECTL rect;
  if (AsRectangle(StepsOf(ctx, path, ctm), rect)) {
    Region r;
    r.all = false;
    r.rects.push_back(rect);
    PushRegion(s, std::move(r));
    return;
  }
  Mark m{Mark::kFillPath};
  m.path = path;
  m.ctm = ctm;
  ClipEntry e;
  e.path = fz_keep_path(ctx, path);
  e.ctm = ctm;
  e.evenOdd = evenOdd;
  e.bounds = MarkPixels(ctx, m);
  s.clips.push_back(std::move(e));
}

void ClipStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path,
                    const fz_stroke_state* stroke, fz_matrix ctm, fz_rect) {
  Mark m{Mark::kStrokePath};
  m.path = path;
  m.stroke = stroke;
  m.ctm = ctm;
  ClipToMark(ctx, StateOf(dev), m);
}

// The outline of one glyph in device pixels, or nothing for a glyph without one
// (a bitmap glyph).
std::vector<PathStep> GlyphOutline(fz_context* ctx, fz_font* font, int gid, fz_matrix trm,
                                   fz_matrix ctm) {
  fz_path* outline = nullptr;
  fz_var(outline);
  fz_try(ctx) { outline = fz_outline_glyph(ctx, font, gid, trm); }
  fz_catch(ctx) { outline = nullptr; }
  if (outline == nullptr) return {};
  std::vector<PathStep> steps = StepsOf(ctx, outline, ctm);
  fz_drop_path(ctx, outline);
  return steps;
}

// Text as the filled (or stroked) outlines of its glyphs; glyphs without an
// outline are drawn by MuPDF and painted as the region they cover.
// The bytes of a font file MuPDF holds (an embedded font or one of its own), or
// null for a font without one (a Type 3 font).
std::shared_ptr<const std::vector<BYTE>> FontFileOf(fz_context* ctx, DeviceState& s,
                                                    fz_font* font) {
  for (const auto& [f, bytes] : s.fonts) {
    if (f == font) return bytes;
  }
  std::shared_ptr<const std::vector<BYTE>> bytes;
  if (font->buffer != nullptr && fz_font_t3_procs(ctx, font) == nullptr &&
      fz_font_ft_face(ctx, font) != nullptr) {
    unsigned char* data = nullptr;
    const std::size_t size = fz_buffer_storage(ctx, font->buffer, &data);
    if (data != nullptr && size > 0) {
      bytes = std::make_shared<const std::vector<BYTE>>(data, data + size);
    }
  }
  s.fonts.emplace_back(fz_keep_font(ctx, font), bytes);
  return bytes;
}

// A span of text as the engine's text call, in the document's own font at the
// size and angle the page gives it, each glyph where the document puts it: so
// the driver prints it as labels or glyph images, as it decides. False (nothing
// appended) when the span cannot go that way: a font without a file, a mirrored,
// slanted or stretched text matrix, or a size the engine does not realise.
bool TextCall(fz_context* ctx, DeviceState& s, const fz_text_span* span, fz_matrix ctm,
              COLORREF colour, const ClipParams& clip) {
  fz_matrix m = span->trm;
  m.e = m.f = 0;
  m = fz_concat(m, ctm);
  const double w = std::hypot(m.a, m.b);
  const double h = std::hypot(m.c, m.d);
  // Glyph space runs y up, the device y down: an upright em has (c, d) = (b, -a).
  if (w <= 0 || std::fabs(w - h) > 0.02 * h) return false;
  if (std::fabs(m.c - m.b) > 0.02 * h || std::fabs(m.d + m.a) > 0.02 * h) return false;
  const long height = std::lround(h);
  if (height < 1 || height > 8191) return false;
  std::shared_ptr<const std::vector<BYTE>> file = FontFileOf(ctx, s, span->font);
  if (file == nullptr) return false;
  JobCall& call = Append(s, CallKind::kText);
  call.font.family = fz_font_name(ctx, span->font);
  call.font.height = static_cast<LONG>(height);
  call.font.angle = static_cast<LONG>(std::lround(std::atan2(-m.b, m.a) * 1800 / std::numbers::pi));
  call.font.file = std::move(file);
  call.fill = Solid(colour);
  call.clip = clip;
  jobscript::TextParams& t = call.text;
  for (int i = 0; i < span->len; ++i) {
    const fz_text_item& item = span->items[i];
    if (item.gid < 0) continue;
    const fz_point p = fz_transform_point_xy(item.x, item.y, ctm);
    t.positions.push_back({ToLong(std::lround(p.x)), ToLong(std::lround(p.y))});
    t.glyphs.push_back(static_cast<HGLYPH>(item.gid));
    // One character for each glyph; one the document does not name, or one
    // beyond 16 bits, is the replacement character.
    t.text += item.ucs > 0 && item.ucs < 0xD800          ? static_cast<char16_t>(item.ucs)
              : item.ucs >= 0xE000 && item.ucs <= 0xFFFF ? static_cast<char16_t>(item.ucs)
                                                         : u'\uFFFD';
  }
  t.byGlyphs = true;
  if (!t.positions.empty()) t.origin = t.positions.front();
  if (t.glyphs.empty()) s.job->calls.pop_back();
  return true;
}

void DrawText(fz_context* ctx, DeviceState& s, const fz_text* text, const fz_stroke_state* stroke,
              fz_matrix ctm, COLORREF colour) {
  Mark whole{stroke ? Mark::kStrokeText : Mark::kFillText};
  whole.text = text;
  whole.stroke = stroke;
  whole.ctm = ctm;
  ClipParams clip;
  if (!ClipOf(ctx, s, MarkPixels(ctx, whole), clip)) return;
  bool bitmapGlyphs = false;
  for (const fz_text_span* span = text->head; span != nullptr; span = span->next) {
    if (stroke == nullptr && TextCall(ctx, s, span, ctm, colour, clip)) continue;
    for (int i = 0; i < span->len; ++i) {
      const fz_text_item& item = span->items[i];
      if (item.gid < 0) continue;
      fz_matrix trm = span->trm;
      trm.e = item.x;
      trm.f = item.y;
      std::vector<PathStep> steps = GlyphOutline(ctx, span->font, item.gid, trm, ctm);
      if (steps.empty()) {
        bitmapGlyphs = bitmapGlyphs || fz_font_t3_procs(ctx, span->font) != nullptr;
        continue;
      }
      JobCall& call = Append(s, stroke ? CallKind::kStroke : CallKind::kFill);
      call.path = std::move(steps);
      call.clip = clip;
      if (stroke) {
        call.stroke = Solid(colour);
        call.line = LineOf(stroke, ctm);
      } else {
        call.fill = Solid(colour);
        call.fillMode = FP_WINDINGMODE;
      }
    }
  }
  if (!bitmapGlyphs) return;
  Rendered r = Render(ctx, whole, ClipBounds(s), false);
  if (r.pix != nullptr) EmitPaintedRegion(ctx, s, r, colour);
  fz_drop_pixmap(ctx, r.pix);
}

void FillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
              fz_colorspace* cs, const float* colour, float, fz_color_params cp) {
  DeviceState& s = StateOf(dev);
  if (Drawing(s)) DrawText(ctx, s, text, nullptr, ctm, ColourOf(ctx, cs, colour, cp));
}

void StrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                fz_matrix ctm, fz_colorspace* cs, const float* colour, float, fz_color_params cp) {
  DeviceState& s = StateOf(dev);
  if (Drawing(s)) DrawText(ctx, s, text, stroke, ctm, ColourOf(ctx, cs, colour, cp));
}

void ClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect) {
  Mark m{Mark::kFillText};
  m.text = text;
  m.ctm = ctm;
  ClipToMark(ctx, StateOf(dev), m);
}

void ClipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text,
                    const fz_stroke_state* stroke, fz_matrix ctm, fz_rect) {
  Mark m{Mark::kStrokeText};
  m.text = text;
  m.stroke = stroke;
  m.ctm = ctm;
  ClipToMark(ctx, StateOf(dev), m);
}

// The image's pixels as RGB, at most at the size the page shows it. Null when
// the image cannot be decoded.
fz_pixmap* DecodeImage(fz_context* ctx, fz_image* image, fz_matrix ctm) {
  fz_pixmap* pix = nullptr;
  fz_pixmap* rgb = nullptr;
  fz_var(pix);
  fz_var(rgb);
  fz_try(ctx) {
    fz_matrix scaled = ctm;
    pix = fz_get_pixmap_from_image(ctx, image, nullptr, &scaled, nullptr, nullptr);
    if (fz_pixmap_colorspace(ctx, pix) != fz_device_rgb(ctx)) {
      rgb = fz_convert_pixmap(ctx, pix, fz_device_rgb(ctx), nullptr, nullptr,
                              fz_default_color_params, 1);
      fz_drop_pixmap(ctx, pix);
      pix = rgb;
      rgb = nullptr;
    }
  }
  fz_catch(ctx) {
    fz_drop_pixmap(ctx, pix);
    pix = nullptr;
  }
  return pix;
}

// An image the page shows upright: its own pixels stretched onto the device
// rectangle, mirrored where the page mirrors it.
bool UprightImage(fz_context* ctx, DeviceState& s, fz_image* image, fz_matrix ctm) {
  if (ctm.b != 0 || ctm.c != 0 || ctm.a == 0 || ctm.d == 0) return false;
  fz_rect box = fz_transform_rect(fz_unit_rect, ctm);
  RECTL target = {ToLong(std::lround(box.x0)), ToLong(std::lround(box.y0)),
                  ToLong(std::lround(box.x1)), ToLong(std::lround(box.y1))};
  ClipParams clip;
  if (!ClipOf(ctx, s, target, clip)) return true;
  fz_pixmap* pix = DecodeImage(ctx, image, ctm);
  if (pix == nullptr) return false;
  JobCall& call = Append(s, CallKind::kImage);
  ImageFromPixmap(ctx, pix, call.image);
  fz_drop_pixmap(ctx, pix);
  // The image's first row is at its unit square's top (y = 0).
  if (ctm.a < 0) std::swap(target.left, target.right);
  if (ctm.d < 0) std::swap(target.top, target.bottom);
  call.image.target = target;
  call.image.stretchMode = 4;  // HALFTONE: a reduced image keeps its tones
  call.clip = std::move(clip);
  return true;
}

void FillImage(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float,
               fz_color_params) {
  DeviceState& s = StateOf(dev);
  if (!Drawing(s) || UprightImage(ctx, s, image, ctm)) return;
  Mark m{Mark::kImage};
  m.image = image;
  m.ctm = ctm;
  Rendered r = Render(ctx, m, ClipBounds(s), true);
  if (r.pix != nullptr) EmitRenderedImage(ctx, s, r);
  fz_drop_pixmap(ctx, r.pix);
}

void FillImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                   fz_colorspace* cs, const float* colour, float, fz_color_params cp) {
  DeviceState& s = StateOf(dev);
  if (!Drawing(s)) return;
  Mark m{Mark::kImageMask};
  m.image = image;
  m.ctm = ctm;
  Rendered r = Render(ctx, m, ClipBounds(s), false);
  if (r.pix != nullptr) EmitPaintedRegion(ctx, s, r, ColourOf(ctx, cs, colour, cp));
  fz_drop_pixmap(ctx, r.pix);
}

void ClipImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_rect) {
  Mark m{Mark::kImageMask};
  m.image = image;
  m.ctm = ctm;
  ClipToMark(ctx, StateOf(dev), m);
}

void FillShade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float,
               fz_color_params) {
  DeviceState& s = StateOf(dev);
  if (!Drawing(s)) return;
  Mark m{Mark::kShade};
  m.shade = shade;
  m.ctm = ctm;
  Rendered r = Render(ctx, m, ClipBounds(s), true);
  if (r.pix != nullptr) EmitRenderedImage(ctx, s, r);
  fz_drop_pixmap(ctx, r.pix);
}

void PopClip(fz_context* ctx, fz_device* dev) {
  DeviceState& s = StateOf(dev);
  if (s.clips.empty()) return;
  DropClip(ctx, s.clips.back());
  s.clips.pop_back();
}

// A soft mask's definition is not part of the page; the mask it makes is taken
// as no clip, so that what it masks still prints.
void BeginMask(fz_context*, fz_device* dev, fz_rect, int, fz_colorspace*, const float*,
               fz_color_params) {
  ++StateOf(dev).maskDepth;
}

void EndMask(fz_context*, fz_device* dev) {
  DeviceState& s = StateOf(dev);
  if (s.maskDepth > 0) --s.maskDepth;
  PushRegion(s, Region{});
}

void DropDevice(fz_context* ctx, fz_device* dev) {
  for (ClipEntry& e : StateOf(dev).clips) DropClip(ctx, e);
  for (auto& f : StateOf(dev).fonts) fz_drop_font(ctx, f.first);
  delete reinterpret_cast<CallDevice*>(dev)->state;
  reinterpret_cast<CallDevice*>(dev)->state = nullptr;
}

}  // namespace

std::vector<RECTL> CoverageRectangles(const unsigned char* samples, int width, int height,
                                      std::ptrdiff_t stride, int step, double scale, LONG x0,
                                      LONG y0) {
  std::vector<RECTL> done;
  // The runs of the row above, in samples, each with the sample row it started on.
  struct Run {
    int left, right, top;
  };
  std::vector<Run> open;
  auto close = [&](const Run& r, int bottom) {
    done.push_back({x0 + ToLong(std::floor(r.left * scale)), y0 + ToLong(std::floor(r.top * scale)),
                    x0 + ToLong(std::ceil(r.right * scale)),
                    y0 + ToLong(std::ceil(bottom * scale))});
  };
  for (int y = 0; y <= height; ++y) {
    std::vector<Run> runs;
    if (y < height) {
      const unsigned char* row = samples + y * stride;
      for (int x = 0; x < width;) {
        if (row[x * step] < 128) {
          ++x;
          continue;
        }
        int start = x;
        while (x < width && row[x * step] >= 128) ++x;
        runs.push_back({start, x, y});
      }
    }
    // A run that goes on unchanged keeps its rectangle open; the others close.
    std::vector<Run> next;
    std::size_t j = 0;
    for (const Run& r : open) {
      while (j < runs.size() && runs[j].left < r.left) next.push_back(runs[j++]);
      if (j < runs.size() && runs[j].left == r.left && runs[j].right == r.right) {
        next.push_back(r);
        ++j;
      } else {
        close(r, y);
      }
    }
    while (j < runs.size()) next.push_back(runs[j++]);
    open = std::move(next);
  }
  return done;
}

fz_device* NewCallDevice(fz_context* ctx, jobscript::Job& job, LONG width, LONG height, int page) {
  CallDevice* dev = fz_new_derived_device(ctx, CallDevice);
  dev->state = new DeviceState;
  dev->state->job = &job;
  dev->state->width = width;
  dev->state->height = height;
  dev->state->page = page;
  dev->super.drop_device = DropDevice;
  dev->super.fill_path = FillPath;
  dev->super.stroke_path = StrokePath;
  dev->super.clip_path = ClipPath;
  dev->super.clip_stroke_path = ClipStrokePath;
  dev->super.fill_text = FillText;
  dev->super.stroke_text = StrokeText;
  dev->super.clip_text = ClipText;
  dev->super.clip_stroke_text = ClipStrokeText;
  dev->super.fill_shade = FillShade;
  dev->super.fill_image = FillImage;
  dev->super.fill_image_mask = FillImageMask;
  dev->super.clip_image_mask = ClipImageMask;
  dev->super.pop_clip = PopClip;
  dev->super.begin_mask = BeginMask;
  dev->super.end_mask = EndMask;
  return &dev->super;
}

}  // namespace document
