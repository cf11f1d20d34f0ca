#include "copy/line_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/callback_token.h"
#include "codecs/ccitt_decode.h"
#include "codecs/decompressor.h"
#include "codecs/codec_formats.h"
#include "ipl/codec.h"
#include "core/status.h"
#include "ipl/formats.h"
#include "ipl/image.h"
#include "runs/byte_transform.h"
#include "runs/ree.h"

namespace imglib::copy {
namespace {

// Every format the decompressor decodes: facsimile codings, stored lines,
// PackBytes, RLE8 and RLE4, JPEG.
constexpr bool decodable(DWORD format) {
  switch (format) {
    case ZGCOMPRAW:
    case ZGCOMPPACKDIB:
    case ZGCOMPG31D:
    case ZGCOMPG32D:
    case ZGCOMPTIFF2:
    case ZGCOMPG4:
    case ZGCOMPPACKBYTES:
    case ZGCOMPRLE8:
    case ZGCOMPRLE4:
    case ZGCOMPJPEG:
      return true;
    default:
      return false;
  }
}

struct SourceContext {
  ImageDesc source;
  bool strips_joined = false;  // the source's strips are one coded stream
  DWORD offset = 0;
};

ZERR WINAPI retrieve_counted(LPBYTE buffer, DWORD room, DWORD* delivered, LPVOID context) {
  auto* c = static_cast<SourceContext*>(context);
  ZERR s = retrieve_from_descriptor(buffer, room, delivered, &c->source);
  c->offset += *delivered;
  if (s == ZERR_END_OF_STRIP && c->strips_joined) s = ZERR_OK;
  return s;
}

// Lines decoded by a decompressor object fed from the descriptor, as raw
// lines: the object owns the coded bytes' treatment, strips and refills.
class DecompReader final : public LineReader {
 public:
  ~DecompReader() override {
    if (decomp_ != 0) IPLDecompClose(decomp_);
  }

  ZERR open(ImageDesc source, const SourceLayout& l, bool records) {
    layout_ = l;
    records_ = records;
    context_.source = source;
    // A decompressor without strips takes the whole image as one stream.
    context_.strips_joined = l.format == ZGCOMPJPEG || l.strip_lines == 0;
    if (ZERR s = IPLDecompOpen(&decomp_); s != ZERR_OK) return s;
    if (IPLDecompSet(decomp_, IPLD_dwCmpFmt, 0, l.format, sizeof(DWORD)) != ZERR_OK) return kBadFormat;
    // Decoded facsimile lines stay in the copy's own bit order; the
    // destination's order is applied when they are written.
    DWORD flags = l.flags & IPL_DECOMP_FMTFLAGS;
    if (l.format != ZGCOMPRAW && l.format != ZGCOMPPACKDIB) flags &= ~DWORD{ZGFMT_REVERSE_LINES};
    const std::pair<DWORD, DWORD> props[] = {
        {IPLD_uWidth, l.width},          {IPLD_uBitsPerPixel, l.bits}, {IPLD_uColorPlanes, l.samples},
        {IPLD_uHeight, l.height},        {IPLD_uKFactor, l.k_factor},  {IPLD_uTileLength, l.strip_lines},
        {IPLD_dwFmtFlags, flags},        {IPLD_dwDestCmpFmt, records ? DWORD{ZGCOMPREE} : DWORD{ZGCOMPRAW}},
        {IPLD_lpfnDataSrc, callback_.get()},
        {IPLD_dwUserContext, context_token_.get()},
    };
    for (auto [id, value] : props) {
      if (ZERR s = IPLDecompSet(decomp_, id, 0, value, sizeof(DWORD)); s != ZERR_OK) return s;
    }
    // Stored lines are read at their stored pitch; decoded ones at the
    // plain one.
    pitch_ = l.format == ZGCOMPRAW || l.format == ZGCOMPPACKDIB ? l.pitch : l.row_bytes();
    IPLDecompSet(decomp_, IPLD_uPitch, 0, pitch_, sizeof(DWORD));
    if (ZERR s = IPLDecompStart(decomp_); s != ZERR_OK) return s;
    // The object is ours for the page: its handle is resolved once, not
    // for every line.
    object_ = deref_decomp(decomp_);
    return object_ != nullptr ? ZERR_OK : ZERR_BAD_HANDLE;
  }

  DWORD pitch() const { return pitch_; }

  ZERR read(std::span<uint8_t> line) override { return next(line.data(), nullptr); }

  size_t in_place_bytes() const override {
    return records_ ? object_->work.in_place_entries() * sizeof(uint16_t) : 0;
  }

  ZERR read_in_place(std::byte* place, size_t* written) override {
    *written = in_place_bytes();
    if (*written == 0) return kBadFormat;
    const ZERR s = next(reinterpret_cast<uint8_t*>(place), reinterpret_cast<uint16_t*>(place));
    uint16_t length = 0;
    std::memcpy(&length, place, sizeof length);
    // The record, and the decoder's stores past its changes.
    if (s == ZERR_OK) *written = std::min<size_t>(*written, length + 2 * ccitt::kWrittenPastChanges);
    return s;
  }

 private:
  // The next line into `line`, or decoded into the record at `place`.
  ZERR next(uint8_t* line, uint16_t* place) {
    if (ended_) return ZERR_BAD_DATA;
    for (;;) {
      DWORD length = 0, flags = 0;
      const ZERR s = place != nullptr ? get_record_in_place(*object_, place, &length, &flags)
                                      : decomp_get_line(*object_, line, &length, &flags);
      if (s == ZERR_BAD_DATA) {
        ended_ = true;
        return s;
      }
      if (s != ZERR_OK) return s;
      if (flags & IPL_LINE_MADE) {
        ++lines_;
        // Data that ends before the page does is broken: the blank line
        // that stands for its end is not one of the page's.
        if ((flags & IPL_LINE_LAST) && lines_ < layout_.height) {
          ended_ = true;
          return ZERR_BAD_DATA;
        }
        if (!records_ && length < layout_.row_bytes()) {
          std::memset(line + length, 0, layout_.row_bytes() - length);
        }
        return ZERR_OK;
      }
      if (!(flags & IPL_LINE_MORE)) {
        ended_ = true;
        return ZERR_BAD_DATA;
      }
    }
  }

 public:
  DWORD data_offset() const override {
    DWORD offset = 0;
    if (layout_.format == ZGCOMPJPEG) return context_.offset;
    IPLDecompGet(decomp_, IPLD_dwCompDataOffset, 0, &offset, sizeof offset);
    return offset;
  }

 private:
  SourceLayout layout_;
  SourceContext context_;
  codec::PointerToken callback_{retrieve_counted};
  codec::PointerToken context_token_{&context_};
  HIPLDECOMP decomp_ = 0;
  IPLDecompressor* object_ = nullptr;  // decomp_ resolved
  DWORD pitch_ = 0;
  DWORD lines_ = 0;
  bool records_ = false;
  bool ended_ = false;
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

ZERR LineReader::read_in_place(std::byte*, size_t* written) {
  *written = 0;
  return kBadFormat;
}

ZERR WINAPI retrieve_from_descriptor(LPBYTE buffer, DWORD room, DWORD* delivered, LPVOID context) {
  *delivered = 0;
  return ImageDataRetrieve(*static_cast<ImageDesc*>(context), buffer, room, delivered);
}

ZERR make_reader(ImageDesc source, const SourceLayout& layout, bool& records, std::unique_ptr<LineReader>& reader) {
  if (layout.width == 0 || layout.width > runs::kMaxWidth || layout.height == 0) return kBadSize;
  if (!decodable(layout.format)) return kBadFormat;
  records = records && codec::is_fax(layout.format) && layout.width <= runs::kWidthAnyRecordFits;
  auto r = std::make_unique<DecompReader>();
  if (ZERR s = r->open(source, layout, records); s != ZERR_OK) return s;
  reader = std::move(r);
  return ZERR_OK;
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
