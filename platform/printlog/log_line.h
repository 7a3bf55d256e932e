// One print-log record as a line of the log file: tab-separated fields in a
// fixed order, the first line of a file naming them. Written by the log
// library, read back by `qx log`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/printlog/printlog.h"

namespace printlog {

// The fields of a line, in order; the header line is these names.
// clang-format off
constexpr const char* kLogFields[] = {
    "record",      "date",        "time",          "computerName", "userName",
    "printerName", "portName",    "driverName",    "deviceName",   "documentName",
    "paperText",   "pages",       "copies",        "sheets",       "paperCounters",
    "printMode",   "colourCode",  "userId",        "userCode",     "paperSource",
    "paperKind",   "trackId",     "noPageContent", "authUserName",
};
// clang-format on
constexpr std::size_t kLogFieldCount = std::size(kLogFields);

// The line of the field names, with its end of line.
std::string HeaderLine();

// The record as a line with its end of line ("\r\n"), or empty when the kind and
// version do not go together or the record is not one. Texts are taken up to
// their terminator within their area; control bytes become blanks so that a
// field never splits.
std::string FormatLine(DWORD kind, DWORD version, const MDRVLOG_RECORD& record);

// The fields of one line (its end of line removed); a line with fewer fields
// gives the ones it has.
std::vector<std::string> SplitLine(std::string_view line);

}  // namespace printlog
