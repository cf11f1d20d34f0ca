// ZBMP32.FLT: BMP files of 1, 8 and 24 bits, read and written as raw lines
// from the top line down. Colour lines keep the sample order of packed
// bitmaps (blue, green, red), which the filter's id says.
//
// Read: lines of the file's stride; 1-bit lines have the first pixel in the
// top bit (format flag 0x2) and the flag 0x1 when the colour table makes a
// set bit the lighter colour. Write: the header goes out with the first
// bytes stored, from the descriptor's attributes; rows go to their place in
// the bottom-up file as they complete. An image closed before its last line
// leaves no file behind.

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "bmp_format.h"
#include "filter_file.h"
#include "filter_kit.h"
#include "filterhub.h"

namespace zflt::bmp {
namespace {

constexpr FilterInfo kInfo = {STGFLT_ID_PACKEDDIB, 0x0100, "BMP", STGCAPS_DISK, ZGCOMPRAW};
constexpr size_t kBlockBytes = 64 * 1024;  // rows moved to and from the file at a time

unsigned luminance(const uint8_t* rgb) { return rgb[0] * 30u + rgb[1] * 59u + rgb[2] * 11u; }

class BmpFilter final : public ImageFilter {
 public:
  std::unique_ptr<BmpFilter> closed_copy() const {
    auto copy = std::make_unique<BmpFilter>();
    copy->name = name;
    return copy;
  }

  void init(void* data) override {
    header_set(data, IMGATTR_COMPFORMAT, ZGCOMPRAW);
    header_set(data, IMGATTR_FORMATFLAGS, kFlagLineOrder);
  }

  ZERR open(void* data) override {
    if (name.empty()) return kBadName;
    File opened;
    if (ZERR status = File::open_read(name, &opened); status != 0) return status;
    Layout read;
    if (ZERR status = read_layout(opened, &read); status != 0) return status;
    file_ = std::move(opened);
    layout_ = read;
    mode_ = Mode::kReading;
    position_ = 0;
    cache_lines_ = 0;
    describe(data);
    return 0;
  }

  ZERR close(void*) override {
    const Mode mode = mode_;
    mode_ = Mode::kClosed;
    if (mode != Mode::kWriting) {
      file_.close();
      return 0;
    }
    const bool complete = started_ && flush() && !write_failed_ && lines_ == layout_.height;
    return end_written_file(file_, name, started_, complete);
  }

  ZERR create(void*) override {
    if (name.empty()) return kBadName;
    File created;
    if (ZERR status = File::create_new(name, &created); status != 0) return status;
    file_ = std::move(created);
    mode_ = Mode::kWriting;
    started_ = write_failed_ = false;
    lines_ = 0;
    line_fill_ = 0;
    pending_.clear();
    return 0;
  }

  DWORD retrieve(void*, uint8_t* buffer, DWORD count, ZERR* status) override {
    if (mode_ != Mode::kReading) {
      *status = ZERR_NOT_OPEN;
      return 0;
    }
    const uint64_t total = uint64_t{layout_.stride} * layout_.height;
    DWORD delivered = 0;
    while (delivered < count && position_ < total) {
      const auto line = static_cast<uint32_t>(position_ / layout_.stride);
      if (line < cache_first_ || line >= cache_first_ + cache_lines_) {
        if (!fill_cache(line)) {
          *status = ZERR_READ;
          return delivered;
        }
      }
      const uint64_t cached_end = uint64_t{cache_first_ + cache_lines_} * layout_.stride;
      const auto n = static_cast<DWORD>(std::min<uint64_t>(count - delivered, cached_end - position_));
      std::memcpy(buffer + delivered, cache_.data() + (position_ - uint64_t{cache_first_} * layout_.stride), n);
      delivered += n;
      position_ += n;
    }
    if (position_ >= total) *status = STG_END_OF_IMAGE;
    return delivered;
  }

  DWORD store(void* data, const uint8_t* buffer, DWORD count, ZERR* status) override {
    const ZERR end = *status;
    *status = 0;
    if (mode_ != Mode::kWriting) {
      *status = ZERR_NOT_OPEN;
      return 0;
    }
    if (!started_) {
      if (ZERR started = start(data); started != 0) {
        *status = started;
        return 0;
      }
    }
    DWORD taken = 0;
    while (taken < count && lines_ + pending_lines() < layout_.height) {
      const DWORD n = std::min<DWORD>(count - taken, pitch_ - line_fill_);
      std::memcpy(line_.data() + line_fill_, buffer + taken, n);
      line_fill_ += n;
      taken += n;
      if (line_fill_ == pitch_) complete_line();
      if (pending_.size() >= kBlockBytes && !flush()) {
        *status = ZERR_WRITE;
        return taken;
      }
    }
    if (taken < count) *status = STG_END_OF_IMAGE;  // more than the image holds
    if ((end == STG_END_OF_IMAGE || lines_ + pending_lines() == layout_.height) && !flush()) *status = ZERR_WRITE;
    return taken;
  }

  DWORD seek(void*, DWORD pitch, DWORD position, ZERR* status) override {
    const uint64_t first = position >> 16, second = position & 0xFFFF;
    const uint64_t target = pitch != 0 ? first * pitch + second : position;
    const uint64_t current = mode_ == Mode::kWriting ? uint64_t{lines_ + pending_lines()} * pitch_ + line_fill_
                                                     : position_;
    const uint64_t total = uint64_t{layout_.stride} * layout_.height;
    if (mode_ == Mode::kClosed) {
      *status = ZERR_NOT_OPEN;
      return 0;
    }
    // A new file is written in order: it can only stay where it is.
    if ((mode_ == Mode::kWriting && target != current) || (mode_ == Mode::kReading && target > total)) {
      *status = kBadPosition;
      return 0;
    }
    if (mode_ == Mode::kReading) position_ = target;
    if (pitch == 0) return static_cast<DWORD>(target);
    return static_cast<DWORD>(((target / pitch) & 0xFFFF) << 16 | ((target % pitch) & 0xFFFF));
  }

 private:
  enum class Mode { kClosed, kReading, kWriting };

  // The attributes of the file just opened.
  void describe(void* data) const {
    const bool colour = layout_.bits == 24;
    header_set(data, IMGATTR_WIDTH, layout_.width);
    header_set(data, IMGATTR_HEIGHT, layout_.height);
    header_set(data, IMGATTR_STRIPLINES, layout_.height);
    header_set(data, IMGATTR_PITCH, layout_.stride);
    header_set(data, IMGATTR_XRES, layout_.x_dpi);
    header_set(data, IMGATTR_YRES, layout_.y_dpi);
    header_set(data, IMGATTR_SAMPLESPERPIXEL, colour ? 3 : 1);
    header_set(data, IMGATTR_BITSPERSAMPLE, colour ? 8 : layout_.bits);
    header_set(data, IMGATTR_COMPFORMAT, ZGCOMPRAW);
    DWORD flags = kFlagLineOrder;
    if (layout_.bits == 1 && layout_.colours == 2 &&
        luminance(layout_.palette.data() + 4) > luminance(layout_.palette.data())) {
      flags |= kFlagNegateLines;  // a set bit is the lighter colour
    }
    header_set(data, IMGATTR_FORMATFLAGS, flags);
    header_set(data, IMGATTR_PALETTECOUNT, layout_.colours);
    std::array<uint8_t, 1024> palette = layout_.palette;
    DefStorageProc(data, STGMSG_SETATTR, IMGATTR_PALETTE, reinterpret_cast<LPARAM>(palette.data()), nullptr);
  }

  // Reads a block of rows from `line` down into the cache, top line first.
  bool fill_cache(uint32_t line) {
    const uint32_t rows = std::min<uint32_t>(layout_.height - line,
                                             std::max<uint32_t>(1, kBlockBytes / layout_.stride));
    cache_.resize(size_t{rows} * layout_.stride);
    const uint32_t first_row = layout_.top_down ? line : layout_.height - line - rows;
    if (!file_.read_at(layout_.pixels + uint64_t{first_row} * layout_.stride, cache_.data(), cache_.size())) {
      cache_lines_ = 0;
      return false;
    }
    if (!layout_.top_down) {
      for (uint32_t a = 0, b = rows - 1; a < b; ++a, --b) {
        std::swap_ranges(cache_.begin() + size_t{a} * layout_.stride, cache_.begin() + size_t{a + 1} * layout_.stride,
                         cache_.begin() + size_t{b} * layout_.stride);
      }
    }
    cache_first_ = line;
    cache_lines_ = rows;
    return true;
  }

  // Takes the layout from the descriptor and writes the headers.
  ZERR start(void* data) {
    if (header_get(data, IMGATTR_COMPFORMAT) != ZGCOMPRAW) return kCompressionUnsupported;
    const DWORD bits = header_get(data, IMGATTR_BITSPERSAMPLE);
    const DWORD samples = header_get(data, IMGATTR_SAMPLESPERPIXEL);
    if (bits != 1 && bits != 8) return kBitsUnsupported;
    if (samples != 1 && !(samples == 3 && bits == 8)) return kSamplesUnsupported;
    Layout out;
    out.width = header_get(data, IMGATTR_WIDTH);
    out.height = header_get(data, IMGATTR_HEIGHT);
    if (out.width == 0 || out.height == 0) return ZERR_BAD_PARAM;
    out.bits = static_cast<uint16_t>(bits * samples);
    out.stride = row_stride(out.width, out.bits);
    out.x_dpi = header_get(data, IMGATTR_XRES);
    out.y_dpi = header_get(data, IMGATTR_YRES);
    const DWORD flags = header_get(data, IMGATTR_FORMATFLAGS);
    const uint32_t row_bytes = static_cast<uint32_t>((uint64_t{out.width} * out.bits + 7) / 8);
    const DWORD pitch = header_get(data, IMGATTR_PITCH);
    pitch_ = pitch != 0 ? pitch : row_bytes;
    if (pitch_ < row_bytes) return ZERR_BAD_PARAM;
    row_bytes_ = row_bytes;
    reverse_ = false;
    invert_ = false;
    if (out.bits == 1) {
      // Black and white in the order the polarity flag asks.
      out.colours = 2;
      const bool set_is_white = (flags & kFlagNegateLines) != 0;
      std::memset(out.palette.data() + (set_is_white ? 4 : 0), 0xFF, 3);
      reverse_ = (flags & kFlagLineOrder) == 0;
    } else if (out.bits == 8) {
      out.colours = 256;
      const DWORD count = std::min<DWORD>(header_get(data, IMGATTR_PALETTECOUNT), 256);
      if (count > 0) {
        out.colours = count;
        ZERR status = IMG_PALETTE_BYTES;
        DefStorageProc(data, STGMSG_GETATTR, IMGATTR_PALETTE, reinterpret_cast<LPARAM>(out.palette.data()), &status);
      } else {
        for (unsigned i = 0; i < 256; ++i) std::memset(out.palette.data() + i * 4, static_cast<int>(i), 3);
        invert_ = (flags & kFlagNegateLines) != 0;
      }
    }
    const std::vector<uint8_t> header = header_bytes(out);
    if (!file_.write_at(0, header.data(), header.size())) return ZERR_WRITE;
    layout_ = out;
    layout_.pixels = header.size();
    line_.assign(pitch_, 0);
    line_fill_ = 0;
    lines_ = 0;
    pending_.clear();
    started_ = true;
    return 0;
  }

  // Before the first store there is no layout yet, and nothing pending.
  uint32_t pending_lines() const {
    return layout_.stride == 0 ? 0 : static_cast<uint32_t>(pending_.size() / layout_.stride);
  }

  // A whole input line becomes a stored row in the pending block.
  void complete_line() {
    const size_t at = pending_.size();
    pending_.resize(at + layout_.stride, 0);
    uint8_t* row = pending_.data() + at;
    std::memcpy(row, line_.data(), row_bytes_);
    if (reverse_) {
      for (uint32_t i = 0; i < row_bytes_; ++i) row[i] = kReversedBits[row[i]];
    }
    if (invert_) {
      for (uint32_t i = 0; i < row_bytes_; ++i) row[i] = static_cast<uint8_t>(~row[i]);
    }
    line_fill_ = 0;
  }

  // Writes the pending rows to their place, bottom-up.
  bool flush() {
    const uint32_t rows = pending_lines();
    if (rows == 0) return true;
    const uint32_t stride = layout_.stride;
    for (uint32_t a = 0, b = rows - 1; a < b; ++a, --b) {
      std::swap_ranges(pending_.begin() + size_t{a} * stride, pending_.begin() + size_t{a + 1} * stride,
                       pending_.begin() + size_t{b} * stride);
    }
    const uint32_t first_row = layout_.height - lines_ - rows;
    const bool written = file_.write_at(layout_.pixels + uint64_t{first_row} * stride, pending_.data(), pending_.size());
    lines_ += rows;
    pending_.clear();
    write_failed_ = write_failed_ || !written;
    return written;
  }

  Mode mode_ = Mode::kClosed;
  File file_;
  Layout layout_;
  // Reading: position in the top-down stream of rows and the rows cached.
  uint64_t position_ = 0;
  std::vector<uint8_t> cache_;
  uint32_t cache_first_ = 0;
  uint32_t cache_lines_ = 0;
  // Writing.
  bool started_ = false;
  bool write_failed_ = false;  // a block never reached the file: the image is not whole
  DWORD pitch_ = 0;
  uint32_t row_bytes_ = 0;
  bool reverse_ = false;
  bool invert_ = false;
  std::vector<uint8_t> line_;
  DWORD line_fill_ = 0;
  uint32_t lines_ = 0;
  std::vector<uint8_t> pending_;
};

}  // namespace
}  // namespace zflt::bmp

ZEXPORT DWORD WINAPI StorageProc(LPVOID data, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status) {
  return zflt::storage_proc<zflt::bmp::BmpFilter>(zflt::bmp::kInfo, data, message, wParam, lParam, status);
}
