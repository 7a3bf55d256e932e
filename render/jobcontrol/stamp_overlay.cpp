// The stamp overlay at the end of a page: the selected definition is read from
// qxw4gl.ini and its date and text stamps are drawn on top of the page.
#include "render/jobcontrol/stamp_overlay.h"

#include "render/core/device_context.h"
#include "render/core/output_channel.h"
#include "render/jobcontrol/user_identification.h"
#include "render/raster/merge_control.h"
#include "render/vector/command_emitter.h"
#include "settings/device_info_file.h"

namespace render {

namespace {

// Whether a stamp goes out in a Windows font: the printer allows them and the
// font is not the printer's.
bool UsesWindowsFont(const DeviceContext& dc, std::u16string_view font) {
  return (dc.PrinterFunction() & 0x100000) && !settings::IsPrinterFontName(font);
}

}  // namespace

void DrawStampOverlay(DeviceContext& dc) {
  // A palette still pushed for an image is popped, and an open polyline ended,
  // so that the stamps start from plain KX-GL/2.
  PopRasterPalette(dc);
  ClosePolyline(dc.output, dc.vector);
  int number = settings::GetI16(dc.settings.priv, settings::priv::kStampsel);
  std::u16string value = settings::ReadStampValue(settings::DeviceInfoFilePath(false),
                                                  jobcontrol::PrinterSection(dc), number);
  if (value.empty()) return;
  settings::StampDefinition stamp = settings::ParseStampDefinition(value);
  if (!(stamp.flags & settings::kStampOn)) return;
  const SYSTEMTIME& time = dc.identity.jobBinderSend ? dc.identity.stampTime : dc.identity.jobTime;
  if (stamp.flags & settings::kStampDate) {
    if (UsesWindowsFont(dc, settings::StampText(stamp.dateFont))) {
      (void)DrawWindowsFontStamp(dc, stamp, true, time);
    } else {
      DrawPrinterFontDate(dc, stamp, time);
    }
  }
  if (stamp.flags & settings::kStampText) {
    if (UsesWindowsFont(dc, settings::StampText(stamp.textFont))) {
      (void)DrawWindowsFontStamp(dc, stamp, false, time);
    } else {
      DrawPrinterFontText(dc, stamp);
    }
  }
}

}  // namespace render
