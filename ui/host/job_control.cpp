// The job-control library's settings interface.
#include "ui/host/job_control.h"

namespace ui {

std::u16string JobControlLibraryPath() {
  // Room for MAX_PATH wide characters, because GetPrinterDriverDirectoryW takes its size in bytes.
  BYTE bytes[MAX_PATH * sizeof(WCHAR)] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, bytes, sizeof bytes, &needed)) return {};
  return std::u16string(reinterpret_cast<const WCHAR*>(bytes)) + u"\\3\\MOBJC64.dll";
}

JobControl::JobControl(const std::u16string& printerName) {
  std::u16string path = JobControlLibraryPath();
  // Each step below stops at the first failure and leaves the later members null, so IsOpen stays
  // false and the destructor releases only what was obtained.
  if (path.empty() || (module_ = LoadLibraryW(path.c_str())) == nullptr) return;
  auto get = reinterpret_cast<JCGetInterfaceFn>(GetProcAddress(module_, "JCGetInterface"));
  dispose_ = reinterpret_cast<JCDisposeInterfaceFn>(GetProcAddress(module_, "JCDisposeInterface"));
  void* table = nullptr;
  // Any getter result other than 0 counts as failure.
  if (get == nullptr || dispose_ == nullptr || get(kJobControlSettings, &table) != 0) return;
  table_ = static_cast<JobControlSettingsTable*>(table);
  if (table_ == nullptr || table_->open == nullptr || table_->close == nullptr) return;
  HANDLE connection = nullptr;
  // connection_ is set only when the open succeeds, so IsOpen reflects the open alone.
  if (table_->open(printerName.c_str(), &connection) == 0) connection_ = connection;
}

JobControl::~JobControl() {
  // Resources are released in the reverse order they were gained: connection, interface table,
  // library. A connection implies table_, and table_ implies dispose_, because otherwise the
  // constructor stops before setting either.
  if (connection_) table_->close(connection_, table_);
  if (table_) dispose_(table_);
  if (module_) FreeLibrary(module_);
}

std::optional<std::u16string> JobControl::Get(DWORD item, std::size_t maxChars) {
  constexpr DWORD kLargest = 4096;
  if (!IsOpen() || table_->getValue == nullptr) return std::nullopt;
  DWORD needed = 0;
  // The first call, with no buffer, only asks for the size in bytes; a size above kLargest bytes
  // is refused.
  if (table_->getValue(connection_, item, 1, nullptr, 0, &needed) != 0 || needed > kLargest) {
    return std::nullopt;
  }
  // needed is in bytes, so the buffer gets needed/2 characters plus one for a terminator: 10 bytes
  // give a 6-character buffer.
  std::u16string buffer(needed / 2 + 1, u'\0');
  DWORD size = needed;
  if (table_->getValue(connection_, item, 1, buffer.data(), size, &needed) != 0) {
    return std::nullopt;
  }
  // The text comes from the first size/2 characters and is then cut to maxChars; with 5 characters
  // and maxChars 3, 3 are kept.
  std::u16string text(platform::WideView(buffer.c_str(), size / 2));
  if (text.size() > maxChars) text.resize(maxChars);
  return text;
}

bool JobControl::AskSize(DWORD item) {
  DWORD needed = 0;
  // The same size query as Get's first step, with the size thrown away.
  return IsOpen() && table_->getValue &&
         table_->getValue(connection_, item, 1, nullptr, 0, &needed) == 0;
}

bool JobControl::Set(DWORD item, const std::u16string& text) {
  return IsOpen() && table_->setValue && table_->setValue(connection_, item, 1, text.c_str()) == 0;
}

bool JobControl::Clear(DWORD item) {
  return IsOpen() && table_->clearValue && table_->clearValue(connection_, item) == 0;
}

bool JobControl::SetMode(DWORD mode) {
  return IsOpen() && table_->setMode && table_->setMode(connection_, mode, 0) == 0;
}

std::optional<DWORD> JobControl::Attribute(DWORD item, DWORD kind) {
  if (!IsOpen() || table_->getAttribute == nullptr) return std::nullopt;
  DWORD value = 0, needed = 0;
  if (table_->getAttribute(connection_, item, 1, kind, &value, sizeof value, &needed) != 0) {
    return std::nullopt;
  }
  return value;
}

}  // namespace ui
