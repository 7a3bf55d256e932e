// The font escapes of an application's ExtEscape: the engine hands them to the
// driver's DrvFontManagement with the selected font instead of DrvEscape.
#include <cstring>

#include "platform/engine/device_context_impl.h"

namespace platform::engine {

namespace {

constexpr ULONG kQueryEscapeSupport = 8;

bool FontEscapeNumber(ULONG escape) { return escape >= 0x100 && escape <= 0x3FE; }

}  // namespace

int DeviceContext::FontEscape(const Font& font, ULONG escape, ULONG cjIn, const void* in,
                              ULONG cjOut, void* out) {
  bool query = escape == kQueryEscapeSupport;
  ULONG asked = 0;
  if (query && in != nullptr && cjIn >= sizeof asked) std::memcpy(&asked, in, sizeof asked);
  if (query ? !FontEscapeNumber(asked) : !FontEscapeNumber(escape)) {
    return Escape(escape, cjIn, in, cjOut, out);
  }
  Impl& d = *impl_;
  if (!d.Usable()) return 0;
  auto call = d.driver->Entry<PFN_DrvFontManagement>(INDEX_DrvFontManagement);
  if (call == nullptr) return 0;
  SURFOBJ* surface = query ? nullptr : d.pdev.so;
  FONTOBJ* fo = query ? nullptr : font.Get();
  return static_cast<int>(call(surface, fo, escape, cjIn, const_cast<void*>(in), cjOut, out));
}

}  // namespace platform::engine
