// DrvPrinterEvent: printer initialisation, a new connection and a cache refresh.
#include "ui/host/printer_event.h"

#include <string>
#include <vector>

#include "platform/modules/version.h"
#include "settings/description_cache.h"
#include "settings/device_info_file.h"
#include "settings/features.h"
#include "ui/host/description_holder.h"
#include "ui/host/host_state.h"
#include "ui/host/install_keys.h"
#include "ui/host/printer_access.h"
#include "ui/host/sibling_files.h"
#include "ui/host/upgrade_printer.h"
#include "ui/host/user_code.h"

namespace ui {
namespace {

using settings::Description;

// PrinterFunction bits the events look at.
constexpr std::uint32_t kFunctionJobBinder = 0x1;
constexpr std::uint32_t kFunctionUserId = 0x2;
constexpr std::uint32_t kFunctionUserCode = 0x4;
constexpr std::uint32_t kFunctionDeviceExchange = 0x8;
constexpr std::uint32_t kFunctionJobTracking = 0x40;
constexpr std::uint32_t kFunctionPrintLog = 0x80;
constexpr std::uint32_t kFunctionJobControl = 0x400;
constexpr std::uint32_t kFunctionAuthentication = 0x200000;
constexpr std::uint32_t kFunctionGenericDevice = 0x1000000;

// Access asked for when a new connection is opened; the cache refresh instead tries a falling
// series of rights.
constexpr ACCESS_MASK kConnectionAccess = SERVER_ALL_ACCESS;
// Longest nickname, in characters, used as a device-information section name when the printer has
// no name.
constexpr std::size_t kNickNameChars = 128;
// Longest model name, in characters, used as a section of mobdb.ini.
constexpr std::size_t kModelNameChars = 256;

// Failures are ignored; a null value deletes the key from the section instead of writing it.
void WriteKey(const std::u16string& file, const std::u16string& section, const char16_t* key,
              const char16_t* value) {
  WritePrivateProfileStringW(section.c_str(), key, value, file.c_str());
}

// Matches the description's LanguageLevel against each listed number; an empty list gives false.
// For example, LanguageLevel 103 with {103, 104} gives true.
bool IsModel(const Description& d, std::initializer_list<std::uint32_t> models) {
  for (std::uint32_t m : models) {
    if (d.LanguageLevel() == m) return true;
  }
  return false;
}

// "FileVersion" of a file's version resource (Japanese, Unicode block); empty
// when it cannot be read.
std::u16string FileVersionOf(const std::u16string& path) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  // A size of 0 means the file is missing or has no version resource.
  if (size == 0) return {};
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(path.c_str(), handle, size, block.data())) return {};
  void* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), u"\\StringFileInfo\\041104b0\\FileVersion", &text, &length) ||
      text == nullptr) {
    return {};
  }
  return std::u16string(platform::WideView(static_cast<const WCHAR*>(text), length));
}

// Gets the spooler's driver folder for the local server and appends the "3" subfolder. A path
// longer than MAX_PATH characters makes the call fail, and the result is then empty.
std::u16string DriverVersionFolder() {
  BYTE bytes[MAX_PATH * sizeof(WCHAR)] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, bytes, sizeof bytes, &needed)) return {};
  return std::u16string(reinterpret_cast<const WCHAR*>(bytes)) + u"\\3\\";
}

// The device-information library's entries in its own INI file, and a fresh
// start for the printer's device exchange.
void WriteDeviceDatabaseEntries(const Description& d, const std::u16string& printerName) {
  bool ownFolder = IsModel(d, {103, 104});
  // A bare name sends the profile functions to the Windows folder.
  std::u16string file = ownFolder ? u"mobdb.ini" : SystemFolder() + u"\\mobdb.ini";
  // With PrinterFunction 0x1000000 every model shares one fixed section; otherwise each model
  // writes under its own BidiModelName.
  std::u16string section = (d.PrinterFunction() & kFunctionGenericDevice)
                               ? std::u16string(u"KXGL2 GenDrv")
                               : settings::AnsiToWide(d.BidiModelName());
  if (section.size() > kModelNameChars) section.resize(kModelNameChars);
  // Models 8, 9, 38, 46 and 47 load mobres32.dll, models 103 and 104 load MFMobres.DLL, and all
  // others load MFMobr64.DLL; KX-M095, for example, gets MFMobr64.DLL.
  const char16_t* library = IsModel(d, {8, 9, 38, 46, 47}) ? u"mobres32.dll"
                            : ownFolder                    ? u"MFMobres.DLL"
                                                           : u"MFMobr64.DLL";
  WriteKey(file, section, u"LoadDLL", library);
  WriteKey(file, section, u"ResDLL", settings::AnsiToWide(d.BidiDLLName()).c_str());
  // Empty when the library is not in the driver folder, so the key is written with an empty value.
  WriteKey(file, section, u"Version", FileVersionOf(DriverVersionFolder() + library).c_str());
  // Deleting BidiHistoryData from the printer's section makes the device exchange start with no
  // history.
  WriteKey(SystemIniFile(), printerName, u"BidiHistoryData", nullptr);
}

void AllowEveryone(const std::u16string& path) {
  // A present but null DACL grants every access to everyone; each failure is ignored.
  SECURITY_DESCRIPTOR sd{};
  if (InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) &&
      SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE)) {
    SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, &sd);
  }
}

// qxw4gl.ini (and the job-binder folder) must be writable by every user: jobs
// of all users write their keys there. Failures are ignored.
void OpenToEveryone(const Description& d) {
  std::u16string ini = SystemIniFile();
  // Only a missing file is created; CREATE_NEW fails rather than truncate a file that appeared
  // meanwhile, and the handle is closed at once, leaving an empty file.
  if (GetFileAttributesW(ini.c_str()) == INVALID_FILE_ATTRIBUTES) {
    HANDLE file = CreateFileW(ini.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  AllowEveryone(ini);
  if (d.PrinterFunction() & kFunctionJobBinder) {
    // CreateDirectoryW makes one level only, so temp is created before QBX-W; an existing folder
    // makes the call fail, and that failure is ignored.
    std::u16string temp = WindowsFolder() + u"\\temp";
    CreateDirectoryW(temp.c_str(), nullptr);
    std::u16string folder = temp + u"\\QBX-W";
    CreateDirectoryW(folder.c_str(), nullptr);
    AllowEveryone(folder);
  }
}

// The keys every printer of these functions starts with in its section.
void WriteFirstRunKeys(const Description& d, const std::u16string& printerName) {
  std::u16string ini = SystemIniFile();
  if (d.PrinterFunction() & kFunctionUserId) WriteKey(ini, printerName, u"CSUSER", u"");
  if (d.PrinterFunction() & kFunctionJobBinder) {
    WriteKey(ini, printerName, u"QBXSEND", u"0");
    WriteKey(ini, printerName, u"QBXSEND_RESET", u"1");
  }
}

// Steps 1 to 3 of a new connection: the siblings.
void CopyConnectionSiblings(const Description& d, const std::u16string& printerName) {
  // Entries for the device-information library are written before the siblings are copied; the
  // connection occasion may select other device-exchange siblings than initialisation does.
  std::uint32_t function = d.PrinterFunction();
  if (function & kFunctionDeviceExchange) WriteDeviceDatabaseEntries(d, printerName);
  CopyDeviceExchangeSiblings(d, SiblingOccasion::kConnection);
  if (function & kFunctionJobTracking) CopySiblingFile(u"JobTrk.dll");
  if (function & kFunctionPrintLog) CopySiblingFile(u"MDRVLOG.DLL");
  CopyCommonSiblings(d);
}

void SetUpInitialised(HANDLE printer, const Description& d, const std::u16string& printerName) {
  std::uint32_t function = d.PrinterFunction();
  if (function & (kFunctionJobBinder | kFunctionPrintLog)) {
    // The spool filter that writes the job-binder file and the print log.
    WritePrinterText(printer, u"SPLUserModePrinterDriver", u"QX48UM64.DLL");
  }
  if (function & kFunctionPrintLog) {
    WritePrinterText(printer, u"LogFileName", u"QX48GL64.LOG");
    WritePrinterDword(printer, u"Logging", 1);
  }
  CopyDeviceExchangeSiblings(d, SiblingOccasion::kInitialise);
  if (function & kFunctionJobTracking) CopySiblingFile(u"JobTrk.dll");
  if (function & kFunctionPrintLog) CopySiblingFile(u"MDRVLOG.DLL");
  CopyCommonSiblings(d);
  // Built once and shared by the user-code takeover and provisioning; the printer counts as local
  // when it has no server name or its information cannot be read.
  UserCodeTarget target{printer, printerName, function, IsLocalPrinter(printer)};
  if (function & kFunctionUserCode) {
    // The flag is reset to 0 before the takeover runs.
    WriteKey(SystemIniFile(), printerName, u"USERCODE使用確定フラグ", u"0");
    TakeOverUserCode(target);
  }
  if (function & kFunctionAuthentication) ApplyProvisioning(target, d);
  WriteFirstRunKeys(d, printerName);
  if (function & kFunctionDeviceExchange) WriteDeviceDatabaseEntries(d, printerName);
  if (settings::IsTerminalServerInstallation()) WriteInstallKeys(printerName);
  if (function & kFunctionGenericDevice) {
    std::u16string section = printerName;
    // The spooler's name can be empty; the description's nickname then names the section.
    if (section.empty()) {
      section = settings::AnsiToWide(d.NickName());
      if (section.size() > kNickNameChars) section.resize(kNickNameChars);
    }
    // TrayNotice in the property sheets reads OptionMessage and shows the tray notice until the
    // option configuration sets it to 1.
    WriteKey(settings::DeviceInfoFilePath(true), section, u"OptionMessage", u"0");
  }
  UpgradeStickyRecord(printer, d);
  // The INI file and folder are opened to all users only on major versions above 4.
  if (SystemMajorVersion() > 4) OpenToEveryone(d);
}

BOOL Initialise(const WCHAR* name) {
  // Held for the whole event, across acquiring and releasing the description.
  DescriptionLockHolder lock;
  HANDLE printer = nullptr;
  // An unopenable printer still answers TRUE, so the spooler's installation goes on.
  if (!OpenPrinterW(name, &printer, nullptr)) return TRUE;
  WritePrinterText(printer, u"Version", kDriverVersionText);
  std::vector<BYTE> driverBytes = ReadDriverInfo2(printer);
  const DRIVER_INFO_2W* driver = AsDriverInfo2(driverBytes);
  // Deleting the stale cache file makes AcquireDescription parse the data file again.
  if (SystemMajorVersion() > 4 && driver && driver->pDataFile) {
    DeleteFileW(settings::CacheFileName(platform::WideView(driver->pDataFile)).c_str());
  }
  // The fresh parse writes the cache file anew.
  if (void* block = AcquireDescription(printer, false)) {
    // The name the spooler keeps is preferred to the one passed in.
    SetUpInitialised(printer, Description(block), PrinterNameOf(printer, name));
    ReleaseDescription(block);
  }
  ClosePrinter(printer);
  return TRUE;
}

// A cache refresh copies the siblings of a new connection again.
void RefreshSiblings(HANDLE printer, const WCHAR* name) {
  // Unlike a new connection, this takes over no user code and writes no first-run keys.
  // OpenToEveryone runs without a version check because RefreshCache returns early on versions 4
  // and below.
  void* block = AcquireDescription(printer, false);
  if (block == nullptr) return;
  Description d(block);
  CopyConnectionSiblings(d, PrinterNameOf(printer, name));
  OpenToEveryone(d);
  ReleaseDescription(block);
}

BOOL AddConnection(const WCHAR* name) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, kConnectionAccess};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name, &printer, &defaults)) return TRUE;
  void* block = AcquireDescription(printer, false);
  if (block) {
    Description d(block);
    std::u16string printerName = PrinterNameOf(printer, name);
    std::uint32_t function = d.PrinterFunction();
    CopyConnectionSiblings(d, printerName);
    // The user code is taken over only for printers that have it without job control (0x400).
    if ((function & kFunctionUserCode) && !(function & kFunctionJobControl)) {
      TakeOverUserCode({printer, printerName, function, IsLocalPrinter(printer)});
    }
    WriteFirstRunKeys(d, printerName);
    if (settings::IsTerminalServerInstallation()) WriteInstallKeys(printerName);
    ReleaseDescription(block);
  }
  ClosePrinter(printer);
  return TRUE;
}

// A cache refresh runs as the spooler itself, so that it may write the system
// folder whoever triggered it.
BOOL RefreshCache(const WCHAR* name) {
  // On versions 4 and below a refresh does nothing and still succeeds.
  if (SystemMajorVersion() <= 4) return TRUE;
  HMODULE spooler = LoadLibraryW(u"spoolss.dll");
  if (spooler == nullptr) return FALSE;
  // Both spooler functions are looked up at run time; if either is missing the event fails and the
  // library is freed.
  auto revert = reinterpret_cast<HANDLE (*)()>(GetProcAddress(spooler, "RevertToPrinterSelf"));
  auto impersonate =
      reinterpret_cast<BOOL (*)(HANDLE)>(GetProcAddress(spooler, "ImpersonatePrinterClient"));
  if (revert == nullptr || impersonate == nullptr) {
    FreeLibrary(spooler);
    return FALSE;
  }
  // The returned token is the client's identity, kept so that the client can be impersonated again
  // afterwards.
  HANDLE token = revert();
  HANDLE printer = nullptr;
  // Tries the widest access first. A caller who lacks server rights, for example, falls back to
  // PRINTER_ALL_ACCESS and then to PRINTER_ACCESS_USE.
  for (ACCESS_MASK access : {SERVER_ALL_ACCESS, PRINTER_ALL_ACCESS, PRINTER_ACCESS_USE}) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    if (OpenPrinterW(name, &printer, &defaults)) break;
    // A failed open resets the handle, so after the loop a null handle means no access level
    // worked.
    printer = nullptr;
  }
  if (printer) {
    RefreshSiblings(printer, name);
    ClosePrinter(printer);
  }
  // The client's identity is restored before the library is freed, because impersonate lives in
  // that library. TRUE is returned even when the printer could not be opened.
  if (token) impersonate(token);
  FreeLibrary(spooler);
  return TRUE;
}

}  // namespace
}  // namespace ui

BOOL WINAPI DrvPrinterEvent(LPWSTR printerName, int event, DWORD, LPARAM) {
  switch (event) {
    case PRINTER_EVENT_INITIALIZE:
      return ui::Initialise(printerName);
    case PRINTER_EVENT_ADD_CONNECTION:
      return ui::AddConnection(printerName);
    case PRINTER_EVENT_CACHE_REFRESH:
      return ui::RefreshCache(printerName);
    // Deletions and unknown events do nothing and succeed.
    default:
      return TRUE;
  }
}
