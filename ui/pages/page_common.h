// What every document page shares: the procedure that runs a page from its
// hooks (fill, command, checks, summary, restore defaults), the messages of the
// checks, the edits' number forms and the feature combo boxes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "resources/dialog_templates.h"
#include "settings/description.h"
#include "settings/settings_record.h"
#include "ui/host/ui_state.h"
#include "ui/pages/context_help.h"

namespace ui::pages {

struct PageHooks {
  // The controls from the working record.
  void (*fill)(HWND page, UiState& s);
  // A control changed (its id and notification): the record follows at once.
  void (*command)(HWND page, UiState& s, int id, WORD code);
  // The checks of leaving (apply false) or applying (apply true) the page;
  // false refuses, after the message and with the corrected value in place.
  bool (*check)(HWND page, UiState& s, bool apply);
  // The summary box's text.
  std::u16string (*summary)(const UiState& s);
  // The page's own fields back to the description's defaults.
  void (*restore)(UiState& s, const settings::SettingsRecord& defaults);
};

INT_PTR RunPage(const PageHooks& hooks, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
UiState* StateOf(HWND page);
bool HasFunction(const UiState& s, int bit);

// A string of the library's table ("" when missing).
std::u16string Text(UINT id);
// String `id` with its "%d" filled from `numbers` in order.
std::u16string Format(UINT id, std::initializer_list<int> numbers);
// A message box with texts from the table; its answer.
int Message(HWND page, const std::u16string& text, UINT captionId, UINT style);
// Gives the control the focus with its text selected and refuses to leave.
void Refuse(HWND page, int control);

// Replaces a fixed text field of the state with `text`, cut to its room and
// terminated.
template <std::size_t N>
void CopyText(WCHAR (&field)[N], std::u16string_view text) {
  std::fill(field, field + N, 0);
  std::copy_n(text.begin(), std::min(text.size(), N - 1), field);
}

std::u16string Num(long value);
// "12.34" for 1234 with two decimals; the sign in front.
std::u16string FixedText(long value, int decimals);
// A decimal number with at most `decimals` digits after the point (blanks
// around allowed); false for anything else or beyond ±1e9.
bool ParseFixed(std::u16string_view text, int decimals, long* value);
std::u16string ItemText(HWND page, int id);

// Fills a combo box with a feature's options (item data: the position) and
// selects `selected` when the feature has that option, else nothing.
void FillFeatureCombo(HWND page, int id, settings::Feature f, int selected);
int ComboSelection(HWND page, int id);
LPARAM ComboData(HWND page, int id);
void AddItem(HWND page, int id, const std::u16string& text, LPARAM data);

// Record fields.
inline std::int16_t I16(const UiState& s, std::size_t at) {
  return settings::GetI16(s.working.priv, at);
}
inline std::int32_t I32(const UiState& s, std::size_t at) {
  return settings::GetI32(s.working.priv, at);
}
inline void SetI16(UiState& s, std::size_t at, long v) {
  settings::SetI16(s.working.priv, at, static_cast<std::int16_t>(v));
}
inline void SetI32(UiState& s, std::size_t at, long v) {
  settings::SetI32(s.working.priv, at, static_cast<std::int32_t>(v));
}
bool Option(const UiState& s, std::uint16_t bit);
void SetOption(UiState& s, std::uint16_t bit, bool on);
// The description's defaults for the state's printer.
settings::SettingsRecord Defaults(const UiState& s);

// A modal sub-dialog as its hooks. Its procedure keeps the context
// DialogBoxParamW hands it (the UI state, or a record that holds it), answers
// context help, ends on Cancel, and leaves the rest to the hooks.
template <typename Context>
struct SubDialog {
  const UiState& (*state)(const Context&);
  void (*fill)(HWND d, Context& c);
  // OK: true ends the dialog; false keeps it open (after a refusal).
  bool (*accept)(HWND d, Context& c);
  // "標準に戻す(&D)". Null: the dialog has none.
  void (*restore)(HWND d, Context& c);
  // Any other control; true when handled. Null: none.
  bool (*command)(HWND d, Context& c, int id, WORD code) = nullptr;
};

inline const UiState& StateItself(const UiState& s) { return s; }

template <typename Context>
INT_PTR RunSubDialog(const SubDialog<Context>& hooks, HWND d, UINT message, WPARAM wParam,
                     LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(d, DWLP_USER, lParam);
    hooks.fill(d, *reinterpret_cast<Context*>(lParam));
    return TRUE;
  }
  auto* c = reinterpret_cast<Context*>(GetWindowLongPtrW(d, DWLP_USER));
  if (c && ContextHelp(d, hooks.state(*c), message, wParam, lParam)) return TRUE;
  if (message != WM_COMMAND || c == nullptr) return FALSE;
  const int id = static_cast<int>(wParam & 0xFFFF);
  switch (id) {
    case IDOK:
      if (hooks.accept(d, *c)) EndDialog(d, IDOK);
      return TRUE;
    case IDCANCEL:
      EndDialog(d, IDCANCEL);
      return TRUE;
    case resources::kRestoreDefaults:
      if (hooks.restore == nullptr) return FALSE;
      hooks.restore(d, *c);
      return TRUE;
    default:
      return hooks.command && hooks.command(d, *c, id, static_cast<WORD>(wParam >> 16)) ? TRUE
                                                                                        : FALSE;
  }
}

// The pages' procedures.
INT_PTR BasicPageProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR EditPageProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR PenPageProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR QualityPageProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR InitialPageProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR OlderPageProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR VersionPageProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR UserCodePageProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR AuthenticationPageProc(HWND, UINT, WPARAM, LPARAM);

// The save/recall/delete dialog of settings files; true when a recall replaced
// the working record.
bool SettingsFileDialog(HWND page, UiState& s);
// The text file a saved settings file gets appended.
std::u16string SettingsFileAppendix();

// The screen-colour sub-dialog; true when OK changed the record's colours.
bool EditScreenColors(HWND page, UiState& s);

// The automatic scale of a custom drawing or paper size: each axis's ratio
// in whole percent rounded half up (tenths: times 10), clamped to 20 to 400 %,
// the smaller of the two; 100 % when a size is 0.
long CustomScale(long width, long length, long paperWidth, long paperLength, bool tenths);
// The option-configuration sub-dialog of the Initial settings page: the
// device's options or trays as the store keeps them. True when OK changed the
// state's device information (the working record follows it).
bool EditOptionConfiguration(HWND page, UiState& s);
// The custom-size registration sub-dialog: up to 10 named sizes into the
// state's custom-size list; true on OK.
bool RegisterCustomSizes(HWND page, UiState& s);
// The custom drawing size (`paper` false: FreeYoko, FreeTate, the form) or
// paper size (`paper` true: freeYousiy, freeYousit, youshi) of paper code
// `code`: 256 asks for it in the custom-size entry sub-dialog, 384 to 393 take
// the registered size. False when the user cancelled; other codes: true,
// nothing changed.
bool EditCustomSize(HWND page, UiState& s, bool paper, int code);
// The custom sizes the Basic page offers after the description's papers: the
// free size (code 256) and the registered sizes (384 on).
struct CustomPaperEntry {
  std::u16string name;
  std::int16_t code;
};
std::vector<CustomPaperEntry> CustomPaperEntries(const UiState& s);

// The printer sheet's version items and user code, shared with the Initial
// settings page's sub-dialogs.
void FillVersionItems(HWND dialog, const UiState& s);
std::u16string UserCodeText(const UiState& s);
// The user code as typed into the record (8-bit, terminated) with `flag`, or
// no code and flag 0 when empty.
void SetUserCodeText(UiState& s, std::u16string_view text, std::uint8_t flag);

// The summaries, for the pages and their tests.
std::u16string BasicSummary(const UiState& s);
std::u16string EditSummary(const UiState& s);
std::u16string PenSummary(const UiState& s);
std::u16string QualitySummary(const UiState& s);
std::u16string InitialSummary(const UiState& s);

}  // namespace ui::pages
