#pragma once
// The image object: its header of properties, in this order, then its palette
// and its line storage. The library's operations reach it through
// DerefImageHandle; callers go through the numbered properties
// (ipl/image.h).

#include <array>

#include "display/display_work.h"
#include "image_lines.h"
#include "ipl/image.h"

namespace imglib {

struct IPLImage {
  static constexpr DWORD kTag = IPL_TAG_IMAGE;
  DWORD tag;
  DWORD nWidth;
  DWORD nHeight;
  DWORD nPitch;
  DWORD nHDpi;
  DWORD nVDpi;
  DWORD reserved;
  DWORD dwCmpFmt;
  DWORD uBitsPerSample;
  DWORD uSamplesPerPixel;
  DWORD uRotation;
  DWORD uNumColors;
  std::array<BYTE, 256 * 4> palette;  // blue, green, red, 0
  ImageLines lines;
  DisplayWork display;  // the display's buffers and tables

  LineShape shape(DWORD format) const {
    return {nWidth, nHeight, nPitch, format, uNumColors, palette.data()};
  }
};

// The live image behind a handle; null with *status -16 otherwise (status
// may be null).
IPLImage* DerefImageHandle(HIPLIMAGE handle, ZERR* status);

// IPLImageDataStore on an image already resolved: a caller that stores a
// whole page resolves its handle once.
ZERR image_data_store(IPLImage& image, LPCVOID data, DWORD stride, DWORD count, DWORD options);

// The aligned pitch of an image of this width and pixel layout.
DWORD image_pitch(DWORD width, DWORD bitsPerSample, DWORD samplesPerPixel, DWORD pitch);

// Whether the pixel layout suits the format; -147 / -148 otherwise.
ZERR check_layout(DWORD format, DWORD bitsPerSample, DWORD samplesPerPixel);

// Whether the image's lines can be made for `format`: -32395, -147, -148 or
// -95 as IPLImageAllocate reports them.
ZERR check_shape(const IPLImage& image, DWORD format);

// New storage in `format` holding the lines of `image`; the image is not
// changed. -22 for a stored REE line that does not end within its record or
// an encoded line that does not fit the new storage, -9 when memory is short.
ZERR convert_lines(const IPLImage& image, DWORD format, ImageLines& out);

// Converts the image's lines in place (IPLImageConvert).
ZERR convert_image(IPLImage& image, DWORD format);

}  // namespace imglib
