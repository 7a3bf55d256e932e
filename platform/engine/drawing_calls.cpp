// The device context's drawing calls: each runs now or is recorded for the bands
// of the page, and goes through one route that calls the driver's entry when the
// surface hooks it (with the engine's fallbacks when the driver refuses) and the
// engine's renderer otherwise.
#include "platform/base/error.h"
#include "platform/engine/device_context_impl.h"

namespace platform::engine {
namespace {

// Each public drawing call copies what it needs into a closure that takes a Placement, and
// Impl::Submit either runs that closure at once with a placement covering the whole surface, or
// appends it to the journal. When the closure runs, it moves its clip, points and path by the
// placement's origin and clips them to the band, returning true without drawing when nothing is
// left, then hands the shifted objects to the matching Route method. Each Route method binds its
// brushes and uses the driver entry only when the state's hook bit is set and the entry exists;
// otherwise it uses the engine's renderer. The three path calls flatten curves for drivers without
// bezier support, and when not recording they lend the caller's objects instead of copying them.
// SurfaceBounds gives the whole surface as a rectangle from (0,0) to the bitmap size.
RECTL SurfaceBounds(const SURFOBJ* so) { return {0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy}; }

// Moves the clip into band coordinates, then trims it to the band; for example, origin (0,1000)
// with band (0,0)-(800,200) turns a clip rectangle (100,1050)-(300,1300) into (100,50)-(300,300),
// then into (100,50)-(300,200).
Clip Place(const Clip& clip, const Placement& at) {
  return clip.Offset(-at.origin.x, -at.origin.y).Intersect(at.band);
}

// With the placement Submit builds for an immediate call, the origin is (0,0), so this Shift and
// the rectangle Shift return their input unchanged.
POINTL Shift(POINTL p, const Placement& at) { return {p.x - at.origin.x, p.y - at.origin.y}; }

// Applies the same offset to all four edges, so width and height are kept.
RECTL Shift(const RECTL& r, const Placement& at) {
  return {r.left - at.origin.x, r.top - at.origin.y, r.right - at.origin.x, r.bottom - at.origin.y};
}

// Path points are offset in units sixteen times finer than the clip's and the points', so origin
// (0,1000) moves the path by (0,-16000).
Path Place(const Path& path, const Placement& at) {
  return path.Offset(-at.origin.x * 16, -at.origin.y * 16);
}

// The engine draws only into surfaces with bits.
bool CanRender(const SURFOBJ* so) {
  // On failure the last error is set and false is returned, so the callers' && stops before the
  // Eng call.
  if (HasBits(so)) return true;
  SetLastError(ERROR_NOT_SUPPORTED);
  return false;
}

}  // namespace

// Both a surface and the banding flag in the current state are needed; without a surface, calls
// are never journaled.
bool DeviceContext::Impl::Recording() const { return pdev.so != nullptr && State().banding; }

bool DeviceContext::Impl::Submit(std::function<bool(const Placement&)> call) {
  // An unusable context fails every call, recorded or not.
  if (!Usable()) return false;
  if (Recording()) {
    // A recorded call reports success now; whether it draws is only known when the journal is
    // played.
    journal.push_back(std::move(call));
    return true;
  }
  // Immediate calls get origin (0,0), the whole surface as band, and banded false, so the
  // closures' shifts change nothing.
  return call(Placement{{0, 0}, SurfaceBounds(pdev.so), false});
}

void DeviceContext::Impl::Bind(const Brush& brush) const {
  // Binds the driver's brush realization entry and the surface to the brush before any route reads
  // the brush object.
  brush.BindRealizer(driver->Entry<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush), pdev.so);
}

// ---------------------------------------------------------------------------
const Path& DeviceContext::Impl::ForDriver(const Path& path, Path& flat) const {
  // The caller's path is returned untouched if the driver handles beziers or the path has none;
  // otherwise the flattened copy is stored in flat, and the returned reference is only valid while
  // flat lives.
  if ((pdev.devInfo.flGraphicsCaps & GCAPS_BEZIERS) || !path.HasCurves()) return path;
  flat = path.Flattened();
  return flat;
}

// Routes.

bool DeviceContext::Impl::RouteStrokePath(PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                          const Brush& brush, POINTL* org, LINEATTRS* la, MIX mix) {
  // The brush is bound before the hook check, so both the driver and the engine paths see it
  // realized the same way.
  Bind(brush);
  auto hook = driver->Entry<PFN_DrvStrokePath>(INDEX_DrvStrokePath);
  if ((State().hooks & HOOK_STROKEPATH) && hook != nullptr) {
    if (hook(pdev.so, ppo, pco, pxo, brush.Get(), org, la, mix)) return true;
    // A refusal with no clip or a simpler clip fails outright; the engine renderer is not tried.
    if (pco == nullptr || pco->iDComplexity != DC_COMPLEX) return false;
    // Refused under a complex clip: once per clip rectangle.
    bool ok = true;
    // Each rectangle of the complex clip, bounded by the surface, becomes a single-rectangle clip
    // for a fresh driver call.
    for (const RECTL& r : ClipRectangles(pco, SurfaceBounds(pdev.so))) {
      Clip one = Clip::Rectangle(r);
      // The hook is called before && ok, so every rectangle is still tried after one fails, and
      // any failure makes the whole call fail.
      ok = hook(pdev.so, ppo, one.Get(), pxo, brush.Get(), org, la, mix) && ok;
    }
    return ok;
  }
  // The engine renderer is used only when the driver does not hook strokes or has no entry.
  return CanRender(pdev.so) && EngStrokePath(pdev.so, ppo, pco, pxo, brush.Get(), org, la, mix);
}

bool DeviceContext::Impl::RouteFillPath(PATHOBJ* ppo, CLIPOBJ* pco, const Brush& brush, POINTL* org,
                                        MIX mix, FLONG options) {
  Bind(brush);
  auto hook = driver->Entry<PFN_DrvFillPath>(INDEX_DrvFillPath);
  if ((State().hooks & HOOK_FILLPATH) && hook != nullptr) {
    if (hook(pdev.so, ppo, pco, brush.Get(), org, mix, options)) return true;
    // Refused (too many points, a complex clip): the path's region is painted.
    std::vector<RECTL> region;
    // The path is turned into region rectangles under the fill options and clip; a failure here
    // fails the fill.
    if (!PathRegion(ppo, options, pco, SurfaceBounds(pdev.so), &region)) return false;
    // A path that covers no pixels counts as drawn.
    if (region.empty()) return true;
    Clip area = Clip::Region(std::move(region));
    // The region is painted through RoutePaint, so it may still go to the driver's paint entry or
    // the engine's.
    return RoutePaint(area.Get(), brush, org, mix);
  }
  return CanRender(pdev.so) && EngFillPath(pdev.so, ppo, pco, brush.Get(), org, mix, options);
}

bool DeviceContext::Impl::RouteStrokeAndFillPath(PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                                 const Brush& stroke, LINEATTRS* la,
                                                 const Brush& fill, POINTL* org, MIX mix,
                                                 FLONG options) {
  // Both brushes are bound up front, since the driver's combined entry takes both.
  Bind(stroke);
  Bind(fill);
  auto hook = driver->Entry<PFN_DrvStrokeAndFillPath>(INDEX_DrvStrokeAndFillPath);
  if ((State().hooks & HOOK_STROKEANDFILLPATH) && hook != nullptr) {
    if (hook(pdev.so, ppo, pco, pxo, stroke.Get(), la, fill.Get(), org, mix, options)) return true;
    // Refused: the fill and the stroke one after the other, each with its own route.
    bool filled = RouteFillPath(ppo, pco, fill, org, mix, options);
    // The fill has already run, so the stroke lands on top of it; the stroke is attempted even if
    // the fill failed, and the result is true only if both succeed.
    return RouteStrokePath(ppo, pco, pxo, stroke, org, la, mix) && filled;
  }
  return CanRender(pdev.so) && EngStrokeAndFillPath(pdev.so, ppo, pco, pxo, stroke.Get(), la,
                                                    fill.Get(), org, mix, options);
}

bool DeviceContext::Impl::RoutePaint(CLIPOBJ* pco, const Brush& brush, POINTL* org, MIX mix) {
  Bind(brush);
  auto hook = driver->Entry<PFN_DrvPaint>(INDEX_DrvPaint);
  if ((State().hooks & HOOK_PAINT) && hook != nullptr) {
    // A refusal by the driver is returned as failure, with no fallback.
    return hook(pdev.so, pco, brush.Get(), org, mix);
  }
  return CanRender(pdev.so) && EngPaint(pdev.so, pco, brush.Get(), org, mix);
}

bool DeviceContext::Impl::RouteBitBlt(SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* xlate,
                                      RECTL* target, POINTL* srcPoint, POINTL* maskPoint,
                                      const Brush* brush, POINTL* org, ROP4 rop4) {
  // A blit without a pattern passes a null brush object and skips binding.
  if (brush != nullptr) Bind(*brush);
  BRUSHOBJ* pbo = brush ? brush->Get() : nullptr;
  auto hook = driver->Entry<PFN_DrvBitBlt>(INDEX_DrvBitBlt);
  if ((State().hooks & HOOK_BITBLT) && hook != nullptr) {
    return hook(pdev.so, src, mask, pco, xlate, target, srcPoint, maskPoint, pbo, org, rop4);
  }
  return CanRender(pdev.so) &&
         EngBitBlt(pdev.so, src, mask, pco, xlate, target, srcPoint, maskPoint, pbo, org, rop4);
}

bool DeviceContext::Impl::RouteStretchBlt(SURFOBJ* src, CLIPOBJ* pco, XLATEOBJ* xlate,
                                          POINTL* htOrg, RECTL* target, RECTL* srcRect,
                                          ULONG mode) {
  auto hook = driver->Entry<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt);
  if ((State().hooks & HOOK_STRETCHBLT) && hook != nullptr) {
    // No mask, colour adjustment or mask point is given to either the driver or the engine.
    return hook(pdev.so, src, nullptr, pco, xlate, nullptr, htOrg, target, srcRect, nullptr, mode);
  }
  return CanRender(pdev.so) && EngStretchBlt(pdev.so, src, nullptr, pco, xlate, nullptr, htOrg,
                                             target, srcRect, nullptr, mode);
}

bool DeviceContext::Impl::RouteCopyBits(SURFOBJ* src, CLIPOBJ* pco, XLATEOBJ* xlate, RECTL* target,
                                        POINTL* srcPoint) {
  auto hook = driver->Entry<PFN_DrvCopyBits>(INDEX_DrvCopyBits);
  if ((State().hooks & HOOK_COPYBITS) && hook != nullptr) {
    return hook(pdev.so, src, pco, xlate, target, srcPoint);
  }
  return CanRender(pdev.so) && EngCopyBits(pdev.so, src, pco, xlate, target, srcPoint);
}

bool DeviceContext::Impl::RouteTextOut(STROBJ* str, FONTOBJ* font, CLIPOBJ* pco, RECTL* extra,
                                       RECTL* opaque, const Brush& fore, const Brush* opaqueBrush,
                                       POINTL* org, MIX mix) {
  Bind(fore);
  if (opaqueBrush != nullptr) Bind(*opaqueBrush);
  BRUSHOBJ* pboOpaque = opaqueBrush ? opaqueBrush->Get() : nullptr;
  auto hook = driver->Entry<PFN_DrvTextOut>(INDEX_DrvTextOut);
  if ((State().hooks & HOOK_TEXTOUT) && hook != nullptr) {
    return hook(pdev.so, str, font, pco, extra, opaque, fore.Get(), pboOpaque, org, mix);
  }
  return CanRender(pdev.so) &&
         EngTextOut(pdev.so, str, font, pco, extra, opaque, fore.Get(), pboOpaque, org, mix);
}

// ---------------------------------------------------------------------------
// The calls. Each closure owns copies of its objects, so that a recorded call
// can be drawn once per band.

bool DeviceContext::StrokePath(const Path& path, const Clip& clip, const Transform& transform,
                               const Brush& brush, const LineAttributes& line, MIX mix,
                               POINTL brushOrigin) {
  Impl& d = *impl_;
  Path flattened;
  const Path& flat = d.ForDriver(path, flattened);
  // Immediate path calls check Usable here and bypass Submit, so the caller's objects are passed
  // without being copied into a closure.
  if (!d.Recording()) {
    // Drawn now: the caller's objects are lent as they are (a path may be large).
    POINTL org = brushOrigin;
    return d.Usable() &&
           d.RouteStrokePath(flat.Get(), clip.Get(), transform.Get(), brush, &org, line.Get(), mix);
  }
  return d.Submit(
      [&d, path = flat, clip, transform, brush, line, mix, brushOrigin](const Placement& at) {
        Clip c = Place(clip, at);
        // A band the clip misses is skipped, and the skip counts as success.
        if (c.empty()) return true;
        // Recorded path calls always place the clip and path, since Submit only reaches this
        // closure with banding on.
        Path p = Place(path, at);
        POINTL org = Shift(brushOrigin, at);
        return d.RouteStrokePath(p.Get(), c.Get(), transform.Get(), brush, &org, line.Get(), mix);
      });
}

bool DeviceContext::FillPath(const Path& path, const Clip& clip, const Brush& brush, MIX mix,
                             FLONG fillOptions, POINTL brushOrigin) {
  Impl& d = *impl_;
  Path flattened;
  const Path& flat = d.ForDriver(path, flattened);
  if (!d.Recording()) {
    POINTL org = brushOrigin;
    return d.Usable() && d.RouteFillPath(flat.Get(), clip.Get(), brush, &org, mix, fillOptions);
  }
  return d.Submit(
      [&d, path = flat, clip, brush, mix, fillOptions, brushOrigin](const Placement& at) {
        Clip c = Place(clip, at);
        if (c.empty()) return true;
        Path p = Place(path, at);
        POINTL org = Shift(brushOrigin, at);
        return d.RouteFillPath(p.Get(), c.Get(), brush, &org, mix, fillOptions);
      });
}

bool DeviceContext::StrokeAndFillPath(const Path& path, const Clip& clip,
                                      const Transform& transform, const Brush& stroke,
                                      const LineAttributes& line, const Brush& fill, MIX mix,
                                      FLONG fillOptions, POINTL brushOrigin) {
  Impl& d = *impl_;
  Path flattened;
  const Path& flat = d.ForDriver(path, flattened);
  if (!d.Recording()) {
    POINTL org = brushOrigin;
    return d.Usable() && d.RouteStrokeAndFillPath(flat.Get(), clip.Get(), transform.Get(), stroke,
                                                  line.Get(), fill, &org, mix, fillOptions);
  }
  return d.Submit([&d, path = flat, clip, transform, stroke, line, fill, mix, fillOptions,
                   brushOrigin](const Placement& at) {
    Clip c = Place(clip, at);
    if (c.empty()) return true;
    Path p = Place(path, at);
    POINTL org = Shift(brushOrigin, at);
    return d.RouteStrokeAndFillPath(p.Get(), c.Get(), transform.Get(), stroke, line.Get(), fill,
                                    &org, mix, fillOptions);
  });
}

bool DeviceContext::Paint(const Clip& clip, const Brush& brush, MIX mix, POINTL brushOrigin) {
  Impl& d = *impl_;
  return d.Submit([&d, clip, brush, mix, brushOrigin](const Placement& at) {
    // Here the same closure also serves immediate calls, so the clip is placed only for banded
    // placements; immediate ones use the clip as given.
    Clip c = at.banded ? Place(clip, at) : clip;
    if (c.empty()) return true;
    POINTL org = Shift(brushOrigin, at);
    return d.RoutePaint(c.Get(), brush, &org, mix);
  });
}

bool DeviceContext::BitBlt(const Bitmap* source, const Bitmap* mask, const Clip& clip,
                           const Translation* translation, RECTL target, POINTL sourcePoint,
                           POINTL maskPoint, const Brush* brush, POINTL brushOrigin, ROP4 rop4) {
  Impl& d = *impl_;
  // Absent bitmaps become default Bitmaps, so the closure owns a value either way; the pointer
  // handed on is src.Get() whatever src holds.
  Bitmap src = source ? *source : Bitmap();
  Bitmap msk = mask ? *mask : Bitmap();
  bool hasXlate = translation != nullptr;
  // The flags keep track of which optional objects were supplied, since the copies always exist.
  Translation xlate = hasXlate ? *translation : Translation();
  bool hasBrush = brush != nullptr;
  Brush pattern = hasBrush ? *brush : Brush();
  return d.Submit([&d, src, msk, clip, hasXlate, xlate, target, sourcePoint, maskPoint, hasBrush,
                   pattern, brushOrigin, rop4](const Placement& at) {
    Clip c = at.banded ? Place(clip, at) : clip;
    if (c.empty()) return true;
    RECTL t = Shift(target, at);
    // Source and mask points address their own bitmaps, which bands do not move, so they are
    // passed unshifted.
    POINTL sp = sourcePoint;
    POINTL mp = maskPoint;
    POINTL org = Shift(brushOrigin, at);
    // Source and mask points are passed only when the matching bitmap is valid.
    return d.RouteBitBlt(src.Get(), msk.Get(), c.Get(), hasXlate ? xlate.Get() : nullptr, &t,
                         src.valid() ? &sp : nullptr, msk.valid() ? &mp : nullptr,
                         hasBrush ? &pattern : nullptr, &org, rop4);
  });
}

bool DeviceContext::StretchBlt(const Bitmap& source, const Clip& clip,
                               const Translation* translation, RECTL target, RECTL sourceRect,
                               ULONG mode, POINTL halftoneOrigin) {
  Impl& d = *impl_;
  bool hasXlate = translation != nullptr;
  Translation xlate = hasXlate ? *translation : Translation();
  return d.Submit([&d, source, clip, hasXlate, xlate, target, sourceRect, mode,
                   halftoneOrigin](const Placement& at) {
    Clip c = at.banded ? Place(clip, at) : clip;
    if (c.empty()) return true;
    RECTL t = Shift(target, at);
    // The source rectangle lies in the source bitmap, so only the target and the halftone origin
    // are moved.
    RECTL s = sourceRect;
    POINTL ht = Shift(halftoneOrigin, at);
    return d.RouteStretchBlt(source.Get(), c.Get(), hasXlate ? xlate.Get() : nullptr, &ht, &t, &s,
                             mode);
  });
}

bool DeviceContext::CopyBits(const Bitmap& source, const Clip& clip, const Translation* translation,
                             RECTL target, POINTL sourcePoint) {
  Impl& d = *impl_;
  bool hasXlate = translation != nullptr;
  Translation xlate = hasXlate ? *translation : Translation();
  return d.Submit([&d, source, clip, hasXlate, xlate, target, sourcePoint](const Placement& at) {
    Clip c = at.banded ? Place(clip, at) : clip;
    if (c.empty()) return true;
    RECTL t = Shift(target, at);
    POINTL sp = sourcePoint;
    return d.RouteCopyBits(source.Get(), c.Get(), hasXlate ? xlate.Get() : nullptr, &t, &sp);
  });
}

bool DeviceContext::TextOut(const TextString& text, const Font& font, const Clip& clip,
                            const std::vector<RECTL>& extra, const RECTL* opaque, const Brush& fore,
                            const Brush* opaqueBrush, MIX mix, POINTL brushOrigin) {
  Impl& d = *impl_;
  bool hasOpaque = opaque != nullptr;
  // A missing opaque rectangle is stored as all zeros but is never passed, since hasOpaque
  // decides.
  RECTL opaqueRect = hasOpaque ? *opaque : RECTL{0, 0, 0, 0};
  bool hasOpaqueBrush = opaqueBrush != nullptr;
  Brush back = hasOpaqueBrush ? *opaqueBrush : Brush();
  return d.Submit([&d, text, font, clip, extra, hasOpaque, opaqueRect, fore, hasOpaqueBrush, back,
                   mix, brushOrigin](const Placement& at) {
    Clip c = at.banded ? Place(clip, at) : clip;
    if (c.empty()) return true;
    // Glyph positions move with the band only when banded; immediate calls keep the text as given.
    TextString s = at.banded ? text.Offset(-at.origin.x, -at.origin.y) : text;
    std::vector<RECTL> rects;
    // Extra rectangles are shifted into band coordinates on each run, because the closure's own
    // copy must stay in surface coordinates for the next band.
    for (const RECTL& r : extra) rects.push_back(Shift(r, at));
    if (!rects.empty()) rects.push_back({0, 0, 0, 0});  // the list's end
    RECTL o = Shift(opaqueRect, at);
    POINTL org = Shift(brushOrigin, at);
    // With no extra rectangles, a null pointer is passed instead of a list holding only the
    // terminator.
    return d.RouteTextOut(s.Get(), font.Get(), c.Get(), rects.empty() ? nullptr : rects.data(),
                          hasOpaque ? &o : nullptr, fore, hasOpaqueBrush ? &back : nullptr, &org,
                          mix);
  });
}

}  // namespace platform::engine
