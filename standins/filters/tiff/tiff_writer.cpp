/*
 * Writes one page to a new or an existing TIFF file from blocks of bytes, with create, store and
 * finish called in that order. The first store reads the layout from the header and thereby
 * settles the route: raw bytes are gathered into lines, one-strip bitonal data goes straight to
 * the file, and other coded data waits in coded_ until finish. On each route the tags are set
 * before the image data, as libtiff needs them by then. A page that fails or is discarded at
 * finish ends in drop.
 */
#include "tiff_writer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "filter_kit.h"
#include "jpeg_frame.h"

namespace zflt::tiff {
namespace {

constexpr uint32_t kMaxSide = 65535;
constexpr uint64_t kMaxCodedBytes = 512ull * 1024 * 1024;  // a page's coded bytes held until it ends
constexpr size_t kKeptBufferBytes = 64u << 20;               // a buffer larger than this is not kept for the next page

// The buffer of a page's coded bytes outlives its page, so that a batch of
// pages does not map fresh memory and fault it in for every page.
std::vector<uint8_t>& spare_buffer() {
  // One buffer per thread, so writers on different threads need no lock. create swaps it out and
  // give_back_buffer may swap it back.
  static thread_local std::vector<uint8_t> buffer;
  return buffer;
}

bool bitonal_code(DWORD code) {
  return code == ZGCOMPG31D || code == ZGCOMPG32D || code == ZGCOMPTIFF2 || code == ZGCOMPG4;
}

uint16_t tiff_compression(DWORD code) {
  switch (code) {
    case ZGCOMPG31D:
    case ZGCOMPG32D:
      return COMPRESSION_CCITTFAX3;
    case ZGCOMPTIFF2:
      return COMPRESSION_CCITTRLE;
    case ZGCOMPG4:
      return COMPRESSION_CCITTFAX4;
    case ZGCOMPPACKBITS:
      return COMPRESSION_PACKBITS;
    case ZGCOMPLZW:
      return COMPRESSION_LZW;
    case ZGCOMPJPEG:
      return COMPRESSION_JPEG;
    default:
      return COMPRESSION_NONE;
  }
}

}  // namespace

ZERR TiffWriter::create(const std::string& name, bool append, uint32_t last_directory, HANDLE handle) {
  if (name.empty()) return kBadName;
  File file;
  ZERR status = 0;
  if (append && handle != 0) {
    // The caller's handle takes precedence over the name, which is then used only to open the TIFF
    // structure and for messages or clean-up, not to open the file.
    file = File::borrow(handle);
  } else {
    status = append ? File::open_update(name, &file) : File::create_new(name, &file);
  }
  if (status != 0) return status;
  tiff_ = TiffFile::open(std::move(file), append ? "a" : "w", name, append ? last_directory : 0);
  if (tiff_ == nullptr) {
    // A file that was just created is removed again, while one opened for appending is left in
    // place because it holds earlier pages.
    if (!append) remove_file(name);
    return append ? kBadHeader : ZERR_WRITE;
  }
  name_ = name;
  append_ = append;
  started_ = ended_ = false;
  lines_ = line_fill_ = 0;
  coded_bytes_ = streamed_ = 0;
  strip_ended_ = extra_strip_ = false;
  // Takes over the thread's spare buffer for its capacity; the clear below drops whatever bytes it
  // still holds.
  coded_.swap(spare_buffer());
  coded_.clear();
  strip_ends_.clear();
  return 0;
}

ZERR TiffWriter::take_layout(void* data) {
  Layout out;
  out.code = header_get(data, IMGATTR_COMPFORMAT);
  out.flags = header_get(data, IMGATTR_FORMATFLAGS);
  out.width = header_get(data, IMGATTR_WIDTH);
  out.height = header_get(data, IMGATTR_HEIGHT);
  out.rows_per_strip = header_get(data, IMGATTR_STRIPLINES);
  out.bits = static_cast<uint16_t>(header_get(data, IMGATTR_BITSPERSAMPLE));
  out.samples = static_cast<uint16_t>(header_get(data, IMGATTR_SAMPLESPERPIXEL));
  out.x_dpi = header_get(data, IMGATTR_XRES);
  out.y_dpi = header_get(data, IMGATTR_YRES);
  const bool bitonal = out.bits == 1 && out.samples == 1;
  if (bitonal_code(out.code)) {
    if (out.bits != 1) return kBitsUnsupported;
    if (out.samples != 1) return kSamplesUnsupported;
    // Facsimile data is stored as it comes, without being decoded, so an inversion of the coded
    // data cannot be carried out here.
    if (out.flags & kFlagInvertCoded) return ZERR_BAD_PARAM;
  } else if (out.code == ZGCOMPRAW || out.code == ZGCOMPPACKBITS || out.code == ZGCOMPLZW || out.code == ZGCOMPJPEG) {
    // One bit per sample passes for raw, PackBits and LZW but not for JPEG, and the next test
    // admits three samples only at 8 bits.
    if (out.bits != 8 && !(out.bits == 1 && out.code != ZGCOMPJPEG)) return kBitsUnsupported;
    if (out.samples != 1 && !(out.samples == 3 && out.bits == 8)) return kSamplesUnsupported;
  } else {
    return kCompressionUnsupported;
  }
  if (out.width == 0 || out.height == 0 || out.width > kMaxSide || out.height > kMaxSide) return ZERR_BAD_PARAM;
  // Rounds up to whole bytes: 1001 pixels of 1 bit take (1001 + 7) / 8 = 126 bytes.
  out.row_bytes = static_cast<uint32_t>((uint64_t{out.width} * out.bits * out.samples + 7) / 8);
  const DWORD pitch = header_get(data, IMGATTR_PITCH);
  out.pitch = pitch != 0 ? pitch : out.row_bytes;
  // A line must hold at least its pixels, because complete_line and the scanline write go through
  // row_bytes of a buffer that is only pitch bytes long.
  if (out.pitch < out.row_bytes) return ZERR_BAD_PARAM;
  if (!bitonal && out.samples == 1) {
    out.colours = std::min<DWORD>(header_get(data, IMGATTR_PALETTECOUNT), 256);
    if (out.colours > 0) {
      ZERR size = IMG_PALETTE_BYTES;
      DefStorageProc(data, STGMSG_GETATTR, IMGATTR_PALETTE, reinterpret_cast<LPARAM>(out.palette.data()), &size);
    }
  }
  // Set only once every check has passed; store leaves started_ false on a failure, so its next
  // call reads the header afresh.
  layout_ = out;
  return 0;
}

bool TiffWriter::write_tags(uint16_t compression, uint32_t rows_per_strip) {
  TIFF* tif = tiff_->tif();
  const Layout& l = layout_;
  const bool bitonal = l.bits == 1;
  uint16_t photometric = PHOTOMETRIC_RGB;
  if (bitonal) {
    photometric = (l.flags & kFlagNegateLines) ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE;
  } else if (l.samples == 1) {
    // JPEG data holds no palette indexes: a palette beside it is no colour map.
    const bool palette = l.colours > 0 && compression != COMPRESSION_JPEG;
    photometric = palette ? PHOTOMETRIC_PALETTE
                          : (l.flags & kFlagNegateLines) ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK;
  }
  // The compression must be set before the tags that belong to one codec, such as the Group 3
  // options below: libtiff knows those only once the codec is chosen.
  bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, l.width) && TIFFSetField(tif, TIFFTAG_IMAGELENGTH, l.height) &&
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, l.bits) && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, l.samples) &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  if (!ok) return false;
  if (compression == COMPRESSION_JPEG && l.samples == 3) {
    // The colour space and subsampling come from the JPEG data itself, so the tags agree with it.
    // This needs the first strip's end in strip_ends_, which write_coded has filled in by then.
    const std::optional<JpegFrame> frame = read_jpeg_frame(coded_.data(), strip_ends_.front());
    if (!frame || frame->components != 3) return false;
    photometric = frame->rgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_YCBCR;
    if (photometric == PHOTOMETRIC_YCBCR) {
      ok = TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, static_cast<uint16_t>(frame->h_sampling),
                        static_cast<uint16_t>(frame->v_sampling));
    }
  }
  ok = ok && TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
  // Facsimile strips are written untouched, so the tag has to state the bit order they came in.
  // The other kinds are marked as having the first pixel in the top bit.
  const bool coded_order = bitonal_code(l.code) ? (l.flags & kFlagCodedOrder) != 0 : true;
  ok = ok && TIFFSetField(tif, TIFFTAG_FILLORDER, coded_order ? FILLORDER_MSB2LSB : FILLORDER_LSB2MSB);
  ok = ok && TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows_per_strip);
  if (l.code == ZGCOMPG31D || l.code == ZGCOMPG32D) {
    ok = ok && TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, l.code == ZGCOMPG32D ? GROUP3OPT_2DENCODING : 0u);
  }
  if (l.x_dpi != 0 && l.y_dpi != 0) {
    ok = ok && TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(l.x_dpi)) &&
         TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(l.y_dpi)) &&
         TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  }
  if (photometric == PHOTOMETRIC_PALETTE) {
    std::array<uint16_t, 256> red{}, green{}, blue{};
    for (unsigned i = 0; i < l.colours; ++i) {
      // Widens 8 bits to the 16 of a TIFF colour map over the full range: 255 becomes 65535 and
      // 128 becomes 32896, whose upper byte is 128 again when read. Entries past the count stay
      // black.
      red[i] = static_cast<uint16_t>(l.palette[i * 4 + 0] * 257);
      green[i] = static_cast<uint16_t>(l.palette[i * 4 + 1] * 257);
      blue[i] = static_cast<uint16_t>(l.palette[i * 4 + 2] * 257);
    }
    ok = ok && TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  }
  return ok;
}

DWORD TiffWriter::store(void* data, const uint8_t* buffer, DWORD count, ZERR* status) {
  // The status works both ways: on entry it says whether this block ends a strip or the image, on
  // return it holds the result. It is saved here before being cleared.
  const ZERR end = *status;
  *status = 0;
  if (tiff_ == nullptr) {
    *status = ZERR_NOT_OPEN;
    return 0;
  }
  if (!started_) {
    if (ZERR taken = take_layout(data); taken != 0) {
      *status = taken;
      return 0;
    }
    if (layout_.code == ZGCOMPRAW) {
      // The strip height is capped at the page's height; without one in the header libtiff chooses
      // its default.
      const uint32_t rows = layout_.rows_per_strip != 0 ? std::min(layout_.rows_per_strip, layout_.height)
                                                        : TIFFDefaultStripSize(tiff_->tif(), 0);
      if (!write_tags(COMPRESSION_NONE, rows)) {
        *status = ZERR_WRITE;
        return 0;
      }
      // Sized by the pitch, not by row_bytes, so that padding at the end of each incoming line is
      // gathered too; libtiff then takes only the pixels' bytes from the front.
      line_.assign(layout_.pitch, 0);
    } else if (streams()) {
      if (!write_tags(tiff_compression(layout_.code), layout_.height)) {
        *status = ZERR_WRITE;
        return 0;
      }
    } else {
      // Room for the page's bytes unpacked, which coded pages rarely pass.
      coded_.reserve(std::min<uint64_t>(uint64_t{layout_.row_bytes} * layout_.height, kMaxCodedBytes));
    }
    started_ = true;
  }
  if (ended_) {
    // Bytes after the end are refused with the end status, while an empty block after it passes as
    // success.
    if (count > 0) *status = STG_END_OF_IMAGE;
    return 0;
  }
  DWORD taken = 0;
  if (layout_.code == ZGCOMPRAW) {
    while (taken < count && lines_ < layout_.height) {
      // Blocks need not match lines. With a pitch of 100, a block of 250 bytes writes two lines
      // and leaves 50 bytes in line_ for the next call.
      const DWORD n = std::min<DWORD>(count - taken, layout_.pitch - line_fill_);
      std::memcpy(line_.data() + line_fill_, buffer + taken, n);
      line_fill_ += n;
      taken += n;
      if (line_fill_ == layout_.pitch) {
        complete_line();
        if (TIFFWriteScanline(tiff_->tif(), line_.data(), lines_, 0) < 0) {
          *status = ZERR_WRITE;
          return taken;
        }
        ++lines_;
      }
    }
    if (lines_ == layout_.height) ended_ = true;
  } else if (streams()) {
    if (ZERR written = stream(buffer, count); written != 0) {
      *status = written;
      return 0;
    }
    taken = count;
    // Marked after the block is written, since the block carrying the strip's end still belongs to
    // that strip.
    if (end == STG_END_OF_STRIP) strip_ended_ = true;
  } else {
    if (coded_.size() + count > kMaxCodedBytes) {
      *status = ZERR_NO_MEMORY;
      return 0;
    }
    coded_.insert(coded_.end(), buffer, buffer + count);
    taken = count;
    // Strips are kept as end offsets in coded_, so blocks of 400 and 500 bytes that each end a
    // strip give 400 and 900.
    if (end == STG_END_OF_STRIP) strip_ends_.push_back(coded_.size());
  }
  coded_bytes_ += layout_.code == ZGCOMPRAW ? 0 : taken;
  if (end == STG_END_OF_IMAGE) ended_ = true;
  // A short count arises when raw data runs past the last line: the surplus is left with the
  // caller and the end is reported.
  if (taken < count) *status = STG_END_OF_IMAGE;
  return taken;
}

DWORD TiffWriter::seek(DWORD pitch, DWORD position, ZERR* status) const {
  const uint64_t reached = layout_.code == ZGCOMPRAW ? uint64_t{lines_} * layout_.pitch + line_fill_ : coded_bytes_;
  const uint64_t target = pitch != 0 ? uint64_t{position >> 16} * pitch + (position & 0xFFFF) : position;
  if (target != reached) *status = kBadPosition;
  return position;
}

void TiffWriter::complete_line() {
  line_fill_ = 0;
  // Lines are stored with the first pixel in the top bit.
  if (layout_.bits == 1 && !(layout_.flags & kFlagLineOrder)) {
    // Only the pixels' bytes are reversed; padding up to the pitch is not written.
    for (uint32_t i = 0; i < layout_.row_bytes; ++i) line_[i] = kReversedBits[line_[i]];
  }
}

ZERR TiffWriter::write_coded() {
  // The last strip ends with the page; empty strips at the end are none.
  strip_ends_.push_back(coded_.size());
  auto start_of_last = [&] { return strip_ends_.size() > 1 ? strip_ends_[strip_ends_.size() - 2] : size_t{0}; };
  while (!strip_ends_.empty() && strip_ends_.back() == start_of_last()) strip_ends_.pop_back();
  // A page without a single coded byte is dropped as a success, not stored as an empty page.
  if (strip_ends_.empty()) return drop(0);
  const auto count = static_cast<uint32_t>(strip_ends_.size());
  uint32_t rows = layout_.height;
  if (count > 1) {
    rows = layout_.rows_per_strip;
    // The strips must match the header's lines per strip, rounded up: 1000 lines at 300 need
    // exactly 4. A single strip skips this test and covers the whole height.
    if (rows == 0 || (layout_.height + rows - 1) / rows != count) return drop(ZERR_BAD_PARAM);
  }
  if (!write_tags(tiff_compression(layout_.code), rows)) return drop(ZERR_WRITE);
  for (uint32_t s = 0; s < count; ++s) {
    const size_t first = s == 0 ? 0 : strip_ends_[s - 1];
    if (TIFFWriteRawStrip(tiff_->tif(), s, coded_.data() + first, static_cast<tmsize_t>(strip_ends_[s] - first)) < 0) {
      return drop(ZERR_WRITE);
    }
  }
  give_back_buffer();
  return tiff_->close() ? 0 : drop(ZERR_WRITE);
}

// A bitonal page of one strip goes to the file block by block as it comes,
// its tags first; the file then appends each block to the strip. Other
// coded pages are held until they end: their strips are counted against
// the lines per strip, and a JPEG page's tags come from its first strip.
bool TiffWriter::streams() const {
  return bitonal_code(layout_.code) && (layout_.rows_per_strip == 0 || layout_.rows_per_strip >= layout_.height);
}

// Bytes after the strip ended start a second strip, which a page of one
// strip cannot have: they are refused when the page ends, as held pages'
// strips are, and nothing more is written.
ZERR TiffWriter::stream(const uint8_t* buffer, DWORD count) {
  // Empty blocks are passed over before the strip's end is looked at, so an empty block after it
  // does not count as a second strip.
  if (count == 0 || extra_strip_) return 0;
  if (strip_ended_) {
    extra_strip_ = true;
    return 0;
  }
  if (TIFFWriteRawStrip(tiff_->tif(), 0, const_cast<uint8_t*>(buffer), static_cast<tmsize_t>(count)) < 0) {
    return ZERR_WRITE;
  }
  streamed_ += count;
  return 0;
}

ZERR TiffWriter::finish_streamed() {
  if (extra_strip_) return drop(ZERR_BAD_PARAM);
  if (streamed_ == 0) return drop(0);
  return tiff_->close() ? 0 : drop(ZERR_WRITE);
}

ZERR TiffWriter::finish(bool discard) {
  if (tiff_ == nullptr) return 0;
  // A page that never received its layout has nothing to store, so dropping it counts as success,
  // just as a discard does.
  if (!started_ || discard) return drop(0);
  if (layout_.code != ZGCOMPRAW) return streams() ? finish_streamed() : write_coded();
  // A raw page cut short is refused as a whole, even if the lines it did get were written.
  if (lines_ < layout_.height) return drop(ZERR_WRITE);
  return tiff_->close() ? 0 : drop(ZERR_WRITE);
}

ZERR TiffWriter::drop(ZERR status) {
  tiff_->abandon();
  tiff_.reset();
  // Only a file that create made is deleted; an appended page shares its file with earlier ones.
  if (!append_) remove_file(name_);
  give_back_buffer();
  return status;
}

void TiffWriter::give_back_buffer() {
  coded_.clear();
  strip_ends_.clear();
  // Swapped only if larger than the present spare, so a small page does not displace a roomy
  // buffer; one above the limit is not offered.
  if (coded_.capacity() <= kKeptBufferBytes && coded_.capacity() > spare_buffer().capacity()) coded_.swap(spare_buffer());
}

}  // namespace zflt::tiff
