// The stamps in a Windows font: each character rendered by the platform's
// font rasteriser into a one-bit image and sent as raster.
#include "render/core/device_context.h"
#include "render/jobcontrol/stamp_overlay.h"

namespace render {

BOOL DrawWindowsFontStamp(DeviceContext&, const settings::StampDefinition&, bool,
                          const SYSTEMTIME&) {
  return FALSE;
}

}  // namespace render
