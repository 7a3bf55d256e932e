// Sibling files: files the driver package places in the printer-driver folder's
// version folder "3" that other components expect in the system folder.
#pragma once

#include <string>

#include "settings/description.h"

namespace ui {

// Copies one sibling file into the system folder, overwriting, only when it
// exists in the driver folder and the system folder has none or an older one
// (by last-write time). A failed copy is ignored; true when it was copied.
bool CopySiblingFile(std::u16string_view name);

// When the siblings are copied: a new connection and a cache refresh also copy
// the device monitor, printer initialisation does not.
enum class SiblingOccasion { kInitialise, kConnection };

// The device-exchange siblings (PrinterFunction 0x8).
void CopyDeviceExchangeSiblings(const settings::Description& d, SiblingOccasion occasion);
// The siblings every printer gets, each under its PrinterFunction condition.
void CopyCommonSiblings(const settings::Description& d);

}  // namespace ui
