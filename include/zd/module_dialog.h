#pragma once
// Settings dialogs of process modules. A module answers the dialog message
// (0x100A) by running its dialog resource with ZDModuleTableDialog, which
// loads every control from the module's settings and, on OK, writes them
// back in table order, or with ZDModuleDialog and a dialog procedure of its
// own. The resource and every string come from the module's instance (its
// setting 0x800C); the settings are reached only through the module's
// process procedure.
//
// A module with a settings dialog answers 0x100A like this:
//
//   case ZPM_MSG_DIALOG:
//     if (self->uActiveDialog != 1) return -33;
//     return ZDModuleTableDialog(self, ZPM_ProcessProc, &kTable, static_cast<HWND>(value), kTable.resourceId,
//                                1, 0);
//
// and registers the spin class (ZDSpinClassAddRef) while it exists when its
// templates hold spins.

#include "zd/pairs.h"
#include "zpm310.h"

// The record of one run, kept as the dialog's DWLP_USER data. Numbers are 32
// bits; fields that hold pointers are pointer-sized.
typedef struct ZDModuleDialogRequest {
  DWORD reserved1;          // 0
  DWORD resourceId;         // the dialog resource; also the help context of OK and Cancel
  DWORD reserved2;          // 0
  void* workingBlock;       // a ZCLAlloc block of the dialog's own, freed when the dialog goes
  HHOOK helpHook;           // the F1 hook of the run
  DWORD units;              // units code of spin and trackbar rows: 0, lengths as given
  LPARAM value;             // caller value (the last argument of either entry)
  HINSTANCE instance;       // the module's instance: resources and strings
  void* module;             // the first argument of every call of `proc`
  ZPMProcessProc proc;      // the module's process procedure
  const struct ZDModuleTable* table;
  LPARAM value2;            // second caller value of ZDModuleTableDialog
} ZDModuleDialogRequest;

// A callback of a table: the dialog, the message, wParam, lParam and the
// dialog procedure's answer, which the callback may set. A row's callback
// gets the row's WM_COMMAND in place of the default handling; the init
// callback runs once the controls are loaded, and a failure it returns ends
// the dialog with that status.
typedef ZERR (*ZDTableCallback)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result);

// Kinds of rows: what the control is and how its setting reaches it.
enum ZDRowKind : DWORD {
  ZD_ROW_CHECK = 3,        // check box; checked = value
  ZD_ROW_SPIN = 4,         // the spin of an edit and spin pair; data: ZDSpinPair table
  ZD_ROW_SPIN_EDIT = 5,    // the edit of that pair (not loaded; command handling only)
  ZD_ROW_COMBO_DATA = 6,   // combo box with item data; data: ZDChoice table
  ZD_ROW_COMBO_TEXT = 7,   // combo box by text, offering the capability's rows; data: ZDChoice table
  ZD_ROW_CHECK_GROUP = 8,  // one-of buttons within the capability; data: ZDButtonChoice table
  ZD_ROW_LIST = 9,         // multiple-selection list of the capability's rows; data: ZDChoice table
  ZD_ROW_TEXT = 10,        // static or edit text of a string setting (needs ZD_ROW_NO_SAVE)
  ZD_ROW_RADIO = 12,       // radio group; data: ZDButtonChoice table
  ZD_ROW_LEVEL = 13,       // level combo with a custom number; data: one ZDSpinPair (spin, edit, format)
  ZD_ROW_TRACKBAR = 14,    // the trackbar of an edit and trackbar pair; data: ZDSpinPair table
  ZD_ROW_TRACKBAR_EDIT = 15,  // the edit of that pair (not loaded; command handling only)
};
// A row of another kind must carry ZD_ROW_NO_LOAD and ZD_ROW_NO_SAVE; it only
// ties its control to its callback.

// Row flags.
enum ZDRowFlags : DWORD {
  ZD_ROW_NO_LOAD = 0x1,
  ZD_ROW_NO_SAVE = 0x2,
  ZD_ROW_ENABLED = 0x4,   // the control is enabled whatever the capability
  ZD_ROW_DISABLED = 0x8,  // the control is disabled
};

typedef struct ZDModuleTableRow {
  DWORD kind;             // ZDRowKind
  INT controlId;          // 0 ends the rows
  DWORD settingId;
  DWORD flags;            // ZDRowFlags
  const void* data;       // the table the kind needs, or null
  ZDTableCallback callback;  // or null
} ZDModuleTableRow;

typedef struct ZDModuleTable {
  DWORD version;          // must be ZD_MODULE_TABLE_VERSION
  DWORD resourceId;
  DWORD reserved1;        // 0
  DWORD reserved2;        // 0
  ZDTableCallback endCallback;   // kept for the table's owner; never called
  ZDTableCallback initCallback;  // or null
  const ZDModuleTableRow* rows;  // ended by a row whose control id is 0
} ZDModuleTable;

#define ZD_MODULE_TABLE_VERSION 1

// The strings of the level combo's entries, from the module's string table:
// 0x200 1000, 0x100 1001, the custom number 1002, the levels 0x1 to 0x80
// 1003 to 1010.
#define ZD_LEVEL_STRING_FIRST 1000

// Runs the module's table-driven dialog: the module (the first argument of
// `proc`), its process procedure, the table, the parent window, the dialog
// resource id, a caller value kept as `value2` and one kept as `value`.
// Returns 0 after OK, -52 after Cancel, the status that ended the loading,
// or: -24 after a status box (-32251) for a negative resource id; -108 for
// a null module or procedure; the failure of reading the instance (-24 when
// it is 0); -1 when the 3-D library refuses the instance; -32250 with a
// status box when the dialog cannot run.
ZDAPI ZERR ZDModuleTableDialog(void* module, ZPMProcessProc proc, const ZDModuleTable* table, HWND parent,
                               LONG resourceId, LPARAM value2, LPARAM value);
// Runs the module's dialog with a dialog procedure of its own, which gets
// the request as the WM_INITDIALOG parameter. No help hook, no 3-D
// registration. Statuses as ZDModuleTableDialog; -108 for a null dialog
// procedure, -32251 with a status box for one that is not code.
ZDAPI ZERR ZDModuleDialog(void* module, ZPMProcessProc proc, DLGPROC dialogProc, HWND parent, LONG resourceId,
                          LPARAM value);
// The OK handling of a running table-driven module dialog, for a table's
// own OK callback: every row saved as OK saves them; 0 or the first
// failure. -108 for a window that is not such a dialog.
ZDAPI ZERR ZDModuleTableSave(HWND dialog);
// The dialog procedure of table-driven module dialogs.
ZDAPI INT_PTR CALLBACK ZDTableDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
