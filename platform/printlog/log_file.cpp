// Appending to the log file and moving a full file aside.
#include "platform/printlog/log_file.h"

#include "platform/base/error.h"
#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/printlog/log_line.h"

namespace printlog {

namespace {

bool IsBareName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  return name.find_first_of(u"\\/:") == std::u16string_view::npos;
}

// The file's size, or 0 when it is not there.
std::size_t FileSize(const std::u16string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return static_cast<std::size_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  DWORD written = 0;
  return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

}  // namespace

std::u16string OlderGeneration(std::u16string_view path) { return std::u16string(path) + u".old"; }

bool AppendLine(std::u16string_view folder, std::u16string_view fileName, std::size_t maxBytes,
                std::string_view line) {
  if (!IsBareName(fileName) || folder.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  std::u16string path(folder);
  // A native folder takes only "/" as its separator.
  char16_t separator = folder[0] == u'/' ? u'/' : u'\\';
  if (path.back() != u'\\' && path.back() != u'/') path += separator;
  path += fileName;
  // The log folder and its parents are made when missing; a folder that cannot
  // be made shows as the file that cannot be opened below.
  platform::MakeParentFolders(platform::NativePath(path));
  std::string header = HeaderLine();
  std::size_t size = FileSize(path);
  if (size > header.size() && size + line.size() > maxBytes) {
    if (!MoveFileExW(path.c_str(), OlderGeneration(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
      return false;
    }
  }
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  DWORD low = GetFileSize(file, &high);
  bool empty = low == 0 && high == 0;
  bool ok = SetFilePointer(file, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
            (!empty || WriteAll(file, header)) && WriteAll(file, line);
  DWORD error = GetLastError();
  CloseHandle(file);
  if (!ok) SetLastError(error);
  return ok;
}

}  // namespace printlog
