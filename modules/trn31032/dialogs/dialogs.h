#pragma once
// The module's dialogs, run through the dialog helpers' module-dialog
// runners from the module's own resources: Select Scanner (2301) and
// Advanced Properties (2000) for message 0x100A, Reset (2100) for a board
// load.

#include "board/scanner_choice.h"
#include "module/instance.h"
#include "zpm310.h"

namespace trn {

// Select Scanner's controls: the dialog library's build, compiled in.
namespace select_scanner = zvdlg::scanner_choice;

namespace advanced {
enum : INT {
  kDialog = 2000,
  kBrightnessEdit = 2001, kContrastEdit = 2002, kBrightnessSpin = 2004, kContrastSpin = 2005,
  kContrastCombo = 2006, kBrightnessCombo = 2007, kNothing = 2008,
};
}  // namespace advanced

// The Reset dialog of a board load.
namespace reset_dialog {
enum : INT {
  kDialog = 2100,
  kStatus = 2101, kGauge = 2102, kLegal = 2105, kProduct = 2106, kVersion = 2107, kCompany = 2108,
};
enum : UINT {
  kResetting = 2112,  // "Resetting Engine"
  kLoaded = 2113,     // "Zivra Engine Loaded Successfully"
  kAborted = 2114,    // "Zivra Engine Loading Aborted While"
};
}  // namespace reset_dialog

// Select Scanner over the window that has the focus: 0 for OK, -52 for
// Cancel, -61 or -107 from the start. `proc` is the module's entry.
ZERR select_scanner_dialog(TrnInstance& self, ZPMProcessProc proc);
// Advanced Properties, table-driven, over `parent`.
ZERR advanced_dialog(TrnInstance& self, ZPMProcessProc proc, HWND parent);

}  // namespace trn
