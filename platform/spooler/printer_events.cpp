// The spooler's printer events: the printer's settings UI library is told what
// happened to the printer, as the spooler tells it when a printer is installed.
#include "platform/modules/modules.h"
#include "platform/spooler/spooler.h"

namespace platform {

bool RunPrinterEvent(std::u16string_view printerName, int event) {
  std::optional<PrinterRecord> printer = FindPrinter(printerName);
  if (!printer || printer->driver.configFile.empty()) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return false;
  }
  HMODULE ui = LoadLibraryW(printer->driver.configFile.c_str());
  if (ui == nullptr) return false;
  using PrinterEventFn = BOOL (*)(LPWSTR, int, DWORD, LPARAM);
  auto call = reinterpret_cast<PrinterEventFn>(GetProcAddress(ui, "DrvPrinterEvent"));
  std::u16string name = printer->name;
  BOOL ok = call ? call(name.data(), event, 0, 0) : FALSE;
  if (call == nullptr) SetLastError(ERROR_PROC_NOT_FOUND);
  FreeLibrary(ui);
  return ok != FALSE;
}

}  // namespace platform
