// The 2,648-byte print-log block: the render library writes it at the end of a
// logged job and hands it to the spool filter in band; the filter reads it to
// fill the print log record. Both read and write it by these offsets alone.
#pragma once

#include <cstddef>
#include <cstdint>

namespace settings::logblock {

constexpr std::size_t kSize = 2648;
constexpr std::uint32_t kMagic = 0x4C6F6700;  // word 0: a block was written
constexpr std::size_t kLogFileName = 4;       // UTF-16, 257 characters
constexpr std::size_t kLogFileNameChars = 257;
constexpr std::size_t kLogFileNameBytes = 514;
constexpr std::size_t kDocumentName = 518;  // UTF-16, 256 characters
constexpr std::size_t kDocumentNameChars = 256;
constexpr std::size_t kJobTime = 1030;     // 8 x u16, as SYSTEMTIME
constexpr std::size_t kDriverName = 1046;  // UTF-16, 257 characters
constexpr std::size_t kDriverNameChars = 257;
constexpr std::size_t kDeviceName = 1560;  // UTF-16, 32 characters
constexpr std::size_t kDeviceNameChars = 32;
constexpr std::size_t kPaperText = 2074;  // 8-bit, 34 bytes
constexpr std::size_t kPaperTextBytes = 34;
constexpr std::size_t kPages = 2108;
constexpr std::size_t kCopies = 2112;
constexpr std::size_t kSheets = 2116;
constexpr std::size_t kPaperCounters = 2120;  // 32 x u32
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
constexpr std::size_t kAuthUserBytes = 260;

// The paper-size counter of custom sizes, and of names the paper-size list lacks.
constexpr int kCustomSizeCounter = 22;
constexpr int kUnlistedCounter = 0;

// The log flags (the byte at kLogFlags), by the model's mask: the extended
// record, the cleaned document name, the authentication user.
constexpr unsigned char kFlagExtended = 0x3;
constexpr unsigned char kFlagCleanName = 0x4;
constexpr unsigned char kFlagAuthUser = 0x8;

}  // namespace settings::logblock
