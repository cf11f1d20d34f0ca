// ZVDimGet: the pixel size of a paper size at a resolution, from the paper
// table, or measured by the scanner or the software source for the sizes
// and boards that measure their own.

#include "paper_sizes.h"
#include "session/session.h"
#include "session/session_roads.h"
#include "statuses.h"
#include "zcl/bits.h"
#include "zcl/units.h"
#include "zpm310.h"
#include "zrq/helpers.h"
#include "zrq/settings.h"

namespace {

// Works out a paper's pixel size in one of three ways and hands it back as two WORDs in the
// caller's order and unit. ZVDimGet checks the session, the scanner and the size, then fills a
// Pair from the paper table, the scanner's attributes or the software module's settings. Both
// measuring ways save the current settings, write the request, read the result and then write the
// settings back. Swapping for the order and converting to the unit come last and are shared by all
// three.
struct Pair {
  LONG first = 0;
  LONG second = 0;
};

// The two special sizes are compared as whole values, not as bits, so their 85 by 140 rows never
// go through from_table. Models 11 and 12 measure every size.
bool measured_by_source(const ZVSession& s, DWORD size) {
  const DWORD model = s.board[0].modelCode;
  return size == zrq::paper::kScannerLargest || size == zrq::paper::kScannerSmallest || model == 11 || model == 12;
}

// Orientation 1 keeps width first and any other value swaps the two. The index is bounded because
// a DWORD has 32 bits and the table only 27 rows.
ZERR from_table(DWORD size, LONG dpi, INT orientation, Pair* out) {
  const INT index = ZCLBitToIndex(size);
  if (size == 0 || index < 0 || index >= static_cast<INT>(zrq::paper::kSizes.size())) return ZERR_BAD_PARAM;
  const zrq::paper::PaperSize& paper = zrq::paper::kSizes[static_cast<size_t>(index)];
  // Table entries are in 1/400 inch and the division drops the fraction: 0x10 at 200 dpi gives
  // 3296 * 200 / 400 = 1648 and 4677 * 200 / 400 = 2338.
  const LONG width = paper.width * dpi / 400;
  const LONG height = paper.height * dpi / 400;
  *out = orientation == 1 ? Pair{width, height} : Pair{height, width};
  return ZERR_OK;
}

// The scanner behind the board measures the size with its attributes set to
// the request, and gets its own back afterwards.
ZERR from_scanner(ZVSession& s, DWORD resolution, DWORD size, INT orientation, Pair* out) {
  DWORD saved1 = 0, saved2 = 0, saved7 = 0;
  if (ZERR status = zrq::roads::scanner_attribute(s, 1, 1, &saved1)) return status;
  if (ZERR status = zrq::roads::scanner_attribute(s, 1, 2, &saved2)) return status;
  if (ZERR status = zrq::roads::scanner_attribute(s, 1, 7, &saved7)) return status;
  // The attribute call takes a DWORD pointer, so the orientation needs a copy of its own;
  // resolution and size are already by-value parameters.
  DWORD direction = static_cast<DWORD>(orientation);
  if (ZERR status = zrq::roads::scanner_attribute(s, 5, 1, &resolution)) return status;
  if (ZERR status = zrq::roads::scanner_attribute(s, 5, 2, &size)) return status;
  if (ZERR status = zrq::roads::scanner_attribute(s, 5, 7, &direction)) return status;
  DWORD first = 0, second = 0;
  if (ZERR status = zrq::roads::scanner_attribute(s, 1, 3, &first)) return status;
  if (ZERR status = zrq::roads::scanner_attribute(s, 1, 4, &second)) return status;
  // A saved value with its marker bit set goes back as that bit alone, so 0x104 is restored as
  // 0x100; without the bit it goes back unchanged.
  DWORD restore1 = (saved1 & 0x100) != 0 ? 0x100 : saved1;
  DWORD restore2 = (saved2 & 0x10000) != 0 ? 0x10000 : saved2;
  DWORD restore7 = (saved7 & 4) != 0 ? 4 : saved7;
  if (ZERR status = zrq::roads::scanner_attribute(s, 5, 1, &restore1)) return status;
  if (ZERR status = zrq::roads::scanner_attribute(s, 5, 2, &restore2)) return status;
  if (ZERR status = zrq::roads::scanner_attribute(s, 5, 7, &restore7)) return status;
  *out = {static_cast<LONG>(first), static_cast<LONG>(second)};
  return ZERR_OK;
}

// The buffer's address travels in the value parameter, and size must match the setting's width: 2
// bytes for setting 6, 4 for the others read here.
ZERR source_get(DWORD module, DWORD id, void* value, DWORD size) {
  return ZPM_CallProcessProc(module, ZPM_MSG_GET, id, 0, reinterpret_cast<DWORD_PTR>(value), size);
}

ZERR source_set(DWORD module, DWORD id, DWORD value, DWORD size) {
  return ZPM_CallProcessProc(module, ZPM_MSG_SET, id, 0, value, size);
}

// The software source's settings: 2 resolution code, 3 paper size, 6
// orientation; command 53 applies them and 24 and 25 give the size.
ZERR from_software(ZVSession& s, DWORD resolution, DWORD size, INT orientation, Pair* out) {
  const DWORD module = s.hSweng;
  DWORD saved2 = 0, saved3 = 0;
  WORD saved6 = 0;
  if (ZERR status = source_get(module, 2, &saved2, 4)) return status;
  if (ZERR status = source_get(module, 3, &saved3, 4)) return status;
  if (ZERR status = source_get(module, 6, &saved6, 2)) return status;
  if (ZERR status = source_set(module, 2, resolution, 4)) return status;
  if (ZERR status = source_set(module, 3, size, 4)) return status;
  if (ZERR status = source_set(module, 6, static_cast<WORD>(orientation), 2)) return status;
  // The apply has to stand between the three writes and the reads of 24 and 25, which would
  // otherwise not reflect the request.
  if (ZERR status = ZPM_CallProcessProc(module, ZPM_MSG_COMMAND, ZPM_CMD_APPLY_SCANNER, 0, 0, 0)) return status;
  if (ZERR status = source_get(module, 24, &out->first, 4)) return status;
  if (ZERR status = source_get(module, 25, &out->second, 4)) return status;
  if (ZERR status = source_set(module, 2, saved2, 4)) return status;
  if (ZERR status = source_set(module, 3, saved3, 4)) return status;
  return source_set(module, 6, saved6, 2);
}

// English is pixels * 100 / dpi, cut to a whole number: 1648 pixels at 200 dpi give 824. Metric is
// converted from that cut value, not from the pixels. The caller must have ruled out a dpi of 0.
ZERR in_unit(LONG pixels, LONG dpi, INT unit, LONG* out) {
  if (unit == 4) {
    *out = pixels;
    return ZERR_OK;
  }
  const LONG english = pixels * 100 / dpi;
  if (unit == 1) {
    *out = english;
    return ZERR_OK;
  }
  if (unit == 2) return ZCLConvertENGLISHtoMETRIC(english, out);
  return kZrqBadUnit;
}

// A failed open check becomes ZERR_NOT_CAPABLE when the first board has bDiskResv set; otherwise
// its own status is passed on.
ZERR check_scanner(const ZVSession& s) {
  ZERR status = zrq::roads::scanner_open_check(s);
  if (status != ZERR_OK && s.board[0].bDiskResv) return ZERR_NOT_CAPABLE;
  return status;
}

}  // namespace

ZRQAPI ZERR WINAPI ZVDimGet(HANDLE handle, DWORD size, DWORD resolution, INT orientation, INT order, INT unit,
                            WORD* out) {
  ZVSession* s = ZVSessionResolve(handle);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  if (ZERR status = check_scanner(*s)) return status;
  if (out == nullptr) return ZERR_BAD_POINTER;
  DWORD sizes = 0;
  if (ZERR status = ZVGetCap(handle, ZVS_srGet_modes_size, &sizes, sizeof sizes)) return status;
  // Every bit of size must be in the capability and at least one must be set: with 0x90 offered,
  // 0x10 passes, while 0 and 0x11 are refused.
  if ((size & sizes) == 0 || (size & ~sizes) != 0) return ZERR_NOT_CAPABLE;
  // The table and the unit conversion need the number; the scanner and the software source get the
  // resolution code as it came. Refusing 0 here also protects the division in in_unit.
  const LONG dpi = ZRQAcbDpiToInt(resolution);
  if (dpi == 0) return ZERR_BAD_PARAM;
  Pair pair;
  ZERR status = !measured_by_source(*s, size) ? from_table(size, dpi, orientation, &pair)
                : s->bHardware                ? from_scanner(*s, resolution, size, orientation, &pair)
                                              : from_software(*s, resolution, size, orientation, &pair);
  if (status != ZERR_OK) return status;
  // Orders 2 and 8 exchange the pair, so 1648 by 2338 becomes 2338 by 1648; 1 and 4 leave it
  // alone.
  if (order == 2 || order == 8) {
    pair = {pair.second, pair.first};
  } else if (order != 1 && order != 4) {
    return ZERR_BAD_PARAM;
  }
  // Both values are converted before either is stored, so a bad unit leaves the caller's two WORDs
  // untouched.
  LONG first = 0, second = 0;
  if ((status = in_unit(pair.first, dpi, unit, &first)) != ZERR_OK) return status;
  if ((status = in_unit(pair.second, dpi, unit, &second)) != ZERR_OK) return status;
  out[0] = static_cast<WORD>(first);
  out[1] = static_cast<WORD>(second);
  return ZERR_OK;
}
