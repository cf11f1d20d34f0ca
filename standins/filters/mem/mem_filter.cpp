// ZMEM32.FLT: the in-memory storage filter. A descriptor holds one image of
// the image library (IPLImage) or, for a coded format, the coded bytes that
// were stored into it. It hands out the image in the line form a caller asks
// for (attribute 221: 2 raw or packed-bitmap lines, 4 run-transition lines)
// by converting the image in place; coded data is given back as it was
// stored. Turning lines into coded data, or coded data into lines, is the
// image library's copy pipeline's work, not the filter's.
//
// A page held coded and decoded for a reader keeps its coded data beside the
// lines (231 holds the decoded image): while the lines are those the coded
// data gave (their digest, checked whenever coded data are asked for or the
// lines change form), the descriptor still offers the coded form, and asking
// for it (221 = 1) lets the image go and gives back the data as they were
// stored, so a page that no one changed is never coded again. Any other
// image held, any bitmap made of the page and any lines stored drop the
// coded data. A reader whose decoding of the coded data failed notes its
// status in 232; the note lasts while those data are held unchanged, so a
// broken page is not decoded again by every reader that asks for its lines.
//
// Attributes of the filter: 221 the kind of lines held (1 coded, 2 raw or
// packed bitmap, 4 run-transition, 0x20 a device bitmap; a set converts),
// 222 the image handle (a set makes the descriptor hold that image, 0 takes
// it out without closing it), 223 the kinds it can give (0x1 coded, 0x2 raw or packed bitmap, 0x4
// and 0x20 run-transition), 175 holds the image given and describes the
// descriptor by it, 133 the bytes stored, 215 the palette to show the image
// with (a handle the descriptor keeps but does not own), 227 a mapping name
// (a set copies the image as a packed DIB into an owner-only named mapping
// of DibMap's layout; a set of 0 withdraws it). The descriptor owns
// the image it holds: it is closed when it is replaced, removed or the
// descriptor goes.
//
// Kind 0x40 gives the page (1, 8 or 24 bits) as a packed DIB in global
// memory, which 222 then reads; 222 = 0 hands it out to the caller. A DIB
// set through 222 after 221 = 0x40 becomes the content (and is the
// descriptor's until 222 = 0). 221 = 0x20 or 0x40 on a descriptor that holds
// nothing is kept for the bitmap or DIB to come; 224 (the device context of
// a bitmap set through 222) is taken and not kept.
//
// Kind 0x20 gives a bitonal page as a monochrome bitmap of the platform's
// drawing (black where the page is black), which 222 then reads and which a
// memory device context can select; a bitmap set through 222 is held in its
// place (and owned like an image). The next request for kind 2 or 4 turns
// the bitmap back into lines of the page's size and resolutions. A held
// bitmap describes the descriptor as raw bitonal lines of its size, and the
// data messages read its rows as such lines, a band at a time, leaving it
// the content: the page is not held twice over to be read.
//
// Data messages move the image's lines: raw and packed-bitmap lines of the
// descriptor's pitch (14; the image's own pitch when 0), run-transition
// lines as their records. The image keeps bitonal lines with the first pixel
// in the top bit; the data messages carry them in the order the descriptor's
// format flags name (0x2 clear: every byte bit-reversed), as a file filter
// does. A store of lines makes the image from the
// descriptor's attributes when there is none, and the last chunk completes
// it. Only the start of the data can be sought.

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "bitmap_rows.h"
#include "dib_publication.h"
#include "filter_kit.h"
#include "window_calls.h"
#include "filterhub.h"
#include "ipl/formats.h"
#include "line_digest.h"
#include "ipl/image.h"
#include "strip_bytes.h"
#include "win/memory.h"
#include "win/ui/gdi.h"

namespace zflt::mem {
namespace {

constexpr FilterInfo kInfo = {STGFLT_ID_MEMORY, 0x0100, "", 0, ZGCOMPRESSIONALLCAP};

// The filter's own attributes.
constexpr DWORD kAttrStoredBytes = 133;
constexpr DWORD kAttrHoldImage = 175;
constexpr DWORD kAttrOffers = IMGATTR_MEMOFFERS;
constexpr DWORD kAttrPublish = 227;
constexpr DWORD kAttrHoldDecoded = 231;
constexpr DWORD kAttrDecodeFailed = 232;

// Kinds of lines (221) and what the held content offers (223).
constexpr DWORD kKindCoded = 1;
constexpr DWORD kKindLines = 2;
constexpr DWORD kKindRuns = 4;
constexpr DWORD kKindBitmap = 0x20;
constexpr DWORD kKindDib = 0x40;
constexpr DWORD kAttrBitmapDc = 224;
constexpr DWORD kOffersCoded = IMGMEM_OFFERS_CODED;
constexpr DWORD kOffersLines = IMGMEM_OFFERS_LINES;
constexpr DWORD kOffersRuns = IMGMEM_OFFERS_RUNS;

constexpr size_t kEmptyRecord = 10;  // the all-white run-transition record

bool is_line_format(DWORD code) { return code == ZGCOMPRAW || code == ZGCOMPREE || code == ZGCOMPPACKDIB; }

DWORD image_value(HIPLIMAGE image, DWORD id, ZERR* status = nullptr) {
  DWORD value = 0;
  const ZERR s = IPLImageGet(image, id, 0, &value, sizeof(value));
  if (status != nullptr) *status = s;
  return value;
}

ZERR image_set(HIPLIMAGE image, DWORD id, DWORD value) { return IPLImageSet(image, id, 0, value, sizeof(value)); }

// Palettes: the descriptor keeps red, green, blue, 0; the image blue, green,
// red, 0.
void swap_red_blue(std::array<uint8_t, IMG_PALETTE_BYTES>& palette) {
  for (size_t i = 0; i < palette.size(); i += 4) std::swap(palette[i], palette[i + 2]);
}

class MemFilter final : public ImageFilter {
 public:
  ~MemFilter() override { drop(); }

  std::unique_ptr<MemFilter> closed_copy() const {
    auto copy = std::make_unique<MemFilter>();
    copy->name = name;
    return copy;
  }

  ZERR open(void*) override {
    offered_ = false;
    if (!held_) return ZERR_NOT_FOUND;  // nothing was ever created or put here
    rewind();
    return 0;
  }
  ZERR close(void*) override {
    offered_ = false;
    pending_.clear();
    return 0;
  }
  ZERR create(void*) override {
    offered_ = false;
    drop();
    held_ = true;
    rewind();
    return 0;
  }
  ZERR remove(void*) override {
    offered_ = false;
    drop();
    return 0;
  }

  DWORD retrieve(void* data, uint8_t* buffer, DWORD count, ZERR* status) override {
    offered_ = false;
    if (bitmap_ != 0) return retrieve_bitmap_rows(data, buffer, count, status);
    if (image_ == 0) {
      if (!held_) {
        *status = ZERR_NOT_FOUND;
        return 0;
      }
      return coded_.retrieve(buffer, count, status);
    }
    return retrieve_lines(data, buffer, count, status);
  }

  DWORD store(void* data, const uint8_t* buffer, DWORD count, ZERR* status) override {
    offered_ = false;
    const ZERR end = *status;
    *status = 0;
    const DWORD format = header_get(data, IMGATTR_COMPFORMAT);
    DWORD taken = 0;
    if (is_line_format(format)) {
      taken = store_lines(data, format, buffer, count, end, status);
    } else {
      if (decoded_) forget_coded();  // the kept data of the page before: new data start afresh
      close_image();
      coded_.store(buffer, count, end);
      decode_failed_ = 0;  // other data: they may decode
      taken = count;
    }
    held_ = true;
    stored_bytes_ += taken;
    return taken;
  }

  DWORD seek(void*, DWORD, DWORD position, ZERR* status) override {
    offered_ = false;
    if (position != 0) {
      *status = kBadPosition;
      return 0;
    }
    rewind();
    return 0;
  }

  std::optional<Reply> get(void*, DWORD id, LPARAM, ZERR) override {
    offered_ = false;
    switch (id) {
      case IMGATTR_MEMKIND:
        return Reply{kind(), 0};
      case IMGATTR_MEMIMAGE:
        if (dib_ != 0) return Reply{dib_, 0};
        return Reply{bitmap_ != 0 ? bitmap_ : image_, 0};
      case kAttrOffers:
        return Reply{offers(), 0};
      case kAttrStoredBytes:
        return Reply{stored_bytes_, 0};
      case kAttrDecodeFailed:
        return Reply{static_cast<DWORD>(decode_failed_), 0};
      case IMGATTR_HPALETTE:
        return Reply{palette_handle_, 0};
      default:
        return std::nullopt;
    }
  }

  std::optional<Reply> set(void* data, DWORD id, LPARAM value) override {
    const bool offered = std::exchange(offered_, false);
    const auto number = static_cast<DWORD>(value);
    switch (id) {
      case IMGATTR_MEMKIND: {
        const DWORD old = kind();
        return Reply{old, select(data, number, offered)};
      }
      case IMGATTR_MEMIMAGE:
        if (number == 0 && dib_ != 0) return Reply{std::exchange(dib_, 0), 0};  // taken out: the caller's now
        if (number != 0 && wants_dib() && GlobalSize(static_cast<HGLOBAL>(number)) != 0) {
          return Reply{dib_, hold_dib(data, static_cast<HGLOBAL>(number))};
        }
        [[fallthrough]];
      case kAttrHoldImage: {
        const DWORD old = bitmap_ != 0 ? bitmap_ : image_;
        if (ui::is_bitmap(static_cast<HGDIOBJ>(number))) {
          return Reply{old, hold_bitmap(data, static_cast<HBITMAP>(number))};
        }
        ZERR status = hold(number);
        if (status == 0 && id == kAttrHoldImage && image_ != 0) status = describe(data);
        return Reply{old, status};
      }
      case kAttrHoldDecoded: {
        const DWORD old = bitmap_ != 0 ? bitmap_ : image_;
        return Reply{old, hold_decoded(data, number)};
      }
      case kAttrStoredBytes: {
        const DWORD old = stored_bytes_;
        stored_bytes_ = number;
        return Reply{old, 0};
      }
      case kAttrDecodeFailed: {
        // Only of coded data held alone: there is nothing else to decode.
        if (image_ != 0 || bitmap_ != 0 || coded_.empty()) return Reply{0, ZERR_BAD_PARAM};
        return Reply{static_cast<DWORD>(std::exchange(decode_failed_, static_cast<ZERR>(number))), 0};
      }
      case IMGATTR_HPALETTE:
        return Reply{std::exchange(palette_handle_, number), 0};
      case kAttrBitmapDc:
        return Reply{0, 0};  // the device context of a bitmap set through 222: nothing to keep
      case kAttrPublish:
        return Reply{0, publish(data, reinterpret_cast<const char*>(value))};
      default:
        return std::nullopt;
    }
  }

 private:
  DWORD kind() const {
    if (dib_ != 0) return kKindDib;
    if (bitmap_ != 0) return kKindBitmap;
    if (image_ != 0) return image_value(image_, IPLI_dwCmpFmt) == ZGCOMPREE ? kKindRuns : kKindLines;
    return coded_.empty() ? pending_kind_ : kKindCoded;
  }

  bool bitonal() const {
    return image_value(image_, IPLI_uBitsPerSample) == 1 && image_value(image_, IPLI_uSamplesPerPixel) == 1;
  }

  DWORD offers() {
    if (bitmap_ != 0) return kOffersLines | kOffersRuns;
    if (image_ != 0) {
      offered_ = coded_stands();
      return kOffersLines | (bitonal() ? kOffersRuns : 0) | (offered_ ? kOffersCoded : 0);
    }
    return coded_.empty() ? 0 : kOffersCoded;
  }

  // Whether the kept coded data are still the held image's page.
  bool coded_stands() const { return decoded_ && image_ != 0 && line_digest(image_) == decoded_->digest; }

  void forget_coded() {
    coded_.clear();
    decoded_.reset();
    decode_failed_ = 0;
  }

  // Holds `image`, decoded from the coded data held, and keeps the data.
  ZERR hold_decoded(void* data, DWORD image) {
    if (image == 0 || image_ != 0 || bitmap_ != 0 || coded_.empty()) return ZERR_BAD_PARAM;
    const Decoded decoded{header_get(data, IMGATTR_COMPFORMAT), header_get(data, IMGATTR_PITCH), 0};
    StripBytes coded = std::move(coded_);
    ZERR status = hold(image);
    coded_ = std::move(coded);
    coded_.rewind();
    if (status == 0) status = describe(data);
    if (status != 0) {
      coded_.clear();
      return status;
    }
    decoded_ = decoded;
    decoded_->digest = line_digest(image_);
    decode_failed_ = 0;
    return 0;
  }

  // The kept coded data in place of the image, when they still stand.
  // `offered`: the coded form was found standing by the offers' answer
  // just before, the descriptor's last message.
  ZERR back_to_coded(void* data, bool offered) {
    if (!offered && !coded_stands()) return ZERR_UNSUPPORTED;  // coding lines is the copy pipeline's work
    const Decoded decoded = *decoded_;
    IPLImageClose(image_);
    image_ = 0;
    drop_dib();
    decoded_.reset();
    rewind();
    ZERR status = header_set(data, IMGATTR_COMPFORMAT, decoded.format);
    if (status == 0) status = header_set(data, IMGATTR_PITCH, decoded.pitch);
    return status;
  }

  // Converts the held image's lines to `format`; kept coded data follow
  // the lines when they still stand, and go otherwise.
  ZERR convert_lines(DWORD format) {
    if (image_value(image_, IPLI_dwCmpFmt) == format) return 0;
    if (decoded_ && !coded_stands()) forget_coded();
    if (ZERR status = IPLImageConvert(image_, format)) {
      forget_coded();
      return status;
    }
    if (decoded_) decoded_->digest = line_digest(image_);
    return 0;
  }

  // Brings the held content into the kind asked for, and the descriptor's
  // format with it.
  ZERR select(void* data, DWORD wanted, bool offered = false) {
    if ((wanted == kKindBitmap || wanted == kKindDib) && image_ == 0 && bitmap_ == 0 && coded_.empty()) {
      // Kept for a bitmap or DIB to come through 222.
      pending_kind_ = wanted;
      return 0;
    }
    if (wanted == kKindDib) return to_dib(data);
    drop_dib();
    if (wanted == kKindBitmap) return to_bitmap(data);
    if (wanted != kKindCoded && wanted != kKindLines && wanted != kKindRuns) return ZERR_BAD_PARAM;
    if (bitmap_ != 0) {
      if (wanted == kKindCoded) return ZERR_UNSUPPORTED;
      if (ZERR status = from_bitmap(data)) return status;
    }
    if (image_ == 0 && !coded_.empty()) return wanted == kKindCoded ? 0 : ZERR_NOT_FOUND;
    if (image_ == 0 && wanted == kKindCoded) return ZERR_NOT_FOUND;
    if (image_ == 0) {
      // Without an image the kind is kept for the one to come, which
      // brings its own.
      pending_kind_ = wanted;
      return 0;
    }
    if (wanted == kKindCoded) return back_to_coded(data, offered);
    DWORD format = image_value(image_, IPLI_dwCmpFmt);
    if (wanted == kKindRuns) {
      if (!bitonal()) return kBitsUnsupported;
      format = ZGCOMPREE;
    } else if (format == ZGCOMPREE) {
      format = ZGCOMPRAW;
    }
    if (ZERR status = convert_lines(format)) return status;
    rewind();
    return header_set(data, IMGATTR_COMPFORMAT, format);
  }

  // Holds `image` (0: takes the image out, leaving it to the caller).
  ZERR hold(HIPLIMAGE image) {
    if (image != 0) {
      ZERR status = 0;
      image_value(image, IPLI_nWidth, &status);
      if (status != 0) return status;
    }
    if (image_ != 0 && image_ != image && image != 0) IPLImageClose(image_);
    if (image != 0) drop_bitmap();
    if (image != 0) drop_dib();
    if (image == 0 && bitmap_ != 0) {
      bitmap_ = 0;  // taken out: the caller's now
      return 0;
    }
    image_ = image;
    if (image != 0) pending_kind_ = 0;
    if (image != 0) {
      forget_coded();
      held_ = true;
    }
    rewind();
    return 0;
  }

  // The descriptor's attributes from the held image.
  ZERR describe(void* data) {
    const DWORD bits = image_value(image_, IPLI_uBitsPerSample);
    const std::pair<DWORD, DWORD> attributes[] = {
        {IMGATTR_WIDTH, IPLI_nWidth},           {IMGATTR_HEIGHT, IPLI_nHeight},
        {IMGATTR_PITCH, IPLI_nPitch},           {IMGATTR_XRES, IPLI_nHDpi},
        {IMGATTR_YRES, IPLI_nVDpi},             {IMGATTR_SAMPLESPERPIXEL, IPLI_uSamplesPerPixel},
        {IMGATTR_BITSPERSAMPLE, IPLI_uBitsPerSample}, {IMGATTR_COMPFORMAT, IPLI_dwCmpFmt},
    };
    for (auto [attribute, property] : attributes) {
      if (ZERR status = header_set(data, attribute, image_value(image_, property))) return status;
    }
    if (bits == 1) return 0;
    const DWORD colours = image_value(image_, IPLI_uNumColors);
    std::array<uint8_t, IMG_PALETTE_BYTES> palette{};
    if (ZERR status = IPLImageGet(image_, IPLI_Palette, 0, palette.data(), IMG_PALETTE_BYTES)) return status;
    swap_red_blue(palette);
    if (ZERR status = header_set(data, IMGATTR_PALETTECOUNT, colours)) return status;
    ZERR status = 0;
    DefStorageProc(data, STGMSG_SETATTR, IMGATTR_PALETTE, reinterpret_cast<LPARAM>(palette.data()), &status);
    return status;
  }

  // A new image from the descriptor's attributes, for lines stored into it.
  ZERR make_image(void* data, DWORD format) {
    HIPLIMAGE image = 0;
    if (ZERR status = IPLImageOpen(&image)) return status;
    const DWORD bits = header_get(data, IMGATTR_BITSPERSAMPLE);
    const std::pair<DWORD, DWORD> properties[] = {
        {IPLI_uBitsPerSample, bits},
        {IPLI_uSamplesPerPixel, header_get(data, IMGATTR_SAMPLESPERPIXEL)},
        {IPLI_nWidth, header_get(data, IMGATTR_WIDTH)},
        {IPLI_nHeight, header_get(data, IMGATTR_HEIGHT)},
        {IPLI_nHDpi, header_get(data, IMGATTR_XRES)},
        {IPLI_nVDpi, header_get(data, IMGATTR_YRES)},
        {IPLI_dwCmpFmt, format},
    };
    ZERR status = 0;
    for (auto [property, value] : properties) {
      if (status == 0) status = image_set(image, property, value);
    }
    if (status == 0 && bits > 1) {
      const DWORD colours = std::min<DWORD>(header_get(data, IMGATTR_PALETTECOUNT), 256);
      std::array<uint8_t, IMG_PALETTE_BYTES> palette{};
      ZERR size = IMG_PALETTE_BYTES;
      DefStorageProc(data, STGMSG_GETATTR, IMGATTR_PALETTE, reinterpret_cast<LPARAM>(palette.data()), &size);
      swap_red_blue(palette);
      status = image_set(image, IPLI_uNumColors, colours);
      if (status == 0) {
        status = IPLImageSet(image, IPLI_Palette, 0, reinterpret_cast<DWORD_PTR>(palette.data()), IMG_PALETTE_BYTES);
      }
    }
    // The lines are made now, so a layout they cannot have is refused at the
    // first store.
    if (status == 0) status = IPLImageAllocate(image, 0);
    if (status != 0) {
      IPLImageClose(image);
      return status;
    }
    close_image();
    forget_coded();
    image_ = image;
    return 0;
  }

  // Whether the data messages carry the held image's lines with every byte
  // bit-reversed: bitonal raw or packed-bitmap lines whose descriptor does
  // not ask for the first pixel in the top bit.
  bool reversed_lines(void* data) const {
    if (image_value(image_, IPLI_dwCmpFmt) == ZGCOMPREE || !bitonal()) return false;
    return (header_get(data, IMGATTR_FORMATFLAGS) & kFlagLineOrder) == 0;
  }

  // The bytes of a line as the data messages carry it: the descriptor's
  // pitch, or the image's own.
  DWORD line_bytes(void* data) const {
    const DWORD pitch = header_get(data, IMGATTR_PITCH);
    return pitch != 0 ? pitch : image_value(image_, IPLI_nPitch);
  }

  DWORD store_lines(void* data, DWORD format, const uint8_t* buffer, DWORD count, ZERR end, ZERR* status) {
    if (image_ == 0) {
      if (ZERR s = make_image(data, format)) {
        *status = s;
        return 0;
      }
    }
    pending_.insert(pending_.end(), buffer, buffer + count);
    const bool reverse = reversed_lines(data);
    ZERR s = image_value(image_, IPLI_dwCmpFmt) == ZGCOMPREE ? store_records() : store_rows(line_bytes(data), reverse);
    if (s == 0 && end == STG_END_OF_IMAGE) {
      // What is left is a line cut short: raw lines are padded, a record is
      // refused.
      if (!pending_.empty() && image_value(image_, IPLI_dwCmpFmt) != ZGCOMPREE) {
        pending_.resize(line_bytes(data), 0);
        s = store_rows(line_bytes(data), reverse);
      }
      if (s == 0 && !pending_.empty()) s = ZERR_BAD_DATA;
      if (s == 0) s = IPLImageDataStore(image_, nullptr, 0, 0, IPL_STORE_LAST);
      pending_.clear();
    }
    *status = s;
    return s == 0 ? count : 0;
  }

  // Whole rows of `bytes` each from the pending bytes, each made the image's
  // pitch (cut, or padded with 0), every byte bit-reversed first when asked.
  ZERR store_rows(DWORD bytes, bool reverse) {
    if (bytes == 0) return ZERR_BAD_PARAM;
    const DWORD pitch = image_value(image_, IPLI_nPitch);
    const size_t rows = pending_.size() / bytes;
    if (reverse) {
      for (size_t i = 0; i < rows * bytes; ++i) pending_[i] = kReversedBits[pending_[i]];
    }
    ZERR status = 0;
    if (bytes == pitch) {
      status = IPLImageDataStore(image_, pending_.data(), pitch, static_cast<DWORD>(rows), 0);
    } else {
      std::vector<uint8_t> row(pitch);
      for (size_t r = 0; r < rows && status == 0; ++r) {
        std::fill(row.begin(), row.end(), 0);
        std::memcpy(row.data(), pending_.data() + r * bytes, std::min<size_t>(bytes, pitch));
        status = IPLImageDataStore(image_, row.data(), pitch, 1, 0);
      }
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(rows * bytes));
    return status;
  }

  // Whole records from the pending bytes.
  ZERR store_records() {
    size_t at = 0;
    ZERR status = 0;
    while (status == 0 && pending_.size() - at >= 2) {
      uint16_t length = 0;
      std::memcpy(&length, pending_.data() + at, sizeof(length));
      if (length < kEmptyRecord || length % 2 != 0) {
        status = ZERR_BAD_DATA;
        break;
      }
      if (pending_.size() - at < length) break;
      status = IPLImageDataStore(image_, pending_.data() + at, 0, 1, 0);
      at += length;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
    return status;
  }

  // The stored lines one after another; the last byte of the last line ends
  // the image.
  DWORD retrieve_lines(void* data, uint8_t* buffer, DWORD count, ZERR* status) {
    const bool records = image_value(image_, IPLI_dwCmpFmt) == ZGCOMPREE;
    const DWORD pitch = image_value(image_, IPLI_nPitch);
    const DWORD bytes = line_bytes(data);
    const bool reverse = reversed_lines(data);
    DWORD delivered = 0;
    const uint8_t* line = next_line();
    while (line != nullptr && delivered < count) {
      uint16_t length = 0;
      if (records) std::memcpy(&length, line, sizeof(length));
      const size_t size = records ? length : bytes;
      if (position_ >= size) {
        // An empty line, or one that a conversion since the last call made
        // shorter than what was read of it.
        ++line_;
        position_ = 0;
        line = next_line();
        continue;
      }
      const size_t n = std::min<size_t>(count - delivered, size - position_);
      // Past the image's pitch a wider line is padded with 0.
      const size_t copied = records ? n : std::min<size_t>(n, pitch > position_ ? pitch - position_ : 0);
      std::memcpy(buffer + delivered, line + position_, copied);
      if (reverse) {
        for (size_t i = delivered; i < delivered + copied; ++i) buffer[i] = kReversedBits[buffer[i]];
      }
      std::memset(buffer + delivered + copied, 0, n - copied);
      delivered += static_cast<DWORD>(n);
      position_ += n;
      if (position_ == size) {
        ++line_;
        position_ = 0;
        line = next_line();
      }
    }
    if (line == nullptr) *status = STG_END_OF_IMAGE;
    return delivered;
  }

  // The next line to deliver, or null past the last one stored.
  const uint8_t* next_line() const {
    void* address = nullptr;
    if (IPLImageGet(image_, IPLI_LineAddress, static_cast<LONG>(line_), &address, sizeof(address)) != 0) return nullptr;
    return static_cast<const uint8_t*>(address);
  }

  void rewind() {
    coded_.rewind();
    position_ = 0;
    line_ = 0;
    rows_.reset();
  }

  // The image shown under `name` (null: withdrawn), as raw lines.
  ZERR publish(void* data, const char* name) {
    if (name == nullptr) {
      published_.withdraw();
      return 0;
    }
    if (image_ == 0 && bitmap_ == 0) return ZERR_NOT_FOUND;
    if (ZERR status = select(data, kKindLines)) return status;
    return published_.publish(image_, name);
  }

  void close_image() {
    if (image_ != 0) IPLImageClose(image_);
    image_ = 0;
    drop_bitmap();
    drop_dib();
  }

  // ---- DIBs in global memory (kind 0x40) --------------------------------------------

  void drop_dib() {
    if (dib_ != 0) GlobalFree(dib_);
    dib_ = 0;
  }

  // 221 asked for a DIB (now or for the content to come).
  bool wants_dib() const { return dib_ != 0 || (image_ == 0 && bitmap_ == 0 && pending_kind_ == kKindDib); }

  // The page's lines as a packed DIB the descriptor holds beside them
  // until 222 = 0 hands it out.
  ZERR to_dib(void* data) {
    if (dib_ != 0) return 0;
    if (bitmap_ != 0) {
      if (ZERR status = from_bitmap(data)) return status;
    }
    if (image_ == 0) return coded_.empty() ? ZERR_NOT_FOUND : ZERR_UNSUPPORTED;  // decoding is the pipeline's work
    if (image_value(image_, IPLI_dwCmpFmt) != ZGCOMPRAW) {
      if (ZERR status = convert_lines(ZGCOMPRAW)) return status;
      rewind();
      if (ZERR status = header_set(data, IMGATTR_COMPFORMAT, ZGCOMPRAW)) return status;
    }
    HGLOBAL dib = 0;
    if (ZERR status = make_packed_dib(image_, &dib)) return status;
    dib_ = dib;
    return 0;
  }

  // A DIB set through 222 becomes the content; the descriptor keeps the DIB
  // until 222 = 0 lets go of it.
  ZERR hold_dib(void* data, HGLOBAL dib) {
    if (dib == dib_) return 0;
    HIPLIMAGE image = 0;
    if (ZERR status = image_from_dib(dib, &image)) return status;
    if (ZERR status = hold(image)) {
      IPLImageClose(image);
      return status;
    }
    held_ = true;
    dib_ = dib;
    return describe(data);
  }

  void drop_bitmap() {
    rows_.reset();
    if (bitmap_ != 0) ui::DeleteObject(bitmap_);
    bitmap_ = 0;
  }

  // ---- Device bitmaps ----------------------------------------------------------

  // The bytes of a monochrome bitmap's row: whole 16-bit words.
  static size_t bitmap_stride(DWORD width) { return (size_t{width} + 15) / 16 * 2; }

  // The held bitonal image as a monochrome bitmap, which replaces it. Set
  // bits of the page are black, 0 bits of the bitmap.
  ZERR to_bitmap(void* data) {
    if (bitmap_ != 0) return 0;
    if (image_ == 0) return ZERR_NOT_FOUND;
    if (!bitonal()) return kBitsUnsupported;
    forget_coded();  // a bitmap is drawn on
    const DWORD width = image_value(image_, IPLI_nWidth);
    const DWORD height = image_value(image_, IPLI_nHeight);
    if (width == 0 || height == 0 || width > 0x7FFF'FFFF / 8 || height > 0x7FFF'FFFF) return ZERR_BAD_PARAM;
    if (ZERR status = IPLImageConvert(image_, ZGCOMPRAW)) return status;
    const size_t stride = bitmap_stride(width);
    const size_t pitch = image_value(image_, IPLI_nPitch);
    const size_t bytes = std::min(stride, pitch);
    std::vector<uint8_t> rows;
    try {
      rows.assign(stride * height, 0xFF);
    } catch (const std::bad_alloc&) {
      return ZERR_NO_MEMORY;
    }
    for (DWORD y = 0; y < height; ++y) {
      void* address = nullptr;
      if (ZERR status = IPLImageGet(image_, IPLI_LineAddress, static_cast<LONG>(y), &address, sizeof address)) {
        return status;
      }
      const auto* line = static_cast<const uint8_t*>(address);
      uint8_t* row = rows.data() + stride * y;
      for (size_t i = 0; i < bytes; ++i) row[i] = static_cast<uint8_t>(~line[i]);
      mark_white_past(row, width, stride, 0xFF);
    }
    const HBITMAP bitmap = ui::CreateBitmap(static_cast<int>(width), static_cast<int>(height), 1, 1, rows.data());
    if (bitmap == 0) return ZERR_NO_MEMORY;
    bitmap_hdpi_ = image_value(image_, IPLI_nHDpi);
    bitmap_vdpi_ = image_value(image_, IPLI_nVDpi);
    IPLImageClose(image_);
    image_ = 0;
    bitmap_ = bitmap;
    rewind();
    return describe_bitmap(data, width, height);
  }

  // The descriptor as the data messages give a held bitmap: raw bitonal
  // lines of its size.
  static ZERR describe_bitmap(void* data, DWORD width, DWORD height) {
    const std::pair<DWORD, DWORD> attributes[] = {
        {IMGATTR_WIDTH, width},   {IMGATTR_HEIGHT, height},    {IMGATTR_SAMPLESPERPIXEL, 1},
        {IMGATTR_BITSPERSAMPLE, 1}, {IMGATTR_COMPFORMAT, ZGCOMPRAW},
    };
    for (auto [attribute, value] : attributes) {
      if (ZERR status = header_set(data, attribute, value)) return status;
    }
    return 0;
  }

  // Holds a device bitmap in place of what was held.
  ZERR hold_bitmap(void* data, HBITMAP bitmap) {
    BITMAP record{};
    if (ui::GetObjectA(bitmap, sizeof record, &record) == 0 || record.bmBitsPixel != 1) return kBitsUnsupported;
    if (bitmap == bitmap_) return 0;
    if (image_ != 0) {
      bitmap_hdpi_ = image_value(image_, IPLI_nHDpi);
      bitmap_vdpi_ = image_value(image_, IPLI_nVDpi);
    } else if (bitmap_ == 0) {
      bitmap_hdpi_ = header_get(data, IMGATTR_XRES);
      bitmap_vdpi_ = header_get(data, IMGATTR_YRES);
    }
    close_image();
    forget_coded();
    bitmap_ = bitmap;
    held_ = true;
    rewind();
    return describe_bitmap(data, static_cast<DWORD>(record.bmWidth), static_cast<DWORD>(record.bmHeight));
  }

  // The held bitmap's rows one after another as raw bitonal lines of the
  // descriptor's pitch (the plain one when 0), in the bit order its flags
  // name; the last byte of the last row ends the image. The bitmap stays
  // the content.
  DWORD retrieve_bitmap_rows(void* data, uint8_t* buffer, DWORD count, ZERR* status) {
    if (!rows_) {
      auto rows = std::make_unique<BitmapRows>();
      if (ZERR s = rows->open(bitmap_)) {
        *status = s;
        return 0;
      }
      rows_ = std::move(rows);
    }
    const DWORD pitch = header_get(data, IMGATTR_PITCH);
    const size_t bytes = pitch != 0 ? pitch : (size_t{rows_->width()} + 7) / 8;
    const bool reverse = (header_get(data, IMGATTR_FORMATFLAGS) & kFlagLineOrder) == 0;
    DWORD delivered = 0;
    while (line_ < rows_->height() && delivered < count) {
      if (position_ == 0) {
        try {
          row_.resize(bytes);
        } catch (const std::bad_alloc&) {
          *status = ZERR_NO_MEMORY;
          return delivered;
        }
        if (ZERR s = rows_->row(line_, row_.data(), bytes)) {
          *status = s;
          return delivered;
        }
        if (reverse) {
          for (uint8_t& b : row_) b = kReversedBits[b];
        }
      }
      const size_t n = std::min<size_t>(count - delivered, bytes - position_);
      std::memcpy(buffer + delivered, row_.data() + position_, n);
      delivered += static_cast<DWORD>(n);
      position_ += n;
      if (position_ == bytes) {
        ++line_;
        position_ = 0;
      }
    }
    if (line_ >= rows_->height()) *status = STG_END_OF_IMAGE;
    return delivered;
  }

  // The held bitmap back as raw bitonal lines of its size at the page's
  // resolutions; the bitmap goes. Its rows come a band at a time, so the
  // page is never held twice over.
  ZERR from_bitmap(void*) {
    BitmapRows rows;
    if (ZERR status = rows.open(bitmap_)) return status;
    HIPLIMAGE image = 0;
    if (ZERR status = IPLImageOpen(&image)) return status;
    const std::pair<DWORD, DWORD> properties[] = {
        {IPLI_uBitsPerSample, 1},          {IPLI_uSamplesPerPixel, 1},         {IPLI_nWidth, rows.width()},
        {IPLI_nHeight, rows.height()},     {IPLI_nHDpi, bitmap_hdpi_},         {IPLI_nVDpi, bitmap_vdpi_},
        {IPLI_dwCmpFmt, ZGCOMPRAW},
    };
    ZERR status = 0;
    for (auto [property, value] : properties) {
      // A resolution of 0 leaves the library's own.
      if (status == 0 && !(value == 0 && (property == IPLI_nHDpi || property == IPLI_nVDpi))) {
        status = image_set(image, property, value);
      }
    }
    if (status == 0) status = IPLImageAllocate(image, 0);
    if (status == 0) status = store_bitmap_rows(rows, image);
    if (status != 0) {
      IPLImageClose(image);
      return status;
    }
    drop_bitmap();
    image_ = image;
    rewind();
    return 0;
  }

  // The bitmap's rows as the image's lines.
  static ZERR store_bitmap_rows(BitmapRows& rows, HIPLIMAGE image) {
    const size_t pitch = image_value(image, IPLI_nPitch);
    std::vector<uint8_t> line;
    try {
      line.resize(pitch);
    } catch (const std::bad_alloc&) {
      return ZERR_NO_MEMORY;
    }
    ZERR status = 0;
    for (DWORD y = 0; y < rows.height() && status == 0; ++y) {
      status = rows.row(y, line.data(), pitch);
      if (status == 0) {
        status = IPLImageDataStore(image, line.data(), static_cast<DWORD>(pitch), 1,
                                   y + 1 == rows.height() ? DWORD(IPL_STORE_LAST) : DWORD(0));
      }
    }
    return status;
  }

  void drop() {
    close_image();
    forget_coded();
    pending_.clear();
    held_ = false;
    stored_bytes_ = 0;
  }

  HIPLIMAGE image_ = 0;
  HBITMAP bitmap_ = 0;  // a page held as a device bitmap (kind 0x20), in place of image_
  HGLOBAL dib_ = 0;     // a packed DIB (kind 0x40) beside image_, until handed out
  DWORD bitmap_hdpi_ = 0;  // the page's resolutions, for lines made from the bitmap
  DWORD bitmap_vdpi_ = 0;
  bool held_ = false;
  StripBytes coded_;
  // Of coded data kept beside the image decoded from them: the format and
  // pitch they were stored with and the digest of the lines they gave.
  struct Decoded {
    DWORD format;
    DWORD pitch;
    uint64_t digest;
  };
  std::optional<Decoded> decoded_;
  ZERR decode_failed_ = 0;  // of the coded data held alone, by a reader (232)
  DWORD pending_kind_ = 0;  // 221 set while nothing was held
  // The last message was the offers' answer, and it found the kept coded
  // data standing for the lines: a request for the coded form that comes
  // next (as the copy's direct transfer makes it) takes that answer
  // instead of weighing the whole page again. Every other message ends it.
  bool offered_ = false;
  std::vector<uint8_t> pending_;  // bytes of a line not yet whole
  DWORD stored_bytes_ = 0;
  DWORD palette_handle_ = 0;
  DibPublication published_;
  size_t position_ = 0;  // in the current line
  DWORD line_ = 0;
  std::unique_ptr<BitmapRows> rows_;  // the held bitmap's rows being read
  std::vector<uint8_t> row_;          // the row being read, as it goes out
};

}  // namespace
}  // namespace zflt::mem

ZEXPORT DWORD WINAPI StorageProc(LPVOID data, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status) {
  return zflt::storage_proc<zflt::mem::MemFilter>(zflt::mem::kInfo, data, message, wParam, lParam, status);
}
