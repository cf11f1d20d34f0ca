// The Fujitsu page (dialog 13, resource 1800): the scanner's image-processing
// option under the table-driven procedure. Rules keep the controls that the
// option, the thresholding mode and the zoom allow enabled; touching a value
// shows "Custom Settings"; a preset is applied by the session and reloaded.
// The page changes settings before OK (a preset, the noise-removal matrix
// flags), so it keeps a snapshot that Cancel writes back.

#include <iterator>

#include "resources/resources.h"
#include "scanner/scanner_pages.h"
#include "session/session_reads.h"
#include "table/table_proc.h"
#include "zcl310.h"
#include "zrq/session_settings.h"

namespace zvdlg {

// Names the settings that Cancel restores; a setting the page changes before OK needs a row here.
// The flag marks a word setting, whose saved value write_back cuts to 16 bits. Row n belongs to
// values[n] in Snapshot, so the order ties the two together.
const SnapshotRow kFujitsuSnapshot[] = {
    {ZVS_wFujitEmphasis, true},      {ZVS_wFujitDTCCurve, true},        {ZVS_bFujitGradation, false},
    {ZVS_bFujitFiltering, false},    {ZVS_wFujitVariance, true},        {ZVS_bFujitNREnable, false},
    {ZVS_bFujitNRMatrix2x2, false},  {ZVS_bFujitNRMatrix3x3, false},    {ZVS_bFujitNRMatrix4x4, false},
    {ZVS_bFujitNRMatrix5x5, false},  {ZVS_bFujitOCRCharSmooth, false},  {ZVS_wFujitGamma, true},
    {ZVS_bFujitOutline, false},      {ZVS_bFujitMirror, false},         {ZVS_bFujitReverseFormat, false},
    {ZVS_bFujitWhiteThresh, false},  {ZVS_wFujitDTCMode, true},         {ZVS_wFujitZoomHorz, true},
    {ZVS_wFujitZoomVert, true},      {ZVS_bFujitZoomEnable, false},     {ZVS_bFujitIPCEnable, false},
    {ZVS_bFujitAutoSep, false},      {ZVS_uScanMode, false},            {ZVS_srGet_modes_contrast, true},
    {ZVS_srGet_modes_density, true}, {ZVS_srGet_modes_dither, true},    {ZVS_wFujitPresetMode, true},
};
const size_t kFujitsuSnapshotSize = std::size(kFujitsuSnapshot);

namespace {

using namespace fujitsu;

constexpr ZERR kNoMemory = -10;

// Holds one DWORD for each row of kFujitsuSnapshot. init_rule allocates it, the request's
// workingBlock carries it while the page is open, and end_rule frees it.
struct Snapshot {
  DWORD values[std::size(kFujitsuSnapshot)];
};

constexpr ZDChoice kVariances[] = {{0, 11801}, {1, 11802}, {2, 11803}, {3, 11804}, {4, 11805},
                                   {5, 11806}, {6, 11807}, {7, 11808}, {ZD_END, 0}};
// The rows are not in numeric order: the second holds 3 and the fourth holds 1. A position in this
// list therefore cannot stand in for the setting's value.
constexpr ZDChoice kEmphases[] = {{0, 11809}, {3, 11810}, {2, 11811}, {1, 11812}, {4, 11813}, {ZD_END, 0}};
constexpr ZDChoice kGammas[] = {{0, 11814}, {1, 11815}, {2, 11816}, {ZD_END, 0}};
constexpr ZDChoice kCurves[] = {{0, 11801}, {1, 11802}, {2, 11803}, {3, 11804}, {4, 11817},
                                {5, 11806}, {6, 11807}, {7, 11808}, {ZD_END, 0}};
constexpr ZDChoice kSmoothings[] = {{1, 11818}, {0, 11819}, {ZD_END, 0}};
constexpr ZDChoice kThresholds[] = {{1, 11820}, {0, 11821}, {ZD_END, 0}};
constexpr ZDChoice kFilterings[] = {{1, 11822}, {0, 11823}, {ZD_END, 0}};
constexpr ZDChoice kGradations[] = {{1, 11824}, {0, 11823}, {ZD_END, 0}};
constexpr ZDChoice kFujitsuDithers[] = {{0, 11825}, {1, 11826}, {2, 11827}, {4, 11828}, {8, 11829}, {ZD_END, 0}};
constexpr ZDChoice kModes[] = {{1, 11830}, {2, 11831}, {0x8000, 11832}, {ZD_END, 0}};
// Both preset lists use the values 0 to 6, with different texts for 1 to 6. Value 0 is the custom
// entry, which preset_rule does not apply.
constexpr ZDChoice kPresetsA[] = {{0, 11833}, {1, 11834}, {2, 11835}, {3, 11836},
                                  {4, 11837}, {5, 11838}, {6, 11839}, {ZD_END, 0}};
constexpr ZDChoice kPresetsB[] = {{0, 11833}, {1, 11840}, {2, 11841}, {3, 11842},
                                  {4, 11843}, {5, 11844}, {6, 11845}, {ZD_END, 0}};
// enabling_rule tests these numbers directly, so a new value here needs a matching change in its
// conditions.
constexpr ZDButtonChoice kThresholding[] = {{0, kNormal}, {1, kSimplified}, {2, kStandard}, {ZD_END, 0}};
// The noise-removal matrix buttons and the flag each stands for.
constexpr ZDButtonChoice kMatrixButtons[] = {{1, kMatrix2}, {2, kMatrix3}, {4, kMatrix4}, {8, kMatrix5}, {ZD_END, 0}};
// Index n here matches index n of kMatrixButtons; matrix_rule and end_rule both rely on that. The
// flags run from the smallest matrix to the largest, which gives matrix_rule its search order.
constexpr DWORD kMatrixFlags[] = {ZVS_bFujitNRMatrix2x2, ZVS_bFujitNRMatrix3x3, ZVS_bFujitNRMatrix4x4,
                                  ZVS_bFujitNRMatrix5x5};
constexpr ZDSpinPair kPairs[] = {{kHorizontalSpin, kHorizontalEdit, 3, 0},
                                 {kVerticalSpin, kVerticalEdit, 3, 0},
                                 {kContrastSpin, kContrastEdit, 3, 0},
                                 {kBrightnessSpin, kBrightnessEdit, 3, 0},
                                 {ZD_END, ZD_END, ZD_END, ZD_END}};
constexpr ZDLevelRow kBrightnessLevel = {kBrightnessSpin, kBrightnessEdit, 3, 0, kBrightness};
constexpr ZDLevelRow kContrastLevel = {kContrastSpin, kContrastEdit, 3, 0, kContrast};

// These lists group controls by the condition that enables them. enabling_rule applies them in
// turn, so a control placed in two lists would keep the state set last. Each list needs its
// closing ZD_END.
constexpr INT kByIpc[] = {kNormal, kSimplified, kStandard, kEmphasisCheck, 1874, 1872, ZD_END};
constexpr INT kByZoom[] = {kZoomGroup, kZoom, ZD_END};
constexpr INT kByZoomChecked[] = {kHorizontalLabel, kVerticalLabel, kHorizontalEdit, kVerticalEdit,
                                  kHorizontalSpin, kVerticalSpin, ZD_END};
constexpr INT kNotStandard[] = {kAutoSeparation, kMirror, kReverse, ZD_END};
constexpr INT kStandardOnly[] = {kNoiseRemoval, kNoiseGroup, kThresholdLabel, kSmoothingLabel, kFiltering,
                                 kFilteringLabel, kSmoothing, kWhiteThreshold, ZD_END};
constexpr INT kStandardBeforeIpc3[] = {kGradationLabel, kGradation, ZD_END};
constexpr INT kMatrixIds[] = {kMatrix2, kMatrix3, kMatrix4, kMatrix5, ZD_END};

bool checked(HWND dialog, INT id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
// Needs a request attached to the dialog. init_rule tests for one before it calls the rules that
// come through here.
HANDLE session_of(HWND dialog) { return request_of(dialog)->handle; }
// The read's status is dropped, and value starts at 0 so that there is a defined number to return.
// Callers take 0 as off or not present.
DWORD number_of(HANDLE h, DWORD id) {
  DWORD value = 0;
  read_number(h, id, &value);
  return value;
}
DWORD capability_of(HANDLE h, DWORD id) {
  DWORD value = 0;
  read_capability(h, id, &value);
  return value;
}
bool third_generation(HANDLE h) { return number_of(h, ZVS_bFujitIPC3Cap) != 0; }
const ZDChoice* presets_of(HANDLE h) { return third_generation(h) ? kPresetsB : kPresetsA; }
// Both parts are needed: the scanner must offer the option, and the setting must be switched on.
bool ipc_on(HANDLE h) { return capability_of(h, ZVS_bFujitIPCEnable) != 0 && number_of(h, ZVS_bFujitIPCEnable) != 0; }

// The matrix button of the largest flag set is checked, and the flags are
// cleared: OK gives the checked button's flag the noise-removal switch.
void matrix_rule(HWND dialog, bool on) {
  ZDEnableItems(dialog, kMatrixIds, on);
  if (!on) return;
  const HANDLE h = session_of(dialog);
  // Searches from the largest matrix down and stops at the first flag set. With the 2x2 and 4x4
  // flags set, n stops at 2 and the 4x4 button is checked. With no flag set, the button already
  // checked stays.
  for (int n = 3; n >= 0; --n) {
    if (number_of(h, kMatrixFlags[n]) == 0) continue;
    // CheckRadioButton also unchecks the other buttons with ids from kMatrix2 to kMatrix5, so
    // those ids must stay in one range.
    CheckRadioButton(dialog, kMatrix2, kMatrix5, kMatrixButtons[n].controlId);
    break;
  }
  // Clearing the flags after the search lets the next call keep the user's pick. If they stayed
  // set, each enabling pass would put the old button back.
  for (DWORD flag : kMatrixFlags) write_number(h, flag, 0);
}

// Works out the enabled states afresh from the session and the buttons. It runs at initialisation,
// after a preset reload and from enabling_callback. The order matters, because some steps change a
// check box that later steps read. The status returned is that of the last call alone.
ZERR enabling_rule(HWND dialog) {
  const HANDLE h = session_of(dialog);
  const bool ipc = ipc_on(h);
  LONG mode = 0;
  ZDGetRadioGroup(dialog, kThresholding, &mode);
  // Mode 2, the standard button, rules zoom out even when the scanner offers it.
  const bool zoom = capability_of(h, ZVS_bFujitZoomEnable) != 0 && mode != 2;
  if (!ipc) {
    // Selects by position: entry 0 is where both preset tables hold the custom value.
    SendDlgItemMessageA(dialog, kPreset, CB_SETCURSEL, 0, 0);
    ZDEnableItem(dialog, kPreset, FALSE);
  }
  ZDEnableItems(dialog, kByIpc, ipc);
  ZDEnableItems(dialog, kByZoom, zoom && ipc);
  ZDEnableItems(dialog, kByZoomChecked, zoom && ipc && checked(dialog, kZoom));
  // Outline goes with mode 0, so it is cleared before its state is read for the steps below. With
  // mode 1 and outline checked, outline is unchecked, the emphasis check is set, and kEmphasis is
  // enabled if the option is on.
  if (checked(dialog, kOutline) && mode != 0) CheckDlgButton(dialog, kOutline, BST_UNCHECKED);
  const bool outline = checked(dialog, kOutline);
  CheckDlgButton(dialog, kEmphasisCheck, outline ? BST_UNCHECKED : BST_CHECKED);
  ZDEnableItem(dialog, kOutline, ipc && mode == 0);
  ZDEnableItem(dialog, kEmphasis, !outline && checked(dialog, kEmphasisCheck) && ipc);
  ZDEnableItems(dialog, kNotStandard, ipc && mode != 2);
  ZDEnableItems(dialog, kStandardOnly, ipc && mode == 2);
  ZDEnableItems(dialog, kStandardBeforeIpc3, ipc && mode == 2 && !third_generation(h));
  // A false argument disables the matrix buttons but leaves their flags in the session; the flags
  // are cleared only while noise removal is active in mode 2.
  matrix_rule(dialog, mode == 2 && ipc && checked(dialog, kNoiseRemoval));
  ZDEnableItem(dialog, kVariance, mode == 1 && ipc);
  return ZDEnableItem(dialog, kCurve, mode == 2 && ipc);
}

// The notifications that change a value.
bool changes_value(INT id, WORD code) {
  switch (id) {
    case kMode: case kDither: case kFiltering: case kGradation: case kContrast: case kBrightness:
    case kSmoothing: case kWhiteThreshold: case kVariance: case kEmphasis: case kGamma: case kCurve:
      return code == CBN_SELENDOK;
    case kContrastEdit: case kBrightnessEdit: case kHorizontalEdit: case kVerticalEdit:
      return code == EN_CHANGE;
    default:
      return code == BN_CLICKED && ((id >= kNoiseRemoval && id <= kMatrix5) || (id >= kNormal && id <= kReverse));
  }
}

// Puts the preset combo back to value 0 when a value changes, then hands the notification to
// ZDDlgCommand. With the option off, the combo stays as enabling_rule left it. The notification is
// claimed whatever ZDDlgCommand reports in handled.
ZERR custom_rule(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  const HANDLE h = session_of(dialog);
  if (changes_value(static_cast<INT>(LOWORD(wParam)), HIWORD(wParam)) && ipc_on(h)) {
    ZDFillComboData(instance(), dialog, kPreset, presets_of(h), 0);
  }
  const ZERR status = ZDDlgCommand(dialog, message, wParam, lParam, handled);
  *handled = TRUE;
  return status;
}

// Serves the buttons that affect other controls. The enabled states are settled first; the status
// returned is that of custom_rule, and the one from enabling_rule is dropped.
ZERR enabling_callback(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  enabling_rule(dialog);
  return custom_rule(dialog, message, wParam, lParam, handled);
}

// Writes the chosen preset to the session and reloads the page, so that the controls show the
// settings the session now holds. Choosing the custom entry writes nothing and reloads nothing.
ZERR preset_rule(HWND dialog, UINT, WPARAM wParam, LPARAM, BOOL* handled) {
  *handled = TRUE;
  if (HIWORD(wParam) != CBN_SELCHANGE) return ZERR_OK;
  const HANDLE h = session_of(dialog);
  LONG preset = 0;
  if (ZERR status = ZDGetComboData(dialog, kPreset, &preset)) return status;
  if (preset == 0) return ZERR_OK;
  if (ZERR status = write_number(h, ZVS_wFujitPresetMode, static_cast<DWORD>(preset))) {
    ZDStatusBox(status);
    return status;
  }
  if (ZERR status = ZDDlgReload(dialog)) return status;
  // The reload may bring another thresholding mode or other check box states, so the enabled
  // states are worked out again.
  enabling_rule(dialog);
  // The preset row of kRows names kPresetsA, so a third-generation scanner needs its own list put
  // back after a reload, with the chosen preset selected.
  if (third_generation(h)) return ZDFillComboData(instance(), dialog, kPreset, kPresetsB, preset);
  return ZERR_OK;
}

// Stops at the first setting that cannot be read; init_rule then returns that status.
ZERR take_snapshot(HANDLE h, Snapshot& s) {
  for (size_t n = 0; n < kFujitsuSnapshotSize; ++n) {
    if (ZERR status = read_number(h, kFujitsuSnapshot[n].id, &s.values[n])) return status;
  }
  return ZERR_OK;
}

// Every value goes back; the first failure is shown, the rest still
// written.
void write_back(HANDLE h, const Snapshot& s) {
  ZERR first = ZERR_OK;
  for (size_t n = 0; n < kFujitsuSnapshotSize; ++n) {
    const SnapshotRow& row = kFujitsuSnapshot[n];
    // A row marked as a word keeps its low 16 bits: a saved 0x00030002 is written as 2. Other rows
    // go back whole.
    const ZERR status = write_number(h, row.id, row.word ? s.values[n] & 0xFFFFu : s.values[n]);
    if (first == ZERR_OK) first = status;
  }
  if (first != ZERR_OK) ZDStatusBox(first);
}

// Takes the snapshot before enabling_rule, because that can reach matrix_rule, which clears the
// matrix flags in the session. A snapshot taken afterwards would hold zeros, and Cancel could not
// bring the flags back.
ZERR init_rule(HWND dialog, UINT, WPARAM, LPARAM, BOOL*) {
  ZDDialogRequest* r = request_of(dialog);
  if (r == nullptr) return ZERR_BAD_POINTER;
  if (ZERR status = caption_with_make(dialog, *r)) return status;
  ZERR status = ZERR_OK;
  auto* snapshot = static_cast<Snapshot*>(ZCLAlloc(sizeof(Snapshot), ZCL_ALLOC_ZEROINIT, &status));
  if (snapshot == nullptr) return kNoMemory;
  r->workingBlock = snapshot;
  if (ZERR failed = take_snapshot(r->handle, *snapshot)) return failed;
  if (ZERR failed = enabling_rule(dialog)) return failed;
  if (third_generation(r->handle)) {
    return ZDFillComboData(instance(), dialog, kPreset, kPresetsB,
                           static_cast<LONG>(number_of(r->handle, ZVS_wFujitPresetMode)));
  }
  return ZERR_OK;
}

// Cancel writes the snapshot back, while any other id counts as acceptance and stores the matrix
// choice. Both paths then free the block.
ZERR end_rule(HWND dialog, UINT, WPARAM wParam, LPARAM, BOOL*) {
  ZDDialogRequest* r = request_of(dialog);
  if (r == nullptr) return ZERR_BAD_POINTER;
  const HANDLE h = r->handle;
  auto* snapshot = static_cast<Snapshot*>(r->workingBlock);
  if (LOWORD(wParam) == IDCANCEL) {
    if (snapshot != nullptr) write_back(h, *snapshot);
  } else {
    LONG flag = 0;
    if (ZDGetRadioGroup(dialog, kMatrixButtons, &flag) == ZERR_OK && flag != 0) {
      for (int n = 0; n < 4; ++n) {
        // With kMatrix4 checked, flag is 4, so n is 2 and the 4x4 flag takes the value of the
        // noise-removal switch. If that switch is 0, the flag becomes 0 as well.
        if (kMatrixButtons[n].value == flag) write_number(h, kMatrixFlags[n], number_of(h, ZVS_bFujitNREnable));
      }
    }
  }
  if (snapshot != nullptr) ZCLFree(snapshot);
  // Leaves no pointer to the freed block in the request, so a later call finds nothing to write
  // back or free.
  r->workingBlock = nullptr;
  return ZERR_OK;
}

constexpr DWORD kNoCap = ZD_CTL_NO_CAP;
// The contrast and brightness spins and edits are inert because their ZD_CTL_LEVEL rows carry the
// settings. The radio row of kNormal stands for the whole thresholding group, and the other two
// buttons have plain rows for the callback. The all-zero row ends the table.
constexpr ZDControlRow kRows[] = {
    {ZD_CTL_COMBO_DATA, kVariance, ZVS_wFujitVariance, kNoCap, kVariances, custom_rule},
    {ZD_CTL_COMBO_DATA, kEmphasis, ZVS_wFujitEmphasis, kNoCap, kEmphases, custom_rule},
    {ZD_CTL_COMBO_DATA, kGamma, ZVS_wFujitGamma, kNoCap, kGammas, custom_rule},
    {ZD_CTL_COMBO_DATA, kCurve, ZVS_wFujitDTCCurve, kNoCap, kCurves, custom_rule},
    {ZD_CTL_COMBO_DATA, kSmoothing, ZVS_bFujitOCRCharSmooth, kNoCap, kSmoothings, custom_rule},
    {ZD_CTL_COMBO_DATA, kWhiteThreshold, ZVS_bFujitWhiteThresh, kNoCap, kThresholds, custom_rule},
    {ZD_CTL_COMBO_DATA, kFiltering, ZVS_bFujitFiltering, kNoCap, kFilterings, custom_rule},
    {ZD_CTL_COMBO_DATA, kGradation, ZVS_bFujitGradation, kNoCap, kGradations, custom_rule},
    {ZD_CTL_COMBO_MASKED, kDither, ZVS_srGet_modes_dither, 0, kFujitsuDithers, custom_rule},
    {ZD_CTL_COMBO_MASKED, kMode, ZVS_uScanMode, 0, kModes, custom_rule},
    {ZD_CTL_CHECK, kZoom, ZVS_bFujitZoomEnable, 0, nullptr, enabling_callback},
    {ZD_CTL_CHECK, kOutline, ZVS_bFujitOutline, 0, nullptr, enabling_callback},
    {ZD_CTL_CHECK, kAutoSeparation, ZVS_bFujitAutoSep, 0, nullptr, custom_rule},
    {ZD_CTL_CHECK, kMirror, ZVS_bFujitMirror, 0, nullptr, custom_rule},
    {ZD_CTL_CHECK, kReverse, ZVS_bFujitReverseFormat, 0, nullptr, custom_rule},
    {ZD_CTL_CHECK, kNoiseRemoval, ZVS_bFujitNREnable, 0, nullptr, enabling_callback},
    {ZD_CTL_PLAIN, kMatrix2, 0, ZD_CTL_INERT, nullptr, enabling_callback},
    {ZD_CTL_PLAIN, kMatrix3, 0, ZD_CTL_INERT, nullptr, enabling_callback},
    {ZD_CTL_PLAIN, kMatrix4, 0, ZD_CTL_INERT, nullptr, enabling_callback},
    {ZD_CTL_PLAIN, kMatrix5, 0, ZD_CTL_INERT, nullptr, enabling_callback},
    {ZD_CTL_PLAIN, kEmphasisCheck, 0, ZD_CTL_INERT, nullptr, enabling_callback},
    // A second row of the noise-removal switch; the first row of a control
    // is the one that counts.
    {ZD_CTL_PLAIN, kNoiseRemoval, 0, ZD_CTL_INERT, nullptr, enabling_callback},
    {ZD_CTL_RADIO, kNormal, ZVS_wFujitDTCMode, kNoCap, kThresholding, enabling_callback},
    {ZD_CTL_PLAIN, kSimplified, 0, ZD_CTL_INERT, nullptr, enabling_callback},
    {ZD_CTL_PLAIN, kStandard, 0, ZD_CTL_INERT, nullptr, enabling_callback},
    {ZD_CTL_SPIN_EDIT, kHorizontalEdit, 0, ZD_CTL_INERT, kPairs, custom_rule},
    {ZD_CTL_SPIN_EDIT, kVerticalEdit, 0, ZD_CTL_INERT, kPairs, custom_rule},
    {ZD_CTL_SPIN, kHorizontalSpin, ZVS_wFujitZoomHorz, kNoCap, kPairs, nullptr},
    {ZD_CTL_SPIN, kVerticalSpin, ZVS_wFujitZoomVert, kNoCap, kPairs, nullptr},
    {ZD_CTL_SPIN_EDIT, kContrastEdit, 0, ZD_CTL_INERT, kPairs, custom_rule},
    {ZD_CTL_SPIN_EDIT, kBrightnessEdit, 0, ZD_CTL_INERT, kPairs, custom_rule},
    {ZD_CTL_SPIN, kContrastSpin, ZVS_srGet_modes_contrast, ZD_CTL_INERT, kPairs, nullptr},
    {ZD_CTL_SPIN, kBrightnessSpin, ZVS_srGet_modes_density, ZD_CTL_INERT, kPairs, nullptr},
    {ZD_CTL_LEVEL, kBrightness, ZVS_srGet_modes_density, 0, &kBrightnessLevel, custom_rule},
    {ZD_CTL_LEVEL, kContrast, ZVS_srGet_modes_contrast, 0, &kContrastLevel, custom_rule},
    {ZD_CTL_COMBO_DATA, kPreset, ZVS_wFujitPresetMode, kNoCap, kPresetsA, preset_rule},
    {0, 0, 0, 0, nullptr, nullptr},
};

}  // namespace

// The end rule stands before the init rule in this initialiser. The two functions have the same
// signature, so the compiler would not catch a swap.
const ZDControlTable kFujitsuTable = {ZD_CONTROL_TABLE_VERSION, kDialog, 0, 0, end_rule, init_rule, kRows};

}  // namespace zvdlg
