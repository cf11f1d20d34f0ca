// Loading a page's lines, checked, and writing them back.

#include "page.h"

#include <algorithm>
#include <new>

#include "ipl/formats.h"
#include "ipl/image.h"
#include "runs/run_search.h"

namespace bdr {
namespace {

// Copies of the width written after a line's positions; the first doubles as the end of a run that
// reaches the right edge.
constexpr size_t kCopies = 4;

// After a failure further reads are skipped and give 0, so a caller can chain them and test the
// status once at the end.
DWORD property(HIPLIMAGE image, DWORD id, ZERR& status) {
  DWORD value = 0;
  if (status == ZERR_OK) status = IPLImageGet(image, id, 0, &value, sizeof value);
  return value;
}

ZERR set(HIPLIMAGE image, DWORD id, DWORD value) { return IPLImageSet(image, id, 0, value, sizeof value); }

// The stored records of an image, through its line table.
ZERR line_table(HIPLIMAGE image, const uint16_t* const** table) {
  void* address = nullptr;
  if (ZERR status = IPLImageGet(image, IPLI_LineTable, 0, &address, sizeof address)) return status;
  *table = static_cast<const uint16_t* const*>(address);
  return ZERR_OK;
}

}  // namespace

// Closes the gap within this line only: first_ and the runs of later lines stay where they are,
// and the places freed at the line's end go unused. `at + n` must not pass the line's size.
void Page::erase(uint32_t y, size_t at, size_t n) {
  Line l = line(y);
  std::copy(l.begin() + static_cast<std::ptrdiff_t>(at + n), l.end(), l.begin() + static_cast<std::ptrdiff_t>(at));
  count_[y] -= static_cast<uint32_t>(n);
}

// The other runs keep their order, and first_ needs no change because the line only gets shorter
// at its end.
void Page::remove_empty_runs(uint32_t y) {
  Line l = line(y);
  const auto kept = std::remove_if(l.begin(), l.end(), [](Run r) { return r.start == r.end; });
  count_[y] = static_cast<uint32_t>(kept - l.begin());
}

// The tables get their full size here while height_ starts at 0; add_record() and add_pairs() then
// append one line each and refuse lines beyond that size.
ZERR Page::begin(uint32_t width, uint32_t height) {
  width_ = width;
  height_ = 0;
  try {
    runs_.clear();
    first_.assign(height, 0);
    count_.assign(height, 0);
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
  return ZERR_OK;
}

// Nothing is checked here: the records must have passed checked_count(), and `total` must be the
// sum of (count + 1) / 2 over the lines, as the runs are written without a bound.
ZERR Page::fill(const uint16_t* const* records, std::span<const uint32_t> counts, size_t total) {
  if (ZERR status = begin(width_, static_cast<uint32_t>(counts.size()))) return status;
  try {
    runs_.resize(total);
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
  Run* r = runs_.data();
  for (size_t y = 0; y < counts.size(); ++y) {
    const uint16_t* p = records[y] + 1;
    const uint32_t n = counts[y];
    first_[y] = static_cast<uint32_t>(r - runs_.data());
    count_[y] = (n + 1) / 2;
    // With width 100, the positions 10, 20, 90 become the runs 10 to 20 and 90 to 100.
    for (uint32_t i = 0; i + 1 < n; i += 2) *r++ = {p[i], p[i + 1]};
    // An odd count leaves the last run open to the right edge.
    if (n % 2 != 0) *r++ = {p[n - 1], static_cast<uint16_t>(width_)};
  }
  height_ = static_cast<uint32_t>(counts.size());
  return ZERR_OK;
}

ZERR Page::add_record(const uint16_t* record, size_t words) {
  // The length word counts bytes and `words` 16-bit units, hence the halving; a record claiming
  // more than the caller holds is refused before checked_count() gets it.
  if (height_ >= first_.size() || words == 0 || record[0] / 2 > words) return ZERR_BAD_DATA;
  const long count = imglib::runs::checked_count(record, width_);
  if (count < 0) return ZERR_BAD_DATA;
  const uint16_t* p = record + 1;
  const size_t n = (static_cast<size_t>(count) + 1) / 2;
  try {
    first_[height_] = static_cast<uint32_t>(runs_.size());
    for (size_t i = 0; i < n; ++i) {
      const size_t e = 2 * i + 1;
      // An odd count leaves the last run open to the right edge.
      runs_.push_back({p[2 * i], e < static_cast<size_t>(count) ? p[e] : static_cast<uint16_t>(width_)});
    }
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
  // The line joins the page only here, so a failure above leaves height_ as it was.
  count_[height_++] = static_cast<uint32_t>(n);
  return ZERR_OK;
}

// Only room is set aside: a low estimate costs a later reallocation, not a failure of its own.
ZERR Page::reserve_runs(size_t runs) {
  try {
    runs_.reserve(runs);
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
  return ZERR_OK;
}

// Positions are starts and ends by turns, with the end of a run to the right edge written out,
// unlike in a record. Their order and range are not checked, and an odd last one is dropped.
ZERR Page::add_pairs(const uint16_t* positions, size_t count) {
  if (height_ >= first_.size()) return ZERR_BAD_DATA;
  const size_t at = runs_.size();
  try {
    runs_.resize(at + count / 2);
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
  // An empty line may come with a null pointer, which memcpy must not get even for zero bytes.
  if (count >= 2) std::memcpy(runs_.data() + at, positions, count / 2 * sizeof(Run));
  first_[height_] = static_cast<uint32_t>(at);
  count_[height_++] = static_cast<uint32_t>(count / 2);
  return ZERR_OK;
}

// Gives the length word record() would write without building the record. store() relies on the
// two agreeing, so a change to one must go into the other.
size_t Page::record_bytes(uint32_t y) const {
  // As record() counts its positions.
  size_t n = 0;
  uint32_t last = 0;
  for (const Run r : line(y)) {
    if (r.start >= r.end) continue;
    // `last` plays the part of p[n - 1] in record(): runs 10 to 20 and 20 to 30 count as one, with
    // 2 positions and 14 bytes.
    if (n > 0 && r.start <= last) {
      last = std::max<uint32_t>(last, r.end);
      continue;
    }
    n += 2;
    last = r.end;
  }
  if (n > 0 && last >= width_) --n;
  return (1 + n + kCopies) * 2;
}

// The span points into `out`, so it holds only until the next call with the same vector.
std::span<const uint16_t> Page::record(uint32_t y, std::vector<uint16_t>& out) const {
  const ConstLine l = line(y);
  out.resize(1 + 2 * l.size() + kCopies);
  uint16_t* p = out.data() + 1;
  size_t n = 0;
  for (const Run r : l) {
    if (r.start >= r.end) continue;
    if (n > 0 && r.start <= p[n - 1]) {
      // The larger end is kept, as a run lying inside the one before must not shorten it.
      p[n - 1] = std::max(p[n - 1], r.end);
      continue;
    }
    p[n++] = r.start;
    p[n++] = r.end;
  }
  // A run reaching the edge ends in the first copy of the width.
  if (n > 0 && p[n - 1] >= width_) --n;
  std::fill_n(p + n, kCopies, static_cast<uint16_t>(width_));
  // In bytes, this word included: at width 100 the runs 10 to 20 and 90 to 100 give 3 positions
  // and a length of 16.
  out[0] = static_cast<uint16_t>((1 + n + kCopies) * 2);
  return {out.data(), 1 + n + kCopies};
}

ZERR shape_of(HIPLIMAGE image, ImageShape& out) {
  ZERR status = ZERR_OK;
  out.width = property(image, IPLI_nWidth, status);
  out.height = property(image, IPLI_nHeight, status);
  out.bits = property(image, IPLI_uBitsPerSample, status);
  out.samples = property(image, IPLI_uSamplesPerPixel, status);
  out.hdpi = property(image, IPLI_nHDpi, status);
  out.vdpi = property(image, IPLI_nVDpi, status);
  return status;
}

ZERR load(HIPLIMAGE image, Page& out) {
  ImageShape shape;
  if (ZERR status = shape_of(image, shape)) return status;
  out.width_for(shape.width);
  // Tested before the conversion, so an image refused here keeps its format.
  if (shape.bits != 1) return ZERR_BAD_BITS;
  if (shape.samples != 1) return ZERR_BAD_SAMPLES;
  if (ZERR status = IPLImageConvert(image, ZGCOMPREE)) return status;
  const uint16_t* const* table = nullptr;
  if (ZERR status = line_table(image, &table)) return status;
  // Every record is checked before any is used; the runs go into one block.
  std::vector<uint32_t> counts;
  try {
    counts.resize(shape.height);
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
  size_t total = 0;
  for (uint32_t y = 0; y < shape.height; ++y) {
    const long count = imglib::runs::checked_count(table[y], shape.width);
    if (count < 0) return ZERR_BAD_DATA;
    counts[y] = static_cast<uint32_t>(count);
    // Rounded up, as an odd count ends in a run without a stored end.
    total += (counts[y] + 1) / 2;
  }
  return out.fill(table, counts, total);
}

// The page must not have more lines than the image, whose line table is indexed by the page's
// lines.
ZERR store(const Page& page, HIPLIMAGE image) {
  const uint16_t* const* table = nullptr;
  if (ZERR status = line_table(image, &table)) return status;
  // Each line goes over its own record when every line fits there: a page
  // is written whole or not at all.
  bool fits = true;
  // The room for a line is its present record's length word. Writing in place replaces that word
  // too, so a shortened line leaves less room for a later store().
  for (uint32_t y = 0; y < page.height() && fits; ++y) fits = page.record_bytes(y) <= table[y][0];
  if (fits) {
    std::vector<uint16_t> record;
    for (uint32_t y = 0; y < page.height(); ++y) {
      const auto r = page.record(y, record);
      // The line table hands out the library's own line memory.
      std::copy(r.begin(), r.end(), const_cast<uint16_t*>(table[y]));
    }
    return ZERR_OK;
  }
  ImageShape shape;
  if (ZERR status = shape_of(image, shape)) return status;
  HIPLIMAGE fresh = 0;
  if (ZERR status = make_image(page, shape.hdpi, shape.vdpi, &fresh)) return status;
  const ZERR status = IPLImageReplace(image, fresh);
  if (status != ZERR_OK) IPLImageClose(fresh);  // not taken over
  return status;
}

// The image comes without its lines, which the caller still has to store. A failure at any step
// closes it and leaves `out` at 0.
ZERR new_image(uint32_t width, uint32_t height, DWORD hdpi, DWORD vdpi, HIPLIMAGE* out) {
  *out = 0;
  HIPLIMAGE image = 0;
  if (ZERR status = IPLImageOpen(&image)) return status;
  ZERR status = set(image, IPLI_dwCmpFmt, ZGCOMPREE);
  const std::pair<DWORD, DWORD> properties[] = {
      {IPLI_nWidth, width},       {IPLI_nHeight, height}, {IPLI_uBitsPerSample, 1},
      {IPLI_uSamplesPerPixel, 1}, {IPLI_nHDpi, hdpi},     {IPLI_nVDpi, vdpi},
  };
  for (auto [id, value] : properties) {
    if (status == ZERR_OK) status = set(image, id, value);
  }
  if (status == ZERR_OK) status = IPLImageAllocate(image, 0);
  if (status != ZERR_OK) {
    IPLImageClose(image);
    return status;
  }
  *out = image;
  return ZERR_OK;
}

ZERR make_image(const Page& page, DWORD hdpi, DWORD vdpi, HIPLIMAGE* out) {
  HIPLIMAGE image = 0;
  if (ZERR status = new_image(page.width(), page.height(), hdpi, vdpi, &image)) return status;
  ZERR status = ZERR_OK;
  std::vector<uint16_t> record;
  for (uint32_t y = 0; y < page.height() && status == ZERR_OK; ++y) {
    const auto r = page.record(y, record);
    // The flag goes with the last line alone, so a page of height 0 stores nothing and never sends
    // it.
    const DWORD last = y + 1 == page.height() ? DWORD{IPL_STORE_LAST} : 0;
    status = IPLImageDataStore(image, r.data(), r[0], 1, last);
  }
  if (status != ZERR_OK) {
    IPLImageClose(image);
    return status;
  }
  *out = image;
  return ZERR_OK;
}

}  // namespace bdr
