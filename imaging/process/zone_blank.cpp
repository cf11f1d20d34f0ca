// Zone blanking: a rectangle of a bitonal page made white or black.

#include <new>
#include <vector>

#include "enhance/run_builder.h"
#include "enhance/run_image.h"
#include "ipl/process.h"
#include "win/time.h"

namespace imglib::process {

ZERR zone_blank(HIPLIMAGE handle, IPLClipRect& r, bool white) {
  enhance::RunImage image;
  if (ZERR status = enhance::RunImage::open(handle, image)) return status;
  if (image.width() == 0 || image.height() == 0) return ZERR_BAD_PARAM;
  // Must come before the casts below, which need values that are not negative. The caller's
  // rectangle is changed as well.
  IPLClipAdjust(&r, LONG(image.width()), LONG(image.height()));
  // `e` is one past the last column: left 100 and width 50 give 100 and 150.
  const uint32_t a = uint32_t(r.left), e = a + uint32_t(r.width);
  std::vector<uint16_t> out;
  try {
    // One buffer serves all the lines. Reserving it here reports a lack of memory before a line is
    // changed.
    out.reserve(size_t(image.width()) + 2);
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
  for (LONG y = r.top; y < r.top + r.height; ++y) {
    const enhance::Positions p = image.line(uint32_t(y));
    const enhance::Positions edited = white ? enhance::clear_span(p, a, e, image.width(), out)
                                            : enhance::fill_span(p, a, e, image.width(), out);
    // A failure here leaves the lines above already edited.
    if (ZERR status = image.write(uint32_t(y), edited)) return status;
  }
  return ZERR_OK;
}

}  // namespace imglib::process

ZEXPORT ZERR WINAPI IPLZoneBlank(HIPLIMAGE image, IPLClipRect* rect, BOOL white, DWORD* milliseconds) {
  const DWORD start = timeGetTime();
  if (rect == nullptr) return ZERR_BAD_POINTER;
  const ZERR status = imglib::process::zone_blank(image, *rect, white != 0);
  // Reported for a failed call too, but not for a null `rect`.
  if (milliseconds != nullptr) *milliseconds = timeGetTime() - start;
  return status;
}
