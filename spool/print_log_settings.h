// Where the print log goes: the folder and size limit of the machine's
// "SOFTWARE\MOBRA\PrintLog" key, written back with their defaults when they are
// missing, so that they can be seen and changed after the first job.
#pragma once

#include <string>

#include "platform/platform.h"

namespace spool {

constexpr const char16_t* kPrintLogKey = u"SOFTWARE\\MOBRA\\PrintLog";
constexpr DWORD kDefaultMaxLogFileSize = 64;
// The text areas the log's folder and file name are read into, in bytes.
constexpr std::size_t kLogTextArea = 260;

struct PrintLogSettings {
  std::u16string folder;  // "LogFileDirectory"
  DWORD maxSize;          // "MaxLogFileSize"
};

// The Windows folder followed by "\temp\PrintLog".
std::u16string DefaultLogFolder();

// Reads both values, creating the key and writing a missing value's default
// back. A value that does not fit its area (a text of 260 bytes or more with
// its terminator, a number of another size or type) counts as missing for this
// job, and its default is not written over it.
PrintLogSettings ReadPrintLogSettings();

}  // namespace spool
