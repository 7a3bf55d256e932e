// The print log's registry settings.
#include "spool/print_log_settings.h"

#include "platform/base/text.h"

namespace spool {

namespace {

// How a read ends: kFound means the value is used, kMissing means the default is used and written
// back, and kUnusable means the default is used for this job while the stored value is left as it
// is.
enum class Read { kFound, kMissing, kUnusable };

Read ReadFolder(HKEY key, std::u16string* folder) {
  WCHAR text[kLogTextArea / sizeof(WCHAR)] = {};
  DWORD type = 0;
  DWORD size = sizeof text;
  // A text longer than the 130-character area makes the query fail with a status other than
  // success, so it is kUnusable.
  LSTATUS status = RegQueryValueExW(key, u"LogFileDirectory", nullptr, &type,
                                    reinterpret_cast<BYTE*>(text), &size);
  if (status == ERROR_FILE_NOT_FOUND) return Read::kMissing;
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return Read::kUnusable;
  std::u16string_view value = platform::WideView(text, size / sizeof(WCHAR));
  // The area must hold the text and its terminator.
  if (value.size() >= std::size(text)) return Read::kUnusable;
  // An empty folder text counts as absent, so the default folder is written over it.
  if (value.empty()) return Read::kMissing;
  *folder = value;
  return Read::kFound;
}

Read ReadMaxSize(HKEY key, DWORD* maxSize) {
  BYTE bytes[4] = {};
  DWORD type = 0;
  DWORD size = sizeof bytes;
  LSTATUS status = RegQueryValueExW(key, u"MaxLogFileSize", nullptr, &type, bytes, &size);
  if (status == ERROR_FILE_NOT_FOUND) return Read::kMissing;
  // Only a 4-byte REG_DWORD is taken; any other type or size leaves the default in place.
  if (status != ERROR_SUCCESS || type != REG_DWORD || size != 4) return Read::kUnusable;
  *maxSize = static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 |
             static_cast<DWORD>(bytes[2]) << 16 | static_cast<DWORD>(bytes[3]) << 24;
  return Read::kFound;
}

}  // namespace

std::u16string DefaultLogFolder() {
  WCHAR windows[MAX_PATH + 1] = {};
  UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  // A result of 0 (failure) or MAX_PATH or more (too long for the area) falls back to
  // "C:\WINDOWS". For example, "C:\Windows" with n = 10 gives "C:\Windows\temp\PrintLog".
  std::u16string folder = n > 0 && n < MAX_PATH ? std::u16string(windows, n) : u"C:\\WINDOWS";
  return folder + u"\\temp\\PrintLog";
}

PrintLogSettings ReadPrintLogSettings() {
  PrintLogSettings settings{DefaultLogFolder(), kDefaultMaxLogFileSize};
  HKEY key = nullptr;
  // The key is opened, or created if it is absent, with set access so that defaults can be written
  // back; if that fails, the defaults are returned and nothing is stored.
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPrintLogKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return settings;
  }
  std::u16string folder;
  switch (ReadFolder(key, &folder)) {
    case Read::kFound:
      settings.folder = folder;
      break;
    case Read::kMissing:
      RegSetValueExW(key, u"LogFileDirectory", 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(settings.folder.c_str()),
                     static_cast<DWORD>((settings.folder.size() + 1) * sizeof(WCHAR)));
      break;
    case Read::kUnusable:
      break;
  }
  DWORD maxSize = 0;
  switch (ReadMaxSize(key, &maxSize)) {
    case Read::kFound:
      settings.maxSize = maxSize;
      break;
    case Read::kMissing: {
      // The DWORD is stored low byte first, so the default of 64 fits in the first byte.
      const BYTE bytes[4] = {kDefaultMaxLogFileSize, 0, 0, 0};
      RegSetValueExW(key, u"MaxLogFileSize", 0, REG_DWORD, bytes, sizeof bytes);
      break;
    }
    case Read::kUnusable:
      break;
  }
  RegCloseKey(key);
  return settings;
}

}  // namespace spool
