// IPLImageClip: a part of an image as a new image.

#include <cstring>
#include <new>
#include <vector>

#include "core/image_object.h"
#include "core/status.h"
#include "enhance/run_builder.h"
#include "enhance/run_image.h"
#include "ipl/process.h"
#include "win/time.h"

namespace imglib::process {
namespace {

using enhance::Positions;

// Copies a rectangle of one image into another that has no lines yet. The rectangle is first
// brought onto the source, in the caller's own structure; then bitonal images are cut as run
// positions and others as bytes. Either way the destination gets its size, resolution and format
// before its first line, lines are stored one by one from the top, and a closing store call with
// no lines marks the end. A failure on the way returns at once and leaves the destination partly
// set up.
ZERR shape_destination(HIPLIMAGE d, const IPLImage& s, const IPLClipRect& r, DWORD format) {
  const std::pair<DWORD, DWORD> properties[] = {
      {IPLI_uBitsPerSample, s.uBitsPerSample}, {IPLI_uSamplesPerPixel, s.uSamplesPerPixel},
      {IPLI_nWidth, DWORD(r.width)},           {IPLI_nHeight, DWORD(r.height)},
      {IPLI_nHDpi, s.nHDpi},                   {IPLI_nVDpi, s.nVDpi},
      {IPLI_dwCmpFmt, format},
  };
  for (auto [id, value] : properties) {
    if (ZERR status = IPLImageSet(d, id, 0, value, sizeof value)) return status;
  }
  return ZERR_OK;
}

// A bitonal line cut to [left, left + width) and moved to column 0.
Positions clip_line(Positions p, uint32_t source_width, const IPLClipRect& r, std::vector<uint16_t>& out) {
  enhance::RunBuilder b;
  b.start(uint32_t(r.width), out);
  const uint32_t left = uint32_t(r.left);
  // Runs that end at or before the left edge are skipped, which keeps the subtraction of left from
  // a run's end above 0. With left = 100 and width = 50, a run from 90 to 120 becomes 0 to 20, and
  // one starting at 150 ends the loop.
  for (size_t i = enhance::first_run_ending_from(p, left + 1, source_width); i < p.size(); i += 2) {
    const uint32_t s = p[i];
    if (s >= left + uint32_t(r.width)) break;
    b.add(s > left ? s - left : 0, enhance::run_end(p, i, source_width) - left);
  }
  return b.finish();
}

ZERR clip_bitonal(HIPLIMAGE source, HIPLIMAGE destination, const IPLClipRect& r) {
  enhance::RunImage image;
  if (ZERR status = enhance::RunImage::open(source, image)) return status;
  if (ZERR status = shape_destination(destination, image.image(), r, ZGCOMPREE)) return status;
  std::vector<uint16_t> positions, record;
  try {
    positions.reserve(size_t(r.width) + 2);
    // Room for the length word, up to width + 2 positions and the four closing words.
    record.resize(size_t(r.width) + 2 + 5);
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
  for (LONG y = r.top; y < r.top + r.height; ++y) {
    const Positions p = clip_line(image.line(uint32_t(y)), image.width(), r, positions);
    // The record's length in bytes, this word included: 4 positions make 1 + 4 + 4 = 9 words, and
    // 2 x 4 + 10 = 18.
    record[0] = static_cast<uint16_t>(2 * p.size() + 10);
    std::copy(p.begin(), p.end(), record.begin() + 1);
    std::fill_n(record.begin() + 1 + p.size(), 4, static_cast<uint16_t>(r.width));
    if (ZERR status = IPLImageDataStore(destination, record.data(), 0, 1, 0)) return status;
  }
  return ZERR_OK;
}

ZERR clip_bytes(HIPLIMAGE source, HIPLIMAGE destination, const IPLImage& s, const IPLClipRect& r) {
  if (ZERR status = shape_destination(destination, s, r, ZGCOMPRAW)) return status;
  DWORD pitch = 0;
  // Read only after the destination has its width and format, since the line buffer must have the
  // pitch that goes with them.
  if (ZERR status = IPLImageGet(destination, IPLI_nPitch, 0, &pitch, sizeof pitch)) return status;
  const size_t pixel = s.uSamplesPerPixel;
  std::vector<uint8_t> line;
  try {
    line.resize(pitch);
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
  (void)source;
  for (LONG y = r.top; y < r.top + r.height; ++y) {
    const auto* from = static_cast<const uint8_t*>(s.lines.line(size_t(y)));
    // Offsets count one byte a sample: with left = 10, width = 100 and 3 samples, 300 bytes are
    // copied from byte 30 on. Any bytes up to the pitch stay 0 from the resize.
    std::memcpy(line.data(), from + size_t(r.left) * pixel, size_t(r.width) * pixel);
    if (ZERR status = IPLImageDataStore(destination, line.data(), pitch, 1, 0)) return status;
  }
  return ZERR_OK;
}

}  // namespace

ZERR clip_image(HIPLIMAGE source, HIPLIMAGE destination, IPLClipRect& r) {
  ZERR status = ZERR_OK;
  IPLImage* s = DerefImageHandle(source, &status);
  if (s == nullptr) return status;
  const IPLImage* d = DerefImageHandle(destination, &status);
  if (d == nullptr) return status;
  if (!s->lines.exists()) return ZERR_NOT_FOUND;
  if (d->lines.exists()) return ZERR_EXISTS;
  if (s->nWidth == 0 || s->nHeight == 0) return ZERR_BAD_PARAM;
  // The cut loops rely on this to stay inside the source. On an image 1000 wide, left = 900 with
  // width = 200 is cut to 100, and a width of 0 also ends up as 100.
  IPLClipAdjust(&r, LONG(s->nWidth), LONG(s->nHeight));
  if (s->uBitsPerSample == 1) {
    status = clip_bitonal(source, destination, r);
  } else {
    // The byte path indexes the source lines directly, so all of them must be stored, and
    // run-transition lines are refused because they hold no pixel bytes.
    if (s->lines.stored() < s->nHeight) return kBadPosition;
    if (s->lines.format() == ZGCOMPREE) return kBadBits;
    status = clip_bytes(source, destination, *s, r);
  }
  if (status != ZERR_OK) return status;
  return IPLImageDataStore(destination, nullptr, 0, 0, IPL_STORE_LAST);
}

}  // namespace imglib::process

// On return rect holds the rectangle really used, if the images passed the checks. The time is
// written on failure too, except for a null rect, and the unsigned difference stays right when the
// timer wraps.
ZEXPORT ZERR WINAPI IPLImageClip(HIPLIMAGE source, HIPLIMAGE destination, IPLClipRect* rect, DWORD* milliseconds) {
  const DWORD start = timeGetTime();
  if (rect == nullptr) return ZERR_BAD_POINTER;
  const ZERR status = imglib::process::clip_image(source, destination, *rect);
  if (milliseconds != nullptr) *milliseconds = timeGetTime() - start;
  return status;
}
