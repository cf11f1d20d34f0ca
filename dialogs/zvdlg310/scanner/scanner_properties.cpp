// Scanner Properties (dialog 1, resource 2400): paper source and bin,
// resolution, paper size and orientation, colour mode, sides, automatic
// length, continuous sheets, manual start and the scan timeout. The combos
// offer what the scanner's capabilities allow; paper size, orientation and
// colour mode restrict each other. Sides, colour mode and "O&ptions..."
// change settings before OK, so Cancel puts back what the hidden statics
// kept at opening.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "resources/resources.h"
#include "scanner/scanner_properties.h"
#include "session/session_reads.h"
#include "zcl310.h"
#include "zrq/session_settings.h"
#include "zrq/settings.h"

namespace zvdlg {
namespace {

using namespace scanner;

constexpr ZERR kNotReady = -35;         // "Peripheral not ready"
// These are single bits, shared by the orientation combo's values and the direction capability
// mask, so one constant serves both for a choice and for a mask test.
constexpr DWORD kLandscape = 2;
constexpr DWORD kPortrait = 1;
constexpr DWORD kMinimumSize = 0x2000000;
constexpr DWORD kMaximumSize = 0x400000;
constexpr DWORD kAdf = 2;
constexpr DWORD kTrueColour = 2;
// Resolution values are bits of kResolutions, not numbers of dots: write_isis_resolution turns
// 0x20 into "300/1" and 0x8 into "200/1".
constexpr LONG kDpi300 = 0x20;
constexpr LONG kDpi200 = 0x8;
constexpr DWORD kSourceCaption = 0x100E001A;  // a module source's own caption text
constexpr DWORD kCaptionRoom = 128;

// In these tables each value is one bit, so the same number can be the current setting, the value
// written on OK and a test against a capability mask. ZD_END must stay last, because the loops
// over kPapers stop only there.
constexpr ZDChoice kSources[] = {{4, 2430}, {2, 2431}, {1, 2432}, {8, 2433}, {ZD_END, 0}};
constexpr ZDChoice kDestinations[] = {{1, 2434}, {2, 2435}, {ZD_END, 0}};
constexpr ZDChoice kResolutions[] = {{0x100, 2436}, {0x1, 2437},  {0x2, 2438},  {0x4, 2439}, {0x8, 2440},
                                     {0x10, 2441},  {0x20, 2442}, {0x40, 2443}, {0x80, 2444}, {ZD_END, 0}};
// Row order matters beyond display: paper_rule falls back to the first allowed row, not to the
// lowest bit. The count below is 22 sizes and the end row.
constexpr ZDChoice kPapers[] = {
    {0x10000, 2445}, {0x1, 2446},     {0x2, 2447},     {0x4, 2448},      {0x8, 2449},      {0x10, 2450},
    {0x20, 2451},    {0x40, 2452},    {0x100, 2453},   {0x200, 2454},    {0x400, 2455},    {0x800, 2456},
    {0x1000, 2457},  {0x2000, 2458},  {0x4000, 2459},  {0x80000, 2460},  {0x20000, 2461},  {0x80, 2462},
    {0x8000, 2463},  {0x2000000, 2464}, {0x400000, 2465}, {0x40000, 2466}, {ZD_END, 0}};
static_assert(std::size(kPapers) == 23);
constexpr ZDChoice kOrientations[] = {{1, 2467}, {2, 2468}, {4, 2469}, {ZD_END, 0}};
constexpr ZDChoice kColours[] = {{1, 2470}, {4, 2471}, {2, 2472}, {8, 2473}, {16, 2474}, {ZD_END, 0}};
// The radio group yields 2 for duplex and 1 for simplex; save relies on the 2 when it writes
// ZVS_bDuplex.
constexpr ZDButtonChoice kSides[] = {{2, kDuplex}, {1, kSimplex}, {ZD_END, 0}};
constexpr ZDSpinPair kTimeoutPair[] = {{kTimeoutSpin, kTimeoutEdit, 3, 0}, {ZD_END, ZD_END, ZD_END, ZD_END}};

// Links each colour mode to the sample settings that make it up. The numbers are used in two ways:
// available_colours tests them as bits of capability masks, while current_colour compares them for
// equality with the settings. The rows for modes 4 and 8 differ only in their last two numbers, so
// a new row must stay distinct under both uses.
constexpr ImageType kImageTypes[] = {
    {1, 1, 1, 1, 0}, {2, 4, 2, 4, 0}, {4, 4, 1, 4, 1}, {8, 4, 1, 2, 0}, {16, 2, 1, 2, 0}};

// Dereferences without a check, so it may be used only once the dialog has its request.
// SetupScannerProc tests request_of before it calls command or restore for that reason.
ZDDialogRequest& request(HWND dialog) { return *request_of(dialog); }

// ---- Reads of several settings ---------------------------------------------------

struct Read {
  DWORD id;
  DWORD* value;
};
// Reads in array order and stops at the first failure, so the targets of later rows then keep the
// values their owner gave them. The flag picks what the scanner can do (true) or what is set now
// (false) for the same ids.
template <size_t N>
ZERR read_all(HANDLE h, const Read (&reads)[N], bool capability) {
  for (const Read& r : reads) {
    if (ZERR status = capability ? read_capability(h, r.id, r.value) : read_number(h, r.id, r.value)) return status;
  }
  return ZERR_OK;
}

// The value starts at 0, which matches no bit in a mask test, so a choice that is not filled in
// counts as not allowed in the rules below.
LONG combo_choice(HWND dialog, INT combo, const ZDChoice* table) {
  LONG value = 0;
  ZDGetComboChoice(instance(), dialog, combo, table, &value);
  return value;
}

bool checked(HWND dialog, INT id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// ---- Paper size and orientation ------------------------------------------------------

// The paper's length (second value, width first) and the width of "Maximum".
ZERR length_of(HANDLE h, DWORD size, DWORD dpi, DWORD units, LONG* length) {
  WORD dims[2] = {};
  if (ZERR status = ZVDimGet(h, size, dpi, 1, 1, static_cast<INT>(units), dims)) return status;
  *length = dims[1];
  return ZERR_OK;
}

// The width of the largest paper serves as the width of the scanner's feed: paper laid sideways
// must fit its length into it.
ZERR maximum_width(HANDLE h, DWORD dpi, DWORD units, LONG* width) {
  WORD dims[2] = {};
  if (ZERR status = ZVDimGet(h, kMaximumSize, dpi, 1, 1, static_cast<INT>(units), dims)) return status;
  *width = dims[0];
  return ZERR_OK;
}

// Adding 1 to the complement gives the two's complement negative, which shares only the lowest set
// bit with the mask: 0x28 gives 0x8. A mask of 0 gives 0.
LONG lowest_bit(DWORD mask) { return static_cast<LONG>(mask & (~mask + 1)); }

}  // namespace

// Matches a whole mode, not a mask: 2 finds its row, but 3 finds none and gives nullptr, which
// callers must test.
const ImageType* image_type(DWORD mode) {
  for (const ImageType& row : kImageTypes) {
    if (row.mode == mode) return &row;
  }
  return nullptr;
}

// Works out the orientations for one paper size; allowed_papers answers the reverse question. Both
// compare lengths in the same dpi and units, so a caller must pass the same pair to each. On
// failure nothing is written to the result.
ZERR allowed_orientations(HANDLE h, DWORD size, DWORD dpi, DWORD units, DWORD* out) {
  DWORD capability = 0;
  if (ZERR status = read_capability(h, ZVS_srGet_modes_direction, &capability)) return status;
  // Without landscape there is nothing to measure, so the capability is passed on as it stands.
  if ((capability & kLandscape) == 0) {
    *out = capability;
    return ZERR_OK;
  }
  // "Minimum" is never offered in landscape, whatever its measured length.
  if (size == kMinimumSize) {
    *out = capability & ~kLandscape;
    return ZERR_OK;
  }
  LONG length = 0, width = 0;
  // Landscape stays only if the paper's length is at most the maximum width plus 16 units of
  // slack. With a width of 1000, a length of 1016 passes and 1017 does not. On this path portrait
  // is added even if the capability lacks it, and bit 4 is carried over only if the capability has
  // it.
  if (ZERR status = length_of(h, size, dpi, units, &length)) return status;
  if (ZERR status = maximum_width(h, dpi, units, &width)) return status;
  *out = kPortrait | (capability & 4) | (length <= width + 16 ? kLandscape : 0);
  return ZERR_OK;
}

ZERR allowed_papers(HANDLE h, DWORD orientation, DWORD dpi, DWORD units, DWORD* out) {
  DWORD capability = 0;
  if (ZERR status = read_capability(h, ZVS_srGet_modes_size, &capability)) return status;
  // Only landscape limits the sizes; portrait and the third orientation get the full capability
  // mask.
  if (orientation != kLandscape) {
    *out = capability;
    return ZERR_OK;
  }
  LONG width = 0;
  // Measured once before the loop, since it is the same for each size.
  if (ZERR status = maximum_width(h, dpi, units, &width)) return status;
  DWORD allowed = 0;
  for (const ZDChoice* row = kPapers; row->value != ZD_END; ++row) {
    const auto size = static_cast<DWORD>(row->value);
    // Sizes the scanner does not offer are skipped before measuring, so they cannot make the whole
    // call fail.
    if ((capability & size) == 0) continue;
    LONG length = 0;
    // One size that cannot be measured ends the whole search: the partial mask is dropped and the
    // caller's result stays unwritten.
    if (ZERR status = length_of(h, size, dpi, units, &length)) {
      ZDStatusBox(status);
      return status;
    }
    if (length <= width + 16) allowed |= size;
  }
  *out = allowed;
  return ZERR_OK;
}

namespace {

// Takes the stored setting, not the resolution combo. A resolution just picked does not affect the
// paper rules until save has written it.
DWORD current_dpi(HWND dialog) {
  DWORD dpi = 0;
  read_number(request(dialog).handle, ZVS_srGet_modes_dpi, &dpi);
  return dpi;
}

// After a paper change: the orientations of the new size; a landscape that
// is no longer allowed becomes portrait.
void orientation_rule(HWND dialog) {
  const ZDDialogRequest& r = request(dialog);
  DWORD allowed = 0;
  const auto size = static_cast<DWORD>(combo_choice(dialog, kPaper, kPapers));
  // If the limits cannot be worked out, the combo keeps its present list and choice.
  if (allowed_orientations(r.handle, size, current_dpi(dialog), r.units, &allowed) != ZERR_OK) return;
  LONG orientation = combo_choice(dialog, kOrientation, kOrientations);
  // With allowed 0x5 and landscape (2) chosen, the test gives 0 and the choice becomes portrait
  // (1). The refill below needs this corrected value for its selection.
  if ((allowed & static_cast<DWORD>(orientation)) == 0) orientation = kPortrait;
  ZDFillComboMasked(instance(), dialog, kOrientation, kOrientations, allowed, orientation);
}

// After an orientation change: the sizes of the new orientation, the current
// one kept when it is allowed (else the first allowed).
void paper_rule(HWND dialog) {
  const ZDDialogRequest& r = request(dialog);
  DWORD allowed = 0;
  const auto orientation = static_cast<DWORD>(combo_choice(dialog, kOrientation, kOrientations));
  if (allowed_papers(r.handle, orientation, current_dpi(dialog), r.units, &allowed) != ZERR_OK) return;
  LONG size = combo_choice(dialog, kPaper, kPapers);
  // The size is replaced only if the new orientation rules it out. If nothing is allowed, the loop
  // finds no row and the old value is passed on.
  if ((allowed & static_cast<DWORD>(size)) == 0) {
    // Takes the first match in table order: for allowed 0x10001 the result is 0x10000, because
    // that row comes before 0x1.
    for (const ZDChoice* row = kPapers; row->value != ZD_END; ++row) {
      if ((allowed & static_cast<DWORD>(row->value)) != 0) {
        size = row->value;
        break;
      }
    }
  }
  ZDFillComboMasked(instance(), dialog, kPaper, kPapers, allowed, size);
}

// ---- Colour mode and resolution --------------------------------------------------------

ZERR resolution_rule(HWND dialog, DWORD mode, LONG current) {
  // Only mode 2 uses the colour resolution list; the other modes, including 4, 8 and 16, use the
  // bitonal one.
  const HANDLE h = request(dialog).handle;
  DWORD offered = 0;
  const DWORD id = mode == kTrueColour ? ZVS_dwfScanDPIColor : ZVS_dwfScanDPIBitonal;
  // A failed read and an empty mask are treated alike: both fall back to the general resolution
  // capability. Only a failure of that second read is reported.
  if (read_capability(h, id, &offered) != ZERR_OK || offered == 0) {
    if (ZERR status = read_capability(h, ZVS_srGet_modes_dpi, &offered)) return status;
  }
  // Keeps the current resolution if the mode offers it, else takes the lowest bit: offered 0x28
  // with current 0x40 gives 0x8, which is 200 dpi.
  if ((offered & static_cast<DWORD>(current)) == 0) current = lowest_bit(offered);
  return ZDFillComboMasked(instance(), dialog, kResolution, kResolutions, offered, current);
}

// The available colour modes: the rows the sample capabilities allow.
ZERR available_colours(HANDLE h, DWORD* out) {
  DWORD bits = 0, samples = 0, colourMode = 0, sampleColour = 0;
  if (ZERR status = read_capability(h, ZVS_dwScanBitsPerSamp, &bits)) return status;
  if (ZERR status = read_capability(h, ZVS_dwScanSampPerPixel, &samples)) return status;
  // This capability is optional. If it cannot be read or is 0, the colour mode test in the loop is
  // left out rather than ruling out each row.
  const bool colourKnown = read_capability(h, ZVS_dwfScanColorMode, &colourMode) == ZERR_OK && colourMode != 0;
  // The result is deliberately not tested: with the value still 0, only rows that need sample
  // colour drop out.
  read_capability(h, ZVS_bScanSampColor, &sampleColour);
  DWORD modes = 0;
  for (const ImageType& row : kImageTypes) {
    // A row must share a bit with both masks. With bits 0x1 and samples 0x1 only mode 1 passes;
    // the later tests can only narrow this further.
    if ((row.bits & bits) == 0 || (row.samples & samples) == 0) continue;
    if (colourKnown && (row.colourMode & colourMode) == 0) continue;
    if (row.sampleColour != 0 && sampleColour == 0) continue;
    modes |= row.mode;
  }
  *out = modes;
  return ZERR_OK;
}

// The reverse of write_image_type: finds the mode whose three sample settings all equal the
// present ones. A combination outside the table gives ZERR_BAD_PARAM, and since read_current
// passes that on, the page's load fails.
ZERR current_colour(HANDLE h, DWORD* mode) {
  DWORD bits = 0, samples = 0, sampleColour = 0;
  const Read reads[] = {{ZVS_dwScanBitsPerSamp, &bits}, {ZVS_dwScanSampPerPixel, &samples},
                        {ZVS_bScanSampColor, &sampleColour}};
  if (ZERR status = read_all(h, reads, false)) return status;
  for (const ImageType& row : kImageTypes) {
    if (row.bits == bits && row.samples == samples && row.sampleColour == sampleColour) {
      *mode = row.mode;
      return ZERR_OK;
    }
  }
  return ZERR_BAD_PARAM;
}

}  // namespace

ZERR write_image_type(HANDLE h, DWORD mode) {
  const ImageType* row = image_type(mode);
  // Tested before the first write, so an unknown mode changes nothing. After that, a failure
  // leaves the earlier writes in place, as there is no rollback here.
  if (row == nullptr) return ZERR_BAD_PARAM;
  if (ZERR status = write_number(h, ZVS_dwScanBitsPerSamp, row->bits)) return status;
  if (ZERR status = write_number(h, ZVS_dwScanSampPerPixel, row->samples)) return status;
  return write_number(h, ZVS_bScanSampColor, row->sampleColour);
}

namespace {

// Takes the mode from the combo, so the combo must be filled first. It writes to the session at
// once, and load also comes through here, which means that even opening the page writes the mode.
ZERR colour_rule(HWND dialog, LONG resolution) {
  const auto mode = static_cast<DWORD>(combo_choice(dialog, kColour, kColours));
  if (ZERR status = write_image_type(request(dialog).handle, mode)) return status;
  return resolution_rule(dialog, mode, resolution);
}

void continuous_rule(HWND dialog) {
  DWORD capability = 0;
  read_capability(request(dialog).handle, ZVS_srGet_modes_function_20000, &capability);
  // Continuous feeding needs both the feeder as source and the capability. Only the enabled state
  // changes; the tick stays, so save tests the source again.
  const bool adf = static_cast<DWORD>(combo_choice(dialog, kSource, kSources)) == kAdf;
  ZDEnableItem(dialog, kContinuous, adf && capability != 0);
}

// ---- Caption ------------------------------------------------------------------------

ZERR set_caption(HWND dialog, const ZDDialogRequest& r) {
  const HANDLE h = r.handle;
  // The model is read with a limit of 40 into 44 bytes: 39 characters, the four of " ACE" and the
  // terminating null fill it exactly. A longer suffix needs a larger buffer.
  char make[40] = "", model[44] = "", active[80] = "", config[kCaptionRoom] = "";
  DWORD functions = 0, type = 0, kind = 0, isModule = 0;
  if (ZERR status = read_text(h, ZVS_szMakeDesc, make, 40)) return status;
  if (ZERR status = read_text(h, ZVS_szModelDesc, model, 40)) return status;
  const Read reads[] = {{ZVS_srGet_board_functions, &functions}, {ZVS_srGet_type, &type}, {ZVS_srGet_model, &kind}};
  if (ZERR status = read_all(h, reads, false)) return status;
  if (ZERR status = read_text(h, ZVS_szActiveSource, active, sizeof active)) return status;
  if (ZERR status = read_number(h, ZVS_bActiveSourceIsZPM, &isModule)) return status;
  if (ZERR status = read_text(h, ZVS_szActiveSourceConfigStr, config, sizeof config)) return status;
  // An active module source replaces make and model with its own text. Both conditions count: a
  // named source that is not a module keeps the scanner's caption.
  if (active[0] != '\0' && isModule != 0) {
    char text[kCaptionRoom] = "";
    if (ZERR status = read_text(h, kSourceCaption, text, sizeof text)) return status;
    return ZDSetCaptionMakeModel(dialog, r.caption, text, "");
  }
  if ((functions & 0x4) != 0 && type == 1 && kind != 7) std::strcat(model, " ACE");
  return ZDSetCaptionMakeModel(dialog, r.caption, make, model);
}

// ---- Loader -----------------------------------------------------------------------------

struct Current {
  DWORD source = 0, direction = 0, destination = 0, size = 0, continuous = 0, manual = 0;
  DWORD pad = 0, timeout = 0, duplex = 0, colour = 0, dpi = 0;
};

// Decides whether the page may open. An open INI passes at once, without a reserved or ready
// scanner; otherwise reservation is tested before validity, so a scanner that fails both is
// reported as not reserved.
ZERR check_session(HANDLE h) {
  DWORD iniOpen = 0, reserved = 0, valid = 0;
  if (ZERR status = read_number(h, ZVS_bIniOpen, &iniOpen)) return status;
  if (iniOpen != 0) return ZERR_OK;
  if (ZERR status = read_number(h, ZVS_bReserved, &reserved)) return status;
  if (reserved == 0) return kNotReserved;
  if (ZERR status = read_number(h, ZVS_bScanValid, &valid)) return status;
  return valid == 0 ? kNotReady : ZERR_OK;
}

// Step 2: the values, and what Cancel puts back.
ZERR read_current(HWND dialog, HANDLE h, Current& c) {
  // These are present settings, not capabilities. They fill the controls, but
  // fill_paper_and_colour may still correct the direction.
  const Read reads[] = {{ZVS_srGet_modes_source, &c.source},
                        {ZVS_srGet_modes_direction, &c.direction},
                        {ZVS_srGet_modes_destination, &c.destination},
                        {ZVS_srGet_modes_size, &c.size},
                        {ZVS_srGet_modes_function_20000, &c.continuous},
                        {ZVS_srGet_modes_function_1, &c.manual},
                        {ZVS_bScanPad, &c.pad},
                        {ZVS_wScanTimeout, &c.timeout},
                        {ZVS_bDuplex, &c.duplex},
                        {ZVS_srGet_modes_dpi, &c.dpi}};
  if (ZERR status = read_all(h, reads, false)) return status;
  // The hidden statics carry the opening state through to restore, which reads "D" as duplex and
  // other text as simplex.
  SetDlgItemTextA(dialog, kKeptDuplex, c.duplex != 0 ? "D" : "S");
  DWORD timeout = 0;
  if (ZERR status = read_number(h, ZVS_wTimeout, &timeout)) return status;
  SetDlgItemInt(dialog, kKeptTimeout, timeout, FALSE);
  // Must be read and kept before the controls are filled, because colour_rule writes the sample
  // settings while loading.
  if (ZERR status = current_colour(h, &c.colour)) return status;
  SetDlgItemInt(dialog, kKeptColour, c.colour, FALSE);
  return ZERR_OK;
}

struct Capabilities {
  DWORD duplex = 0, source = 0, direction = 0, destination = 0, size = 0, continuous = 0, manual = 0;
  DWORD hardware = 0, colours = 0;
};

// Mostly the ids read_current uses, but read as capabilities: here ZVS_bDuplex tells whether
// duplex is possible, not whether it is on. ZVS_bHardware is the exception and is read as a plain
// number.
ZERR read_capabilities(HANDLE h, Capabilities& k) {
  const Read caps[] = {{ZVS_bDuplex, &k.duplex},
                       {ZVS_srGet_modes_source, &k.source},
                       {ZVS_srGet_modes_direction, &k.direction},
                       {ZVS_srGet_modes_destination, &k.destination},
                       {ZVS_srGet_modes_size, &k.size},
                       {ZVS_srGet_modes_function_20000, &k.continuous},
                       {ZVS_srGet_modes_function_1, &k.manual}};
  if (ZERR status = read_all(h, caps, true)) return status;
  if (ZERR status = read_number(h, ZVS_bHardware, &k.hardware)) return status;
  return available_colours(h, &k.colours);
}

// Steps 6 and 7: orientation, paper size, colour mode and resolution.
ZERR fill_paper_and_colour(HWND dialog, const ZDDialogRequest& r, Current& c, const Capabilities& k) {
  DWORD orientations = 0, papers = 0;
  if (ZERR status = allowed_orientations(r.handle, c.size, c.dpi, r.units, &orientations)) return status;
  // The stored direction may not suit the stored size. The user is warned and portrait is put into
  // c, so that the paper list below is built for the corrected orientation.
  if ((orientations & c.direction) == 0) {
    ZDWarningId(kBadOrientation);
    c.direction = kPortrait;
  }
  if (ZERR status = ZDFillComboMasked(instance(), dialog, kOrientation, kOrientations, orientations,
                                      static_cast<LONG>(c.direction))) {
    return status;
  }
  if (ZERR status = allowed_papers(r.handle, c.direction, c.dpi, r.units, &papers)) return status;
  if (ZERR status = ZDFillComboMasked(instance(), dialog, kPaper, kPapers, papers, static_cast<LONG>(c.size))) {
    return status;
  }
  // The colour combo has to be filled before colour_rule, which reads its mode from there and then
  // fills the resolutions to match.
  if (ZERR status =
          ZDFillComboMasked(instance(), dialog, kColour, kColours, k.colours, static_cast<LONG>(c.colour))) {
    return status;
  }
  return colour_rule(dialog, static_cast<LONG>(c.dpi));
}

ZERR fill_switches(HWND dialog, HANDLE h, const Current& c, const Capabilities& k) {
  // Simplex is always enabled, so one side remains selectable on a scanner without duplex.
  if (ZERR status = ZDSetCheck(dialog, kSimplex, TRUE, c.duplex == 0)) return status;
  if (ZERR status = ZDSetCheck(dialog, kDuplex, k.duplex != 0, c.duplex != 0)) return status;
  // The box is the inverse of the setting: it is ticked when ZVS_bScanPad is 0, and save writes 1
  // when it is not ticked.
  if (ZERR status = ZDSetCheck(dialog, kAutoLength, k.hardware != 0, c.pad == 0)) return status;
  DWORD lower = 0, upper = 0;
  // Selectors -3 and -4 give the lower and upper limit of the timeout. save and options_rule read
  // them afresh, so the limits need not be stored.
  if (ZERR status = read_selector(h, ZVS_wScanTimeout, -3, &lower)) return status;
  if (ZERR status = read_selector(h, ZVS_wScanTimeout, -4, &upper)) return status;
  if (ZERR status = ZDSetSpinNumber(dialog, static_cast<LONG>(lower), static_cast<LONG>(upper), kTimeoutSpin,
                                    static_cast<LONG>(c.timeout), kTimeoutPair, 0)) {
    return status;
  }
  if (ZERR status = ZDSetCheck(dialog, kContinuous, k.continuous != 0, c.continuous != 0)) return status;
  return ZDSetCheck(dialog, kManualStart, k.manual != 0, c.manual != 0);
}

// Runs from start on WM_INITDIALOG. The order is binding: the session check comes first, then the
// opening values are kept, and only then are controls filled, since that step writes settings. The
// first failure ends loading.
ZERR load(HWND dialog, ZDDialogRequest& r) {
  const HANDLE h = r.handle;
  Current c;
  Capabilities k;
  if (ZERR status = check_session(h)) return status;
  if (ZERR status = read_current(dialog, h, c)) return status;
  if (ZERR status = read_capabilities(h, k)) return status;
  if (ZERR status = ZDFillComboMasked(instance(), dialog, kSource, kSources, k.source, static_cast<LONG>(c.source))) {
    return status;
  }
  if (ZERR status = ZDFillComboMasked(instance(), dialog, kDestination, kDestinations, k.destination,
                                      static_cast<LONG>(c.destination))) {
    return status;
  }
  if (ZERR status = fill_paper_and_colour(dialog, r, c, k)) return status;
  if (ZERR status = fill_switches(dialog, h, c, k)) return status;
  return set_caption(dialog, r);
}

// ---- Saver and restorer -------------------------------------------------------------------

// The ISIS driver's resolutions follow 300 and 200 dpi, where its INI file
// has them.
ZERR write_isis_resolution(LONG dpi) {
  if (dpi != kDpi300 && dpi != kDpi200) return ZERR_OK;
  constexpr const char* kFile = "zvrisis.ini";
  constexpr const char* kSection = "CANON_DR-DR-3020";
  char kept[32] = "";
  // Probes for an existing entry with an empty default. If the entry is absent or empty, the
  // function succeeds without writing, so it never adds the section to an INI file that lacks it.
  if (ZCLGetProfileString(kSection, "XResolution", "", kept, sizeof kept, kFile) != ZERR_OK || kept[0] == '\0') {
    return ZERR_OK;
  }
  const char* text = dpi == kDpi300 ? "300/1" : "200/1";
  if (ZERR status = ZCLSetProfileString(kSection, "XResolution", text, kFile)) return status;
  return ZCLSetProfileString(kSection, "YResolution", text, kFile);
}

ZERR save(HWND dialog, ZDDialogRequest& r) {
  const HANDLE h = r.handle;
  const LONG source = combo_choice(dialog, kSource, kSources);
  const LONG destination = combo_choice(dialog, kDestination, kDestinations);
  const LONG size = combo_choice(dialog, kPaper, kPapers);
  const LONG dpi = combo_choice(dialog, kResolution, kResolutions);
  if (ZERR status = write_isis_resolution(dpi)) return status;
  const LONG colour = combo_choice(dialog, kColour, kColours);
  const LONG orientation = combo_choice(dialog, kOrientation, kOrientations);
  LONG sides = 0, timeout = 0;
  // Sides and timeout are read before the list below is built, so a failure here leaves all the
  // settings in that list unwritten.
  if (ZERR status = ZDGetRadioGroup(dialog, kSides, &sides)) return status;
  DWORD lower = 0, upper = 0;
  if (ZERR status = read_selector(h, ZVS_wScanTimeout, -3, &lower)) return status;
  if (ZERR status = read_selector(h, ZVS_wScanTimeout, -4, &upper)) return status;
  if (ZERR status = ZDGetSpinNumber(dialog, static_cast<LONG>(lower), static_cast<LONG>(upper), kTimeoutSpin,
                                    kTimeoutPair, 0, 0, &timeout)) {
    return status;
  }
  // The tick alone is not enough, since a disabled box can still be ticked after a change of
  // source.
  const DWORD continuous = static_cast<DWORD>(source) == kAdf && checked(dialog, kContinuous) ? 1 : 0;
  const struct {
    DWORD id;
    DWORD value;
  } writes[] = {{ZVS_srGet_modes_dpi, static_cast<DWORD>(dpi)},
                {ZVS_srGet_modes_source, static_cast<DWORD>(source)},
                {ZVS_srGet_modes_direction, static_cast<DWORD>(orientation)},
                {ZVS_srGet_modes_destination, static_cast<DWORD>(destination)},
                {ZVS_srGet_modes_size, static_cast<DWORD>(size)},
                {ZVS_bScanPad, checked(dialog, kAutoLength) ? 0u : 1u},
                {ZVS_wScanTimeout, static_cast<DWORD>(timeout)},
                {ZVS_srGet_modes_function_20000, continuous},
                {ZVS_srGet_modes_function_1, checked(dialog, kManualStart) ? 1u : 0u},
                {ZVS_bDuplex, sides == 2 ? 1u : 0u}};
  // Written in list order up to the first failure; settings already written then keep their new
  // values.
  for (const auto& w : writes) {
    if (ZERR status = write_number(h, w.id, w.value)) return status;
  }
  return write_image_type(h, static_cast<DWORD>(colour));
}

// Reads back a number kept by read_current. The digit test refuses empty text, as when loading
// stopped before the static was filled, and also a sign, which strtoul would accept: "-5" fails,
// and so does "12x". On false the target is left alone.
bool kept_number(HWND dialog, INT id, DWORD* value) {
  char text[16] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  char* end = nullptr;
  const unsigned long n = std::strtoul(text, &end, 10);
  if (text[0] < '0' || text[0] > '9' || *end != '\0') return false;
  *value = static_cast<DWORD>(n);
  return true;
}

// Puts back the settings kept at opening. Write results are ignored, so one failure does not stop
// the rest, and a number that was not kept is skipped.
void restore(HWND dialog) {
  const HANDLE h = request(dialog).handle;
  char duplex[4] = "";
  GetDlgItemTextA(dialog, kKeptDuplex, duplex, sizeof duplex);
  write_number(h, ZVS_bDuplex, duplex[0] == 'D' ? 1 : 0);
  DWORD value = 0;
  if (kept_number(dialog, kKeptTimeout, &value)) write_number(h, ZVS_wTimeout, value);
  if (kept_number(dialog, kKeptColour, &value)) write_image_type(h, value);
}

// ---- Commands -------------------------------------------------------------------------------

void present_nested(HWND dialog, LONG number) {
  const ZDDialogRequest& r = request(dialog);
  const ZERR status = ZDPresentNested(dialog, &r, r.handle, number);
  // Cancelling the nested dialog is a normal outcome and shows no message.
  if (status != ZERR_OK && status != kCancelled) ZDStatusBox(status);
}

void options_rule(HWND dialog) {
  const HANDLE h = request(dialog).handle;
  DWORD lower = 0, upper = 0;
  LONG timeout = 0;
  // Stores the timeout shown on the page before the source dialog opens. If the limits or the
  // number cannot be read, only the write is skipped and the dialog still opens.
  if (read_selector(h, ZVS_wScanTimeout, -3, &lower) == ZERR_OK &&
      read_selector(h, ZVS_wScanTimeout, -4, &upper) == ZERR_OK &&
      ZDGetSpinNumber(dialog, static_cast<LONG>(lower), static_cast<LONG>(upper), kTimeoutSpin, kTimeoutPair, 0, 0,
                      &timeout) == ZERR_OK) {
    write_number(h, ZVS_wScanTimeout, static_cast<DWORD>(timeout));
  }
  present_nested(dialog, ZD_DLG_SOURCE);
}

// Ids listed here count as handled even when the notification code is ignored. Only the two spin
// calls can change that, through the pointer they receive.
BOOL command(HWND dialog, WPARAM wParam, LPARAM lParam) {
  const auto id = static_cast<INT>(LOWORD(wParam));
  const WORD code = HIWORD(wParam);
  BOOL handled = TRUE;
  switch (id) {
    case kSimplex:
    case kDuplex:
      // Both buttons share this line because it asks for the duplex state, not for which one was
      // clicked. The setting changes at once, before OK.
      write_number(request(dialog).handle, ZVS_bDuplex, checked(dialog, kDuplex) ? 1 : 0);
      break;
    case kPaper:
      if (code == CBN_SELCHANGE) orientation_rule(dialog);
      break;
    case kSource:
      if (code == CBN_SELCHANGE) continuous_rule(dialog);
      break;
    case kAdvanced:
      present_nested(dialog, ZD_DLG_SCANNER_ADVANCED);
      break;
    case kTimeoutSpin:
      ZDSpinNotify(dialog, wParam, lParam, kTimeoutPair, &handled);
      break;
    case kTimeoutEdit:
      // The edit is checked when it loses the focus, not on each keystroke, so a half-typed number
      // is left in peace.
      if (code == EN_KILLFOCUS) ZDEditKillFocus(dialog, wParam, lParam, kTimeoutPair, &handled);
      break;
    case kOptions:
      options_rule(dialog);
      break;
    case kOrientation:
      if (code == CBN_SELCHANGE) paper_rule(dialog);
      break;
    case kColour:
      if (code == CBN_SELCHANGE) {
        // Passes the resolution now selected, so it survives the change of mode if the new mode
        // offers it.
        if (ZERR status = colour_rule(dialog, combo_choice(dialog, kResolution, kResolutions))) ZDStatusBox(status);
      }
      break;
    default:
      handled = FALSE;
  }
  return handled;
}

}  // namespace
}  // namespace zvdlg

INT_PTR CALLBACK SetupScannerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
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
        // Must come before finish_cancel, because restore still needs the request for its handle
        // and the hidden statics for the kept values.
        if (request_of(dialog) != nullptr) restore(dialog);
        handled = finish_cancel(dialog);
      } else if (request_of(dialog) != nullptr) {
        handled = command(dialog, wParam, lParam);
      }
      break;
  }
  // The single | is needed: it calls ZDDefaultMessage for each message, including handled ones,
  // where || would skip it.
  return handled | ZDDefaultMessage(dialog, message, wParam, lParam);
}
