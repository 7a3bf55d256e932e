// qx print: plays documents through the driver as the graphics engine would.
// With --caps it opens a device context on the printer and shows the device
// capability and device information records the driver filled.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/device_context.h"
#include "platform/files/paths.h"
#include "platform/platform.h"
#include "platform/spooler/spooler.h"
#include "settings/settings_record.h"
#include "tools/jobscript/job_player.h"
#include "tools/jobscript/job_script.h"
#include "tools/jobscript/record_assignment.h"
#include "tools/preview/preview.h"
#include "tools/qx/binder_request.h"
#include "tools/qx/command.h"
#include "tools/qx/default_printer.h"
#include "tools/qx/document_job.h"
#include "tools/qx/print_job.h"

namespace qx {

namespace {

using nlohmann::ordered_json;

// The options every `qx print` run reads. `SetupPrintCommand` fills one instance while the command
// line is parsed, and either `RunCaps` or `RunPrint` then reads it.
struct PrintOptions {
  // Either a job script or a document; `IsDocumentFile` decides which way `RunPrint` takes it.
  std::string script;
  std::string printer;
  // Read only by `RunCaps`; `RunPrint` takes its starting record from `JobSettings` instead.
  std::string settingsFile;
  // NAME=VALUE pairs applied to the settings record after the script's own set lines, so a pair
  // here overrides the same member set by the script.
  std::vector<std::string> assignments;
  // Empty sends the job to the printer's port, "-" sends it to the standard output through
  // /dev/stdout, and anything else is a file path made absolute.
  std::string output;
  bool caps = false;
  bool json = false;
  // --to-binder: the job goes to the job binder, named `binderName` (empty:
  // after the document).
  bool toBinder = false;
  std::string binderName;
  // Documents (PDF, SVG).
  std::string pages;
  bool fit = false;
  // For documents this needs `output` to name a file, because `WritePreview` reads the finished
  // job back from that path.
  std::string previewDir;
};

// One CIECHROMA as an object with its x, y and Y members.
ordered_json Chroma(const CIECHROMA& c) { return {{"x", c.x}, {"y", c.y}, {"Y", c.Y}}; }

// Builds an ordered_json, so the members appear in the same order as the list below. The two size
// fields are cast to LONG so that a value stored as a negative signed number prints with its sign,
// not as a large unsigned number.
ordered_json CapabilitiesJson(const GDIINFO& g) {
  const COLORINFO& c = g.ciDevice;
  return {
      {"ulVersion", g.ulVersion},
      {"ulTechnology", g.ulTechnology},
      {"ulHorzSize", static_cast<LONG>(g.ulHorzSize)},
      {"ulVertSize", static_cast<LONG>(g.ulVertSize)},
      {"ulHorzRes", g.ulHorzRes},
      {"ulVertRes", g.ulVertRes},
      {"cBitsPixel", g.cBitsPixel},
      {"cPlanes", g.cPlanes},
      {"ulNumColors", g.ulNumColors},
      {"flRaster", g.flRaster},
      {"ulLogPixelsX", g.ulLogPixelsX},
      {"ulLogPixelsY", g.ulLogPixelsY},
      {"flTextCaps", g.flTextCaps},
      {"ulAspectX", g.ulAspectX},
      {"ulAspectY", g.ulAspectY},
      {"ulAspectXY", g.ulAspectXY},
      {"xStyleStep", g.xStyleStep},
      {"yStyleStep", g.yStyleStep},
      {"denStyleStep", g.denStyleStep},
      {"ptlPhysOffset", {{"x", g.ptlPhysOffset.x}, {"y", g.ptlPhysOffset.y}}},
      {"szlPhysSize", {{"cx", g.szlPhysSize.cx}, {"cy", g.szlPhysSize.cy}}},
      {"ulNumPalReg", g.ulNumPalReg},
      {"ciDevice",
       {{"Red", Chroma(c.Red)},
        {"Green", Chroma(c.Green)},
        {"Blue", Chroma(c.Blue)},
        {"Cyan", Chroma(c.Cyan)},
        {"Magenta", Chroma(c.Magenta)},
        {"Yellow", Chroma(c.Yellow)},
        {"AlignmentWhite", Chroma(c.AlignmentWhite)},
        {"RedGamma", c.RedGamma},
        {"GreenGamma", c.GreenGamma},
        {"BlueGamma", c.BlueGamma},
        {"MagentaInCyanDye", c.MagentaInCyanDye},
        {"YellowInCyanDye", c.YellowInCyanDye},
        {"CyanInMagentaDye", c.CyanInMagentaDye},
        {"YellowInMagentaDye", c.YellowInMagentaDye},
        {"CyanInYellowDye", c.CyanInYellowDye},
        {"MagentaInYellowDye", c.MagentaInYellowDye}}},
      {"ulDevicePelsDPI", g.ulDevicePelsDPI},
      {"ulPrimaryOrder", g.ulPrimaryOrder},
      {"ulHTPatternSize", g.ulHTPatternSize},
      {"ulHTOutputFormat", g.ulHTOutputFormat},
      {"flHTFlags", g.flHTFlags},
  };
}

// The face name is read from the fixed LF_FACESIZE array, so the conversion is bounded by the
// array's length.
ordered_json FontJson(const LOGFONTW& f) {
  return {{"lfHeight", f.lfHeight},
          {"lfWeight", f.lfWeight},
          {"lfCharSet", f.lfCharSet},
          {"lfPitchAndFamily", f.lfPitchAndFamily},
          {"lfFaceName", platform::WideToUtf8(platform::WideView(f.lfFaceName, LF_FACESIZE))}};
}

// `hpalDefault` is shown only as whether a palette handle is set, because the handle value itself
// means nothing outside this process.
ordered_json DeviceInfoJson(const DEVINFO& d) {
  return {{"flGraphicsCaps", d.flGraphicsCaps},
          {"lfDefaultFont", FontJson(d.lfDefaultFont)},
          {"lfAnsiVarFont", FontJson(d.lfAnsiVarFont)},
          {"lfAnsiFixFont", FontJson(d.lfAnsiFixFont)},
          {"cFonts", d.cFonts},
          {"iDitherFormat", d.iDitherFormat},
          {"cxDither", d.cxDither},
          {"cyDither", d.cyDither},
          {"hpalDefault", d.hpalDefault != nullptr}};
}

// Prints a JSON object as "name value" lines, nested members joined by dots.
void PrintFlat(const std::string& prefix, const ordered_json& j) {
  // Recurses into objects only, building dotted names. For example
  // {"GDIINFO":{"ptlPhysOffset":{"x":0}}} prints as "GDIINFO.ptlPhysOffset.x 0". Arrays and
  // numbers print as their JSON text, and strings print without quotes.
  for (auto it = j.begin(); it != j.end(); ++it) {
    std::string name = prefix.empty() ? it.key() : prefix + "." + it.key();
    if (it->is_object()) {
      PrintFlat(name, *it);
    } else {
      std::string value = it->is_string() ? it->get<std::string>() : it->dump();
      // The name is left-justified in 34 columns, so the values line up in one column.
      std::printf("%-34s %s\n", name.c_str(), value.c_str());
    }
  }
}

// Reads at most 64 KiB, then checks the file against the DEVMODEW header. The dmSize field (bytes
// 68–69) plus dmDriverExtra (bytes 70–71), both little-endian, must equal the number of bytes
// read. For example, 220 + 100 requires a 320-byte file.
bool ReadSettings(const std::string& file, std::vector<unsigned char>* bytes, std::string* error) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) {
    *error = "cannot read " + file;
    return false;
  }
  // A longer file is cut to this size and then fails the size check, unless its header adds up to
  // exactly 65536.
  unsigned char buffer[65536];
  std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
  std::fclose(f);
  bytes->assign(buffer, buffer + n);
  // Testing `n < 72` first keeps the four `at()` reads in range for short files.
  if (n < 72 || static_cast<std::size_t>(bytes->at(68) | (bytes->at(69) << 8)) +
                        static_cast<std::size_t>(bytes->at(70) | (bytes->at(71) << 8)) !=
                    n) {
    *error = file + " is not a settings record";
    return false;
  }
  return true;
}

// Resolves the printer, optionally loads a settings record, opens a device context, and prints the
// two records it reports. The result is either JSON or flat "name value" lines.
int RunCaps(const PrintOptions& o) {
  std::u16string printer;
  std::string error;
  if (!ResolvePrinter(o.printer, &printer, &error)) return Fail(error);
  std::vector<unsigned char> settings;
  if (!o.settingsFile.empty() && !ReadSettings(o.settingsFile, &settings, &error)) {
    return Fail(error);
  }
  // With no --settings the vector stays empty, and null is passed instead of a pointer to no
  // bytes. Otherwise `ReadSettings` has already checked the header sizes before the bytes are
  // viewed as a DEVMODEW.
  auto* record = settings.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(settings.data());
  auto dc = platform::engine::DeviceContext::Open(printer, record);
  if (dc == nullptr) {
    // The message stays on one line: the tests expect exactly one newline on stderr for this
    // failure.
    return Fail("the driver cannot open a device context on " + platform::WideToUtf8(printer) +
                " (error " + std::to_string(GetLastError()) + ")");
  }
  ordered_json out = {{"printer", platform::WideToUtf8(printer)},
                      {"GDIINFO", CapabilitiesJson(dc->Capabilities())},
                      {"DEVINFO", DeviceInfoJson(dc->DeviceInfo())}};
  if (o.json) {
    std::printf("%s\n", out.dump(2).c_str());
  } else {
    PrintFlat("", out);
  }
  return 0;
}

// Reads the whole file byte for byte. Reaching end of file sets only eofbit, so `bad()` is true
// only for a real read error.
bool ReadScript(const std::string& file, std::string* text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// What the player tells the user: escape results on the standard output (on the
// standard error when the job itself goes there), refused calls on the standard
// error, the first few of them by line and then how many there were.
struct JobNotes {
  // The script or document path that prefixes every note as "file:line: ".
  std::string file;
  // Set to false when the job itself goes to the standard output ("-o -"), so escape results go to
  // stderr and don't mix into the job bytes.
  bool toStdout = true;
  // Counts every refused call, including those past `kRefusedShown`, so `RunPrint` can report the
  // total.
  int refused = 0;
  // True while a "\r page N of M" line sits on stderr without a newline.
  bool progressShown = false;
  static constexpr int kRefusedShown = 10;

  // Ends any progress line first, so the note starts on a fresh line. Text starting with "escape "
  // is an escape result; everything else counts as a refused call.
  void Note(const jobscript::Origin& origin, const std::string& text) {
    EndProgress();
    std::string where = file + ":" + std::to_string(origin.line) + ": ";
    if (text.rfind("escape ", 0) == 0) {
      std::fprintf(toStdout ? stdout : stderr, "%s%s\n", where.c_str(), text.c_str());
      return;
    }
    // The count grows for every refusal, but only the first ten are printed.
    if (++refused <= kRefusedShown) std::fprintf(stderr, "qx: %s%s\n", where.c_str(), text.c_str());
  }
  void Progress(int page, int pages) {
    // The leading "\r" rewrites the same terminal line on each page instead of adding lines.
    std::fprintf(stderr, "\rqx: page %d of %d", page, pages);
    progressShown = true;
  }
  void EndProgress() {
    if (progressShown) std::fprintf(stderr, "\n");
    progressShown = false;
  }
};

// Whether a --set list changes the member `name`.
bool Assigns(const std::vector<std::string>& assignments, const std::string& name) {
  for (const std::string& a : assignments) {
    if (a.rfind(name + "=", 0) == 0) return true;
  }
  return false;
}

// The pictures of the job just written to `stream`.
int WritePreview(const std::string& stream, const std::string& dir) {
  std::ifstream in(stream, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  preview::PreviewResult result = preview::RenderStreamToPngs(bytes, dir);
  if (!result.ok()) return Fail("print: preview: " + result.error);
  std::fprintf(stderr, "qx: print: preview of %zu pages in %s\n", result.files.size(), dir.c_str());
  return 0;
}

// Works in this order: check the whole script, resolve the printer, get the starting settings,
// request a binder job, apply the script's set lines then the --set pairs, build the document job,
// choose the output, and play. Any failure before playing returns without sending anything.
int RunPrint(const PrintOptions& o) {
  if (o.script.empty()) return Fail("print: give a job script or a document (or --caps)");
  const bool isDocument = IsDocumentFile(o.script);
  jobscript::Job job;
  if (!isDocument) {
    std::string text;
    if (!ReadScript(o.script, &text)) return Fail("print: cannot read " + o.script);
    jobscript::ScriptError scriptError;
    // The whole script is checked before anything is opened or sent.
    if (!jobscript::ReadJobScript(text, &job, &scriptError)) {
      return Fail(jobscript::FormatScriptError(o.script, scriptError));
    }
  } else if (!o.previewDir.empty() && (o.output.empty() || o.output == "-")) {
    return Fail("print: --preview needs the job in a file (-o FILE)");
  }
  std::u16string printer;
  std::string error;
  // --printer wins over the printer named by the script.
  if (!ResolvePrinter(o.printer.empty() ? job.printer : o.printer, &printer, &error)) {
    return Fail(error);
  }
  jobscript::PlayOptions play;
  play.printer = printer;
  // Fills `play.settings` with the printer's starting settings record. Every later assignment
  // edits this buffer in place.
  if (!JobSettings(printer, &play.settings, &error)) return Fail(error);
  if (o.toBinder) {
    std::string folder;
    if (!RequestBinderJob(printer, o.binderName, &folder, &error)) return Fail("print: " + error);
    std::fprintf(stderr, "qx: print: the job goes to the job binder folder %s\n", folder.c_str());
  }
  // The script's set lines come first, and their errors cite the script line.
  for (const jobscript::Assignment& a : job.settings) {
    if (!jobscript::AssignRecordMember(play.settings.data(), a.text, &error)) {
      return Fail(o.script + ":" + std::to_string(a.origin.line) + ": " + error);
    }
  }
  // The --set pairs come after the script's lines, so they override the same members.
  for (const std::string& a : o.assignments) {
    if (!jobscript::AssignRecordMember(play.settings.data(), a, &error)) {
      return Fail("--set " + a + ": " + error);
    }
  }
  // Marks the settings as differing from those `JobSettings` returned whenever anything was
  // assigned.
  play.changed = !job.settings.empty() || !o.assignments.empty();
  if (isDocument) {
    DocumentRequest request{
        o.script, o.pages, o.fit,
        Assigns(o.assignments, "dmPaperSize") || Assigns(o.assignments, "dmFormName")};
    if (!ReadDocumentJob(request, printer, play.settings, job, error)) return Fail(error);
    // For documents, `changed` is always set, whatever the assignments were.
    play.changed = true;
  }
  if (o.output == "-") {
    // Playing writes to a file name, so "-" becomes the path of the standard output.
    play.outputFile = "/dev/stdout";
  } else if (!o.output.empty()) {
    // Made absolute and normalised against the current folder. For example, "out/../job.bin"
    // becomes "<cwd>/job.bin".
    play.outputFile = std::filesystem::absolute(o.output).lexically_normal().string();
  }
  JobNotes notes{o.script, o.output != "-"};
  play.note = [&notes](const jobscript::Origin& origin, const std::string& line) {
    notes.Note(origin, line);
  };
  // Progress is shown only on a terminal and only for jobs of two or more pages, so redirected
  // stderr never gets "\r" lines.
  if (isatty(STDERR_FILENO) && job.pages > 1) {
    play.progress = [&notes](int page, int pages) { notes.Progress(page, pages); };
  }
  std::string refused;
  jobscript::PlayResult result = PlayOnPrinter(job, play, &refused);
  // A non-empty `refused` means the printer turned the whole job down. The tests check that no
  // output file exists then.
  if (!refused.empty()) return Fail("print: the printer cannot print this job: " + refused);
  notes.EndProgress();
  if (notes.refused > JobNotes::kRefusedShown) {
    std::fprintf(stderr, "qx: %s: %d calls refused in all\n", o.script.c_str(), notes.refused);
  }
  // When the job did not reach its destination, a positive `failedAt.line` makes the message
  // "script:12: error"; otherwise it is just "script: error".
  if (!result.reached) {
    std::string where =
        o.script +
        (result.failedAt.line > 0 ? ":" + std::to_string(result.failedAt.line) : std::string());
    return Fail(where + ": " + result.error);
  }
  // The preview is written only after a successful play, from the file just written.
  if (!o.previewDir.empty()) return WritePreview(o.output, o.previewDir);
  return 0;
}

}  // namespace

// The options live in a shared_ptr captured by the returned lambda, so they outlive this function.
// CLI11 writes into them during parsing, and the lambda reads them afterwards.
CommandRun SetupPrintCommand(CLI::App& sub) {
  auto o = std::make_shared<PrintOptions>();
  sub.footer(
      "Plays a job script (docs/job-script.md), or prints a PDF or SVG document, through the "
      "driver and sends the job to the "
      "printer's port, or to FILE with -o (-o - for the standard output). Exit status: 0 when "
      "the job reached its destination, 1 when it did not or the script is malformed (nothing "
      "is sent then), 2 for wrong usage.\n");
  sub.add_option("script", o->script, "job script or document (PDF, SVG) to print");
  sub.add_option("--printer", o->printer,
                 "printer (default: the bundled " + std::string(kDefaultPrinter) + ")");
  sub.add_option("--settings", o->settingsFile,
                 "with --caps: settings record file (see qx settings)");
  sub.add_option("--set", o->assignments,
                 "NAME=VALUE: change a member of the settings record, as qx settings set does "
                 "(after the script's own set lines)");
  sub.add_option("-o,--output", o->output,
                 "write the job to FILE instead of the printer's port "
                 "(- for the standard output)");
  sub.add_option("--pages", o->pages, "documents: the pages to print, e.g. 1-3,5 (default: all)");
  sub.add_flag("--fit", o->fit,
               "documents: scale each page onto the paper (default: 1:1, at the top left "
               "corner or centred as the settings say)");
  sub.add_option("--preview", o->previewDir,
                 "documents: after printing to -o FILE, write the pages' preview pictures "
                 "into DIR");
  sub.add_flag("--caps", o->caps,
               "show the device capability and information records the driver reports");
  sub.add_flag("--json", o->json, "with --caps: print the records as JSON");
  // `expected(0, 1)` lets --to-binder appear with or without a name.
  CLI::Option* binder =
      sub.add_option("--to-binder", o->binderName,
                     "save the job as a job-binder file (.QBX) instead of printing it, named "
                     "NAME (--to-binder=NAME; without a name, after the document), on printers "
                     "with the job binder")
          ->expected(0, 1);
  return [o, binder] {
    // Decided at run time from the option's count: giving --to-binder without a name leaves
    // `binderName` empty but still counts.
    o->toBinder = binder->count() > 0;
    // --caps takes precedence; any script argument is then ignored.
    if (o->caps) return RunCaps(*o);
    return RunPrint(*o);
  };
}

}  // namespace qx
