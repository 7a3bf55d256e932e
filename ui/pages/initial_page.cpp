// The Initial settings page: user ID, emulation after printing, manual-feed
// paper change, landscape feeding, EMF spooling, with the user ID check.
#include <algorithm>
#include "settings/features.h"
#include "ui/pages/page_common.h"

namespace ui::pages {
namespace {

namespace priv = settings::priv;

constexpr int kUserId = 2748, kEmulation = 1115, kPaperChange = 2812, kSideways = 2801;
constexpr int kEmfSpool = 2806;
// The user ID the printer takes: at most 8 half-width letters and digits.
constexpr std::size_t kUserIdLength = 8;
constexpr std::size_t kUserIdTextChars = std::size(UiState{}.userIdText);

void Fill(HWND page, UiState& s) {
  SendDlgItemMessageW(page, kUserId, EM_LIMITTEXT, kUserIdLength, 0);
  SetDlgItemTextW(page, kUserId, s.userIdText);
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

void Command(HWND page, UiState& s, int id, WORD code) {
  switch (id) {
    case kUserId: {
      std::u16string text = ItemText(page, kUserId);
      if (text.size() >= kUserIdTextChars) text.resize(kUserIdTextChars - 1);
      std::fill(std::begin(s.userIdText), std::end(s.userIdText), 0);
      std::copy(text.begin(), text.end(), s.userIdText);
      return;
    }
    case kEmulation:
      if (code == CBN_SELCHANGE) SetI32(s, priv::kEmuration, ComboSelection(page, kEmulation));
      return;
    case kPaperChange:
      SetOption(s, settings::kOptPapersizechange, Ticked(page, kPaperChange));
      return;
    case kSideways:
      SetOption(s, settings::kOptDirectionside, Ticked(page, kSideways));
      return;
    case kEmfSpool:
      SetOption(s, settings::kOptEmfspool, !Ticked(page, kEmfSpool));
      return;
    default:
      return;
  }
}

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
  std::fill(target, target + priv::kUserIdChars, 0);
  std::u16string_view id = platform::WideView(s.userIdText, kUserIdTextChars);
  std::copy_n(id.begin(), std::min(id.size(), kUserIdLength), target);
}

bool Check(HWND page, UiState& s, bool apply) {
  if (HasFunction(s, 1) && !ValidUserId(platform::WideView(s.userIdText, kUserIdTextChars))) {
    Message(page, Text(5388), 5387, MB_OK | MB_ICONEXCLAMATION);
    Refuse(page, kUserId);
    return false;
  }
  if (apply && !HasFunction(s, 10)) CopyUserId(s);
  return true;
}

void Restore(UiState& s, const settings::SettingsRecord& r) {
  settings::SetI32(s.working.priv, priv::kEmuration, settings::GetI32(r.priv, priv::kEmuration));
  std::uint16_t defaults = settings::GetU16(r.priv, priv::kPrintOptions);
  for (std::uint16_t bit :
       {settings::kOptPapersizechange, settings::kOptDirectionside, settings::kOptEmfspool}) {
    SetOption(s, bit, defaults & bit);
  }
}

constexpr PageHooks kHooks = {&Fill, &Command, &Check, &InitialSummary, &Restore};

std::u16string TrayLines(const settings::Description& d, settings::PredefinedFeature which,
                         std::uint32_t bits) {
  settings::Feature f = d.Predefined(which);
  std::u16string lines;
  for (int n = 0; f && n < f.OptionCount() && n < 32; ++n) {
    if (bits & (1u << n)) lines += u" " + settings::OptionText(f, n) + u"\r\n";
  }
  return lines.empty() ? u" なし\r\n" : lines;
}

}  // namespace

std::u16string InitialSummary(const UiState& s) {
  settings::Description d = DescriptionOf(s);
  const unsigned char* b = s.working.priv;
  if (HasFunction(s, 24)) {
    std::u16string t = u"給紙ﾄﾚｲ設定 ：\r\n" +
                       TrayLines(d, settings::kInputSlot, settings::GetU32(b, priv::kInputtray));
    t += u"排紙ﾄﾚｲ設定 ：\r\n" +
         TrayLines(d, settings::kOutputBin, settings::GetU32(b, priv::kOutputtray));
    bool mono = settings::GetU16(b, priv::kDeviceFlags) & settings::kDevPrintertype;
    return t + u"ﾌﾟﾘﾝﾀ選択 ：" + (mono ? u" ﾓﾉｸﾛ機" : u" ｶﾗｰ機");
  }
  std::u16string t = u"装着ｵﾌﾟｼｮﾝ：\r\n", options;
  std::uint32_t count = settings::GetU32(b, priv::kOptionCount);
  for (std::uint32_t i = 0; i < count && i < priv::kDeviceOptionCount; ++i) {
    const auto* name =
        reinterpret_cast<const WCHAR*>(b + priv::kDeviceOptions + i * priv::kDeviceOptionSize);
    std::u16string_view text = platform::WideView(name, priv::kOptNameChars);
    if (!text.empty() && settings::IsInstalled(b, count, text))
      options += u" " + std::u16string(text) + u"\r\n";
  }
  return t + (options.empty() ? u" なし\r\n" : options);
}

INT_PTR InitialPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunPage(kHooks, page, message, wParam, lParam);
}

}  // namespace ui::pages
