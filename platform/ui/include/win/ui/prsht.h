#pragma once
// Property sheets in wizard mode.
//
// PropertySheetA with PSH_WIZARD runs a modal dialog: the pages, made from
// their dialog templates as child dialogs when first shown, above a row of
// the buttons Back, Next (or Finish) and Cancel. Pages hear of the user's
// steps through WM_NOTIFY with a PSHNOTIFY (hwndFrom the sheet) and answer
// through DWLP_MSGRESULT:
// - PSN_SETACTIVE when a page is about to show (-1: skip it, going on in
//   the same direction);
// - PSN_WIZNEXT and PSN_WIZBACK on Next and Back (0: the next or previous
//   page, -1: stay, a page's template id: that page);
// - PSN_WIZFINISH on Finish (non-zero: stay; else the sheet closes and
//   PropertySheetA returns 1);
// - PSN_QUERYCANCEL on Cancel, Escape or the close box (TRUE: stay); then
//   PSN_RESET goes to every page made so far, and PropertySheetA returns 0.
// A page's procedure gets WM_INITDIALOG with its PROPSHEETPAGEA (a copy the
// sheet keeps). PSM_SETWIZBUTTONS shows and enables the buttons
// (PSWIZB_BACK, PSWIZB_NEXT, PSWIZB_FINISH or PSWIZB_DISABLEDFINISH, which
// take Next's place); PSM_SETTITLEA sets the sheet's caption; EndDialog on
// the sheet ends it with that result.
// Left out: sheets that are not wizards (-1, ERROR_NOT_SUPPORTED),
// wizard headers and watermarks, Apply, Help, page icons and callbacks,
// tabbing from the buttons into a page's controls.

#include "win/ui/types.h"

#define ID_PSRESTARTWINDOWS 0x2
#define ID_PSREBOOTSYSTEM (ID_PSRESTARTWINDOWS | 0x1)
// The wizard's buttons.
#define ID_WIZBACK 0x3023
#define ID_WIZNEXT 0x3024
#define ID_WIZFINISH 0x3025

#define PSP_DEFAULT 0x00000000
#define PSP_DLGINDIRECT 0x00000001
#define PSP_USETITLE 0x00000008

#define PSH_DEFAULT 0x00000000
#define PSH_PROPTITLE 0x00000001
#define PSH_USEHICON 0x00000002
#define PSH_PROPSHEETPAGE 0x00000008
#define PSH_WIZARD 0x00000020
#define PSH_NOAPPLYNOW 0x00000080

#define PSN_FIRST ((UINT)-200)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_WIZBACK (PSN_FIRST - 6)
#define PSN_WIZNEXT (PSN_FIRST - 7)
#define PSN_WIZFINISH (PSN_FIRST - 8)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)

#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_SETTITLEA (WM_USER + 111)
#define PSM_SETWIZBUTTONS (WM_USER + 112)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_SETFINISHTEXTA (WM_USER + 115)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)

#define PSWIZB_BACK 0x00000001
#define PSWIZB_NEXT 0x00000002
#define PSWIZB_FINISH 0x00000004
#define PSWIZB_DISABLEDFINISH 0x00000008

#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_CANCEL 5

struct _PSP;
typedef struct _PSP* HPROPSHEETPAGE;

typedef struct _PROPSHEETPAGEA {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCSTR pszTemplate;
    const struct ZwinDialogTemplate* pResource;  // with PSP_DLGINDIRECT
  };
  LPCSTR pszTitle;  // with PSP_USETITLE
  DLGPROC pfnDlgProc;
  LPARAM lParam;
} PROPSHEETPAGEA, *LPPROPSHEETPAGEA;
typedef const PROPSHEETPAGEA* LPCPROPSHEETPAGEA;

typedef struct _PROPSHEETHEADERA {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  LPCSTR pszCaption;
  UINT nPages;
  UINT nStartPage;
  union {
    LPCPROPSHEETPAGEA ppsp;  // with PSH_PROPSHEETPAGE
    HPROPSHEETPAGE* phpage;
  };
} PROPSHEETHEADERA, *LPPROPSHEETHEADERA;
typedef const PROPSHEETHEADERA* LPCPROPSHEETHEADERA;

typedef struct _PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
} PSHNOTIFY, *LPPSHNOTIFY;

extern "C" {

// A page for a sheet (the sheet destroys the pages it was given); null for
// a null page or a size too small.
WINUSERAPI HPROPSHEETPAGE CreatePropertySheetPageA(LPCPROPSHEETPAGEA page);
WINUSERAPI BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
// Runs the wizard; 1 after Finish, 0 after Cancel, EndDialog's result when
// a page ended the sheet, -1 when it could not be made.
WINUSERAPI INT_PTR PropertySheetA(LPCPROPSHEETHEADERA header);

}  // extern "C"

#define PropertySheet PropertySheetA
#define CreatePropertySheetPage CreatePropertySheetPageA
#define PSM_SETTITLE PSM_SETTITLEA
#define PropSheet_SetWizButtons(sheet, flags) PostMessageA(sheet, PSM_SETWIZBUTTONS, 0, (LPARAM)(flags))
#define PropSheet_SetTitle(sheet, style, text) SendMessageA(sheet, PSM_SETTITLEA, (WPARAM)(style), (LPARAM)(text))
#define PropSheet_PressButton(sheet, button) PostMessageA(sheet, PSM_PRESSBUTTON, (WPARAM)(button), 0)
#define PropSheet_GetCurrentPageHwnd(sheet) (HWND)SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)
