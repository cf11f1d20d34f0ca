#pragma once
// The engine configuration wizard: its sheet, pages and the accelerator
// dialog, over the engine lists of one run.

#include <string>
#include <vector>

#include "engine_record.h"
#include "windows.h"

namespace zcm {

// The engine lists of one run of the wizard, read once, in the order read
// or added.
struct EngineLists {
  std::vector<ZcmEngineRecord> editable;
  std::vector<ZcmEngineRecord> fixed;
  bool loaded = false;
  size_t total() const { return editable.size() + fixed.size(); }
};

// Reads the engines from the driver's configuration strings.
void LoadEngineList(EngineLists& lists);
// Leaving the engine page with Next: the driver service with the engines'
// parameters, then "acb.cfg" when that succeeded; a file that cannot be
// written is told in a box over the page, naming it and why.
void WriteConfiguration(HWND page, const EngineLists& lists);

// CZcmAccelDlg: adds (edit false) or changes an engine; true on OK with
// the record updated. `others` are the editable engines to check against.
bool RunAccelDialog(HWND parent, ZcmEngineRecord& record, bool edit, const std::vector<ZcmEngineRecord>& others);

INT_PTR CALLBACK ConfigPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace zcm
