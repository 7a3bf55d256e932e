// The UI state: one per open sheet and one per dialog-less call, on a private
// heap that is destroyed as a whole when the sheet closes or the call ends.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "settings/description.h"
#include "settings/settings_record.h"
#include "settings/stamp_definition.h"
#include "settings/sticky_data.h"
#include "ui/host/device_info_store.h"

namespace ui {

// State flags.
constexpr std::uint32_t kStateTerminalServer = 0x1;
constexpr std::uint32_t kStateAuthentication = 0x8;
constexpr std::uint32_t kStateNetworkcode = 0x10;
constexpr std::uint32_t kStateComponentRuntime = 0x100;

struct UiState {
  UiState* self;  // the first and the last member point at the state itself
  HANDLE heap;
  HANDLE printer;
  void* description;
  WCHAR driverName[MAX_PATH];
  settings::SettingsRecord working;
  DEVMODEW* output;  // the caller's output record
  settings::SettingsRecord opening;
  std::uint32_t flags;
  bool mayChange;
  bool userDefault;
  bool applied;
  DWORD majorVersion;
  int fold;  // models 37 and 8: 2 with an installed "Fold", else 1; 0 for others
  unsigned char sticky[settings::kStickySize];
  // Terminal-server installation: what the user's copy of the install keys
  // said (PerUserCopy), -1 elsewhere.
  int perUserCopy;
  // The job-binder request and the last saved-settings file, as the pages show
  // them.
  WCHAR jobMergeFile[MAX_PATH];
  WCHAR jobMergePath[MAX_PATH];
  // "QBXSEND", "QBXSEND_RESET" (back to normal printing after one job) and
  // "JobMergeLastFile", the name the user last entered.
  bool jobMergeSend;
  bool jobMergeReturn;
  WCHAR jobMergeLastFile[MAX_PATH];
  WCHAR saveReadFile[MAX_PATH];
  WCHAR saveReadPath[MAX_PATH];
  // The settings files saved or recalled while the sheet is open, oldest
  // first.
  WCHAR recentFiles[5][MAX_PATH];
  std::size_t recentFileCount;
  // The open sheet: the host's callback and handle, the caller's header (a
  // DOCUMENTPROPERTYHEADER or DEVICEPROPERTYHEADER), the caller's input record
  // and output room, and whether the printer sheet shows the user-code page.
  PFNCOMPROPSHEET comPropSheet;
  HANDLE comPropSheetHandle;
  const void* header;
  const DEVMODEW* input;
  DWORD outputSize;
  DWORD mode;
  bool userCodePage;
  // The user ID as the Initial settings page edits it.
  WCHAR userIdText[18];
  // The printer's stamps (PrinterFunction 0x10000), read when the document
  // sheet opens and written back when it ends applied.
  settings::StampDefinition stamps[settings::kStampNumbers];
  int stampCount;
  bool stampsRead;
  // The login user name and password of user authentication (PrinterFunction
  // 0x200000), handed to the job-control library when the Basic page applies.
  WCHAR authUser[129];
  WCHAR authPassword[129];
  // The device information as the pages show and change it: whether the sheet
  // read it from the store, and whether the option configuration changed it.
  DeviceInfo deviceInfo;
  bool deviceInfoRead;
  bool deviceInfoChanged;
  // The custom sizes "USER1" to "USER10" (PrinterFunction 0x40000): as the
  // Initial settings page edits them, and as the last apply left them.
  std::vector<UserSize> customSizes;
  std::vector<UserSize> savedCustomSizes;
  UiState* selfAgain;
};

// Builds the state for a printer around the caller's record (or none): the
// description from the cache, the defaults, the printer's stored record as far
// as it belongs to this version, the caller's record, the paper check and the
// form, the printer-sticky record. A printer whose stored version is stale is
// initialised on the way. Null when the description, the memory or the sticky
// record cannot be had.
UiState* BuildUiState(HANDLE printer, const DEVMODEW* caller);
// Releases the description and destroys the heap (null: nothing).
void FreeUiState(UiState* state);
// Whether both self references hold.
bool IsUiState(const UiState* state);

inline settings::Description DescriptionOf(const UiState& s) {
  return settings::Description(s.description);
}

}  // namespace ui
