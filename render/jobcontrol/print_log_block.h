// The 2,648-byte print-log block that the render library hands the spool filter
// at the end of a logged job: what it knows about the job (document, pages,
// copies, paper, user, colour, track ID). The spool filter and the log files
// read it by these offsets.
#pragma once

#include "settings/print_log_layout.h"

#include <cstddef>
#include <cstdint>

#include "render/core/device_context.h"

namespace render::jobcontrol {

namespace logblock = settings::logblock;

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
