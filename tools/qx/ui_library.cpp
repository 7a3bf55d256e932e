// The printer's settings UI library as qx loads it.
#include "tools/qx/ui_library.h"

#include <vector>

#include "platform/base/text.h"
#include "platform/spooler/spooler.h"

namespace qx {

namespace {

using DevQueryPrintExFn = BOOL (*)(DEVQUERYPRINT_INFO*);
using DocumentEventFn = int (*)(HANDLE, HDC, int, ULONG, PVOID, ULONG, PVOID);
using ConvertDevModeFn = BOOL (*)(WCHAR*, DEVMODEW*, DEVMODEW*, LONG*, DWORD);
using DeviceCapabilitiesFn = DWORD (*)(HANDLE, WCHAR*, WORD, void*, DEVMODEW*);

constexpr DWORD kDriverDefault = 4;  // CDM_DRIVER_DEFAULT
// Capacity in WCHARs of the reason buffer; the same count sizes the vector and is passed to the
// driver as the buffer's length.
constexpr DWORD kReasonChars = 512;

}  // namespace

// Without a printer record or a configuration file both module_ and printer_ stay null, so every
// method below takes its fallback. The printer handle is opened before the library is loaded, and
// a failed open leaves printer_ null even when the library itself loads.
UiLibrary::UiLibrary(const std::u16string& printer) : name_(printer) {
  std::optional<platform::PrinterRecord> p = platform::FindPrinter(printer);
  if (!p || p->driver.configFile.empty()) return;
  if (!OpenPrinterW(name_.c_str(), &printer_, nullptr)) printer_ = nullptr;
  module_ = LoadLibraryW(p->driver.configFile.c_str());
}

// Each resource is released only if it was obtained: the library first, then the printer handle.
UiLibrary::~UiLibrary() {
  if (module_) FreeLibrary(module_);
  if (printer_) ClosePrinter(printer_);
}

bool UiLibrary::MayPrint(const DEVMODEW* record, std::string* reason) {
  auto query = Entry<DevQueryPrintExFn>("DevQueryPrintEx");
  // A missing entry point or printer handle lets the job print, so the driver is asked only when
  // it can answer.
  if (query == nullptr || printer_ == nullptr) return true;
  std::vector<WCHAR> text(kReasonChars, 0);
  // Fields in order: structure size, level 1, the printer handle, the job record, the zero-filled
  // reason buffer and its capacity, and a zero for the needed count.
  DEVQUERYPRINT_INFO info{sizeof(DEVQUERYPRINT_INFO),
                          1,
                          printer_,
                          const_cast<DEVMODEW*>(record),
                          text.data(),
                          kReasonChars,
                          0};
  // On refusal the reason buffer is converted to UTF-8 for the caller.
  if (query(&info)) return true;
  *reason = platform::WideToUtf8(platform::WideView(text.data(), kReasonChars));
  return false;
}

int UiLibrary::DocumentEvent(HDC hdc, int event) {
  auto call = Entry<DocumentEventFn>("DrvDocumentEvent");
  return call ? call(printer_, hdc, event, 0, nullptr, 0, nullptr) : 0;
}

// Two calls with CDM_DRIVER_DEFAULT: the first, with no output record, only reports the size; the
// second fills a buffer of exactly that size. A size of zero or less returns false and leaves
// record untouched.
bool UiLibrary::DriverDefaults(std::vector<unsigned char>* record) {
  auto convert = Entry<ConvertDevModeFn>("DrvConvertDevMode");
  if (convert == nullptr) return false;
  LONG size = 0;
  convert(name_.data(), nullptr, nullptr, &size, kDriverDefault);
  if (size <= 0) return false;
  record->assign(static_cast<std::size_t>(size), 0);
  return convert(name_.data(), nullptr, reinterpret_cast<DEVMODEW*>(record->data()), &size,
                 kDriverDefault) != FALSE;
}

LONG UiLibrary::DocumentProperties(DEVMODEW* output, DEVMODEW* input, DWORD mode) {
  using DocumentPropertiesFn = LONG (*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
  auto call = Entry<DocumentPropertiesFn>("DrvDocumentProperties");
  // Returns -1 also when the printer handle could not be opened; mode is passed through unchanged.
  if (call == nullptr || printer_ == nullptr) return -1;
  return call(nullptr, printer_, name_.data(), output, input, mode);
}

BOOL UiLibrary::PrinterProperties() {
  using PrinterPropertiesFn = BOOL (*)(HWND, HANDLE);
  auto call = Entry<PrinterPropertiesFn>("PrinterProperties");
  if (call == nullptr || printer_ == nullptr) return FALSE;
  return call(nullptr, printer_);
}

DWORD UiLibrary::Capability(WORD capability, void* output) {
  auto call = Entry<DeviceCapabilitiesFn>("DrvDeviceCapabilities");
  // The meaning of output depends on capability; no job record is passed to the driver.
  if (call == nullptr || printer_ == nullptr) return 0xFFFFFFFF;
  return call(printer_, name_.data(), capability, output, nullptr);
}

}  // namespace qx
