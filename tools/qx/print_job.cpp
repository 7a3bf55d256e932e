// Printing a job on a printer of the stand-in.
#include "tools/qx/print_job.h"

#include <csignal>
#include <cstring>
#include <memory>

#include "platform/files/paths.h"
#include "platform/platform.h"
#include "platform/spooler/spooler.h"
#include "settings/settings_defaults.h"
#include "settings/settings_record.h"
#include "tools/qx/tool_description.h"
#include "tools/qx/ui_library.h"

namespace qx {

namespace {

// A record of the driver: 220 public bytes and the private block after them.
bool IsDriverRecord(const std::vector<unsigned char>& bytes) {
  // In DEVMODEW's layout, bytes 68 and 69 are dmSize, read little-endian after the 64-byte device
  // name and two WORDs. The public part must be 220 bytes and the whole record kRecordSize long.
  return bytes.size() == settings::kRecordSize && bytes[68] == 220 && bytes[69] == 0;
}

// A printer handle that closes itself.
struct OpenedPrinter {
  // When the open fails, the handle is set back to null, which the destructor and every caller
  // test.
  explicit OpenedPrinter(const std::u16string& name) {
    if (!OpenPrinterW(name.c_str(), &handle, nullptr)) handle = nullptr;
  }
  ~OpenedPrinter() {
    if (handle) ClosePrinter(handle);
  }
  // Copying is deleted so that each handle is closed exactly once.
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;
  HANDLE handle = nullptr;
};

}  // namespace

bool UserSettings(const std::u16string& printer, std::vector<unsigned char>* record) {
  OpenedPrinter p(printer);
  DWORD needed = 0;
  // The first call has no buffer and must fail with ERROR_INSUFFICIENT_BUFFER, leaving the size in
  // `needed`. A success or any other error means there is no level-9 record to read.
  if (p.handle == nullptr || GetPrinterW(p.handle, 9, nullptr, 0, &needed) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    return false;
  }
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(p.handle, 9, buffer.data(), needed, &needed)) return false;
  PRINTER_INFO_9W info;
  // pDevMode points into `buffer`, so the record is copied out while `buffer` is still alive.
  std::memcpy(&info, buffer.data(), sizeof info);
  if (info.pDevMode == nullptr) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(info.pDevMode);
  // The record is the public part plus the driver's private bytes. It is taken only when this
  // total equals kRecordSize.
  std::size_t size = std::size_t{info.pDevMode->dmSize} + info.pDevMode->dmDriverExtra;
  std::vector<unsigned char> found(bytes, bytes + size);
  if (!IsDriverRecord(found)) return false;
  *record = std::move(found);
  return true;
}

bool StoreUserSettings(const std::u16string& printer, const std::vector<unsigned char>& record,
                       std::string* error) {
  OpenedPrinter p(printer);
  // A mutable copy supplies the non-const DEVMODEW pointer that SetPrinterW is given.
  std::vector<unsigned char> copy = record;
  PRINTER_INFO_9W info{copy.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(copy.data())};
  if (p.handle != nullptr && SetPrinterW(p.handle, 9, reinterpret_cast<LPBYTE>(&info), 0)) {
    return true;
  }
  *error = "cannot write the user's settings of " + platform::WideToUtf8(printer) + " (error " +
           std::to_string(GetLastError()) + ")";
  return false;
}

bool PrinterSettings(const std::u16string& printer, std::vector<unsigned char>* record,
                     std::string* error) {
  std::optional<platform::PrinterRecord> p = platform::FindPrinter(printer);
  if (!p) {
    *error = "no printer named " + platform::WideToUtf8(printer);
    return false;
  }
  // A stored record is used as it is only when it is a whole record of the driver. Anything else
  // falls back to defaults built from the description named by the driver's data file.
  if (IsDriverRecord(p->devMode)) {
    *record = p->devMode;
    return true;
  }
  LoadedDescription desc;
  if (!LoadToolDescription(platform::NativePath(p->driver.dataFile), true, &desc, error)) {
    return false;
  }
  auto defaults = std::make_unique<settings::SettingsRecord>();
  settings::SetDefaults(*defaults, printer.c_str(), desc.View());
  const auto* bytes = reinterpret_cast<const unsigned char*>(defaults.get());
  record->assign(bytes, bytes + settings::kRecordSize);
  return true;
}

bool JobSettings(const std::u16string& printer, std::vector<unsigned char>* record,
                 std::string* error) {
  // UserSettings sets no error, so `error` can only come from PrinterSettings, which runs only
  // when no user record was found.
  return UserSettings(printer, record) || PrinterSettings(printer, record, error);
}

jobscript::PlayResult PlayOnPrinter(const jobscript::Job& job, jobscript::PlayOptions& play,
                                    std::string* refusedWhy) {
  // The string is cleared first so that a non-empty `refusedWhy` always means the job was refused
  // and the default PlayResult returned.
  refusedWhy->clear();
  UiLibrary ui(play.printer);
  std::string reason;
  if (!ui.MayPrint(reinterpret_cast<const DEVMODEW*>(play.settings.data()), &reason)) {
    *refusedWhy = reason.empty() ? std::string("refused") : reason;
    return {};
  }
  // The callback holds `ui` by reference, so it is reset after playing, before `ui` goes out of
  // scope.
  play.documentEvent = [&ui](int event, HDC hdc) { ui.DocumentEvent(hdc, event); };
  // A reader that goes away is a port failure to report, not a reason to die.
  std::signal(SIGPIPE, SIG_IGN);
  jobscript::PlayResult result = jobscript::PlayJob(job, play);
  play.documentEvent = nullptr;
  return result;
}

}  // namespace qx
