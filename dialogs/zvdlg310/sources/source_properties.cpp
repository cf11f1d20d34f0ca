// Source Properties (dialog 19, resource 3000): the page settings of the
// session's image source. Front and back picking rectangles with their
// units, rotations and delete-blank-page thresholds, the prescan cache and
// the page timeout; "Extensions..." opens the source's extension module. A
// disk source edits only the front side.
//
// Rectangle pairs hold pixels for unit 4 and hundredths of an inch for
// units 1 and 2 (centimetres are shown by the pairs' units code 2); the
// limits are 600 inches in every unit.

#include <algorithm>
#include <cstring>

#include "resources/resources.h"
#include "session/session_reads.h"
#include "sources/source_properties.h"
#include "zcl310.h"
#include "zrq/helpers.h"
#include "zrq/session_settings.h"
#include "zrq/settings.h"
#include "zrq310.h"

namespace zvdlg {
namespace {

using namespace source;

constexpr ZERR kNoMemory = -10;
// A rectangle value in hundredths of an inch may run from 0 to this number. Centimetres use the
// same limit, because the pairs hold inches for them too.
constexpr LONG kMostHundredths = 60000;  // 600 inches
constexpr DWORD kPixelUnit = 4;
constexpr DWORD kMetricUnit = 2;
constexpr DWORD kEnglishUnit = 1;
// A resolution code, not a dpi number. It goes through ZRQAcbDpiToInt before any arithmetic, just
// like the code read from a scan source.
constexpr DWORD kDiskResolution = 2;     // 100 dpi
constexpr ZDNumberFormat kThresholdFormat = {8, 0};

// One side of the page: its controls.
struct Side {
  INT enabled;
  INT threshold;
  INT thresholdEdit;
  // Each row joins the unit code kept in the working block to its radio button, so one table
  // serves both to set the radio and to look up a clicked one.
  ZDButtonChoice units[4];
  ZDButtonChoice rotations[5];
  // The index in this array ties a side together: spin n belongs to coordinate c1 to c4 of the
  // rectangle and to row n of the side's pair table. A reordering here must be made in the pair
  // tables too.
  INT spins[4];                 // top, left, width, height
  // Twelve ids and the terminator: four edits, four spins and four labels. The unit radios are
  // reached through units or kBackUnitIds, so code that switches a rectangle on or off has to
  // handle both sets.
  INT rectControls[13];         // edits, spins, labels and unit radios, ZD_END
};

constexpr Side kFront = {
    kEnabled,
    kThreshold,
    kThresholdEdit,
    {{4, kPixels}, {1, kEnglish}, {2, kMetric}, {ZD_END, 0}},
    {{1, kRotate0}, {2, kRotate90}, {4, kRotate180}, {8, kRotate270}, {ZD_END, 0}},
    {kTopSpin, kLeftSpin, kWidthSpin, kHeightSpin},
    {kTopEdit, kLeftEdit, kWidthEdit, kHeightEdit, kTopSpin, kLeftSpin, kWidthSpin, kHeightSpin, kTopLabel,
     kLeftLabel, kWidthLabel, kHeightLabel, ZD_END}};

constexpr Side kBack = {
    kBackEnabled,
    kBackThreshold,
    kBackThresholdEdit,
    {{4, kBackPixels}, {1, kBackEnglish}, {2, kBackMetric}, {ZD_END, 0}},
    {{1, kBackRotate0}, {2, kBackRotate90}, {4, kBackRotate180}, {8, kBackRotate270}, {ZD_END, 0}},
    {kBackTopSpin, kBackLeftSpin, kBackWidthSpin, kBackHeightSpin},
    {kBackTopEdit, kBackLeftEdit, kBackWidthEdit, kBackHeightEdit, kBackTopSpin, kBackLeftSpin, kBackWidthSpin,
     kBackHeightSpin, kBackTopLabel, kBackLeftLabel, kBackWidthLabel, kBackHeightLabel, ZD_END}};

// Plain id lists of the back side's radios. ZDEnableItems takes such a list, while the side tables
// hold rows of value and id.
constexpr INT kBackRotationIds[] = {kBackRotate0, kBackRotate90, kBackRotate180, kBackRotate270, ZD_END};
constexpr INT kBackUnitIds[] = {kBackPixels, kBackEnglish, kBackMetric, ZD_END};
constexpr INT kBackGroups[] = {kBackRectGroup, kBackRotationGroup, kBackThresholdGroup, ZD_END};

// Used directly by load, save and the commands, since the format of these two numbers doesn't
// depend on a unit and no working copy is needed.
constexpr ZDSpinPair kPrescanPairs[] = {
    {kPrescanSpin, kPrescanEdit, 1, 0}, {kTimeoutSpin, kTimeoutEdit, 3, 0}, {ZD_END, ZD_END, ZD_END, ZD_END}};

// Starting rows only. load copies them into the working block, where set_formats rewrites digits
// and decimals whenever the unit changes; the constants themselves stay as they are.
constexpr ZDSpinPair kFrontPairs[] = {{kTopSpin, kTopEdit, 7, 0},
                                      {kLeftSpin, kLeftEdit, 7, 0},
                                      {kWidthSpin, kWidthEdit, 7, 0},
                                      {kHeightSpin, kHeightEdit, 7, 0},
                                      {ZD_END, ZD_END, ZD_END, ZD_END}};
constexpr ZDSpinPair kBackPairs[] = {{kBackTopSpin, kBackTopEdit, 7, 0},
                                     {kBackLeftSpin, kBackLeftEdit, 7, 0},
                                     {kBackWidthSpin, kBackWidthEdit, 7, 0},
                                     {kBackHeightSpin, kBackHeightEdit, 7, 0},
                                     {ZD_END, ZD_END, ZD_END, ZD_END}};

// The working block of a run: the units and pair tables of both sides and
// the source's resolution code.
struct WorkingBlock {
  // The unit now shown for the side: 4, 1 or 2. It decides how the pairs' values are read, limited
  // and displayed, so it has to change together with the pair formats, as fill_side and
  // switch_unit do.
  DWORD frontUnit;
  DWORD backUnit;
  ZDSpinPair frontPairs[5];
  ZDSpinPair backPairs[5];
  // Sets the pixel limit in most_of and the dpi used by switch_unit when a rectangle goes between
  // pixels and inches.
  DWORD resolution;
};

// Null before load has allocated the block and again after destroy. The dialog procedure uses this
// as its test for whether commands can be handled.
WorkingBlock* block_of(HWND dialog) {
  const ZDDialogRequest* r = request_of(dialog);
  return r != nullptr ? static_cast<WorkingBlock*>(r->workingBlock) : nullptr;
}
const Side& side_of(bool back) { return back ? kBack : kFront; }
DWORD& unit_of(WorkingBlock& b, bool back) { return back ? b.backUnit : b.frontUnit; }
ZDSpinPair* pairs_of(WorkingBlock& b, bool back) { return back ? b.backPairs : b.frontPairs; }
bool checked(HWND dialog, INT id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Pixels show whole numbers of up to 7 digits, inches and centimetres 4
// digits and 2 decimals.
void set_formats(ZDSpinPair* pairs, DWORD unit) {
  // Touches the four data rows and leaves the fifth, the ZD_END terminator, alone.
  for (int n = 0; n < 4; ++n) {
    pairs[n].digits = unit == kPixelUnit ? 7 : 4;
    pairs[n].decimals = unit == kPixelUnit ? 0 : 2;
  }
}

// Inches and centimetres share the limit of 60000 hundredths of an inch. Pixels scale it by the
// resolution: at 200 dpi the limit is 60000 * 200 / 100 = 120000 pixels, which is again 600
// inches.
LONG most_of(const WorkingBlock& b, DWORD unit) {
  return unit == kPixelUnit ? kMostHundredths * ZRQAcbDpiToInt(b.resolution) / 100 : kMostHundredths;
}
// The pairs' display code: centimetres show as such, the others as given.
DWORD display_units(DWORD unit) { return unit == kMetricUnit ? ZD_UNITS_METRIC : 0; }
// The unit the pairs' values are in: pixels, else hundredths of an inch.
LONG pair_unit(DWORD unit) { return unit == kPixelUnit ? kPixelUnit : kEnglishUnit; }

// ---- Rectangles in the pairs -------------------------------------------------------

ZERR show_rectangle(HWND dialog, WorkingBlock& b, bool back, const ZVPickRect& rect) {
  // The shown unit comes from the working block and not from the rectangle, so callers must set
  // the unit and the pair formats first. The rectangle may be in another unit: switch_unit passes
  // inches while the block already says centimetres.
  const DWORD unit = unit_of(b, back);
  ZRQUnitRect values{static_cast<LONG>(rect.unit), rect.c1, rect.c2, rect.c3, rect.c4};
  // True for centimetres only, the one unit whose pair unit differs from itself. 254 hundredths of
  // a centimetre become 100 hundredths of an inch, and display_units makes the pairs show them as
  // centimetres again.
  if (static_cast<LONG>(unit) != pair_unit(unit)) {
    ZRQUnitRect english{};
    if (ZERR status = ZRQMakeUnitClip(&values, 100, 100, kEnglishUnit, &english)) return status;
    values = english;
  }
  const LONG coordinates[4] = {values.c1, values.c2, values.c3, values.c4};
  const LONG most = most_of(b, unit);
  const Side& side = side_of(back);
  for (int n = 0; n < 4; ++n) {
    if (ZERR status = ZDSetSpinNumber(dialog, 0, most, side.spins[n], coordinates[n], pairs_of(b, back),
                                      display_units(unit))) {
      return status;
    }
  }
  // Selects the radio that matches the unit in the block. The 7 is the sum of the three unit
  // values in the table, 4, 1 and 2.
  return ZDSetCheckGroup(dialog, side.units, 7, static_cast<LONG>(unit));
}

// The pairs' values as a rectangle of the pairs' unit (pixels or inches).
ZERR read_pairs(HWND dialog, WorkingBlock& b, bool back, ZRQUnitRect* out) {
  // Reads with the same limit, pair table and display code that show_rectangle used to write, so
  // the numbers come back in the pairs' unit. The output is filled only once all four numbers have
  // been read.
  const DWORD unit = unit_of(b, back);
  LONG values[4] = {};
  const Side& side = side_of(back);
  for (int n = 0; n < 4; ++n) {
    if (ZERR status = ZDGetSpinNumber(dialog, 0, most_of(b, unit), side.spins[n], pairs_of(b, back),
                                      display_units(unit), 0, &values[n])) {
      return status;
    }
  }
  *out = {pair_unit(unit), values[0], values[1], values[2], values[3]};
  return ZERR_OK;
}

// The side's rectangle as the session keeps it: in the unit of its radios
// (centimetres in hundredths of a centimetre).
ZERR read_rectangle(HWND dialog, WorkingBlock& b, bool back, ZVPickRect* out) {
  ZRQUnitRect values{};
  if (ZERR status = read_pairs(dialog, b, back, &values)) return status;
  const DWORD unit = unit_of(b, back);
  // The pairs hold inches here, so 100 hundredths of an inch become 254 hundredths of a
  // centimetre. Pixels and inches are already in the unit of their radio.
  if (unit == kMetricUnit) {
    ZRQUnitRect metric{};
    if (ZERR status = ZRQMakeUnitClip(&values, 100, 100, kMetricUnit, &metric)) return status;
    values = metric;
  }
  *out = {static_cast<LONG>(unit), values.c1, values.c2, values.c3, values.c4};
  return ZERR_OK;
}

// A unit radio: the rectangle goes over to the new unit at the source's
// resolution.
ZERR switch_unit(HWND dialog, bool back, DWORD unit) {
  WorkingBlock* b = block_of(dialog);
  if (b == nullptr) return ZERR_BAD_POINTER;
  if (unit != kPixelUnit && unit != kEnglishUnit && unit != kMetricUnit) return ZERR_BAD_PARAM;
  // Choosing the current unit again leaves the numbers alone, so they don't go through another
  // conversion and its rounding.
  if (unit == unit_of(*b, back)) return ZERR_OK;
  ZRQUnitRect values{}, converted{};
  // The numbers must be read while the block still holds the old unit, because read_pairs takes
  // its limit, format and meaning from it.
  if (ZERR status = read_pairs(dialog, *b, back, &values)) return status;
  const auto dpi = static_cast<DWORD>(ZRQAcbDpiToInt(b->resolution));
  // The target is the pairs' unit, not the radio's. At 200 dpi, 150 hundredths of an inch become
  // 300 pixels. Between inches and centimetres the target is inches both times, so only the
  // display changes.
  if (ZERR status = ZRQMakeUnitClip(&values, dpi, dpi, pair_unit(unit), &converted)) return status;
  // The unit and formats change only after reading and converting have succeeded; on a failure the
  // block still describes the numbers in the pairs. Both must be set before show_rectangle, which
  // relies on them.
  unit_of(*b, back) = unit;
  set_formats(pairs_of(*b, back), unit);
  const ZVPickRect rect{converted.unit, converted.c1, converted.c2, converted.c3, converted.c4};
  return show_rectangle(dialog, *b, back, rect);
}

// ---- Start ------------------------------------------------------------------------

struct Page {
  // Everything load reads from the session, gathered before a control is filled. In the arrays,
  // index 0 is the front side and index 1 the back.
  DWORD scanSource = 0, prescan = 0, timeout = 0, backside = 0;
  DWORD rotation[2] = {}, deleting[2] = {}, threshold[2] = {}, rectOn[2] = {};
  ZVPickRect rect[2] = {};
  // duplex stays 0 for a disk source, because read_page asks for it only when there is a scan
  // source. That alone keeps the back side's controls disabled for a disk.
  DWORD rectCap = 0, deleteCap = 0, backsideCap = 0, duplexCap = 0, duplex = 0;
  DWORD prescanMost = 0, timeoutMost = 0, thresholdMost = 0;
};

ZERR read_rect(HANDLE h, DWORD id, ZVPickRect* rect) {
  return ZRQ_Get(h, id, 0, sizeof *rect, rect);
}

struct Read {
  DWORD id;
  DWORD* value;
};
// Reads the numbers in table order and stops at the first failure, returning its status. Values
// read before that keep their new contents.
template <size_t N>
ZERR read_all(HANDLE h, const Read (&reads)[N]) {
  for (const Read& r : reads) {
    if (ZERR status = read_number(h, r.id, r.value)) return status;
  }
  return ZERR_OK;
}

ZERR read_page(HANDLE h, WorkingBlock& b, Page& p) {
  const Read first[] = {{ZVS_board0_bScanResv, &p.scanSource}, {ZVS_uPreScan, &p.prescan},
                        {ZVS_wTimeout, &p.timeout},            {ZVS_bBacksideEnable, &p.backside},
                        {ZVS_board0_bScanResv, &p.scanSource}};
  if (ZERR status = read_all(h, first)) return status;
  // A disk source has no scan resolution to read, so its pixel limit and unit conversions work
  // with the fixed code. most_of and switch_unit need this field, so it has to be set before the
  // sides are filled.
  b.resolution = kDiskResolution;
  if (p.scanSource != 0) {
    if (ZERR status = read_number(h, ZVS_srGet_modes_dpi, &b.resolution)) return status;
  }
  const Read front[] = {{ZVS_uRotationFront, &p.rotation[0]}, {ZVS_bDeleteFront, &p.deleting[0]},
                        {ZVS_dwDeleteFrontSize, &p.threshold[0]}};
  if (ZERR status = read_all(h, front)) return status;
  if (ZERR status = read_rect(h, ZVS_PickingRect, &p.rect[0])) return status;
  const Read more[] = {{ZVS_bPickRectEnabled, &p.rectOn[0]}, {ZVS_uRotationBack, &p.rotation[1]},
                       {ZVS_bDeleteBack, &p.deleting[1]}, {ZVS_dwDeleteBackSize, &p.threshold[1]}};
  if (ZERR status = read_all(h, more)) return status;
  // While the back side isn't enabled on a scan source, its rectangle and switch start as a copy
  // of the front's. Saving with a duplex capability writes the enable flag as 1, and from then on
  // the back's own values are read.
  if (p.scanSource != 0 && p.backside == 0) {
    p.rect[1] = p.rect[0];
    p.rectOn[1] = p.rectOn[0];
  } else {
    if (ZERR status = read_rect(h, ZVS_PickingRectBack, &p.rect[1])) return status;
    if (ZERR status = read_number(h, ZVS_bPickRectEnableBack, &p.rectOn[1])) return status;
  }
  const Read caps[] = {{ZVS_bPickRectCap, &p.rectCap}, {ZVS_bDeleteFrontCap, &p.deleteCap}};
  if (ZERR status = read_all(h, caps)) return status;
  if (ZERR status = read_capability(h, ZVS_bBacksideEnable, &p.backsideCap)) return status;
  if (ZERR status = read_capability(h, ZVS_bDuplex, &p.duplexCap)) return status;
  WORD clip[4] = {};
  if (ZERR status = ZRQ_Get(h, ZVS_clipImageRect, 0, sizeof clip, clip)) return status;
  if (p.scanSource != 0) {
    if (ZERR status = read_number(h, ZVS_bDuplex, &p.duplex)) return status;
  }
  // These three results become the upper limits of the prescan, timeout and threshold fields. The
  // threshold limit is read for the front and used for both sides.
  if (ZERR status = read_selector(h, ZVS_uPreScan, -4, &p.prescanMost)) return status;
  if (ZERR status = read_selector(h, ZVS_wTimeout, -4, &p.timeoutMost)) return status;
  if (ZERR status = read_selector(h, ZVS_dwDeleteFrontSize, -4, &p.thresholdMost)) return status;
  return ZDMustBeReserved(h);
}

// A rectangle in inches or centimetres goes over to the caller's units.
ZERR to_callers_units(ZVPickRect& rect, DWORD units) {
  // Pixels stay pixels whatever the caller prefers. Afterwards the unit is either pixels or the
  // caller's own, so the radio to be selected is never the one show_and_enable hides.
  if (rect.unit == static_cast<LONG>(kPixelUnit) || rect.unit == static_cast<LONG>(units)) return ZERR_OK;
  const ZRQUnitRect source{rect.unit, rect.c1, rect.c2, rect.c3, rect.c4};
  ZRQUnitRect converted{};
  // With caller's units 2, a rectangle of 100 hundredths of an inch becomes 254 hundredths of a
  // centimetre. The converted unit also becomes the side's unit, so saving stores the rectangle in
  // the caller's unit even if the session held the other one.
  if (ZERR status = ZRQMakeUnitClip(&source, 100, 100, static_cast<LONG>(units), &converted)) return status;
  rect = {converted.unit, converted.c1, converted.c2, converted.c3, converted.c4};
  return ZERR_OK;
}

ZERR fill_side(HWND dialog, WorkingBlock& b, const Page& p, bool back, DWORD units) {
  const int n = back ? 1 : 0;
  const Side& side = side_of(back);
  ZVPickRect rect = p.rect[n];
  if (ZERR status = to_callers_units(rect, units)) return status;
  // The unit and the formats have to be in place before show_rectangle, which works out the limit
  // and the display from them.
  unit_of(b, back) = static_cast<DWORD>(rect.unit);
  set_formats(pairs_of(b, back), unit_of(b, back));
  const bool duplex = p.duplex != 0;
  // The front needs only the capability, while the back needs duplex switched on as well. The
  // threshold below follows the same rule.
  const bool rectAvailable = back ? duplex && p.rectCap != 0 : p.rectCap != 0;
  const bool thresholdAvailable = back ? duplex && p.deleteCap != 0 : p.deleteCap != 0;
  if (ZERR status = ZDSetCheck(dialog, side.enabled, rectAvailable, p.rectOn[n] != 0)) return status;
  if (ZERR status = show_rectangle(dialog, b, back, rect)) return status;
  ZDSetCheckGroup(dialog, side.rotations, 0xF, static_cast<LONG>(p.rotation[n]));
  if (ZERR status = ZDSetCheck(dialog, side.threshold, thresholdAvailable, p.deleting[n] != 0)) return status;
  const auto most = static_cast<LONG>(p.thresholdMost);
  // A stored threshold above the present limit is shown as the limit, so the number handed to the
  // edit fits its range: a stored 5000 with a limit of 4000 shows 4000.
  const LONG threshold = std::min(static_cast<LONG>(p.threshold[n]), most);
  if (ZERR status = ZDSetItemNumber(dialog, side.thresholdEdit, threshold, &kThresholdFormat, 0, most)) return status;
  const bool thresholdOn = back ? thresholdAvailable && p.deleting[n] != 0 : p.deleting[n] != 0 && p.deleteCap != 0;
  return ZDEnableItem(dialog, side.thresholdEdit, thresholdOn);
}

// Steps 10 and 11: of English and Metric only the caller's is shown; the
// rectangles' controls follow their switches, the back side the duplex.
ZERR show_and_enable(HWND dialog, const Page& p, DWORD units) {
  // Only inches or centimetres can be the caller's units. Pixels are always offered besides them,
  // so neither loop below touches the pixel radios.
  if (units != kEnglishUnit && units != kMetricUnit) return ZERR_BAD_PARAM;
  const bool metric = units == kMetricUnit;
  for (INT id : {kEnglish, kBackEnglish}) ZDShowItem(dialog, id, !metric);
  for (INT id : {kMetric, kBackMetric}) ZDShowItem(dialog, id, metric);
  const bool duplex = p.duplex != 0;
  ZDEnableItems(dialog, kBackRotationIds, duplex);
  ZDEnableItems(dialog, kFront.rectControls, p.rectOn[0] != 0);
  // The unit radios aren't among rectControls and need their own loop, or they would stay usable
  // while the rectangle is switched off.
  for (const ZDButtonChoice* u = kFront.units; u->value != ZD_END; ++u) ZDEnableItem(dialog, u->controlId, p.rectOn[0] != 0);
  const bool backRect = p.rectOn[1] != 0 && duplex;
  ZDEnableItems(dialog, kBack.rectControls, backRect);
  ZDEnableItems(dialog, kBackUnitIds, backRect);
  return ZDEnableItems(dialog, kBackGroups, duplex && p.rectCap != 0);
}

// Step 12: "Extensions..." only for a source with an extension module.
ZERR extension_button(HWND dialog, HANDLE h) {
  DWORD module = 0;
  BOOL opened = FALSE;
  ZERR status = ZDOpenSourceForDialog(dialog, h, &module, &opened);
  if (status == ZERR_OK) ZDShowItem(dialog, kExtensions, module != 0);
  // The source is closed only if this call opened it, so one that was already open stays open. A
  // failure to close is reported only when nothing failed earlier.
  if (opened) {
    const ZERR closed = ZVBoardClose(h);
    if (status == ZERR_OK) status = closed;
  }
  return status;
}

ZERR set_caption(HWND dialog, ZDDialogRequest& r, bool scanSource) {
  // A caption given by the caller wins. Otherwise the default text is loaded into the request's
  // own buffer, which then holds it for the window title.
  if (r.caption[0] == '\0') {
    if (ZERR status = ZDLoadString(instance(), scanSource ? kScanCaption : kDiskCaption, r.caption,
                                   sizeof r.caption)) {
      return status;
    }
  }
  return ZDSetWindowText(dialog, r.caption);
}

ZERR load(HWND dialog, ZDDialogRequest& r) {
  ZERR status = ZERR_OK;
  auto* b = static_cast<WorkingBlock*>(ZCLAlloc(sizeof(WorkingBlock), ZCL_ALLOC_ZEROINIT, &status));
  if (b == nullptr) return kNoMemory;
  // Stored in the request at once, before any step that can fail, so that destroy finds and frees
  // the block even when loading stops halfway.
  r.workingBlock = b;
  const HANDLE h = r.handle;
  Page p;
  if (ZERR failed = read_page(h, *b, p)) return failed;
  // The copies must exist before fill_side, which writes the unit's formats into them and passes
  // them to the spin functions.
  std::memcpy(b->frontPairs, kFrontPairs, sizeof kFrontPairs);
  std::memcpy(b->backPairs, kBackPairs, sizeof kBackPairs);
  if (ZERR failed = set_caption(dialog, r, p.scanSource != 0)) return failed;
  if (ZERR failed = ZDSetSpinNumber(dialog, 0, static_cast<LONG>(p.prescanMost), kPrescanSpin,
                                    static_cast<LONG>(p.prescan), kPrescanPairs, 0)) {
    return failed;
  }
  if (ZERR failed = ZDSetSpinNumber(dialog, 0, static_cast<LONG>(p.timeoutMost), kTimeoutSpin,
                                    static_cast<LONG>(p.timeout), kPrescanPairs, 0)) {
    return failed;
  }
  if (ZERR failed = fill_side(dialog, *b, p, false, r.units)) return failed;
  if (ZERR failed = fill_side(dialog, *b, p, true, r.units)) return failed;
  if (ZERR failed = show_and_enable(dialog, p, r.units)) return failed;
  return extension_button(dialog, h);
}

// ---- Save ---------------------------------------------------------------------------

struct Saved {
  DWORD rotation = 0, rectOn = 0, deleting = 0, threshold = 0;
  ZVPickRect rect{};
};

// Collects one side's controls without writing to the session. The first number that can't be
// accepted ends the reading with its status, which save passes on.
ZERR read_side(HWND dialog, WorkingBlock& b, bool back, DWORD most, Saved& s) {
  const Side& side = side_of(back);
  if (ZERR status = read_rectangle(dialog, b, back, &s.rect)) return status;
  s.rectOn = checked(dialog, side.enabled) ? 1 : 0;
  LONG rotation = 0;
  if (ZERR status = ZDGetRadioGroup(dialog, side.rotations, &rotation)) return status;
  s.rotation = static_cast<DWORD>(rotation);
  // Room for 12 characters and the terminating null; GetDlgItemTextA cuts longer text to fit. The
  // text is then converted and checked against the range from 0 to the limit.
  char text[13] = "";
  GetDlgItemTextA(dialog, side.thresholdEdit, text, sizeof text);
  LONG threshold = 0;
  if (ZERR status = ZDTextToNumber(text, &kThresholdFormat, 0, static_cast<LONG>(most), &threshold)) return status;
  s.threshold = static_cast<DWORD>(threshold);
  s.deleting = checked(dialog, side.threshold) ? 1 : 0;
  return ZERR_OK;
}

// Writes the four numbers in table order and then the rectangle, which goes as a structure by
// address with its size. The first failure stops the rest, and what was already written stays
// written.
ZERR write_side(HANDLE h, const Saved& s, bool back) {
  const struct {
    DWORD id;
    DWORD value;
  } writes[] = {{back ? ZVS_uRotationBack : ZVS_uRotationFront, s.rotation},
                {back ? ZVS_bPickRectEnableBack : ZVS_bPickRectEnabled, s.rectOn},
                {back ? ZVS_bDeleteBack : ZVS_bDeleteFront, s.deleting},
                {back ? ZVS_dwDeleteBackSize : ZVS_dwDeleteFrontSize, s.threshold}};
  for (const auto& w : writes) {
    if (ZERR status = write_number(h, w.id, w.value)) return status;
  }
  return ZRQ_Set(h, back ? ZVS_PickingRectBack : ZVS_PickingRect, 0, sizeof s.rect,
                 reinterpret_cast<DWORD_PTR>(&s.rect));
}

ZERR save(HWND dialog, ZDDialogRequest& r) {
  WorkingBlock* b = block_of(dialog);
  if (b == nullptr) return ZERR_BAD_POINTER;
  const HANDLE h = r.handle;
  DWORD scanSource = 0, prescanMost = 0, timeoutMost = 0, thresholdMost = 0;
  // The kind of source and the limits are read again here, since the working block keeps only
  // units, pairs and resolution.
  if (ZERR status = read_number(h, ZVS_board0_bScanResv, &scanSource)) return status;
  if (ZERR status = read_selector(h, ZVS_uPreScan, -4, &prescanMost)) return status;
  if (ZERR status = read_selector(h, ZVS_wTimeout, -4, &timeoutMost)) return status;
  if (ZERR status = read_selector(h, ZVS_dwDeleteFrontSize, -4, &thresholdMost)) return status;
  LONG prescan = 0, timeout = 0;
  if (ZERR status = ZDGetSpinNumber(dialog, 0, static_cast<LONG>(prescanMost), kPrescanSpin, kPrescanPairs, 0, 0,
                                    &prescan)) {
    return status;
  }
  if (ZERR status = ZDGetSpinNumber(dialog, 0, static_cast<LONG>(timeoutMost), kTimeoutSpin, kPrescanPairs, 0, 0,
                                    &timeout)) {
    return status;
  }
  // Both sides are read completely before the first write below, so an entry that can't be read
  // leaves the session's settings unchanged.
  Saved front, back;
  if (ZERR status = read_side(dialog, *b, false, thresholdMost, front)) return status;
  if (scanSource != 0) {
    if (ZERR status = read_side(dialog, *b, true, thresholdMost, back)) return status;
  }
  if (ZERR status = write_number(h, ZVS_uPreScan, static_cast<DWORD>(prescan))) return status;
  if (ZERR status = write_number(h, ZVS_wTimeout, static_cast<DWORD>(timeout))) return status;
  if (ZERR status = write_side(h, front, false)) return status;
  // A disk source ends here, and the back side's settings in the session are left as they were.
  if (scanSource == 0) return ZERR_OK;
  DWORD duplexCap = 0;
  if (ZERR status = read_capability(h, ZVS_bDuplex, &duplexCap)) return status;
  // Enabling the back side also stops read_page from replacing its rectangle with the front's the
  // next time the dialog opens.
  if (duplexCap != 0) {
    if (ZERR status = write_number(h, ZVS_bBacksideEnable, 1)) return status;
  }
  return write_side(h, back, true);
}

// ---- Commands ----------------------------------------------------------------------

void clamp_threshold(HWND dialog, INT edit) {
  // Runs when a threshold edit loses the focus: the number is read within 0 and the limit and
  // written back in the standard format. If either read fails, the text stays as typed. The
  // request is used without a null test because commands arrive only while a working block exists.
  DWORD most = 0;
  if (read_selector(request_of(dialog)->handle, ZVS_dwDeleteFrontSize, -4, &most) != ZERR_OK) return;
  LONG value = 0;
  if (ZDGetItemNumber(dialog, edit, &kThresholdFormat, 0, static_cast<LONG>(most), 0, &value) != ZERR_OK) return;
  ZDSetItemNumber(dialog, edit, value, &kThresholdFormat, 0, static_cast<LONG>(most));
}

void extensions(HWND dialog) {
  const HANDLE h = request_of(dialog)->handle;
  DWORD module = 0;
  BOOL opened = FALSE;
  ZERR status = ZDOpenSourceForDialog(dialog, h, &module, &opened);
  if (status == ZERR_OK) {
    // A source without a module gives a bad handle status, which the user sees in the status box;
    // cancelling the module's dialog shows nothing.
    status = module == 0 ? ZERR_BAD_HANDLE : ZDShowModuleDialog(reinterpret_cast<HANDLE>(module), dialog);
  }
  if (status != ZERR_OK && status != kCancelled) ZDStatusBox(status);
  // Closed only after the module's dialog has returned, and only if the source was opened for this
  // call.
  if (opened) ZVBoardClose(h);
}

// The unit a radio stands for, and its side.
bool unit_radio(INT id, bool* back, DWORD* unit) {
  // Searches the front table, then the back. The back metric radio gives back = true and unit = 2;
  // for an id that is no unit radio the outputs keep their values.
  for (bool b : {false, true}) {
    for (const ZDButtonChoice* u = side_of(b).units; u->value != ZD_END; ++u) {
      if (u->controlId == id) {
        *back = b;
        *unit = static_cast<DWORD>(u->value);
        return true;
      }
    }
  }
  return false;
}

// The rectangle pairs of a side that a spin or edit belongs to.
const ZDSpinPair* rect_pairs_of(HWND dialog, INT id) {
  WorkingBlock* b = block_of(dialog);
  if (b == nullptr) return nullptr;
  for (bool back : {false, true}) {
    for (const ZDSpinPair* p = pairs_of(*b, back); p->spinId != ZD_END; ++p) {
      // Returns the start of the side's whole table rather than the matching row, since the pair
      // functions look up the row themselves. It is the working copy, so the current unit's format
      // applies.
      if (p->spinId == id || p->editId == id) return pairs_of(*b, back);
    }
  }
  return nullptr;
}

BOOL pair_command(HWND dialog, WPARAM wParam, LPARAM lParam, const ZDSpinPair* pairs) {
  const auto id = static_cast<INT>(LOWORD(wParam));
  BOOL handled = TRUE;
  INT row = -1;
  ZDFindSpinPair(pairs, id, TRUE, &row);
  // A control found in the table's lookup goes to the spin handler. Any other id matters only when
  // it reports the loss of focus, which is when a typed number is processed.
  if (row >= 0) {
    ZDSpinNotify(dialog, wParam, lParam, pairs, &handled);
  } else if (HIWORD(wParam) == EN_KILLFOCUS) {
    ZDEditKillFocus(dialog, wParam, lParam, pairs, &handled);
  }
  return TRUE;
}

BOOL command(HWND dialog, WPARAM wParam, LPARAM lParam) {
  const auto id = static_cast<INT>(LOWORD(wParam));
  bool back = false;
  DWORD unit = 0;
  switch (id) {
    case kPrescanSpin:
    case kTimeoutSpin:
    case kPrescanEdit:
    case kTimeoutEdit:
      return pair_command(dialog, wParam, lParam, kPrescanPairs);
    case kEnabled:
      // Repeats for a click what show_and_enable did at the start: the switch governs the edits,
      // spins and labels, and separately the unit radios.
      ZDEnableItems(dialog, kFront.rectControls, checked(dialog, kEnabled));
      for (const ZDButtonChoice* u = kFront.units; u->value != ZD_END; ++u) {
        ZDEnableItem(dialog, u->controlId, checked(dialog, kEnabled));
      }
      return TRUE;
    case kBackEnabled:
      ZDEnableItems(dialog, kBack.rectControls, checked(dialog, kBackEnabled));
      ZDEnableItems(dialog, kBackUnitIds, checked(dialog, kBackEnabled));
      return TRUE;
    case kThreshold:
    case kBackThreshold:
      ZDEnableItem(dialog, id == kThreshold ? kThresholdEdit : kBackThresholdEdit, checked(dialog, id));
      return TRUE;
    case kThresholdEdit:
    case kBackThresholdEdit:
      if (HIWORD(wParam) == EN_KILLFOCUS) clamp_threshold(dialog, id);
      return TRUE;
    case kExtensions:
      extensions(dialog);
      return TRUE;
    default:
      break;
  }
  // Unit radios and rectangle pairs are found through the tables instead of case labels, so both
  // sides share one path. An id that matches nothing returns FALSE.
  if (unit_radio(id, &back, &unit)) {
    if (ZERR status = switch_unit(dialog, back, unit)) ZDStatusBox(status);
    return TRUE;
  }
  if (const ZDSpinPair* pairs = rect_pairs_of(dialog, id)) return pair_command(dialog, wParam, lParam, pairs);
  return FALSE;
}

void destroy(HWND dialog) {
  ZDDialogRequest* r = request_of(dialog);
  // The request may be missing, or loading may have failed before the block was stored; then there
  // is nothing to free.
  if (r == nullptr || r->workingBlock == nullptr) return;
  ZCLFree(r->workingBlock);
  // Clearing the pointer makes block_of return null, so later commands are no longer passed on and
  // a second call frees nothing.
  r->workingBlock = nullptr;
}

}  // namespace

// Gives code outside this unnamed namespace the same conversion a radio click performs. Any
// nonzero back value means the back side.
ZERR switch_source_unit(HWND dialog, BOOL back, DWORD unit) { return switch_unit(dialog, back != FALSE, unit); }

}  // namespace zvdlg

// Runs the page for disk and scan sources alike. load fills the controls from the session and
// creates the working block, command keeps block and controls in step while the user edits, save
// writes the result on OK, and destroy frees the block. Edits therefore reach the session only
// through OK.
INT_PTR CALLBACK DiskSetupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace zvdlg;
  BOOL handled = FALSE;
  switch (message) {
    case WM_INITDIALOG:
      handled = start(dialog, lParam, load);
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        handled = finish_ok(dialog, save);
      } else if (LOWORD(wParam) == IDCANCEL) {
        // Controls can send commands before the block exists, for instance while the dialog is
        // being created; those are left to the default handling.
        handled = finish_cancel(dialog);
      } else if (block_of(dialog) != nullptr) {
        handled = command(dialog, wParam, lParam);
      }
      break;
    case WM_DESTROY:
      destroy(dialog);
      break;
  }
  // The single bar is deliberate in effect: ZDDefaultMessage runs for every message, even one
  // handled above, which a logical or would skip.
  return handled | ZDDefaultMessage(dialog, message, wParam, lParam);
}
