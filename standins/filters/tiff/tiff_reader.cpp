/*
 * Validates one page of a TIFF file and then serves it as a byte stream, either strip by strip as
 * stored or as lines decoded one strip at a time. open must succeed first: it gathers the layout,
 * the strip table and the JPEG head, then sets the mode through deliver_coded. The two modes share
 * the layout but keep separate positions, strip_ with strip_offset_ for coded strips and position_
 * for lines. Coded reading changes strips through enter_strip alone, which keeps prefix_ and skip_
 * in step with the strip.
 */
#include "tiff_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "filter_kit.h"
#include "jpeg_frame.h"

namespace zflt::tiff {
namespace {

constexpr uint32_t kMaxSide = 65535;  // the descriptor keeps sides in 16 bits

uint32_t dpi_of(float value, uint16_t unit) {
  // TIFF resolutions may count per centimetre: 118.11 becomes 299.9994 and rounds to 300. The
  // negated test also turns NaN into 0, and the cap keeps the conversion to an integer in range.
  double dpi = unit == RESUNIT_CENTIMETER ? value * 2.54 : value;
  if (!(dpi > 0)) return 0;
  return dpi >= kMaxSide ? kMaxSide : static_cast<uint32_t>(std::lround(dpi));
}

// The compression code under which a page's strips can be handed over
// as they are stored, or 0 when only its decoded lines can be.
DWORD code_of(TIFF* tif, const PageLayout& page) {
  const bool bitonal = page.bits == 1 && page.samples == 1;
  uint16_t predictor = 1;
  uint32_t options = 0;
  switch (page.compression) {
    case COMPRESSION_CCITTRLE:
      return bitonal ? DWORD{ZGCOMPTIFF2} : 0;
    case COMPRESSION_CCITTFAX3:
      TIFFGetFieldDefaulted(tif, TIFFTAG_GROUP3OPTIONS, &options);
      // Uncompressed mode is an extension within the facsimile codings; strips that may use it get
      // no code, which leaves the page to libtiff's decoder.
      if (!bitonal || (options & GROUP3OPT_UNCOMPRESSED)) return 0;
      return (options & GROUP3OPT_2DENCODING) ? DWORD{ZGCOMPG32D} : DWORD{ZGCOMPG31D};
    case COMPRESSION_CCITTFAX4:
      TIFFGetFieldDefaulted(tif, TIFFTAG_GROUP4OPTIONS, &options);
      return bitonal && !(options & GROUP4OPT_UNCOMPRESSED) ? DWORD{ZGCOMPG4} : 0;
    case COMPRESSION_PACKBITS:
      return page.fill_order == FILLORDER_MSB2LSB ? DWORD{ZGCOMPPACKBITS} : 0;
    case COMPRESSION_LZW:
      TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &predictor);
      // The predictor is recorded in a tag, not in the LZW data. Strips coded with one would
      // unpack to differences between pixels wherever only the strips are handed on.
      return page.fill_order == FILLORDER_MSB2LSB && predictor == PREDICTOR_NONE ? DWORD{ZGCOMPLZW} : 0;
    case COMPRESSION_JPEG:
      return page.bits == 8 ? DWORD{ZGCOMPJPEG} : 0;
    default:
      return 0;
  }
}

// Codes of strips that the image library can decode; pages of the others
// come as decoded lines unless their strips are asked for.
bool library_decodes(DWORD code) { return code != ZGCOMPPACKBITS && code != ZGCOMPLZW; }

// Checks the page's layout against what the filter delivers.
ZERR check_layout(const PageLayout& page, uint16_t planar) {
  if (page.width == 0 || page.height == 0 || page.width > kMaxSide || page.height > kMaxSide) return kBadHeader;
  if (page.rows_per_strip == 0) return kBadHeader;
  if (page.samples == 1) {
    if (page.bits == 1) {
      if (page.photometric != PHOTOMETRIC_MINISWHITE && page.photometric != PHOTOMETRIC_MINISBLACK) {
        return kUnknownFormat;
      }
    } else if (page.bits == 8) {
      if (page.photometric != PHOTOMETRIC_MINISWHITE && page.photometric != PHOTOMETRIC_MINISBLACK &&
          page.photometric != PHOTOMETRIC_PALETTE) {
        return kUnknownFormat;
      }
    } else {
      return kBitsUnsupported;
    }
  } else if (page.samples == 3) {
    if (page.bits != 8) return kBitsUnsupported;
    if (planar != PLANARCONFIG_CONTIG) return kSamplesUnsupported;
    // YCbCr is accepted with JPEG only, because open relies on the JPEG codec to turn such lines
    // into RGB.
    if (page.photometric != PHOTOMETRIC_RGB &&
        !(page.photometric == PHOTOMETRIC_YCBCR && page.compression == COMPRESSION_JPEG)) {
      return kUnknownFormat;
    }
  } else {
    return kSamplesUnsupported;
  }
  return 0;
}

}  // namespace

ZERR TiffReader::open(const std::string& name, uint32_t directory) {
  File file;
  if (ZERR status = File::open_read(name, &file); status != 0) return status;
  std::unique_ptr<TiffFile> tiff = TiffFile::open(std::move(file), "r", name);
  if (tiff == nullptr) return kBadHeader;
  TIFF* tif = tiff->tif();
  // The cap keeps a large number from wrapping where tdir_t is 16 bits wide: page 65536 would
  // otherwise become page 0 and open the wrong page.
  if (directory > 0 && !TIFFSetDirectory(tif, static_cast<tdir_t>(std::min<uint32_t>(directory, 65535)))) {
    return ZERR_NOT_FOUND;
  }
  if (TIFFIsTiled(tif)) return ZERR_NOT_AVAILABLE;

  PageLayout page;
  uint16_t planar = PLANARCONFIG_CONTIG, unit = RESUNIT_INCH;
  float x_res = 0, y_res = 0;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.height)) {
    return kBadHeader;
  }
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &page.bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &page.samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &page.compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &page.fill_order);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &page.rows_per_strip);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &page.photometric)) {
    // A page without the photometric tag is still read. An 8-bit grey one counts as min-is-white
    // here, so format_flags reports it with kFlagNegateLines.
    page.photometric = page.samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
  }
  if (ZERR status = check_layout(page, planar); status != 0) return status;
  // The default for a missing tag is the largest 32-bit number, meaning one strip for the page.
  // Capping it at the height keeps the round-up sum below from overflowing.
  page.rows_per_strip = std::min(page.rows_per_strip, page.height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x_res)) page.x_dpi = dpi_of(x_res, unit);
  if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y_res)) page.y_dpi = dpi_of(y_res, unit);
  if (page.photometric == PHOTOMETRIC_PALETTE) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)) return kBadHeader;
    page.colours = 256;
    for (unsigned i = 0; i < 256; ++i) {
      // Colour map entries have 16 bits and the palette keeps the upper 8, so 0x80FF becomes 0x80.
      // The fourth byte of each entry stays 0.
      page.palette[i * 4 + 0] = static_cast<uint8_t>(red[i] >> 8);
      page.palette[i * 4 + 1] = static_cast<uint8_t>(green[i] >> 8);
      page.palette[i * 4 + 2] = static_cast<uint8_t>(blue[i] >> 8);
    }
  }
  page.code = code_of(tif, page);
  // Only a page without a code depends on libtiff having the codec; the others can be delivered as
  // stored strips.
  if (page.code == 0 && !TIFFIsCODECConfigured(page.compression)) return kCompressionUnsupported;

  // Every strip the page needs must lie within the file.
  const uint64_t file_size = tiff->file().size();
  // Rounds up for a short last strip: 1000 lines at 300 per strip need 4. Strips beyond that
  // number are ignored.
  const uint32_t needed = (page.height + page.rows_per_strip - 1) / page.rows_per_strip;
  if (TIFFNumberOfStrips(tif) < needed) return kBadHeader;
  std::vector<Strip> strips(needed);
  for (uint32_t s = 0; s < needed; ++s) {
    strips[s] = {TIFFGetStrileOffset(tif, s), TIFFGetStrileByteCount(tif, s)};
    // The offset is tested first so that the subtraction cannot wrap, and comparing with the
    // remainder avoids a sum of two 64-bit values from the file that could overflow.
    if (strips[s].bytes == 0 || strips[s].offset > file_size || strips[s].bytes > file_size - strips[s].offset) {
      return kBadHeader;
    }
  }
  strip_head_.clear();
  if (page.compression == COMPRESSION_JPEG) {
    if (ZERR status = take_jpeg_tables(*tiff, page, strips.front()); status != 0) return status;
    // Decoded lines of a YCbCr page come as red, green, blue.
    if (page.photometric == PHOTOMETRIC_YCBCR) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  // These sizes must be taken after the colour mode is set, since libtiff counts subsampled YCbCr
  // lines differently from RGB ones.
  const uint64_t pitch = TIFFScanlineSize64(tif);
  const uint64_t strip_bytes = TIFFStripSize64(tif);
  // seek returns the byte within a line in 16 bits, hence the limit on the pitch. For three 8-bit
  // samples it allows a width of 21845, not 65535.
  if (pitch == 0 || pitch > 0xFFFF || strip_bytes == 0) return kBadHeader;
  if (strip_bytes > static_cast<uint64_t>(TiffFile::kMaxAlloc)) return ZERR_NO_MEMORY;

  tiff_ = std::move(tiff);
  layout_ = page;
  strips_ = std::move(strips);
  pitch_ = static_cast<uint32_t>(pitch);
  decoded_.clear();
  decoded_strip_ = UINT32_MAX;
  // PackBits and LZW pages start as decoded lines although they have a code; a later
  // deliver_coded(true) still gives their strips.
  return deliver_coded(layout_.code != 0 && library_decodes(layout_.code));
}

ZERR TiffReader::take_jpeg_tables(const TiffFile& tiff, const PageLayout& page, const Strip& first) {
  uint32_t count = 0;
  void* stored = nullptr;
  const uint8_t* tables = nullptr;
  if (TIFFGetField(tiff.tif(), TIFFTAG_JPEGTABLES, &count, &stored)) {
    tables = static_cast<const uint8_t*>(stored);
    if (tables == nullptr || !jpeg_tables_whole(tables, count)) return ZERR_BAD_DATA;
  }
  // Without tables of the page, its strips must carry their own.
  if (tables == nullptr) {
    // Offsets given to this reader count from the start of the strip, so the JPEG parser works on
    // the strip as if it were a file of its own.
    const ByteReader read = [&](uint64_t offset, uint8_t* out, size_t n) {
      return tiff.file().read_at(first.offset + offset, out, n);
    };
    uint8_t start[2] = {};
    if (first.bytes < 2 || !read(0, start, 2) || start[0] != 0xFF || start[1] != 0xD8) return ZERR_BAD_DATA;
    if (!walk_jpeg_head(read, first.bytes).quant_tables) return ZERR_BAD_DATA;
  }
  strip_head_ = jpeg_strip_head(tables, count, page.samples, page.photometric == PHOTOMETRIC_RGB);
  return 0;
}

ZERR TiffReader::deliver_coded(bool coded) {
  // Refused before anything changes, so the current mode and position survive a request for strips
  // that the page cannot give.
  if (coded && layout_.code == 0) return ZERR_BAD_PARAM;
  coded_ = coded;
  position_ = 0;
  strip_offset_ = 0;
  if (coded_ && !enter_strip(0)) return ZERR_READ;
  return 0;
}

DWORD TiffReader::format_flags() const {
  const bool bitonal = layout_.bits == 1;
  // The sense is opposite for the two depths: 1-bit pages are negated when 0 is black, 8-bit pages
  // when 0 is white. The writer's write_tags maps the flag back in the same way.
  const bool negative = bitonal ? layout_.photometric == PHOTOMETRIC_MINISBLACK
                                : layout_.photometric == PHOTOMETRIC_MINISWHITE;
  DWORD flags = negative ? kFlagNegateLines : 0;
  if (!coded_) return flags | (bitonal ? kFlagLineOrder : 0);
  // The fill order does not apply to JPEG data.
  if (layout_.fill_order == FILLORDER_MSB2LSB || layout_.code == ZGCOMPJPEG) flags |= kFlagCodedOrder;
  // Byte runs of bitonal lines hold the lines' own bytes.
  if (bitonal && (layout_.code == ZGCOMPPACKBITS || layout_.code == ZGCOMPLZW)) flags |= kFlagLineOrder;
  return flags;
}

bool TiffReader::enter_strip(size_t index) {
  strip_ = index;
  strip_offset_ = 0;
  prefix_ = 0;
  skip_ = 0;
  // An index equal to the number of strips is allowed and stands for the end of the page, where
  // retrieve_coded reports the end of the image.
  if (index >= strips_.size() || strip_head_.empty()) return true;
  // A JPEG strip gets the page's tables and colour transform in front, so
  // that it stands on its own.
  uint8_t start[2];
  if (strips_[index].bytes < 2) return true;
  if (!tiff_->file().read_at(strips_[index].offset, start, 2)) return false;
  if (start[0] == 0xFF && start[1] == 0xD8) {
    // The head replaces the strip's own two-byte start marker. With a head of 600 bytes and a
    // stored strip of 1000, 600 + 1000 - 2 = 1598 bytes are delivered. A strip without the marker
    // goes out unchanged.
    prefix_ = strip_head_.size();
    skip_ = 2;
  }
  return true;
}

DWORD TiffReader::retrieve(uint8_t* buffer, DWORD count, ZERR* status) {
  return coded_ ? retrieve_coded(buffer, count, status) : retrieve_lines(buffer, count, status);
}

DWORD TiffReader::retrieve_coded(uint8_t* buffer, DWORD count, ZERR* status) {
  if (strip_ >= strips_.size()) {
    *status = STG_END_OF_IMAGE;
    return 0;
  }
  const Strip& strip = strips_[strip_];
  const uint64_t length = prefix_ + strip.bytes - skip_;
  DWORD delivered = 0;
  if (strip_offset_ < prefix_) {
    const auto n = static_cast<DWORD>(std::min<uint64_t>(count, prefix_ - strip_offset_));
    std::memcpy(buffer, strip_head_.data() + strip_offset_, n);
    delivered = n;
    strip_offset_ += n;
  }
  // One call may deliver the end of the head and the first stored bytes together, but it stops at
  // the end of the strip even when the buffer has room, so the caller sees each strip's end.
  if (delivered < count && strip_offset_ < length) {
    const auto n = static_cast<DWORD>(std::min<uint64_t>(count - delivered, length - strip_offset_));
    if (!tiff_->file().read_at(strip.offset + skip_ + (strip_offset_ - prefix_), buffer + delivered, n)) {
      *status = ZERR_READ;
      return delivered;
    }
    delivered += n;
    strip_offset_ += n;
  }
  // The end is reported along with the strip's last bytes, and the next strip is entered at once.
  // In mid-strip the status is left as the caller set it.
  if (strip_offset_ == length) {
    const bool last = strip_ + 1 == strips_.size();
    *status = last ? STG_END_OF_IMAGE : STG_END_OF_STRIP;
    if (!enter_strip(strip_ + 1)) *status = ZERR_READ;
  }
  return delivered;
}

DWORD TiffReader::retrieve_lines(uint8_t* buffer, DWORD count, ZERR* status) {
  const uint64_t total = lines_total();
  const uint64_t strip_bytes = uint64_t{pitch_} * layout_.rows_per_strip;
  DWORD delivered = 0;
  while (delivered < count && position_ < total) {
    const auto strip = static_cast<uint32_t>(position_ / strip_bytes);
    if (strip != decoded_strip_) {
      // The mark is cleared before decoding, so that after a failure the half-filled buffer is not
      // taken for a decoded strip by the next call.
      decoded_strip_ = UINT32_MAX;
      const uint64_t first = uint64_t{strip} * strip_bytes;
      // The last strip may be shorter. With a pitch of 100, 250 lines and 100 lines per strip,
      // strip 2 starts at byte 20000 and only 5000 bytes are wanted.
      const uint64_t wanted = std::min(strip_bytes, total - first);
      decoded_.assign(static_cast<size_t>(wanted), 0);
      if (TIFFReadEncodedStrip(tiff_->tif(), strip, decoded_.data(), static_cast<tmsize_t>(wanted)) < 0) {
        *status = ZERR_BAD_DATA;
        return delivered;
      }
      decoded_strip_ = strip;
      decoded_first_ = first;
    }
    const uint64_t available = decoded_first_ + decoded_.size() - position_;
    const auto n = static_cast<DWORD>(std::min<uint64_t>(count - delivered, available));
    std::memcpy(buffer + delivered, decoded_.data() + (position_ - decoded_first_), n);
    delivered += n;
    position_ += n;
  }
  if (position_ >= total) *status = STG_END_OF_IMAGE;
  return delivered;
}

DWORD TiffReader::seek(DWORD pitch, DWORD position, ZERR* status) {
  const DWORD first = position >> 16, second = position & 0xFFFF;
  if (coded_) {
    if (pitch != 0 || first > strips_.size()) {
      *status = kBadPosition;
      return 0;
    }
    if (!enter_strip(first)) {
      *status = ZERR_READ;
      return 0;
    }
    if (first < strips_.size()) {
      const uint64_t length = prefix_ + strips_[first].bytes - skip_;
      // An offset past the strip is cut to its length; the next retrieve then gives no bytes,
      // reports the strip's end and moves on.
      strip_offset_ = std::min<uint64_t>(second, length);
    }
    return (first << 16) | static_cast<DWORD>(strip_offset_ & 0xFFFF);
  }
  const uint64_t target = pitch != 0 ? uint64_t{first} * pitch + second : position;
  if (target > lines_total()) {
    *status = kBadPosition;
    return 0;
  }
  position_ = target;
  if (pitch == 0) return static_cast<DWORD>(target);
  return static_cast<DWORD>(((target / pitch) & 0xFFFF) << 16 | ((target % pitch) & 0xFFFF));
}

}  // namespace zflt::tiff
