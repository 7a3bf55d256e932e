// The 2,648-byte print-log block that the render library hands the spool filter
// at the end of a logged job: what it knows about the job (document, pages,
// copies, paper, user, colour, track ID). The spool filter and the log files
// read it by these offsets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/core/device_context.h"

namespace render::jobcontrol {

namespace logblock {
constexpr std::uint32_t kMagic = 0x4C6F6700;
constexpr std::size_t kLogFileName = 4;  // UTF-16, 514 bytes
constexpr std::size_t kLogFileNameBytes = 514;
constexpr std::size_t kDocumentName = 518;  // UTF-16, 512 bytes
constexpr std::size_t kJobTime = 1030;      // 8 x u16
constexpr std::size_t kDriverName = 1046;   // UTF-16, 514 bytes
constexpr std::size_t kDeviceName = 1560;   // UTF-16, 64 bytes
constexpr std::size_t kPaperText = 2074;    // 8-bit, 34 bytes
constexpr std::size_t kPaperTextBytes = 34;
constexpr std::size_t kPages = 2108;
constexpr std::size_t kCopies = 2112;
constexpr std::size_t kSheets = 2116;
constexpr std::size_t kPaperCounters = 2120;  // 32 x u32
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
constexpr std::size_t kNoPageContent = 2328;
constexpr std::size_t kWord2372 = 2372;
constexpr std::size_t kLogFlags = 2376;
constexpr std::size_t kWord2380 = 2380;
constexpr std::size_t kAuthUser = 2388;  // UTF-16, 260 bytes
constexpr std::size_t kAuthUserBytes = 260;

// The counter of custom sizes, and of names the paper-size list lacks.
constexpr int kCustomSizeCounter = 22;
constexpr int kUnlistedCounter = 0;

// Log flags by the model mask.
constexpr unsigned char kFlagExtended = 0x3;
constexpr unsigned char kFlagCleanName = 0x4;
constexpr unsigned char kFlagAuthUser = 0x8;
}  // namespace logblock

// Fills `block` (kLogBlockSize bytes, zero-filled here); false when `size` is
// too small, and then none is sent.
bool BuildPrintLogBlock(const DeviceContext& dc, unsigned char* block, std::size_t size);

// The paper name of the job as the log counts it: `dmFormName` on paper link,
// else `youshi`; "Unknown" for custom sizes.
std::u16string LogPaperName(const DeviceContext& dc);

// The paper source code of the log: the tray of the InputSlot option with the
// job's default source, through the short or the full tray list; 0 without a
// match.
std::uint32_t LogPaperSource(const DeviceContext& dc);

// The colour code of the log (1, 15, 256 or 257).
std::uint32_t LogColourCode(const DeviceContext& dc);

}  // namespace render::jobcontrol
