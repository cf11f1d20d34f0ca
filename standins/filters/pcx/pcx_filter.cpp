// ZPCX32.FLT: writes the 8-bit gray image it is handed into the named file
// as a run-length coded PCX file. It writes only: opening a file for
// reading is refused (-33), and so are images that are not raw 8-bit gray
// lines (-147, -148, -32395) or wider or higher than 65536 pixels (-24).
//
// The header goes out with the first bytes stored, from the descriptor's
// attributes; lines are coded as they complete and written in blocks. An
// image closed before its last line leaves no file behind.

#include <algorithm>
#include <cstring>
#include <vector>

#include "filter_file.h"
#include "filter_kit.h"
#include "filterhub.h"
#include "pcx_format.h"

namespace zflt::pcx {
namespace {

constexpr FilterInfo kInfo = {STGFLT_ID_GRAYWRITER, 0x0100, "PCX", STGCAPS_DISK, ZGCOMPRAW};
constexpr size_t kBlockBytes = 64 * 1024;  // coded bytes written to the file at a time

class PcxFilter final : public ImageFilter {
 public:
  std::unique_ptr<PcxFilter> closed_copy() const {
    auto copy = std::make_unique<PcxFilter>();
    copy->name = name;
    return copy;
  }

  void init(void* data) override {
    header_set(data, IMGATTR_COMPFORMAT, ZGCOMPRAW);
    header_set(data, IMGATTR_BITSPERSAMPLE, 8);
    header_set(data, IMGATTR_SAMPLESPERPIXEL, 1);
  }

  ZERR open(void*) override { return name.empty() ? kBadName : ZERR_NOT_CAPABLE; }

  ZERR close(void*) override {
    if (!writing_) return 0;
    writing_ = false;
    const bool complete = started_ && lines_ == height_ && flush() && !write_failed_ && finish();
    return end_written_file(file_, name, started_, complete);
  }

  ZERR create(void*) override {
    if (name.empty()) return kBadName;
    File created;
    if (ZERR status = File::create_new(name, &created); status != 0) return status;
    file_ = std::move(created);
    writing_ = true;
    started_ = write_failed_ = false;
    return 0;
  }

  DWORD retrieve(void*, uint8_t*, DWORD, ZERR* status) override {
    *status = ZERR_NOT_OPEN;
    return 0;
  }

  DWORD store(void* data, const uint8_t* buffer, DWORD count, ZERR* status) override {
    const ZERR end = *status;
    *status = 0;
    if (!writing_) {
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
    while (taken < count && lines_ < height_) {
      const DWORD n = std::min<DWORD>(count - taken, pitch_ - line_fill_);
      std::memcpy(line_.data() + line_fill_, buffer + taken, n);
      line_fill_ += n;
      taken += n;
      if (line_fill_ == pitch_) complete_line();
      if (coded_.size() >= kBlockBytes && !flush()) {
        *status = ZERR_WRITE;
        return taken;
      }
    }
    if (taken < count) *status = STG_END_OF_IMAGE;  // more than the image holds
    if ((end == STG_END_OF_IMAGE || lines_ == height_) && !flush()) *status = ZERR_WRITE;
    return taken;
  }

  DWORD seek(void*, DWORD pitch, DWORD position, ZERR* status) override {
    if (!writing_) {
      *status = ZERR_NOT_OPEN;
      return 0;
    }
    // The file is written in order: the position can only stay where it is.
    const uint64_t target = pitch != 0 ? uint64_t{position >> 16} * pitch + (position & 0xFFFF) : position;
    const uint64_t current = uint64_t{lines_} * pitch_ + line_fill_;
    if (target != current) {
      *status = kBadPosition;
      return 0;
    }
    return position;
  }

 private:
  // Takes the layout from the descriptor and writes the header.
  ZERR start(void* data) {
    if (header_get(data, IMGATTR_COMPFORMAT) != ZGCOMPRAW) return kCompressionUnsupported;
    if (header_get(data, IMGATTR_BITSPERSAMPLE) != 8) return kBitsUnsupported;
    if (header_get(data, IMGATTR_SAMPLESPERPIXEL) != 1) return kSamplesUnsupported;
    const DWORD width = header_get(data, IMGATTR_WIDTH);
    const DWORD height = header_get(data, IMGATTR_HEIGHT);
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) return ZERR_BAD_PARAM;
    const DWORD pitch = header_get(data, IMGATTR_PITCH);
    pitch_ = pitch != 0 ? pitch : width;
    if (pitch_ < width) return ZERR_BAD_PARAM;
    const auto header = header_bytes(width, height, header_get(data, IMGATTR_XRES), header_get(data, IMGATTR_YRES));
    if (!file_.write_at(0, header.data(), header.size())) return ZERR_WRITE;
    invert_ = (header_get(data, IMGATTR_FORMATFLAGS) & kFlagNegateLines) != 0;
    width_ = width;
    height_ = height;
    offset_ = header.size();
    line_.assign(std::max<DWORD>(pitch_, line_bytes(width)), 0);
    line_fill_ = 0;
    lines_ = 0;
    coded_.clear();
    started_ = true;
    return 0;
  }

  // A whole input line is coded into the pending block; the padding byte
  // of an odd width is 0.
  void complete_line() {
    if (invert_) {
      for (uint32_t i = 0; i < width_; ++i) line_[i] = static_cast<uint8_t>(~line_[i]);
    }
    if (width_ & 1) line_[width_] = 0;
    code_line(line_.data(), line_bytes(width_), coded_);
    line_fill_ = 0;
    ++lines_;
  }

  bool flush() {
    if (coded_.empty()) return true;
    const bool written = file_.write_at(offset_, coded_.data(), coded_.size());
    offset_ += coded_.size();
    coded_.clear();
    write_failed_ = write_failed_ || !written;
    return written;
  }

  bool finish() {
    const auto trailer = trailer_bytes();
    return file_.write_at(offset_, trailer.data(), trailer.size());
  }

  File file_;
  bool writing_ = false;
  bool started_ = false;
  bool write_failed_ = false;  // a block never reached the file: the image is not whole
  bool invert_ = false;
  DWORD width_ = 0;
  DWORD height_ = 0;
  DWORD pitch_ = 0;
  uint64_t offset_ = 0;
  std::vector<uint8_t> line_;
  DWORD line_fill_ = 0;
  uint32_t lines_ = 0;
  std::vector<uint8_t> coded_;
};

}  // namespace
}  // namespace zflt::pcx

ZEXPORT DWORD WINAPI StorageProc(LPVOID data, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status) {
  return zflt::storage_proc<zflt::pcx::PcxFilter>(zflt::pcx::kInfo, data, message, wParam, lParam, status);
}
