// Checked access to the run-transition lines of a bitonal image.

#include "run_image.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/status.h"
#include "runs/ree.h"

namespace imglib::enhance {
namespace {

// The count of ascending columns below the width in a stored record, or -1
// when they do not ascend or no column at or beyond the width closes them
// within the record.
long checked_count(const uint16_t* record, uint32_t width) {
  const size_t entries = record[0] / 2 - 1;
  const uint16_t* p = record + 1;
  long previous = -1;
  for (size_t i = 0; i < entries; ++i) {
    if (p[i] >= width) return static_cast<long>(i);
    if (p[i] <= previous) return -1;
    previous = p[i];
  }
  return -1;
}

}  // namespace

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
    const long count = checked_count(static_cast<const uint16_t*>(image->lines.line(y)), image->nWidth);
    if (count < 0) return ZERR_BAD_DATA;
    out.counts_[y] = static_cast<uint32_t>(count);
  }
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
  const size_t drop = index + 1 < p.size() ? 2 : 1;
  std::copy(p.begin(), p.begin() + index, record_.begin() + 1);
  std::copy(p.begin() + index + drop, p.end(), record_.begin() + 1 + index);
  return store(y, p.size() - drop);
}

ZERR RunImage::store(uint32_t y, size_t n) {
  record_[0] = static_cast<uint16_t>(2 * n + runs::kEmptyRecordBytes);
  std::fill_n(record_.data() + 1 + n, runs::kMinCopies, static_cast<uint16_t>(width()));
  if (ZERR status = image_->lines.rewrite(y, record_.data(), record_[0])) return status;
  counts_[y] = static_cast<uint32_t>(n);
  return ZERR_OK;
}

size_t first_run_ending_from(Positions p, uint32_t a, uint32_t width) {
  if (a > width) return p.size() + 1;
  // An entry at or above a is either the run's end (odd) or, when even, the
  // start of a run whose predecessor ended before a.
  const auto it = std::lower_bound(p.begin(), p.end(), a);
  return static_cast<size_t>(it - p.begin()) & ~size_t{1};
}

size_t first_run_ending_near(Positions p, uint32_t a, uint32_t width, size_t hint) {
  if (a > width) return p.size() + 1;
  const size_t n = p.size();
  hint = std::min(hint, n);
  // The first entry at or above a lies in [lo, hi]; every entry before lo is
  // below a, and the entry at hi (when hi < n) is not.
  size_t lo = hint, hi = hint;
  if (hint < n && p[hint] < a) {
    lo = hi = hint + 1;
    for (size_t step = 1; hi < n && p[hi] < a; step <<= 1) {
      lo = hi + 1;
      hi += step;
    }
    hi = std::min(hi, n);
  } else {
    for (size_t step = 1; lo > 0 && p[lo - 1] >= a; step <<= 1) {
      hi = lo - 1;
      lo = lo > step ? lo - step : 0;
    }
  }
  const auto at = std::lower_bound(p.begin() + lo, p.begin() + hi, a);
  return static_cast<size_t>(at - p.begin()) & ~size_t{1};
}

}  // namespace imglib::enhance
