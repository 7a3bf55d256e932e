// Whole files of bytes for the qx commands: read at once, and written through
// a temporary beside the target so that a failed write leaves the old file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qx {

// False, with "cannot read FILE", when the file cannot be opened.
bool ReadByteFile(const std::string& file, std::vector<unsigned char>* bytes, std::string* error);
// False, with "cannot write FILE", when the bytes cannot all be written.
bool WriteByteFile(const std::string& file, const void* bytes, std::size_t size,
                   std::string* error);

}  // namespace qx
