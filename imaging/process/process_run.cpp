// Settings and working image of a processing run.

#include "process_run.h"

#include "ipl/formats.h"
#include "ipl/image.h"
#include "ipl/storage.h"

namespace imglib::process {
namespace {

// The in-memory filter's attribute that makes a descriptor hold an image
// and describes the descriptor by it.
constexpr DWORD kAttrHoldImage = 175;

}  // namespace

DWORD ProcessRun::get(DWORD id) const {
  DWORD value = 0;
  if (IPLSettingsGet(settings_, id, 0, &value, sizeof value) != ZERR_OK) return 0;
  return value;
}

ZERR ProcessRun::set(DWORD id, DWORD value) const { return IPLSettingsSet(settings_, id, 0, value, sizeof value); }

ZERR ProcessRun::get_rect(DWORD id, IPLClipRect& rect) const {
  return IPLSettingsGet(settings_, id, 0, &rect, sizeof rect);
}

ZERR ProcessRun::set_rect(DWORD id, const IPLClipRect& rect) const {
  return IPLSettingsSet(settings_, id, 0, reinterpret_cast<DWORD_PTR>(&rect), sizeof rect);
}

ZERR ProcessRun::image(DWORD format, HIPLIMAGE& out) const {
  ImageDesc memory = 0;
  return IPLStorageGetImage(work_, &memory, &out, format, 0);
}

ZERR ProcessRun::replace_image(HIPLIMAGE image) const {
  ZERR status = ZERR_OK;
  SetImageAttr(work_, kAttrHoldImage, static_cast<LPARAM>(image), &status);
  if (status != ZERR_OK) IPLImageClose(image);
  return status;
}

ZERR ProcessRun::describe_image(HIPLIMAGE image) const {
  ZERR status = ZERR_OK;
  SetImageAttr(work_, kAttrHoldImage, static_cast<LPARAM>(image), &status);
  return status;
}

}  // namespace imglib::process
