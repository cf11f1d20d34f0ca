// The half turn in place: every line mirrored and the order of the lines
// reversed. Rows of fixed size are turned in one pass that takes them in
// pairs from both ends; run-transition lines are rebuilt.

#include <algorithm>
#include <cstring>
#include <span>

#include "bit_reverse.h"
#include "rotate/rotate.h"
#include "runs/line_positions.h"

namespace imglib::rotate {
namespace {

// A run-transition line mirrored into `out` in its shortest form: positions
// p become W - p in reverse order (a run from 0 loses its position, a run to
// the edge gains one at 0), then four copies of the width. Returns the
// record's byte length.
size_t mirror_record(const void* line, uint32_t width, uint16_t* out) {
  const auto positions = runs::line_positions(line, width);
  uint16_t* at = out + 1;
  const size_t count = positions.size();
  if (count % 2 == 1) *at++ = 0;  // the run to the right edge now starts at 0
  for (size_t k = count; k-- > 0;) {
    const auto mirrored = static_cast<uint16_t>(width - positions[k]);
    if (mirrored < width) *at++ = mirrored;  // a run from 0 now ends at the edge
  }
  for (size_t copy = 0; copy < runs::kMinCopies; ++copy) *at++ = static_cast<uint16_t>(width);
  const size_t bytes = static_cast<size_t>(at - out) * 2;
  out[0] = static_cast<uint16_t>(bytes);
  return bytes;
}

// Mirrors a raw bitonal line of `pitch` bytes and `width` pixels: the bytes
// reversed and turned over give pixel x at 8 x pitch - 1 - x; shifting by the
// padding puts it at width - 1 - x, and the padding stays 0.
void mirror_bits(const uint8_t* in, uint8_t* out, size_t pitch, uint32_t width) {
  const size_t pad = pitch * 8 - width;
  const size_t skip = pad / 8;
  const unsigned shift = pad % 8;
  auto reversed = [&](size_t m) -> unsigned { return m < pitch ? kBitReversedBytes[in[pitch - 1 - m]] : 0u; };
  for (size_t k = 0; k < pitch; ++k) {
    const unsigned high = reversed(k + skip) << shift;
    const unsigned low = shift != 0 ? reversed(k + skip + 1) >> (8 - shift) : 0u;
    out[k] = static_cast<uint8_t>(high | low);
  }
}

template <size_t Bytes>
void mirror_pixels(const uint8_t* in, uint8_t* out, uint32_t width) {
  if constexpr (Bytes == 1) {
    std::reverse_copy(in, in + width, out);
  } else {
    for (uint32_t x = 0; x < width; ++x) std::memcpy(out + size_t{width - 1 - x} * Bytes, in + size_t{x} * Bytes, Bytes);
  }
}

using Mirror = void (*)(const uint8_t* in, uint8_t* out, const IPLImage& image);

Mirror mirror_for(const IPLImage& image) {
  if (image.uBitsPerSample == 1) {
    return [](const uint8_t* in, uint8_t* out, const IPLImage& im) { mirror_bits(in, out, im.nPitch, im.nWidth); };
  }
  if (image.uSamplesPerPixel == 3) {
    return [](const uint8_t* in, uint8_t* out, const IPLImage& im) { mirror_pixels<3>(in, out, im.nWidth); };
  }
  return [](const uint8_t* in, uint8_t* out, const IPLImage& im) { mirror_pixels<1>(in, out, im.nWidth); };
}

// Raw lines and bitmap rows: lines i and H - 1 - i swap their mirrored
// contents through the work line.
void half_turn_rows(IPLImage& image) {
  const Mirror mirror = mirror_for(image);
  const size_t pitch = image.nPitch;
  auto* spare = reinterpret_cast<uint8_t*>(image.lines.line_work());
  auto row = [&](DWORD y) { return static_cast<uint8_t*>(image.lines.line(y)); };
  const DWORD height = image.nHeight;
  for (DWORD top = 0, bottom = height - 1; top <= bottom && bottom < height; ++top, --bottom) {
    mirror(row(top), spare, image);
    if (top != bottom) mirror(row(bottom), row(top), image);
    std::memcpy(row(bottom), spare, pitch);
  }
}

// Run-transition lines: the mirrored records are stored, last line first,
// into new storage that takes the place of the old once all are made.
ZERR half_turn_runs(IPLImage& image) {
  ImageLines lines;
  if (ZERR status = ImageLines::make(image.shape(ZGCOMPREE), lines)) return status;
  uint16_t* work = lines.ree_work(0);
  for (DWORD k = image.nHeight; k-- > 0;) {
    const size_t bytes = mirror_record(image.lines.line(k), image.nWidth, work);
    if (!lines.record_fits(bytes)) return ZERR_BAD_DATA;
    if (ZERR status = lines.append(reinterpret_cast<const std::byte*>(work), bytes)) return status;
  }
  if (ZERR status = lines.finish()) return status;
  image.lines = std::move(lines);
  return ZERR_OK;
}

}  // namespace

ZERR half_turn(IPLImage& image) {
  if (!image.lines.exists()) return ZERR_NOT_FOUND;
  // Lines never stored are white: they are stored now, so every line has
  // its place to turn into.
  if (image.lines.format() != ZGCOMPPACKDIB && !image.lines.complete()) {
    if (ZERR status = image.lines.finish()) return status;
  }
  if (image.lines.format() == ZGCOMPREE) return half_turn_runs(image);
  half_turn_rows(image);
  return ZERR_OK;
}

}  // namespace imglib::rotate
