// The settings page of `qx ui`: its HTML, style sheet and script, kept in
// tools/qx/ui_page/ and built into qx so that the command needs no data files.
#pragma once

namespace qx {

extern const char* const kUiPageHtml;
extern const char* const kUiPageCss;
extern const char* const kUiPageJs;

}  // namespace qx
