// The maker's job-control library MOBJC64.dll, found in the driver's version
// folder. It keeps users' IDs, codes and authentication values per printer and
// encrypts passwords. It is loaded for each use and unloaded after it; when it is
// missing, every value it would give is left out.
#pragma once

#include <string>

#include "platform/base/types.h"
#include "settings/job_control_interface.h"

namespace render::jobcontrol {

using namespace settings::jobcontrol;

// The library's file: the printer driver directory, "\3\", "MOBJC64.dll".
std::u16string JobControlLibraryPath();

}  // namespace render::jobcontrol
