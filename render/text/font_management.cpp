// DrvFontManagement: the font escapes an application sends through the engine.
// Which of them are supported, the extended text metrics of a device font
// (none is announced), the name a font is or would be downloaded under, and
// the download itself.
#include <algorithm>
#include <cstring>

#include "render/core/device_context.h"
#include "render/core/driver_entry.h"
#include "render/text/font_download.h"

namespace render {

namespace {

constexpr ULONG kQueryEscapeSupport = 8;
constexpr ULONG kExtendedTextMetrics = 256;
constexpr ULONG kFaceName = 513;
constexpr ULONG kDownloadFace = 514;
// The download escape's input carries at least a count and a table of 256 handles.
constexpr ULONG kDownloadInputMinimum = 1028;

bool Supported(ULONG escape) {
  return escape == kQueryEscapeSupport || escape == kExtendedTextMetrics || escape == kFaceName ||
         escape == kDownloadFace;
}

// The download name into the caller's area: at most cjOut - 1 bytes, terminated.
ULONG FaceName(DeviceContext& dc, FONTOBJ* fo, ULONG cjOut, void* out) {
  if (out == nullptr || cjOut == 0) return 1;
  if (fo == nullptr || !(fo->flFontType & (FO_TYPE_TRUETYPE | FO_TYPE_RASTER))) return 0;
  DownloadFont font;
  if (!DescribeFont(dc, fo, &font)) {
    SetLastError(ERROR_INVALID_DATA);
    return 0;
  }
  // A font sent before keeps the name it was sent under, whatever its size now.
  const DownloadSlot* slot = FindSlot(dc, font);
  const char* name = slot ? slot->name : font.name;
  std::size_t n = std::min<std::size_t>(std::strlen(name), cjOut - 1);
  std::memcpy(out, name, n);
  static_cast<char*>(out)[n] = 0;
  return 1;
}

}  // namespace

ULONG DrvFontManagement(SURFOBJ* pso, FONTOBJ* pfo, ULONG mode, ULONG cjIn, PVOID in, ULONG cjOut,
                        PVOID out) {
  if (mode == kQueryEscapeSupport) {
    if (in == nullptr || cjIn < 4) return 0;
    std::uint32_t queried = 0;
    std::memcpy(&queried, in, 4);
    return Supported(queried) ? 1 : 0;
  }
  DeviceContext* dc = ValidDeviceContext(pso);
  if (dc == nullptr) return 0;
  switch (mode) {
    case kExtendedTextMetrics:
      // Given only for a device font the device information record announced.
      return 0;
    case kFaceName:
      return FaceName(*dc, pfo, cjOut, out);
    case kDownloadFace:
      if (in == nullptr || cjIn < kDownloadInputMinimum) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      return DownloadFace(*dc, pfo, in, cjIn);
    default:
      return 0;
  }
}

}  // namespace render
