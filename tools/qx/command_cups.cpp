// qx cups: the driver as a CUPS driver. `ppd` writes the PPD of a queue for a
// printer description, `install` adds a queue with it (and the filter CUPS
// runs for its jobs), `remove` takes a queue away.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/files/paths.h"
#include "platform/platform.h"
#include "platform/spooler/spooler.h"
#include "settings/settings_defaults.h"
#include "settings/settings_record.h"
#include "tools/cups/cups_options.h"
#include "tools/qx/command.h"
#include "tools/qx/default_printer.h"
#include "tools/qx/print_job.h"
#include "tools/qx/tool_description.h"

extern char** environ;

namespace qx {

namespace {

constexpr const char* kFilterName = "qx-cups-filter";
constexpr const char* kCupsFilterFolder = "/usr/lib/cups/filter";

// One instance is shared by all three subcommands. Each subcommand binds only the fields it uses,
// and the rest keep their defaults.
struct CupsOptions {
  std::string printer;
  std::string description;
  std::string output;
  std::string queue;
  std::string uri;
  std::string filterDir = kCupsFilterFolder;
  std::string stateDir;
  std::string binderFolder;
};

// The PPD of the printer `o.printer` (its stored defaults) or of the
// description `o.description` (its own defaults); the bundled ZQ1 description
// when neither is given.
bool MakeQueuePpd(const CupsOptions& o, std::string* ppd, std::string* error) {
  // When `record` stays empty, no stored printer settings were found, and defaults are built from
  // the description further down.
  std::string file;
  std::vector<unsigned char> record;
  if (!o.printer.empty()) {
    std::u16string name = platform::Utf8ToWide(o.printer);
    std::optional<platform::PrinterRecord> p = platform::FindPrinter(name);
    if (!p) {
      *error = "no printer named " + o.printer + " (see qx printer list)";
      return false;
    }
    // A named printer's description is its driver data file, and its record holds that printer's
    // stored settings.
    file = platform::NativePath(p->driver.dataFile);
    if (!PrinterSettings(name, &record, error)) return false;
  } else {
    file = o.description.empty() ? PrintersFolder() + "/KX-M089.ppd" : o.description;
  }
  // Making the path absolute and normalised keeps the path stored in the PPD independent of the
  // working folder this command ran in.
  file = std::filesystem::absolute(file).lexically_normal().string();
  LoadedDescription desc;
  if (!LoadToolDescription(file, false, &desc, error)) return false;
  if (record.empty()) {
    // The defaults are built on the heap and then copied byte for byte. The first
    // settings::kRecordSize bytes of the object become the record that MakePpd reads.
    auto defaults = std::make_unique<settings::SettingsRecord>();
    std::u16string nick = platform::Utf8ToWide(std::string(desc.View().NickName()));
    settings::SetDefaults(*defaults, nick.c_str(), desc.View());
    const auto* bytes = reinterpret_cast<const unsigned char*>(defaults.get());
    record.assign(bytes, bytes + settings::kRecordSize);
  }
  qxcups::PpdSource source;
  source.descriptionFile = file;
  source.filter = kFilterName;
  source.stateDir = o.stateDir;
  if (!o.binderFolder.empty()) {
    source.binderFolder = std::filesystem::absolute(o.binderFolder).lexically_normal().string();
  }
  *ppd = qxcups::MakePpd(desc.View(), record.data(), source);
  return true;
}

// Runs a program found on PATH; its exit status, or -1 when it did not run.
int Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // The vector of strings outlives argv, so the c_str pointers stay valid until waitpid returns.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Ppd(const CupsOptions& o) {
  std::string ppd;
  std::string error;
  if (!MakeQueuePpd(o, &ppd, &error)) return Fail("cups ppd: " + error);
  // An empty output path or "-" writes to standard output. A failed flush is reported as a
  // failure.
  if (o.output.empty() || o.output == "-") {
    std::fwrite(ppd.data(), 1, ppd.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : kExitFailure;
  }
  std::ofstream out(o.output, std::ios::binary);
  out << ppd;
  out.close();
  // Closing first makes a failure to flush the stream show in its state before it is checked.
  if (!out) return Fail("cups ppd: cannot write " + o.output);
  return 0;
}

int Install(const CupsOptions& o) {
  std::string ppd;
  std::string error;
  if (!MakeQueuePpd(o, &ppd, &error)) return Fail("cups install: " + error);
  // The filter stays where it was built, beside the driver libraries it loads:
  // CUPS's filter folder links to it.
  const std::string filter = ExecutableFolder() + "/" + kFilterName;
  // The filter must be executable beside this program, since CUPS's filter folder will only hold a
  // link to it.
  if (access(filter.c_str(), X_OK) != 0) return Fail("cups install: no filter at " + filter);
  const std::string link = o.filterDir + "/" + kFilterName;
  std::error_code ec;
  std::filesystem::create_directories(o.filterDir, ec);
  // An existing link or file of the same name is removed first, because create_symlink fails when
  // the target path already exists.
  std::filesystem::remove(link, ec);
  std::filesystem::create_symlink(filter, link, ec);
  if (ec) return Fail("cups install: cannot link " + link + ": " + ec.message());
  // mkstemp replaces the XXXXXX with a unique suffix and opens the file. lpadmin is given this
  // path through -P.
  char ppdFile[] = "/tmp/qx-cups-XXXXXX";
  int fd = mkstemp(ppdFile);
  if (fd < 0) return Fail("cups install: cannot write the PPD");
  bool written = write(fd, ppd.data(), ppd.size()) == static_cast<ssize_t>(ppd.size());
  // mkstemp creates the file with owner-only permissions; this widens it to 0644 before lpadmin
  // reads it.
  fchmod(fd, 0644);
  close(fd);
  // lpadmin runs only when the whole PPD was written. Otherwise status is -1, which the message
  // below reports as "cannot run lpadmin".
  int status = written ? Run({"lpadmin", "-p", o.queue, "-E", "-v", o.uri, "-P", ppdFile}) : -1;
  // The temporary PPD is deleted whatever lpadmin's result was.
  unlink(ppdFile);
  if (status != 0) {
    return Fail(
        "cups install: lpadmin did not add the queue " + o.queue +
        (status < 0 ? " (cannot run lpadmin)" : " (exit status " + std::to_string(status) + ")"));
  }
  std::printf("added the queue %s for %s, printing to %s\n", o.queue.c_str(),
              o.printer.empty() ? (o.description.empty() ? kDefaultPrinter : o.description.c_str())
                                : o.printer.c_str(),
              o.uri.c_str());
  return 0;
}

int Remove(const CupsOptions& o) {
  int status = Run({"lpadmin", "-x", o.queue});
  if (status != 0) return Fail("cups remove: lpadmin did not remove the queue " + o.queue);
  std::printf("removed the queue %s\n", o.queue.c_str());
  return 0;
}

void SourceOptions(CLI::App* sub, CupsOptions* o) {
  auto* printer = sub->add_option("--printer", o->printer, "a printer of qx printer list");
  auto* desc = sub->add_option("--desc", o->description,
                               "a printer description (default: the bundled ZQ1's)");
  // --printer and --desc cannot both be given. With neither, MakeQueuePpd falls back to the
  // bundled description.
  printer->excludes(desc);
  sub->add_option("--state-dir", o->stateDir,
                  "the folder the filter keeps each queue's printer in, which CUPS's user "
                  "may write (default: CUPS's temporary folder)");
  sub->add_option("--binder-folder", o->binderFolder,
                  "the folder jobs printed with qxJobBinder=True are saved in as job-binder "
                  "files, which CUPS's user may write (default: inside the state folder)");
}

}  // namespace

CommandRun SetupCupsCommand(CLI::App& sub) {
  auto o = std::make_shared<CupsOptions>();
  // require_subcommand(1) makes exactly one of ppd, install or remove mandatory. The lambda below
  // therefore runs whichever one was parsed.
  sub.require_subcommand(1);
  sub.footer(
      "Makes the driver a CUPS driver: a queue's PPD is made from the printer description, "
      "and CUPS prints PDF jobs of the queue through the driver with the qx-cups-filter "
      "filter. Exit status: 0 done, 1 failed, 2 wrong usage.\n");
  CLI::App* ppd = sub.add_subcommand("ppd", "write the CUPS PPD of a printer");
  SourceOptions(ppd, o.get());
  ppd->add_option("-o,--output", o->output, "write the PPD to FILE (default: standard output)");
  CLI::App* install = sub.add_subcommand("install", "add a CUPS queue printing through the driver");
  install->add_option("--queue", o->queue, "the queue's name")->required();
  SourceOptions(install, o.get());
  install->add_option("--uri", o->uri, "the queue's device URI, e.g. socket://192.0.2.7:9100")
      ->required();
  install->add_option("--filter-dir", o->filterDir,
                      "CUPS's filter folder (default: " + std::string(kCupsFilterFolder) + ")");
  CLI::App* remove = sub.add_subcommand("remove", "remove a CUPS queue");
  remove->add_option("--queue", o->queue, "the queue's name")->required();
  // The lambda keeps the shared options alive through `o` and checks the subcommands in order.
  // kExitUsage is returned only if none was parsed.
  return [o, ppd, install, remove] {
    if (ppd->parsed()) return Ppd(*o);
    if (install->parsed()) return Install(*o);
    if (remove->parsed()) return Remove(*o);
    return kExitUsage;
  };
}

}  // namespace qx
