// The settings UI library's per-process state.
#include "ui/host/host_state.h"

#include <atomic>

namespace ui {
namespace {

// Deleted when the library is unloaded (or the process ends), so that loading
// and unloading the library again and again leaves nothing behind.
struct Lock {
  CRITICAL_SECTION section;
  Lock() { InitializeCriticalSection(&section); }
  ~Lock() { DeleteCriticalSection(&section); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
};

std::atomic<HMODULE> libraryModule{nullptr};

}  // namespace

CRITICAL_SECTION& DescriptionLock() {
  // Made on first use, so that calls before the loader's attach still find it.
  static Lock lock;
  return lock.section;
}

HMODULE LibraryModule() { return libraryModule.load(); }
void SetLibraryModule(HMODULE module) { libraryModule.store(module); }

}  // namespace ui
