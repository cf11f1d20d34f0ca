#pragma once
// The library's dialog table: one row per dialog number, searched from the
// top. A row of a dialog the library does not hold (no procedure) cannot
// run: presenting it gives -32250.

#include <span>

#include "frame.h"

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

// The control tables of the table-driven pages.
extern const ZDControlTable kDeskewTable;

}  // namespace zvdlg
