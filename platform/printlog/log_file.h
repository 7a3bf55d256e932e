// The log file: lines appended in the log folder through the file namespace,
// the file kept under its size limit by moving the full file aside.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace printlog {

// The default size limit, in kilobytes.
constexpr DWORD kDefaultMaxSizeKb = 64;

// The name the full file is moved to: "<file>.old".
std::u16string OlderGeneration(std::u16string_view path);

// Appends `line` to `fileName` in `folder` (made with its parents when
// missing). A new file gets the header line first. When the file holds more
// than the header and the line would take it past `maxBytes`, the file is first
// moved to its older generation (replacing it) and a new one begun. `fileName`
// must be a bare name (no folder, not "." or ".."): ERROR_INVALID_NAME
// otherwise. False with the file function's last error when a step fails.
bool AppendLine(std::u16string_view folder, std::u16string_view fileName, std::size_t maxBytes,
                std::string_view line);

}  // namespace printlog
