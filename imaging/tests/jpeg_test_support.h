#pragma once
// Helpers of the JPEG tests: the committed fixture files, data sources and
// destinations over memory, synthetic pages, and libjpeg's own decoder and
// encoder driven plainly, as the reference our coder must match.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "codecs/jpeg_decoder.h"
#include "codecs/jpeg_encoder.h"

namespace jpegtest {

using Bytes = std::vector<uint8_t>;

inline std::filesystem::path fixture_dir() {
  return std::filesystem::path(__FILE__).parent_path() / "fixtures" / "jpeg";
}

inline Bytes read_fixture(const std::string& name) {
  std::ifstream in(fixture_dir() / name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names of every .jpg fixture, sorted.
inline std::vector<std::string> fixture_names() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(fixture_dir())) {
    if (entry.path().extension() == ".jpg") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A data source over bytes in memory, handing out at most `chunk` bytes a
// call and ending with `end_status`.
struct MemorySource {
  Bytes data;
  std::size_t chunk = 4096;
  ZERR end_status = ZERR_END_OF_FILE;
  bool end_with_last_bytes = false;  // the status comes with the last bytes
  bool never_ends = false;           // answers 0 with no bytes once empty
  int fail_at_call = 0;              // 1-based call that fails; 0 never
  ZERR fail_status = ZERR_READ;
  bool overclaim = false;  // says it delivered one byte more than the room
  std::size_t position = 0;
  int calls = 0;

  static ZERR WINAPI callback(LPBYTE buffer, DWORD room, DWORD* delivered, LPVOID context) {
    auto& self = *static_cast<MemorySource*>(context);
    ++self.calls;
    *delivered = 0;
    if (self.calls == self.fail_at_call) return self.fail_status;
    const std::size_t n = std::min({std::size_t{room}, self.chunk, self.data.size() - self.position});
    std::copy_n(self.data.begin() + static_cast<std::ptrdiff_t>(self.position), n, buffer);
    self.position += n;
    *delivered = static_cast<DWORD>(n);
    if (self.overclaim) *delivered = room + 1;
    const bool empty = self.position == self.data.size();
    if (self.never_ends) return ZERR_OK;
    if (n == 0 || (empty && self.end_with_last_bytes)) return self.end_status;
    return ZERR_OK;
  }
};

// A data destination that keeps every block it is given.
struct MemoryDestination {
  Bytes bytes;
  std::vector<std::size_t> blocks;
  int fail_at_call = 0;  // 1-based call that fails; 0 never
  ZERR fail_status = ZERR_WRITE;

  static ZERR WINAPI callback(LPBYTE buffer, DWORD count, LPVOID context) {
    auto& self = *static_cast<MemoryDestination*>(context);
    self.blocks.push_back(count);
    if (static_cast<int>(self.blocks.size()) == self.fail_at_call) return self.fail_status;
    self.bytes.insert(self.bytes.end(), buffer, buffer + count);
    return ZERR_OK;
  }
};

struct Image {
  int width = 0;
  int height = 0;
  int components = 0;
  Bytes pixels;
  std::size_t row_bytes() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(components); }
};

// A page-like picture: strokes on a gradient, with a little noise.
inline Image make_page(int width, int height, int components, uint32_t seed = 1) {
  Image image{width, height, components, {}};
  image.pixels.resize(image.row_bytes() * static_cast<std::size_t>(height));
  uint32_t noise = seed;
  std::size_t i = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool ink = (x / 4 + y / 6) % 9 == 0;
      const int base = (x * 200 / std::max(1, width - 1) + y) % 230 + 20;
      for (int c = 0; c < components; ++c) {
        noise = noise * 1664525u + 1013904223u;
        const int value = ink ? 15 : std::clamp(base + c * 30 - 30 + static_cast<int>(noise >> 29), 0, 255);
        image.pixels[i++] = static_cast<uint8_t>(value);
      }
    }
  }
  return image;
}

namespace detail {

// Kept apart from the callers so that nothing with a destructor lives across
// the jump point.
inline bool reference_decode_into(const Bytes& jpeg, Image* out) {
  imglib::jpeg::ErrorManager errors{};
  jpeg_decompress_struct cinfo{};
  cinfo.err = imglib::jpeg::install_error_manager(errors);
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.dct_method = JDCT_IFAST;
  jpeg_start_decompress(&cinfo);
  out->width = static_cast<int>(cinfo.output_width);
  out->height = static_cast<int>(cinfo.output_height);
  out->components = cinfo.output_components;
  out->pixels.resize(out->row_bytes() * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out->pixels.data() + out->row_bytes() * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_destroy_decompress(&cinfo);
  return true;
}

inline bool reference_encode_into(const Image& image, int quality, unsigned char** buffer, unsigned long* size) {
  imglib::jpeg::ErrorManager errors{};
  jpeg_compress_struct cinfo{};
  cinfo.err = imglib::jpeg::install_error_manager(errors);
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  cinfo.input_components = image.components;
  cinfo.in_color_space = image.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  cinfo.dct_method = JDCT_IFAST;
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.pixels.data() + image.row_bytes() * cinfo.next_scanline);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace detail

// libjpeg's decoder in a plain loop (whole data at once, fast integer IDCT).
inline std::optional<Image> reference_decode(const Bytes& jpeg) {
  Image image;
  if (jpeg.empty() || !detail::reference_decode_into(jpeg, &image)) return std::nullopt;
  return image;
}

// libjpeg's encoder with the parameters our encoder uses.
inline Bytes reference_encode(const Image& image, int quality) {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  Bytes out;
  if (detail::reference_encode_into(image, quality, &buffer, &size)) out.assign(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// Our decoder over a memory source: every line, in one buffer of
// height x pitch bytes, until the first failure.
struct Decoded {
  ZERR status = ZERR_OK;  // of the first failing line, or 0
  DWORD lines = 0;        // lines delivered before it
  Bytes pixels;
  std::vector<DWORD> flags;
  std::vector<DWORD> lengths;
};

inline Decoded decode(MemorySource& source, DWORD height, DWORD pitch, const imglib::jpeg::DecoderLimits& limits = {}) {
  imglib::jpeg::Decoder decoder(&MemorySource::callback, &source, limits);
  Decoded out;
  out.pixels.assign(std::size_t{height} * pitch, 0xA5);  // clearing is part of the contract
  for (DWORD y = 0; y < height; ++y) {
    DWORD length = 0xDEAD;
    DWORD flags = 0xDEAD;
    const ZERR status =
        decoder.read_line(std::span<BYTE>(out.pixels.data() + std::size_t{y} * pitch, pitch), height, &length, &flags);
    if (status != ZERR_OK) {
      out.status = status;
      break;
    }
    ++out.lines;
    out.flags.push_back(flags);
    out.lengths.push_back(length);
  }
  out.pixels.resize(std::size_t{out.lines} * pitch);
  return out;
}

inline Decoded decode(const Bytes& jpeg, DWORD height, DWORD pitch, std::size_t chunk = 4096) {
  MemorySource source;
  source.data = jpeg;
  source.chunk = chunk;
  return decode(source, height, pitch);
}

// Our encoder over a memory destination.
struct Encoded {
  ZERR status = ZERR_OK;
  MemoryDestination destination;
};

inline Encoded encode(const Image& image, DWORD quality = imglib::jpeg::kDefaultQuality) {
  Encoded out;
  imglib::jpeg::Encoder encoder;
  const imglib::jpeg::EncoderParams params{static_cast<DWORD>(image.width), static_cast<DWORD>(image.height),
                                           static_cast<DWORD>(image.components), quality};
  out.status = encoder.start(params, &MemoryDestination::callback, &out.destination);
  for (int y = 0; out.status == ZERR_OK && y < image.height; ++y) {
    out.status = encoder.write_line(
        std::span<const BYTE>(image.pixels.data() + image.row_bytes() * static_cast<std::size_t>(y), image.row_bytes()));
  }
  if (out.status == ZERR_OK) out.status = encoder.finish();
  return out;
}

}  // namespace jpegtest
