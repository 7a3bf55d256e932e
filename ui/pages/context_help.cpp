// Context help: text popups from the help strings, or the model's help file.
#include "ui/pages/context_help.h"

#include "resources/dialog_templates.h"
#include "resources/help_strings.h"
#include "ui/host/host_state.h"
#include "ui/host/ui_tables.h"
#include "ui/pages/page_common.h"

namespace ui::pages {
namespace {

// Printers that explain their controls themselves, without a help file.
constexpr int kFunctionHelpPopup = 27;
// The command of the context menu's only entry.
constexpr UINT_PTR kHelpCommand = 1;

// The help files by the model table's fourth value; every printer is installed
// with the first one, so a model without a row (or with a value not listed)
// gets it too.
// clang-format off
constexpr const char16_t* kHelpFiles[] = {
    u"PenKitGL.hlp",  // 1
};
// clang-format on

bool PopupHelp(const UiState& s) { return HasFunction(s, kFunctionHelpPopup); }

// The id of `window` when it is a control of `dialog`, else 0.
int ControlOf(HWND dialog, HWND window) {
  if (window == nullptr || window == dialog || GetParent(window) != dialog) return 0;
  return GetDlgCtrlID(window);
}

void ShowPopup(HWND dialog, UINT string) {
  HH_POPUP popup{};
  popup.cbStruct = sizeof popup;
  popup.hinst = LibraryModule();
  popup.idString = string;
  popup.clrForeground = popup.clrBackground = static_cast<COLORREF>(-1);
  (void)HtmlHelpW(dialog, nullptr, HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&popup));
}

// F1 on a control: its text, or its topic as a popup of the help file.
void ExplainControl(HWND dialog, const UiState& s, int control) {
  UINT string = resources::HelpStringOf(control);
  if (string == 0) return;
  if (PopupHelp(s)) {
    ShowPopup(dialog, string);
  } else {
    (void)WinHelpW(dialog, HelpFile(s), HELP_CONTEXTPOPUP, string);
  }
}

// A right-click on a control: the one-entry menu first on printers that show
// the texts themselves.
void ContextMenu(HWND dialog, const UiState& s, int control, LPARAM at) {
  UINT string = resources::HelpStringOf(control);
  if (string == 0) return;
  if (!PopupHelp(s)) {
    (void)WinHelpW(dialog, HelpFile(s), HELP_CONTEXTPOPUP, string);
    return;
  }
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  UINT_PTR chosen = 0;
  if (AppendMenuW(menu, MF_STRING, kHelpCommand, u"ﾍﾙﾌﾟ")) {
    // The screen position of the click: x in the low word, y in the high word.
    auto x = static_cast<short>(at & 0xFFFF), y = static_cast<short>((at >> 16) & 0xFFFF);
    chosen = static_cast<UINT_PTR>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, dialog, nullptr));
  }
  DestroyMenu(menu);
  if (chosen == kHelpCommand) ShowPopup(dialog, string);
}

// The help buttons: the topic of the control that has the focus, or, with no
// control of the dialog focused, the help file's contents (the popup printers
// say how to reach a control's text).
void HelpButton(HWND dialog, const UiState& s) {
  int focused = ControlOf(dialog, GetFocus());
  UINT string = focused == IDOK || focused == IDCANCEL || focused == resources::kHelpButton
                    ? 0
                    : resources::HelpStringOf(focused);
  if (PopupHelp(s)) {
    ShowPopup(dialog, string ? string : resources::HelpStringOf(resources::kHelpButton));
  } else if (string) {
    (void)WinHelpW(dialog, HelpFile(s), HELP_CONTEXT, string);
  } else {
    (void)WinHelpW(dialog, HelpFile(s), HELP_FINDER, 0);
  }
}

}  // namespace

const char16_t* HelpFile(const UiState& s) {
  const UiModelRow* row = FindUiModelRow(s.driverName);
  int n = row ? row->values[3] : 0;
  bool listed = n >= 1 && static_cast<std::size_t>(n) <= std::size(kHelpFiles);
  return kHelpFiles[listed ? static_cast<std::size_t>(n) - 1 : 0];
}

bool ContextHelp(HWND dialog, const UiState& s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      if (info && info->iContextType == HELPINFO_WINDOW) {
        ExplainControl(dialog, s, ControlOf(dialog, static_cast<HWND>(info->hItemHandle)));
      }
      return true;
    }
    case WM_CONTEXTMENU:
      ContextMenu(dialog, s, ControlOf(dialog, reinterpret_cast<HWND>(wParam)), lParam);
      return true;
    case WM_COMMAND:
      if ((wParam & 0xFFFF) != resources::kHelpButton) return false;
      if (((wParam >> 16) & 0xFFFF) == BN_CLICKED) HelpButton(dialog, s);
      return true;
    case WM_NOTIFY:
      if (lParam == 0 || reinterpret_cast<const NMHDR*>(lParam)->code != PSN_HELP) return false;
      HelpButton(dialog, s);
      return true;
    default:
      return false;
  }
}

}  // namespace ui::pages
