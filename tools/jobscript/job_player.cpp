// The player: each call of a job becomes the device-context call of the engine
// that an application's drawing would make; the engine decides which driver
// entry or fallback runs.
#include "tools/jobscript/job_player.h"

#include <cstring>
#include <memory>
#include <tuple>

#include "platform/base/error.h"
#include "platform/base/system.h"
#include "platform/base/text.h"
#include "platform/engine/device_context.h"
#include "platform/engine/engine_objects.h"
#include "platform/engine/fonts.h"
#include "platform/spooler/spooler.h"
#include "tools/jobscript/record_assignment.h"

namespace jobscript {

namespace {

// The document events the engine sends the printer's settings UI library.
constexpr int kEventCreateDcPre = 1;
// The create-DC pair brackets DeviceContext::Open in PlayJob. The pre event goes with a null
// handle, and the post event only after a successful open.
constexpr int kEventCreateDcPost = 2;
constexpr int kEventStartDoc = 5;
constexpr int kEventStartPage = 6;
constexpr int kEventEndPage = 7;
constexpr int kEventEndDoc = 8;

using platform::engine::Bitmap;
using platform::engine::Brush;
using platform::engine::Clip;
using platform::engine::DeviceContext;
using platform::engine::Font;
using platform::engine::LineAttributes;
using platform::engine::Path;
using platform::engine::Transform;
using platform::engine::Translation;

// Steps are replayed in order with their fractional coordinates. A kClose takes no points.
Path MakePath(const std::vector<PathStep>& steps) {
  Path path;
  for (const PathStep& s : steps) {
    switch (s.kind) {
      case PathStep::kMove:
        path.MoveTo(s.p[0], s.p[1]);
        break;
      case PathStep::kLine:
        path.LineTo(s.p[0], s.p[1]);
        break;
      case PathStep::kBezier:
        path.BezierTo(s.p[0], s.p[1], s.p[2], s.p[3], s.p[4], s.p[5]);
        break;
      case PathStep::kClose:
        path.Close();
        break;
    }
  }
  return path;
}

Clip MakeClip(const ClipParams& c) {
  // `none` wins over any rectangles the params hold. Exactly one rectangle becomes a rectangle
  // clip; any other count becomes a region.
  if (c.none) return Clip::None();
  if (c.rects.size() == 1) return Clip::Rectangle(c.rects[0]);
  return Clip::Region(c.rects);
}

Transform MakeTransform(const double (&m)[6]) {
  // The six values are passed in m11 m12 m21 m22 dx dy order and narrowed to FLOATL.
  return Transform::Matrix(static_cast<FLOATL>(m[0]), static_cast<FLOATL>(m[1]),
                           static_cast<FLOATL>(m[2]), static_cast<FLOATL>(m[3]),
                           static_cast<FLOATL>(m[4]), static_cast<FLOATL>(m[5]));
}

LineAttributes MakeLine(const LineParams& l) {
  // A geometric width stays fractional in world units. A cosmetic width is truncated to whole
  // pixels, so 1.7 becomes 1.
  LineAttributes a = l.geometric
                         ? LineAttributes::Geometric(static_cast<FLOATL>(l.width), l.join, l.cap,
                                                     static_cast<FLOATL>(l.miterLimit))
                         : LineAttributes::Cosmetic(static_cast<LONG>(l.width));
  if (!l.style.empty()) {
    std::vector<FLOAT_LONG> style;
    for (double v : l.style) {
      FLOAT_LONG e{};
      // Each dash length is stored in the union member that matches the line kind: floats for
      // geometric lines, integers for cosmetic ones.
      if (l.geometric) {
        e.e = static_cast<FLOATL>(v);
      } else {
        e.l = static_cast<LONG>(v);
      }
      style.push_back(e);
    }
    a.Styled(std::move(style));
  }
  if (l.alternate) a.Alternate();
  if (l.startGap) a.StartGap();
  // The style state uses the same union choice as the dash lengths, so it is set whether or not a
  // style was given.
  if (l.geometric) {
    a.Get()->elStyleState.e = static_cast<FLOATL>(l.styleState);
  } else {
    a.Get()->elStyleState.l = static_cast<LONG>(l.styleState);
  }
  return a;
}

// A bitmap keeps its rows as the job gave them (padded to 4 bytes), copied row
// by row into the engine bitmap's own stride. Not valid when the engine refused
// it.
Bitmap MakeBitmap(ULONG format, LONG width, LONG height, const std::vector<unsigned char>& bits) {
  Bitmap bitmap = Bitmap::Create({width, height}, format);
  if (!bitmap.valid()) return bitmap;
  SURFOBJ* so = bitmap.Get();
  // Any format other than 1, 4 or 8 bpp is taken as 24-bit.
  std::size_t depth = format == BMF_1BPP ? 1 : format == BMF_4BPP ? 4 : format == BMF_8BPP ? 8 : 24;
  // Source rows are padded to 32 bits. A width of 10 gives 4 bytes at 1 bpp and (240+31)/32*4 = 32
  // bytes at 24 bpp. `bits` must hold `height` such rows.
  std::size_t row = (static_cast<std::size_t>(width) * depth + 31) / 32 * 4;
  std::size_t stride = static_cast<std::size_t>(so->lDelta < 0 ? -so->lDelta : so->lDelta);
  // Only the shorter of the job's row and the engine's stride is copied, so a wider engine stride
  // keeps its own padding.
  std::size_t copy = row < stride ? row : stride;
  for (LONG y = 0; y < height; ++y) {
    // Stepping by the signed lDelta puts job row y at engine row y, whichever way up the engine
    // stores its rows.
    auto* target = static_cast<BYTE*>(so->pvScan0) + static_cast<std::ptrdiff_t>(y) * so->lDelta;
    std::memcpy(target, bits.data() + static_cast<std::size_t>(y) * row, copy);
  }
  return bitmap;
}

// An indexed bitmap's colours as the device's indices, one for each index the
// format can hold (indices beyond the palette take its last colour); a 24bpp
// bitmap's colours go unchanged.
Translation MakeTranslation(const DeviceContext& dc, ULONG format,
                            const std::vector<COLORREF>& palette) {
  // 24-bit pixels already hold colours, so they need no table.
  if (format == BMF_24BPP) return Translation::Identity();
  std::vector<ULONG> table;
  for (COLORREF c : palette) table.push_back(dc.ColorIndex(c));
  std::size_t colours = format == BMF_1BPP ? 2 : format == BMF_4BPP ? 16 : 256;
  // The table is cut or padded to the format's index count. For example, a 4 bpp palette of 3
  // colours gives indices 3 to 15 the third colour, and an empty palette maps every index to 0.
  table.resize(colours, table.empty() ? 0 : table.back());
  return Translation::Table(std::move(table));
}

Brush MakePattern(const DeviceContext& dc, const BrushParams& b, bool* ok) {
  Bitmap bitmap = MakeBitmap(b.format, b.width, b.height, b.bits);
  *ok = bitmap.valid();
  if (!*ok) return Brush();
  return Brush::Pattern(bitmap, MakeTranslation(dc, b.format, b.palette));
}

Brush MakeBrush(const DeviceContext& dc, const BrushParams& b, bool* ok) {
  *ok = true;
  switch (b.kind) {
    case BrushParams::kHatch:
      // Hatch colours become the device's colour indices, while a solid brush is made by the
      // device context from the COLORREF itself.
      return Brush::Hatch(b.hatch, dc.ColorIndex(b.color), dc.ColorIndex(b.background));
    case BrushParams::kPattern:
      return MakePattern(dc, b, ok);
    case BrushParams::kSolid:
      break;
  }
  return dc.SolidBrush(b.color);
}

// Names the call in notes about refused drawing. The "call" fallback covers a value outside the
// enum.
const char* KindName(CallKind kind) {
  switch (kind) {
    case CallKind::kStartDocument:
      return "start-document";
    case CallKind::kStartPage:
      return "start-page";
    case CallKind::kEndPage:
      return "end-page";
    case CallKind::kEndDocument:
      return "end-document";
    case CallKind::kReset:
      return "reset";
    case CallKind::kEscape:
      return "escape";
    case CallKind::kPassThrough:
      return "passthrough";
    case CallKind::kStroke:
      return "stroke";
    case CallKind::kFill:
      return "fill";
    case CallKind::kStrokeAndFill:
      return "strokefill";
    case CallKind::kPaint:
      return "paint";
    case CallKind::kImage:
      return "image";
    case CallKind::kText:
      return "text";
  }
  return "call";
}

// Two lowercase digits per byte, high nibble first: 0x3A becomes "3a".
std::string Hex(const std::vector<unsigned char>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// One job's run: the device context, the record resets change, and the result.
struct Run {
  const PlayOptions& options;
  const Job& job;
  std::unique_ptr<DeviceContext> dc;
  // A copy of options.settings that each reset edits in place, so later resets build on earlier
  // changes.
  std::vector<unsigned char> settings;
  PlayResult result;
  // The number of start-page calls played so far, reported to the progress callback.
  int page = 0;
  // Fonts realised so far, so that every text line in one font shares one
  // realisation, as an application's selected font does.
  std::vector<std::pair<FontParams, Font>> fonts;
  // Keyed by the shared byte buffer's pointer and the face index, so two fonts match only when
  // they share the same buffer, not merely equal bytes.
  std::vector<std::tuple<std::shared_ptr<const std::vector<BYTE>>, int, platform::engine::FontFile>>
      files;

  void Note(const Origin& origin, const std::string& text) const {
    if (options.note) options.note(origin, text);
  }

  // The port's own words when the port failed, else the call's error code.
  bool Stop(const JobCall& call, const std::string& what) {
    // The error code is taken before anything else runs, so the port query cannot replace it.
    DWORD error = GetLastError();
    std::string port = dc ? platform::PortErrorText(dc->Printer()) : std::string();
    result.failedAt = call.origin;
    // The port's own text, when there is any, wins over the code. The function always returns
    // false, which lets callers write `call() || Stop(...)`.
    result.error = port.empty() ? what + " failed (error " + std::to_string(error) + ")"
                                : "the job did not reach the printer: " + port;
    return false;
  }

  // An image at its own size goes as the application's transfer with the
  // state's brush for the operations that read it (BitBlt); to a target of
  // another size it is stretched (StretchBlt, copies only).
  bool Image(const JobCall& call, const Clip& clip) {
    const ImageParams& m = call.image;
    Bitmap bitmap = MakeBitmap(m.format, m.width, m.height, m.bits);
    if (!bitmap.valid()) return false;
    Translation translation = MakeTranslation(*dc, m.format, m.palette);
    // The copy counts as stretched when the width or the height differs. A 100×50 source going to
    // a 200×50 target is stretched; a 100×50 source going to a 100×50 target at another place is
    // not.
    const bool stretched = m.target.right - m.target.left != m.source.right - m.source.left ||
                           m.target.bottom - m.target.top != m.source.bottom - m.source.top;
    if (stretched) {
      // A stretched copy takes neither the brush nor the call's raster operation.
      return dc->StretchBlt(bitmap, clip, &translation, m.target, m.source, m.stretchMode);
    }
    const POINTL from{m.source.left, m.source.top};
    bool brushOk = true;
    Brush brush = MakeBrush(*dc, call.fill, &brushOk);
    // A brush that cannot be made fails the call before the driver sees it.
    return brushOk && dc->BitBlt(&bitmap, nullptr, clip, &translation, m.target, from, {0, 0},
                                 &brush, call.brushOrigin, m.rop);
  }

  // The realisation of a font line's font for this device; false when no font
  // can be had for it.
  bool Realize(const FontParams& f, Font* font) {
    // Lookup is linear and uses full FontParams equality. The `file` member compares by pointer,
    // so the same document font at another size is a separate entry.
    for (const auto& [params, made] : fonts) {
      if (params == f) {
        *font = made;
        return true;
      }
    }
    const GDIINFO& caps = dc->Capabilities();
    platform::engine::FontFile file;
    if (f.file != nullptr) {
      file = FileOf(f);
      // A document font whose face cannot be opened fails the realisation. The font is not cached,
      // so the next text line tries again.
      if (!file.valid()) return false;
    }
    platform::engine::FontRequest request;
    request.family = platform::Utf8ToWide(f.family);
    request.emHeight = f.height;
    request.escapement = f.angle;
    request.weight = f.weight;
    request.italic = f.italic;
    request.width = f.width;
    // Fonts are realised at the device's own resolution in pixels per inch.
    request.resolution = {static_cast<LONG>(caps.ulLogPixelsX),
                          static_cast<LONG>(caps.ulLogPixelsY)};
    const bool made = f.file != nullptr ? platform::engine::RealizeFont(file, request, font)
                                        : platform::engine::RealizeFont(request, font);
    if (!made) return false;
    // Only successful realisations are kept; a failure is retried on every text line in that font.
    fonts.emplace_back(f, *font);
    return true;
  }

  // The face of a document's font file, opened once for all its sizes.
  platform::engine::FontFile FileOf(const FontParams& f) {
    for (const auto& [bytes, index, file] : files) {
      if (bytes == f.file && index == f.faceIndex) return file;
    }
    platform::engine::FontFile file = platform::engine::FontFile::OpenMemory(*f.file, f.faceIndex);
    // The face is stored even when it did not open, so later sizes of the same font reuse the
    // result without reopening.
    files.emplace_back(f.file, f.faceIndex, file);
    return file;
  }

  // A string whose glyphs stand where the document put them.
  bool PlacedText(const JobCall& call, const Font& font, const Clip& clip) {
    const TextParams& t = call.text;
    std::vector<platform::engine::GlyphPlacement> glyphs;
    // Glyphs are paired with positions up to the shorter list, and anything beyond that is
    // dropped.
    for (std::size_t i = 0; i < t.glyphs.size() && i < t.positions.size(); ++i) {
      glyphs.push_back({t.glyphs[i], t.positions[i]});
    }
    // The characters go with the glyphs only when there is one for each placed glyph. For example,
    // five glyphs with four characters give a glyph-index-only string, flagged
    // SO_GLYPHINDEX_TEXTOUT.
    std::u16string text = t.text.size() == glyphs.size() ? t.text : std::u16string();
    platform::engine::TextString string(glyphs, text, text.empty() ? SO_GLYPHINDEX_TEXTOUT : 0);
    bool foreOk = true;
    Brush fore = MakeBrush(*dc, call.fill, &foreOk);
    if (!foreOk) return false;
    // Placed text passes no line rectangles and no opaque box or background brush.
    return dc->TextOut(string, font, clip, {}, nullptr, fore, nullptr, call.mix, call.brushOrigin);
  }

  // A string in the state's font and brush: the laid-out string with its
  // underline and strike-out as the extra rectangles (or, on a slanted baseline,
  // as a fill of their outlines after the text) and its cells as the opaque box.
  bool Text(const JobCall& call, const Clip& clip) {
    const TextParams& t = call.text;
    Font font;
    // The missing font is noted here, and Draw then counts the call as refused.
    if (!Realize(call.font, &font)) {
      Note(call.origin, "no font can be had for \"" + call.font.family + "\"");
      return false;
    }
    // Positions take precedence. Otherwise `byGlyphs` chooses between laying out glyph indices and
    // laying out characters.
    if (!t.positions.empty()) return PlacedText(call, font, clip);
    platform::engine::TextLayout layout;
    bool laid = t.byGlyphs ? platform::engine::LayoutGlyphs(font, t.glyphs, t.origin, &layout)
                           : platform::engine::LayoutText(font, t.text, t.origin, &layout);
    if (!laid) return false;
    platform::engine::TextLines lines = platform::engine::MakeTextLines(
        font, layout, t.origin, call.font.underline, call.font.strikeout);
    bool foreOk = true;
    Brush fore = MakeBrush(*dc, call.fill, &foreOk);
    if (!foreOk) return false;
    // The layout's background rectangle is the opaque box, used only when `opaque` is set.
    RECTL box = layout.string.Get()->rclBkGround;
    Brush back = dc->SolidBrush(t.background);
    bool done = dc->TextOut(layout.string, font, clip, lines.rects, t.opaque ? &box : nullptr, fore,
                            t.opaque ? &back : nullptr, call.mix, call.brushOrigin);
    // Lines that come back as a path are filled after the text with the winding rule, whatever the
    // call's fill mode. A failed TextOut skips this fill.
    if (done && !lines.path.empty()) {
      done = dc->FillPath(lines.path, clip, fore, call.mix, FP_WINDINGMODE, call.brushOrigin);
    }
    return done;
  }

  bool Draw(const JobCall& call) {
    Clip clip = MakeClip(call.clip);
    // Both flags start true, so a call that makes only one brush is not failed by the other.
    bool strokeOk = true, fillOk = true;
    bool done = false;
    switch (call.kind) {
      case CallKind::kStroke: {
        Brush pen = MakeBrush(*dc, call.stroke, &strokeOk);
        // `&&` skips the driver call when the pen could not be made.
        done = strokeOk &&
               dc->StrokePath(MakePath(call.path), clip, MakeTransform(call.line.transform), pen,
                              MakeLine(call.line), call.mix, call.brushOrigin);
        break;
      }
      case CallKind::kFill: {
        Brush brush = MakeBrush(*dc, call.fill, &fillOk);
        done = fillOk && dc->FillPath(MakePath(call.path), clip, brush, call.mix, call.fillMode,
                                      call.brushOrigin);
        break;
      }
      case CallKind::kStrokeAndFill: {
        Brush pen = MakeBrush(*dc, call.stroke, &strokeOk);
        Brush brush = MakeBrush(*dc, call.fill, &fillOk);
        done = strokeOk && fillOk &&
               dc->StrokeAndFillPath(MakePath(call.path), clip, MakeTransform(call.line.transform),
                                     pen, MakeLine(call.line), brush, call.mix, call.fillMode,
                                     call.brushOrigin);
        break;
      }
      case CallKind::kPaint: {
        Brush brush = MakeBrush(*dc, call.fill, &fillOk);
        done = fillOk && dc->Paint(clip, brush, call.mix, call.brushOrigin);
        break;
      }
      case CallKind::kImage:
        done = Image(call, clip);
        break;
      case CallKind::kText:
        done = Text(call, clip);
        break;
      // Play sends only drawing kinds here; anything else leaves `done` false and is counted as
      // refused.
      default:
        break;
    }
    if (!done) {
      // A refused drawing call leaves the page without it; the job goes on.
      ++result.refused;
      Note(call.origin, std::string("the driver refused ") + KindName(call.kind) + " (error " +
                            std::to_string(GetLastError()) + ")");
    }
    // Always true: a refused drawing never stops the job. It only adds to `refused` and to the
    // notes.
    return true;
  }

  bool Escape(const JobCall& call) {
    // The output buffer is zero-filled to the requested size. Empty buffers are passed as null
    // pointers.
    std::vector<unsigned char> out(call.outputSize, 0);
    int r = dc->Escape(call.escape, static_cast<ULONG>(call.data.size()),
                       call.data.empty() ? nullptr : call.data.data(), call.outputSize,
                       out.empty() ? nullptr : out.data());
    std::string text = "escape " + std::to_string(call.escape) + " returned " + std::to_string(r);
    if (!out.empty()) text += ", output " + Hex(out);
    // Whatever the escape returns, including a negative value, is only noted; the job goes on.
    Note(call.origin, text);
    return true;
  }

  // The pass-through escape's data: a 16-bit little-endian count, then the bytes.
  bool PassThrough(const JobCall& call) {
    std::vector<unsigned char> block(call.data.size() + 2);
    // The 16-bit count goes low byte first: 300 bytes (0x12C) give the count bytes 0x2C and 0x01.
    block[0] = static_cast<unsigned char>(call.data.size() & 0xFF);
    block[1] = static_cast<unsigned char>(call.data.size() >> 8);
    std::copy(call.data.begin(), call.data.end(), block.begin() + 2);
    int r = dc->Escape(PASSTHROUGH, static_cast<ULONG>(block.size()), block.data(), 0, nullptr);
    // A negative result stops the job. Zero means the printer takes no pass-through data, so the
    // block is counted as refused and the job goes on.
    if (r < 0) return Stop(call, "passthrough");
    if (r == 0) {
      ++result.refused;
      Note(call.origin, "the printer takes no pass-through data; the block was left out");
    }
    return true;
  }

  bool Reset(const JobCall& call) {
    for (const Assignment& a : call.settings) {
      std::string why;
      // Assignments edit the record in order. The first one that fails stops the job with its own
      // origin and message, before dc->Reset runs, and earlier edits stay in the record.
      if (!AssignRecordMember(settings.data(), a.text, &why)) {
        result.failedAt = a.origin;
        result.error = why;
        return false;
      }
    }
    // The edited record is handed to the device context as the new settings between pages.
    if (!dc->Reset(reinterpret_cast<const DEVMODEW*>(settings.data()))) return Stop(call, "reset");
    return true;
  }

  void Event(int event) {
    // Before the device context exists, the event goes with a null handle.
    if (options.documentEvent) options.documentEvent(event, dc ? dc->Handle() : nullptr);
  }

  bool Play(const JobCall& call) {
    switch (call.kind) {
      case CallKind::kStartDocument: {
        // The start-doc event is sent before StartDocument, even if the start then fails.
        Event(kEventStartDoc);
        std::u16string name = platform::Utf8ToWide(job.documentName);
        // An empty output file name is passed as a null pointer rather than an empty string.
        std::u16string file = platform::Utf8ToWide(options.outputFile);
        if (!dc->StartDocument(name, file.empty() ? nullptr : file.c_str())) {
          return Stop(call, "start-document");
        }
        return true;
      }
      case CallKind::kStartPage:
        // The page is counted before StartPage, so progress reports 1 of `pages` for the first
        // page.
        ++page;
        if (options.progress) options.progress(page, job.pages);
        Event(kEventStartPage);
        return dc->StartPage() || Stop(call, "start-page");
      case CallKind::kEndPage:
        Event(kEventEndPage);
        return dc->EndPage() || Stop(call, "end-page");
      case CallKind::kEndDocument:
        Event(kEventEndDoc);
        return dc->EndDocument() || Stop(call, "end-document");
      case CallKind::kReset:
        return Reset(call);
      case CallKind::kEscape:
        return Escape(call);
      case CallKind::kPassThrough:
        return PassThrough(call);
      default:
        return Draw(call);
    }
  }
};

}  // namespace

PlayResult PlayJob(const Job& job, const PlayOptions& options) {
  // The members are initialised in declaration order. The settings record is copied from the
  // options, and the device context starts null.
  Run run{options, job, nullptr, options.settings, {}, 0, {}, {}};
  // The job's owner is set before the device context opens; an empty owner leaves the user name
  // unchanged.
  if (!job.owner.empty()) {
    std::u16string owner = platform::Utf8ToWide(job.owner);
    platform::test::SetUserName(owner.c_str());
  }
  // The settings record goes to Open only when the options mark it as changed and it is not empty;
  // otherwise Open gets null.
  const auto* record = options.changed && !run.settings.empty()
                           ? reinterpret_cast<const DEVMODEW*>(run.settings.data())
                           : nullptr;
  run.Event(kEventCreateDcPre);
  run.dc = DeviceContext::Open(options.printer, record);
  if (run.dc) run.Event(kEventCreateDcPost);
  if (run.dc == nullptr) {
    run.result.error = "the driver cannot open a device context on " +
                       platform::WideToUtf8(options.printer) + " (error " +
                       std::to_string(GetLastError()) + ")";
    return run.result;
  }
  for (const JobCall& call : job.calls) {
    // A reset with no settings record is caught before Play. The document is aborted and the job
    // fails at that call.
    if (call.kind == CallKind::kReset && run.settings.empty()) {
      run.result.failedAt = call.origin;
      run.result.error = "reset needs the printer's settings record";
      run.dc->AbortDocument();
      return run.result;
    }
    // Stop or Reset has already filled in `failedAt` and the error.
    if (!run.Play(call)) {
      // Nothing more of a failed job goes to the port: the spooler drops it.
      run.dc->AbortDocument();
      return run.result;
    }
  }
  // Port errors are read before Close. Even after every call played, a port error means the job
  // did not arrive.
  std::string port = platform::PortErrorText(run.dc->Printer());
  run.dc->Close();
  if (!port.empty()) {
    run.result.error = "the job did not reach the printer: " + port;
    return run.result;
  }
  // This is the only place `reached` is set, so every early return leaves it false.
  run.result.reached = true;
  return run.result;
}

}  // namespace jobscript
