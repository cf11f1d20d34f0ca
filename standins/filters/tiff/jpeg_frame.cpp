/*
 * Parses the marker segments at the front of a JPEG stream and builds the bytes that precede a
 * strip. Two walks step from segment to segment by their stored lengths: one over bytes in memory,
 * which stops at the frame header, and one through a read callback, which stops at the first scan
 * or end marker. The check of a table stream runs the second walk over memory. The strip head is
 * then assembled from such tables by cutting off their outer markers.
 */
#include "jpeg_frame.h"

#include <cstring>

namespace zflt::tiff {
namespace {

constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kQuantTable = 0xDB;
constexpr uint8_t kApp0 = 0xE0;
constexpr uint8_t kApp14 = 0xEE;
constexpr int kMaxSegments = 4096;  // of one head; real ones have a dozen

bool is_start_of_frame(uint8_t marker) {
  // C4, C8 and CC lie in the range but start no frame: they are Huffman tables, a reserved code
  // and arithmetic conditioning.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length.
bool stands_alone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }

bool is_adobe(const uint8_t* segment, size_t body) {
  // The 12 bytes asked for here let the caller read the transform at segment[11].
  return body >= 12 && std::memcmp(segment, "Adobe", 5) == 0;
}

// Five bytes take in the zero that ends the identifier.
bool is_jfif(const uint8_t* segment, size_t body) { return body >= 5 && std::memcmp(segment, "JFIF", 5) == 0; }

}  // namespace

std::optional<JpegFrame> read_jpeg_frame(const uint8_t* bytes, size_t size) {
  if (size < 4 || bytes[0] != 0xFF || bytes[1] != kStartOfImage) return std::nullopt;
  JpegFrame frame;
  std::optional<bool> adobe_rgb;
  bool jfif = false;
  size_t at = 2;
  while (at + 4 <= size) {
    if (bytes[at] != 0xFF) return std::nullopt;
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (stands_alone(marker)) {
      at += 2;
      continue;
    }
    const size_t length = size_t{bytes[at + 2]} << 8 | bytes[at + 3];
    // The length counts its own two bytes but not the marker: a segment at 2 with length 16 ends
    // at 2 + 2 + 16 = 20.
    if (length < 2 || at + 2 + length > size) return std::nullopt;
    const uint8_t* segment = bytes + at + 4;
    const size_t body = length - 2;
    if (marker == kApp14 && is_adobe(segment, body)) adobe_rgb = segment[11] == 0;
    if (marker == kApp0 && is_jfif(segment, body)) jfif = true;
    if (is_start_of_frame(marker)) {
      if (body < 6) return std::nullopt;
      frame.components = segment[5];
      // Three components need 6 + 9 = 15 bytes, which covers the identifiers read at 6, 9 and 12.
      if (frame.components < 1 || body < 6 + size_t(frame.components) * 3) return std::nullopt;
      // Sampling is taken from the first component only; 0x21 gives 2 across and 1 down.
      frame.h_sampling = segment[7] >> 4;
      frame.v_sampling = segment[7] & 0x0F;
      if (frame.components == 3) {
        const bool rgb_ids = segment[6] == 'R' && segment[9] == 'G' && segment[12] == 'B';
        frame.rgb = adobe_rgb ? *adobe_rgb : !jfif && rgb_ids;
      }
      return frame;
    }
    if (marker == kStartOfScan || marker == kEndOfImage) return std::nullopt;  // scan data before any frame
    at += 2 + length;
  }
  return std::nullopt;
}

JpegHead walk_jpeg_head(const ByteReader& read, uint64_t size) {
  JpegHead head;
  uint64_t at = 2;
  for (int segments = 0; segments < kMaxSegments && at + 2 <= size; ++segments) {
    uint8_t m[4];
    // Only the marker is read at first, since an end marker may be the stream's last two bytes
    // with no length after it.
    if (!read(at, m, 2) || m[0] != 0xFF) return head;
    if (m[1] == 0xFF) {
      ++at;
      continue;
    }
    if (m[1] == kStartOfScan || m[1] == kEndOfImage) {
      head.whole = true;
      head.end_marker = m[1] == kEndOfImage;
      head.end = at;
      return head;
    }
    if (stands_alone(m[1])) {
      at += 2;
      continue;
    }
    if (at + 4 > size || !read(at + 2, m + 2, 2)) return head;
    const uint64_t length = uint64_t{m[2]} << 8 | m[3];
    if (length < 2 || at + 2 + length > size) return head;
    if (m[1] == kQuantTable) head.quant_tables = true;
    at += 2 + length;
  }
  return head;
}

bool jpeg_tables_whole(const uint8_t* bytes, size_t size) {
  if (size < 4 || bytes[0] != 0xFF || bytes[1] != kStartOfImage) return false;
  const ByteReader read = [&](uint64_t offset, uint8_t* out, size_t count) {
    if (offset + count > size) return false;
    std::memcpy(out, bytes + offset, count);
    return true;
  };
  const JpegHead head = walk_jpeg_head(read, size);
  // Bytes after the end marker make the tables not whole.
  return head.whole && head.end_marker && head.end == size - 2;
}

std::vector<uint8_t> jpeg_strip_head(const uint8_t* tables, size_t size, int components, bool rgb) {
  const bool with_tables = tables != nullptr && size >= 4;
  if (!with_tables && components != 3) return {};
  // APP14 "Adobe", version 100, no flags, transform 0 (RGB) or 1 (YCbCr).
  const uint8_t adobe[] = {0xFF, kApp14, 0, 14, 'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, rgb ? uint8_t{0} : uint8_t{1}};
  // The first and last two bytes are dropped unchecked, so the tables must be whole. With 574
  // bytes and three components the head is 2 + 570 + 16 = 588 bytes.
  const size_t table_bytes = with_tables ? size - 4 : 0;
  const size_t adobe_bytes = components == 3 ? sizeof adobe : 0;
  std::vector<uint8_t> head(2 + table_bytes + adobe_bytes);
  head[0] = 0xFF;
  head[1] = kStartOfImage;
  if (table_bytes > 0) std::memcpy(head.data() + 2, tables + 2, table_bytes);
  if (adobe_bytes > 0) std::memcpy(head.data() + 2 + table_bytes, adobe, adobe_bytes);
  return head;
}

}  // namespace zflt::tiff
