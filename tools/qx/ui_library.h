// The printer's settings UI library (its driver's configuration file, loaded as
// the spooler and applications load it): the query before a job, the document
// events, the driver's defaults and the capabilities.
#pragma once

#include <string>

#include "platform/platform.h"
#include "ui/host/dev_query_print.h"

namespace qx {

class UiLibrary {
 public:
  // Loads the library of the printer's driver; Loaded() says whether it could.
  explicit UiLibrary(const std::u16string& printer);
  ~UiLibrary();
  UiLibrary(const UiLibrary&) = delete;
  UiLibrary& operator=(const UiLibrary&) = delete;

  bool Loaded() const { return module_ != nullptr; }
  HANDLE Printer() const { return printer_; }

  // DevQueryPrintEx for a job record: true when the job may print, else false
  // with the reason.
  bool MayPrint(const DEVMODEW* record, std::string* reason);
  // DrvDocumentEvent; 0 without the library.
  int DocumentEvent(HDC hdc, int event);
  // DrvConvertDevMode with CDM_DRIVER_DEFAULT into a whole record.
  bool DriverDefaults(std::vector<unsigned char>* record);
  // DrvDocumentProperties for the printer; -1 without the library.
  LONG DocumentProperties(DEVMODEW* output, DEVMODEW* input, DWORD mode);
  // PrinterProperties: the printer sheet; FALSE without the library.
  BOOL PrinterProperties();
  // DrvDeviceCapabilities; -1 (0xFFFFFFFF) without the library.
  DWORD Capability(WORD capability, void* output);

 private:
  template <typename Fn>
  Fn Entry(const char* name) const {
    return module_ ? reinterpret_cast<Fn>(GetProcAddress(module_, name)) : nullptr;
  }
  std::u16string name_;
  HMODULE module_ = nullptr;
  HANDLE printer_ = nullptr;
};

}  // namespace qx
