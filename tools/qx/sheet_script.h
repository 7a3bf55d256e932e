// The actions of `qx settings edit`: a property sheet worked by a script of
// user actions, one per line (or separated by ";"):
//   page N              switch to page N (0 is the first)
//   type ID TEXT        replace the text of edit ID
//   click ID            click check box, radio or push button ID
//   select ID N         pick entry N of combo or list box ID
//   choose ID TEXT      pick the entry with this text
//   show ID             print the control's text
//   apply | ok | cancel press the sheet's buttons
//   dialog ... end      actions for the next modal dialog a click opens
//                       (type, click, select, choose, show, press ID)
#pragma once

#include <string>
#include <vector>

#include "platform/ui/headless.h"

namespace qx {

struct SheetAction {
  int line;
  std::string verb;
  std::vector<std::string> words;  // the rest of the line: ID and value
  std::string rest;                // the text after the ID
};

struct SheetScriptText {
  std::vector<SheetAction> sheet;
  std::vector<std::vector<SheetAction>> dialogs;
};

// Splits a script; false with the line and the reason for an unknown verb or a
// missing argument.
bool ParseSheetScript(const std::string& text, SheetScriptText* script, std::string* error);
// Queues the dialog blocks and the sheet actions with the headless driver.
// Failed actions are reported on `log` (standard error) and counted in
// *failures; shown texts go to standard output.
void QueueSheetScript(const SheetScriptText& script, int* failures);

}  // namespace qx
