// The document sheet's reads and saves of the device information store.
#include "ui/host/sheet_store.h"

#include <vector>

#include "ui/host/printer_access.h"

namespace ui {
namespace {

// PrinterFunction bits as the place reports them: 0x1 decides whether the job-binder keys are
// saved, and 0x40000 whether the custom sizes are read and saved.
constexpr std::uint32_t kFunctionJobBinder = 0x1;
constexpr std::uint32_t kFunctionCustomSizes = 0x40000;

// Reads the printer's PRINTER_INFO_2 and returns its Attributes, or 0 when the information cannot
// be read. ReadDeviceInfoForPages uses it to choose between the stored and the device's
// information.
DWORD PrinterAttributes(HANDLE printer) {
  std::vector<BYTE> bytes = ReadPrinterInfo2(printer);
  const PRINTER_INFO_2W* info = AsPrinterInfo2(bytes);
  return info ? info->Attributes : 0;
}

// An empty value would only leave an empty key behind: nothing is written.
void WriteKey(const DeviceInfoPlace& place, const char16_t* key, const WCHAR* value) {
  // The value must point at a zero-terminated buffer; an empty one returns before the profile is
  // touched, so any existing key stays as it is.
  if (value[0] == 0) return;
  (void)WritePrivateProfileStringW(place.section.c_str(), key, value, place.iniFile.c_str());
}

}  // namespace

// The device name is viewed through at most CCHDEVICENAME characters, so a name without a
// terminator still stays inside its field.
DeviceInfoPlace SheetStorePlace(const UiState& s) {
  return DeviceInfoPlaceOf(s.printer, DescriptionOf(s),
                           platform::WideView(s.working.pub.dmDeviceName, CCHDEVICENAME));
}

void ReadSheetStore(UiState& s) {
  DeviceInfoPlace place = SheetStorePlace(s);
  s.deviceInfoRead =
      ReadDeviceInfoForPages(place, PrinterAttributes(s.printer), s.working.priv, &s.deviceInfo);
  // The working record's private part is brought into line with the device information only when
  // the read succeeded.
  if (s.deviceInfoRead) DeviceInfoIntoRecord(place, s.deviceInfo, s.working.priv);
  // Cleared on every read, so SaveSheetStore writes device information only after the option
  // configuration sets this flag again.
  s.deviceInfoChanged = false;
  if (place.printerFunction & kFunctionCustomSizes) {
    s.customSizes =
        ReadUserSizes(place.iniFile, place.section, DefaultUserSizeSource(DescriptionOf(s)));
    // Both lists start equal; SaveSheetStore writes savedCustomSizes, so edits the pages have not
    // yet applied are never stored.
    s.savedCustomSizes = s.customSizes;
  }
}

void SaveSheetStore(UiState& s) {
  DeviceInfoPlace place = SheetStorePlace(s);
  if (s.deviceInfoChanged) {
    // Trays set on the option configuration end the notice about unknown trays.
    bool notice = s.deviceInfoChanged;
    (void)SaveDeviceInfo(place, s.deviceInfo, &notice, s.deviceInfoChanged);
  }
  if (place.printerFunction & kFunctionJobBinder) {
    WriteKey(place, u"JobMergeFile", s.jobMergeFile);
    WriteKey(place, u"JobMergePath", s.jobMergePath);
  }
  if (place.printerFunction & kFunctionCustomSizes)
    WriteUserSizes(place.iniFile, place.section, s.savedCustomSizes);
  // Written for every printer, unlike the job-binder keys, but an empty file or path is still
  // skipped by WriteKey.
  WriteKey(place, u"SaveReadFile", s.saveReadFile);
  WriteKey(place, u"SaveReadPath", s.saveReadPath);
}

}  // namespace ui
