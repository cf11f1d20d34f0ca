#pragma once
// What a TIFF directory must say about a JPEG stream it holds, and what a
// reader must know of the streams of a JPEG page: the frame (components,
// sampling, colour transform), whether tables are whole, and the head put
// in front of each strip.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zflt::tiff {

struct JpegFrame {
  int components = 0;
  int h_sampling = 1;
  int v_sampling = 1;
  bool rgb = false;  // the components are red, green and blue untransformed
};

// Reads the frame header of the stream that starts at `bytes`; nullopt when
// none comes within `size` bytes. Whether three components are red, green
// and blue is decided as decoders decide it: by an Adobe marker's
// transform, else a JFIF marker says YCbCr, else component identifiers
// 'R', 'G', 'B' say RGB.
std::optional<JpegFrame> read_jpeg_frame(const uint8_t* bytes, size_t size);

// Reads `count` bytes at an offset of a stream; false when they cannot be had.
using ByteReader = std::function<bool(uint64_t offset, uint8_t* out, size_t count)>;

struct JpegHead {
  bool whole = false;         // the segments reach a scan or end marker as their lengths say
  bool end_marker = false;    // ... and that marker is the end of the image
  uint64_t end = 0;           // offset of that marker
  bool quant_tables = false;  // a quantisation table came before it
};

// Walks the marker segments of a stream of `size` bytes from just after its
// start marker up to the first scan or end marker.
JpegHead walk_jpeg_head(const ByteReader& read, uint64_t size);

// Whether a JPEGTables field is a whole table stream: start marker, segments,
// end marker as its last two bytes.
bool jpeg_tables_whole(const uint8_t* bytes, size_t size);

// What goes in front of each strip of a page in place of the strip's own
// start marker: the start marker, the page's tables (without their start
// and end markers) and, for three components, an Adobe marker that says
// whether they are RGB or YCbCr as the TIFF directory does. Empty when a
// strip needs nothing in front.
std::vector<uint8_t> jpeg_strip_head(const uint8_t* tables, size_t size, int components, bool rgb);

}  // namespace zflt::tiff
