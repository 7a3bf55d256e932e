// The entry of the driver function table for font management whose
// output is not written yet: it answers as a failing call does, so the engine
// never believes a page was drawn.
#include "render/core/driver_entry.h"

#include "platform/platform.h"
#include "render/core/unfinished_entry.h"

namespace render {

ULONG DrvFontManagement(SURFOBJ*, FONTOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID) { return 0; }

}  // namespace render
