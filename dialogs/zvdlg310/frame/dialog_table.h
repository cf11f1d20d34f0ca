#pragma once
// The library's dialog table: one row per dialog number, searched from the
// top. A row of a dialog the library does not hold (no procedure) cannot
// run: presenting it gives -32250.

#include <span>

#include "frame/frame.h"

namespace zvdlg {

struct DialogEntry {
  LONG number;
  LONG resourceId;
  DLGPROC procedure;             // null: the library has no such dialog
  const ZDControlTable* table;   // for ZDDialogProc rows
  DWORD moduleSetting;           // session setting holding the owning module's handle, or 0
  DWORD capabilitySetting;       // setting whose capability must be non-zero, or 0
};

// The row of the number, or null.
const DialogEntry* find_dialog(LONG number);
std::span<const DialogEntry> dialog_table();

// Dialog 17 becomes the advanced page of the scanner's type (srGet.type):
// `on` when the type's switch is set, else `off`; a type without a switch
// (switchId 0) gives `on`.
struct ScannerPage {
  DWORD type;
  DWORD switchId;
  LONG on;
  LONG off;
};
// The row of the type; every type without a row of its own gets page 20.
const ScannerPage& scanner_page_of(DWORD type);

// The control tables of the table-driven pages.
extern const ZDControlTable kDeskewTable;

}  // namespace zvdlg
