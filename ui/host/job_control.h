// The maker's job-control library MOBJC64.dll as the UI library uses it: it
// keeps users' codes, IDs and authentication values per printer. Every use loads
// the library, asks for its settings interface, opens a connection for the
// printer, works, and gives everything back; when the library is missing, or
// any step fails, the value is skipped.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"
#include "settings/job_control_interface.h"

namespace ui {

// The library's interfaces and items (all values are UTF-16 texts).
using namespace settings::jobcontrol;

// One use of the library with an open connection for a printer.
class JobControl {
 public:
  explicit JobControl(const std::u16string& printerName);
  ~JobControl();
  JobControl(const JobControl&) = delete;
  JobControl& operator=(const JobControl&) = delete;

  bool IsOpen() const { return connection_ != nullptr; }
  // The item's text, at most `maxChars` characters; none on failure.
  std::optional<std::u16string> Get(DWORD item, std::size_t maxChars);
  // A null-buffer get: only asks for the size (the library does the rest).
  bool AskSize(DWORD item);
  bool Set(DWORD item, const std::u16string& text);
  bool Clear(DWORD item);
  bool SetMode(DWORD mode);
  // A 32-bit attribute of an item; none on failure.
  std::optional<DWORD> Attribute(DWORD item, DWORD kind);

 private:
  HMODULE module_ = nullptr;
  JCDisposeInterfaceFn dispose_ = nullptr;
  JobControlSettingsTable* table_ = nullptr;
  HANDLE connection_ = nullptr;
};

// The library's file: the printer driver directory, "\3\", "MOBJC64.dll".
std::u16string JobControlLibraryPath();

}  // namespace ui
