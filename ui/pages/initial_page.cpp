// The Initial settings page: user ID, emulation after printing, manual-feed
// paper change, landscape feeding, EMF spooling, with the user ID check; its
// sub-dialogs (custom sizes, option configuration, user code, version) and its
// summary of the device information.
#include <algorithm>

#include "settings/features.h"
#include "ui/host/host_state.h"
#include "ui/pages/context_help.h"
#include "ui/pages/page_common.h"
#include "ui/pages/pages.h"

namespace ui::pages {
namespace {

namespace priv = settings::priv;

// Control IDs of the Initial settings page.
constexpr int kUserId = 2748, kEmulation = 1115, kPaperChange = 2812, kSideways = 2801;
constexpr int kEmfSpool = 2806, kCustomSizes = 2852, kOptions = 2573, kUserCode = 2788;
constexpr int kVersion = 1023;
// The user ID the printer takes: at most 8 half-width letters and digits.
constexpr std::size_t kUserIdLength = 8;
// Capacity of userIdText in WCHAR units, including its terminating zero.
constexpr std::size_t kUserIdTextChars = sizeof(UiState::userIdText) / sizeof(WCHAR);

void Fill(HWND page, UiState& s) {
  // The edit takes at most 8 characters, even where the buffer holds more.
  SendDlgItemMessageW(page, kUserId, EM_LIMITTEXT, kUserIdLength, 0);
  SetDlgItemTextW(page, kUserId, s.userIdText);
  // The combo is filled from the predefined emulation list and selected by the stored value.
  FillFeatureCombo(page, kEmulation, DescriptionOf(s).Predefined(settings::kEmulation),
                   I32(s, priv::kEmuration));
  CheckDlgButton(page, kPaperChange,
                 Option(s, settings::kOptPapersizechange) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, kSideways,
                 Option(s, settings::kOptDirectionside) ? BST_CHECKED : BST_UNCHECKED);
  // Ticking EMF spooling clears the bit that turns it off.
  CheckDlgButton(page, kEmfSpool, Option(s, settings::kOptEmfspool) ? BST_UNCHECKED : BST_CHECKED);
}

bool Ticked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

// The user-code dialog: the code as the printer sheet's user-code page takes
// it; OK stores it at once for the user.
constexpr SubDialog<UiState> kUserCodeDialog{
    &StateItself,
    [](HWND d, UiState& s) {
      SendDlgItemMessageW(d, resources::kUserCodeText, EM_LIMITTEXT,
                          settings::priv::kUserCodeBytes - 1, 0);
      SetDlgItemTextW(d, resources::kUserCodeText, UserCodeText(s).c_str());
    },
    // A code given is in use and confirmed.
    [](HWND d, UiState& s) {
      SetUserCodeText(s, ItemText(d, resources::kUserCodeText), 0x1 | 0x2);
      // Returning true always lets the dialog close.
      StoreUserCodeOfSheet(s);
      return true;
    },
    nullptr,
};

INT_PTR UserCodeProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunSubDialog(kUserCodeDialog, d, message, wParam, lParam);
}

// Both OK and Cancel end the dialog with IDOK. The stored state serves only context help.
INT_PTR VersionProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(d, DWLP_USER, lParam);
    FillVersionItems(d, *reinterpret_cast<const UiState*>(lParam));
    return TRUE;
  }
  const auto* s = reinterpret_cast<const UiState*>(GetWindowLongPtrW(d, DWLP_USER));
  if (s && ContextHelp(d, *s, message, wParam, lParam)) return TRUE;
  if (message == WM_COMMAND && ((wParam & 0xFFFF) == IDOK || (wParam & 0xFFFF) == IDCANCEL)) {
    EndDialog(d, IDOK);
    return TRUE;
  }
  return FALSE;
}

// Results are ignored. Each sub-dialog writes into s itself.
void OpenSubDialog(HWND page, UiState& s, int id) {
  auto open = [&](WORD dialog, DLGPROC proc) {
    (void)DialogBoxParamW(LibraryModule(), MAKEINTRESOURCEW(dialog), page, proc,
                          reinterpret_cast<LPARAM>(&s));
  };
  switch (id) {
    case kCustomSizes:
      (void)RegisterCustomSizes(page, s);
      return;
    case kOptions:
      (void)EditOptionConfiguration(page, s);
      return;
    case kUserCode:
      open(resources::kUserCodeDialog, &UserCodeProc);
      return;
    case kVersion:
      open(resources::kVersionDialog, &VersionProc);
      return;
    default:
      return;
  }
}

void Command(HWND page, UiState& s, int id, WORD code) {
  switch (id) {
    case kUserId: {
      std::u16string text = ItemText(page, kUserId);
      // The text is truncated to capacity minus one, so the buffer keeps a terminating zero. It is
      // not validated here; Check does that.
      if (text.size() >= kUserIdTextChars) text.resize(kUserIdTextChars - 1);
      std::fill(std::begin(s.userIdText), std::end(s.userIdText), 0);
      std::copy(text.begin(), text.end(), s.userIdText);
      return;
    }
    case kEmulation:
      // The stored emulation is the combo position.
      if (code == CBN_SELCHANGE) SetI32(s, priv::kEmuration, ComboSelection(page, kEmulation));
      return;
    case kPaperChange:
      SetOption(s, settings::kOptPapersizechange, Ticked(page, kPaperChange));
      return;
    case kSideways:
      SetOption(s, settings::kOptDirectionside, Ticked(page, kSideways));
      return;
    case kEmfSpool:
      // The stored bit is the inverse of the tick.
      SetOption(s, settings::kOptEmfspool, !Ticked(page, kEmfSpool));
      return;
    default:
      // Any other clicked control goes to OpenSubDialog, which ignores IDs it does not know.
      if (code == BN_CLICKED) OpenSubDialog(page, s, id);
      return;
  }
}

// Accepts up to 8 ASCII letters and digits, including an empty ID. "AB12" passes, while "ab-1" and
// full-width letters fail.
bool ValidUserId(std::u16string_view id) {
  if (id.size() > kUserIdLength) return false;
  for (char16_t c : id) {
    bool ascii = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    if (!ascii) return false;
  }
  return true;
}

// The record keeps at most 8 characters of the user ID, terminated.
void CopyUserId(UiState& s) {
  auto* target = reinterpret_cast<WCHAR*>(s.working.priv + priv::kUserId);
  // The whole record field of kUserIdChars units is zeroed, then at most 8 characters are copied.
  std::fill(target, target + priv::kUserIdChars, 0);
  std::u16string_view id = platform::WideView(s.userIdText, kUserIdTextChars);
  std::copy_n(id.begin(), std::min(id.size(), kUserIdLength), target);
}

bool Check(HWND page, UiState& s, bool apply) {
  // The ID is validated only when HasFunction(s, 1) holds, and a refusal happens before anything
  // is copied.
  if (HasFunction(s, 1) && !ValidUserId(platform::WideView(s.userIdText, kUserIdTextChars))) {
    Message(page, Text(5388), 5387, MB_OK | MB_ICONEXCLAMATION);
    Refuse(page, kUserId);
    return false;
  }
  // On apply the ID is copied into the record unless HasFunction(s, 10) holds.
  if (apply && !HasFunction(s, 10)) CopyUserId(s);
  // The sheet saves the custom sizes as the last apply left them.
  if (apply && HasFunction(s, 18)) s.savedCustomSizes = s.customSizes;
  return true;
}

// The user ID is left as it is by Restore.
void Restore(UiState& s, const settings::SettingsRecord& r) {
  settings::SetI32(s.working.priv, priv::kEmuration, settings::GetI32(r.priv, priv::kEmuration));
  std::uint16_t defaults = settings::GetU16(r.priv, priv::kPrintOptions);
  for (std::uint16_t bit :
       {settings::kOptPapersizechange, settings::kOptDirectionside, settings::kOptEmfspool}) {
    SetOption(s, bit, defaults & bit);
  }
}

constexpr PageHooks kHooks = {&Fill, &Command, &Check, &InitialSummary, &Restore};

}  // namespace

// Built from the description and the device information alone, without any working value.
std::u16string InitialSummary(const UiState& s) {
  return InitialSettingsSummary(DescriptionOf(s), s.deviceInfo);
}

INT_PTR InitialPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunPage(kHooks, page, message, wParam, lParam);
}

}  // namespace ui::pages
