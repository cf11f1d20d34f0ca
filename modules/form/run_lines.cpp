// Reading a page's run-transition lines.

#include "run_lines.h"

#include "ipl/formats.h"
#include "ipl/image.h"
#include "runs/run_search.h"

namespace frm {
namespace {

// Opens a run-coded page for reading in place. run_lines_of collects the image's properties
// through a helper that skips further reads after the first failure, checks them and keeps the
// address of the line table, while line() validates one record at each call, so the image must
// outlive the RunLines.
DWORD property(HIPLIMAGE image, DWORD id, ZERR& status) {
  DWORD value = 0;
  if (status == ZERR_OK) status = IPLImageGet(image, id, 0, &value, sizeof value);
  return value;
}

}  // namespace

ZERR RunLines::line(uint32_t y, std::span<const uint16_t>& out) const {
  // The word ahead of the positions is skipped with table[y] + 1. y is not checked here and must
  // be below height.
  const long count = imglib::runs::checked_count(table[y], width);
  if (count < 0) return ZERR_BAD_DATA;
  out = {table[y] + 1, static_cast<size_t>(count)};
  return ZERR_OK;
}

ZERR run_lines_of(HIPLIMAGE image, RunLines& out) {
  ZERR status = ZERR_OK;
  const DWORD bits = property(image, IPLI_uBitsPerSample, status);
  const DWORD samples = property(image, IPLI_uSamplesPerPixel, status);
  const DWORD format = property(image, IPLI_dwCmpFmt, status);
  out.width = property(image, IPLI_nWidth, status);
  out.height = property(image, IPLI_nHeight, status);
  if (status != ZERR_OK) return status;
  if (bits != 1) return ZERR_BAD_BITS;
  if (samples != 1) return ZERR_BAD_SAMPLES;
  if (format != ZGCOMPREE) return ZERR_UNSUPPORTED_FORMAT;
  void* address = nullptr;
  // An image of height 0 is accepted with a null table.
  if (out.height > 0) {
    if (ZERR s = IPLImageGet(image, IPLI_LineTable, 0, &address, sizeof address)) return s;
    if (address == nullptr) return ZERR_BAD_HANDLE;
  }
  out.table = static_cast<const uint16_t* const*>(address);
  return ZERR_OK;
}

uint32_t first_run_from(std::span<const uint16_t> positions, uint32_t e, uint32_t width) {
  const size_t i = imglib::runs::first_run_ending_from(positions, e, width);
  return i < positions.size() ? positions[i] : width;
}

}  // namespace frm
