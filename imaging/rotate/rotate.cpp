// IPLImageRotate and IPLImageRotate90: which turn, into which image.

#include "rotate/rotate.h"

#include "core/status.h"
#include "core/stopwatch.h"
#include "ipl/rotate.h"

namespace imglib::rotate {
namespace {

constexpr ZERR kFormatMismatch = -139;  // "Image compression format mismatch"

// Chooses the route of a quarter turn: run-transition lines for these pages, a packed bitmap for
// the others.
bool bitonal(const IPLImage& image) { return image.uBitsPerSample == 1 && image.uSamplesPerPixel == 1; }

}  // namespace

// Width and height change places, and so do the resolutions: 200 by 100 dpi becomes 100 by 200.
// The pitch is worked out last because it needs the new width. The lines, tag and rotation code
// are left to the caller.
void turned_header(const IPLImage& source, IPLImage& out, DWORD format) {
  out.nWidth = source.nHeight;
  out.nHeight = source.nWidth;
  out.nHDpi = source.nVDpi;
  out.nVDpi = source.nHDpi;
  out.uBitsPerSample = source.uBitsPerSample;
  out.uSamplesPerPixel = source.uSamplesPerPixel;
  out.uNumColors = source.uNumColors;
  out.palette = source.palette;
  out.dwCmpFmt = format;
  out.nPitch = image_pitch(out.nWidth, out.uBitsPerSample, out.uSamplesPerPixel, 0);
}

ZERR quarter_turn(IPLImage& source, IPLImage& destination) {
  if (!source.lines.exists()) return ZERR_NOT_FOUND;
  // A separate destination must have no lines yet; turning in place is allowed.
  if (&destination != &source && destination.lines.exists()) return ZERR_EXISTS;
  const bool runs = bitonal(source);
  if (!runs && source.lines.format() != ZGCOMPPACKDIB) return ZERR_NOT_FOUND;
  if (runs) {
    // This converts the source itself, which keeps the new line form even if a later step fails.
    if (ZERR status = convert_image(source, ZGCOMPREE)) return status;
  }
  // The turned image is made apart, so a failure leaves the destination as
  // it was; the destination keeps only its tag and rotation code.
  IPLImage header{};
  header.tag = destination.tag;
  header.reserved = destination.reserved;
  header.uRotation = destination.uRotation;
  turned_header(source, header, runs ? ZGCOMPREE : ZGCOMPPACKDIB);
  // The old height is now the width, so the turned shape is checked before its lines are made.
  if (ZERR status = check_shape(header, header.dwCmpFmt)) return status;
  ImageLines lines;
  const LineShape shape = header.shape(header.dwCmpFmt);
  const ZERR status = runs ? quarter_turn_runs(source, shape, lines) : quarter_turn_bitmap(source, shape, lines);
  if (status != ZERR_OK) return status;
  header.lines = std::move(lines);
  // When turning in place this drops the source's old lines, so it has to follow the turn that
  // reads them.
  destination = std::move(header);
  return ZERR_OK;
}

ZERR rotate_image(IPLImage& source, IPLImage& destination, DWORD code) {
  if (source.dwCmpFmt != destination.dwCmpFmt) return kFormatMismatch;
  switch (code) {
    case 2:
      return quarter_turn(source, destination);
    case 4:
      if (&destination != &source) return ZERR_BAD_HANDLE;
      return half_turn(source);
    case 8:
      // Three quarters: a quarter turn, then the half turn of its result
      // wherever that went.
      if (ZERR status = quarter_turn(source, destination)) return status;
      // On a 3 by 2 page, pixel (0, 0) goes to (1, 0) in the quarter turn and then to (0, 2), the
      // bottom left corner of the 2 by 3 result.
      return half_turn(destination);
    default:
      return kBadRotation;
  }
}

}  // namespace imglib::rotate

using namespace imglib;

ZEXPORT ZERR WINAPI IPLImageRotate(HIPLIMAGE source, HIPLIMAGE destination, DWORD code, DWORD* elapsed) {
  const Stopwatch watch;
  ZERR status = ZERR_OK;
  IPLImage* from = DerefImageHandle(source, &status);
  if (from == nullptr) return status;
  IPLImage* to = DerefImageHandle(destination, &status);
  if (to == nullptr) return status;
  status = rotate::rotate_image(*from, *to, code);
  // Reached after a failed turn too, but not after a bad handle.
  watch.report(elapsed);
  return status;
}

// Calls quarter_turn directly, so unlike code 2 of IPLImageRotate it does not require both images
// to have the same format.
ZEXPORT ZERR WINAPI IPLImageRotate90(HIPLIMAGE source, HIPLIMAGE destination, DWORD* elapsed) {
  const Stopwatch watch;
  ZERR status = ZERR_OK;
  IPLImage* from = DerefImageHandle(source, &status);
  if (from == nullptr) return status;
  IPLImage* to = DerefImageHandle(destination, &status);
  if (to == nullptr) return status;
  status = rotate::quarter_turn(*from, *to);
  watch.report(elapsed);
  return status;
}
