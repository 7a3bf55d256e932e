// Installing the default printer.
#include "tools/qx/default_printer.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/base/text.h"
#include "platform/spooler/spooler.h"

namespace qx {

std::string ExecutableFolder() {
  char path[PATH_MAX];
  // readlink does not add a terminator, so one byte is kept free for it. If the link cannot be
  // read, the current folder is used.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = 0;
  return std::filesystem::path(path).parent_path().string();
}

std::string LibraryFolder() {
  // The lib folder beside the executable's own. For /opt/qx/bin/qx this gives /opt/qx/lib.
  return (std::filesystem::path(ExecutableFolder()) / ".." / "lib").lexically_normal().string();
}

std::string PrintersFolder() {
  // A non-empty QX_PRINTERS overrides the build's printers folder.
  if (const char* folder = std::getenv("QX_PRINTERS"); folder && *folder) return folder;
  return QX_PRINTERS_DIR;
}

bool ResolvePrinter(const std::string& name, std::u16string* printer, std::string* error) {
  // A name that is given must already be installed. Without a name, the default printer is used.
  if (!name.empty()) {
    *printer = platform::Utf8ToWide(name);
    if (!platform::FindPrinter(*printer)) {
      *error = "no printer named " + name + " (see qx printer list)";
      return false;
    }
    return true;
  }
  *printer = platform::Utf8ToWide(kDefaultPrinter);
  if (platform::FindPrinter(*printer)) return true;
  // The default printer is installed on first use from KX-M089.ppd, with a driver of its own name
  // and port "-".
  return InstallPrinter(*printer, PrintersFolder() + "/KX-M089.ppd", *printer, u"-", error);
}

bool InstallPrinter(const std::u16string& name, const std::string& description,
                    const std::u16string& driver, const std::u16string& port, std::string* error) {
  platform::PrinterRecord record;
  record.name = name;
  record.portName = port;
  record.driver.name = driver;
  if (!platform::InstallDriverFiles(description, LibraryFolder(), &record.driver, error) ||
      !platform::AddPrinter(record)) {
    // An error that the driver install already set is kept. Otherwise a generic message is used.
    if (error->empty()) *error = "cannot add the printer " + platform::WideToUtf8(name);
    return false;
  }
  // Installed as the spooler installs a printer: its driver initialises it.
  constexpr int kPrinterEventInitialize = 3;
  (void)platform::RunPrinterEvent(name, kPrinterEventInitialize);
  // The event's result is ignored, so the printer stays installed even if initialising fails.
  return true;
}

}  // namespace qx
