/*
 * Codes page images as fax or JPEG data and decodes G4 data back into a page. The fax side lets
 * libtiff work on a MemoryTiff: encode_fax() writes a one-strip TIFF and keeps only the strip's
 * bytes, while decode_g4() wraps bare data in such a TIFF and reads it back. encode_jpeg() has
 * libjpeg write to a memory buffer and turns its fatal errors into a return value. Failures come
 * back as false or nullopt, with the libraries' messages silenced.
 */
#include "acbboard/page_coding.h"

#include <jpeglib.h>
#include <tiffio.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bit_reverse.h"
#include "memory_tiff.h"

namespace acbboard {
namespace {

void tiff_quiet(const char*, const char*, va_list) {}

constexpr size_t kCodedReserve = 256 * 1024;  // room a coded page seldom outgrows
constexpr uint64_t kMostDecodedPixels = uint64_t{1} << 28;  // 32 MB of lines
constexpr uint32_t kMostDecodedSide = 0xFFFF;  // what the page records' 16-bit fields carry

void quiet_tiff() {
  // These handlers are global to libtiff, so they silence its other users in the process as well.
  TIFFSetErrorHandler(tiff_quiet);
  TIFFSetWarningHandler(tiff_quiet);
}

// Bits of a return-to-control appended to G3 data: six end-of-line codes,
// each followed by tag bit 1 for 2D data.
void append_rtc(std::vector<uint8_t>* out, bool tagged) {
  uint64_t bits = 0;
  int count = 0;
  auto flush = [&] {
    // Fewer than 8 bits stay pending after each code; older bits above them are cut off by the
    // cast to a byte.
    while (count >= 8) {
      out->push_back(uint8_t(bits >> (count - 8)));
      count -= 8;
    }
  };
  for (int i = 0; i < 6; ++i) {
    bits = (bits << 12) | 1;
    count += 12;
    if (tagged) {
      bits = (bits << 1) | 1;
      ++count;
    }
    flush();
  }
  // Pads the last byte with zeros: six tagged codes make 78 bits, so 10 bytes with 2 bits of
  // padding. Untagged ones make 72 bits, exactly 9 bytes.
  if (count > 0) out->push_back(uint8_t(bits << (8 - count)));
}

void set_bitonal_fields(TIFF* tiff, uint32_t width, uint32_t height, uint16_t compression) {
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  // Puts the whole page in strip 0, the only strip that the encoder and the decoder look at.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
}

struct JpegError {
  // Has to stay the first member: jpeg_fail() casts libjpeg's pointer to the manager into a
  // pointer to the whole struct.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg expects error_exit not to return, and its default ends the process; the jump goes back
// to encode_jpeg() instead.
void jpeg_fail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void jpeg_silent(j_common_ptr) {}

}  // namespace

bool encode_fax(const PageImage& page, FaxCoding coding, std::vector<uint8_t>* out) {
  // Makes sure that each line handed to libtiff lies inside page.data: a width of 1728 needs a
  // stride of at least 216 bytes.
  if (page.bits != 1 || page.samples != 1 || page.width == 0 || page.height == 0 ||
      page.data.size() < size_t{page.stride} * page.height || page.stride < (page.width + 7) / 8)
    return false;
  quiet_tiff();
  MemoryTiff writer;
  writer.reserve(kCodedReserve);
  TIFF* tiff = writer.open("w");
  if (tiff == nullptr) return false;
  const bool g4 = coding == FaxCoding::kG4;
  set_bitonal_fields(tiff, page.width, page.height, g4 ? COMPRESSION_CCITTFAX4 : COMPRESSION_CCITTFAX3);
  if (!g4) {
    TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, coding == FaxCoding::kG3TwoD ? GROUP3OPT_2DENCODING : 0);
    // Keeps libtiff from writing its own return-to-control, as append_rtc() adds one below. Both
    // tags belong to the G3 codec, so the compression has to be set before them.
    TIFFSetField(tiff, TIFFTAG_FAXMODE, FAXMODE_NORTC);
  }
  // The coder reads each line where it lies; the strip is the only data
  // written before the directory, so it is taken from the file's bytes.
  bool ok = true;
  for (uint32_t y = 0; ok && y < page.height; ++y)
    ok = TIFFWriteScanline(tiff, const_cast<uint8_t*>(page.data.data() + size_t{y} * page.stride), y, 0) == 1;
  // Brings the coded strip into the writer's bytes, so that its offset and count can be looked up.
  ok = ok && TIFFFlushData(tiff) == 1;
  uint64_t* offsets = nullptr;
  uint64_t* counts = nullptr;
  ok = ok && TIFFGetField(tiff, TIFFTAG_STRIPOFFSETS, &offsets) && TIFFGetField(tiff, TIFFTAG_STRIPBYTECOUNTS, &counts) &&
       offsets != nullptr && counts != nullptr && offsets[0] <= writer.bytes().size() &&
       counts[0] <= writer.bytes().size() - offsets[0];
  // Copied before TIFFClose(), which frees the offset and count arrays and adds the directory to
  // the buffer. On failure out is left untouched.
  if (ok) out->assign(writer.bytes().begin() + offsets[0], writer.bytes().begin() + offsets[0] + counts[0]);
  TIFFClose(tiff);
  if (ok && !g4) append_rtc(out, coding == FaxCoding::kG3TwoD);
  return ok;
}

void reverse_bit_order(std::vector<uint8_t>* bytes) {
  for (uint8_t& b : *bytes) b = kBitReversedBytes[b];
}

std::optional<PageImage> decode_g4(const std::vector<uint8_t>& data, uint32_t width, uint32_t height) {
  if (width == 0 || height == 0 || width > kMostDecodedSide || height > kMostDecodedSide ||
      uint64_t{width} * height > kMostDecodedPixels ||
      data.empty())
    return std::nullopt;
  quiet_tiff();
  MemoryTiff writer;
  TIFF* tiff = writer.open("w");
  if (tiff == nullptr) return std::nullopt;
  set_bitonal_fields(tiff, width, height, COMPRESSION_CCITTFAX4);
  bool ok = TIFFWriteRawStrip(tiff, 0, const_cast<uint8_t*>(data.data()), static_cast<tmsize_t>(data.size())) >= 0;
  // Closing writes the directory, without which the reader below could not open the bytes.
  TIFFClose(tiff);
  if (!ok) return std::nullopt;
  MemoryTiff reader(writer.bytes());
  tiff = reader.open("r");
  if (tiff == nullptr) return std::nullopt;
  const uint32_t line_bytes = (width + 7) / 8;
  std::vector<uint8_t> lines(size_t{line_bytes} * height);
  // Only a full strip counts: data that decodes to fewer lines than height is refused.
  ok = TIFFReadEncodedStrip(tiff, 0, lines.data(), static_cast<tmsize_t>(lines.size())) ==
       static_cast<tmsize_t>(lines.size());
  TIFFClose(tiff);
  if (!ok) return std::nullopt;
  PageImage page = blank_page(width, height, 1, 1);
  // libtiff packs its lines to whole bytes, 13 for a width of 100, while the page may use a longer
  // stride, so lines are copied one by one.
  for (uint32_t y = 0; y < height; ++y)
    std::memcpy(page.data.data() + size_t{y} * page.stride, lines.data() + size_t{y} * line_bytes, line_bytes);
  return page;
}

bool encode_jpeg(const PageImage& page, int quality, std::vector<uint8_t>* out) {
  if (page.bits != 8 || (page.samples != 1 && page.samples != 3) || page.width == 0 || page.height == 0 ||
      page.width > 65500 || page.height > 65500)
    return false;
  jpeg_compress_struct info{};
  JpegError error{};
  // Fills in the default handlers, so the two replacements have to come after it.
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpeg_fail;
  error.manager.output_message = jpeg_silent;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Set before the first call that can fail; a fatal libjpeg error below resumes here with a
  // nonzero value.
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = page.width;
  info.image_height = page.height;
  info.input_components = page.samples;
  info.in_color_space = page.samples == 3 ? JCS_RGB : JCS_GRAYSCALE;
  // Needs in_color_space to be set already, and resets the quantization tables, so the quality
  // follows it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(page.data.data() + size_t{info.next_scanline} * page.stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Writes out the remaining data and brings buffer and size up to date. The buffer belongs to the
  // caller and jpeg_destroy_compress() does not release it, hence the free() below.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  out->assign(buffer, buffer + size);
  std::free(buffer);
  return true;
}

}  // namespace acbboard
