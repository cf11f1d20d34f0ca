// IPLImageDisplay: the checks every display makes, then the road of the
// page's depth.

#include <algorithm>

#include "copy/descriptor_attrs.h"
#include "display/display_roads.h"
#include "ipl/display.h"
#include "ipl/formats.h"
#include "ipl/image.h"
#include "ipl/storage.h"
#include "stgfilter.h"

namespace imglib::display {

constexpr ZERR kBadDescriptor = -17;  // "Bad image descriptor, corruption detected"
constexpr ZERR kNoWindow = -23;       // "Window handle parameter not supplied"

// Through the storage lookup, which turns a page the descriptor holds only
// as coded data (a scanned page as the engine coded it) into lines in place
// before the kind is asked for; the filter itself never decodes. Only
// in-memory descriptors come here, so no copy is made.
ZERR held_image(ImageDesc descriptor, DWORD kind, HIPLIMAGE& image) {
  image = 0;
  ImageDesc memory = 0;
  const DWORD format = kind == 4 ? ZGCOMPREE : ZGCOMPRAW;
  if (ZERR s = IPLStorageGetImage(descriptor, &memory, &image, format, 0); s != ZERR_OK) return s;
  if (image == 0) return ZERR_NOT_FOUND;
  return IPLImageValidate(image);
}

ZERR lines_per_band(size_t buffer_bytes, size_t line_bytes, LONG height, LONG& lines) {
  const size_t fit = line_bytes == 0 ? 0 : buffer_bytes / line_bytes;
  lines = static_cast<LONG>(std::min<size_t>(fit, static_cast<size_t>(height)));
  return lines <= 0 ? kBadWidth : ZERR_OK;
}

}  // namespace imglib::display

using namespace imglib::display;

ZEXPORT ZERR WINAPI IPLImageDisplay(ImageDesc descriptor, HIPLSETTINGS settings, const RECT* imageRect, HDC dc,
                                    HWND window, DWORD, const RECT* windowRect, const RECT* updateRect,
                                    LONG xOffset, LONG yOffset, DWORD flags) {
  imglib::copy::Attrs d(descriptor);
  const DWORD filter = d.get(IMGATTR_FILTERID);
  if (d.status() != ZERR_OK || filter != STGFLT_ID_MEMORY) return kBadDescriptor;
  if (dc == 0) {
    if (window == 0) return kNoWindow;
    if (!(flags & IPL_DISPLAY_GEOMETRY_ONLY)) return kBadDC;
  }
  if (xOffset < 0 || yOffset < 0) return ZERR_BAD_PARAM;
  const DWORD bits = d.get(IMGATTR_BITSPERSAMPLE);
  if (d.status() != ZERR_OK) return d.status();
  const DisplayCall call{
      GeometryInput{descriptor, settings, window, imageRect, windowRect, updateRect, xOffset, yOffset}, dc, flags};
  return bits == 1 ? display_bitonal(call) : display_multibit(call);
}
