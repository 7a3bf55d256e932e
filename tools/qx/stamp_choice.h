// Stamps a job prints: the driver draws the stamp the settings select from the
// printer's stamp file, where the settings UI saves the stamps it showed.
#pragma once

#include <string>

namespace qx {

// Saves stamp `number` (0-15) of the printer `printer` (empty: the default
// printer) into its stamp file when the file does not hold it yet, as the
// settings UI does, so that jobs selecting it print it. False with `error`.
bool KeepStampForJobs(const std::string& printer, int number, std::string* error);

}  // namespace qx
