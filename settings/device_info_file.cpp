// Locating qxw4gl.ini and reading its user sizes.
#include "settings/device_info_file.h"

#include <mutex>

#include "platform/files/files.h"
#include "platform/files/folders.h"
#include "platform/files/profile.h"
#include "platform/modules/modules.h"

namespace settings {

namespace {

// Uses the fixed path when the call fails (0) or returns MAX_PATH or more, because such a value is
// the size needed, not the length written.
std::u16string SystemFolder() {
  WCHAR folder[MAX_PATH] = {};
  UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::u16string(folder, n) : u"C:\\WINDOWS\\system32";
}

// An empty result makes DeviceInfoFilePath use the system folder. A failed OpenProcessToken leaves
// the token null, and it is passed on as is.
std::u16string ProfileFolder() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  WCHAR folder[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  BOOL ok = GetUserProfileDirectoryW(token, folder, &size);
  if (token) CloseHandle(token);
  return ok ? std::u16string(folder) : std::u16string();
}

// Reads one decimal field of a comma-separated text, 0 to 32767 (a dimension in
// millimetres that the settings record's 16-bit fields can hold); false when
// there is none or it is larger.
bool Field(std::u16string_view text, int index, int* value) {
  std::size_t start = 0;
  // Each step moves past the next comma. For index 2 of "265,500,700", start lands on the '7'.
  for (int i = 0; i < index; ++i) {
    start = text.find(u',', start);
    if (start == std::u16string_view::npos) return false;
    ++start;
  }
  while (start < text.size() && text[start] == u' ') ++start;
  long v = 0;
  std::size_t at = start;
  while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
    v = v * 10 + (text[at++] - u'0');
    // The check after each digit stops before the long can overflow, so "99999999999999999999"
    // fails instead of wrapping.
    if (v > 32767) return false;
  }
  // No digit at all, as with "x" or an empty field.
  if (at == start) return false;
  *value = static_cast<int>(v);
  return true;
}

}  // namespace

namespace {

std::mutex probeLock;
// The mutex guards both the first probe and the reset done by ForgetTerminalServerAnswer.
int probeAnswer = -1;  // -1: not asked yet

bool ProbeTerminalServer() {
  // A missing library or a missing export both count as no terminal server.
  HMODULE bidi = LoadLibraryW(u"MC00C150.dll");
  if (bidi == nullptr) return false;
  using Probe = int (*)();
  auto probe = reinterpret_cast<Probe>(GetProcAddress(bidi, "_IsTSE_WMICOM_MPCS_Printer_Driver"));
  bool terminalServer = probe != nullptr && probe() == 1;
  FreeLibrary(bidi);
  return terminalServer;
}

}  // namespace

bool IsTerminalServerInstallation() {
  std::lock_guard<std::mutex> hold(probeLock);
  // The library is probed at most once, until the answer is reset.
  if (probeAnswer < 0) probeAnswer = ProbeTerminalServer() ? 1 : 0;
  return probeAnswer == 1;
}

namespace test {
void ForgetTerminalServerAnswer() {
  std::lock_guard<std::mutex> hold(probeLock);
  probeAnswer = -1;
}
}  // namespace test

std::u16string DeviceInfoFilePath(bool createFolder) {
  if (IsTerminalServerInstallation()) {
    std::u16string profile = ProfileFolder();
    if (!profile.empty()) {
      std::u16string folder = profile + u"\\_mpcs";
      if (createFolder) CreateDirectoryW(folder.c_str(), nullptr);
      return folder + u"\\qxw4gl.ini";
    }
  }
  return SystemFolder() + u"\\qxw4gl.ini";
}

bool ReadUserSize(const std::u16string& file, const std::u16string& printer, int number, int* first,
                  int* second) {
  if (number < 1 || number > 10) return false;
  std::u16string key = u"USER";
  // Keys are USER1 to USER10. Number 10 needs two characters, because u'0' + 10 is not a digit.
  if (number == 10) {
    key += u"10";
  } else {
    key += static_cast<char16_t>(u'0' + number);
  }
  WCHAR value[256] = {};
  DWORD n = GetPrivateProfileStringW(printer.c_str(), key.c_str(), u"", value, 256, file.c_str());
  if (n == 0) return false;
  std::u16string_view text(value, n);
  // Field 0, the source, is skipped, and both dimensions must read for true. first may already be
  // written when second fails.
  return Field(text, 1, first) && Field(text, 2, second);
}

}  // namespace settings
