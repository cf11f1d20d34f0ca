#pragma once
// The list view in report view, its header control, and image lists.
//
// List view ("SysListView32"): items with a text, an image index (drawn
// from the LVSIL_SMALL image list), item data (lParam) and the states
// LVIS_SELECTED and LVIS_FOCUSED; sub-items (columns 1 and on) with a text.
// Columns have a title, a width in pixels and an alignment. With
// LVS_SORTASCENDING or LVS_SORTDESCENDING an inserted item takes its place
// by its text (without regard to case). LVS_SINGLESEL keeps one item
// selected. A click selects the item under the pointer (and only it), gives
// it the focus state and sends LVN_ITEMCHANGED for each change, then
// NM_CLICK (an NMITEMACTIVATE; iItem -1 below the last item); a double click
// sends NM_DBLCLK. The list view creates its header as a child (id 0) unless
// LVS_NOCOLUMNHEADER, and passes the header's notifications on to its own
// parent, answering what the parent answers.
// Header ("SysHeader32"): items with a text, a width and a format. A press
// on a divider (within 4 pixels of an item's right edge) starts a drag:
// HDN_BEGINTRACK goes to the parent first, and a non-zero answer refuses
// it; the drag then changes the width, with HDN_TRACK while it goes and
// HDN_ENDTRACK and HDN_ITEMCHANGED at its end. Without HDS_BUTTONS a click
// on an item does nothing. The header's notifications are ANSI (…A codes) or
// Unicode (…W codes) as its parent answers WM_NOTIFYFORMAT (NF_QUERY): asked
// when the header is made and again when it gets WM_NOTIFYFORMAT with
// NF_REQUERY. The list view answers a query by asking its own parent; a
// window procedure that does not answer it gives NFR_UNICODE, as Unicode
// windows do.
// Icon view (LVS_ICON): the LVSIL_NORMAL images in rows of 76-pixel cells
// from the top, each label centred under its icon; items keep their order
// (LVM_ARRANGE repaints, LVM_SORTITEMS orders them by the caller's
// comparison of their lParams), LVM_ENSUREVISIBLE scrolls an item into
// view, LVM_GETITEMRECT gives the cell or (rect.left LVIR_LABEL) the label.
// A right click selects the item under the pointer and sends NM_RCLICK.
// Label editing: LVM_EDITLABEL (or F2 with LVS_EDITLABELS) sends
// LVN_BEGINLABELEDIT (non-zero refuses) and puts an edit control over the
// label; Enter or the loss of the focus ends it with the text, Escape with a
// null pszText, in LVN_ENDLABELEDIT, and a non-zero answer keeps the text.
// Image lists: pictures of one size, added from icons and drawn by index.
// Left out: small-icon and list views (report view is drawn for them),
// moving icons, virtual lists, callbacks for texts and images,
// groups, tiles, tooltips, check boxes, hot tracking, the header's order and
// filters, image masks and overlays.

#include "win/ui/queue.h"
#include "win/ui/types.h"

#define WC_LISTVIEWA "SysListView32"
#define WC_HEADERA "SysHeader32"
#define WC_LISTVIEW WC_LISTVIEWA
#define WC_HEADER WC_HEADERA

// ---- Image lists -----------------------------------------------------------
struct _IMAGELIST;
typedef struct _IMAGELIST* HIMAGELIST;
#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR24 0x00000018
#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001

// ---- Header ----------------------------------------------------------------
#define HDS_HORZ 0x0000
#define HDS_BUTTONS 0x0002

#define HDI_WIDTH 0x0001
#define HDI_TEXT 0x0002
#define HDI_FORMAT 0x0004
#define HDI_LPARAM 0x0008

#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
#define HDF_STRING 0x4000

#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_INSERTITEMA (HDM_FIRST + 1)
#define HDM_DELETEITEM (HDM_FIRST + 2)
#define HDM_GETITEMA (HDM_FIRST + 3)
#define HDM_SETITEMA (HDM_FIRST + 4)
#define HDM_GETITEMRECT (HDM_FIRST + 7)

#define HDN_FIRST ((UINT)-300)
#define HDN_ITEMCHANGINGA (HDN_FIRST - 0)
#define HDN_ITEMCHANGEDA (HDN_FIRST - 1)
#define HDN_ITEMCLICKA (HDN_FIRST - 2)
#define HDN_BEGINTRACKA (HDN_FIRST - 6)
#define HDN_ENDTRACKA (HDN_FIRST - 7)
#define HDN_TRACKA (HDN_FIRST - 8)
#define HDN_ITEMCHANGINGW (HDN_FIRST - 20)
#define HDN_ITEMCHANGEDW (HDN_FIRST - 21)
#define HDN_ITEMCLICKW (HDN_FIRST - 22)
#define HDN_BEGINTRACKW (HDN_FIRST - 26)
#define HDN_ENDTRACKW (HDN_FIRST - 27)
#define HDN_TRACKW (HDN_FIRST - 28)

#define WM_NOTIFYFORMAT 0x0055
#define NF_QUERY 3
#define NF_REQUERY 4
#define NFR_ANSI 1
#define NFR_UNICODE 2

typedef struct _HD_ITEMA {
  UINT mask;
  int cxy;
  LPSTR pszText;
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
} HDITEMA, *LPHDITEMA;

typedef struct tagNMHEADERA {
  NMHDR hdr;
  int iItem;
  int iButton;
  HDITEMA* pitem;
} NMHEADERA, *LPNMHEADERA;

// ---- List view -------------------------------------------------------------
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
#define LVS_AUTOARRANGE 0x0100
#define LVS_EDITLABELS 0x0200
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000

#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1

#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008

#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002

#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002

#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008

#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002

#define LVM_FIRST 0x1000
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEMA (LVM_FIRST + 5)
#define LVM_SETITEMA (LVM_FIRST + 6)
#define LVM_INSERTITEMA (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_GETCOLUMNA (LVM_FIRST + 25)
#define LVM_SETCOLUMNA (LVM_FIRST + 26)
#define LVM_INSERTCOLUMNA (LVM_FIRST + 27)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXTA (LVM_FIRST + 45)
#define LVM_SETITEMTEXTA (LVM_FIRST + 46)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_ARRANGE (LVM_FIRST + 22)
#define LVM_EDITLABELA (LVM_FIRST + 23)
#define LVM_GETEDITCONTROL (LVM_FIRST + 24)
#define LVM_SORTITEMS (LVM_FIRST + 48)

#define LVA_DEFAULT 0x0000
#define LVA_ALIGNLEFT 0x0001
#define LVA_ALIGNTOP 0x0002

#define LVN_FIRST ((UINT)-100)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_BEGINLABELEDITA (LVN_FIRST - 5)
#define LVN_ENDLABELEDITA (LVN_FIRST - 6)

#ifndef NM_DBLCLK
#define NM_DBLCLK ((UINT)-3)
#endif
#ifndef NM_RCLICK
#define NM_RCLICK ((UINT)-5)
#endif

#define LVIR_BOUNDS 0
#define LVIR_LABEL 2

typedef struct tagLVITEMA {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
} LVITEMA, *LPLVITEMA;

typedef struct tagLVDISPINFOA {
  NMHDR hdr;
  LVITEMA item;
} NMLVDISPINFOA, *LPNMLVDISPINFOA;

typedef int(CALLBACK* PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);

typedef struct tagLVCOLUMNA {
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
} LVCOLUMNA, *LPLVCOLUMNA;

typedef struct tagNMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW;

typedef struct tagNMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
} NMITEMACTIVATE, *LPNMITEMACTIVATE;

extern "C" {

// An image list of pictures cx by cy; the flags' colour depth is kept as
// 24 bits.
WINUSERAPI HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
WINUSERAPI BOOL ImageList_Destroy(HIMAGELIST list);
// Adds the icon's picture; its index, or -1.
WINUSERAPI int ImageList_AddIcon(HIMAGELIST list, HICON icon);
WINUSERAPI int ImageList_GetImageCount(HIMAGELIST list);
// The size of the list's pictures; FALSE for a list that is not live.
WINUSERAPI BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
WINUSERAPI BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);

}  // extern "C"

#define LVM_INSERTITEM LVM_INSERTITEMA
#define LVM_SETITEM LVM_SETITEMA
#define LVM_GETITEM LVM_GETITEMA
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNA
#define LVM_SETITEMTEXT LVM_SETITEMTEXTA
#define LVM_GETITEMTEXT LVM_GETITEMTEXTA
inline HWND ListView_GetHeader(HWND list) { return static_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0)); }
inline int ListView_GetNextItem(HWND list, int start, UINT flags) {
  return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(start), static_cast<LPARAM>(flags)));
}
#define LVM_EDITLABEL LVM_EDITLABELA
#define LVN_BEGINLABELEDIT LVN_BEGINLABELEDITA
#define LVN_ENDLABELEDIT LVN_ENDLABELEDITA
inline int ListView_GetItemCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }
inline BOOL ListView_DeleteAllItems(HWND list) {
  return static_cast<BOOL>(SendMessageA(list, LVM_DELETEALLITEMS, 0, 0));
}
inline BOOL ListView_DeleteItem(HWND list, int item) {
  return static_cast<BOOL>(SendMessageA(list, LVM_DELETEITEM, static_cast<WPARAM>(item), 0));
}
