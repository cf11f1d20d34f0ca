#include "copy/line_writer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/callback_token.h"
#include "core/image_object.h"
#include "ipl/codec.h"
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

// Lines coded by a compressor object whose bytes go to the destination
// through the data-destination callback; the object owns the coded bytes'
// order and polarity.
class CompWriter final : public LineWriter {
 public:
  ~CompWriter() override {
    if (comp_ != 0) IPLCompClose(comp_);
  }

  ZERR open(ImageDesc d, const DestLayout& l) {
    dest_ = d;
    layout_ = l;
    if (ZERR s = IPLCompOpen(&comp_); s != ZERR_OK) return s;
    if (IPLCompSet(comp_, IPLC_dwCmpFmt, 0, l.format, sizeof(DWORD)) != ZERR_OK) return kBadFormat;
    const std::pair<DWORD, DWORD> props[] = {
        {IPLC_uWidth, l.width},          {IPLC_uHeight, l.height},
        {IPLC_uBitsPerPixel, l.bits},    {IPLC_uColorPlanes, l.samples},
        {IPLC_uKFactor, l.k_factor},     {IPLC_dwFmtFlags, l.flags & IPL_COMP_FMTFLAGS},
        {IPLC_lpfnDataDst, callback_.get()}, {IPLC_dwUserContext, context_token_.get()},
    };
    for (auto [id, value] : props) {
      if (ZERR s = IPLCompSet(comp_, id, 0, value, sizeof(DWORD)); s != ZERR_OK) return s;
    }
    if (l.quality != 0) IPLCompSet(comp_, IPLC_uQuality, 0, l.quality, sizeof(DWORD));
    // Negated pages are coded with their colours swapped, as their readers
    // swap them back; PackBytes keeps its bytes as they are.
    negate_ = l.bits == 1 && l.samples == 1 && (l.flags & ZGFMT_NEGATE_LINES) && l.format != ZGCOMPPACKBYTES;
    // A coder that takes run-transition records is handed records: a
    // decoder's records go to it as they come, with no bitmap between, and
    // raw lines are made records here. Negated lines stay raw.
    DWORD preferred = ZGCOMPRAW;
    if (ZERR s = IPLCompGet(comp_, IPLC_dwOptSrcFmt, 0, &preferred, sizeof preferred); s != ZERR_OK) return s;
    records_ = preferred == ZGCOMPREE && !negate_ && l.width <= runs::kWidthAnyRecordFits;
    const DWORD lines = preferred != ZGCOMPREE || records_ ? preferred : DWORD{ZGCOMPRAW};
    if (ZERR s = IPLCompSet(comp_, IPLC_dwSrcCmpFmt, 0, lines, sizeof(DWORD)); s != ZERR_OK) return s;
    if (records_) record_.resize(runs::encoded_entries(l.width) + 1);
    return IPLCompStart(comp_);
  }

  bool takes_records() const override { return records_; }

  ZERR write_record(std::span<const uint8_t> record, bool last) override {
    if (!records_ || record.size() < sizeof(uint16_t)) return kBadFormat;
    return code(record.data(), last);
  }

  ZERR write(std::span<uint8_t> line, bool last) override {
    if (records_) {
      if (ZERR s = runs::encode_record(line, layout_.width, record_); s != ZERR_OK) return s;
      return code(record_.data(), last);
    }
    if (negate_) runs::invert_bytes(line.first(runs::raw_bytes(layout_.width)));
    return code(line.data(), last);
  }

 private:
  ZERR code(const void* line, bool last) {
    if (ZERR s = IPLCompLine(comp_, line, last ? DWORD{IPL_COMP_END} : 0); s != ZERR_OK) return s;
    if (!last) return ZERR_OK;
    // The coded stream is complete: say so to the filter.
    static const uint8_t kNone = 0;
    return store(dest_, &kNone, 0, 1);
  }

  ImageDesc dest_ = 0;
  DestLayout layout_;
  codec::PointerToken callback_{store_to_descriptor};
  codec::PointerToken context_token_{&dest_};
  HIPLCOMP comp_ = 0;
  bool negate_ = false;
  bool records_ = false;         // the coder takes run-transition records
  std::vector<uint16_t> record_;  // a raw line made a record
};

// The image held by an in-memory descriptor, filled line by line through
// its own store: run-transition records for a run-transition image, else
// lines of the image's pitch.
class ImageWriter final : public LineWriter {
 public:
  // `image` is the live image the destination holds, resolved once for
  // the page's lines.
  ImageWriter(ImageDesc d, IPLImage& image, const DestLayout& l, DWORD pitch)
      : dest_(d), image_(image), layout_(l), pitch_(pitch) {
    if (l.format == ZGCOMPREE) {
      // Room for a line of every column, and for its colours swapped.
      record_.resize(runs::encoded_entries(l.width) + 1);
      swapped_.resize(record_.size() + 1);
    } else {
      line_.resize(std::max<DWORD>(pitch, 1));
    }
  }

  bool takes_records() const override { return layout_.format == ZGCOMPREE; }

  // A record is stored as it comes, with its colours swapped for a negated
  // destination.
  ZERR write_record(std::span<const uint8_t> record, bool last) override {
    if (!takes_records() || record.size() < sizeof(uint16_t)) return kBadFormat;
    uint16_t length = 0;
    std::memcpy(&length, record.data(), sizeof length);
    if (length > record.size()) return kBadFormat;  // a record never runs past its buffer
    if (!(layout_.flags & ZGFMT_NEGATE_LINES)) return store_line(record.data(), length, last);
    std::memcpy(record_.data(), record.data(), std::min<size_t>(length, 2 * record_.size()));
    if (ZERR s = runs::negate_record(record_, swapped_); s != ZERR_OK) return s;
    return store_line(swapped_.data(), swapped_[0], last);
  }

  // A record goes into the image's storage where it is built, unless its
  // colours are to be swapped.
  std::byte* record_place(size_t bytes) override {
    if (!takes_records() || (layout_.flags & ZGFMT_NEGATE_LINES)) return nullptr;
    if (!image_.lines.exists() || image_.lines.stored() >= image_.nHeight) return nullptr;
    return image_.lines.place(bytes);
  }

  ZERR store_placed(std::byte* place, size_t bytes, size_t written, bool last) override {
    uint16_t length = 0;
    std::memcpy(&length, place, sizeof length);
    if (last) {
      // As store_line(): the filter learns what it holds first.
      ZERR s = 0;
      SetImageAttr(dest_, kAttrStoredBytes, static_cast<LPARAM>(total_ + length), &s);
      if (s != ZERR_OK) {
        image_.lines.clear_placed(place, bytes);
        return s;
      }
    }
    if (ZERR s = image_.lines.store_placed(place, bytes, written); s != ZERR_OK) return s;
    total_ += length;
    return last ? image_.lines.finish() : ZERR_OK;
  }

  void drop_placed(std::byte* place, size_t bytes) override { image_.lines.clear_placed(place, bytes); }

  ZERR write(std::span<uint8_t> line, bool last) override {
    const size_t n = static_cast<size_t>((uint64_t{layout_.width} * layout_.bits * layout_.samples + 7) / 8);
    if (layout_.format == ZGCOMPREE) {
      // Run-transition lines keep their order; only the polarity is the
      // descriptor's.
      if (layout_.flags & ZGFMT_NEGATE_LINES) runs::invert_bytes(line.first(n));
      if (ZERR s = runs::encode_record(line.first(n), layout_.width, record_); s != ZERR_OK) return s;
      return store_line(record_.data(), record_[0], last);
    }
    std::memcpy(line_.data(), line.data(), std::min<size_t>(n, pitch_));
    std::span<uint8_t> stored = std::span(line_).first(std::min<size_t>(n, pitch_));
    if (layout_.samples == 1) {
      if (layout_.bits == 1 && !(layout_.flags & ZGFMT_REVERSE_LINES)) runs::reverse_bits(stored);
      if (layout_.flags & ZGFMT_NEGATE_LINES) runs::invert_bytes(stored);
    }
    return store_line(line_.data(), pitch_, last);
  }

 private:
  static constexpr DWORD kAttrStoredBytes = 133;

  ZERR store_line(const void* data, DWORD bytes, bool last) {
    total_ += bytes;
    if (last) {
      // The filter learns what it holds before the image is complete.
      ZERR s = 0;
      SetImageAttr(dest_, kAttrStoredBytes, static_cast<LPARAM>(total_), &s);
      if (s != ZERR_OK) return s;
    }
    return image_data_store(image_, data, bytes, 1, last ? DWORD{IPL_STORE_LAST} : DWORD{0});
  }

  ImageDesc dest_;
  IPLImage& image_;
  DestLayout layout_;
  DWORD pitch_;
  std::vector<uint16_t> record_, swapped_;
  std::vector<uint8_t> line_;  // the image's pitch, its padding kept 0
  DWORD total_ = 0;
};

}  // namespace

ZERR LineWriter::write_record(std::span<const uint8_t>, bool) { return kBadFormat; }

ZERR LineWriter::store_placed(std::byte*, size_t, size_t, bool) { return kBadFormat; }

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
    case ZGCOMPG4:
    case ZGCOMPPACKBYTES:
    case ZGCOMPJPEG: {
      auto w = std::make_unique<CompWriter>();
      if (ZERR s = w->open(destination, layout); s != ZERR_OK) return s;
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
  IPLImage* object = DerefImageHandle(image, &s);
  if (object == nullptr) return s;
  writer = std::make_unique<ImageWriter>(destination, *object, layout, pitch);
  return ZERR_OK;
}

}  // namespace imglib::copy
