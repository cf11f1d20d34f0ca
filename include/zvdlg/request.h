#pragma once
// The record that every dialog of the library receives, and the control
// tables of the table-driven pages.

#include <windows.h>

#include "zerr.h"

#define ZVDLGAPI extern "C" ZWINAPI_EXPORT

struct ZDControlTable;

// ZDDialogRequest: built by ZDPresentDialog for one presentation (zero-filled
// first) and handed to the dialog procedure as its WM_INITDIALOG parameter;
// the dialog keeps it as its DWLP_USER data. It lives on the presenter's
// stack for the length of the modal run, so nested presentations share
// nothing. Numbers are 32 bits; fields that hold pointers or handles of the
// caller are pointer-sized.
typedef struct ZDDialogRequest {
  DWORD reserved1;       // 0
  LONG number;           // the dialog number as the caller gave it (17 stays 17)
  DWORD reserved2;       // 0
  DWORD reserved3;       // 1
  void* workingBlock;    // a ZCLAlloc block of the dialog's own run, freed at WM_DESTROY by its owner
  DWORD resourceId;      // set by the runner; also the help context of OK and Cancel
  HHOOK hook;            // the F1 hook of the run (the runner's)
  char caption[80];      // empty: the dialog resource's own caption stays
  char product[40];
  char version[20];
  DWORD units;           // 1 inches, 2 centimetres, 4 pixels
  LPARAM callerValue;    // set by the runner, from the caller
  HANDLE handle;         // the scanning-API handle the caller passed (usually the session)
  const struct ZDControlTable* table;  // the row's control table, or null
  DWORD presentation;    // 0 for every presentation through ZDPresentDialog
  DWORD sourceMask;      // source dialogs 33, 34, 35: 0x500, 0x400, 0x100; else 0
  DWORD closeTimer;      // the Reset dialog's close-timer flag
} ZDDialogRequest;

// ---- Control tables of table-driven pages -----------------------------------

// A callback of a table: the dialog, the message, wParam, lParam and the
// message's handled flag, which the callback may set. A row's callback gets
// the row's WM_COMMAND in place of the default handling (ZDDlgCommand), which
// it may call itself. The header's end callback runs on OK after the save and
// on Cancel; a non-zero status keeps the dialog open. The init callback runs
// at WM_INITDIALOG after the load; a failure ends the dialog with it.
typedef ZERR (*ZDControlCallback)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled);

// Row kinds: what the control is and how its setting reaches it.
enum ZDControlKind : DWORD {
  ZD_CTL_PLAIN = 2,        // a control without a setting (flags 0xB); a callback handles it
  ZD_CTL_CHECK = 3,        // check box: enabled by the capability, checked by the value
  ZD_CTL_SPIN = 4,         // the spin of an edit/spin pair; data: ZDSpinPair table
  ZD_CTL_SPIN_EDIT = 5,    // the edit of that pair (flags 0xB); data: ZDSpinPair table
  ZD_CTL_COMBO_DATA = 6,   // combo whose items carry their values; data: ZDChoice table
  ZD_CTL_COMBO_MASKED = 7, // combo limited to the capability; data: ZDChoice table
  ZD_CTL_RADIO = 8,        // radio group; data: ZDButtonChoice table
  ZD_CTL_LIST = 9,         // multi-selection list: shows the capability, saves the OR of all items
  ZD_CTL_TEXT = 10,        // edit of a text setting (256 characters)
  ZD_CTL_LEVEL = 13,       // level combo with a custom number; data: ZDLevelRow
  ZD_CTL_RANGE = 14,       // the trackbar of an edit/trackbar pair; data: ZDSpinPair table
  ZD_CTL_RANGE_EDIT = 15,  // the edit of that pair (flags 0xB); data: ZDSpinPair table
};

// Row flags.
enum ZDControlFlags : DWORD {
  ZD_CTL_NO_LOAD = 0x1,   // not filled when the dialog opens
  ZD_CTL_NO_SAVE = 0x2,   // not written on OK
  ZD_CTL_NO_CAP = 0x8,    // the capability is not asked (0 is used)
  ZD_CTL_NO_UNITS = 0x10, // spin values carry no units (units 0)
  ZD_CTL_INERT = ZD_CTL_NO_LOAD | ZD_CTL_NO_SAVE | ZD_CTL_NO_CAP,  // 0xB
};

// The data of a level row: its spin, its edit, the number's format and the
// combo (the row's own control).
typedef struct ZDLevelRow {
  INT spinId;
  INT editId;
  LONG digits;
  LONG decimals;
  INT comboId;
} ZDLevelRow;

typedef struct ZDControlRow {
  DWORD kind;                 // ZDControlKind
  INT controlId;              // 0 ends the rows
  DWORD settingId;            // a session setting, or 0
  DWORD flags;                // ZDControlFlags
  const void* data;           // what the kind needs, or null
  ZDControlCallback callback; // or null
} ZDControlRow;

typedef struct ZDControlTable {
  DWORD version;              // ZD_CONTROL_TABLE_VERSION
  DWORD resourceId;
  DWORD reserved1;            // 0
  DWORD reserved2;            // 0
  ZDControlCallback endCallback;   // or null
  ZDControlCallback initCallback;  // or null
  const ZDControlRow* rows;   // ended by a row whose control id is 0
} ZDControlTable;

#define ZD_CONTROL_TABLE_VERSION 1

// The values of a level combo (kind 13): 0x100 "Auto", 0x200 "Panel",
// 0x8000 "Percent" (the number of the row's pair is the value), 0x1 to 0x80
// "Level 1" to "Level 8".
#define ZD_LEVEL_PERCENT 0x8000
