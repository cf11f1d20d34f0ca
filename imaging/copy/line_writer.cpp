#include "copy/line_writer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/bit_writer.h"
#include "codecs/ccitt_encode.h"
#include "codecs/jpeg_encoder.h"
#include "core/status.h"
#include "ipl/formats.h"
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
