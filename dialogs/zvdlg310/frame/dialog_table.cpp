// The dialog table: number, resource, procedure, control table, the setting
// holding the owning module's handle, the setting whose capability guards
// the dialog.

#include "frame/dialog_table.h"

#include <array>

#include "image_pages/cleanup_pages.h"
#include "image_pages/endorser_page.h"
#include "scanner/scanner_pages.h"
#include "sources/source_pages.h"
#include "zrq/session_settings.h"

namespace zvdlg {
namespace {


constexpr DLGPROC kTableProc = ZDDialogProc;

// Row 24 is guarded by bDespeckle, the switch its page edits.
// Rows with a null procedure are dialogs this library does not hold; 27 and
// 30 exist only as their modules' own dialogs (resources 4000 and 0 are not
// in the library).
constexpr std::array<DialogEntry, 34> kDialogs{{
    {1, 2400, SetupScannerProc, nullptr, 0, 0},                 // Scanner Properties
    {2, 1000, AboutProc, nullptr, 0, 0},                        // About...
    {3, 2301, SelectScannerProc, nullptr, 0, 0},                // Select Scanner
    {4, 1700, EngineConfigProc, nullptr, 0, 0},                 // Engine Configuration
    {5, 1300, BarcodeProc, nullptr, ZVS_hBarcode, ZVS_bBarEnable},          // Bar Code Properties
    {6, 1200, AnnotationProc, nullptr, 0, ZVS_bAnnotEnable},               // Annotation Properties
    {7, 2000, PatchCodeProc, nullptr, ZVS_hPatchcode, ZVS_bPatchEnable},      // Patch Code Properties
    {21, 3200, PatchCodeAdvProc, nullptr, 0, ZVS_bPatchEnable},              // Patch Code Properties (Advanced)
    {11, 2500, StorageProc, nullptr, 0, 0},                     // Storage Properties
    {13, 1800, kTableProc, &kFujitsuTable, 0, 0},               // Advanced Properties (Fujitsu)
    {14, 2200, kTableProc, &kRicohTable, 0, 0},                 // Advanced Properties (Ricoh)
    {15, 1400, BellHowellProc, nullptr, 0, 0},                  // Advanced Properties (Dunmore)
    {16, 1500, BellAceProc, nullptr, 0, 0},                     // Advanced Properties (BellAce)
    {36, 1900, kTableProc, &kKodakTable, 0, 0},                 // Advanced Properties (Kodak)
    {40, 2700, kTableProc, &kPanasonicTable, 0, 0},             // Advanced Properties (Panasonic)
    {18, 2900, SelectBoardProc, nullptr, 0, 0},                 // Select Engine
    {19, 3000, DiskSetupProc, nullptr, 0, 0},                   // Source Properties
    {12, 2100, ResetProc, nullptr, 0, 0},                       // Reset
    {20, 3100, ScannerGenericProc, nullptr, 0, 0},              // Advanced Setup
    {9, 2600, DisplayProc, nullptr, 0, 0},                      // Display Properties
    {22, 3300, kTableProc, &kBorderTable, ZVS_hBorder, ZVS_bBlackBorderRem},     // Black Border Properties (table)
    {23, 3400, kTableProc, &kDeshadeTable, ZVS_hDeshade, ZVS_bDeshadeDetect},     // Deshade Properties (table)
    {8, 1600, kTableProc, &kDeskewTable, ZVS_hDeskew, ZVS_bSkewDetection},  // Deskew Properties
    {24, 3900, kTableProc, &kDespeckleTable, ZVS_hDespeckle, ZVS_bDespeckle},       // Despeckle Properties (table)
    {25, 3800, kTableProc, &kLineRemovalTable, ZVS_hLineRemoval, ZVS_bLineHRemoval},  // Line Removal Properties (table)
    {26, 3600, kTableProc, &kStreakTable, ZVS_hDespeckle, ZVS_bStreakRemoval},   // Streak Properties (table)
    {27, 4000, kTableProc, nullptr, ZVS_hFormRec, ZVS_bFormRecEnable},  // the form recognition module's own
    {29, 4100, kTableProc, &kSchedulerTable, 0, 0},             // ZPM Scheduler
    {30, 0, kTableProc, nullptr, ZVS_hFilter, ZVS_bFilterEnable},       // the image filter module's own
    {33, 4401, kTableProc, &kSelectSourceTable, 0, 0},          // Select Source (shared)
    {34, 4401, kTableProc, &kSelectSourceTable, 0, 0},          // Select Source (shared)
    {35, 4401, kTableProc, &kSelectSourceTable, 0, 0},          // Select Source (shared)
    {37, 4500, kTableProc, &kEndorserTable, 0, 0},                         // Automatic Endorser/Annotation Properties (table)
    {38, 4600, kTableProc, &kAdvancedSourceTable, 0, 0},        // Advanced Source Properties
}};
static_assert(kDialogs.size() == 34);

// Type 0 the Fujitsu page; 1 the BellAce or the Dunmore page; 3, 9 and 10 a
// make's page when its option is there, else the generic Advanced Setup.
constexpr std::array<ScannerPage, 5> kScannerPages{{
    {0, 0, 13, 13},
    {1, ZVS_bBHAceEnable, 16, 15},
    {3, ZVS_bRicohIPEnable, 14, 20},
    {9, ZVS_bPanasAdvEnable, 40, 20},
    {10, ZVS_bKodakATPEnable, 36, 20},
}};
constexpr ScannerPage kGenericPage{0, 0, 20, 20};

}  // namespace

const ScannerPage& scanner_page_of(DWORD type) {
  for (const ScannerPage& p : kScannerPages) {
    if (p.type == type) return p;
  }
  return kGenericPage;
}

const DialogEntry* find_dialog(LONG number) {
  for (const DialogEntry& entry : kDialogs) {
    if (entry.number == number) return &entry;
  }
  return nullptr;
}

std::span<const DialogEntry> dialog_table() { return kDialogs; }

}  // namespace zvdlg
