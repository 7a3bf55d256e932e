// The option-configuration sub-dialog of the Initial settings page
// ("ｵﾌﾟｼｮﾝ構成"): the device's installed options, or on printers whose options
// are trays the input and output trays and the colour type, as the device
// information store keeps them; its button asks the device itself.
#include "settings/features.h"
#include "ui/host/host_state.h"
#include "ui/host/sheet_store.h"
#include "ui/pages/context_help.h"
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
  // The trays of the check boxes, in order.
  std::vector<TrayChoice> in, out;
};

bool Trays(const ConfigDialog& c) { return c.place.printerFunction & kFunctionTrays; }

// A check box of the dialog: its text, or empty and disabled when the printer
// has no such option or tray.
void SetCheck(HWND d, int id, const std::u16string* text, bool checked, bool mayChange) {
  SetDlgItemTextW(d, id, text ? text->c_str() : u"");
  EnableWindow(GetDlgItem(d, id), text != nullptr && mayChange);
  CheckDlgButton(d, id, text && checked ? BST_CHECKED : BST_UNCHECKED);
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
  for (int i = 0; i < kConfigChecks; ++i) {
    auto n = static_cast<std::size_t>(i);
    const TrayChoice* in = n < c.in.size() ? &c.in[n] : nullptr;
    const TrayChoice* out = n < c.out.size() ? &c.out[n] : nullptr;
    SetCheck(d, resources::kInTrayCheck + i, in ? &in->name : nullptr,
             in && (c.info.inputTray & in->bit), may);
    SetCheck(d, resources::kOutTrayCheck + i, out ? &out->name : nullptr,
             out && (c.info.outputTray & out->bit), may);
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
  auto bits = [&](int first, const std::vector<TrayChoice>& trays, std::uint16_t value) {
    for (std::size_t n = 0; n < trays.size() && n < kConfigChecks; ++n) {
      std::uint16_t bit = trays[n].bit;
      value = Ticked(d, first + static_cast<int>(n)) ? static_cast<std::uint16_t>(value | bit)
                                                     : static_cast<std::uint16_t>(value & ~bit);
    }
    return value;
  };
  c.info.inputTray = bits(resources::kInTrayCheck, c.in, c.info.inputTray);
  c.info.outputTray = bits(resources::kOutTrayCheck, c.out, c.info.outputTray);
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

constexpr SubDialog<ConfigDialog> kConfigDialog{
    [](const ConfigDialog& c) -> const UiState& { return *c.s; },
    [](HWND d, ConfigDialog& c) { Fill(d, c); },
    [](HWND d, ConfigDialog& c) {
      Take(d, c);
      return true;
    },
    [](HWND d, ConfigDialog& c) {
      RestoreDefaults(c);
      Fill(d, c);
    },
    // Without the device-information library nothing changes.
    [](HWND d, ConfigDialog& c, int id, WORD) {
      if (id != resources::kAskDevice) return false;
      Take(d, c);
      if (QueryDeviceInfo(c.place, &c.info)) c.asked = true;
      Fill(d, c);
      return true;
    },
};

INT_PTR ConfigProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunSubDialog(kConfigDialog, d, message, wParam, lParam);
}

}  // namespace

bool EditOptionConfiguration(HWND page, UiState& s) {
  ConfigDialog c{&s, SheetStorePlace(s), s.deviceInfo, false, {}, {}};
  if (Trays(c)) {
    c.in = InputTrayChoices(DescriptionOf(s));
    c.out = OutputTrayChoices(DescriptionOf(s));
  }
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
