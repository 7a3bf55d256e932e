// Printing a job on a printer of the stand-in.
#include "tools/qx/print_job.h"

#include <csignal>
#include <memory>

#include "platform/files/paths.h"
#include "platform/platform.h"
#include "platform/spooler/spooler.h"
#include "settings/settings_defaults.h"
#include "settings/settings_record.h"
#include "tools/qx/tool_description.h"
#include "tools/qx/ui_library.h"

namespace qx {

bool PrinterSettings(const std::u16string& printer, std::vector<unsigned char>* record,
                     std::string* error) {
  std::optional<platform::PrinterRecord> p = platform::FindPrinter(printer);
  if (!p) {
    *error = "no printer named " + platform::WideToUtf8(printer);
    return false;
  }
  if (p->devMode.size() == settings::kRecordSize && p->devMode[68] == 220 && p->devMode[69] == 0) {
    *record = p->devMode;
    return true;
  }
  LoadedDescription desc;
  if (!LoadToolDescription(platform::NativePath(p->driver.dataFile), true, &desc, error)) {
    return false;
  }
  auto defaults = std::make_unique<settings::SettingsRecord>();
  settings::SetDefaults(*defaults, printer.c_str(), desc.View());
  const auto* bytes = reinterpret_cast<const unsigned char*>(defaults.get());
  record->assign(bytes, bytes + settings::kRecordSize);
  return true;
}

jobscript::PlayResult PlayOnPrinter(const jobscript::Job& job, jobscript::PlayOptions& play,
                                    std::string* refusedWhy) {
  refusedWhy->clear();
  UiLibrary ui(play.printer);
  std::string reason;
  if (!ui.MayPrint(reinterpret_cast<const DEVMODEW*>(play.settings.data()), &reason)) {
    *refusedWhy = reason.empty() ? std::string("refused") : reason;
    return {};
  }
  play.documentEvent = [&ui](int event, HDC hdc) { ui.DocumentEvent(hdc, event); };
  // A reader that goes away is a port failure to report, not a reason to die.
  std::signal(SIGPIPE, SIG_IGN);
  jobscript::PlayResult result = jobscript::PlayJob(job, play);
  play.documentEvent = nullptr;
  return result;
}

}  // namespace qx
