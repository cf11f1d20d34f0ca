// The scanner-specific settings of attribute scanners: which attribute
// carries which setting, in the order the scanner takes them, the Fujitsu
// image-processing option with the conversions of its values, and the
// block attribute that travels through board memory.

#include "scanner_specific.h"

#include <cstring>
#include <iterator>

#include "binding/acb_binding.h"
#include "binding/command_blocks.h"
#include "zrq/helpers.h"
#include "zrq/session_settings.h"

namespace zrq::scanner {
namespace {

// Four row tables and a handful of conversions drive one scanner's settings through attribute().
// The capabilities stored at open decide later which rows a get or a set may touch, so
// read_specific_caps has to run before either. A get reads the front handle alone and stores what
// it finds in the session. A set takes the session's values to each handle that open_handles
// gives, and there follows either the Fujitsu table or the general one, not both. The first step
// of a get or set that fails ends it, and what was moved before it stays moved.
constexpr ZERR kNotCapable = -33;
constexpr AcbStatus kNoSuchAttribute = 0x30031003;
// Handled apart in the get and set loops, because its value is a text and not a DWORD that
// attribute() could carry.
constexpr WORD kImageAddressItem = 177;

// When a row of the tables below applies.
enum class When { kAlways, kImageManager, kKodak };

// Ties an item number of the scanner to the key of the session setting: item goes to attribute(),
// id to cap(), store() and value_of().
struct SpecificRow {
  WORD item;
  DWORD id;
  When when;
};

// The capabilities read at open.
constexpr SpecificRow kCapRows[] = {
    {365, ZVS_dwfScannerCalibrate, When::kAlways},   {366, ZVS_bScannerMixedMode, When::kAlways},
    {367, ZVS_bScannerImageMgr, When::kAlways},      {368, ZVS_bScannerLampSaver, When::kAlways},
    {369, ZVS_dwfScannerThickMFDetect, When::kAlways}, {370, ZVS_dwfScannerJPEGQuality, When::kAlways},
    {371, ZVS_bScannerColorPatchDetect, When::kAlways}, {372, ZVS_bScannerStartInColor, When::kAlways},
    {373, ZVS_dwfScannerColorFilter, When::kAlways}, {374, ZVS_bScannerStopOnMFeed, When::kAlways},
    {375, ZVS_bScannerClearBuffers, When::kAlways},  {376, ZVS_dwfScanDPIColor, When::kAlways},
    {378, ZVS_dwfScanDPIBitonal, When::kAlways},     {379, ZVS_dwfScannerLampColor, When::kAlways},
    {380, ZVS_bPanasAdvEnable, When::kAlways},       {362, ZVS_bScannerDeskew, When::kImageManager},
    {363, ZVS_bScannerAutoCrop, When::kImageManager}, {364, ZVS_bScannerBorderRemove, When::kImageManager},
    {170, ZVS_bKodakATPEnable, When::kAlways},       {172, ZVS_dwfKodakNoiseFilter, When::kAlways},
    {173, ZVS_dwfKodakHalftone, When::kAlways},      {174, ZVS_dwfKodakImageFilter, When::kAlways},
    {181, ZVS_bKodakReversePolarity, When::kAlways},
};
// The order of the rows matters: 367 stands third, well ahead of 362 to 364, because applies()
// answers for those three from the image manager capability that row 367 has just stored.
static_assert(std::size(kCapRows) == 23);

// The values a get reads, each when its capability is not 0 (the preset
// mode: when it lies within its range).
constexpr SpecificRow kGetRows[] = {
    {369, ZVS_dwfScannerThickMFDetect, When::kAlways}, {374, ZVS_bScannerStopOnMFeed, When::kAlways},
    {366, ZVS_bScannerMixedMode, When::kAlways},     {368, ZVS_bScannerLampSaver, When::kAlways},
    {375, ZVS_bScannerClearBuffers, When::kAlways},  {370, ZVS_dwfScannerJPEGQuality, When::kAlways},
    {371, ZVS_bScannerColorPatchDetect, When::kAlways}, {372, ZVS_bScannerStartInColor, When::kAlways},
    {373, ZVS_dwfScannerColorFilter, When::kAlways}, {366, ZVS_bScannerMixedMode, When::kAlways},
    {171, ZVS_wKodakPresetMode, When::kKodak},       {174, ZVS_dwfKodakImageFilter, When::kKodak},
    {172, ZVS_dwfKodakNoiseFilter, When::kKodak},    {173, ZVS_dwfKodakHalftone, When::kKodak},
    {181, ZVS_bKodakReversePolarity, When::kKodak},  {kImageAddressItem, ZVS_szImageAddress, When::kKodak},
    {362, ZVS_bScannerDeskew, When::kImageManager},  {363, ZVS_bScannerAutoCrop, When::kImageManager},
    {364, ZVS_bScannerBorderRemove, When::kImageManager},
};
// No row here reads item 170, so the Kodak rows go by the bKodakATPEnable the session already
// holds.
static_assert(std::size(kGetRows) == 19);

// The values a set writes on every handle, each as writable() allows.
constexpr SpecificRow kSetRows[] = {
    {370, ZVS_dwfScannerJPEGQuality, When::kAlways}, {371, ZVS_bScannerColorPatchDetect, When::kAlways},
    {372, ZVS_bScannerStartInColor, When::kAlways},  {373, ZVS_dwfScannerColorFilter, When::kAlways},
    {374, ZVS_bScannerStopOnMFeed, When::kAlways},   {375, ZVS_bScannerClearBuffers, When::kAlways},
    {365, ZVS_dwfScannerCalibrate, When::kAlways},   {369, ZVS_dwfScannerThickMFDetect, When::kAlways},
    {379, ZVS_dwfScannerLampColor, When::kAlways},   {366, ZVS_bScannerMixedMode, When::kAlways},
    {368, ZVS_bScannerLampSaver, When::kAlways},     {362, ZVS_bScannerDeskew, When::kImageManager},
    {363, ZVS_bScannerAutoCrop, When::kImageManager}, {364, ZVS_bScannerBorderRemove, When::kImageManager},
    {170, ZVS_bKodakATPEnable, When::kAlways},       {171, ZVS_wKodakPresetMode, When::kKodak},
    {174, ZVS_dwfKodakImageFilter, When::kKodak},    {172, ZVS_dwfKodakNoiseFilter, When::kKodak},
    {173, ZVS_dwfKodakHalftone, When::kKodak},       {181, ZVS_bKodakReversePolarity, When::kKodak},
    {9, ZVS_srGet_modes_contrast, When::kKodak},     {8, ZVS_srGet_modes_density, When::kKodak},
    {kImageAddressItem, ZVS_szImageAddress, When::kKodak},
};
// Item 170 comes before the Kodak rows, so the scanner gets the switch ahead of the values under
// it. With the switch off those rows are skipped, while 170 itself may still be written as 0.
static_assert(std::size(kSetRows) == 23);

// The image manager test looks at a capability, the Kodak test at a setting the caller can change,
// so the Kodak rows in force can differ from one call to the next.
bool applies(const ZVSession& s, When when) {
  switch (when) {
    case When::kImageManager: return cap(s, ZVS_bScannerImageMgr) != 0;
    case When::kKodak: return s.bKodakATPEnable != 0;
    case When::kAlways: return true;
  }
  return false;
}

// The Fujitsu option's values as the scanner takes them.
DWORD power_of_two(DWORD n, DWORD top) { return n >= 1 && n <= top ? 1u << n : 1u; }
// 0 gives 1, 1 gives 2, and each other value gives 4, so a setting of 7 is sent as 4.
DWORD dtc_mode(const ZVSession& s) { return s.wFujitDTCMode == 0 ? 1 : s.wFujitDTCMode == 1 ? 2 : 4; }
// 1 gives 2 and 2 gives 4; each other value, 0 included, gives 1.
DWORD gamma(const ZVSession& s) { return s.wFujitGamma == 1 ? 2 : s.wFujitGamma == 2 ? 4 : 1; }
// One bit for each matrix, so they combine: 2x2 with 4x4 gives 1 | 4 = 5, and none gives 0.
DWORD noise_matrix(const ZVSession& s) {
  return (s.bFujitNRMatrix2x2 ? 1u : 0u) | (s.bFujitNRMatrix3x3 ? 2u : 0u) | (s.bFujitNRMatrix4x4 ? 4u : 0u) |
         (s.bFujitNRMatrix5x5 ? 8u : 0u);
}

// value is a plain function pointer, which the lambdas below convert to because they capture
// nothing; each is called at the moment of writing and so sees the session's current setting.
struct FujitsuRow {
  WORD item;
  DWORD (*value)(const ZVSession&);
};
// Rows using power_of_two send one bit: a wFujitDTCCurve of 3 becomes 1 << 3 = 8, while 0 or 9,
// outside 1 to 7, becomes 1. Items 153 and 155 share the one zoom flag, and 157 is sent as 0
// whatever the session holds.
constexpr FujitsuRow kFujitsuRows[] = {
    {131, dtc_mode},
    {132, [](const ZVSession& s) -> DWORD { return s.wFujitPresetMode; }},
    {140, [](const ZVSession& s) -> DWORD { return s.bFujitAutoSep; }},
    {141, [](const ZVSession& s) { return power_of_two(s.wFujitDTCCurve, 7); }},
    {142, [](const ZVSession& s) { return power_of_two(s.wFujitEmphasis, 4); }},
    {143, [](const ZVSession& s) -> DWORD { return s.bFujitFiltering; }},
    {144, gamma},
    {145, [](const ZVSession& s) -> DWORD { return s.bFujitGradation; }},
    {146, [](const ZVSession& s) -> DWORD { return s.bFujitMirror; }},
    {147, noise_matrix},
    {148, [](const ZVSession& s) -> DWORD { return s.bFujitOCRCharSmooth; }},
    {149, [](const ZVSession& s) -> DWORD { return s.bFujitOutline; }},
    {150, [](const ZVSession& s) -> DWORD { return s.bFujitReverseFormat; }},
    {151, [](const ZVSession& s) { return power_of_two(s.wFujitVariance, 7); }},
    {152, [](const ZVSession& s) -> DWORD { return s.bFujitWhiteThresh; }},
    {153, [](const ZVSession& s) -> DWORD { return s.bFujitZoomEnable; }},
    {154, [](const ZVSession& s) -> DWORD { return s.wFujitZoomHorz; }},
    {155, [](const ZVSession& s) -> DWORD { return s.bFujitZoomEnable; }},
    {156, [](const ZVSession& s) -> DWORD { return s.wFujitZoomVert; }},
    {157, [](const ZVSession&) -> DWORD { return 0; }},
};
static_assert(std::size(kFujitsuRows) == 20);

// The Fujitsu option's capabilities: 130 the option (a scanner without it
// has neither the third form nor the zoom), 129 its third form, 153 the zoom
// after each that reads.
void read_fujitsu_caps(ZVSession& s) {
  bool read = false;
  set_cap(s, ZVS_bFujitIPCEnable, read_capability(s, 130, &read));
  // Both are cleared before the early return, so a scanner that does not answer for 130 keeps
  // nothing from before.
  s.bFujitIPC3Cap = FALSE;
  set_cap(s, ZVS_bFujitZoomEnable, 0);
  if (!read) return;
  set_cap(s, ZVS_bFujitZoomEnable, read_capability(s, 153));
  // read tells that the call succeeded, not that the answer was nonzero. A 129 that reads as 0
  // clears bFujitIPC3Cap and still has the zoom read again, and that second answer replaces the
  // first, even with 0 when it fails. If 129 cannot be read, the first zoom answer stands.
  s.bFujitIPC3Cap = read_capability(s, 129, &read) != 0;
  if (read) set_cap(s, ZVS_bFujitZoomEnable, read_capability(s, 153));
}

// The switch goes out before the values it governs, and an option switched off needs no more than
// that. The rows are written without a capability check of their own; the caller has checked the
// option's.
ZERR set_fujitsu(ZVSession& s, DWORD handle, Attempt& attempt) {
  const ZVBoard& board = s.board[0];
  if (ZERR status = attribute(board, handle, kOpSet, 130, s.bFujitIPCEnable, nullptr, attempt)) return status;
  if (!s.bFujitIPCEnable) return ZERR_OK;
  for (const FujitsuRow& row : kFujitsuRows) {
    if (ZERR status = attribute(board, handle, kOpSet, row.item, row.value(s), nullptr, attempt)) return status;
  }
  return ZERR_OK;
}

ZERR image_address(ZVSession& s, DWORD handle, WORD op, Attempt& attempt) {
  // A copy of the whole field, so that a read that fails halfway leaves the session's address as
  // it was.
  BYTE text[sizeof s.szImageAddress] = {};
  std::memcpy(text, s.szImageAddress, sizeof text);
  if (ZERR status = block_item(s.board[0], handle, op, kImageAddressItem, text, sizeof text, attempt)) return status;
  if (op == kOpReadBlock) {
    // The block fills the field to its last byte and need not hold a terminator, so one is forced
    // before the text is stored.
    text[sizeof text - 1] = 0;
    std::memcpy(s.szImageAddress, text, sizeof text);
  }
  return ZERR_OK;
}

// Used for scanners without the Fujitsu option. Each row must pass applies() and then writable();
// the image address has its own two conditions instead, its capability and a text that is not
// empty.
ZERR set_group(ZVSession& s, DWORD handle, Attempt& attempt) {
  for (const SpecificRow& row : kSetRows) {
    if (!applies(s, row.when)) continue;
    if (row.item == kImageAddressItem) {
      if (!s.bKodakImageAddressCap || s.szImageAddress[0] == '\0') continue;
      if (ZERR status = image_address(s, handle, kOpSet, attempt)) return status;
      continue;
    }
    if (!writable(s, row.id)) continue;
    if (ZERR status = attribute(s.board[0], handle, kOpSet, row.item, value_of(s, row.id), nullptr, attempt)) {
      return status;
    }
  }
  return ZERR_OK;
}

}  // namespace

// The failure status is dropped, and the paper status with it, since the Attempt is local: a
// caller sees 0 both for an absent capability and for a failed read unless it passes read. The
// front handle must be open already.
DWORD read_capability(ZVSession& s, WORD item, bool* read) {
  Attempt scratch;
  DWORD value = 0;
  const ZERR status = attribute(s.board[0], s.board[0].hScan[0], kOpCapability, item, 0, &value, scratch);
  if (read != nullptr) *read = status == ZERR_OK;
  return status == ZERR_OK ? value : 0;
}

ZERR read_specific_caps(ZVSession& s) {
  for (const SpecificRow& row : kCapRows) {
    const bool readable = applies(s, row.when);
    // A row that does not apply is stored as 0 without asking the scanner, so no capability of an
    // earlier open survives.
    set_cap(s, row.id, readable ? read_capability(s, row.item) : 0);
  }
  // Kept in a field of srGet and not in the capability table, hence outside kCapRows.
  s.srGet.storeFormatCap = read_capability(s, 377);
  // The settings themselves start switched off, whatever the two capabilities read next turn out
  // to be.
  s.bScannerBarEnable = s.bScannerPatchEnable = FALSE;
  set_cap(s, ZVS_bScannerBarEnable, read_capability(s, 182));
  set_cap(s, ZVS_bScannerPatchEnable, read_capability(s, 183));
  read_fujitsu_caps(s);
  // The Kodak preset mode's range and whether the scanner takes an image
  // address.
  Attempt scratch;
  DWORD low = 0, high = 0;
  const ZVBoard& board = s.board[0];
  // The range is set only when both ends were read; one end alone would leave the other at its
  // initial 0.
  if (attribute(board, board.hScan[0], kOpMinimum, 171, 0, &low, scratch) == ZERR_OK &&
      attribute(board, board.hScan[0], kOpMaximum, 171, 0, &high, scratch) == ZERR_OK) {
    set_range(s, ZVS_wKodakPresetMode, static_cast<LONG>(low), static_cast<LONG>(high));
  }
  DWORD addressCap = 0;
  // The status is ignored on purpose of the next line: a failed read leaves addressCap at 0, which
  // counts as no image address.
  attribute(board, board.hScan[0], kOpValue, 178, 0, &addressCap, scratch);
  s.bKodakImageAddressCap = addressCap != 0;
  for (DWORD filter : {ZVS_dwfKodakImageFilter, ZVS_dwfKodakNoiseFilter}) {
    // Tested last, so the capabilities are all stored even when the open is refused. A filter
    // capability of 0x6 lacks bit 0x1 and gives -33; 0x7 passes, and so does 0, which means no
    // such filter.
    if (cap(s, filter) != 0 && (cap(s, filter) & 0x1) == 0) return kNotCapable;
  }
  return ZERR_OK;
}

// Values are stored row by row, so after a failure the session holds new values for the rows
// before it and old ones for the rest.
ZERR get_specific(ZVSession& s, Attempt& attempt) {
  const DWORD handle = s.board[0].hScan[0];
  for (const SpecificRow& row : kGetRows) {
    if (!applies(s, row.when)) continue;
    if (row.item == kImageAddressItem) {
      if (!s.bKodakImageAddressCap) continue;
      if (ZERR status = image_address(s, handle, kOpReadBlock, attempt)) return status;
      continue;
    }
    // Settings that have no capability entry are not held back here; for them the range check
    // below decides.
    if (has_cap(row.id) && cap(s, row.id) == 0) continue;
    DWORD value = 0;
    if (ZERR status = attribute(s.board[0], handle, kOpValue, row.item, 0, &value, attempt)) return status;
    // A value out of range is passed over without an error: the session keeps its former value and
    // the loop goes on.
    if (in_range(s, row.id, value)) store(s, row.id, value);
  }
  return ZERR_OK;
}

// Two passes over the handles: the bar code and patch switches and the document count reach each
// handle before the first of them gets its scanner-specific values.
ZERR set_specific(ZVSession& s, Attempt& attempt) {
  DWORD handles[2];
  const int count = open_handles(s, handles);
  const ZVBoard& board = s.board[0];
  for (int i = 0; i < count; ++i) {
    if (cap(s, ZVS_bScannerBarEnable) != 0) {
      if (ZERR status = attribute(board, handles[i], kOpSet, 182, s.bScannerBarEnable, nullptr, attempt)) {
        return status;
      }
    }
    // The patch switch goes to the first handle only, unlike the bar code switch above.
    if (i == 0 && cap(s, ZVS_bScannerPatchEnable) != 0) {
      if (ZERR status = attribute(board, handles[i], kOpSet, 183, s.bScannerPatchEnable, nullptr, attempt)) {
        return status;
      }
    }
    // Written without a capability check, so a scanner that refuses item 176 fails the whole set.
    if (ZERR status = attribute(board, handles[i], kOpSet, 176, s.dwDocumentCount, nullptr, attempt)) return status;
  }
  for (int i = 0; i < count; ++i) {
    const ZERR status =
        cap(s, ZVS_bFujitIPCEnable) != 0 ? set_fujitsu(s, handles[i], attempt) : set_group(s, handles[i], attempt);
    if (status != ZERR_OK) return status;
  }
  return ZERR_OK;
}

ZERR block_item(const ZVBoard& board, DWORD handle, WORD op, WORD item, BYTE* data, DWORD size, Attempt& attempt) {
  // Refused before any board memory is taken, so this return has nothing to release.
  if ((op != kOpSet && op != kOpReadBlock) || data == nullptr) return ZRQStatusXlate(kNoSuchAttribute, 0);
  DWORD address = 0;
  if (ZERR status = ZRQStatusXlate(acb::AcbPcbAllocMem(board.hdl, &address, size), 0)) return status;
  ZERR status = ZERR_OK;
  if (op == kOpSet) status = ZRQStatusXlate(acb::AcbDynWriteNByte(board.hdl, data, address, size), 0);
  // The value passed is the board address of the block, not its content. A set therefore has to
  // fill the memory before this call, and a read can fetch it only afterwards.
  if (status == ZERR_OK) status = attribute(board, handle, op, item, address, nullptr, attempt);
  if (status == ZERR_OK && op == kOpReadBlock) {
    status = ZRQStatusXlate(acb::AcbDynReadNByte(board.hdl, address, data, size), 0);
    if (status == ZERR_OK && (data[0] & 0x80) != 0) data[0] = 0;
  }
  // Reached on success and on failure alike once the memory is allocated. The release's own status
  // is dropped, so the caller gets that of the step that failed.
  acb::AcbPcbReleaseMem(board.hdl, address);
  return status;
}

}  // namespace zrq::scanner
