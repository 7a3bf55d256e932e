// The print log record of a job: the render library's log block, with what the
// spooler knows about the job and the printer, handed to the driver-log library
// "mdrvlg64.dll" to be formatted and appended to the log file.
#pragma once

#include "settings/print_log_layout.h"

#include "spool/spool_context.h"

namespace spool {

namespace logblock = settings::logblock;

// Log flags of the block.
constexpr unsigned char kLogFlagsExtended = logblock::kFlagExtended;
constexpr unsigned char kLogFlagCleanName = logblock::kFlagCleanName;
constexpr unsigned char kLogFlagAuthUser = logblock::kFlagAuthUser;

// The name of the log library, loaded for each record.
constexpr const char16_t* kLogLibrary = u"mdrvlg64.dll";

// Whether the job's log block arrived (its first word is the block's magic).
bool HasLogBlock(const SpoolContext& c);

// Writes the job's record: extended when the block's log flags have 0x1 or
// 0x2, else basic. Any missing piece (library, function, printer information,
// memory) writes no record; false then.
bool WritePrintLogRecord(const SpoolContext& c);

}  // namespace spool
