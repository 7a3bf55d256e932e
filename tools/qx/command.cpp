// What every qx command shares.
#include "tools/qx/command.h"

#include <cstdio>

namespace qx {

int Fail(const std::string& message) {
  std::fprintf(stderr, "qx: %s\n", message.c_str());
  return kExitFailure;
}

}  // namespace qx
