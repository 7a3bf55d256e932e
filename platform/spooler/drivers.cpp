// The printer's driver: GetPrinterDriverW, the driver folder, and the
// installation of a driver's files into its version folder.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/files/paths.h"
#include "platform/registry/database.h"
#include "platform/spooler/handles.h"
#include "platform/spooler/pack.h"
#include "platform/spooler/store.h"

namespace platform {

namespace {

constexpr char16_t kDefaultEnvironment[] = u"Windows x64";

// Driver environments and their folders below "C:\WINDOWS\system32\spool\drivers".
struct EnvironmentRow {
  const char16_t* environment;
  const char16_t* folder;
};
// clang-format off
constexpr EnvironmentRow kEnvironments[] = {
    {u"Windows x64",    u"x64"},
    {u"Windows NT x86", u"W32X86"},
};
// clang-format on

constexpr char16_t kDriversFolder[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\";

// Compares names ignoring case. An empty name stands for kDefaultEnvironment, so a null or empty
// environment finds the x64 row. An unknown name gives null.
const EnvironmentRow* FindEnvironment(std::u16string_view environment) {
  if (environment.empty()) environment = kDefaultEnvironment;
  for (const EnvironmentRow& row : kEnvironments) {
    if (EqualsIgnoreCase(row.environment, environment)) return &row;
  }
  return nullptr;
}

// The libraries a printer of this driver loads, under their file names here and
// the names the driver information gives them.
struct LibraryRow {
  // The file name that is looked up in the library folder and linked into the version folder.
  const char* file;
  // The DLL name that the driver record reports, joined to the version folder.
  const char16_t* name;
};
// clang-format off
constexpr LibraryRow kLibraries[] = {
    {"QX48GL64.so", u"QX48GL64.DLL"},  // render library: the driver path
    {"QX48UI64.so", u"QX48UI64.DLL"},  // settings UI: the config file
    {"QX48UM64.so", u"QX48UM64.DLL"},  // spool filter, found beside the render library
};
// clang-format on
constexpr const char* kSettingsFileText = "QXW4RST.TXT";

// Reads a whole regular file; `why` says why not.
bool ReadNativeFile(const std::string& path, std::string* bytes, std::string* why) {
  // Appends to *bytes rather than replacing it, so callers pass an empty string.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  struct stat st;
  // Directories and devices are refused before any read, and `why` then reads "not a file".
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) *why = "not a file";
  char chunk[65536];
  while (ok) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    // A read interrupted by a signal is retried. A read of zero bytes ends the loop as success.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      if (!ok) *why = std::strerror(errno);
      break;
    }
    bytes->append(chunk, static_cast<std::size_t>(n));
  }
  close(fd);
  return ok;
}

// Writes `bytes` to `path` through a temporary file, so that the file is either
// the old one or the whole new one.
bool ReplaceNativeFile(const std::string& path, const std::string& bytes) {
  // The temporary name sits beside the target, so the final rename stays within one folder.
  std::string temporary = path + ".new";
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // Renames only after every byte was written and the descriptor closed. On any failure the
  // temporary is removed and the target keeps its old content.
  bool ok = close(fd) == 0 && done == bytes.size() && rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

// Points `link` at `target` by making a symlink under a temporary name and renaming it over
// `link`, so an existing link or file is replaced in one step. A leftover temporary is removed
// first, because symlink fails when its name exists.
bool ReplaceLink(const std::string& link, const std::string& target) {
  std::string temporary = link + ".new";
  unlink(temporary.c_str());
  if (symlink(target.c_str(), temporary.c_str()) != 0) return false;
  if (rename(temporary.c_str(), link.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

// "/pkg/ppd/qx48.ppd" gives "qx48.ppd". A path without a slash is returned whole.
std::string BaseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Always uses the first environment row, giving "C:\WINDOWS\system32\spool\drivers\x64".
std::u16string DriverDirectory() {
  return std::u16string(kDriversFolder) + kEnvironments[0].folder;
}

std::u16string DriverVersionDirectory() { return DriverDirectory() + u"\\3"; }

// Works in this order: read the description, resolve the library folder and check each library,
// create the version folder, link the libraries, copy the description, copy the optional settings
// text, then fill in `driver`. The checks come before any change, so a missing library leaves the
// driver folder untouched. `driver` is written only on success.
bool InstallDriverFiles(const std::string& descriptionFile, const std::string& libraryFolder,
                        PrinterDriver* driver, std::string* why) {
  std::string description;
  std::string reason;
  if (!ReadNativeFile(descriptionFile, &description, &reason)) {
    *why = "cannot read the printer description " + descriptionFile + ": " + reason;
    return false;
  }
  char resolved[PATH_MAX];
  // realpath makes the folder absolute, so the links made below resolve from inside the version
  // folder. A relative target would be taken relative to the link's own folder.
  if (realpath(libraryFolder.c_str(), resolved) == nullptr) {
    *why = "no driver library folder " + libraryFolder;
    return false;
  }
  std::string libraries = resolved;
  for (const LibraryRow& row : kLibraries) {
    if (access((libraries + "/" + row.file).c_str(), R_OK) != 0) {
      *why = std::string("no driver library ") + row.file + " in " + libraries;
      return false;
    }
  }
  std::string folder = NativePath(DriverVersionDirectory());
  std::string name = BaseName(descriptionFile);
  // Passing a file path inside the version folder makes that folder a parent, so it is created
  // along with its ancestors.
  if (!MakeParentFolders(folder + "/" + name)) {
    *why = "cannot create the driver folder " + folder;
    return false;
  }
  for (const LibraryRow& row : kLibraries) {
    if (!ReplaceLink(folder + "/" + row.file, libraries + "/" + row.file)) {
      *why =
          std::string("cannot link ") + row.file + " into " + folder + ": " + std::strerror(errno);
      return false;
    }
  }
  if (!ReplaceNativeFile(folder + "/" + name, description)) {
    *why = "cannot copy the printer description into " + folder + ": " + std::strerror(errno);
    return false;
  }
  // The text the settings UI appends to saved settings files ships beside the
  // descriptions; a package without it installs without it.
  std::string shipped;
  // Keeps everything up to and including the last '/', so "/pkg/ppd/qx48.ppd" gives "/pkg/ppd/".
  // With no slash, npos + 1 wraps to 0, `from` is empty, and the text is looked for in the current
  // folder.
  std::string from = descriptionFile.substr(0, descriptionFile.find_last_of('/') + 1);
  // A failed read only skips the copy; a failed write ends the install.
  if (ReadNativeFile(from + kSettingsFileText, &shipped, &reason) &&
      !ReplaceNativeFile(folder + "/" + kSettingsFileText, shipped)) {
    *why = std::string("cannot copy ") + kSettingsFileText + " into " + folder + ": " +
           std::strerror(errno);
    return false;
  }
  // Reported paths are Windows-style. driverPath becomes
  // "C:\WINDOWS\system32\spool\drivers\x64\3\QX48GL64.DLL", and dataFile ends with the
  // description's own file name.
  std::u16string version = DriverVersionDirectory() + u"\\";
  driver->environment = kDefaultEnvironment;
  driver->version = 3;
  driver->driverPath = version + kLibraries[0].name;
  driver->configFile = version + kLibraries[1].name;
  driver->dataFile = version + Utf8ToWide(name);
  return true;
}

}  // namespace platform

BOOL GetPrinterDriverW(HANDLE hPrinter, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                       DWORD cbBuf, LPDWORD pcbNeeded) {
  using namespace platform::spool;
  auto handle = FindHandle(hPrinter);
  if (!handle) return FALSE;
  if (Level != 1 && Level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  std::optional<platform::PrinterRecord> printer = LoadHandlePrinter(*handle);
  if (!printer) return FALSE;
  const platform::PrinterDriver& d = printer->driver;
  std::u16string_view environment = platform::WideView(pEnvironment);
  // A null or empty environment matches any driver. Otherwise it must equal the stored
  // environment, ignoring case.
  if (!environment.empty() && !platform::EqualsIgnoreCase(environment, d.environment)) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return FALSE;
  }
  if (Level == 1) {
    // Level 1 packs one record that carries only the driver name.
    return PackRecords<DRIVER_INFO_1W>(1, pDriverInfo, cbBuf, pcbNeeded, [&](Packer& pack) {
      pack.Put(0, DRIVER_INFO_1W{pack.String(d.name)});
    });
  }
  // Level 2 packs one record holding the version and the five strings that InstallDriverFiles
  // stored.
  return PackRecords<DRIVER_INFO_2W>(1, pDriverInfo, cbBuf, pcbNeeded, [&](Packer& pack) {
    DRIVER_INFO_2W info{};
    info.cVersion = d.version;
    info.pName = pack.String(d.name);
    info.pEnvironment = pack.String(d.environment);
    info.pDriverPath = pack.String(d.driverPath);
    info.pDataFile = pack.String(d.dataFile);
    info.pConfigFile = pack.String(d.configFile);
    pack.Put(0, info);
  });
}

// The server name is ignored, so every call describes the local driver folder.
BOOL GetPrinterDriverDirectoryW(LPCWSTR /*pName*/, LPCWSTR pEnvironment, DWORD Level,
                                LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded) {
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (pcbNeeded == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const platform::EnvironmentRow* row = platform::FindEnvironment(platform::WideView(pEnvironment));
  if (row == nullptr) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  std::u16string folder = std::u16string(platform::kDriversFolder) + row->folder;
  // Counts the bytes including the terminating null. The x64 folder has 37 characters, so with a
  // 2-byte WCHAR 76 bytes are needed.
  DWORD bytes = static_cast<DWORD>((folder.size() + 1) * sizeof(WCHAR));
  *pcbNeeded = bytes;
  // pcbNeeded is already set, so a caller can retry with a buffer of that size.
  if (pDriverDirectory == nullptr || cbBuf < bytes) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // The trailing "-" makes "3" a parent, so both the environment folder and its version folder
  // exist before the path is handed out.
  platform::MakeParentFolders(platform::NativePath(folder + u"\\3") + "/-");  // the "3" too
  // Copies the terminating null along with the characters.
  std::memcpy(pDriverDirectory, folder.c_str(), bytes);
  return TRUE;
}
