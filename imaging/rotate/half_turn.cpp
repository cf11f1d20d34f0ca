// The half turn in place: every line mirrored and the order of the lines
// reversed. Rows of fixed size are turned in one pass that takes them in
// pairs from both ends; run-transition lines are rebuilt.

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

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

// Bits of a word in reverse order.
inline uint64_t reverse_bits(uint64_t v) {
  v = ((v >> 1) & 0x5555555555555555u) | ((v & 0x5555555555555555u) << 1);
  v = ((v >> 2) & 0x3333333333333333u) | ((v & 0x3333333333333333u) << 2);
  v = ((v >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((v & 0x0F0F0F0F0F0F0F0Fu) << 4);
  return __builtin_bswap64(v);
}

// Mirrors raw bitonal lines of `pitch` bytes and `width` pixels, 64 pixels
// a word: the words of the line in pixel order (first pixel in the top bit)
// taken from the end and their bits reversed put pixel x at 64n - 1 - x;
// shifting by the padding puts it at width - 1 - x, and the padding stays 0.
class BitMirror {
 public:
  BitMirror(size_t pitch, uint32_t width)
      : pitch_(pitch), words_((pitch + 7) / 8), shift_(unsigned(words_ * 64 - width)), in_(words_ + 1), out_(words_) {}

  void operator()(const uint8_t* in, uint8_t* out) {
    in_[words_ - 1] = 0;
    std::memcpy(in_.data(), in, pitch_);
    for (size_t k = 0; k < words_; ++k) in_[k] = reverse_bits(__builtin_bswap64(in_[k]));
    in_[words_] = 0;
    // Output word k is reversed input word n - 1 - k, shifted by the padding.
    for (size_t k = 0; k < words_; ++k) {
      const uint64_t here = in_[words_ - 1 - k];
      const uint64_t next = k + 1 < words_ ? in_[words_ - 2 - k] : 0;
      const uint64_t v = shift_ == 0 ? here : (here << shift_) | (next >> (64 - shift_));
      out_[k] = __builtin_bswap64(v);
    }
    std::memcpy(out, out_.data(), pitch_);
  }

 private:
  size_t pitch_, words_;
  unsigned shift_;
  std::vector<uint64_t> in_, out_;
};

template <size_t Bytes>
void mirror_pixels(const uint8_t* in, uint8_t* out, uint32_t width) {
  if constexpr (Bytes == 1) {
    std::reverse_copy(in, in + width, out);
  } else {
    for (uint32_t x = 0; x < width; ++x) std::memcpy(out + size_t{width - 1 - x} * Bytes, in + size_t{x} * Bytes, Bytes);
  }
}

// Rows of fixed size: lines i and H - 1 - i swap their mirrored contents
// through the work line.
template <class Mirror>
void half_turn_rows(IPLImage& image, Mirror mirror) {
  const size_t pitch = image.nPitch;
  auto* spare = reinterpret_cast<uint8_t*>(image.lines.line_work());
  auto row = [&](DWORD y) { return static_cast<uint8_t*>(image.lines.line(y)); };
  const DWORD height = image.nHeight;
  for (DWORD top = 0, bottom = height - 1; top <= bottom && bottom < height; ++top, --bottom) {
    mirror(row(top), spare);
    if (top != bottom) mirror(row(bottom), row(top));
    std::memcpy(row(bottom), spare, pitch);
  }
}

void half_turn_rows(IPLImage& image) {
  const uint32_t width = image.nWidth;
  if (image.uBitsPerSample == 1) {
    half_turn_rows(image, BitMirror(image.nPitch, width));
  } else if (image.uSamplesPerPixel == 3) {
    half_turn_rows(image, [width](const uint8_t* in, uint8_t* out) { mirror_pixels<3>(in, out, width); });
  } else {
    half_turn_rows(image, [width](const uint8_t* in, uint8_t* out) { mirror_pixels<1>(in, out, width); });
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
