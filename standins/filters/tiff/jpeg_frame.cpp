#include "jpeg_frame.h"

namespace zflt::tiff {

std::optional<JpegFrame> read_jpeg_frame(const uint8_t* bytes, size_t size) {
  if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
  JpegFrame frame;
  size_t at = 2;
  while (at + 4 <= size) {
    if (bytes[at] != 0xFF) return std::nullopt;
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      at += 2;
      continue;
    }
    const size_t length = size_t{bytes[at + 2]} << 8 | bytes[at + 3];
    if (length < 2 || at + 2 + length > size) return std::nullopt;
    const uint8_t* segment = bytes + at + 4;
    const size_t body = length - 2;
    if (marker == 0xEE && body >= 12 && segment[0] == 'A' && segment[1] == 'd' && segment[2] == 'o' &&
        segment[3] == 'b' && segment[4] == 'e') {
      frame.rgb = segment[11] == 0;
    }
    const bool start_of_frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (start_of_frame) {
      if (body < 6) return std::nullopt;
      frame.components = segment[5];
      if (frame.components < 1 || body < 6 + size_t(frame.components) * 3) return std::nullopt;
      frame.h_sampling = segment[7] >> 4;
      frame.v_sampling = segment[7] & 0x0F;
      return frame;
    }
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // scan data before any frame
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace zflt::tiff
