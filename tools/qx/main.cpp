// qx: dispatches the subcommands from one table.
#include <cstdio>
#include <map>
#include <string>

#include "tools/qx/command.h"

namespace qx {

namespace {

// clang-format off
const Command kCommands[] = {
    {"print",    "print a document through the driver",                  SetupPrintCommand},
    {"printer",  "add, list, show, change and remove printers",          SetupPrinterCommand},
    {"view",     "render a stream's pages to PNG or list what it holds",  SetupViewCommand},
    {"desc",     "show a printer description as the driver loads it",    SetupDescCommand},
    {"settings", "make, show, change, merge and check settings records", SetupSettingsCommand},
    {"binder",   "show what a job-binder file holds",                    SetupBinderCommand},
    {"log",      "show the print log of a printer",                      SetupLogCommand},
    {"stamp",    "list, show and change stamp definitions; choose a stamp", SetupStampCommand},
    {"cups",     "make CUPS PPDs and add or remove CUPS queues of the driver", SetupCupsCommand},
    {"ui",       "show a printer's settings sheet in the browser",        SetupUiCommand},
};
// clang-format on

bool IsCommand(const std::string& name) {
  // Names are matched exactly against the table, so a prefix or a different case is not a command.
  for (const Command& c : kCommands) {
    if (name == c.name) return true;
  }
  return false;
}

}  // namespace

int Main(int argc, char** argv) {
  CLI::App app{"qx: print, preview and inspect jobs of the KX-GL/2 printer driver", "qx"};
  app.set_version_flag("--version", std::string("qx ") + QX_VERSION);
  app.require_subcommand(1);
  // Each setup returns the function that runs its subcommand. The map keys it by the subcommand's
  // App pointer, so the one CLI11 reports as chosen can be found after parsing.
  std::map<const CLI::App*, CommandRun> runs;
  for (const Command& c : kCommands) {
    CLI::App* sub = app.add_subcommand(c.name, c.summary);
    runs[sub] = c.setup(*sub);
  }
  // Only a first word that does not start with '-' is checked, so --help and --version still reach
  // the parser. An unknown word exits with kExitUsage before CLI11 can report it in its own way.
  if (argc > 1 && argv[1][0] != '-' && !IsCommand(argv[1])) {
    std::fprintf(stderr, "qx: unknown command '%s' (see qx --help)\n", argv[1]);
    return kExitUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "qx: %s (see qx --help)\n", e.what());
    return kExitUsage;
  }
  // require_subcommand(1) allows one subcommand, so the first one that has a run function decides
  // the exit status. kExitUsage is returned only when none has one.
  for (const CLI::App* sub : app.get_subcommands()) {
    auto run = runs.find(sub);
    if (run != runs.end()) return run->second();
  }
  return kExitUsage;
}

}  // namespace qx

int main(int argc, char** argv) { return qx::Main(argc, argv); }
