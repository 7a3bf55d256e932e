// DrvDocumentEvent: the identification values handed to the render library.
#include "ui/host/document_event.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/engine/device_context.h"
#include "settings/device_info_file.h"
#include "ui/host/job_control.h"
#include "ui/host/printer_access.h"

namespace ui {
namespace {

// The render library's private escapes.
constexpr int kEscapeTrackId = 100;
constexpr int kEscapeHeaderPending = 101;
constexpr int kEscapeUserCode = 102;
constexpr int kEscapePerUserIni = 105;
constexpr int kEscapeAuthentication = 110;
constexpr int kEscapeSecureMode = 111;
constexpr int kEscapePrinterFunction = 113;

constexpr DWORD kTrackIdBytes = 20;
// The provider is told of 32 bytes but gets 64, so that a provider that writes
// past what it was told still stays inside the buffer.
constexpr DWORD kProviderDeclared = 32;

using MakeJobTrkFn = LONG(WINAPI*)(DWORD, char*, DWORD*);
using OpenUserCodesFn = LONG(WINAPI*)(DWORD, DWORD, DWORD, HANDLE*);
using GetUserCodeFn = LONG(WINAPI*)(HANDLE, DWORD, DWORD, DWORD, char*, DWORD*);
using CloseUserCodesFn = LONG(WINAPI*)(HANDLE, DWORD);

int Escape(HDC hdc, int escape, const void* in, std::size_t size) {
  return ExtEscape(hdc, escape, static_cast<int>(size), static_cast<LPCSTR>(in), 0, nullptr);
}

std::u16string DriverVersionFolder() {
  BYTE bytes[MAX_PATH * sizeof(WCHAR)] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, bytes, sizeof bytes, &needed)) return {};
  return std::u16string(reinterpret_cast<const WCHAR*>(bytes)) + u"\\3\\";
}

// The job-tracking library's track ID, sent with escape 100.
void SendTrackId(HDC hdc) {
  HMODULE library = LoadLibraryW((DriverVersionFolder() + u"JobTrk.DLL").c_str());
  if (library == nullptr) return;
  auto make = reinterpret_cast<MakeJobTrkFn>(GetProcAddress(library, "MakeJobTrk"));
  char buffer[kTrackIdBytes + 1] = {};
  DWORD size = kTrackIdBytes;
  if (make && make(0, buffer, &size) == 0) {
    Escape(hdc, kEscapeTrackId, buffer, std::min(size, kTrackIdBytes));
  }
  FreeLibrary(library);
}

std::u16string ProviderPath() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\MOBRA\\mobucode\\Providers", 0, KEY_READ,
                    &key) != ERROR_SUCCESS) {
    return {};
  }
  WCHAR path[MAX_PATH] = {};
  DWORD type = 0, size = sizeof path - sizeof(WCHAR);
  LSTATUS rc =
      RegQueryValueExW(key, u"ProviderDLL", nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && type == REG_SZ ? std::u16string(path) : std::u16string();
}

// The user-code provider's code for the current user, sent with escape 102.
void SendUserCode(HDC hdc) {
  std::u16string path = ProviderPath();
  HMODULE library = path.empty() ? nullptr : LoadLibraryW(path.c_str());
  if (library == nullptr) return;
  auto open = reinterpret_cast<OpenUserCodesFn>(GetProcAddress(library, "MUCOpenUCDataA"));
  auto get = reinterpret_cast<GetUserCodeFn>(GetProcAddress(library, "MUCGetClientUserCodeA"));
  auto close = reinterpret_cast<CloseUserCodesFn>(GetProcAddress(library, "MUCCloseUCDataA"));
  HANDLE handle = nullptr;
  if (open && get && close && open(0, 1, 0, &handle) == 0) {
    char buffer[kUserCodeArea] = {};
    DWORD size = kProviderDeclared;
    char area[kUserCodeArea] = {};
    bool got = get(handle, 0, 0, 0, buffer, &size) == 0;
    close(handle, 0);
    if (got && TakeProviderText(buffer, sizeof buffer, size, area)) {
      Escape(hdc, kEscapeUserCode, area, sizeof area);
    }
  }
  FreeLibrary(library);
}

// Escapes 110 and 111 from the printer data, each only when it can be read.
void SendAuthenticationSwitches(HANDLE printer, HDC hdc) {
  DWORD value = 0;
  if (ReadPrinterDword(printer, u"Authentication", &value)) {
    DWORD on = value == 1 ? 1 : 0;
    Escape(hdc, kEscapeAuthentication, &on, sizeof on);
  }
  if (ReadPrinterDword(printer, u"Networkcode", &value)) {
    DWORD on = value == 1 ? 1 : 0;
    Escape(hdc, kEscapeSecureMode, &on, sizeof on);
  }
}

int StartPage(HANDLE printer, HDC hdc) {
  // 0: the job header is written; -1: no device context to hand anything to.
  if (Escape(hdc, kEscapeHeaderPending, nullptr, 0) <= 0) return 0;
  if (settings::IsTerminalServerInstallation()) {
    unsigned char perUser = 1;
    Escape(hdc, kEscapePerUserIni, &perUser, 1);
  }
  SendTrackId(hdc);
  SendUserCode(hdc);
  SendAuthenticationSwitches(printer, hdc);
  return 1;
}

// The authentication step at the start of a document: on a printer that asks
// users to authenticate, the job-control library is told to get the user's
// name now (it asks the user itself when it has none), before the job header
// needs it.
void Authenticate(HANDLE printer, HDC hdc) {
  constexpr DWORD kFunctionAskUser = 0x400000;
  constexpr DWORD kAttributeKind = 4;
  constexpr DWORD kAttributeAsks = 0x100 | 0x200;
  DWORD function = 0;
  if (ExtEscape(hdc, kEscapePrinterFunction, 0, nullptr, sizeof function,
                reinterpret_cast<LPSTR>(&function)) <= 0 ||
      !(function & kFunctionAskUser) || SystemMajorVersion() < 5) {
    return;
  }
  DWORD on = 0;
  if (!ReadPrinterDword(printer, u"Authentication", &on) || on != 1) return;
  std::u16string name = PrinterNameOf(printer, u"");
  std::optional<DWORD> attribute;
  {
    JobControl control(name);
    if (control.SetMode(2)) attribute = control.Attribute(kItemAuthUser, kAttributeKind);
  }
  if (!attribute || !(*attribute & kAttributeAsks)) return;
  JobControl asking(name);
  if (asking.SetMode(3)) asking.AskSize(kItemAuthUser);
}

}  // namespace

bool TakeProviderText(const char* buffer, std::size_t bufferSize, DWORD returned,
                      char area[kUserCodeArea]) {
  if (returned >= kUserCodeArea || returned > bufferSize) return false;
  std::size_t n = std::min<std::size_t>({returned, bufferSize, kUserCodeArea - 1});
  std::memset(area, 0, kUserCodeArea);
  std::memcpy(area, buffer, n);
  return true;
}

}  // namespace ui

int WINAPI DrvDocumentEvent(HANDLE printer, HDC hdc, int event, ULONG, PVOID, ULONG, PVOID) {
  switch (event & 0xFFFF) {
    case DOCUMENTEVENT_CREATEDCPRE:
    case DOCUMENTEVENT_CREATEDCPOST:
      return 1;
    case DOCUMENTEVENT_STARTDOC:
      ui::Authenticate(printer, hdc);
      return ui::StartPage(printer, hdc);
    case DOCUMENTEVENT_STARTPAGE:
      return ui::StartPage(printer, hdc);
    default:
      return 0;
  }
}
