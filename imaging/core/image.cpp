// Image objects: open, close, replace, allocate and store lines.

#include <cstring>

#include "image_object.h"
#include "image_table.h"
#include "ipl/runs.h"
#include "object_handle.h"
#include "runs/ree.h"
#include "status.h"

namespace imglib {

IPLImage* DerefImageHandle(HIPLIMAGE handle, ZERR* status) {
  IPLImage* image = deref_object<IPLImage>(handle);
  if (status != nullptr) *status = image != nullptr ? ZERR_OK : ZERR_BAD_HANDLE;
  return image;
}

ZERR check_layout(DWORD format, DWORD bitsPerSample, DWORD samplesPerPixel) {
  if (bitsPerSample != 1 && bitsPerSample != 8) return kBadBits;
  if (samplesPerPixel != 1 && samplesPerPixel != 3) return kBadSamples;
  // A 1-bit pixel has one sample; run-transition lines are bitonal.
  if (bitsPerSample == 1 && samplesPerPixel != 1) return kBadSamples;
  if (format == ZGCOMPREE && bitsPerSample != 1) return kBadBits;
  return ZERR_OK;
}

ZERR check_shape(const IPLImage& image, DWORD format) {
  if (format != ZGCOMPRAW && format != ZGCOMPREE && format != ZGCOMPPACKDIB) return kBadFormat;
  if (ZERR status = check_layout(format, image.uBitsPerSample, image.uSamplesPerPixel)) return status;
  if (image.nWidth == 0 || image.nHeight == 0) return kBadSize;
  // The pitch is kept to 16 bits: a width it cannot hold is refused rather
  // than written past its line.
  const uint64_t bits = uint64_t{image.nWidth} * image.uBitsPerSample * image.uSamplesPerPixel;
  // Whole bytes, rounded up: 1001 one-bit pixels need (1001 + 7) / 8 = 126. The product is taken
  // in 64 bits so that a huge width cannot wrap round to a small one.
  if ((bits + 7) / 8 > image.nPitch) return kBadSize;
  if (format == ZGCOMPREE && image.nWidth > runs::kMaxWidth) return kBadSize;
  return ZERR_OK;
}

namespace {

// The lines are built in a local and moved into the image last, so a failure leaves the image
// without lines and the call can be repeated. Lines that exist are refused, not replaced.
ZERR allocate(IPLImage& image, bool blank) {
  if (image.lines.exists()) return ZERR_EXISTS;
  if (ZERR status = check_shape(image, image.dwCmpFmt)) return status;
  if (blank && image.dwCmpFmt == ZGCOMPREE) return kNotCapable;
  ImageLines lines;
  if (ZERR status = ImageLines::make(image.shape(image.dwCmpFmt), lines)) return status;
  if (blank) {
    // This fills RAW images with copies of the end line. For PACKDIB finish() changes nothing, as
    // the bitmap block has its rows from the start.
    if (ZERR status = lines.finish()) return status;
  }
  image.lines = std::move(lines);
  return ZERR_OK;
}

// The length word of the REE record at `line`.
size_t record_bytes(const std::byte* line) {
  uint16_t length = 0;
  // Copied out byte by byte because a caller's stride may put the record at an odd address.
  std::memcpy(&length, line, sizeof(length));
  return length;
}

}  // namespace
}  // namespace imglib

using namespace imglib;

ZEXPORT ZERR WINAPI IPLImageOpen(HIPLIMAGE* out) {
  return open_object<IPLImage>(out, image_table,
                               [](IPLImage& image, ZCLSETTable table) { return ZCLSETTableInitialize(table, &image); });
}

ZEXPORT ZERR WINAPI IPLImageClose(HIPLIMAGE handle) {
  ZERR status = ZERR_OK;
  IPLImage* image = DerefImageHandle(handle, &status);
  if (image == nullptr) return status;
  destroy_object(image);
  return ZERR_OK;
}

ZEXPORT ZERR WINAPI IPLImageReplace(HIPLIMAGE target, HIPLIMAGE source) {
  ZERR status = ZERR_OK;
  IPLImage* from = DerefImageHandle(source, &status);
  if (from == nullptr) return status;
  IPLImage* to = DerefImageHandle(target, &status);
  if (to == nullptr) return status;
  // Without this test the image would be moved onto itself and then destroyed while the caller
  // still holds its handle.
  if (to == from) return ZERR_OK;
  *to = std::move(*from);
  // The source is used up: its lines now belong to the target, and its handle must not be used
  // again.
  destroy_object(from);
  return ZERR_OK;
}

ZEXPORT ZERR WINAPI IPLImageValidate(HIPLIMAGE handle) {
  ZERR status = ZERR_OK;
  IPLImage* image = DerefImageHandle(handle, &status);
  if (image == nullptr) return status;
  if (image->dwCmpFmt != ZGCOMPREE || !image->lines.exists()) return ZERR_OK;
  // Stops at the stored lines, since table entries after them have no record to check until
  // finish() fills them.
  for (DWORD i = 0; i < image->lines.stored(); ++i) {
    if (ZERR s = IPLRLEValidate(static_cast<const WORD*>(image->lines.line(i)), image->nWidth)) return s;
  }
  return ZERR_OK;
}

ZEXPORT ZERR WINAPI IPLImageAllocate(HIPLIMAGE handle, DWORD options) {
  ZERR status = ZERR_OK;
  IPLImage* image = DerefImageHandle(handle, &status);
  if (image == nullptr) return status;
  return allocate(*image, (options & IPL_IMAGE_BLANK) != 0);
}

ZEXPORT ZERR WINAPI IPLImageDataStore(HIPLIMAGE handle, LPCVOID data, DWORD stride, DWORD count, DWORD options) {
  ZERR status = ZERR_OK;
  IPLImage* image = DerefImageHandle(handle, &status);
  if (image == nullptr) return status;
  return image_data_store(*image, data, stride, count, options);
}

ZERR imglib::image_data_store(IPLImage& image, LPCVOID data, DWORD stride, DWORD count, DWORD options) {
  // The first store makes the lines in the image's current format, so width, height and pixel
  // layout must be set before it.
  if (!image.lines.exists()) {
    if (ZERR s = allocate(image, false)) return s;
  }
  ImageLines& lines = image.lines;
  // Compared by subtraction so that a large count cannot wrap: with 90 of 100 lines stored, 10
  // more pass and 11 are refused.
  if (count > image.nHeight - lines.stored()) return kBadPosition;
  // Null data with a count of 0 is accepted, which lets a caller pass IPL_STORE_LAST just to
  // complete the lines.
  if (data == nullptr && count > 0) return ZERR_BAD_POINTER;
  const auto* bytes = static_cast<const std::byte*>(data);
  const bool reserve = (options & IPL_STORE_RESERVE) != 0;
  const DWORD format = lines.format();
  // Every record is checked before any is stored, so a refused call leaves
  // the image as it was.
  if (format == ZGCOMPREE) {
    for (DWORD i = 0; i < count; ++i) {
      if (!lines.record_fits(record_bytes(bytes + size_t{i} * stride))) return ZERR_BAD_DATA;
    }
  }
  for (DWORD i = 0; i < count; ++i) {
    const std::byte* line = bytes + size_t{i} * stride;
    // append() uses this length for REE and PACKDIB; a RAW line takes the image's pitch whatever
    // the stride is.
    const size_t length = format == ZGCOMPREE ? record_bytes(line) : stride;
    // A reserved line is stored blank for the caller to fill through its address. Bitmap rows are
    // copied even so, and REE data is still read for its record lengths.
    const bool copy = !reserve || format == ZGCOMPPACKDIB;
    if (ZERR s = lines.append(copy ? line : nullptr, length)) return s;
  }
  // Reached only after the whole count went in; if an append fails midway, the lines before it
  // stay stored.
  if ((options & IPL_STORE_LAST) != 0) return lines.finish();
  return ZERR_OK;
}
