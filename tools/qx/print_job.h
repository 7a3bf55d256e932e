// What qx print and the CUPS filter share to print a job on a printer: the
// settings record it starts from, and the job played through the driver as the
// spooler sends it.
#pragma once

#include <string>
#include <vector>

#include "tools/jobscript/job_player.h"

namespace qx {

// The record a job starts from: the printer's stored default record when it is
// a whole record of the driver, else the defaults of its description.
bool PrinterSettings(const std::u16string& printer, std::vector<unsigned char>* record,
                     std::string* error);

// Plays `job` on `play.printer` with `play.settings`, after asking the driver
// whether the printer can print it as set up (a paper the printer does not
// hold, a tray without that form). The settings UI library hears the
// document's events. With `refusedWhy` set, the driver refused the job before
// anything was sent.
jobscript::PlayResult PlayOnPrinter(const jobscript::Job& job, jobscript::PlayOptions& play,
                                    std::string* refusedWhy);

}  // namespace qx
