#include "copy/quantize.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "copy/copy_status.h"
#include "copy/descriptor_attrs.h"
#include "copy/line_convert.h"
#include "core/window_calls.h"
#include "palette/global_palette.h"
#include "ipl/formats.h"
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

}  // namespace

extern "C" void jinit_2pass_quantizer(j_decompress_ptr cinfo);

ZERR global_palette(DWORD* handle, uint8_t (&entries)[1024]) {
  const HPALETTE palette = palette::shared_global_palette();
  PALETTEENTRY colours[256] = {};
  if (palette == 0 || ui::GetPaletteEntries(palette, 0, 256, colours) != 256) return kPaletteError;
  for (size_t i = 0; i < 256; ++i) {
    entries[i * 4] = colours[i].peRed;
    entries[i * 4 + 1] = colours[i].peGreen;
    entries[i * 4 + 2] = colours[i].peBlue;
    entries[i * 4 + 3] = 0;
  }
  *handle = palette;
  return ZERR_OK;
}

ZERR quantize_two_pass(std::span<const uint8_t* const> rows, unsigned width, bool dither,
                       std::span<uint8_t* const> out, std::vector<uint32_t>& palette) {
  if (width == 0 || rows.empty() || out.size() < rows.size()) return ZERR_BAD_PARAM;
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
  cinfo.output_height = static_cast<JDIMENSION>(rows.size());
  cinfo.quantize_colors = TRUE;
  cinfo.two_pass_quantize = TRUE;
  // Without it the quantizer keeps no colour map of its own and sizes its
  // boxes from an unset count.
  cinfo.enable_2pass_quant = TRUE;
  cinfo.desired_number_of_colors = 256;
  cinfo.dither_mode = dither ? JDITHER_FS : JDITHER_NONE;
  cinfo.colormap = nullptr;
  jinit_2pass_quantizer(&cinfo);
  auto* q = reinterpret_cast<ColourQuantizer*>(cinfo.cquantize);

  // First pass: the histogram of every row; then the map and the output.
  // The quantizer only reads its input rows.
  q->start_pass(&cinfo, TRUE);
  for (const uint8_t* row : rows) {
    JSAMPROW in = const_cast<JSAMPLE*>(row);
    q->color_quantize(&cinfo, &in, nullptr, 1);
  }
  q->finish_pass(&cinfo);
  q->start_pass(&cinfo, FALSE);
  for (size_t y = 0; y < rows.size(); ++y) {
    JSAMPROW in = const_cast<JSAMPLE*>(rows[y]);
    JSAMPROW o = out[y];
    q->color_quantize(&cinfo, &in, &o, 1);
  }
  q->finish_pass(&cinfo);
  palette.assign(256, 0);
  for (int i = 0; i < cinfo.actual_number_of_colors && i < 256; ++i) {
    palette[i] = (uint32_t{cinfo.colormap[0][i]} << 16) | (uint32_t{cinfo.colormap[1][i]} << 8) | cinfo.colormap[2][i];
  }
  jpeg_destroy_decompress(&cinfo);
  return ZERR_OK;
}

namespace {

// The rows of an image in its line table.
template <typename Byte>
ZERR image_rows(HIPLIMAGE image, DWORD height, std::vector<Byte*>& rows) {
  rows.resize(height);
  for (DWORD y = 0; y < height; ++y) {
    if (ZERR s = IPLImageGet(image, IPLI_LineAddress, static_cast<LONG>(y), &rows[y], sizeof rows[y]); s != ZERR_OK) {
      return s;
    }
  }
  return ZERR_OK;
}

// A new 8-bit packed-bitmap image of the size of the colour page, its
// lines made.
ZERR index_image(DWORD width, DWORD height, DWORD xres, DWORD yres, HIPLIMAGE& image) {
  if (ZERR s = IPLImageOpen(&image); s != ZERR_OK) return s;
  const std::pair<DWORD, DWORD> properties[] = {
      {IPLI_dwCmpFmt, ZGCOMPPACKDIB}, {IPLI_uBitsPerSample, 8}, {IPLI_uSamplesPerPixel, 1},
      {IPLI_nWidth, width},           {IPLI_nHeight, height},   {IPLI_nHDpi, xres},
      {IPLI_nVDpi, yres},             {IPLI_uNumColors, 256},
  };
  ZERR s = ZERR_OK;
  for (auto [id, value] : properties) {
    if (s == ZERR_OK) s = IPLImageSet(image, id, 0, value, sizeof value);
  }
  if (s == ZERR_OK) s = IPLImageAllocate(image, IPL_IMAGE_BLANK);
  if (s != ZERR_OK) {
    IPLImageClose(image);
    image = 0;
  }
  return s;
}

}  // namespace

ZERR quantize_memory_destination(ImageDesc destination, bool dither) {
  Attrs dst(destination);
  dst.set(IMGATTR_MEMKIND, 2);
  const auto old = static_cast<HIPLIMAGE>(dst.get(IMGATTR_MEMIMAGE));
  if (dst.status() != ZERR_OK) return dst.status();
  if (old == 0) return ZERR_NULL;
  DWORD width = 0, height = 0, samples = 0, xres = 0, yres = 0;
  for (auto [id, value] : {std::pair{IPLI_nWidth, &width}, std::pair{IPLI_nHeight, &height},
                           std::pair{IPLI_uSamplesPerPixel, &samples}, std::pair{IPLI_nHDpi, &xres},
                           std::pair{IPLI_nVDpi, &yres}}) {
    if (ZERR s = IPLImageGet(old, id, 0, value, sizeof(DWORD)); s != ZERR_OK) return s;
  }
  if (samples != 3) return ZERR_BAD_PARAM;
  // The quantizer reads the colour rows where they are and writes the
  // indexes straight into the new image's rows.
  std::vector<const uint8_t*> in;
  if (ZERR s = image_rows(old, height, in); s != ZERR_OK) return s;
  HIPLIMAGE image = 0;
  if (ZERR s = index_image(width, height, xres, yres, image); s != ZERR_OK) return s;
  std::vector<uint8_t*> out;
  std::vector<uint32_t> map;
  std::vector<uint8_t> entries(256 * 4), descriptor_palette(256 * 4);
  ZERR s = image_rows(image, height, out);
  if (s == ZERR_OK) s = quantize_two_pass(in, width, dither, out, map);
  if (s == ZERR_OK) {
    // The colour rows reach the quantizer red, green, blue (the copy swaps
    // packed-bitmap sources before): the descriptor keeps its palette in
    // that byte order, the image blue, green, red.
    for (size_t i = 0; i < 256; ++i) {
      const uint8_t c[3] = {static_cast<uint8_t>(map[i] >> 16), static_cast<uint8_t>(map[i] >> 8),
                            static_cast<uint8_t>(map[i])};
      std::copy_n(c, 3, descriptor_palette.data() + i * 4);
      entries[i * 4] = c[2];
      entries[i * 4 + 1] = c[1];
      entries[i * 4 + 2] = c[0];
    }
    s = IPLImageSet(image, IPLI_Palette, 0, reinterpret_cast<DWORD_PTR>(entries.data()),
                    static_cast<DWORD>(entries.size()));
  }
  if (s != ZERR_OK) {
    IPLImageClose(image);
    return s;
  }
  // The colour image is taken out before the new one goes in, so the
  // descriptor does not close it under the rows just read.
  dst.set(IMGATTR_MEMIMAGE, 0);
  if (dst.status() != ZERR_OK) {
    IPLImageClose(image);
    return dst.status();
  }
  dst.set(IMGATTR_MEMIMAGE, image);
  if (dst.status() != ZERR_OK) {
    IPLImageClose(image);
    dst.try_set(IMGATTR_MEMIMAGE, old);
    return dst.status();
  }
  IPLImageClose(old);
  dst.set(IMGATTR_MEMKIND, 2);
  dst.set(IMGATTR_SAMPLESPERPIXEL, 1);
  dst.set(IMGATTR_BITSPERSAMPLE, 8);
  dst.set(IMGATTR_PALETTECOUNT, 256);
  ZERR t = 0;
  SetImageAttr(destination, IMGATTR_PALETTE, reinterpret_cast<LPARAM>(descriptor_palette.data()), &t);
  return dst.status() != ZERR_OK ? dst.status() : t;
}

}  // namespace imglib::copy
