// Converting an image's lines between RAW, REE and PACKDIB. The new lines are
// built beside the old ones and take their place only when all went well.

#include <cstring>
#include <span>

#include "image_object.h"
#include "object_handle.h"
#include "runs/ree.h"
#include "status.h"

namespace imglib {
namespace {

bool is_line_format(DWORD format) { return format == ZGCOMPRAW || format == ZGCOMPREE || format == ZGCOMPPACKDIB; }

// The entries of an REE line after its length word, as far as the length
// word and the width let a reader go.
std::span<const uint16_t> entries_of(const void* line, DWORD width) {
  const auto* record = static_cast<const uint16_t*>(line);
  const size_t words = record[0] / 2;
  return {record + 1, std::min(words > 0 ? words - 1 : 0, runs::reader_entries(width))};
}

// Expands an REE line into a raw line that is all zero.
ZERR expand_line(const void* line, DWORD width, std::byte* raw) {
  return runs::expand(entries_of(line, width), width, {reinterpret_cast<uint8_t*>(raw), runs::raw_bytes(width)});
}

}  // namespace

ZERR convert_lines(const IPLImage& image, DWORD format, ImageLines& out) {
  const ImageLines& source = image.lines;
  const DWORD from = source.format();
  if (ZERR status = check_shape(image, format)) return status;
  ImageLines lines;
  if (ZERR status = ImageLines::make(image.shape(format), lines)) return status;

  const DWORD width = image.nWidth;
  const size_t pitch = image.nPitch;
  // A bitmap has every row; other lines as far as they were stored.
  const DWORD count = from == ZGCOMPPACKDIB ? image.nHeight : source.stored();
  std::span<uint16_t> record{lines.ree_work(0), lines.ree_work_entries()};
  for (DWORD i = 0; i < count; ++i) {
    const void* line = source.line(i);
    ZERR status = ZERR_OK;
    if (from == ZGCOMPREE) {
      // Expanded in its place in the new lines (reserved as zero bytes),
      // not copied there.
      status = lines.append(nullptr, pitch);
      if (status == ZERR_OK) status = expand_line(line, width, static_cast<std::byte*>(lines.line(i)));
    } else if (format == ZGCOMPREE) {
      status = runs::encode_record({static_cast<const uint8_t*>(line), runs::raw_bytes(width)}, width, record);
      if (status == ZERR_OK) status = lines.append(reinterpret_cast<const std::byte*>(record.data()), record[0]);
    } else {
      status = lines.append(static_cast<const std::byte*>(line), pitch);
    }
    if (status != ZERR_OK) return status;
  }
  if (format != ZGCOMPPACKDIB && (from == ZGCOMPPACKDIB || source.complete())) {
    if (ZERR status = lines.finish()) return status;
  }
  out = std::move(lines);
  return ZERR_OK;
}

ZERR convert_image(IPLImage& image, DWORD format) {
  if (!is_line_format(format)) return kBadFormat;
  if (format == image.dwCmpFmt) return ZERR_OK;
  if (image.lines.exists()) {
    ImageLines lines;
    if (ZERR status = convert_lines(image, format, lines)) return status;
    image.lines = std::move(lines);
  }
  image.dwCmpFmt = format;
  return ZERR_OK;
}

}  // namespace imglib

using namespace imglib;

ZEXPORT ZERR WINAPI IPLImageConvert(HIPLIMAGE handle, DWORD format) {
  ZERR status = ZERR_OK;
  IPLImage* image = DerefImageHandle(handle, &status);
  if (image == nullptr) return status;
  return convert_image(*image, format);
}

ZEXPORT ZERR WINAPI IPLImageCopyToFMT(HIPLIMAGE handle, HIPLIMAGE* copy, DWORD format) {
  if (copy == nullptr) return ZERR_BAD_POINTER;
  *copy = 0;
  ZERR status = ZERR_OK;
  const IPLImage* image = DerefImageHandle(handle, &status);
  if (image == nullptr) return status;
  const DWORD from = image->lines.exists() ? image->lines.format() : image->dwCmpFmt;
  const bool supported = (from == ZGCOMPREE && format == ZGCOMPRAW) ||
                         ((from == ZGCOMPRAW || from == ZGCOMPPACKDIB) && format == ZGCOMPREE);
  if (!supported) return kBadFormat;
  if (!image->lines.exists()) return ZERR_NOT_FOUND;
  ImageLines lines;
  if (ZERR s = convert_lines(*image, format, lines)) return s;
  IPLHANDLE handle_out = 0;
  IPLImage* result = nullptr;
  if (ZERR s = create_object(handle_out, result)) return s;
  result->nWidth = image->nWidth;
  result->nHeight = image->nHeight;
  result->nPitch = image->nPitch;
  result->nHDpi = image->nHDpi;
  result->nVDpi = image->nVDpi;
  result->dwCmpFmt = format;
  result->uBitsPerSample = image->uBitsPerSample;
  result->uSamplesPerPixel = image->uSamplesPerPixel;
  result->uRotation = image->uRotation;
  result->uNumColors = image->uNumColors;
  result->palette = image->palette;
  result->lines = std::move(lines);
  *copy = handle_out;
  return ZERR_OK;
}
