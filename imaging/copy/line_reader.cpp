#include "copy/line_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/ccitt_decode.h"
#include "codecs/jpeg_decoder.h"
#include "core/status.h"
#include "ipl/formats.h"
#include "ipl/image.h"
#include "runs/byte_transform.h"
#include "runs/ree.h"

namespace imglib::copy {
namespace {

constexpr DWORD kBlock = 8192;
// A coded strip larger than this is hostile, not a page.
constexpr size_t kMaxStripBytes = size_t{64} << 20;

bool is_end(ZERR status) { return status == ZERR_END_OF_IMAGE || status == ZERR_END_OF_FILE; }

// Uncoded lines read pitch by pitch; bitonal and gray lines are turned to
// the reader's form by the source's flags.
class RawReader final : public LineReader {
 public:
  RawReader(ImageDesc source, const SourceLayout& l) : source_(source), layout_(l) {
    stored_.resize(std::max(l.pitch, l.row_bytes()));
  }

  ZERR read(std::span<uint8_t> line) override {
    if (ended_) return ZERR_BAD_DATA;
    DWORD filled = 0;
    const DWORD pitch = static_cast<DWORD>(stored_.size());
    while (filled < pitch) {
      DWORD got = 0;
      const ZERR s = ImageDataRetrieve(source_, stored_.data() + filled, pitch - filled, &got);
      got = std::min(got, pitch - filled);
      filled += got;
      offset_ += got;
      if (s == ZERR_END_OF_STRIP) continue;
      if (is_end(s)) {
        ended_ = filled < pitch;
        break;
      }
      if (s != ZERR_OK) return s;
      if (got == 0) {
        ended_ = true;
        break;
      }
    }
    if (filled < pitch) return ZERR_BAD_DATA;
    const DWORD n = layout_.row_bytes();
    std::memcpy(line.data(), stored_.data(), n);
    if (layout_.samples == 1) {
      if (layout_.bits == 1 && !(layout_.flags & ZGFMT_REVERSE_LINES)) runs::reverse_bits(line.first(n));
      if (layout_.flags & ZGFMT_NEGATE_LINES) runs::invert_bytes(line.first(n));
    }
    return ZERR_OK;
  }

  DWORD data_offset() const override { return offset_; }

 private:
  ImageDesc source_;
  SourceLayout layout_;
  std::vector<uint8_t> stored_;
  DWORD offset_ = 0;
  bool ended_ = false;
};

// Facsimile codings, decoded one strip at a time: each strip is coded on
// its own, so its first line refers to a white line.
class CcittReader final : public LineReader {
 public:
  CcittReader(ImageDesc source, const SourceLayout& l)
      : source_(source), layout_(l), ref_(ccitt::line_capacity(l.width) + 2), cur_(ref_.size()) {}

  ZERR read(std::span<uint8_t> line) override {
    if (broken_) return ZERR_BAD_DATA;
    if (left_in_strip_ == 0) {
      if (ZERR s = next_strip(); s != ZERR_OK) return s;
    }
    unsigned length = 0;
    const ZERR s = ccitt::decode_line(layout_.format, layout_.width, reader_, std::span(ref_).first(ref_entries_),
                                      cur_, &length);
    if (s != ZERR_OK) {
      broken_ = true;
      return ZERR_BAD_DATA;
    }
    const size_t n = runs::raw_bytes(layout_.width);
    std::memset(line.data(), 0, n);
    if (runs::expand(cur_, layout_.width, line.first(n)) != ZERR_OK) {
      broken_ = true;
      return ZERR_BAD_DATA;
    }
    if (layout_.flags & ZGFMT_NEGATE_LINES) runs::invert_bytes(line.first(n));
    std::swap(ref_, cur_);
    ref_entries_ = (length - 2) / 2;
    --left_in_strip_;
    return ZERR_OK;
  }

  DWORD data_offset() const override { return offset_; }

 private:
  ZERR next_strip() {
    strip_.clear();
    for (;;) {
      const size_t at = strip_.size();
      if (at + kBlock > kMaxStripBytes) return ZERR_BAD_DATA;
      strip_.resize(at + kBlock);
      DWORD got = 0;
      const ZERR s = ImageDataRetrieve(source_, strip_.data() + at, kBlock, &got);
      strip_.resize(at + std::min(got, kBlock));
      offset_ += got;
      if (s == ZERR_END_OF_STRIP || is_end(s)) break;
      if (s != ZERR_OK) return s;
      if (got == 0) break;
    }
    if (!(layout_.flags & ZGFMT_CODED_MSB_FIRST)) runs::reverse_bits(strip_);
    if (layout_.flags & ZGFMT_INVERT_CODED) runs::invert_bytes(strip_);
    reader_.reset();
    reader_.attach(strip_, true);
    const DWORD strip_lines = layout_.strip_lines == 0 ? layout_.height : layout_.strip_lines;
    left_in_strip_ = std::max<DWORD>(1, std::min(strip_lines, layout_.height - std::min(lines_, layout_.height)));
    lines_ += left_in_strip_;
    std::fill(ref_.begin(), ref_.begin() + runs::kMinCopies, static_cast<uint16_t>(layout_.width));
    ref_entries_ = runs::kMinCopies;
    return ZERR_OK;
  }

  ImageDesc source_;
  SourceLayout layout_;
  std::vector<uint8_t> strip_;
  ccitt::BitReader reader_;
  std::vector<uint16_t> ref_, cur_;
  size_t ref_entries_ = 0;
  DWORD left_in_strip_ = 0;
  DWORD lines_ = 0;  // lines of the strips begun
  DWORD offset_ = 0;
  bool broken_ = false;
};

struct SourceContext {
  ImageDesc source;
  DWORD offset = 0;
};

ZERR WINAPI retrieve_counted(LPBYTE buffer, DWORD room, DWORD* delivered, LPVOID context) {
  auto* c = static_cast<SourceContext*>(context);
  ZERR s = retrieve_from_descriptor(buffer, room, delivered, &c->source);
  c->offset += *delivered;
  // Strips of one coded stream follow each other.
  if (s == ZERR_END_OF_STRIP) s = ZERR_OK;
  return s;
}

class JpegReader final : public LineReader {
 public:
  JpegReader(ImageDesc source, const SourceLayout& l)
      : layout_(l), context_{source}, decoder_(retrieve_counted, &context_) {}

  ZERR read(std::span<uint8_t> line) override {
    if (broken_) return ZERR_BAD_DATA;
    for (;;) {
      DWORD length = 0, flags = 0;
      const ZERR s = decoder_.read_line(line, layout_.height, &length, &flags);
      if (s != ZERR_OK) {
        broken_ = true;
        return ZERR_BAD_DATA;
      }
      if (flags & jpeg::kFlagLine) {
        if (length < layout_.row_bytes()) std::memset(line.data() + length, 0, layout_.row_bytes() - length);
        return ZERR_OK;
      }
      if (!(flags & jpeg::kFlagMore)) {
        broken_ = true;
        return ZERR_BAD_DATA;
      }
    }
  }

  DWORD data_offset() const override { return context_.offset; }

 private:
  SourceLayout layout_;
  SourceContext context_;
  jpeg::Decoder decoder_;
  bool broken_ = false;
};

// An in-memory image read through its line table: raw and packed-bitmap
// lines are already in the reader's form, run-transition records are
// expanded.
class ImageReader final : public LineReader {
 public:
  ImageReader(HIPLIMAGE image, const SourceLayout& l, DWORD format, DWORD pitch)
      : image_(image), layout_(l), format_(format), pitch_(pitch) {
    if (format == ZGCOMPREE) record_.resize(runs::kMaxRecordBytes / 2 + 1);
  }

  ZERR read(std::span<uint8_t> line) override {
    const uint8_t* stored = nullptr;
    if (ZERR s = IPLImageGet(image_, IPLI_LineAddress, static_cast<LONG>(line_), &stored, sizeof stored); s != ZERR_OK) {
      return s;
    }
    ++line_;
    const size_t n = layout_.row_bytes();
    if (format_ != ZGCOMPREE) {
      std::memcpy(line.data(), stored, std::min<size_t>(n, pitch_));
      if (pitch_ < n) std::memset(line.data() + pitch_, 0, n - pitch_);
      return ZERR_OK;
    }
    uint16_t length = 0;
    std::memcpy(&length, stored, sizeof length);
    std::memcpy(record_.data(), stored, length & ~1u);
    std::memset(line.data(), 0, n);
    const auto positions = runs::record_entries(std::span(record_).first(std::max<size_t>(1, length / 2)));
    if (!positions || runs::expand(*positions, layout_.width, line.first(n)) != ZERR_OK) return ZERR_BAD_DATA;
    return ZERR_OK;
  }

  DWORD data_offset() const override { return 0; }

 private:
  HIPLIMAGE image_;
  SourceLayout layout_;
  DWORD format_, pitch_;
  std::vector<uint16_t> record_;
  DWORD line_ = 0;
};

}  // namespace

ZERR WINAPI retrieve_from_descriptor(LPBYTE buffer, DWORD room, DWORD* delivered, LPVOID context) {
  *delivered = 0;
  return ImageDataRetrieve(*static_cast<ImageDesc*>(context), buffer, room, delivered);
}

ZERR make_reader(ImageDesc source, const SourceLayout& layout, std::unique_ptr<LineReader>& reader) {
  if (layout.width == 0 || layout.width > runs::kMaxWidth || layout.height == 0) return kBadSize;
  switch (layout.format) {
    case ZGCOMPRAW:
    case ZGCOMPPACKDIB:
      reader = std::make_unique<RawReader>(source, layout);
      return ZERR_OK;
    case ZGCOMPG31D:
    case ZGCOMPG32D:
    case ZGCOMPTIFF2:
    case ZGCOMPG4:
      reader = std::make_unique<CcittReader>(source, layout);
      return ZERR_OK;
    case ZGCOMPJPEG:
      reader = std::make_unique<JpegReader>(source, layout);
      return ZERR_OK;
    default:
      return kBadFormat;
  }
}

}  // namespace imglib::copy

namespace imglib::copy {

ZERR make_image_reader(HIPLIMAGE image, const SourceLayout& layout, std::unique_ptr<LineReader>& reader) {
  DWORD format = 0, pitch = 0, width = 0, height = 0;
  for (auto [id, value] : {std::pair{IPLI_dwCmpFmt, &format}, std::pair{IPLI_nPitch, &pitch},
                           std::pair{IPLI_nWidth, &width}, std::pair{IPLI_nHeight, &height}}) {
    if (ZERR s = IPLImageGet(image, id, 0, value, sizeof(DWORD)); s != ZERR_OK) return s;
  }
  // The descriptor describes the page; an image of another size is not it.
  if (width != layout.width || height < layout.height) return kBadSize;
  if (format == ZGCOMPREE && (layout.bits != 1 || layout.samples != 1)) return kBadFormat;
  reader = std::make_unique<ImageReader>(image, layout, format, pitch);
  return ZERR_OK;
}

}  // namespace imglib::copy
