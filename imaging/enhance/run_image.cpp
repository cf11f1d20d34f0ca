// Checked access to the run-transition lines of a bitonal image.

#include "run_image.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/status.h"
#include "runs/ree.h"
#include "runs/run_search.h"

namespace imglib::enhance {

// Checks and converts an image's lines once, then edits them as whole records. Both edits build
// the new positions in record_ from entry 1 on, and store closes and writes them. Open must
// succeed first, since it sizes record_ and fills the counts that line() relies on.
ZERR RunImage::open(HIPLIMAGE handle, RunImage& out) {
  ZERR status = ZERR_OK;
  IPLImage* image = DerefImageHandle(handle, &status);
  if (image == nullptr) return status;
  if (image->uBitsPerSample != 1) return kBadBits;
  if (image->uSamplesPerPixel != 1) return kBadSamples;
  if (!image->lines.exists()) return ZERR_NOT_FOUND;
  if (image->lines.stored() < image->nHeight) return kBadPosition;
  if (ZERR s = convert_image(*image, ZGCOMPREE)) return s;
  try {
    out.counts_.resize(image->nHeight);
    out.record_.resize(runs::work_line_bytes(image->nWidth) / 2);
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
  for (uint32_t y = 0; y < image->nHeight; ++y) {
    const long count = runs::checked_count(static_cast<const uint16_t*>(image->lines.line(y)), image->nWidth);
    if (count < 0) return ZERR_BAD_DATA;
    out.counts_[y] = static_cast<uint32_t>(count);
  }
  // Set only after every line has passed, so a failed open never attaches the new image.
  out.image_ = image;
  return ZERR_OK;
}

ZERR RunImage::write(uint32_t y, Positions positions) {
  std::memmove(record_.data() + 1, positions.data(), positions.size() * 2);
  return store(y, positions.size());
}

ZERR RunImage::erase_run(uint32_t y, size_t index) {
  // The run's pair goes, or its start only when it is open (the line then
  // ends where the run began).
  const Positions p = line(y);
  // With positions 3, 7, 20, index 0 drops two entries and leaves 20; index 2 is open, drops one
  // and leaves 3, 7.
  const size_t drop = index + 1 < p.size() ? 2 : 1;
  std::copy(p.begin(), p.begin() + index, record_.begin() + 1);
  std::copy(p.begin() + index + drop, p.end(), record_.begin() + 1 + index);
  return store(y, p.size() - drop);
}

ZERR RunImage::store(uint32_t y, size_t n) {
  // Entry 0 holds the record's length in bytes, which rewrite also takes as its size.
  record_[0] = static_cast<uint16_t>(2 * n + runs::kEmptyRecordBytes);
  std::fill_n(record_.data() + 1 + n, runs::kMinCopies, static_cast<uint16_t>(width()));
  if (ZERR status = image_->lines.rewrite(y, record_.data(), record_[0])) return status;
  // Updated only after the rewrite succeeds, so a failure leaves the old count.
  counts_[y] = static_cast<uint32_t>(n);
  return ZERR_OK;
}

}  // namespace imglib::enhance
