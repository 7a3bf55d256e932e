// The older models' own Basic and Extended functions pages: only the common
// controls, with nothing to check.
#include <algorithm>
#include "ui/pages/page_common.h"

namespace ui::pages {
namespace {

void Fill(HWND, UiState&) {}
void Command(HWND, UiState&, int, WORD) {}
bool Check(HWND, UiState&, bool) { return true; }
std::u16string Summary(const UiState&) { return {}; }
void Restore(UiState&, const settings::SettingsRecord&) {}

constexpr PageHooks kHooks = {&Fill, &Command, &Check, &Summary, &Restore};

}  // namespace

INT_PTR OlderPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunPage(kHooks, page, message, wParam, lParam);
}

}  // namespace ui::pages
