// The colour conversions of a descriptor's image, which keep its format
// flags in step with the form of its pixels.

#include "copy/descriptor_attrs.h"
#include "core/image_object.h"
#include "ipl/colour.h"
#include "ipl/formats.h"
#include "ipl/storage.h"
#include "stgfilter.h"

namespace imglib::colour {
namespace {

// The descriptor's image as uncompressed lines, held by an in-memory
// descriptor that takes the place of one of another filter.
ZERR colour_image(ImageDesc* descriptor, HIPLIMAGE& image) {
  if (descriptor == nullptr) return ZERR_BAD_POINTER;
  ImageDesc memory = 0;
  ZERR s = IPLStorageGetImage(*descriptor, &memory, &image, ZGCOMPRAW, IPL_STG_DELETE_SOURCE);
  if (s != ZERR_OK) return s;
  *descriptor = memory;
  const IPLImage* object = DerefImageHandle(image, &s);
  if (object == nullptr) return s;
  if (object->uBitsPerSample != 8) return ZERR_BAD_BITS;
  if (object->uSamplesPerPixel != 3) return ZERR_BAD_SAMPLES;
  return ZERR_OK;
}

// Converts in place when the flag is not yet `wanted`, then writes it.
template <class Convert>
ZERR convert_in_place(ImageDesc* descriptor, bool wanted, Convert convert) {
  HIPLIMAGE image = 0;
  if (ZERR s = colour_image(descriptor, image); s != ZERR_OK) return s;
  copy::Attrs d(*descriptor);
  const DWORD flags = d.get(IMGATTR_FORMATFLAGS);
  if (d.status() != ZERR_OK) return d.status();
  if (((flags & IPL_FMT_Y6CB5CR5) != 0) == wanted) return ZERR_OK;
  if (ZERR s = convert(image, image); s != ZERR_OK) return s;
  d.set(IMGATTR_FORMATFLAGS, wanted ? flags | IPL_FMT_Y6CB5CR5 : flags & ~IPL_FMT_Y6CB5CR5);
  return d.status();
}

}  // namespace
}  // namespace imglib::colour

using namespace imglib;
using namespace imglib::colour;

ZEXPORT ZERR WINAPI IPLImageMapColorToY6Cb5Cr5(ImageDesc* descriptor, DWORD) {
  return convert_in_place(descriptor, true, IPLMap24BitRGBTo16BitYCbCrStoredY6Cb5Cr5LSB);
}

ZEXPORT ZERR WINAPI IPLImageMapColorTo24BitBitRGB(ImageDesc* descriptor) {
  return convert_in_place(descriptor, false, IPLMapY6Cb5Cr5LSBTo24BitRGB);
}

ZEXPORT ZERR WINAPI IPLImageMapColorTo6BitLuminance(ImageDesc* descriptor, HIPLIMAGE destination, BOOL scale) {
  HIPLIMAGE image = 0;
  if (ZERR s = colour_image(descriptor, image); s != ZERR_OK) return s;
  ZERR s = ZERR_OK;
  const IPLImage* out = DerefImageHandle(destination, &s);
  if (out == nullptr) return s;
  if (out->uBitsPerSample != 8) return ZERR_BAD_BITS;
  if (out->uSamplesPerPixel != 1) return ZERR_BAD_SAMPLES;
  copy::Attrs d(*descriptor);
  const DWORD flags = d.get(IMGATTR_FORMATFLAGS);
  if (d.status() != ZERR_OK) return d.status();
  return (flags & IPL_FMT_Y6CB5CR5) ? IPLMapY6Cb5Cr5To6BitLuminance(image, destination, scale)
                                    : IPLMap24BitRGBTo6BitLuminance(image, destination, scale);
}
