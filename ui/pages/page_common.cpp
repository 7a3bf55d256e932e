// The shared procedure of the document pages and their helpers.
#include "ui/pages/page_common.h"
#include <algorithm>

#include <cstring>

#include "settings/features.h"
#include "settings/settings_defaults.h"
#include "ui/host/host_state.h"
#include "ui/host/message_format.h"
#include "ui/pages/context_help.h"

namespace ui::pages {
namespace {

// Shared size of the buffers for loaded strings, formatted messages and control texts; longer text
// is cut to fit by the calls that fill them.
constexpr int kStringChars = 1024;
// The summary box holds at most 4,096 bytes.
constexpr std::size_t kSummaryChars = 4096 / sizeof(WCHAR) - 1;

// Rebuilds the summary from the shared state each time, cut to 2047 characters so that the text
// and its terminator fit the box's 4,096 bytes.
void Refresh(const PageHooks& hooks, HWND page, const UiState& s) {
  std::u16string text = hooks.summary(s);
  if (text.size() > kSummaryChars) text.resize(kSummaryChars);
  SetDlgItemTextW(page, resources::kSummaryBox, text.c_str());
}

// The page counts as changed while the record differs from the opening one.
void MarkChanged(HWND page, const UiState& s) {
  // Compares the whole record byte by byte, so a change to a field the page does not show also
  // counts, and an edit set back to its opening value clears the mark again.
  bool changed = std::memcmp(&s.working, &s.opening, sizeof s.working) != 0;
  SendMessageW(GetParent(page), changed ? PSM_CHANGED : PSM_UNCHANGED,
               reinterpret_cast<WPARAM>(page), 0);
}

// Apply after the checks: the sheet hears the result, which copies the record
// out to the caller.
void Commit(HWND page, UiState& s) {
  // Set before the sheet is told, so the state already reads as applied when the result copies the
  // record out.
  s.applied = true;
  if (s.comPropSheet) {
    (void)s.comPropSheet(s.comPropSheetHandle, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(page),
                         CPSUI_OK);
  }
  // After a commit the page reads as unchanged, so Apply stays off until the next edit.
  SendMessageW(GetParent(page), PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
}

// A user who may not change the printer sees the page read-only.
void ReadOnly(HWND page) {
  // Tries every control id below 0xFFFF; each one that exists is disabled except the summary box,
  // which stays readable.
  for (int id = 0; id < 0xFFFF; ++id) {
    HWND c = GetDlgItem(page, id);
    if (c && id != resources::kSummaryBox) EnableWindow(c, FALSE);
  }
}

}  // namespace

// The pointer is stored at WM_INITDIALOG, so this is null before then or when the stored value
// fails IsUiState; callers must check for null.
UiState* StateOf(HWND page) {
  auto* s = reinterpret_cast<UiState*>(GetWindowLongPtrW(page, DWLP_USER));
  return IsUiState(s) ? s : nullptr;
}

// `bit` is a bit position: bit 3, for example, tests the value 0x8 of PrinterFunction.
bool HasFunction(const UiState& s, int bit) {
  return (DescriptionOf(s).PrinterFunction() >> bit) & 1u;
}

INT_PTR RunPage(const PageHooks& hooks, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    auto* s = sheetPage ? reinterpret_cast<UiState*>(sheetPage->lParam) : nullptr;
    // A rejected state leaves DWLP_USER unset, so StateOf returns null and every later message of
    // the page returns FALSE.
    if (!IsUiState(s)) return FALSE;
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    hooks.fill(page, *s);
    Refresh(hooks, page, *s);
    // Comes after fill so that the hook's own enabling cannot undo the read-only view.
    if (!s->mayChange) ReadOnly(page);
    return TRUE;
  }
  UiState* s = StateOf(page);
  if (s == nullptr) return FALSE;
  // Context help comes first; a message it takes never reaches the command handling below.
  if (ContextHelp(page, *s, message, wParam, lParam)) return TRUE;
  if (message == WM_COMMAND) {
    int id = static_cast<int>(wParam & 0xFFFF);
    auto code = static_cast<WORD>((wParam >> 16) & 0xFFFF);
    // Restore Defaults is handled here for every page: only BN_CLICKED acts, other notifications
    // return without marking the page; the hook gets a freshly built default record and fill
    // redraws the controls.
    if (id == resources::kRestoreDefaults) {
      if (code != BN_CLICKED) return TRUE;
      hooks.restore(*s, Defaults(*s));
      hooks.fill(page, *s);
    } else {
      hooks.command(page, *s, id, code);
    }
    // Runs after every command, even one the hook ignored, so the Apply state and the summary
    // always follow the record.
    MarkChanged(page, *s);
    Refresh(hooks, page, *s);
    return TRUE;
  }
  if (message == WM_NOTIFY && lParam) {
    switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
      case PSN_SETACTIVE:
        // Refilled on each activation because another page may have changed the shared state;
        // result 0 accepts the activation.
        hooks.fill(page, *s);
        Refresh(hooks, page, *s);
        SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
        return TRUE;
      case PSN_KILLACTIVE: {
        bool ok = hooks.check(page, *s, false);
        Refresh(hooks, page, *s);
        // The check runs with false here; a result of TRUE keeps the user on this page.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, ok ? FALSE : TRUE);
        return TRUE;
      }
      case PSN_APPLY: {
        bool ok = hooks.check(page, *s, true);
        Refresh(hooks, page, *s);
        // Commits only when the check with true passes; otherwise PSNRET_INVALID_NOCHANGEPAGE
        // keeps the sheet open on this page.
        if (ok) Commit(page, *s);
        SetWindowLongPtrW(page, DWLP_MSGRESULT, ok ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE);
        return TRUE;
      }
      case PSN_RESET:
        // Cancel clears the applied flag set by an earlier Apply.
        s->applied = false;
        SendMessageW(GetParent(page), PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
        return TRUE;
      default:
        return FALSE;
    }
  }
  return FALSE;
}

std::u16string Text(UINT id) {
  WCHAR text[kStringChars];
  // A missing or empty string resource gives an empty text.
  if (LoadStringW(LibraryModule(), id, text, kStringChars) <= 0) return {};
  return text;
}

std::u16string Format(UINT id, std::initializer_list<int> numbers) {
  std::u16string format = Text(id);
  MessageArg args[4] = {};
  std::size_t n = 0;
  for (int v : numbers) {
    // At most four numbers are passed on and further ones are dropped; a negative number is stored
    // as its unsigned 32-bit value.
    if (n < std::size(args)) args[n++].number = static_cast<std::uint32_t>(v);
  }
  WCHAR text[kStringChars];
  (void)FormatLibraryMessage(text, kStringChars, format, {args, n});
  return text;
}

int Message(HWND page, const std::u16string& text, UINT captionId, UINT style) {
  std::u16string caption = Text(captionId);
  return MessageBoxW(page, text.c_str(), caption.c_str(), style);
}

// Selects the whole text of the edit control and focuses it, so the refused value can be typed
// over.
void Refuse(HWND page, int control) {
  SendDlgItemMessageW(page, control, EM_SETSEL, 0, -1);
  SetFocus(GetDlgItem(page, control));
}

std::u16string Num(long value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// Example: -1234 with 2 decimals gives scale 100, "-", "12", then the fraction "34", so "-12.34";
// 5 with 2 decimals pads the fraction "5" to "05", so "0.05".
std::u16string FixedText(long value, int decimals) {
  long scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  std::u16string text = value < 0 ? u"-" : u"";
  long magnitude = value < 0 ? -value : value;
  text += Num(magnitude / scale);
  if (decimals > 0) {
    std::u16string fraction = Num(magnitude % scale);
    text += u"." + std::u16string(static_cast<std::size_t>(decimals) - fraction.size(), u'0') +
            fraction;
  }
  return text;
}

// Accepts surrounding spaces, one sign, one point, at most nine whole digits and at most
// `decimals` fraction digits; on failure *value is left as it was.
bool ParseFixed(std::u16string_view text, int decimals, long* value) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  bool negative = !text.empty() && text.front() == u'-';
  if (negative || (!text.empty() && text.front() == u'+')) text.remove_prefix(1);
  long whole = 0, fraction = 0;
  int digits = 0, fractionDigits = 0;
  bool point = false;
  for (char16_t c : text) {
    if (c == u'.' && !point) {
      point = true;
      continue;
    }
    if (c < u'0' || c > u'9') return false;
    if (point) {
      if (++fractionDigits > decimals) return false;
      fraction = fraction * 10 + (c - u'0');
    } else {
      if (++digits > 9) return false;
      whole = whole * 10 + (c - u'0');
    }
  }
  // A text with no digits, such as "", "-" or ".", is refused.
  if (digits == 0 && fractionDigits == 0) return false;
  // The fraction is scaled to `decimals` places: "1.5" with 2 decimals gives whole 1 and fraction
  // 50, so the value is 150.
  for (int i = fractionDigits; i < decimals; ++i) fraction *= 10;
  long scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  long v = whole * scale + fraction;
  *value = negative ? -v : v;
  return true;
}

std::u16string ItemText(HWND page, int id) {
  WCHAR text[kStringChars];
  GetDlgItemTextW(page, id, text, kStringChars);
  return text;
}

void AddItem(HWND page, int id, const std::u16string& text, LPARAM data) {
  LRESULT at =
      SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  SendDlgItemMessageW(page, id, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
}

void FillFeatureCombo(HWND page, int id, settings::Feature f, int selected) {
  SendDlgItemMessageW(page, id, CB_RESETCONTENT, 0, 0);
  int count = f ? f.OptionCount() : 0;
  for (int n = 0; n < count; ++n) {
    // Shown without the device number after "^".
    std::u16string text = settings::OptionText(f, n);
    // "A4^9" shows as "A4"; without '^' find gives npos and the whole text stays.
    AddItem(page, id, text.substr(0, text.find(u'^')), n);
  }
  // An index the description does not have selects nothing.
  bool has = f && selected >= 0 && f.OptionAt(selected);
  SendDlgItemMessageW(page, id, CB_SETCURSEL, has ? static_cast<WPARAM>(selected) : WPARAM(-1), 0);
}

int ComboSelection(HWND page, int id) {
  return static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0));
}

LPARAM ComboData(HWND page, int id) {
  LRESULT at = SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0);
  // Returns CB_ERR when nothing is selected.
  return at < 0 ? CB_ERR
                : SendDlgItemMessageW(page, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
}

bool Option(const UiState& s, std::uint16_t bit) {
  // The print options are bit flags in one 16-bit field of the working record.
  return (settings::GetU16(s.working.priv, settings::priv::kPrintOptions) & bit) != 0;
}

void SetOption(UiState& s, std::uint16_t bit, bool on) {
  std::uint16_t v = settings::GetU16(s.working.priv, settings::priv::kPrintOptions);
  v = on ? static_cast<std::uint16_t>(v | bit) : static_cast<std::uint16_t>(v & ~bit);
  settings::SetU16(s.working.priv, settings::priv::kPrintOptions, v);
}

settings::SettingsRecord Defaults(const UiState& s) {
  settings::SettingsRecord r;
  // An empty driver name is passed as null.
  settings::SetDefaults(r, s.driverName[0] ? s.driverName : nullptr, DescriptionOf(s));
  return r;
}

}  // namespace ui::pages
