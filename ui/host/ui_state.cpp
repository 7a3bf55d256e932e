// Building and releasing the UI state.
#include "ui/host/ui_state.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "settings/device_info_file.h"
#include "settings/features.h"
#include "settings/model_table.h"
#include "settings/paper.h"
#include "settings/paper_geometry.h"
#include "settings/settings_defaults.h"
#include "ui/host/description_holder.h"
#include "ui/host/host_state.h"
#include "ui/host/install_keys.h"
#include "ui/host/printer_access.h"
#include "ui/host/printer_event.h"
#include "ui/host/upgrade_printer.h"
#include "ui/host/user_code.h"

namespace ui {
namespace {

// HeapCreate with a maximum of 0 makes a growable heap, so these 8 KiB are only its starting
// commitment.
constexpr SIZE_T kInitialHeap = 8 * 1024;
constexpr DWORD kVersionChars = 20;

// "Version" as the printer data holds it, at most 20 characters; empty when it
// cannot be read.
std::u16string StoredVersion(HANDLE printer) {
  // Room for 20 UTF-16 characters (40 bytes); a longer stored value makes the call fail, and the
  // function returns an empty text.
  BYTE bytes[kVersionChars * sizeof(WCHAR)] = {};
  DWORD type = 0, needed = 0;
  DWORD rc = GetPrinterDataW(printer, u"Version", &type, bytes, sizeof bytes, &needed);
  if (rc != ERROR_SUCCESS) return {};
  std::u16string text;
  // Decodes little-endian byte pairs up to the bytes returned and stops at the first zero; a
  // trailing odd byte is ignored. For "Version 2.07" needed is 26, so 12 characters are taken and
  // the loop ends at the terminator.
  for (DWORD i = 0; i + 1 < needed && i + 1 < sizeof bytes; i += 2) {
    char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (c == 0) break;
    text += c;
  }
  return text;
}

// Step 4: the printer's stored record counts only when it was written for this
// version (or the printer belongs to a server, which keeps it current); a local
// printer with a stale version is initialised.
void MergeStored(UiState& s, const PRINTER_INFO_2W* info, const settings::Description& d) {
  std::u16string version = info ? StoredVersion(s.printer) : std::u16string();
  // A non-empty server name marks a printer that belongs to a server.
  bool remote = info && info->pServerName && info->pServerName[0];
  bool current = version == kDriverVersionText;
  const DEVMODEW* stored = info ? info->pDevMode : nullptr;
  // The stored record is taken only when its driver-extra size matches the working record's, and
  // only when it is current or remote; any other case falls through to the merge below.
  if (stored && stored->dmDriverExtra == s.working.pub.dmDriverExtra && (current || remote)) {
    (void)settings::MergeRecord(s.working, stored, d);
    return;
  }
  (void)settings::MergeRecord(s.working, &s.working.pub, d);
  // Only a local printer that has a stored record with a different version is initialised. The
  // name is copied so that DrvPrinterEvent receives a modifiable buffer.
  if (stored && !current && !remote && info->pPrinterName) {
    std::u16string name = info->pPrinterName;
    DrvPrinterEvent(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0);
  }
}

// Step 8: the stored user code (PrinterFunction 0x4) and user ID (0x2).
void ReadIdentification(UiState& s, const PRINTER_INFO_2W* info, const settings::Description& d) {
  constexpr std::uint32_t kFunctionUserId = 0x2;
  constexpr std::uint32_t kFunctionUserCode = 0x4;
  std::uint32_t function = d.PrinterFunction();
  if (!(function & (kFunctionUserId | kFunctionUserCode))) return;
  // The last member is true when the printer information is missing or names no server, which is
  // the opposite of the remote test in MergeStored.
  UserCodeTarget target{s.printer,
                        info && info->pPrinterName ? info->pPrinterName : std::u16string(),
                        function, !info || !info->pServerName || !info->pServerName[0]};
  if (function & kFunctionUserCode) ReadUserCodeValues(target, s.working);
  if (function & kFunctionUserId) ReadUserId(target, s.working);
}

void ReadKey(const std::u16string& file, const std::u16string& section, const char16_t* key,
             WCHAR (&value)[MAX_PATH]) {
  // An empty default: a missing key leaves an empty text in the MAX_PATH-character field.
  GetPrivateProfileStringW(section.c_str(), key, u"", value, MAX_PATH, file.c_str());
}

// Step 13: the job-binder request (PrinterFunction 0x1) and the last
// saved-settings file of the printer's section.
void ReadFileKeys(UiState& s, const PRINTER_INFO_2W* info, const settings::Description& d) {
  constexpr std::uint32_t kFunctionJobBinder = 0x1;
  // The section is the printer's name; without it, the device name is used, read through at most
  // 32 characters.
  std::u16string section = info && info->pPrinterName
                               ? std::u16string(info->pPrinterName)
                               : std::u16string(platform::WideView(s.working.pub.dmDeviceName, 32));
  std::u16string file = settings::DeviceInfoFilePath(false);
  if (d.PrinterFunction() & kFunctionJobBinder) {
    ReadKey(file, section, u"JobMergeFile", s.jobMergeFile);
    ReadKey(file, section, u"JobMergePath", s.jobMergePath);
    ReadKey(file, section, u"JobMergeLastFile", s.jobMergeLastFile);
    // A missing "QBXSEND" sends nothing; a missing "QBXSEND_RESET" returns to
    // normal printing after one job.
    s.jobMergeSend = GetPrivateProfileIntW(section.c_str(), u"QBXSEND", 0, file.c_str()) == 1;
    s.jobMergeReturn =
        GetPrivateProfileIntW(section.c_str(), u"QBXSEND_RESET", 1, file.c_str()) == 1;
  }
  // The saved-settings keys are read for every printer, whatever its PrinterFunction.
  ReadKey(file, section, u"SaveReadFile", s.saveReadFile);
  ReadKey(file, section, u"SaveReadPath", s.saveReadPath);
}

bool ReadSticky(UiState& s, const settings::Description& d) {
  settings::StickyRecord r = settings::ReadStickyRecord(s.printer, d);
  if (r.data == nullptr) return false;
  // Exactly kStickySize bytes are copied. The version and size words are then overwritten in the
  // copy, so the state always holds the current form, as the test's 1024 and 108 show. The
  // returned block is freed with GlobalFree afterwards.
  std::memcpy(s.sticky, r.data, settings::kStickySize);
  settings::SetU16(s.sticky, settings::sticky::kVersion, settings::kStickyVersion);
  settings::SetU16(s.sticky, settings::sticky::kSize, settings::kStickySize);
  GlobalFree(r.data);
  return true;
}

int FoldFlag(const UiState& s, const settings::Description& d) {
  int model = settings::ModelFromNickName(d.NickName());
  if (model != 37 && model != 8) return 0;
  // The option count bounds the search for the installed "Fold" option.
  std::uint32_t count = settings::GetU32(s.working.priv, settings::priv::kOptionCount);
  return settings::IsInstalled(s.working.priv, count, u"Fold") ? 2 : 1;
}

// Fill runs in a fixed order: defaults, then the stored record, then the caller's record, then the
// checks and derived values that read the merged result. A failed merge of the caller's record, or
// a missing sticky record, makes the whole build fail.
bool Fill(UiState& s, const DEVMODEW* caller) {
  settings::Description d = DescriptionOf(s);
  std::vector<BYTE> infoBytes = ReadPrinterInfo2(s.printer);
  const PRINTER_INFO_2W* info = AsPrinterInfo2(infoBytes);
  if (info && info->pDriverName) {
    // The copy stops at MAX_PATH - 1 characters, so the zeroed driverName array always keeps a
    // terminator.
    std::u16string_view name = platform::WideView(info->pDriverName, MAX_PATH - 1);
    std::copy(name.begin(), name.end(), s.driverName);
  }
  // A null driver name is passed when the printer information gave none.
  settings::SetDefaults(s.working, s.driverName[0] ? s.driverName : nullptr, d);
  MergeStored(s, info, d);
  if (!settings::MergeRecord(s.working, caller, d)) return false;
  // -1 stays unless this is a terminal-server installation with a known printer name.
  s.perUserCopy = -1;
  if (settings::IsTerminalServerInstallation() && info && info->pPrinterName) {
    s.perUserCopy = static_cast<int>(RefreshPerUserInstallKeys(
        SystemIniFile(), settings::DeviceInfoFilePath(true), info->pPrinterName));
  }
  settings::CheckPaper(s.working, d);
  ReadIdentification(s, info, d);
  std::uint16_t options = settings::GetU16(s.working.priv, settings::priv::kPrintOptions);
  // The NT-system option is set on system major version 5 or later and cleared below it, whatever
  // the merged record said.
  options =
      s.majorVersion >= 5 ? options | settings::kOptNtSystem : options & ~settings::kOptNtSystem;
  settings::SetU16(s.working.priv, settings::priv::kPrintOptions, options);
  (void)settings::BuildPaperForm(s.working, d);
  s.fold = FoldFlag(s, d);
  if (!ReadSticky(s, d)) return false;
  ReadFileKeys(s, info, d);
  // The state starts unapplied and with no state flags.
  s.applied = false;
  s.flags = 0;
  return true;
}

}  // namespace

// The lock holder keeps the lock from here to every return, including the failure returns.
UiState* BuildUiState(HANDLE printer, const DEVMODEW* caller) {
  // Held throughout; printer initialisation on the way takes it again.
  DescriptionLockHolder lock;
  HANDLE heap = HeapCreate(0, kInitialHeap, 0);
  if (heap == nullptr) return nullptr;
  // The memory is zeroed first, then the state is value-initialised in place; FreeUiState later
  // destroys it and the heap together.
  void* memory = HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(UiState));
  if (memory == nullptr) {
    HeapDestroy(heap);
    return nullptr;
  }
  auto* s = new (memory) UiState{};
  // These two self references are what IsUiState checks.
  s->self = s->selfAgain = s;
  s->heap = heap;
  s->printer = printer;
  s->majorVersion = SystemMajorVersion();
  s->description = AcquireDescription(printer, true);
  if (s->description == nullptr) {
    // Before the description is held, destroying the heap is all the cleanup needed. After it is
    // held, failures go through FreeUiState, which also releases the description.
    HeapDestroy(heap);
    return nullptr;
  }
  if (!Fill(*s, caller)) {
    FreeUiState(s);
    return nullptr;
  }
  return s;
}

void FreeUiState(UiState* state) {
  if (state == nullptr) return;
  ReleaseDescription(state->description);
  // The heap handle is copied first because the state itself lives in that heap.
  HANDLE heap = state->heap;
  // The lists of the state own memory outside its heap.
  state->~UiState();
  HeapDestroy(heap);
}

bool IsUiState(const UiState* state) {
  // A null pointer, or a break in either self reference, makes the check fail.
  return state && state->self == state && state->selfAgain == state;
}

}  // namespace ui
