// Dialogs, controls, modal scripts and the common property-sheet host.
#include "platform/ui/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/modules/modules.h"
#include "platform/ui/headless.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/property_sheet.h"

namespace {

using platform::headless::DialogView;
using platform::headless::SheetView;

// A page with an edit that must hold 1 to 9, a check box and a combo box.
// clang-format off
constexpr QX_DIALOG_ITEM kItems[] = {
    {10, QX_EDIT,        nullptr,        5,  5, 40, 12, 0},
    {11, QX_CHECKBOX,    u"&Tick",       5, 20, 40, 12, 0},
    {12, QX_COMBOBOX,    nullptr,        5, 35, 40, 60, 0},
    {13, QX_RADIOBUTTON, u"&A",          5, 50, 20, 10, QX_GROUPSTART},
    {14, QX_RADIOBUTTON, u"&B",         30, 50, 20, 10, 0},
    {15, QX_PUSHBUTTON,  u"&Off",        5, 65, 40, 14, QX_DISABLED},
    {IDOK, QX_PUSHBUTTON, u"OK",        60, 80, 40, 14, 0},
};
// clang-format on
constexpr QX_DIALOG_TEMPLATE kPage = {u"Page", 120, 100, kItems, std::size(kItems)};

// Per-page record shared with PageProc through the page's lParam. events keeps the order of the
// notifications seen, value is what PSN_APPLY read from edit 10, and refuse decides whether an
// out-of-range value blocks leaving the page. The value is corrected either way.
struct Log {
  std::vector<std::string> events;
  int value = 0;
  bool refuse = true;
};

INT_PTR PageProc(HWND d, UINT m, WPARAM w, LPARAM l) {
  // Before WM_INITDIALOG has stored a log, this slot holds none. The init branch below overwrites
  // the local from the message's lParam instead of using it.
  auto* log = reinterpret_cast<Log*>(GetWindowLongPtrW(d, DWLP_USER));
  switch (m) {
    case WM_INITDIALOG: {
      // lParam must point to a PROPSHEETPAGEW whose own lParam is a Log. This holds for sheet
      // pages and also for the plain dialog in Dialog.Controls.
      log = reinterpret_cast<Log*>(reinterpret_cast<const PROPSHEETPAGEW*>(l)->lParam);
      SetWindowLongPtrW(d, DWLP_USER, reinterpret_cast<LONG_PTR>(log));
      // Edit 10 starts at 5, so a page left untouched passes the 1-to-9 check and applies 5.
      SetDlgItemInt(d, 10, 5, FALSE);
      SendDlgItemMessageW(d, 12, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"one"));
      SendDlgItemMessageW(d, 12, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"two"));
      // The item data goes on entry 1 ("two"), which Dialog.Controls reads back after selecting
      // that entry.
      SendDlgItemMessageW(d, 12, CB_SETITEMDATA, 1, 42);
      log->events.push_back("init");
      return TRUE;
    }
    case WM_COMMAND:
      // Logged as "command <id> <code>". Typing in edit 10 gives "command 10 768", since EN_CHANGE
      // is 0x0300.
      log->events.push_back("command " + std::to_string(w & 0xFFFF) + " " +
                            std::to_string(w >> 16));
      // Any user action marks the page changed, which is what turns the sheet's Apply button on in
      // the first test.
      SendMessageW(GetParent(d), PSM_CHANGED, reinterpret_cast<WPARAM>(d), 0);
      return TRUE;
    case WM_NOTIFY: {
      UINT code = reinterpret_cast<NMHDR*>(l)->code;
      if (code == PSN_KILLACTIVE) {
        BOOL ok = FALSE;
        UINT v = GetDlgItemInt(d, 10, &ok, FALSE);
        // Example: "12" converts with ok TRUE but 12 > 9, so it is bad. "x" fails the conversion,
        // so it is bad too. In both cases the edit is reset to 1.
        bool bad = !ok || v < 1 || v > 9;
        if (bad) SetDlgItemInt(d, 10, 1, FALSE);
        // A nonzero message result answers PSN_KILLACTIVE with a refusal. With refuse false, the
        // page corrects the value and still lets the user leave.
        SetWindowLongPtrW(d, DWLP_MSGRESULT, bad && log->refuse);
        log->events.push_back(bad ? "refuse" : "leave");
      }
      if (code == PSN_APPLY) {
        log->value = static_cast<int>(GetDlgItemInt(d, 10, nullptr, FALSE));
        log->events.push_back("apply");
      }
      if (code == PSN_SETACTIVE) log->events.push_back("active");
      if (code == PSN_RESET) log->events.push_back("reset");
      return TRUE;
    }
  }
  return FALSE;
}

// Host parameter shared with SheetFunction: one Log per page, the reasons the host called with as
// decimal strings, and the result that the SET_RESULT reason delivered (-9 until it arrives).
struct Sheet {
  Log pages[2];
  std::vector<std::string> reasons;
  LRESULT result = -9;
};

LONG SheetFunction(PROPSHEETUI_INFO* info, LPARAM parameter) {
  auto* sheet = reinterpret_cast<Sheet*>(info->lParamInit);
  // Reasons are kept as numbers in call order, so tests compare the whole sequence without naming
  // each reason.
  sheet->reasons.push_back(std::to_string(info->Reason));
  if (info->Reason == PROPSHEETUI_REASON_INIT) {
    for (Log& log : sheet->pages) {
      PROPSHEETPAGEW p{};
      p.dwSize = sizeof p;
      p.dwFlags = PSP_DLGINDIRECT;
      p.pResource = &kPage;
      p.pfnDlgProc = &PageProc;
      // Each page's lParam points at its own Log, which PageProc picks up on WM_INITDIALOG.
      p.lParam = reinterpret_cast<LPARAM>(&log);
      HPROPSHEETPAGE page = CreatePropertySheetPageW(&p);
      // Returning -1 when a page cannot be added ends the INIT reason as a failure.
      if (!info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                                 reinterpret_cast<LPARAM>(page), 0))
        return -1;
    }
  }
  if (info->Reason == PROPSHEETUI_REASON_GET_INFO_HEADER) {
    reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(parameter)->pTitle = u"Title";
  }
  if (info->Reason == PROPSHEETUI_REASON_SET_RESULT) {
    sheet->result = reinterpret_cast<SETRESULT_INFO*>(parameter)->Result;
    // Copying the result into info->Result hands it back to the host, which passes it on through
    // RunSheet's result pointer.
    info->Result = static_cast<ULONG_PTR>(sheet->result);
  }
  return 1;
}

LONG RunSheet(Sheet& sheet, DWORD* result) {
  // The common property-sheet entry point is looked up by name through the module loader, as a
  // program would load it.
  HMODULE host = LoadLibraryW(u"compstui.dll");
  auto run = reinterpret_cast<LONG (*)(HWND, PFNPROPSHEETUI, LPARAM, DWORD*)>(
      GetProcAddress(host, "CommonPropertySheetUIW"));
  EXPECT_NE(run, nullptr);
  // A null result pointer is allowed; RefusedApplyKeepsTheSheetOpen passes one.
  LONG r = run ? run(nullptr, &SheetFunction, reinterpret_cast<LPARAM>(&sheet), result) : -1;
  FreeLibrary(host);
  return r;
}

TEST(PropertySheet, RefusedLeaveKeepsTheCorrectedValue) {
  Sheet sheet;
  platform::headless::QueueSheetScript([](SheetView& v) {
    EXPECT_EQ(v.Title(), u"Title");
    EXPECT_EQ(v.PageCount(), 2);
    EXPECT_EQ(v.PageTitle(1), u"Page");  // no title of its own: the template's caption
    EXPECT_EQ(v.PageTitle(2), u"");
    DialogView page = v.CurrentPage();
    EXPECT_EQ(page.Text(10), u"5");
    EXPECT_FALSE(v.ApplyEnabled());
    EXPECT_TRUE(page.Type(10, u"12"));
    EXPECT_TRUE(v.ApplyEnabled());
    // The value 12 fails the leave check. The page refuses, stays current and has put 1 in the
    // edit.
    EXPECT_FALSE(v.SelectPage(1));
    EXPECT_EQ(v.Current(), 0);
    EXPECT_EQ(page.Text(10), u"1");
    // Now 1 passes the check, so the second page is created, initialised and activated.
    EXPECT_TRUE(v.SelectPage(1));
    EXPECT_TRUE(v.Ok());
  });
  DWORD result = 7;
  EXPECT_EQ(RunSheet(sheet, &result), CPSUI_OK);
  EXPECT_EQ(result, 1u);
  // Page 0 applies the corrected 1, and page 1, never edited, applies its initial 5.
  EXPECT_EQ(sheet.pages[0].value, 1);
  EXPECT_EQ(sheet.pages[1].value, 5);
  EXPECT_EQ(sheet.reasons, (std::vector<std::string>{"0", "1", "3", "2"}));
  // "refuse" and "leave" come from the two leave attempts. "apply" shows that OK applied page 0
  // even though page 1 was current.
  EXPECT_EQ(sheet.pages[0].events, (std::vector<std::string>{"init", "active", "command 10 768",
                                                             "refuse", "leave", "apply"}));
}

TEST(PropertySheet, NoScriptCancels) {
  Sheet sheet;
  DWORD result = 7;
  // With no script queued the sheet ends with Cancel: CPSUI_CANCEL, a result of 0, and only the
  // first page is ever created.
  EXPECT_EQ(RunSheet(sheet, &result), CPSUI_CANCEL);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(sheet.pages[0].events, (std::vector<std::string>{"init", "active", "reset"}));
  EXPECT_TRUE(sheet.pages[1].events.empty());  // never shown
}

TEST(PropertySheet, RefusedApplyKeepsTheSheetOpen) {
  Sheet sheet;
  sheet.pages[1].refuse = true;
  platform::headless::QueueSheetScript([](SheetView& v) {
    // "x" is not a number, so the apply started by Ok fails the leave check and keeps the sheet
    // open. The edit now holds 1, so the second Ok goes through.
    EXPECT_TRUE(v.CurrentPage().Type(10, u"x"));
    EXPECT_FALSE(v.Ok());
    EXPECT_FALSE(v.Closed());
    EXPECT_TRUE(v.Ok());
    EXPECT_TRUE(v.Closed());
  });
  EXPECT_EQ(RunSheet(sheet, nullptr), CPSUI_OK);
}

TEST(Dialog, Controls) {
  Log log;
  // PageProc reads its Log through a PROPSHEETPAGEW even outside a sheet, so a bare page record is
  // passed as the init parameter.
  PROPSHEETPAGEW p{};
  p.lParam = reinterpret_cast<LPARAM>(&log);
  HWND d =
      CreateDialogIndirectParamW(nullptr, &kPage, nullptr, &PageProc, reinterpret_cast<LPARAM>(&p));
  ASSERT_NE(d, nullptr);
  DialogView v(d);
  EXPECT_TRUE(v.Click(11));
  EXPECT_EQ(IsDlgButtonChecked(d, 11), BST_CHECKED);
  // Clicking 14 and then 13 checks 13 and clears 14, since both buttons belong to the group that
  // starts at 13.
  EXPECT_TRUE(v.Click(14));
  EXPECT_TRUE(v.Click(13));
  EXPECT_TRUE(v.Checked(13));
  EXPECT_FALSE(v.Checked(14));
  EXPECT_FALSE(v.Click(15));  // disabled
  EXPECT_TRUE(v.Select(12, 1));
  EXPECT_EQ(v.Text(12), u"two");
  LRESULT sel = SendDlgItemMessageW(d, 12, CB_GETCURSEL, 0, 0);
  EXPECT_EQ(SendDlgItemMessageW(d, 12, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0), 42);
  // An index past the two entries fails and clears the selection to -1. An index of -1 also
  // returns CB_ERR.
  EXPECT_EQ(SendDlgItemMessageW(d, 12, CB_SETCURSEL, 5, 0), CB_ERR);
  EXPECT_EQ(v.Selection(12), -1);
  EXPECT_EQ(SendDlgItemMessageW(d, 12, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);

  struct IntCase {
    const char16_t* text;
    BOOL isSigned;
    UINT value;
    BOOL ok;
  };
  // Cases in order: blanks around a number, a signed negative (kept as its two's-complement UINT),
  // a sign refused when unsigned, empty text, trailing junk, a full-width digit, and a value too
  // large for the type.
  const IntCase kInts[] = {
      {u" 42 ", FALSE, 42, TRUE},       {u"-7", TRUE, static_cast<UINT>(-7), TRUE},
      {u"-7", FALSE, 0, FALSE},         {u"", TRUE, 0, FALSE},
      {u"4x", TRUE, 0, FALSE},          {u"９", TRUE, 0, FALSE},
      {u"99999999999", TRUE, 0, FALSE},
  };
  for (const IntCase& c : kInts) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)).size());
    SetDlgItemTextW(d, 10, c.text);
    // Starting ok at 5 shows that GetDlgItemInt writes TRUE or FALSE in every case.
    BOOL ok = 5;
    EXPECT_EQ(GetDlgItemInt(d, 10, &ok, c.isSigned), c.value);
    EXPECT_EQ(ok, c.ok);
  }
  SendDlgItemMessageW(d, 10, EM_LIMITTEXT, 3, 0);
  // The user's typing is cut to the three-character limit, which leaves "abc".
  EXPECT_TRUE(v.Type(10, u"abcdef"));
  SetDlgItemTextW(d, 10, u"abcdef");  // the program is not held to the limit
  EXPECT_EQ(v.Text(10), u"abcdef");
  EXPECT_TRUE(v.Type(10, u"abcdef"));
  WCHAR text[3];
  // A buffer of 3 takes two characters plus the terminator, so the count is 2 and the text is
  // "ab".
  EXPECT_EQ(GetDlgItemTextW(d, 10, text, 3), 2u);
  EXPECT_EQ(std::u16string(text), u"ab");
  EXPECT_EQ(GetDlgItemTextW(d, 99, text, 3), 0u);
  // What a front end draws: every control in template order with its place.
  std::vector<platform::headless::ControlState> all = v.Controls();
  ASSERT_EQ(all.size(), std::size(kItems));
  EXPECT_EQ(v.Width(), 120);
  EXPECT_EQ(v.Height(), 100);
  EXPECT_EQ(all[2].id, 12);
  EXPECT_EQ(all[2].items, (std::vector<std::u16string>{u"one", u"two"}));
  EXPECT_EQ(all[3].label, u"&A");
  // Entry 3 (id 13) is still checked from the earlier clicks.
  EXPECT_TRUE(all[3].checked);
  EXPECT_EQ(all[4].x, 30);
  EXPECT_EQ(all[5].cy, 14);
  EXPECT_FALSE(all[5].enabled);
  EXPECT_TRUE(DestroyWindow(d));
  EXPECT_FALSE(IsWindow(d));
  EXPECT_EQ(GetDlgItem(d, 10), nullptr);  // a dead handle is refused, not followed
}

INT_PTR ModalProc(HWND d, UINT m, WPARAM w, LPARAM) {
  if (m == WM_COMMAND && ((w & 0xFFFF) == IDOK || (w & 0xFFFF) == IDCANCEL)) {
    EndDialog(d, static_cast<INT_PTR>(w & 0xFFFF));
  }
  return TRUE;
}

TEST(Dialog, ModalScripts) {
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kPage, nullptr, &ModalProc, 0), IDCANCEL);
  platform::headless::QueueDialogScript([](DialogView& v) {
    EXPECT_EQ(v.Caption(), u"Page");
    EXPECT_TRUE(v.Press(IDOK));
  });
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kPage, nullptr, &ModalProc, 0), IDOK);
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(77), nullptr, &ModalProc, 0), -1);
  platform::headless::ClearHelpCalls();
  EXPECT_TRUE(WinHelpW(nullptr, u"help.hlp", HELP_CONTEXT, 1105));
  ASSERT_EQ(platform::headless::HelpCalls().size(), 1u);
  EXPECT_EQ(platform::headless::HelpCalls()[0].data, 1105u);
}

}  // namespace
