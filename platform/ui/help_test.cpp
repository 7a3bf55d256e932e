// Context help without a screen: F1 and right-clicks reach the dialog
// procedure, popup menus answer as the script picked, text popups and help
// calls are recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/modules/modules.h"
#include "platform/ui/dialog.h"
#include "platform/ui/headless.h"
#include "platform/ui/messagebox.h"

namespace {

using platform::headless::DialogView;

// clang-format off
constexpr QX_DIALOG_ITEM kItems[] = {
    {10, QX_EDIT,       nullptr,   5,  5, 40, 12, 0},
    {11, QX_CHECKBOX,   u"&Off",   5, 20, 40, 12, QX_DISABLED},
    {12, QX_CHECKBOX,   u"&Gone",  5, 35, 40, 12, QX_HIDDEN},
};
// clang-format on
constexpr QX_DIALOG_TEMPLATE kDialog = {u"Help", 120, 60, kItems, std::size(kItems)};

// What the procedure heard, and the menu command TrackPopupMenu answered.
struct Heard {
  // Entries are appended in the order the procedure receives WM_HELP and WM_CONTEXTMENU, so the
  // test can check both which messages arrived and in what order.
  std::vector<std::string> events;
  // Starts at -1, a value no tracked menu returns, so a case that never reaches TrackPopupMenu
  // would show up as a mismatch.
  BOOL chosen = -1;
};

// Messages that arrive before WM_INITDIALOG find no Heard pointer in DWLP_USER and fall through as
// FALSE.
INT_PTR HelpProc(HWND d, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_INITDIALOG) {
    SetWindowLongPtrW(d, DWLP_USER, l);
    return TRUE;
  }
  auto* heard = reinterpret_cast<Heard*>(GetWindowLongPtrW(d, DWLP_USER));
  if (heard == nullptr) return FALSE;
  if (m == WM_HELP) {
    const auto* info = reinterpret_cast<const HELPINFO*>(l);
    // The help record must name both the control's ID and its window; if they disagree, " wrong"
    // is appended so the events comparison fails.
    bool same = info->hItemHandle == GetDlgItem(d, info->iCtrlId);
    heard->events.push_back("help " + std::to_string(info->iCtrlId) + (same ? "" : " wrong"));
    return TRUE;
  }
  if (m == WM_CONTEXTMENU) {
    // wParam carries the clicked control's window, so its ID tells which control was
    // right-clicked.
    heard->events.push_back("menu " + std::to_string(GetDlgCtrlID(reinterpret_cast<HWND>(w))));
    HMENU menu = CreatePopupMenu();
    EXPECT_TRUE(AppendMenuW(menu, MF_STRING, 7, u"ﾍﾙﾌﾟ"));
    EXPECT_TRUE(AppendMenuW(menu, MF_STRING, 9, u"Other"));
    // With TPM_RETURNCMD the result is the command ID of the picked item: pick 0 gives 7, pick 1
    // gives 9, and pick -1 or 2 (past the two items) gives 0.
    heard->chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 0, 0, 0, d, nullptr);
    EXPECT_TRUE(DestroyMenu(menu));
    // Destroying an already destroyed menu fails.
    EXPECT_FALSE(DestroyMenu(menu));
    return TRUE;
  }
  return FALSE;
}

TEST(HeadlessHelp, F1AndRightClickReachTheProcedure) {
  // Help calls and popup menus are recorded process-wide, so they are cleared first for the count
  // of four menus further down to hold.
  platform::headless::ClearHelpCalls();
  Heard heard;
  // The Heard address becomes WM_INITDIALOG's lParam, which HelpProc stores in DWLP_USER.
  HWND d = CreateDialogIndirectParamW(nullptr, &kDialog, nullptr, &HelpProc,
                                      reinterpret_cast<LPARAM>(&heard));
  DialogView view(d);
  EXPECT_TRUE(view.Help(10));
  EXPECT_TRUE(view.Help(11));  // disabled controls still explain themselves
  // A hidden control and an unknown ID both get false and never reach the procedure, which is why
  // the events hold only two help entries.
  EXPECT_FALSE(view.Help(12));
  EXPECT_FALSE(view.Help(99));
  struct Case {
    int pick;
    BOOL chosen;
  };
  // Each case is the script's menu pick and the command ID the procedure should then see.
  for (Case c : {Case{0, 7}, Case{1, 9}, Case{-1, 0}, Case{2, 0}}) {
    SCOPED_TRACE(c.pick);
    EXPECT_TRUE(view.ContextMenu(10, c.pick));
    EXPECT_EQ(heard.chosen, c.chosen);
  }
  // Right-clicking the hidden control fails without a "menu" event, so the events still hold four.
  EXPECT_FALSE(view.ContextMenu(12, 0));
  EXPECT_EQ(heard.events, (std::vector<std::string>{"help 10", "help 11", "menu 10", "menu 10",
                                                    "menu 10", "menu 10"}));
  // Each tracked popup is recorded as its item texts; the four come from the four loop cases.
  auto menus = platform::headless::PopupMenus();
  ASSERT_EQ(menus.size(), 4u);
  EXPECT_EQ(menus[0], (std::vector<std::u16string>{u"ﾍﾙﾌﾟ", u"Other"}));
  // A menu tracked outside a right-click, or for no live owner, answers nothing.
  HMENU menu = CreatePopupMenu();
  EXPECT_TRUE(AppendMenuW(menu, MF_STRING, 7, u"ﾍﾙﾌﾟ"));
  // An item with no text is refused, so the menu keeps a single item.
  EXPECT_FALSE(AppendMenuW(menu, MF_STRING, 8, nullptr));
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, d, nullptr), 0);
  // With no owner window the call reports failure.
  EXPECT_FALSE(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr));
  EXPECT_TRUE(DestroyMenu(menu));
  // A destroyed menu handle accepts no more items.
  EXPECT_FALSE(AppendMenuW(menu, MF_STRING, 7, u"x"));
  DestroyWindow(d);
  // Clearing help calls also empties the popup menu record, as the next line checks.
  platform::headless::ClearHelpCalls();
  EXPECT_TRUE(platform::headless::PopupMenus().empty());
}

TEST(HeadlessHelp, TextPopups) {
  static constexpr QX_STRING kStrings[] = {{5017, u"印刷する部数を指定します。"}};
  static const QX_RESOURCE_TABLE table{nullptr, 0, kStrings, std::size(kStrings)};
  // The module carries only a string table, and its handle lets the popup look up idString.
  HMODULE module = platform::RegisterModule(u"help-popup-strings", nullptr, 0, &table);
  platform::headless::ClearHelpCalls();
  HH_POPUP popup{};
  popup.cbStruct = sizeof popup;
  popup.hinst = module;
  // 5017 matches the one entry in kStrings.
  popup.idString = 5017;
  HWND caller = reinterpret_cast<HWND>(&popup);  // any value: it is only handed back
  auto data = reinterpret_cast<DWORD_PTR>(&popup);
  // A shown popup returns the caller's window handle.
  EXPECT_EQ(HtmlHelpW(caller, nullptr, HH_DISPLAY_TEXT_POPUP, data), caller);
  // With idString 0 the text is taken from pszText.
  popup.idString = 0;
  popup.pszText = u"text";
  EXPECT_EQ(HtmlHelpW(caller, nullptr, HH_DISPLAY_TEXT_POPUP, data), caller);
  // Not shown: a string the module lacks, a short record, another command, no record.
  popup.idString = 5018;
  EXPECT_EQ(HtmlHelpW(caller, nullptr, HH_DISPLAY_TEXT_POPUP, data), nullptr);
  popup.idString = 0;
  // 4 is smaller than the record, so the popup is refused.
  popup.cbStruct = 4;
  EXPECT_EQ(HtmlHelpW(caller, nullptr, HH_DISPLAY_TEXT_POPUP, data), nullptr);
  popup.cbStruct = sizeof popup;
  EXPECT_EQ(HtmlHelpW(caller, nullptr, 1, data), nullptr);
  EXPECT_EQ(HtmlHelpW(caller, nullptr, HH_DISPLAY_TEXT_POPUP, 0), nullptr);
  // Only the two popups that were shown are recorded, in order; the four refused calls left no
  // entry.
  EXPECT_EQ(platform::headless::HelpPopups(),
            (std::vector<std::u16string>{u"印刷する部数を指定します。", u"text"}));
  // Text popups are kept apart from help calls, so this list stays empty.
  EXPECT_TRUE(platform::headless::HelpCalls().empty());
}

}  // namespace
