// The stamps in a Windows font: each character is drawn by the platform's font
// rasteriser into a one-bit image, turned with the stamp, and sent as raster
// in the stamp's colour; the text stamp's frame follows as vectors.
#include <cmath>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "render/core/device_context.h"
#include "render/core/output_channel.h"
#include "render/jobcontrol/stamp_overlay.h"
#include "render/raster/colour_conversion.h"
#include "render/raster/image_rows.h"
#include "render/raster/merge_control.h"
#include "render/raster/raster_palette.h"

namespace render {

namespace {

using settings::StampDefinition;

std::int32_t Trunc(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// What the family enumeration reports of the face.
struct FaceFound {
  bool found = false;
  BYTE charSet = DEFAULT_CHARSET;
  BYTE pitchAndFamily = 0;
  DWORD type = 0;
};

int FirstFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM context) {
  auto* face = reinterpret_cast<FaceFound*>(context);
  face->found = true;
  face->charSet = font->lfCharSet;
  face->pitchAndFamily = font->lfPitchAndFamily;
  face->type = type;
  return 0;
}

// The display context and the stamp's font selected into it; released
// whatever way the stamp ends.
struct StampFont {
  HDC dc = nullptr;
  HFONT font = nullptr;
  HGDIOBJ previous = nullptr;
  ~StampFont() {
    if (previous) SelectObject(dc, previous);
    if (font) DeleteObject(font);
    if (dc) DeleteDC(dc);
  }
  bool Select(const LOGFONTW& logical) {
    font = CreateFontIndirectW(&logical);
    if (font) previous = SelectObject(dc, font);
    return previous != nullptr;
  }
  void Release() {
    if (previous) SelectObject(dc, previous);
    if (font) DeleteObject(font);
    previous = nullptr;
    font = nullptr;
  }
};

bool IsCourierFace(std::u16string_view face) {
  return face == u"Courier New" || face == u"Courier New CE" || face == u"Courier New CYR" ||
         face == u"Courier New Greek" || face == u"Courier New TUR";
}

// One tenth less, rounded towards minus infinity for an inexact negative
// value and also lowered for an inexact positive one: trunc(k / 10), less 1
// when k mod 10 is not 0.
std::int32_t Offset(std::int32_t k) { return k / 10 - (k % 10 != 0 ? 1 : 0); }

// The advance of one character of a TrueType face: its black box, widened by
// the bearings that are positive. False when the platform cannot give its
// widths, or, outside the East Asian character sets, when the character is
// not one byte below 0x80 in the ANSI code page.
bool TrueTypeAdvance(HDC dc, char16_t c, bool eastAsian, std::int32_t* advance,
                     std::int32_t* negativeBearing) {
  if (!eastAsian) {
    char bytes[8] = {};
    int n = WideCharToMultiByte(GetACP(), 0, reinterpret_cast<LPCWSTR>(&c), 1, bytes, sizeof bytes,
                                nullptr, nullptr);
    if (n != 1 || static_cast<unsigned char>(bytes[0]) >= 0x80) return false;
  }
  ABC abc{};
  if (!GetCharABCWidthsW(dc, c, c, &abc)) return false;
  std::int64_t a = abc.abcA > 0 ? abc.abcA : 0;
  std::int64_t cc = abc.abcC > 0 ? abc.abcC : 0;
  std::int64_t sum = a + abc.abcB + cc;
  *advance = sum > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(sum);
  *negativeBearing = abc.abcA < 0 ? -abc.abcA : 0;
  return true;
}

struct Measured {
  bool ok = false;
  std::int32_t width = 0;
};

Measured MeasureText(HDC dc, std::u16string_view text, bool trueType, bool eastAsian) {
  Measured m;
  if (!trueType) {
    SIZE size{};
    m.ok = GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size) != FALSE;
    m.width = size.cx;
    return m;
  }
  std::int64_t width = 0;
  for (char16_t c : text) {
    std::int32_t advance = 0, bearing = 0;
    if (!TrueTypeAdvance(dc, c, eastAsian, &advance, &bearing)) return m;
    width += advance;
  }
  m.ok = true;
  m.width = width > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(width);
  return m;
}

// Where the text starts and, for the text stamp, its frame.
struct Placement {
  POINTL origin{0, 0};
  bool rectangle = false;
  bool circle = false;
  POINTL frameStart{0, 0};
  POINTL frameEdges[4] = {};
  POINTL centre{0, 0};
  std::int32_t radius = 0;
};

Placement Place(const StampPage& page, const StampDefinition& stamp, bool date, std::int32_t wd,
                std::int32_t b, std::int32_t g, std::int32_t p, int angle) {
  const std::int32_t W = page.width, H = page.height, m = page.margin;
  const std::int32_t halfW = page.halfWidth, halfH = page.halfHeight;
  int code = date ? stamp.datePosition : stamp.textPosition;
  std::uint16_t frame = date ? settings::kStampFrameNone : stamp.frame;
  Placement at;
  auto turnedText = [&]() {
    return TurnStampBox(halfW - wd / 2, halfH - b / 2, halfW + wd / 2, halfH + b / 2, angle, W / 2,
                        H / 2)
        .start;
  };
  if (frame == settings::kStampFrameRectangle) {
    std::int32_t fw = 2 * p + wd * 105 / 100;
    std::int32_t fh = 2 * p + b * 105 / 100 + g;
    at.rectangle = true;
    POINTL edges[4] = {{0, fh}, {fw, 0}, {0, -fh}, {-fw, 0}};
    std::memcpy(at.frameEdges, edges, sizeof edges);
    switch (code) {
      case 0: {
        TurnedBox box = TurnStampBox(halfW - fw / 2, halfH - fh / 2, halfW + fw / 2, halfH + fh / 2,
                                     angle, W / 2, H / 2);
        at.frameStart = box.start;
        std::memcpy(at.frameEdges, box.edges, sizeof box.edges);
        at.origin = turnedText();
        return at;
      }
      case 2:
        at.frameStart = {m, m};
        break;
      case 3:
        at.frameStart = {halfW - fw / 2, m};
        break;
      case 4:
        at.frameStart = {W - fw - m, H - fh - m};
        break;
      case 5:
        at.frameStart = {m, H - fh - m};
        break;
      case 6:
        at.frameStart = {halfW - fw / 2, H - fh - m};
        break;
      default:
        at.frameStart = {W - fw - m, m};
        break;
    }
    at.origin = {at.frameStart.x + fw / 2 - wd / 2, at.frameStart.y + fh / 2 - b / 2};
    return at;
  }
  if (frame == settings::kStampFrameCircle) {
    std::int32_t rc = wd < b ? p + (b / 2) * 120 / 100 + g / 2 : p + (wd / 2) * 120 / 100;
    at.circle = true;
    at.radius = rc;
    switch (code) {
      case 0:
        at.centre = {halfW, halfH};
        break;
      case 2:
        at.centre = {m + rc, m + rc};
        break;
      case 3:
        at.centre = {halfW, m + rc};
        break;
      case 4:
        at.centre = {W - rc - m, H - rc - m};
        break;
      case 5:
        at.centre = {m + rc, H - rc - m};
        break;
      case 6:
        at.centre = {halfW, H - rc - m};
        break;
      default:
        at.centre = {W - rc - m, m + rc};
        break;
    }
    at.origin = code == 0 ? turnedText() : POINTL{at.centre.x - wd / 2, at.centre.y - b / 2};
    return at;
  }
  switch (code) {
    case 1:
      at.origin = {W - m - wd, m};
      break;
    case 2:
      at.origin = {m, m};
      break;
    case 3:
      at.origin = {halfW - wd / 2, m};
      break;
    case 4:
      at.origin = {W - m - wd, H - m - b};
      break;
    case 5:
      at.origin = {m, H - m - b};
      break;
    case 6:
      at.origin = {halfW - wd / 2, H - m - b};
      break;
    default:
      at.origin = date || code != 0 ? POINTL{W - m - b, m} : turnedText();
      break;
  }
  return at;
}

// The stamp colour as the stamp pen lightens it, as a raster palette colour:
// red, green, blue.
void RasterStampColour(DeviceContext& dc, std::uint32_t rgb, int density, int out[3]) {
  bool mono = ColourMode(dc) == 2;
  std::uint32_t colour = mono ? 0 : rgb;
  auto lightened = [density](int v) { return v + Trunc((255.0 - v) * (100.0 - density) / 100.0); };
  unsigned char entry[4] = {static_cast<unsigned char>(lightened(colour & 0xFF)),
                            static_cast<unsigned char>(lightened((colour >> 8) & 0xFF)),
                            static_cast<unsigned char>(lightened((colour >> 16) & 0xFF)), 0};
  if (mono) {
    ConvertMonoPaletteColors(dc, entry, 1);
  } else {
    ConvertPaletteColors(dc, entry, 1);
  }
  out[0] = entry[2];
  out[1] = entry[1];
  out[2] = entry[0];
}

void WriteEscape(DeviceContext& dc, const char* text) {
  (void)WriteBytes(dc.output, "\x1B", 1);
  (void)WriteText(dc.output, text);
}

// Raster mode with the stamp's two colours: index 0 the ink, index 1 white
// (with density 0, white ink on black), white source pixels transparent.
void EnterStampRaster(DeviceContext& dc, std::uint32_t rgb, int density, bool opaque) {
  if (density != 0) {
    SetMergeControl(dc, opaque ? 0xCCCC : 0x8888);
    (void)WriteText(dc.output, "TR1;");
  } else {
    SetMergeControl(dc, 0xEEEE);
    if (!opaque) (void)WriteText(dc.output, "TR1;");
  }
  WriteEscape(dc, "%1A");
  WriteFormatted(dc.output, "\x1B*t%dR", {static_cast<std::int32_t>(dc.dpi)});
  WriteEscape(dc, "*p0P");
  WriteEscape(dc, "*v6W");
  (void)WriteBytes(dc.output, "\x00\x01\x01\x08\x08\x08", 6);
  if (density != 0) {
    int c[3];
    RasterStampColour(dc, rgb, density, c);
    WriteFormatted(dc.output, "\x1B*v%da%db%dc0i255a255b255c1I", {c[0], c[1], c[2]});
    WriteEscape(dc, "*v0N");
  } else {
    WriteEscape(dc, "*v255a255b255c0i0a0b0c1I");
    if (!opaque) WriteEscape(dc, "*v0N");
  }
  WriteEscape(dc, "%0B");
}

void LeaveStampRaster(DeviceContext& dc, int density, bool opaque) {
  if (density == 0 && opaque) {
    WriteEscape(dc, "%1A");
  } else {
    (void)WriteText(dc.output, "TR0;");
    WriteEscape(dc, "%1A");
    WriteEscape(dc, "*v1N");
  }
  WriteEscape(dc, "*p1P");
  WriteEscape(dc, "%0B");
}

// One character's image box, from the angle's quarter.
struct CharacterBox {
  std::int32_t width, height;
  POINTL at;    // the image's upper left on the page
  POINTL draw;  // the text point inside the image
  POINTL next;  // the running point after the character
};

CharacterBox BoxOf(int angle, POINTL run, std::int32_t adv, std::int32_t d, std::int32_t k) {
  int quarter = angle <= 90 ? 0 : angle <= 180 ? 1 : angle <= 270 ? 2 : 3;
  double radians = (angle - 90 * quarter) * 0.017453292519943295;
  double s = std::sin(radians), o = std::cos(radians);
  auto T = [](double v) { return Trunc(v); };
  std::int32_t t1 = T(adv * s);
  const LONG X = run.x, Y = run.y;
  CharacterBox c{};
  switch (quarter) {
    case 0:
      c.width = T(d * s) + T(adv * o);
      c.height = T(d * o) + T(adv * s);
      c.at = {X, Y - t1};
      c.draw = k ? POINTL{T(o * k), t1 - T(k * s)} : POINTL{0, t1};
      c.next = {X + T(adv * o), Y - t1};
      break;
    case 1: {
      std::int32_t g2 = T(d * s) + T(adv * o);
      c.width = T(d * o) + T(adv * s);
      c.height = g2;
      c.at = {X - t1, Y - g2};
      c.draw = k ? POINTL{t1 - T(k * s), g2 - T(o * k)} : POINTL{t1, g2};
      c.next = {X - t1, Y - T(adv * o)};
      break;
    }
    case 2: {
      std::int32_t g3 = T(d * s) + T(o * adv);
      c.width = g3;
      c.height = T(d * o) + T(adv * s);
      c.at = {X - g3, Y - T(d * o)};
      c.draw = k ? POINTL{g3 - T(o * k), T(d * o) + T(k * s)} : POINTL{g3, T(d * o)};
      c.next = {X - T(o * adv), Y + T(adv * s)};
      break;
    }
    default:
      c.width = T(d * o) + T(adv * s);
      c.height = T(d * s) + T(o * adv);
      c.at = {X - T(d * o), Y};
      c.draw = k ? POINTL{T(d * o) + T(s * k), T(o * k)} : POINTL{T(d * o), 0};
      c.next = {X + T(adv * s), Y + T(o * adv)};
      break;
  }
  return c;
}

// Draws one character into a fresh one-bit image and sends it. The image's
// index 1 is the white it is filled with and index 0 the ink the character
// leaves, as the palette of the raster mode has them. False when the image
// cannot be made or the character cannot be drawn.
bool SendCharacter(DeviceContext& dc, HDC screen, char16_t c, const CharacterBox& box) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = box.width;
  info.bmiHeader.biHeight = -box.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 1;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiColors[0] = {0, 0, 0, 0};
  info.bmiColors[1] = {255, 255, 255, 0};
  void* bits = nullptr;
  HBITMAP image = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!image || !bits) {
    if (image) DeleteObject(image);
    return false;
  }
  LONG stride = (box.width + 31) / 32 * 4;
  std::memset(bits, 0xFF, static_cast<std::size_t>(stride) * static_cast<std::size_t>(box.height));
  HGDIOBJ previous = SelectObject(screen, image);
  SetTextColor(screen, 0);
  SetBkMode(screen, TRANSPARENT);
  bool drawn =
      previous && TextOutW(screen, box.draw.x, box.draw.y, reinterpret_cast<LPCWSTR>(&c), 1);
  if (previous) SelectObject(screen, previous);
  if (drawn) {
    OneBitImage one;
    one.width = box.width;
    one.height = box.height;
    one.x = box.at.x;
    one.y = box.at.y;
    one.bits = static_cast<const unsigned char*>(bits);
    one.rowStep = stride;
    drawn = SendOneBitImage(dc, dc.raster, one, PieceMethod(dc), OneBitFrame::kMonochrome) != FALSE;
  }
  DeleteObject(image);
  return drawn;
}

}  // namespace

BOOL DrawWindowsFontStamp(DeviceContext& dc, const StampDefinition& stamp, bool date,
                          const SYSTEMTIME& time) {
  StampPage page = MakeStampPage(dc);
  int size = date ? stamp.dateSize : stamp.textSize;
  int angle = date ? 0 : stamp.angle;
  std::u16string_view face = settings::StampText(date ? stamp.dateFont : stamp.textFont);
  std::int32_t b = StampCharHeight(page.dpi, size);
  StampFont font;
  font.dc = CreateCompatibleDC(nullptr);
  if (!font.dc) return FALSE;
  SetMapMode(font.dc, MM_TEXT);

  LOGFONTW logical{};
  logical.lfCharSet = DEFAULT_CHARSET;
  std::memcpy(logical.lfFaceName, face.data(),
              std::min<std::size_t>(face.size(), LF_FACESIZE - 1) * sizeof(WCHAR));
  FaceFound found;
  EnumFontFamiliesExW(font.dc, &logical, FirstFamily, reinterpret_cast<LPARAM>(&found), 0);
  logical.lfHeight = -b;
  logical.lfCharSet = found.charSet;
  logical.lfPitchAndFamily = found.pitchAndFamily;
  // The probe font without escapement gives the upright internal leading.
  if (!font.Select(logical)) return FALSE;
  TEXTMETRICW metrics{};
  std::int32_t g = GetTextMetricsW(font.dc, &metrics) ? metrics.tmInternalLeading : 0;
  font.Release();
  logical.lfEscapement = angle * 10;
  logical.lfOrientation = 0;
  logical.lfWeight = 100;
  logical.lfOutPrecision = OUT_DEFAULT_PRECIS;
  logical.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  logical.lfQuality = PROOF_QUALITY;
  if (!font.Select(logical)) return FALSE;

  bool eastAsian = found.charSet == SHIFTJIS_CHARSET || found.charSet == GB2312_CHARSET;
  bool trueType = found.type & TRUETYPE_FONTTYPE;
  std::u16string text = date ? MakeStampDate(stamp.dateLayout, time, eastAsian).Joined()
                             : std::u16string(settings::StampText(stamp.text));
  Measured measured = MeasureText(font.dc, text, trueType, eastAsian);
  if (!measured.ok) return FALSE;
  std::int32_t wd = measured.width;
  metrics = TEXTMETRICW{};
  GetTextMetricsW(font.dc, &metrics);
  std::int32_t d = metrics.tmHeight;
  std::int32_t i = metrics.tmInternalLeading;

  // The turned cell sits lower than the upright one by its internal leading.
  SinCos a = StampSinCos(angle);
  double f1 = i > 0 ? -i * a.sin : 0, f2 = i > 0 ? -i * a.cos : 0;
  double f3 = -g * a.sin, f4 = -g * a.cos;
  if (angle % 90 == 0) {
    f3 /= 2;
    f4 /= 2;
  }
  std::int32_t dx, dy;
  if (i >= g && g != 0 && !IsCourierFace(face)) {
    dx = Offset(Trunc((f1 - f3 / 2) * 10));
    dy = Offset(Trunc((f2 - f4 / 2) * 10));
  } else {
    dx = Offset(Trunc(f1 / 2 * 10));
    dy = Offset(Trunc(f2 / 2 * 10));
  }
  std::int32_t p = StampFramePen(page.dpi, size);
  Placement at = Place(page, stamp, date, wd, b, g, p, angle);
  at.origin.x += dx;
  at.origin.y += dy;

  bool red = stamp.style & (date ? settings::kStampDateRed : settings::kStampTextRed);
  bool inkSwitch = dc.Description().PrinterType() == 8;
  if (inkSwitch) (void)WriteBytes(dc.output, red ? "\x1B\x12?f1,1\x1B " : "\x1B\x12?f1,0\x1B ", 9);
  int density = date ? 100 : stamp.density;
  bool opaque = date || (stamp.style & settings::kStampOpaque);
  std::uint32_t colour = date ? stamp.dateColour : stamp.textColour;
  EnterStampRaster(dc, colour, density, opaque);
  BOOL drawn = TRUE;
  POINTL run = at.origin;
  for (char16_t c : text) {
    std::int32_t adv = 0, k = 0;
    if (trueType) {
      (void)TrueTypeAdvance(font.dc, c, eastAsian, &adv, &k);
    } else {
      SIZE extent{};
      GetTextExtentPoint32W(font.dc, reinterpret_cast<LPCWSTR>(&c), 1, &extent);
      adv = extent.cx;
    }
    CharacterBox box = BoxOf(angle, run, adv, d, k);
    // A character without an image (a blank of no height, a zero advance)
    // still moves the running point.
    if (box.width > 0 && box.height > 0 && !SendCharacter(dc, font.dc, c, box)) {
      drawn = FALSE;
      break;
    }
    run = box.next;
  }
  // Raster mode ends however the characters went.
  LeaveStampRaster(dc, density, opaque);
  if (inkSwitch && red) (void)WriteBytes(dc.output, "\x1B\x12?f\x1B ", 6);
  font.Release();
  if (!date && (at.rectangle || at.circle)) {
    SetMergeControl(dc, opaque ? 0xF0F0 : 0xA0A0);
    int pen = WriteStampPen(dc, stamp.textColour, stamp.density, red);
    WriteStampFramePen(dc, size, pen);
    if (at.rectangle) WriteStampRectangle(dc, at.frameStart, at.frameEdges);
    if (at.circle) WriteStampCircle(dc, at.centre, at.radius);
  }
  return drawn;
}

}  // namespace render
