// Reading what the spooler keeps of a printer.
#include "ui/host/printer_access.h"

#include "settings/byte_order.h"

namespace ui {
namespace {

// Two calls: the first, with no buffer, only learns the size; a size of 0 or a failed second call
// gives an empty vector, which callers read as no information.
template <typename Read>
std::vector<BYTE> ReadLevel(Read read) {
  DWORD needed = 0;
  read(nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<BYTE> bytes(needed);
  if (!read(bytes.data(), needed, &needed)) return {};
  return bytes;
}

std::u16string Folder(UINT (*get)(LPWSTR, UINT)) {
  WCHAR path[MAX_PATH] = {};
  // The getters return the length without the terminator, a larger number when MAX_PATH is too
  // small, or 0 on failure, so only 1 to MAX_PATH-1 is accepted.
  UINT n = get(path, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::u16string(path, n) : std::u16string();
}

}  // namespace

std::vector<BYTE> ReadPrinterInfo2(HANDLE printer) {
  return ReadLevel(
      [&](LPBYTE b, DWORD n, DWORD* needed) { return GetPrinterW(printer, 2, b, n, needed); });
}

std::vector<BYTE> ReadDriverInfo2(HANDLE printer) {
  return ReadLevel([&](LPBYTE b, DWORD n, DWORD* needed) {
    return GetPrinterDriverW(printer, nullptr, 2, b, n, needed);
  });
}

std::u16string PrinterNameOf(HANDLE printer, std::u16string_view fallback) {
  std::vector<BYTE> info = ReadPrinterInfo2(printer);
  const PRINTER_INFO_2W* p = AsPrinterInfo2(info);
  // Falls back when the information cannot be read or carries no name.
  return p && p->pPrinterName ? std::u16string(p->pPrinterName) : std::u16string(fallback);
}

bool IsLocalPrinter(HANDLE printer) {
  std::vector<BYTE> info = ReadPrinterInfo2(printer);
  const PRINTER_INFO_2W* p = AsPrinterInfo2(info);
  // A printer whose information cannot be read counts as local, and so does one with a null or
  // empty server name; a name such as "\\SERVER" makes it remote.
  return p == nullptr || p->pServerName == nullptr || p->pServerName[0] == 0;
}

DWORD SystemMajorVersion() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  // 0 when the version cannot be read.
  return GetVersionExW(&info) ? info.dwMajorVersion : 0;
}

std::u16string SystemFolder() { return Folder(&GetSystemDirectoryW); }
std::u16string WindowsFolder() { return Folder(&GetWindowsDirectoryW); }
std::u16string SystemIniFile() { return SystemFolder() + u"\\qxw4gl.ini"; }

bool ReadPrinterDword(HANDLE printer, const char16_t* name, DWORD* value) {
  BYTE bytes[4] = {};
  DWORD type = 0, needed = 0;
  // Only a value of exactly 4 bytes is taken; on failure *value is left as it was.
  if (GetPrinterDataW(printer, name, &type, bytes, sizeof bytes, &needed) != ERROR_SUCCESS ||
      needed != 4) {
    return false;
  }
  *value = settings::LoadU32(bytes);
  return true;
}

bool WritePrinterDword(HANDLE printer, const char16_t* name, DWORD value) {
  BYTE bytes[4];
  settings::StoreU32(bytes, value);
  return SetPrinterDataW(printer, name, REG_DWORD, bytes, 4) == ERROR_SUCCESS;
}

bool WritePrinterText(HANDLE printer, const char16_t* name, std::u16string_view text) {
  std::vector<BYTE> bytes;
  for (char16_t c : text) {
    // Two bytes per character, low byte first: u"A4" becomes 41 00 34 00, 4 bytes in all.
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  return SetPrinterDataW(printer, name, REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size())) ==
         ERROR_SUCCESS;
}

}  // namespace ui
