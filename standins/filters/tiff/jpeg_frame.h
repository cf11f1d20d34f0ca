#pragma once
// What a TIFF directory must say about a JPEG stream it holds: the number
// of components, the sampling of the first one and whether the stream keeps
// red, green and blue untransformed.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zflt::tiff {

struct JpegFrame {
  int components = 0;
  int h_sampling = 1;
  int v_sampling = 1;
  bool rgb = false;  // an Adobe marker says the components are not transformed
};

// Reads the frame header of the stream that starts at `bytes`; nullopt when
// none comes within `size` bytes.
std::optional<JpegFrame> read_jpeg_frame(const uint8_t* bytes, size_t size);

}  // namespace zflt::tiff
