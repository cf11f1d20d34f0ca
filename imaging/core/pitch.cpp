// The two pitch rules. Results are kept to 16 bits, as the lines' pitches are.

#include "image_object.h"

namespace imglib {
namespace {

// Width arithmetic is done in 64 bits so that a huge width cannot wrap
// before the mask.
DWORD align_pitch(DWORD width, DWORD type, DWORD bytesPerPixel, DWORD pitch) {
  const uint64_t w = width;
  switch (type) {
    case 1:
      return static_cast<DWORD>(((w + 31) >> 3) & 0x1FFC);
    case 4:
      return static_cast<DWORD>(((w + 7) >> 1) & 0x7FFC);
    case 8:
      return static_cast<DWORD>((w * bytesPerPixel + 3) & 0xFFFC);
    default:
      return static_cast<DWORD>((uint64_t{pitch} + 3) & 0xFFFC);
  }
}

DWORD plain_pitch(DWORD width, DWORD type, DWORD bytesPerPixel, DWORD pitch) {
  const uint64_t w = width;
  switch (type) {
    case 1:
      return static_cast<DWORD>(((w + 7) >> 3) & 0x1FFF);
    case 4:
      return static_cast<DWORD>(((w + 7) >> 1) & 0x7FFC);
    case 8:
      return static_cast<DWORD>((w * bytesPerPixel) & 0xFFFF);
    default:
      return pitch;
  }
}

}  // namespace

DWORD image_pitch(DWORD width, DWORD bitsPerSample, DWORD samplesPerPixel, DWORD pitch) {
  return align_pitch(width, bitsPerSample, samplesPerPixel, pitch);
}

}  // namespace imglib

ZEXPORT ZERR WINAPI IPLImageWidthToAlignPitch(DWORD width, DWORD type, DWORD bytesPerPixel, DWORD* pitch) {
  if (pitch == nullptr) return ZERR_BAD_POINTER;
  *pitch = imglib::image_pitch(width, type, bytesPerPixel, *pitch);
  return ZERR_OK;
}

ZEXPORT ZERR WINAPI IPLImageWidthToPitch(DWORD width, DWORD type, DWORD bytesPerPixel, DWORD* pitch) {
  if (pitch == nullptr) return ZERR_BAD_POINTER;
  *pitch = imglib::plain_pitch(width, type, bytesPerPixel, *pitch);
  return ZERR_OK;
}
