#pragma once
// The scanner's advanced pages: the generic Advanced Setup page, the
// table-driven pages of the Ricoh, Kodak, Panasonic and Fujitsu makes, and
// the Dunmore and BellAce pages. What they share.

#include "frame/frame.h"

namespace zvdlg {

// Level combos (value, string): 0x100 "Auto", 0x200 "Panel", 0x8000
// "Percent", 0x1 to 0x80 "Level 1" to "Level 8".
extern const ZDChoice kDensityLevels[];
extern const ZDChoice kContrastLevels[];
// Dither: 0 "None", 0x1 to 0x200 "Dither 1" to "Dither 10", 0x8000 "Panel".
extern const ZDChoice kDithers[];
// Scan mode: 0x8000 "Panel", 0x1 "Photo", 0x2 "Line", 0x4 "Mixed".
extern const ZDChoice kScanModes[];

// Reads the make and model (80 characters each) and sets the caption.
ZERR caption_with_make(HWND dialog, const ZDDialogRequest& request);

extern const ZDControlTable kRicohTable;      // dialog 14, resource 2200
extern const ZDControlTable kKodakTable;      // dialog 36, resource 1900
extern const ZDControlTable kPanasonicTable;  // dialog 40, resource 2700
extern const ZDControlTable kFujitsuTable;    // dialog 13, resource 1800

// The Fujitsu page's snapshot: the settings the page may change before OK,
// in the order Cancel writes them back.
struct SnapshotRow {
  DWORD id;
  bool word;  // a 16-bit setting
};
extern const SnapshotRow kFujitsuSnapshot[];
extern const size_t kFujitsuSnapshotSize;

}  // namespace zvdlg
