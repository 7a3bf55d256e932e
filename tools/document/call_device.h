// The document reader's drawing device: MuPDF runs a page into it, and it
// appends the engine calls that draw the same marks to a job.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
}

#include "tools/jobscript/job_calls.h"

namespace document {

// A device that appends the page's drawing to `job`, clipped to the device
// area of `width` x `height` pixels; each call's origin line is `page`.
fz_device* NewCallDevice(fz_context* ctx, jobscript::Job& job, LONG width, LONG height, int page);

}  // namespace document
