// The context help of the UI library's dialogs: one short sentence per control
// (strings 5000-5448 of the library's table) and which control shows which.
// The same number is the control's topic in the model's help file.
#pragma once

#include <span>

#include "platform/modules/modules.h"

namespace resources {

// A control and its help: the control's id in its template, the string that
// explains it, and the text of that string.
struct HelpText {
  WORD control;
  UINT string;
  const char16_t* text;
};

// The help strings' numbers. The messages of the pages hold 5343-5428, so the
// help texts of the pages' and the first sub-dialogs' controls use 5000-5199,
// those of the later sub-dialogs (ids 3500-3899 and 3900-4299) 5200-5342;
// 5429-5448 are kept for more.
constexpr UINT kFirstHelpString = 5000;
constexpr UINT kLastHelpString = 5448;
constexpr UINT kFirstLaterHelpString = 5200;
constexpr UINT kLastLaterHelpString = 5342;

// One row per control, grouped by dialog.
std::span<const HelpText> HelpTexts();
// The help strings as the string table serves them, sorted by number.
std::span<const QX_STRING> HelpStrings();
// The help string of a control, or 0 for a control without one.
UINT HelpStringOf(int control);

}  // namespace resources
