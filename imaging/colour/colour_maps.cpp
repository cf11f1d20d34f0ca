// The line maps between 24-bit colour, the forms of Y6Cb5Cr5 and luminance.

#include <cstring>
#include <vector>

#include "colour/ycc.h"
#include "core/image_object.h"
#include "ipl/colour.h"

namespace imglib::colour {
namespace {

// The lines of the two images that a map walks: the destination's size,
// checked against both images' layout and the source's size.
struct Pair {
  IPLImage* src = nullptr;
  IPLImage* dst = nullptr;
  DWORD width = 0;
  DWORD height = 0;
};

ZERR check_image(const IPLImage& image, DWORD samples) {
  if (image.uBitsPerSample != 8) return ZERR_BAD_BITS;
  if (image.uSamplesPerPixel != samples) return ZERR_BAD_SAMPLES;
  // Lines are read through the line table, so the image must hold them all.
  if (!image.lines.exists() || image.nPitch < image.nWidth * samples) return ZERR_NOT_FOUND;
  if (image.lines.format() != ZGCOMPPACKDIB && !image.lines.complete()) return ZERR_NOT_FOUND;
  return ZERR_OK;
}

ZERR open_pair(HIPLIMAGE source, HIPLIMAGE destination, DWORD dst_samples, Pair& p) {
  ZERR s = ZERR_OK;
  if ((p.src = DerefImageHandle(source, &s)) == nullptr) return s;
  if ((p.dst = DerefImageHandle(destination, &s)) == nullptr) return s;
  if ((s = check_image(*p.src, 3)) != ZERR_OK) return s;
  if ((s = check_image(*p.dst, dst_samples)) != ZERR_OK) return s;
  if (p.src->nWidth < p.dst->nWidth || p.src->nHeight < p.dst->nHeight) return ZERR_BAD_PARAM;
  p.width = p.dst->nWidth;
  p.height = p.dst->nHeight;
  return ZERR_OK;
}

const uint8_t* src_line(const Pair& p, DWORD y) { return static_cast<const uint8_t*>(p.src->lines.line(y)); }
uint8_t* dst_line(const Pair& p, DWORD y) { return static_cast<uint8_t*>(p.dst->lines.line(y)); }

// Runs `pixel` (source pixel, destination pixel) over every pixel; pixels
// are read before they are written, so one image may be both.
template <DWORD DstSamples, class Pixel>
ZERR map_pixels(HIPLIMAGE source, HIPLIMAGE destination, Pixel pixel) {
  Pair p;
  if (ZERR s = open_pair(source, destination, DstSamples, p); s != ZERR_OK) return s;
  for (DWORD y = 0; y < p.height; ++y) {
    const uint8_t* in = src_line(p, y);
    uint8_t* out = dst_line(p, y);
    for (DWORD x = 0; x < p.width; ++x) pixel(in + x * 3, out + x * DstSamples);
  }
  return ZERR_OK;
}

// Between the stored and the planar form: byte 3x + c against byte c x W + x.
template <bool ToPlanar>
ZERR map_planes(HIPLIMAGE source, HIPLIMAGE destination) {
  if (source == destination) return ZERR_BAD_PARAM;
  Pair p;
  if (ZERR s = open_pair(source, destination, 3, p); s != ZERR_OK) return s;
  if (p.src == p.dst) return ZERR_BAD_PARAM;
  for (DWORD y = 0; y < p.height; ++y) {
    const uint8_t* in = src_line(p, y);
    uint8_t* out = dst_line(p, y);
    for (DWORD c = 0; c < 3; ++c) {
      for (DWORD x = 0; x < p.width; ++x) {
        if constexpr (ToPlanar) {
          out[c * p.width + x] = in[3 * x + c];
        } else {
          out[3 * x + c] = in[c * p.width + x];
        }
      }
    }
  }
  return ZERR_OK;
}

}  // namespace
}  // namespace imglib::colour

using namespace imglib::colour;

ZEXPORT ZERR WINAPI IPLMap24BitRGBTo16BitYCbCrStoredY6Cb5Cr5LSB(HIPLIMAGE source, HIPLIMAGE destination) {
  return map_pixels<3>(source, destination, [](const uint8_t* in, uint8_t* out) {
    const Ycc c = to_ycc(in[0], in[1], in[2]);
    out[0] = c.y;
    out[1] = c.cb;
    out[2] = c.cr;
  });
}

ZEXPORT ZERR WINAPI IPLMapY6Cb5Cr5LSBTo24BitRGB(HIPLIMAGE source, HIPLIMAGE destination) {
  return map_pixels<3>(source, destination, [](const uint8_t* in, uint8_t* out) {
    uint8_t bgr[3];
    to_bgr(in[0], in[1], in[2], bgr);
    std::memcpy(out, bgr, 3);
  });
}

ZEXPORT ZERR WINAPI IPLMapY6Cb5Cr5LSBToY6Cb5Cr5Planar(HIPLIMAGE source, HIPLIMAGE destination) {
  return map_planes<true>(source, destination);
}

ZEXPORT ZERR WINAPI IPLMapY6Cb5Cr5LSBPlanarToY6Cb5Cr5LSB(HIPLIMAGE source, HIPLIMAGE destination) {
  return map_planes<false>(source, destination);
}

ZEXPORT ZERR WINAPI IPLMapY8Cb8Cr8ToEncodedY6Cb5Cr5(HIPLIMAGE source, HIPLIMAGE destination) {
  return map_pixels<3>(source, destination, [](const uint8_t* in, uint8_t* out) {
    const uint16_t v = encode(in[0], in[1], in[2]);
    out[0] = static_cast<uint8_t>(v >> 8);
    out[1] = static_cast<uint8_t>(v);
    out[2] = 0;
  });
}

ZEXPORT ZERR WINAPI IPLMap24BitRGBTo6BitLuminance(HIPLIMAGE source, HIPLIMAGE destination, BOOL scale) {
  const int factor = scale ? 4 : 1;
  return map_pixels<1>(source, destination, [factor](const uint8_t* in, uint8_t* out) {
    *out = static_cast<uint8_t>(luminance(in[0], in[1], in[2]) * factor);
  });
}

ZEXPORT ZERR WINAPI IPLMapY6Cb5Cr5To6BitLuminance(HIPLIMAGE source, HIPLIMAGE destination, BOOL scale) {
  const int factor = scale ? 4 : 1;
  return map_pixels<1>(source, destination,
                       [factor](const uint8_t* in, uint8_t* out) { *out = static_cast<uint8_t>(in[0] * factor); });
}
