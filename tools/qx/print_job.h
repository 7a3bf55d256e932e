// What qx print and the CUPS filter share to print a job on a printer: the
// settings record it starts from, and the job played through the driver as the
// spooler sends it.
#pragma once

#include <string>
#include <vector>

#include "tools/jobscript/job_player.h"

namespace qx {

// The printer's own settings: its stored default record when it is a whole
// record of the driver, else the defaults of its description.
bool PrinterSettings(const std::u16string& printer, std::vector<unsigned char>* record,
                     std::string* error);
// The record a job of the current user starts from, as an application gets
// it: the user's own default record when it is a whole record of the driver,
// else the printer's settings.
bool JobSettings(const std::u16string& printer, std::vector<unsigned char>* record,
                 std::string* error);

// The current user's own default record of the printer (GetPrinterW level 9);
// false when there is none or it is not a whole record of the driver.
bool UserSettings(const std::u16string& printer, std::vector<unsigned char>* record);
// Writes the current user's own default record of the printer (SetPrinterW
// level 9); an empty record removes it. False with `error` saying why.
bool StoreUserSettings(const std::u16string& printer, const std::vector<unsigned char>& record,
                       std::string* error);

// Plays `job` on `play.printer` with `play.settings`, after asking the driver
// whether the printer can print it as set up (a paper the printer does not
// hold, a tray without that form). The settings UI library hears the
// document's events. With `refusedWhy` set, the driver refused the job before
// anything was sent.
jobscript::PlayResult PlayOnPrinter(const jobscript::Job& job, jobscript::PlayOptions& play,
                                    std::string* refusedWhy);

}  // namespace qx
