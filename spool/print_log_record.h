// The print log record of a job: the render library's log block, with what the
// spooler knows about the job and the printer, handed to the driver-log library
// "mdrvlg64.dll" to be formatted and appended to the log file.
#pragma once

#include "spool/spool_context.h"

namespace spool {

// Log block offsets the filter reads.
namespace logblock {
constexpr std::size_t kLogFileName = 4;  // UTF-16, 257 characters
constexpr std::size_t kLogFileNameChars = 257;
constexpr std::size_t kDocumentName = 518;  // UTF-16, 256 characters
constexpr std::size_t kDocumentNameChars = 256;
constexpr std::size_t kJobTime = 1030;
constexpr std::size_t kDriverName = 1046;  // UTF-16, 257 characters
constexpr std::size_t kDriverNameChars = 257;
constexpr std::size_t kDeviceName = 1560;  // UTF-16, 32 characters
constexpr std::size_t kDeviceNameChars = 32;
constexpr std::size_t kPaperText = 2074;  // 8-bit, 34 bytes
constexpr std::size_t kPaperTextBytes = 34;
constexpr std::size_t kPages = 2108;
constexpr std::size_t kCopies = 2112;
constexpr std::size_t kSheets = 2116;
constexpr std::size_t kPaperCounters = 2120;
constexpr std::size_t kReserved = 2248;
constexpr std::size_t kPrintMode = 2264;
constexpr std::size_t kColourCode = 2268;
constexpr std::size_t kUserId = 2272;  // 8-bit, 9 bytes
constexpr std::size_t kUserIdBytes = 9;
constexpr std::size_t kUserCode = 2281;  // 8-bit, 10 bytes
constexpr std::size_t kUserCodeBytes = 10;
constexpr std::size_t kPaperSource = 2292;
constexpr std::size_t kPaperKind = 2296;
constexpr std::size_t kTrackId = 2300;  // 8-bit, 24 bytes
constexpr std::size_t kTrackIdBytes = 24;
constexpr std::size_t kWord2324 = 2324;
constexpr std::size_t kNoPageContent = 2328;
constexpr std::size_t kWord2332 = 2332;
constexpr std::size_t kText2336 = 2336;  // 8-bit, 36 bytes
constexpr std::size_t kText2336Bytes = 36;
constexpr std::size_t kWord2372 = 2372;
constexpr std::size_t kLogFlags = 2376;
constexpr std::size_t kWord2380 = 2380;
constexpr std::size_t kWord2384 = 2384;
constexpr std::size_t kAuthUser = 2388;  // UTF-16, 130 characters
constexpr std::size_t kAuthUserChars = 130;
}  // namespace logblock

// Log flags of the block.
constexpr unsigned char kLogFlagsExtended = 0x3;
constexpr unsigned char kLogFlagCleanName = 0x4;
constexpr unsigned char kLogFlagAuthUser = 0x8;

// The name of the log library, loaded for each record.
constexpr const char16_t* kLogLibrary = u"mdrvlg64.dll";

// Whether the job's log block arrived (its first word is the block's magic).
bool HasLogBlock(const SpoolContext& c);

// Writes the job's record: extended when the block's log flags have 0x1 or
// 0x2, else basic. Any missing piece (library, function, printer information,
// memory) writes no record; false then.
bool WritePrintLogRecord(const SpoolContext& c);

}  // namespace spool
