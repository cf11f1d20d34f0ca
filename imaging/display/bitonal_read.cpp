// IPLImageRead: a band of display lines of a bitonal image.

#include "display/bitonal_read.h"

#include <utility>

#include "core/image_object.h"
#include "ipl/display.h"
#include "ipl/image.h"
#include "palette/settings_values.h"

namespace imglib::display {

// Turns a settings object and an image into what read_band needs, then reads one rectangle of
// display lines into the caller's buffer. read_view takes scales, gray depth, emphasis and
// rotation from the settings; page_for_view supplies the page as runs. A rotation is shared
// between them, so both must work from the same value: 2 turns the page, 4 mirrors the reading, 8
// does both.
ZERR read_view(HIPLSETTINGS settings, BitonalView& view) {
  SettingsValues s(settings);
  BandRequest& r = view.request;
  view.rotation = s.get(IPLS_uRotation);
  r.hN = static_cast<uint32_t>(s.get(IPLS_nHorzScaleNAct));
  r.hM = static_cast<uint32_t>(s.get(IPLS_nHorzScaleMAct));
  r.vN = static_cast<uint32_t>(s.get(IPLS_nVertScaleNAct));
  r.vM = static_cast<uint32_t>(s.get(IPLS_nVertScaleMAct));
  // A gray of 0 asks for plain bits, so the depth counts only while scaling to gray is on.
  r.gray = s.get(IPLS_bScaleToGray) != 0 ? static_cast<unsigned>(s.get(IPLS_nScaleGrayBpp)) : 0;
  r.horz_emphasis = s.get(IPLS_bHorzEmphasis) != 0;
  r.vert_emphasis = s.get(IPLS_bVertEmphasis) != 0;
  r.fill_reverse = s.get(IPLS_bFillReverse) != 0;
  if (s.status() != ZERR_OK) return s.status();
  if (view.rotation == 2 || view.rotation == 8) {
    // The scales belong to the upright page's axes, which change places on a turned page: 1:2
    // across and 1:3 down become 1:3 across and 1:2 down.
    std::swap(r.hN, r.vN);
    std::swap(r.hM, r.vM);
  }
  r.mirror = view.rotation == 4 || view.rotation == 8;
  return ZERR_OK;
}

ZERR page_for_view(HIPLIMAGE image, LONG rotation, RunPage& page) {
  ZERR s = ZERR_OK;
  IPLImage* object = DerefImageHandle(image, &s);
  if (object == nullptr) return s;
  if (!object->lines.exists()) return ZERR_NOT_FOUND;
  if (object->dwCmpFmt != ZGCOMPREE) {
    // This converts the held image itself, so later reads find it in run form and skip the step.
    if (ZERR c = IPLImageConvert(image, ZGCOMPREE); c != ZERR_OK) return c;
  }
  if (rotation != 2 && rotation != 8) return page_of_image(*object, page);
  RunPage upright;
  if (ZERR p = page_of_image(*object, upright); p != ZERR_OK) return p;
  return turn_page(upright, page);
}

}  // namespace imglib::display

using namespace imglib;
using namespace imglib::display;

ZEXPORT ZERR WINAPI IPLImageRead(HIPLIMAGE image, HIPLSETTINGS settings, const RECT* rect, BYTE* buffer,
                                 DWORD lineBytes, DWORD flags) {
  if (rect == nullptr || buffer == nullptr) return ZERR_BAD_PARAM;
  ZERR s = ZERR_OK;
  IPLImage* object = DerefImageHandle(image, &s);
  if (object == nullptr) return s;
  DisplayCache* cache = object->display.get();
  if (cache == nullptr) return ZERR_NO_MEMORY;
  BitonalView view;
  if ((s = read_view(settings, view)) != ZERR_OK) return s;
  RunPage page;
  if ((s = page_for_view(image, view.rotation, page)) != ZERR_OK) return s;
  view.request.rect = *rect;
  view.request.invert = (flags & IPL_READ_INVERT) != 0;
  view.request.msb_first = (flags & IPL_READ_MSB_FIRST) != 0;
  return read_band(page, *cache, view.request, buffer, lineBytes);
}
