// The KX-GL/2 set-up block at the start of every page with content: language
// entry, copies, pens, plot size, scaling, window, rotation and the pen table.
#pragma once

namespace render {

struct DeviceContext;

void WritePageSetup(DeviceContext& dc);

// Whether the set-up turns user space half round against the plotter's ("SC0,x,y,0"
// on a landscape page of PrinterType 3, outside the custom sizes that
// PrinterFunction 0x20 lays out itself). Label directions are then sent negated,
// so that text still reads upright.
bool LabelsTurnedHalfRound(const DeviceContext& dc);

}  // namespace render
