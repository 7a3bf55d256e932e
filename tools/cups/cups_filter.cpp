// The CUPS filter: the job's options on the driver's settings record, the
// document through the driver as qx print plays it, the stream to stdout.
#include "tools/cups/cups_filter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/platform.h"
#include "platform/spooler/spooler.h"
#include "settings/settings_record.h"
#include "tools/cups/cups_options.h"
#include "tools/qx/binder_request.h"
#include "tools/qx/default_printer.h"
#include "tools/qx/document_job.h"
#include "tools/qx/print_job.h"
#include "tools/qx/stamp_choice.h"
#include "tools/qx/tool_description.h"

namespace qxcups {

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;

int Error(const std::string& message) {
  std::fprintf(stderr, "ERROR: %s\n", message.c_str());
  return kFailed;
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool ReadFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// A queue name as a folder and printer name: letters, digits, '-', '_' and '.'.
std::string SafeName(const std::string& name) {
  std::string safe;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '.';
    safe += ok ? c : '_';
  }
  return safe.empty() || safe[0] == '.' ? "queue" + safe : safe;
}

// The document on standard input, kept in a file of the state folder for the
// document reader, which reads files.
bool SaveStdin(const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  char buffer[65536];
  std::size_t n;
  bool ok = true;
  while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
    ok = ok && std::fwrite(buffer, 1, n, out) == n;
  }
  ok = ok && !std::ferror(stdin);
  return std::fclose(out) == 0 && ok;
}

// Sends a file to standard output.
bool CopyToStdout(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return false;
  char buffer[65536];
  std::size_t n;
  bool ok = true;
  while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    ok = std::fwrite(buffer, 1, n, stdout) == n;
  }
  ok = ok && !std::ferror(in);
  std::fclose(in);
  return std::fflush(stdout) == 0 && ok;
}

// The record changed by one option; false (with `error`) for a choice the
// queue does not have. Options the queue does not know are CUPS's own.
bool ApplyOption(const std::vector<CupsOption>& options, const std::string& name,
                 const std::string& value, unsigned char* record, bool* paperSet,
                 std::optional<bool>* jobBinder, std::string* error) {
  const CupsOption* option = FindOption(options, name == "media" ? "PageSize" : name);
  if (option == nullptr) return true;
  const Choice* choice = FindChoice(*option, value);
  if (choice == nullptr) {
    // media may list several names (size, type, source); its size is the one known.
    if (name == "media") return true;
    *error = "the printer has no " + option->keyword + " " + value;
    return false;
  }
  if (paperSet != nullptr && option->choosesPaper) *paperSet = true;
  if (choice->jobBinder) *jobBinder = choice->jobBinder;
  if (!ApplyChoice(*choice, record, error)) {
    *error = option->keyword + " " + value + ": " + *error;
    return false;
  }
  return true;
}

}  // namespace

int RunFilter(int argc, char** argv) {
  if (argc < 6 || argc > 7) {
    std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n",
                 argc > 0 ? argv[0] : "qx-cups-filter");
    return kFailed;
  }
  const std::string user = argv[2];
  const std::string title = argv[3];
  const int copies = std::atoi(argv[4]);
  const std::string ppdFile = Env("PPD");
  std::string ppdText;
  if (ppdFile.empty() || !ReadFile(ppdFile, &ppdText)) {
    return Error("cannot read the queue's PPD (" + (ppdFile.empty() ? "PPD unset" : ppdFile) + ")");
  }
  PpdDefaults ppd = ReadPpdDefaults(ppdText);
  if (ppd.descriptionFile.empty()) return Error("the PPD names no printer description");

  // The stand-in's state of this queue: a folder of its own the filter's user
  // may write, made on first use.
  const std::string queue = SafeName(Env("PRINTER").empty() ? "queue" : Env("PRINTER"));
  std::string state = ppd.stateDir;
  if (state.empty()) state = Env("QX_CUPS_STATE");
  if (state.empty()) {
    std::string tmp = Env("TMPDIR").empty() ? "/tmp" : Env("TMPDIR");
    state = tmp + "/qx-cups";
  }
  state += "/" + queue;
  std::error_code ec;
  std::filesystem::create_directories(state, ec);
  if (ec) return Error("cannot make the state folder " + state + ": " + ec.message());
  setenv("QX_ROOT", state.c_str(), 1);
  // The job's owner is the user the driver writes into the job header.
  if (!user.empty()) setenv("QX_USER", user.c_str(), 1);

  std::string document;
  std::string stdinCopy;
  if (argc == 7) {
    document = argv[6];
  } else {
    stdinCopy = state + "/job-" + SafeName(argv[1]) + ".document";
    if (!SaveStdin(stdinCopy)) {
      unlink(stdinCopy.c_str());
      return Error("cannot keep the document from standard input in " + state);
    }
    document = stdinCopy;
  }
  struct Cleanup {
    std::string file;
    ~Cleanup() {
      if (!file.empty()) unlink(file.c_str());
    }
  } cleanup{stdinCopy};
  if (access(document.c_str(), R_OK) != 0) {
    return Error("cannot read the document " + document + ": " + std::strerror(errno));
  }
  if (!qx::IsDocumentFile(document)) {
    return Error("the document is not a PDF or SVG document");
  }

  // The queue's printer of the stand-in, added from the description on first use.
  std::u16string printer = platform::Utf8ToWide(queue);
  std::string error;
  qx::LoadedDescription desc;
  if (!qx::LoadToolDescription(ppd.descriptionFile, false, &desc, &error)) {
    return Error("cannot load the printer description " + ppd.descriptionFile + ": " + error);
  }
  if (!platform::FindPrinter(printer)) {
    std::fprintf(stderr, "INFO: adding the printer %s from %s\n", queue.c_str(),
                 ppd.descriptionFile.c_str());
    std::u16string driver = platform::Utf8ToWide(std::string(desc.View().NickName()));
    if (!qx::InstallPrinter(printer, ppd.descriptionFile, driver, u"-", &error)) {
      return Error("cannot add the printer: " + error);
    }
  }
  jobscript::PlayOptions play;
  play.printer = printer;
  if (!qx::PrinterSettings(printer, &play.settings, &error)) return Error(error);
  std::vector<CupsOption> options = QueueOptions(desc.View(), play.settings.data());
  // The queue's defaults first, then what the job asks for.
  std::optional<bool> jobBinder;
  for (const auto& [name, value] : ppd.defaults) {
    if (!ApplyOption(options, name, value, play.settings.data(), nullptr, &jobBinder, &error)) {
      return Error("PPD default: " + error);
    }
  }
  bool paperSet = false;
  for (const auto& [name, value] : ParseJobOptions(argv[5])) {
    if (!ApplyOption(options, name, value, play.settings.data(), &paperSet, &jobBinder, &error)) {
      return Error(error);
    }
  }
  // A job-binder job is asked for job by job, so that a job that failed before
  // its header leaves no request behind for the next one.
  if (jobBinder == true) {
    std::string folder;
    if (!ppd.binderFolder.empty() && !qx::SetBinderFolder(ppd.binderFolder, &error)) {
      return Error(error);
    }
    if (!qx::RequestBinderJob(printer, "", &folder, &error)) return Error(error);
    std::fprintf(stderr, "INFO: the job is saved in the job binder folder %s\n", folder.c_str());
  } else if (jobBinder == false && !qx::CancelBinderJob(printer, &error)) {
    return Error(error);
  }
  auto& dm = *reinterpret_cast<DEVMODEW*>(play.settings.data());
  if (copies >= 1) {
    dm.dmCopies = static_cast<SHORT>(copies > 999 ? 999 : copies);
    dm.dmFields |= DM_COPIES;
  }
  play.changed = true;
  // A stamp the job asks for is one the printer's stamp file holds.
  const unsigned char* priv = play.settings.data() + sizeof(DEVMODEW);
  if ((settings::GetU16(priv, settings::priv::kPrintOptions) & settings::kOptStampcheck) != 0 &&
      !qx::KeepStampForJobs(queue, settings::GetI16(priv, settings::priv::kStampsel), &error)) {
    return Error("the stamp: " + error);
  }

  jobscript::Job job;
  qx::DocumentRequest request{document, "", false, paperSet};
  if (!qx::ReadDocumentJob(request, printer, play.settings, job, error)) return Error(error);
  job.documentName = title;
  // The stream is written whole into the state folder and then sent on: the
  // standard output CUPS gives a filter cannot be opened again by name (it is
  // a pipe of CUPS's own user), and a job that fails midway sends nothing.
  const std::string stream = state + "/job-" + SafeName(argv[1]) + ".prn";
  struct StreamCleanup {
    std::string file;
    ~StreamCleanup() { unlink(file.c_str()); }
  } streamCleanup{stream};
  play.outputFile = stream;
  play.progress = [copies](int page, int) {
    std::fprintf(stderr, "PAGE: %d %d\n", page, copies >= 1 ? copies : 1);
  };
  play.note = [](const jobscript::Origin&, const std::string& text) {
    std::fprintf(stderr, "DEBUG: %s\n", text.c_str());
  };
  std::fprintf(stderr, "INFO: printing %s through the driver\n", title.c_str());
  std::string refused;
  jobscript::PlayResult result = qx::PlayOnPrinter(job, play, &refused);
  if (!refused.empty()) return Error("the printer cannot print this job: " + refused);
  if (!result.reached) return Error("the job did not go out: " + result.error);
  if (!CopyToStdout(stream))
    return Error("cannot send the job on: " + std::string(std::strerror(errno)));
  std::fprintf(stderr, "INFO: the job went out\n");
  return kOk;
}

}  // namespace qxcups
