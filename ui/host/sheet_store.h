// What the document sheet takes from the device information store when it
// opens and gives back when it closes after an apply: the device information,
// the custom sizes, the job-binder file keys and the last saved-settings file.
#pragma once

#include "ui/host/device_info_store.h"
#include "ui/host/ui_state.h"

namespace ui {

// The store's place for the state's printer (its section is the printer's
// name, else the working record's device name).
DeviceInfoPlace SheetStorePlace(const UiState& s);

// At initialise: the device information as the pages show it (the stored one
// when the printer's bidirectional support is off or an exchange already
// happened; the working record follows it), and with PrinterFunction 0x40000
// the ten custom sizes.
void ReadSheetStore(UiState& s);

// At destroy after an apply: the device information when the option
// configuration changed it or read it from the device (an unchanged copy is not
// written over the printer's data), with PrinterFunction 0x1 the job-binder
// file keys, with 0x40000 the custom sizes the last apply left, and the last
// saved-settings file keys.
void SaveSheetStore(UiState& s);

}  // namespace ui
