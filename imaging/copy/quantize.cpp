#include "copy/quantize.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "copy/copy_status.h"
#include "copy/descriptor_attrs.h"
#include "copy/line_convert.h"
#include "ipl/image.h"
#include "stgfilter.h"
#include "win/handles.h"

namespace imglib::copy {
namespace {

// libjpeg's colour quantizer module; its methods are the library's ABI,
// which its public header leaves out.
struct ColourQuantizer {
  void (*start_pass)(j_decompress_ptr cinfo, boolean is_pre_scan);
  void (*color_quantize)(j_decompress_ptr cinfo, JSAMPARRAY input_buf, JSAMPARRAY output_buf, int num_rows);
  void (*finish_pass)(j_decompress_ptr cinfo);
  void (*new_color_map)(j_decompress_ptr cinfo);
};

struct QuantError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void quant_error_exit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<QuantError*>(cinfo->err)->jump, 1);
}

PageThreshold g_threshold = nullptr;

}  // namespace

extern "C" void jinit_2pass_quantizer(j_decompress_ptr cinfo);

ZERR global_palette(DWORD* handle, uint8_t (&entries)[1024]) {
  // The 20 static colours of the system palette, ten at each end; the cube
  // of six levels a sample between them; the rest grays.
  static constexpr uint8_t kStatic[20][3] = {
      {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
      {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
      {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
      {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
  static uint8_t table[1024];
  static DWORD token = 0;
  if (token == 0) {
    std::memset(table, 0, sizeof table);
    for (unsigned i = 0; i < 236; ++i) {
      const uint8_t g = static_cast<uint8_t>(i * 255 / 235);
      table[i * 4] = table[i * 4 + 1] = table[i * 4 + 2] = g;
    }
    for (unsigned r = 0; r < 6; ++r)
      for (unsigned g = 0; g < 6; ++g)
        for (unsigned b = 0; b < 6; ++b) {
          uint8_t* e = table + cube_index(r, g, b) * 4;
          e[0] = static_cast<uint8_t>(r * 51);
          e[1] = static_cast<uint8_t>(g * 51);
          e[2] = static_cast<uint8_t>(b * 51);
        }
    for (unsigned i = 0; i < 20; ++i) {
      uint8_t* e = table + (i < 10 ? i : 236 + i) * 4;
      std::memcpy(e, kStatic[i], 3);
    }
    token = zwin_handle_register(ZWIN_KIND_POINTER, table);
    if (token == 0) return kPaletteError;
  }
  *handle = token;
  std::memcpy(entries, table, sizeof table);
  return ZERR_OK;
}

ZERR quantize_two_pass(std::span<const uint8_t> pixels, unsigned width, unsigned height, bool dither,
                       std::vector<uint8_t>& indexes, std::vector<uint32_t>& palette) {
  if (width == 0 || height == 0 || pixels.size() < size_t{width} * height * 3) return ZERR_BAD_PARAM;
  jpeg_decompress_struct cinfo{};
  QuantError err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = quant_error_exit;
  // Clamps of the dither's error sums: libjpeg's range table of 8-bit data.
  std::vector<JSAMPLE> range(5 * 256 + 128, 0);
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return kQuantizerFailed;
  }
  jpeg_create_decompress(&cinfo);
  for (unsigned i = 0; i < 256; ++i) range[256 + i] = static_cast<JSAMPLE>(i);
  std::fill(range.begin() + 512, range.begin() + 512 + 384, 255);
  cinfo.sample_range_limit = range.data() + 256;
  cinfo.out_color_space = JCS_RGB;
  cinfo.out_color_components = 3;
  cinfo.output_components = 3;
  cinfo.output_width = width;
  cinfo.output_height = height;
  cinfo.quantize_colors = TRUE;
  cinfo.two_pass_quantize = TRUE;
  cinfo.desired_number_of_colors = 256;
  cinfo.dither_mode = dither ? JDITHER_FS : JDITHER_NONE;
  cinfo.colormap = nullptr;
  jinit_2pass_quantizer(&cinfo);
  auto* q = reinterpret_cast<ColourQuantizer*>(cinfo.cquantize);

  // First pass: the histogram of every row; then the map and the output.
  q->start_pass(&cinfo, TRUE);
  for (unsigned y = 0; y < height; ++y) {
    JSAMPROW row = const_cast<JSAMPLE*>(pixels.data() + size_t{y} * width * 3);
    q->color_quantize(&cinfo, &row, nullptr, 1);
  }
  q->finish_pass(&cinfo);
  q->start_pass(&cinfo, FALSE);
  indexes.assign(size_t{width} * height, 0);
  for (unsigned y = 0; y < height; ++y) {
    JSAMPROW in = const_cast<JSAMPLE*>(pixels.data() + size_t{y} * width * 3);
    JSAMPROW out = indexes.data() + size_t{y} * width;
    q->color_quantize(&cinfo, &in, &out, 1);
  }
  q->finish_pass(&cinfo);
  palette.assign(256, 0);
  for (int i = 0; i < cinfo.actual_number_of_colors && i < 256; ++i) {
    palette[i] = (uint32_t{cinfo.colormap[0][i]} << 16) | (uint32_t{cinfo.colormap[1][i]} << 8) | cinfo.colormap[2][i];
  }
  jpeg_destroy_decompress(&cinfo);
  return ZERR_OK;
}

ZERR quantize_memory_destination(ImageDesc destination, bool dither) {
  Attrs dst(destination);
  dst.set(IMGATTR_MEMKIND, 2);
  const auto old = static_cast<HIPLIMAGE>(dst.get(IMGATTR_MEMIMAGE));
  if (dst.status() != ZERR_OK) return dst.status();
  if (old == 0) return ZERR_NULL;
  DWORD width = 0, height = 0, pitch = 0;
  IPLImageGet(old, IPLI_nWidth, 0, &width, sizeof width);
  IPLImageGet(old, IPLI_nHeight, 0, &height, sizeof height);
  IPLImageGet(old, IPLI_nPitch, 0, &pitch, sizeof pitch);
  std::vector<uint8_t> pixels(size_t{width} * height * 3);
  for (DWORD y = 0; y < height; ++y) {
    LPBYTE line = nullptr;
    if (ZERR s = IPLImageGet(old, IPLI_LineAddress, static_cast<LONG>(y), &line, sizeof line); s != ZERR_OK) return s;
    std::memcpy(pixels.data() + size_t{y} * width * 3, line, size_t{width} * 3);
  }
  std::vector<uint8_t> indexes;
  std::vector<uint32_t> map;
  if (ZERR s = quantize_two_pass(pixels, width, height, dither, indexes, map); s != ZERR_OK) return s;
  HIPLIMAGE image = 0;
  if (ZERR s = IPLImageOpen(&image); s != ZERR_OK) return s;
  IPLImageSet(image, IPLI_dwCmpFmt, 0, 0x4000, sizeof(DWORD));
  IPLImageSet(image, IPLI_uBitsPerSample, 0, 8, sizeof(DWORD));
  IPLImageSet(image, IPLI_uSamplesPerPixel, 0, 1, sizeof(DWORD));
  IPLImageSet(image, IPLI_nWidth, 0, width, sizeof(DWORD));
  IPLImageSet(image, IPLI_nHeight, 0, height, sizeof(DWORD));
  ZERR s = IPLImageDataStore(image, indexes.data(), width, height, IPL_STORE_LAST);
  if (s != ZERR_OK) {
    IPLImageClose(image);
    return s;
  }
  dst.set(IMGATTR_MEMIMAGE, 0);
  dst.set(IMGATTR_MEMKIND, 2);
  dst.set(IMGATTR_MEMIMAGE, image);
  dst.set(IMGATTR_SAMPLESPERPIXEL, 1);
  dst.set(IMGATTR_BITSPERSAMPLE, 8);
  dst.set(IMGATTR_PALETTECOUNT, 256);
  ZERR t = 0;
  SetImageAttr(destination, IMGATTR_PALETTE, reinterpret_cast<LPARAM>(map.data()), &t);
  IPLImageClose(old);
  return dst.status() != ZERR_OK ? dst.status() : t;
}

void set_page_threshold(PageThreshold routine) { g_threshold = routine; }

ZERR threshold_page(ImageDesc destination, HIPLSETTINGS settings) {
  return g_threshold != nullptr ? g_threshold(destination, settings) : ZERR_OK;
}

}  // namespace imglib::copy
