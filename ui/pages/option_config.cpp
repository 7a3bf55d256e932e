// The option-configuration sub-dialog of the Initial settings page
// ("ｵﾌﾟｼｮﾝ構成"): the device's installed options, or on printers whose options
// are trays the input and output trays and the colour type, as the device
// information store keeps them; its button asks the device itself.
#include "settings/features.h"
#include "ui/host/host_state.h"
#include "ui/host/sheet_store.h"
#include "ui/pages/page_common.h"

namespace ui::pages {
namespace {

using resources::kConfigChecks;

// The dialog works on a copy of the device information until OK.
struct ConfigDialog {
  UiState* s;
  DeviceInfoPlace place;
  DeviceInfo info;
  bool asked;  // the device answered the button
};

bool Trays(const ConfigDialog& c) { return c.place.printerFunction & kFunctionTrays; }

// A check box of the dialog: its text, or empty and disabled when the printer
// has no such option or tray.
void SetCheck(HWND d, int id, const std::u16string* text, bool checked, bool mayChange) {
  SetDlgItemTextW(d, id, text ? text->c_str() : u"");
  EnableWindow(GetDlgItem(d, id), text != nullptr && mayChange);
  CheckDlgButton(d, id, text && checked ? BST_CHECKED : BST_UNCHECKED);
}

// The names of a feature's first ten options, without the number after "^".
std::vector<std::u16string> OptionNames(const settings::Description& d, std::uint16_t which) {
  settings::Feature f = d.Predefined(which);
  std::vector<std::u16string> names;
  for (int n = 0; f && n < f.OptionCount() && n < kConfigChecks; ++n) {
    std::u16string text = settings::OptionText(f, n);
    names.push_back(text.substr(0, text.find(u'^')));
  }
  return names;
}

// The display text of a device option: its translation, else its name.
std::u16string DeviceOptionText(const settings::Description& d, const std::u16string& name) {
  settings::Feature f = d.Predefined(settings::kDeviceOption);
  int n = settings::FindOptionByWideName(f, name);
  return n < 0 ? name : settings::OptionText(f, n);
}

void Fill(HWND d, const ConfigDialog& c) {
  settings::Description desc = DescriptionOf(*c.s);
  bool may = c.s->mayChange;
  bool trays = Trays(c);
  for (int i = 0; i < kConfigChecks; ++i) {
    auto n = static_cast<std::size_t>(i);
    std::u16string text;
    bool has = !trays && n < c.info.options.size();
    if (has) text = DeviceOptionText(desc, c.info.options[n].name);
    SetCheck(d, resources::kOptionCheck + i, has ? &text : nullptr,
             has && c.info.options[n].installed == 1, may);
  }
  std::vector<std::u16string> in =
      trays ? OptionNames(desc, settings::kInputSlot) : std::vector<std::u16string>();
  std::vector<std::u16string> out =
      trays ? OptionNames(desc, settings::kOutputBin) : std::vector<std::u16string>();
  for (int i = 0; i < kConfigChecks; ++i) {
    auto n = static_cast<std::size_t>(i);
    SetCheck(d, resources::kInTrayCheck + i, n < in.size() ? &in[n] : nullptr,
             (c.info.inputTray >> i) & 1u, may);
    SetCheck(d, resources::kOutTrayCheck + i, n < out.size() ? &out[n] : nullptr,
             (c.info.outputTray >> i) & 1u, may);
  }
  CheckRadioButton(d, resources::kMonoRadio, resources::kColorRadio,
                   c.info.colorType == 0 ? resources::kMonoRadio : resources::kColorRadio);
  EnableWindow(GetDlgItem(d, resources::kMonoRadio), trays && may);
  EnableWindow(GetDlgItem(d, resources::kColorRadio), trays && may);
  EnableWindow(GetDlgItem(d, resources::kAskDevice), may);
}

bool Ticked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }

// The choices of the check boxes into the copy; bits beyond the boxes stay.
void Take(HWND d, ConfigDialog& c) {
  if (!Trays(c)) {
    for (std::size_t n = 0; n < c.info.options.size() && n < kConfigChecks; ++n)
      c.info.options[n].installed = Ticked(d, resources::kOptionCheck + static_cast<int>(n));
    return;
  }
  auto bits = [&](int first, std::uint16_t value) {
    for (int i = 0; i < kConfigChecks; ++i) {
      if (!IsWindowEnabled(GetDlgItem(d, first + i))) continue;
      auto bit = static_cast<std::uint16_t>(1u << i);
      value = Ticked(d, first + i) ? static_cast<std::uint16_t>(value | bit)
                                   : static_cast<std::uint16_t>(value & ~bit);
    }
    return value;
  };
  c.info.inputTray = bits(resources::kInTrayCheck, c.info.inputTray);
  c.info.outputTray = bits(resources::kOutTrayCheck, c.info.outputTray);
  c.info.colorType = Ticked(d, resources::kColorRadio) ? 1 : 0;
}

void RestoreDefaults(ConfigDialog& c) {
  settings::SettingsRecord r = Defaults(*c.s);
  DeviceInfo defaults = RecordDeviceInfo(c.place, r.priv);
  c.info.options = defaults.options;
  c.info.inputTray = defaults.inputTray;
  c.info.outputTray = defaults.outputTray;
  c.info.colorType = defaults.colorType;
}

INT_PTR ConfigProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(d, DWLP_USER, lParam);
    Fill(d, *reinterpret_cast<ConfigDialog*>(lParam));
    return TRUE;
  }
  auto* c = reinterpret_cast<ConfigDialog*>(GetWindowLongPtrW(d, DWLP_USER));
  if (message != WM_COMMAND || c == nullptr) return FALSE;
  switch (wParam & 0xFFFF) {
    case IDOK:
      Take(d, *c);
      EndDialog(d, IDOK);
      return TRUE;
    case IDCANCEL:
      EndDialog(d, IDCANCEL);
      return TRUE;
    case resources::kRestoreDefaults:
      RestoreDefaults(*c);
      Fill(d, *c);
      return TRUE;
    case resources::kAskDevice:
      // Without the device-information library nothing changes.
      Take(d, *c);
      if (QueryDeviceInfo(c->place, &c->info)) c->asked = true;
      Fill(d, *c);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

bool EditOptionConfiguration(HWND page, UiState& s) {
  ConfigDialog c{&s, SheetStorePlace(s), s.deviceInfo, false};
  INT_PTR answer =
      DialogBoxParamW(LibraryModule(), MAKEINTRESOURCEW(resources::kOptionConfigDialog), page,
                      &ConfigProc, reinterpret_cast<LPARAM>(&c));
  if (answer != IDOK || (!c.asked && c.info == s.deviceInfo)) return false;
  s.deviceInfo = c.info;
  s.deviceInfoChanged = true;
  DeviceInfoIntoRecord(c.place, s.deviceInfo, s.working.priv);
  return true;
}

}  // namespace ui::pages
