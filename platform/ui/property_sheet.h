// Property-sheet pages and the common property-sheet host. A page is a dialog
// made from its template when the sheet first shows it; the sheet tells it of
// activation, leaving (which it may refuse), apply and reset through WM_NOTIFY.
// The common host ("compstui.dll", CommonPropertySheetUIW) drives a sheet
// function through its reasons: initialise (the function adds its pages one by
// one), get the header, set the result, destroy. Between initialise and
// destroy the sheet runs under the headless driver's script (headless.h).
#pragma once

#include "platform/base/types.h"
#include "platform/ui/dialog.h"

struct QX_PROPSHEETPAGE;
using HPROPSHEETPAGE = QX_PROPSHEETPAGE*;
using LPFNPSPCALLBACKW = UINT (*)(HWND, UINT, struct PROPSHEETPAGEW*);

constexpr DWORD PSP_DLGINDIRECT = 0x00000001;
constexpr DWORD PSP_USETITLE = 0x00000008;
constexpr DWORD PSP_HASHELP = 0x00000020;

// A page's description (96 bytes).
struct PROPSHEETPAGEW {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCWSTR pszTemplate;
    const QX_DIALOG_TEMPLATE* pResource;  // with PSP_DLGINDIRECT
  };
  LPCWSTR pszIcon;
  LPCWSTR pszTitle;
  DLGPROC pfnDlgProc;
  LPARAM lParam;  // handed to the page as WM_INITDIALOG's lParam (the whole record)
  LPFNPSPCALLBACKW pfnCallback;
  UINT* pcRefParent;
  LPCWSTR pszHeaderTitle;
  LPCWSTR pszHeaderSubTitle;
};

// Null with ERROR_INVALID_PARAMETER for a record that is not a page's.
QXAPI HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW* page);
QXAPI BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);

// Notifications to a page (NMHDR code of WM_NOTIFY; lParam of PSHNOTIFY is 1
// for OK, 0 for Apply).
constexpr UINT PSN_SETACTIVE = static_cast<UINT>(-200);
constexpr UINT PSN_KILLACTIVE = static_cast<UINT>(-201);
constexpr UINT PSN_APPLY = static_cast<UINT>(-202);
constexpr UINT PSN_RESET = static_cast<UINT>(-203);
constexpr UINT PSN_HELP = static_cast<UINT>(-205);
struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
};
// What a page answers (DWLP_MSGRESULT): kill active TRUE refuses to leave;
// apply one of these.
constexpr LONG_PTR PSNRET_NOERROR = 0;
constexpr LONG_PTR PSNRET_INVALID = 1;
constexpr LONG_PTR PSNRET_INVALID_NOCHANGEPAGE = 2;

// Messages a page sends its sheet (GetParent of the page).
constexpr UINT PSM_CHANGED = WM_USER + 104;
constexpr UINT PSM_UNCHANGED = WM_USER + 109;

// The common host.
using PFNCOMPROPSHEET = LONG_PTR (*)(HANDLE sheet, WORD function, LPARAM a, LPARAM b);
struct PROPSHEETUI_INFO {
  WORD cbSize;
  WORD Version;
  WORD Flags;
  WORD Reason;
  HANDLE hComPropSheet;
  PFNCOMPROPSHEET pfnComPropSheet;
  LPARAM lParamInit;
  ULONG_PTR UserData;
  ULONG_PTR Result;
};
using PFNPROPSHEETUI = LONG (*)(PROPSHEETUI_INFO* info, LPARAM parameter);

constexpr WORD PROPSHEETUI_REASON_INIT = 0;
constexpr WORD PROPSHEETUI_REASON_GET_INFO_HEADER = 1;
constexpr WORD PROPSHEETUI_REASON_DESTROY = 2;
constexpr WORD PROPSHEETUI_REASON_SET_RESULT = 3;

// Functions of pfnComPropSheet.
constexpr WORD CPSFUNC_ADD_HPROPSHEETPAGE = 0;  // a: the page; the result is non-zero when added
constexpr WORD CPSFUNC_SET_RESULT = 16;         // a: the page or null, b: the result

constexpr LONG CPSUI_CANCEL = 0;
constexpr LONG CPSUI_OK = 1;
constexpr LONG ERR_CPSUI_GETLASTERROR = -1;

constexpr WORD PSUIHDRF_NOAPPLYNOW = 0x0002;
constexpr WORD PSUIHDRF_PROPTITLE = 0x0004;
constexpr ULONG_PTR IDI_CPSUI_PRINTER = 64062;

struct PROPSHEETUI_INFO_HEADER {
  WORD cbSize;
  WORD Flags;
  LPCWSTR pTitle;
  HWND hWndParent;
  HINSTANCE hInst;
  ULONG_PTR IconID;
};
// lParam of the set-result reason.
struct SETRESULT_INFO {
  WORD cbSize;
  WORD wReserved;
  HANDLE hSetResult;
  LRESULT Result;
};

// Runs `sheet` through initialise, header, the headless script (Cancel when
// none), set result and destroy. *result receives the sheet's result (the
// Result member as the sheet function left it). Returns that result, or
// ERR_CPSUI_GETLASTERROR when initialise failed or no page was added.
QXAPI LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI sheet, LPARAM parameter,
                                  DWORD* result);
