// Paths: the builder's subpaths, the records the engine enumerates from them, and
// the path object functions.
#include <algorithm>
#include <cmath>

#include "platform/engine/engine_internal.h"
#include "platform/engine/objects.h"

namespace platform::engine {

// Holds a path as figures built up by the Path builder and turns them, on demand, into the records
// drivers enumerate through the PATHOBJ functions. Each Impl registers its PATHOBJ in a table when
// constructed and removes it when destroyed, so the exported functions, given only that pointer,
// reach the builder's state. Builder calls change figures and set dirty. Get, PATHOBJ_vEnumStart,
// PATHOBJ_bEnum and PATHOBJ_vGetBounds rebuild the records first when dirty, and a rebuild
// restarts any enumeration under way. Offset and Flattened work on a copy, so the original path's
// records stay as they were.
struct PathRecord {
  FLONG flags;
  std::vector<POINTFIX> points;
};

struct Path::Impl {
  // A run of one kind: one end point per line, or three points (two controls and the end) per
  // curve.
  struct Segment {
    bool bezier;
    std::vector<POINTFIX> points;
  };
  // One subpath: a start point and its runs; with raw set, instead one record kept exactly as
  // given, never split, closed or counted in cCurves.
  struct Figure {
    bool raw = false;
    FLONG rawFlags = 0;
    POINTFIX start{0, 0};
    std::vector<Segment> segments;
    std::vector<POINTFIX> rawPoints;
    bool closed = false;
  };

  PATHOBJ po{};
  std::vector<Figure> figures;
  ULONG recordLimit = 0;
  // Built from figures by Build; cursor is the next record PATHOBJ_bEnum hands out.
  std::vector<PathRecord> records;
  std::size_t cursor = 0;
  bool dirty = true;

  Impl();
  Impl(const Impl& other);
  ~Impl();
  Figure& OpenFigure();
  void Add(bool bezier, std::initializer_list<POINTFIX> points);
  void Build();
  void Emit(FLONG flags, std::vector<POINTFIX> points, bool bezier);
};

namespace {

// Allocated once and never freed, so it outlives every Impl whose destructor removes itself from
// it.
ObjectTable<PATHOBJ, Path::Impl>& Paths() {
  static auto* table = new ObjectTable<PATHOBJ, Path::Impl>;
  return *table;
}

// Points of a curve record are whole curves of 3; a first record also carries
// its start point.
std::size_t ChunkSize(ULONG limit, bool bezier, bool first) {
  if (!bezier) return limit;
  // With limit 5 a first curve record holds 1 + 3 * 1 = 4 points and later ones 3; below one whole
  // curve the chunk still holds one curve and exceeds the limit.
  std::size_t curves = (limit - (first ? 1 : 0)) / 3;
  return (first ? 1 : 0) + 3 * std::max<std::size_t>(curves, 1);
}

}  // namespace

FIX ToFix(double v) {
  // 1.53 pixels gives 24.48, rounded to 24 (1.5 pixels); results beyond the 32-bit range take its
  // ends.
  double f = std::nearbyint(v * 16.0);
  if (!(f > -2147483648.0)) return INT32_MIN;  // also NaN
  if (f > 2147483647.0) return INT32_MAX;
  return static_cast<FIX>(f);
}

Path::Impl::Impl() { Paths().Add(&po, this); }
// Only figures and the limit are copied: records are rebuilt for the new po, which is registered
// under its own address.
Path::Impl::Impl(const Impl& other) : figures(other.figures), recordLimit(other.recordLimit) {
  Paths().Add(&po, this);
}
Path::Impl::~Impl() { Paths().Remove(&po); }

Path::Impl::Figure& Path::Impl::OpenFigure() {
  // A line or curve after Close, after a raw record or with no figure starts a new subpath; after
  // Close it starts at the closed figure's start, where the pen returned.
  if (figures.empty() || figures.back().raw || figures.back().closed) {
    POINTFIX start{0, 0};
    if (!figures.empty() && !figures.back().raw) {
      const Figure& last = figures.back();
      start =
          last.closed || last.segments.empty() ? last.start : last.segments.back().points.back();
    }
    figures.push_back({});
    figures.back().start = start;
  }
  return figures.back();
}

void Path::Impl::Add(bool bezier, std::initializer_list<POINTFIX> points) {
  Figure& f = OpenFigure();
  // Consecutive additions of one kind share a segment, so LineTo, LineTo gives one record of two
  // points.
  if (f.segments.empty() || f.segments.back().bezier != bezier) f.segments.push_back({bezier, {}});
  f.segments.back().points.insert(f.segments.back().points.end(), points);
  dirty = true;
}

void Path::Impl::Emit(FLONG flags, std::vector<POINTFIX> points, bool bezier) {
  // Records within the limit, or any record when the limit is 0, go out whole.
  if (recordLimit == 0 || points.size() <= recordLimit) {
    records.push_back({flags, std::move(points)});
    return;
  }
  // Split: the first piece keeps the begin flags, the last the end flags.
  FLONG begin = flags & (PD_BEGINSUBPATH | PD_RESETSTYLE);
  FLONG end = flags & (PD_ENDSUBPATH | PD_CLOSEFIGURE);
  FLONG kind = flags & PD_BEZIERS;
  std::size_t at = 0;
  while (at < points.size()) {
    // Only the piece at offset 0 of a subpath's first record carries the start point, so only it
    // may take the extra point.
    std::size_t n = std::min(ChunkSize(recordLimit, bezier, at == 0 && begin), points.size() - at);
    FLONG f = kind | (at == 0 ? begin : 0) | (at + n == points.size() ? end : 0);
    records.push_back(
        {f, std::vector<POINTFIX>(points.begin() + static_cast<std::ptrdiff_t>(at),
                                  points.begin() + static_cast<std::ptrdiff_t>(at + n))});
    at += n;
  }
}

void Path::Impl::Build() {
  // Rebuilding restarts enumeration: the cursor returns to the first record.
  records.clear();
  cursor = 0;
  po.fl = 0;
  po.cCurves = 0;
  for (const Figure& f : figures) {
    if (f.raw) {
      records.push_back({f.rawFlags, f.rawPoints});
      continue;
    }
    if (f.segments.empty()) continue;  // a lone move draws nothing
    for (std::size_t i = 0; i < f.segments.size(); ++i) {
      const Segment& s = f.segments[i];
      FLONG flags = s.bezier ? PD_BEZIERS : 0;
      std::vector<POINTFIX> points;
      if (i == 0) {
        flags |= PD_BEGINSUBPATH | PD_RESETSTYLE;
        points.push_back(f.start);
      }
      points.insert(points.end(), s.points.begin(), s.points.end());
      if (i + 1 == f.segments.size()) flags |= PD_ENDSUBPATH | (f.closed ? PD_CLOSEFIGURE : 0);
      // A closed figure of two LineTo calls counts 2 here plus 1 for the closing line, 3 in all.
      po.cCurves += static_cast<ULONG>(s.bezier ? s.points.size() / 3 : s.points.size());
      Emit(flags, std::move(points), s.bezier);
    }
    if (f.closed) ++po.cCurves;  // the closing line
  }
  bool integers = true;
  for (const PathRecord& r : records) {
    if (r.flags & PD_BEZIERS) po.fl |= PO_BEZIERS;
    // A point is whole pixels when its low four fraction bits are zero; 24 (1.5 pixels) clears
    // PO_ALL_INTEGERS. A path without records keeps the flag.
    for (const POINTFIX& p : r.points) integers = integers && (p.x & 15) == 0 && (p.y & 15) == 0;
  }
  if (integers) po.fl |= PO_ALL_INTEGERS;
  dirty = false;
}

Path::Path() : impl_(std::make_unique<Impl>()) {}
Path::~Path() = default;
Path::Path(const Path& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
Path& Path::operator=(const Path& other) {
  // Assignment makes a new Impl, so the builder's PATHOBJ pointer changes; a move keeps the same
  // engine object.
  if (this != &other) impl_ = std::make_unique<Impl>(*other.impl_);
  return *this;
}
Path::Path(Path&& other) noexcept = default;
Path& Path::operator=(Path&& other) noexcept = default;

Path& Path::MoveTo(double x, double y) {
  // Each MoveTo starts a figure, so MoveTo, MoveTo leaves a lone move that Build skips.
  impl_->figures.push_back({});
  impl_->figures.back().start = {ToFix(x), ToFix(y)};
  impl_->dirty = true;
  return *this;
}

Path& Path::LineTo(double x, double y) {
  impl_->Add(false, {{ToFix(x), ToFix(y)}});
  return *this;
}

Path& Path::BezierTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  impl_->Add(true, {{ToFix(x1), ToFix(y1)}, {ToFix(x2), ToFix(y2)}, {ToFix(x3), ToFix(y3)}});
  return *this;
}

Path& Path::Close() {
  // Only a built figure can be closed; after AddRecord, Close has no effect.
  if (!impl_->figures.empty() && !impl_->figures.back().raw) impl_->figures.back().closed = true;
  impl_->dirty = true;
  return *this;
}

Path& Path::AddPolyline(std::span<const PointD> points, bool closed) {
  if (points.empty()) return *this;
  MoveTo(points[0].x, points[0].y);
  for (std::size_t i = 1; i < points.size(); ++i) LineTo(points[i].x, points[i].y);
  if (closed) Close();
  return *this;
}

Path& Path::AddRectangle(double left, double top, double right, double bottom) {
  const PointD corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  return AddPolyline(corners, true);
}

// Each raw record is its own figure; a later LineTo starts a new subpath at (0, 0).
Path& Path::AddRecord(FLONG flags, std::vector<POINTFIX> points) {
  Impl::Figure f;
  f.raw = true;
  f.rawFlags = flags;
  f.rawPoints = std::move(points);
  impl_->figures.push_back(std::move(f));
  impl_->dirty = true;
  return *this;
}

Path& Path::SetRecordLimit(ULONG n) {
  impl_->recordLimit = n;
  impl_->dirty = true;
  return *this;
}

Path Path::Offset(FIX dx, FIX dy) const {
  Path moved(*this);
  auto shift = [dx, dy](POINTFIX& p) {
    p.x += dx;
    p.y += dy;
  };
  for (Impl::Figure& f : moved.impl_->figures) {
    shift(f.start);
    // Points are shifted in 28.4 units, so (16, 0) moves the path one pixel right.
    for (Impl::Segment& s : f.segments) std::for_each(s.points.begin(), s.points.end(), shift);
    std::for_each(f.rawPoints.begin(), f.rawPoints.end(), shift);
  }
  moved.impl_->dirty = true;
  return moved;
}

namespace {

// Points along a cubic curve from p0 to p3 (p0 itself left out): enough chords
// that none strays more than about a tenth of a pixel from the curve.
void FlattenCurve(POINTFIX p0, POINTFIX p1, POINTFIX p2, POINTFIX p3, std::vector<POINTFIX>& out) {
  auto dist = [](POINTFIX a, POINTFIX b) {
    return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y) / 16.0;
  };
  const double length = dist(p0, p1) + dist(p1, p2) + dist(p2, p3);
  // The chord count comes from the control polygon's length: 50 pixels gives ceil(sqrt(100)) = 10
  // chords, at most 512.
  const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(length * 2))), 1, 512);
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    // The last point is p3 itself, so rounding never moves the curve's end.
    if (i == n) {
      out.push_back(p3);
      break;
    }
    out.push_back({static_cast<FIX>(std::lround(a * p0.x + b * p1.x + c * p2.x + d * p3.x)),
                   static_cast<FIX>(std::lround(a * p0.y + b * p1.y + c * p2.y + d * p3.y))});
  }
}

}  // namespace

bool Path::HasCurves() const {
  for (const Impl::Figure& f : impl_->figures) {
    if (f.raw && (f.rawFlags & PD_BEZIERS)) return true;
    for (const Impl::Segment& s : f.segments) {
      if (s.bezier) return true;
    }
  }
  return false;
}

Path Path::Flattened() const {
  Path flat(*this);
  for (Impl::Figure& f : flat.impl_->figures) {
    if (f.raw) continue;  // a record as given is handed on as given
    std::vector<Impl::Segment> segments;
    POINTFIX at = f.start;
    for (const Impl::Segment& s : f.segments) {
      // Every run of the figure lands in one line segment, as Build would otherwise start a new
      // record at each change of kind.
      if (segments.empty() || segments.back().bezier) segments.push_back({false, {}});
      std::vector<POINTFIX>& out = segments.back().points;
      if (!s.bezier) {
        out.insert(out.end(), s.points.begin(), s.points.end());
      } else {
        for (std::size_t i = 0; i + 2 < s.points.size(); i += 3) {
          FlattenCurve(at, s.points[i], s.points[i + 1], s.points[i + 2], out);
          at = s.points[i + 2];
        }
      }
      // The current point for the next curve is the last point written so far.
      if (!out.empty()) at = out.back();
    }
    f.segments = std::move(segments);
  }
  flat.impl_->dirty = true;
  return flat;
}

bool Path::empty() const {
  for (const Impl::Figure& f : impl_->figures) {
    // A raw record counts as content; figures of lone moves do not.
    if (f.raw || !f.segments.empty()) return false;
  }
  return true;
}

RECTFX Path::Bounds() const {
  // A path without points reports the all-zero rectangle.
  RECTFX r{0, 0, 0, 0};
  PATHOBJ_vGetBounds(Get(), &r);
  return r;
}

PATHOBJ* Path::Get() const {
  if (impl_->dirty) impl_->Build();
  return &impl_->po;
}

}  // namespace platform::engine

using platform::engine::Paths;

QXAPI void PATHOBJ_vEnumStart(PATHOBJ* ppo) {
  // A pointer the table does not know is ignored.
  if (auto* impl = Paths().Find(ppo)) {
    if (impl->dirty) impl->Build();
    impl->cursor = 0;
  }
}

QXAPI BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
  if (ppd == nullptr) return FALSE;
  *ppd = {0, 0, nullptr};
  auto* impl = Paths().Find(ppo);
  if (impl == nullptr) return FALSE;
  // A path changed since its last build restarts here from its first record.
  if (impl->dirty) impl->Build();
  if (impl->cursor >= impl->records.size()) return FALSE;
  platform::engine::PathRecord& r = impl->records[impl->cursor++];
  ppd->flags = r.flags;
  ppd->count = static_cast<ULONG>(r.points.size());
  // The points stay owned by the path and valid until it is next changed and rebuilt.
  ppd->pptfx = r.points.data();
  // TRUE means more records follow; the last record comes back with FALSE, and a call past the end
  // gives FALSE with count 0 and no points.
  return impl->cursor < impl->records.size();
}

QXAPI void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx) {
  if (prectfx == nullptr) return;
  *prectfx = {0, 0, 0, 0};
  auto* impl = Paths().Find(ppo);
  if (impl == nullptr) return;
  if (impl->dirty) impl->Build();
  bool first = true;
  // Raw records count, lone moves do not, as bounds come from the built records.
  for (const platform::engine::PathRecord& r : impl->records) {
    for (const POINTFIX& p : r.points) {
      if (first) {
        *prectfx = {p.x, p.y, p.x, p.y};
        first = false;
        continue;
      }
      prectfx->xLeft = std::min(prectfx->xLeft, p.x);
      prectfx->yTop = std::min(prectfx->yTop, p.y);
      prectfx->xRight = std::max(prectfx->xRight, p.x);
      prectfx->yBottom = std::max(prectfx->yBottom, p.y);
    }
  }
}
