// Whole files of bytes.
#include "tools/qx/byte_files.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace qx {

bool ReadByteFile(const std::string& file, std::vector<unsigned char>* bytes, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = "cannot read " + file;
    return false;
  }
  // Reads every byte, with no newline translation because the stream is binary. An empty file
  // gives an empty vector and true.
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteByteFile(const std::string& file, const void* bytes, std::size_t size,
                   std::string* error) {
  std::string temporary = file + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    if (!out) {
      *error = "cannot write " + file;
      // A failed write removes the partial temporary so no ".part" file is left behind.
      std::remove(temporary.c_str());
      return false;
    }
  }
  // The inner scope has already closed the stream, so the temporary is complete on disk before it
  // is renamed.
  if (std::rename(temporary.c_str(), file.c_str()) != 0) {
    *error = "cannot write " + file;
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace qx
