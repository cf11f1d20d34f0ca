// The exported entry points of the run-transition line primitives.

#include <algorithm>

#include "ipl/runs.h"
#include "runs/ree.h"

using namespace imglib::runs;

ZEXPORT ZERR WINAPI IPLRAWToRLE(const BYTE* raw, WORD* positions, DWORD width, WORD* record) {
  if (raw == nullptr || positions == nullptr || record == nullptr) return ZERR_BAD_POINTER;
  if (width > kMaxWidth) return ZERR_BAD_PARAM;
  return encode_line({raw, raw_bytes(width)}, width, {positions, encoded_entries(width)}, *record);
}

ZEXPORT ZERR WINAPI IPLREEToRAW(BYTE* raw, const WORD* positions, DWORD width) {
  if (raw == nullptr || positions == nullptr) return ZERR_BAD_POINTER;
  if (width > kMaxWidth) return ZERR_BAD_PARAM;
  return expand({positions, reader_entries(width)}, width, {raw, raw_bytes(width)});
}

ZEXPORT WORD* WINAPI IPLRLEGetLastRun(WORD* record, DWORD width) {
  if (record == nullptr) return nullptr;
  // No well-formed line needs more entries than a reader of its width; the
  // copies after them are all alike, so the search may start there.
  const size_t words = record[0] / 2;
  const size_t entries = std::min(words > 0 ? words - 1 : 0, reader_entries(width));
  const auto index = last_run({record + 1, entries}, width);
  return index ? record + 1 + *index : nullptr;
}

ZEXPORT ZERR WINAPI IPLRLEValidate(const WORD*, DWORD) { return ZERR_OK; }
