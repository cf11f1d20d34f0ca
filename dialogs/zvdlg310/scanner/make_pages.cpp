// The table-driven pages of three makes: Ricoh image processing (dialog
// 14), Kodak (36) and Panasonic (40), and the choice tables the scanner
// pages share.

#include "resources/resources.h"
#include "scanner/scanner_pages.h"
#include "session/session_reads.h"
#include "table/table_proc.h"
#include "zrq/session_settings.h"

namespace zvdlg {

// Each value is a single bit, so it can be matched against the capability mask passed with the
// table. 0x8000 is the percentage entry; the generic page enables the spin and edit when it is
// chosen.
const ZDChoice kDensityLevels[] = {{0x100, 13102}, {0x200, 13101}, {0x8000, 13103}, {0x1, 13112}, {0x2, 13113},
                                   {0x4, 13114},   {0x8, 13115},   {0x10, 13116},   {0x20, 13117}, {0x40, 13118},
                                   {0x80, 13119},  {ZD_END, 0}};
const ZDChoice kContrastLevels[] = {{0x100, 13102}, {0x200, 13101}, {0x8000, 13103}, {0x1, 13104}, {0x2, 13105},
                                    {0x4, 13106},   {0x8, 13107},   {0x10, 13108},   {0x20, 13109}, {0x40, 13110},
                                    {0x80, 13111},  {ZD_END, 0}};
// The values other than 0 are single bits. 0x8000 does not reach the session as a dither from the
// generic page, which writes it as the function switch instead.
const ZDChoice kDithers[] = {{0, 13120},     {0x1, 13121},   {0x2, 13122},  {0x4, 13123},  {0x8, 13124},
                             {0x10, 13125},  {0x20, 13126},  {0x40, 13127}, {0x80, 13128}, {0x100, 13129},
                             {0x200, 13130}, {0x8000, 13131}, {ZD_END, 0}};
// These are single bits too, filtered on the generic page by the scan mode capability. The entry
// 0x8000 comes first, so the list is not in numeric order.
const ZDChoice kScanModes[] = {{0x8000, 13132}, {0x1, 13133}, {0x2, 13134}, {0x4, 13135}, {ZD_END, 0}};

// Reads both texts before it sets the caption, so a failed read leaves the caption unchanged. The
// buffers hold 80 characters, the closing null included. The Fujitsu page and the pages below
// share it.
ZERR caption_with_make(HWND dialog, const ZDDialogRequest& request) {
  char make[80] = "", model[80] = "";
  if (ZERR status = read_text(request.handle, ZVS_szMakeDesc, make, sizeof make)) return status;
  if (ZERR status = read_text(request.handle, ZVS_szModelDesc, model, sizeof model)) return status;
  return ZDSetCaptionMakeModel(dialog, request.caption, make, model);
}

namespace {

// Ends each of the three row tables below; a table without it would run on past its last row.
constexpr ZDControlRow kEnd = {0, 0, 0, 0, nullptr, nullptr};

// Adapts caption_with_make to the signature of a table rule. The Panasonic page uses it directly
// as its init rule; the Ricoh and Kodak pages call it first from their own.
ZERR caption_rule(HWND dialog, UINT, WPARAM, LPARAM, BOOL*) {
  const ZDDialogRequest* r = request_of(dialog);
  return r == nullptr ? ZERR_BAD_POINTER : caption_with_make(dialog, *r);
}

bool checked(HWND dialog, INT id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// ---- Ricoh image processing (14) ------------------------------------------------------

namespace rc = ricoh;

constexpr ZDSpinPair kRicohPairs[] = {
    {rc::kFrontSpin, rc::kFrontEdit, 5, 0}, {rc::kBackSpin, rc::kBackEdit, 5, 0}, {ZD_END, ZD_END, ZD_END, ZD_END}};
// The values jump from 10 to 31, so the entry at position 11 stands for 31. The setting must come
// from the table's value, not from the combo position.
constexpr ZDChoice kGammas[] = {{0, 12201}, {1, 12202}, {2, 12203},  {3, 12204},  {4, 12205},  {5, 12206}, {6, 12207},
                                {7, 12208}, {8, 12209}, {9, 12210}, {10, 12211}, {31, 12212}, {ZD_END, 0}};
// The values skip from 7 to 12, so positions 8 to 11 stand for 12 to 15.
constexpr ZDChoice kTrackings[] = {{0, 12213},  {1, 12214},  {2, 12215},  {3, 12216}, {4, 12217},
                                   {5, 12218},  {6, 12219},  {7, 12220},  {12, 12221}, {13, 12222},
                                   {14, 12223}, {15, 12224}, {ZD_END, 0}};
constexpr ZDChoice kMatrices[] = {{0, 12225}, {1, 12226}, {2, 12227}, {3, 12228}, {4, 12229},
                                  {5, 12230}, {6, 12231}, {7, 12232}, {ZD_END, 0}};
constexpr ZDChoice kPixelControls[] = {{0, 12233}, {1, 12234}, {2, 12235}, {3, 12236}, {ZD_END, 0}};
constexpr ZDChoice kSensitivities[] = {{0, 12237}, {1, 12238}, {2, 12239}, {3, 12240}, {ZD_END, 0}};
constexpr ZDChoice kAlgorithms[] = {{0, 12241}, {1, 12242}, {ZD_END, 0}};

// Takes in the value controls and a run of further ids, so that ricoh_init can enable the page
// with one call. A control added to the page needs its id before ZD_END.
constexpr INT kRicohControls[] = {rc::kFrontEdit, rc::kFrontSpin, rc::kBackEdit, rc::kBackSpin, rc::kSensitivity,
                                  rc::kGamma, rc::kMatrix, rc::kPixel, rc::kAlgorithm, rc::kTracking, 2214, 2215,
                                  2216, 2217, 2218, 2219, 2220, 2221, 2222, 2223, ZD_END};

// Sets the caption first; if that fails, the status goes back and the controls are not enabled
// here.
ZERR ricoh_init(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  if (ZERR status = caption_rule(dialog, message, wParam, lParam, handled)) return status;
  return ZDEnableItems(dialog, kRicohControls, TRUE);
}

constexpr DWORD kNoCap = ZD_CTL_NO_CAP;
// Each spin and its edit name the same setting, but the edit's row is inert, so the value goes
// through the spin's row. No row here has a callback.
constexpr ZDControlRow kRicohRows[] = {
    {ZD_CTL_SPIN, rc::kFrontSpin, ZVS_wRicohLowContrast, kNoCap, kRicohPairs, nullptr},
    {ZD_CTL_SPIN_EDIT, rc::kFrontEdit, ZVS_wRicohLowContrast, ZD_CTL_INERT, kRicohPairs, nullptr},
    {ZD_CTL_SPIN, rc::kBackSpin, ZVS_wRicohHighContrast, kNoCap, kRicohPairs, nullptr},
    {ZD_CTL_SPIN_EDIT, rc::kBackEdit, ZVS_wRicohHighContrast, ZD_CTL_INERT, kRicohPairs, nullptr},
    {ZD_CTL_COMBO_DATA, rc::kGamma, ZVS_wRicohGammaCurve, kNoCap, kGammas, nullptr},
    {ZD_CTL_COMBO_DATA, rc::kTracking, ZVS_wRicohBackTrack, kNoCap, kTrackings, nullptr},
    {ZD_CTL_COMBO_DATA, rc::kMatrix, ZVS_wRicohMatrixSel, kNoCap, kMatrices, nullptr},
    {ZD_CTL_COMBO_DATA, rc::kPixel, ZVS_wRicohSSPPixel, kNoCap, kPixelControls, nullptr},
    {ZD_CTL_COMBO_DATA, rc::kSensitivity, ZVS_wRicohChangeSense, kNoCap, kSensitivities, nullptr},
    {ZD_CTL_COMBO_DATA, rc::kAlgorithm, ZVS_wRicohChangeAlgo, kNoCap, kAlgorithms, nullptr},
    kEnd,
};

// ---- Kodak (36) -------------------------------------------------------------------------

namespace k = kodak;

constexpr ZDSpinPair kKodakPairs[] = {{k::kContrastSpin, k::kContrastEdit, 3, 0},
                                      {k::kThresholdSpin, k::kThresholdEdit, 3, 0},
                                      {k::kCountSpin, k::kCountEdit, 9, 0},
                                      {k::kModeSpin, k::kModeEdit, 3, 0},
                                      {ZD_END, ZD_END, ZD_END, ZD_END}};
// Joins the contrast spin and edit to their level combo. The level row of kKodakRows points here,
// which is why the rows of the spin and the edit themselves are inert.
constexpr ZDLevelRow kKodakContrast = {k::kContrastSpin, k::kContrastEdit, 3, 0, k::kContrastLevel};
constexpr ZDLevelRow kKodakThreshold = {k::kThresholdSpin, k::kThresholdEdit, 3, 0, k::kThresholdLevel};
constexpr ZDChoice kImageFilters[] = {{0x1, 11901}, {0x2, 11902}, {0x4, 11903}, {0x8, 11904}, {ZD_END, 0}};
constexpr ZDChoice kNoiseFilters[] = {{0x1, 11905}, {0x2, 11906}, {0x4, 11907}, {ZD_END, 0}};
// The rows are not in numeric order: 0x10 comes second, before 0x2. The capability mask works on
// the values, so the order matters to the list alone.
constexpr ZDChoice kScreenings[] = {{0x1, 11908},  {0x10, 11909},  {0x2, 11910},   {0x4, 11911},
                                    {0x8, 11912},  {0x20, 11913},  {0x40, 11914},  {0x80, 11915},
                                    {0x100, 11916}, {0x200, 11917}, {ZD_END, 0}};
constexpr ZDChoice kCalibrations[] = {{0x1, 11918}, {0x2, 11919}, {0x4, 11920}, {0x8, 11921}, {ZD_END, 0}};
constexpr ZDChoice kCompressions[] = {{0x1, 11922}, {0x2, 11923}, {0x4, 11924}, {0x8, 11925}, {ZD_END, 0}};
constexpr ZDChoice kColourFilters[] = {{0x1, 11926}, {0x2, 11927}, {ZD_END, 0}};
// The Kodak and Panasonic pages both use this table. stop_scanner_rule tests for the value 0x2, so
// that entry also decides whether a check box is enabled.
constexpr ZDChoice kMultifeeds[] = {{0x1, 12780}, {0x2, 12781}, {0x4, 12782}, {0x8, 12783}, {0x10, 12784}, {ZD_END, 0}};
constexpr ZDChoice kLampColours[] = {{0x1, 12785}, {0x2, 12786}, {ZD_END, 0}};

// kodak_init disables one of these two lists, this one for scans of 1 bit per sample and the other
// for deeper scans.
constexpr INT kColourControls[] = {1947, 1948, 1949, 1950, 1951, 1952, 1953, ZD_END};
constexpr INT kBitonalControls[] = {1902, 1903, 1904, 1905, 1906, 1907, 1908, 1909, 1910,
                                    1911, 1912, 1913, 1914, 1915, 1928, 1929, ZD_END};

// Start in colour follows the colour patch box: it is enabled while that box is checked.
// kodak_init calls this too, so the page opens in the same state that a click would give.
ZERR colour_patch_rule(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  ZDEnableItem(dialog, k::kStartInColour, checked(dialog, k::kColourPatch));
  *handled = TRUE;
  return ZERR_OK;
}

// Keeps the stop box enabled only while multifeed choice 0x2 is selected. If the capability is 0
// or cannot be read, the box is left as it is. The rule reports ZERR_OK in each case.
ZERR stop_scanner_rule(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  *handled = TRUE;
  DWORD capability = 0;
  if (read_capability(request_of(dialog)->handle, ZVS_bScannerStopOnMFeed, &capability) != ZERR_OK ||
      capability == 0) {
    return ZERR_OK;
  }
  // Starts at 0, which matches no entry of kMultifeeds, so a combo without a choice disables the
  // box.
  LONG choice = 0;
  ZDGetComboChoice(instance(), dialog, k::kMultifeed, kMultifeeds, &choice);
  ZDEnableItem(dialog, k::kStopScanner, choice == 0x2);
  return ZERR_OK;
}

// A combo of a setting with a capability: filled when there is one.
ZERR fill_capable(HWND dialog, HANDLE h, DWORD id, INT combo, const ZDChoice* table, DWORD* capability) {
  DWORD value = 0;
  if (ZERR status = read_capability(h, id, capability)) return status;
  // A capability of 0 leaves the combo as it was and still counts as success. The caller gets the
  // number back through the pointer and decides what to do about the empty case.
  if (*capability == 0) return ZERR_OK;
  if (ZERR status = read_number(h, id, &value)) return status;
  return ZDFillComboMasked(instance(), dialog, combo, table, *capability, static_cast<LONG>(value));
}

// Fills the combo from the capability or, when there is none, shows a single text entry and
// disables the combo with its group. The user then sees that there is nothing to choose.
ZERR fill_calibration(HWND dialog, HANDLE h) {
  DWORD capability = 0;
  if (ZERR status = fill_capable(dialog, h, ZVS_dwfScannerCalibrate, k::kCalibration, kCalibrations, &capability)) {
    return status;
  }
  if (capability != 0) return ZERR_OK;
  char none[40] = "";
  if (ZERR status = ZDLoadString(instance(), k::kNone, none, sizeof none)) return status;
  const HWND combo = GetDlgItem(dialog, k::kCalibration);
  // Empties the list first, so that the text added next is entry 0, the one CB_SETCURSEL selects.
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none));
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  ZDEnableItem(dialog, k::kCalibration, FALSE);
  return ZDEnableItem(dialog, k::kCalibrationGroup, FALSE);
}

// Loads by hand the settings whose rows carry kCallbackOnly, then sets the enabled states that
// depend on the scanner and the bit depth. The first failure ends it, and the steps after that are
// not done.
ZERR kodak_init(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  const ZDDialogRequest* r = request_of(dialog);
  // caption_rule also tests the request for null, so this call must stay ahead of the first use of
  // r below.
  if (ZERR status = caption_rule(dialog, message, wParam, lParam, handled)) return status;
  const HANDLE h = r->handle;
  DWORD capability = 0;
  if (ZERR status = fill_capable(dialog, h, ZVS_dwfScannerColorFilter, k::kColourFilter, kColourFilters, &capability)) {
    return status;
  }
  if (ZERR status = fill_capable(dialog, h, ZVS_dwfScannerJPEGQuality, k::kCompression, kCompressions, &capability)) {
    return status;
  }
  if (ZERR status = fill_capable(dialog, h, ZVS_dwfScannerThickMFDetect, k::kMultifeed, kMultifeeds, &capability)) {
    return status;
  }
  // capability is reused by the calls above and at this point holds the multifeed figure. The test
  // must stay directly after that call.
  if (capability == 0) ZDEnableItem(dialog, k::kMultifeed, FALSE);
  if (ZERR status = fill_calibration(dialog, h)) return status;
  DWORD addressCap = 0, mixedCap = 0, mixed = 0, bits = 0;
  if (ZERR status = read_number(h, ZVS_bKodakImageAddressCap, &addressCap)) return status;
  ZDEnableItem(dialog, k::kImageAddress, addressCap != 0);
  if (ZERR status = read_capability(h, ZVS_bScannerMixedMode, &mixedCap)) return status;
  if (ZERR status = read_number(h, ZVS_bScannerMixedMode, &mixed)) return status;
  // The box means the opposite of the setting: mixed mode 0 shows it checked, mixed mode 1
  // unchecked. kodak_writes turns it round again.
  if (ZERR status = ZDSetCheck(dialog, k::kSameSize, mixedCap != 0, mixed == 0)) return status;
  if (ZERR status = read_number(h, ZVS_dwScanBitsPerSamp, &bits)) return status;
  // One bit per sample is a bitonal scan, so the colour controls are disabled; any other depth
  // disables the bitonal ones.
  if (bits == 1) {
    ZDEnableItems(dialog, kColourControls, FALSE);
  } else {
    ZDEnableItems(dialog, kBitonalControls, FALSE);
    // Run for deeper scans only, so that start in colour is not enabled again after the colour
    // controls have been disabled for 1 bit.
    colour_patch_rule(dialog, message, wParam, lParam, handled);
  }
  // Comes after the multifeed combo has been filled, because the rule reads the choice from it.
  return stop_scanner_rule(dialog, message, wParam, lParam, handled);
}

// Writes a combo's choice when the setting's capability allows a choice.
ZERR write_choice(HWND dialog, HANDLE h, DWORD id, INT combo, const ZDChoice* table, bool oneIsEnough) {
  DWORD capability = 0;
  if (ZERR status = read_capability(h, id, &capability)) return status;
  // With a capability of 1, entry 0x1 is the only one on offer, and it is written only if
  // oneIsEnough is set. So calibration is written at capability 1, while compression is skipped
  // there and written at 3.
  if (capability == 0 || (!oneIsEnough && capability == 1)) return ZERR_OK;
  LONG choice = 0;
  if (ZERR status = ZDGetComboChoice(instance(), dialog, combo, table, &choice)) return status;
  return write_number(h, id, static_cast<DWORD>(choice));
}

// Saves what kodak_init loaded by hand. It stops at the first failure, and the settings written
// before that are not undone here.
ZERR kodak_writes(HWND dialog, HANDLE h) {
  if (ZERR status = write_choice(dialog, h, ZVS_dwfScannerCalibrate, k::kCalibration, kCalibrations, true)) {
    return status;
  }
  if (ZERR status = write_choice(dialog, h, ZVS_dwfScannerJPEGQuality, k::kCompression, kCompressions, false)) {
    return status;
  }
  if (ZERR status = write_choice(dialog, h, ZVS_dwfScannerColorFilter, k::kColourFilter, kColourFilters, false)) {
    return status;
  }
  if (ZERR status = write_choice(dialog, h, ZVS_dwfScannerThickMFDetect, k::kMultifeed, kMultifeeds, false)) {
    return status;
  }
  DWORD mixedCap = 0;
  if (ZERR status = read_capability(h, ZVS_bScannerMixedMode, &mixedCap)) return status;
  // Without the capability the box says nothing about the scanner, so the setting is left alone.
  if (mixedCap == 0) return ZERR_OK;
  // A checked box writes 0 and an unchecked one 1, the reverse of the reading in kodak_init.
  return write_number(h, ZVS_bScannerMixedMode, checked(dialog, k::kSameSize) ? 0 : 1);
}

// Writes the hand-loaded settings before the default OK handling. If a write fails, the status is
// shown and ZDDlgCommand is not called, so the default handling does not go on with a partial
// save.
ZERR kodak_ok(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  *handled = TRUE;
  if (ZERR status = kodak_writes(dialog, request_of(dialog)->handle)) {
    ZDStatusBox(status);
    return status;
  }
  return ZDDlgCommand(dialog, message, wParam, lParam, handled);
}

// Switches off both the load and the save of a row. Such a row needs a matching fill in kodak_init
// and a write in kodak_writes, or its setting is neither shown nor stored.
constexpr DWORD kCallbackOnly = ZD_CTL_NO_LOAD | ZD_CTL_NO_SAVE;  // 3
// The same-size box is kept out of the table's load and save because its meaning is reversed. The
// four scanner combos with kCallbackOnly are kept out because they need the capability tests of
// fill_capable and write_choice. The row of IDOK brings in kodak_ok.
constexpr ZDControlRow kKodakRows[] = {
    {ZD_CTL_PLAIN, IDOK, 0, ZD_CTL_INERT, nullptr, kodak_ok},
    {ZD_CTL_PLAIN, IDCANCEL, 0, ZD_CTL_INERT, nullptr, nullptr},
    {ZD_CTL_CHECK, k::kReverse, ZVS_bKodakReversePolarity, 0, nullptr, nullptr},
    {ZD_CTL_CHECK, k::kAutoCrop, ZVS_bScannerAutoCrop, 0, nullptr, nullptr},
    {ZD_CTL_CHECK, k::kLampSaver, ZVS_bScannerLampSaver, 0, nullptr, nullptr},
    {ZD_CTL_CHECK, k::kStopScanner, ZVS_bScannerStopOnMFeed, 0, nullptr, nullptr},
    {ZD_CTL_CHECK, k::kSameSize, ZVS_bScannerMixedMode, kCallbackOnly, nullptr, nullptr},
    {ZD_CTL_CHECK, k::kBorder, ZVS_bScannerBorderRemove, 0, nullptr, nullptr},
    {ZD_CTL_CHECK, k::kColourPatch, ZVS_bScannerColorPatchDetect, 0, nullptr, colour_patch_rule},
    {ZD_CTL_CHECK, k::kStartInColour, ZVS_bScannerStartInColor, 0, nullptr, nullptr},
    {ZD_CTL_CHECK, k::kClearBuffers, ZVS_bScannerClearBuffers, 0, nullptr, nullptr},
    {ZD_CTL_SPIN, k::kContrastSpin, ZVS_srGet_modes_contrast, ZD_CTL_INERT, kKodakPairs, nullptr},
    {ZD_CTL_SPIN_EDIT, k::kContrastEdit, ZVS_srGet_modes_contrast, ZD_CTL_INERT, kKodakPairs, nullptr},
    {ZD_CTL_SPIN, k::kThresholdSpin, ZVS_srGet_modes_density, ZD_CTL_INERT, kKodakPairs, nullptr},
    {ZD_CTL_SPIN_EDIT, k::kThresholdEdit, ZVS_srGet_modes_density, ZD_CTL_INERT, kKodakPairs, nullptr},
    {ZD_CTL_SPIN, k::kCountSpin, ZVS_dwDocumentCount, kNoCap, kKodakPairs, nullptr},
    {ZD_CTL_SPIN_EDIT, k::kCountEdit, ZVS_dwDocumentCount, ZD_CTL_INERT, kKodakPairs, nullptr},
    {ZD_CTL_LEVEL, k::kContrastLevel, ZVS_srGet_modes_contrast, 0, &kKodakContrast, nullptr},
    {ZD_CTL_LEVEL, k::kThresholdLevel, ZVS_srGet_modes_density, 0, &kKodakThreshold, nullptr},
    {ZD_CTL_COMBO_MASKED, k::kCalibration, ZVS_dwfScannerCalibrate, kCallbackOnly, kCalibrations, nullptr},
    {ZD_CTL_COMBO_MASKED, k::kImageFilter, ZVS_dwfKodakImageFilter, 0, kImageFilters, nullptr},
    {ZD_CTL_COMBO_MASKED, k::kNoiseFilter, ZVS_dwfKodakNoiseFilter, 0, kNoiseFilters, nullptr},
    {ZD_CTL_COMBO_MASKED, k::kScreening, ZVS_dwfKodakHalftone, 0, kScreenings, nullptr},
    {ZD_CTL_COMBO_MASKED, k::kCompression, ZVS_dwfScannerJPEGQuality, kCallbackOnly, kCompressions, nullptr},
    {ZD_CTL_COMBO_MASKED, k::kColourFilter, ZVS_dwfScannerColorFilter, kCallbackOnly, kColourFilters, nullptr},
    {ZD_CTL_COMBO_MASKED, k::kMultifeed, ZVS_dwfScannerThickMFDetect, kCallbackOnly, kMultifeeds, stop_scanner_rule},
    {ZD_CTL_TEXT, k::kImageAddress, ZVS_szImageAddress, 0, nullptr, nullptr},
    {ZD_CTL_SPIN, k::kModeSpin, ZVS_wKodakPresetMode, kNoCap, kKodakPairs, nullptr},
    {ZD_CTL_SPIN_EDIT, k::kModeEdit, ZVS_wKodakPresetMode, ZD_CTL_INERT, kKodakPairs, nullptr},
    kEnd,
};

// ---- Panasonic (40) ------------------------------------------------------------------------

namespace pa = panasonic;

constexpr ZDSpinPair kPanasonicPairs[] = {{pa::kContrastSpin, pa::kContrastEdit, 3, 0},
                                          {pa::kThresholdSpin, pa::kThresholdEdit, 3, 0},
                                          {ZD_END, ZD_END, ZD_END, ZD_END}};
// As on the Kodak page, the level row carries the setting, and the spin and edit named here have
// inert rows.
constexpr ZDLevelRow kPanasonicContrast = {pa::kContrastSpin, pa::kContrastEdit, 3, 0, pa::kContrastLevel};
constexpr ZDLevelRow kPanasonicThreshold = {pa::kThresholdSpin, pa::kThresholdEdit, 3, 0, pa::kThresholdLevel};

// Checks the request before the default OK handling runs, and shows the status if it fails. Unlike
// kodak_ok it writes nothing itself, as the rows of this page leave the save to the table.
ZERR panasonic_ok(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  *handled = TRUE;
  const ZDDialogRequest* r = request_of(dialog);
  // A missing request gives ZERR_BAD_POINTER, and a request with a zero handle gives
  // ZERR_BAD_SPEC. The null test comes first because the second test reads through r.
  ZERR status = r == nullptr ? ZERR_BAD_POINTER : r->handle == 0 ? ZERR_BAD_SPEC : ZERR_OK;
  if (status != ZERR_OK) {
    ZDStatusBox(status);
    return status;
  }
  // The default handling shows a failing save itself and keeps the page.
  return ZDDlgCommand(dialog, message, wParam, lParam, handled);
}

// The multifeed combo uses the same setting and table as on the Kodak page, but here the table
// loads and saves it, with no stop-scanner rule attached.
constexpr ZDControlRow kPanasonicRows[] = {
    {ZD_CTL_PLAIN, IDOK, 0, ZD_CTL_INERT, nullptr, panasonic_ok},
    {ZD_CTL_PLAIN, IDCANCEL, 0, ZD_CTL_INERT, nullptr, nullptr},
    {ZD_CTL_SPIN, pa::kContrastSpin, ZVS_srGet_modes_contrast, ZD_CTL_INERT, kPanasonicPairs, nullptr},
    {ZD_CTL_SPIN_EDIT, pa::kContrastEdit, ZVS_srGet_modes_contrast, ZD_CTL_INERT, kPanasonicPairs, nullptr},
    {ZD_CTL_SPIN, pa::kThresholdSpin, ZVS_srGet_modes_density, ZD_CTL_INERT, kPanasonicPairs, nullptr},
    {ZD_CTL_SPIN_EDIT, pa::kThresholdEdit, ZVS_srGet_modes_density, ZD_CTL_INERT, kPanasonicPairs, nullptr},
    {ZD_CTL_LEVEL, pa::kContrastLevel, ZVS_srGet_modes_contrast, 0, &kPanasonicContrast, nullptr},
    {ZD_CTL_LEVEL, pa::kThresholdLevel, ZVS_srGet_modes_density, 0, &kPanasonicThreshold, nullptr},
    {ZD_CTL_COMBO_MASKED, pa::kMultifeed, ZVS_dwfScannerThickMFDetect, 0, kMultifeeds, nullptr},
    {ZD_CTL_COMBO_MASKED, pa::kLampColour, ZVS_dwfScannerLampColor, 0, kLampColours, nullptr},
    kEnd,
};

}  // namespace

// The null pointer fills the place of the end rule, since these three pages, unlike the Fujitsu
// one, keep no block that must be freed when they close.
const ZDControlTable kRicohTable = {ZD_CONTROL_TABLE_VERSION, rc::kDialog, 0, 0, nullptr, ricoh_init, kRicohRows};
const ZDControlTable kKodakTable = {ZD_CONTROL_TABLE_VERSION, k::kDialog, 0, 0, nullptr, kodak_init, kKodakRows};
const ZDControlTable kPanasonicTable = {ZD_CONTROL_TABLE_VERSION, pa::kDialog, 0, 0, nullptr, caption_rule,
                                        kPanasonicRows};

}  // namespace zvdlg
