// The driver-log library's exports: the record's initialisation, its line, and
// the append to the log file.
#include <cstring>

#include "platform/base/codepage.h"
#include "platform/base/error.h"
#include "platform/printlog/log_file.h"
#include "platform/printlog/log_line.h"
#include "platform/printlog/printlog.h"

QX_EXPORT BOOL WINAPI MDrvLogInitializeInfo(DWORD version, MDRVLOG_RECORD* record, DWORD layout) {
  // The layout is checked for both versions, though only the extended record stores it.
  if (record == nullptr || layout != MDRVLOG_LAYOUT ||
      (version != MDRVLOG_VERSION_BASIC && version != MDRVLOG_VERSION_EXTENDED)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Clearing zeroes every text pointer, counter and the layout, so a basic record keeps layout 0.
  std::memset(record, 0, sizeof *record);
  record->signature = MDRVLOG_SIGNATURE;
  record->contents =
      version == MDRVLOG_VERSION_BASIC ? MDRVLOG_CONTENTS_BASIC : MDRVLOG_CONTENTS_EXTENDED;
  record->fieldMask = MDRVLOG_ALL_FIELDS;
  if (version == MDRVLOG_VERSION_EXTENDED) record->layout = layout;
  return TRUE;
}

QX_EXPORT BOOL WINAPI MDrvLogFormatRecord(DWORD kind, DWORD version, const MDRVLOG_RECORD* record,
                                          LPSTR output, DWORD outputSize, DWORD* needed) {
  if (record == nullptr || needed == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // An empty line covers a kind that does not fit the version, a missing signature and, for
  // extended kinds, a wrong layout.
  std::string line = printlog::FormatLine(kind, version, *record);
  if (line.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The terminator needs room too: a 120-byte line needs 121, and a 120-byte output is refused.
  if (output == nullptr || outputSize < line.size() + 1) {
    *needed = static_cast<DWORD>(line.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(output, line.c_str(), line.size() + 1);
  *needed = static_cast<DWORD>(line.size());
  return TRUE;
}

QX_EXPORT BOOL WINAPI MDrvLogWriteRecord(LPCSTR folder, LPCSTR fileName, DWORD maxSizeKb,
                                         DWORD kind, LPCSTR formatted, DWORD) {
  if (folder == nullptr || fileName == nullptr || formatted == nullptr ||
      (kind != MDRVLOG_KIND_BASIC && kind != MDRVLOG_KIND_EXTENDED &&
       kind != MDRVLOG_KIND_EXTENDED_AUTH)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // 0 takes the 64-kilobyte default, 65,536 bytes; a limit of 1 gives 1,024.
  std::size_t limit = static_cast<std::size_t>(maxSizeKb ? maxSizeKb : printlog::kDefaultMaxSizeKb);
  // Both texts are converted from the OEM code page; AppendLine checks the name, makes the folder,
  // moves a full file aside and leaves its last error when a step fails.
  return printlog::AppendLine(platform::MultiByteToWide(CP_OEMCP, folder),
                              platform::MultiByteToWide(CP_OEMCP, fileName), limit * 1024,
                              formatted)
             ? TRUE
             : FALSE;
}
