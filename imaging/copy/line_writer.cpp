#include "copy/line_writer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/bit_writer.h"
#include "codecs/ccitt_encode.h"
#include "codecs/jpeg_encoder.h"
#include "core/status.h"
#include "ipl/formats.h"
#include "ipl/image.h"
#include "runs/byte_transform.h"
#include "runs/ree.h"

namespace imglib::copy {
namespace {

ZERR store(ImageDesc d, const uint8_t* data, DWORD count, DWORD end) {
  DWORD written = 0;
  const ZERR s = ImageDataStore(d, data, count, &written, end);
  if (s != ZERR_OK) return s;
  return written < count ? ZERR_WRITE : ZERR_OK;
}

class RawWriter final : public LineWriter {
 public:
  RawWriter(ImageDesc d, const DestLayout& l) : dest_(d), layout_(l), line_(std::max<DWORD>(l.pitch, 1)) {}

  ZERR write(std::span<uint8_t> line, bool last) override {
    const DWORD row = static_cast<DWORD>((uint64_t{layout_.width} * layout_.bits * layout_.samples + 7) / 8);
    const DWORD n = std::min<DWORD>(row, layout_.pitch);
    std::memcpy(line_.data(), line.data(), n);
    std::span<uint8_t> stored = std::span(line_).first(n);
    if (layout_.samples == 1) {
      if (layout_.bits == 1 && !(layout_.flags & ZGFMT_REVERSE_LINES)) runs::reverse_bits(stored);
      if (layout_.flags & ZGFMT_NEGATE_LINES) runs::invert_bytes(stored);
    }
    return store(dest_, line_.data(), layout_.pitch, last ? 1 : 0);
  }

 private:
  ImageDesc dest_;
  DestLayout layout_;
  std::vector<uint8_t> line_;  // the pitch, its padding kept 0
};

// Coded bytes leave through the data-destination callback in the
// destination's coded order and polarity.
class CodedSink {
 public:
  CodedSink(ImageDesc d, DWORD flags) : dest_(d), flags_(flags) {}

  ZERR put(std::span<const uint8_t> bytes, DWORD end) {
    if (bytes.empty() && end == 0) return ZERR_OK;
    scratch_.assign(bytes.begin(), bytes.end());
    if (!(flags_ & ZGFMT_CODED_MSB_FIRST)) runs::reverse_bits(scratch_);
    if (flags_ & ZGFMT_INVERT_CODED) runs::invert_bytes(scratch_);
    if (end == 0) return store_to_descriptor(scratch_.data(), static_cast<DWORD>(scratch_.size()), &dest_);
    return store(dest_, scratch_.data(), static_cast<DWORD>(scratch_.size()), end);
  }

 private:
  ImageDesc dest_;
  DWORD flags_;
  std::vector<uint8_t> scratch_;
};

class CcittWriter final : public LineWriter {
 public:
  CcittWriter(ImageDesc d, const DestLayout& l)
      : layout_(l),
        sink_(d, l.flags),
        buffer_(8192),
        writer_(buffer_, [this](std::span<const uint8_t> b) { return sink_.put(b, 0); }),
        encoder_(l.format, l.width, l.k_factor),
        ref_(runs::encoded_entries(l.width)),
        cur_(ref_.size()) {
    std::fill(ref_.begin(), ref_.end(), static_cast<uint16_t>(l.width));
    encoder_.start();
  }

  ZERR validate() const { return encoder_.validate(); }

  ZERR write(std::span<uint8_t> line, bool last) override {
    // Negated pages are coded with their colours swapped, as their readers
    // swap them back.
    if (layout_.flags & ZGFMT_NEGATE_LINES) runs::invert_bytes(line.first(runs::raw_bytes(layout_.width)));
    size_t count = 0;
    if (ZERR s = runs::encode(line.first(runs::raw_bytes(layout_.width)), layout_.width, cur_, count); s != ZERR_OK) {
      return s;
    }
    if (ZERR s = encoder_.encode(ref_, cur_, writer_); s != ZERR_OK) return s;
    if (writer_.status() != ZERR_OK) return writer_.status();
    std::swap(ref_, cur_);
    if (!last) return ZERR_OK;
    if (ZERR s = encoder_.finish(writer_); s != ZERR_OK) return s;
    if (writer_.status() != ZERR_OK) return writer_.status();
    return sink_.put(writer_.bytes(), 1);
  }

 private:
  DestLayout layout_;
  CodedSink sink_;
  std::vector<uint8_t> buffer_;
  ccitt::BitWriter writer_;
  ccitt::LineEncoder encoder_;
  std::vector<uint16_t> ref_, cur_;
};

class JpegWriter final : public LineWriter {
 public:
  JpegWriter(ImageDesc d, const DestLayout& l) : dest_(d), layout_(l) {}

  ZERR start() {
    jpeg::EncoderParams p;
    p.width = layout_.width;
    p.height = layout_.height;
    p.planes = layout_.samples;
    p.quality = layout_.quality != 0 ? layout_.quality : jpeg::kDefaultQuality;
    return encoder_.start(p, store_to_descriptor, &dest_);
  }

  ZERR write(std::span<uint8_t> line, bool last) override {
    if (ZERR s = encoder_.write_line(line.first(layout_.width * layout_.samples)); s != ZERR_OK) return s;
    if (!last) return ZERR_OK;
    if (ZERR s = encoder_.finish(); s != ZERR_OK) return s;
    // The coded stream is complete: say so to the filter.
    static const uint8_t kNone = 0;
    return store(dest_, &kNone, 0, 1);
  }

 private:
  ImageDesc dest_;
  DestLayout layout_;
  jpeg::Encoder encoder_;
};

// The image held by an in-memory descriptor, filled line by line through
// its own store: run-transition records for a run-transition image, else
// lines of the image's pitch.
class ImageWriter final : public LineWriter {
 public:
  ImageWriter(ImageDesc d, HIPLIMAGE image, const DestLayout& l, DWORD pitch)
      : dest_(d), image_(image), layout_(l), pitch_(pitch) {
    if (l.format == ZGCOMPREE) {
      record_.resize(runs::encoded_entries(l.width) + 1);
    } else {
      line_.resize(std::max<DWORD>(pitch, 1));
    }
  }

  ZERR write(std::span<uint8_t> line, bool last) override {
    const size_t n = static_cast<size_t>((uint64_t{layout_.width} * layout_.bits * layout_.samples + 7) / 8);
    const void* data = nullptr;
    DWORD bytes = 0;
    if (layout_.format == ZGCOMPREE) {
      // Run-transition lines keep their order; only the polarity is the
      // descriptor's.
      if (layout_.flags & ZGFMT_NEGATE_LINES) runs::invert_bytes(line.first(n));
      if (ZERR s = runs::encode_record(line.first(n), layout_.width, record_); s != ZERR_OK) return s;
      data = record_.data();
      bytes = record_[0];
    } else {
      std::memcpy(line_.data(), line.data(), std::min<size_t>(n, pitch_));
      std::span<uint8_t> stored = std::span(line_).first(std::min<size_t>(n, pitch_));
      if (layout_.samples == 1) {
        if (layout_.bits == 1 && !(layout_.flags & ZGFMT_REVERSE_LINES)) runs::reverse_bits(stored);
        if (layout_.flags & ZGFMT_NEGATE_LINES) runs::invert_bytes(stored);
      }
      data = line_.data();
      bytes = pitch_;
    }
    total_ += bytes;
    if (last) {
      // The filter learns what it holds before the image is complete.
      ZERR s = 0;
      SetImageAttr(dest_, kAttrStoredBytes, static_cast<LPARAM>(total_), &s);
      if (s != ZERR_OK) return s;
    }
    return IPLImageDataStore(image_, data, bytes, 1, last ? DWORD{IPL_STORE_LAST} : DWORD{0});
  }

 private:
  static constexpr DWORD kAttrStoredBytes = 133;
  ImageDesc dest_;
  HIPLIMAGE image_;
  DestLayout layout_;
  DWORD pitch_;
  std::vector<uint16_t> record_;
  std::vector<uint8_t> line_;  // the image's pitch, its padding kept 0
  DWORD total_ = 0;
};

}  // namespace

ZERR WINAPI store_to_descriptor(LPBYTE buffer, DWORD bytes, LPVOID context) {
  return store(*static_cast<ImageDesc*>(context), buffer, bytes, 0);
}

ZERR make_writer(ImageDesc destination, const DestLayout& layout, std::unique_ptr<LineWriter>& writer) {
  if (layout.width == 0 || layout.width > runs::kMaxWidth || layout.height == 0) return kBadSize;
  switch (layout.format) {
    case ZGCOMPRAW:
    case ZGCOMPPACKDIB:
      if (layout.pitch == 0) return kBadSize;
      writer = std::make_unique<RawWriter>(destination, layout);
      return ZERR_OK;
    case ZGCOMPG31D:
    case ZGCOMPG32D:
    case ZGCOMPTIFF2:
    case ZGCOMPG4: {
      auto w = std::make_unique<CcittWriter>(destination, layout);
      if (ZERR s = w->validate(); s != ZERR_OK) return kBadFormat;
      writer = std::move(w);
      return ZERR_OK;
    }
    case ZGCOMPJPEG: {
      auto w = std::make_unique<JpegWriter>(destination, layout);
      if (ZERR s = w->start(); s != ZERR_OK) return s;
      writer = std::move(w);
      return ZERR_OK;
    }
    default:
      return kBadFormat;
  }
}

}  // namespace imglib::copy

namespace imglib::copy {

ZERR make_image_writer(ImageDesc destination, const DestLayout& layout, std::unique_ptr<LineWriter>& writer) {
  if (layout.width == 0 || layout.width > runs::kMaxWidth || layout.height == 0) return kBadSize;
  if (layout.format != ZGCOMPRAW && layout.format != ZGCOMPPACKDIB && layout.format != ZGCOMPREE) return kBadFormat;
  // A store of nothing makes the filter build the image from the descriptor.
  static const uint8_t kNothing = 0;
  DWORD written = 0;
  if (ZERR s = ImageDataStore(destination, &kNothing, 0, &written, 0); s != ZERR_OK) return s;
  ZERR s = 0;
  const auto image = static_cast<HIPLIMAGE>(GetImageAttr(destination, IMGATTR_MEMIMAGE, &s));
  if (s != ZERR_OK) return s;
  if (image == 0) return ZERR_NULL;
  DWORD pitch = 0, width = 0, format = 0;
  for (auto [id, value] : {std::pair{IPLI_nPitch, &pitch}, std::pair{IPLI_nWidth, &width},
                           std::pair{IPLI_dwCmpFmt, &format}}) {
    if (ZERR t = IPLImageGet(image, id, 0, value, sizeof(DWORD)); t != ZERR_OK) return t;
  }
  if (width != layout.width || format != layout.format) return kBadFormat;
  writer = std::make_unique<ImageWriter>(destination, image, layout, pitch);
  return ZERR_OK;
}

}  // namespace imglib::copy
