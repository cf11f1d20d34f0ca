// Advanced Source Properties (dialog 38, resource 4600): one image source's
// hardware enhancement, width alignment, JPEG quality and paper size table,
// written to the source (the request's caller value is its index) and to
// the session's copies; "E&xtensions..." opens the source's extension module.

#include <cstdlib>

#include "resources/resources_sources.h"
#include "session/session_reads.h"
#include "sources/source_pages.h"
#include "table/table_proc.h"
#include "zrq/session_settings.h"
#include "zrq/settings.h"
#include "zrq/source_config.h"
#include "zrq310.h"

namespace zvdlg {
namespace {

using namespace advanced_source;

// Moves one source's options between its stored settings and the page. On opening, the source's
// values fill the controls and the enabled state follows the ticks and the source's capability. On
// OK the controls are read into one Options value, which is written first to the source and then
// to the session. The source index travels in the request and serves as the selector of each
// source setting, while the session's copies use selector 0. The extension button borrows the
// board for a moment and closes it only if it opened it.
constexpr DWORD kQualityWhenNeverSet = 75;
constexpr LONG kQualityMost = 100;
constexpr DWORD kBothChoices = 0x3;

constexpr ZDChoice kEnhancements[] = {{0x1, kDescreening}, {0x2, kSmoothing}, {ZD_END, 0}};
constexpr ZDChoice kAlignments[] = {{0x1, kByteAlign}, {0x2, kWordAlign}, {ZD_END, 0}};
constexpr ZDButtonChoice kPaperSizes[] = {{0x1, kZivraPaper}, {0x2, kIsoPaper}, {ZD_END, 0}};
constexpr ZDSpinPair kQualityPair[] = {{kQualitySpin, kQualityEdit, 3, 0}, {ZD_END, ZD_END, ZD_END, ZD_END}};

// The options of the page as the source and the session keep them.
struct Options {
  DWORD enhance = 0, enhanceKind = 0, paper = 0, align = 0, alignKind = 0, quality = 0;
};

// The handlers that use the request's handle call this first, because request_of can give null and
// a zero handle names no session.
ZERR usable(const ZDDialogRequest* r) {
  if (r == nullptr) return ZERR_BAD_POINTER;
  return r->handle == 0 ? ZERR_BAD_SPEC : ZERR_OK;
}

// The index is passed where ZRQ_Get and ZRQ_Set take their selector, which picks the source that a
// setting belongs to.
LONG source_of(const ZDDialogRequest& r) { return static_cast<LONG>(r.callerValue); }

ZERR get_source(const ZDDialogRequest& r, DWORD id, DWORD* value) {
  *value = 0;
  return ZRQ_Get(r.handle, id, source_of(r), sizeof *value, value);
}

// The flag tells whether the stored word counts. With the flag 0 the page shows 75 whatever the
// word holds; with the flag set and a word of 40 it shows 40. The word is a 2-byte setting, so
// get_source, which reads 4 bytes, is not used for it.
ZERR read_quality(const ZDDialogRequest& r, DWORD* quality) {
  DWORD valid = 0;
  if (ZERR status = get_source(r, ZRQ_SET_bSRCSTGFLTCMPQUALITY, &valid)) return status;
  WORD word = 0;
  if (ZERR status = ZRQ_Get(r.handle, ZRQ_SET_wSRCSTGFLTCMPQUALITY, source_of(r), sizeof word, &word)) return status;
  *quality = valid != 0 ? word : kQualityWhenNeverSet;
  return ZERR_OK;
}

// Both combos are judged on each call, so the same rule serves either check box and the first
// display from init. The ticks start at 0, so a check that cannot be read leaves its combo
// disabled.
ZERR enable_rule(HWND dialog, UINT, WPARAM, LPARAM, BOOL*) {
  DWORD enhance = 0, align = 0;
  ZDGetCheck(dialog, kEnhancement, &enhance);
  ZDGetCheck(dialog, kAlignment, &align);
  ZDEnableItem(dialog, kEnhancementKind, enhance == BST_CHECKED);
  ZDEnableItem(dialog, kAlignmentKind, align == BST_CHECKED);
  return ZERR_OK;
}

// Each value is read just before its control is set, and the first failing read or check box call
// ends the filling, leaving the later controls as they were.
ZERR show_options(HWND dialog, const ZDDialogRequest& r) {
  Options o;
  if (ZERR status = get_source(r, ZRQ_SET_bSRCHDWRIPCONV, &o.enhance)) return status;
  if (ZERR status = get_source(r, ZRQ_SET_dwfSRCHDWRIPCONV, &o.enhanceKind)) return status;
  if (ZERR status = ZDSetCheck(dialog, kEnhancement, TRUE, o.enhance != 0)) return status;
  ZDFillComboMasked(instance(), dialog, kEnhancementKind, kEnhancements, kBothChoices, static_cast<LONG>(o.enhanceKind));
  if (ZERR status = get_source(r, ZRQ_SET_dwfSRCPAPERSIZES, &o.paper)) return status;
  if (ZERR status = ZDSetCheckGroup(dialog, kPaperSizes, kBothChoices, static_cast<LONG>(o.paper))) return status;
  if (ZERR status = get_source(r, ZRQ_SET_bSRCSTGFLTALIGNENABLE, &o.align)) return status;
  if (ZERR status = get_source(r, ZRQ_SET_dwfSRCSTGFLTALIGN, &o.alignKind)) return status;
  if (ZERR status = ZDSetCheck(dialog, kAlignment, TRUE, o.align != 0)) return status;
  ZDFillComboMasked(instance(), dialog, kAlignmentKind, kAlignments, kBothChoices, static_cast<LONG>(o.alignKind));
  if (ZERR status = read_quality(r, &o.quality)) return status;
  if (ZERR status = ZDSetSpinNumber(dialog, 0, kQualityMost, kQualitySpin, static_cast<LONG>(o.quality),
                                    kQualityPair, 0)) {
    return status;
  }
  // The session's copy gets the quality shown, including the 75 of a source that never had one,
  // because the spin row of the table is bound to this session setting.
  return ZRQ_Set(r.handle, ZVS_wStgFltCmpQuality, 0, sizeof(WORD), o.quality & 0xFFFFu);
}

// "E&xtensions" is there only for a source with an extension module; the
// board this step opened is closed again.
ZERR extension_button(HWND dialog, HANDLE h) {
  DWORD module = 0;
  BOOL opened = FALSE;
  // A source that cannot be opened is no error for the page: the button is just disabled. If the
  // board was already open, opened stays FALSE and the board is left open.
  const ZERR status = ZDOpenSourceForDialog(dialog, h, &module, &opened);
  const bool present = status == ZERR_OK && module != 0;
  ZDEnableItem(dialog, kExtensionsGroup, present);
  ZDEnableItem(dialog, kExtensions, present);
  return opened ? ZVBoardClose(h) : ZERR_OK;
}

ZERR init(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  const ZDDialogRequest* r = request_of(dialog);
  if (ZERR status = usable(r)) return status;
  if (ZERR status = show_options(dialog, *r)) return status;
  DWORD capable = 0;
  if (ZERR status = get_source(*r, ZRQ_GET_bSRCHDWRIPCONVCAP, &capable)) return status;
  static constexpr INT kEnhancementControls[] = {kEnhancementGroup, kEnhancement, kPaperGroup, kZivraPaper,
                                                 kIsoPaper, ZD_END};
  ZDEnableItems(dialog, kEnhancementControls, capable != 0);
  // This follows the filling of the check boxes, since it reads their ticks back from the dialog.
  enable_rule(dialog, message, wParam, lParam, handled);
  return extension_button(dialog, r->handle);
}

ZERR extensions(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  *handled = TRUE;
  const ZDDialogRequest* r = request_of(dialog);
  if (ZERR status = usable(r)) return status;
  DWORD module = 0;
  BOOL opened = FALSE;
  ZERR status = ZDOpenSourceForDialog(dialog, r->handle, &module, &opened);
  // Whatever kept the source from opening, the caller gets the one status ZERR_BAD_HANDLE.
  if (status != ZERR_OK || module == 0) status = ZERR_BAD_HANDLE;  // no extension module to show
  if (status == ZERR_OK) {
    status = ZDShowModuleDialog(module, dialog);
    // Cancelling the module's dialog is returned as a status but gets no message box.
    if (status != ZERR_OK && status != kCancelled) ZDStatusBox(status);
  }
  // The board is closed only after the module's dialog has ended, as the module handle came from
  // the open board. A failure to close is reported only when nothing went wrong before it.
  if (opened) {
    const ZERR closed = ZVBoardClose(r->handle);
    if (status == ZERR_OK) status = closed;
  }
  return status;
}

ZERR read_controls(HWND dialog, Options& o) {
  if (ZERR status = ZDGetCheck(dialog, kEnhancement, &o.enhance)) return status;
  LONG choice = 0;
  if (ZERR status = ZDGetComboChoice(instance(), dialog, kEnhancementKind, kEnhancements, &choice)) return status;
  o.enhanceKind = static_cast<DWORD>(choice);
  LONG paper = 0;
  if (ZERR status = ZDGetRadioGroup(dialog, kPaperSizes, &paper)) return status;
  o.paper = static_cast<DWORD>(paper);
  if (ZERR status = ZDGetCheck(dialog, kAlignment, &o.align)) return status;
  if (ZERR status = ZDGetComboChoice(instance(), dialog, kAlignmentKind, kAlignments, &choice)) return status;
  o.alignKind = static_cast<DWORD>(choice);
  char text[16] = "";
  if (ZERR status = ZDGetItemText(dialog, kQualityEdit, text, sizeof text)) return status;
  // strtol stops at the first character that is not a digit, so "85%" gives 85 and an empty field
  // gives 0.
  o.quality = static_cast<DWORD>(std::strtol(text, nullptr, 10));
  return ZERR_OK;
}

// One setting to write; size is the setting's own width in bytes, 4 for the flags and 2 for the
// quality word.
struct Write {
  DWORD id;
  DWORD value;
  DWORD size;
};

// The array's length is deduced, so a list can grow without a count to keep in step. Writing stops
// at the first failure, and what was written before it stays.
template <size_t N>
ZERR write_all(HANDLE h, LONG selector, const Write (&writes)[N]) {
  for (const Write& w : writes) {
    if (ZERR status = ZRQ_Set(h, w.id, selector, w.size, w.value)) return status;
  }
  return ZERR_OK;
}

// Both lists end with the quality flag set to 1, after the word itself, so that the next
// read_quality takes the stored word and not 75. The source goes first: if one of its writes
// fails, the session's copies are untouched.
ZERR write_options(const ZDDialogRequest& r, const Options& o) {
  const DWORD quality = o.quality & 0xFFFFu;
  const Write source[] = {
      {ZRQ_SET_bSRCHDWRIPCONV, o.enhance, 4},         {ZRQ_SET_dwfSRCHDWRIPCONV, o.enhanceKind, 4},
      {ZRQ_SET_dwfSRCPAPERSIZES, o.paper, 4},         {ZRQ_SET_bSRCSTGFLTALIGNENABLE, o.align, 4},
      {ZRQ_SET_dwfSRCSTGFLTALIGN, o.alignKind, 4},    {ZRQ_SET_wSRCSTGFLTCMPQUALITY, quality, 2},
      {ZRQ_SET_bSRCSTGFLTCMPQUALITY, 1, 4},
  };
  const Write session[] = {
      {ZVS_bHdwrIPConv, o.enhance, 4},        {ZVS_dwfHdwrIPConv, o.enhanceKind, 4},
      {ZVS_dwfPaperSizes, o.paper, 4},        {ZVS_bStgFltAlignEnable, o.align, 4},
      {ZVS_dwfStgFltAlign, o.alignKind, 4},   {ZVS_wStgFltCmpQuality, quality, 2},
      {ZVS_bStgFltCmpQuality, 1, 4},
  };
  if (ZERR status = write_all(r.handle, source_of(r), source)) return status;
  return write_all(r.handle, 0, session);
}

ZERR ok_rule(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  *handled = TRUE;
  const ZDDialogRequest* r = request_of(dialog);
  ZERR status = usable(r);
  Options o;
  if (status == ZERR_OK) status = read_controls(dialog, o);
  if (status == ZERR_OK) status = write_options(*r, o);
  // A failure at any step ends here with a message, so the OK command is passed on only after both
  // lists are written.
  if (status != ZERR_OK) {
    ZDStatusBox(status);
    return status;
  }
  return ZDDlgCommand(dialog, message, wParam, lParam, handled);
}

// Both check rows share enable_rule, so a click on either brings the two combos up to date. The
// combos and paper buttons have no row here; read_controls collects them on OK. The row of zeros
// ends the table.
constexpr ZDControlRow kRows[] = {
    {ZD_CTL_CHECK, kEnhancement, ZVS_bHdwrIPConv, 0, nullptr, enable_rule},
    {ZD_CTL_CHECK, kAlignment, ZVS_bStgFltAlignEnable, 0, nullptr, enable_rule},
    {ZD_CTL_SPIN, kQualitySpin, ZVS_wStgFltCmpQuality, ZD_CTL_NO_CAP, kQualityPair, nullptr},
    {ZD_CTL_SPIN_EDIT, kQualityEdit, 0, ZD_CTL_INERT, kQualityPair, nullptr},
    {ZD_CTL_PLAIN, kExtensions, 0, ZD_CTL_INERT, nullptr, extensions},
    {ZD_CTL_PLAIN, IDOK, 0, ZD_CTL_INERT, nullptr, ok_rule},
    {ZD_CTL_PLAIN, IDCANCEL, 0, ZD_CTL_INERT, nullptr, nullptr},
    {0, 0, 0, 0, nullptr, nullptr},
};

}  // namespace

const ZDControlTable kAdvancedSourceTable = {ZD_CONTROL_TABLE_VERSION, kDialog, 0, 0, nullptr, init, kRows};

}  // namespace zvdlg
