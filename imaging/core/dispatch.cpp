// IPLSet, IPLGet and IPLCopy: one table of the object kinds, each with its
// setter and getter, looked up by the object's tag.

#include <array>

#include "ipl/image.h"
#include "ipl/settings.h"
#include "object_handle.h"

namespace {

struct KindAccess {
  DWORD tag;
  ZERR(WINAPI* set)(IPLHANDLE, DWORD, LONG, DWORD_PTR, DWORD);
  ZERR(WINAPI* get)(IPLHANDLE, DWORD, LONG, LPVOID, DWORD);
};

// The kinds whose objects can be made; a tag not listed is no object.
constexpr std::array<KindAccess, 2> kKinds = {{
    {IPL_TAG_SETTINGS, IPLSettingsSet, IPLSettingsGet},
    {IPL_TAG_IMAGE, IPLImageSet, IPLImageGet},
}};

const KindAccess* kind_of(IPLHANDLE object) {
  const DWORD tag = imglib::object_tag(object);
  for (const KindAccess& kind : kKinds) {
    if (kind.tag == tag) return &kind;
  }
  return nullptr;
}

}  // namespace

ZEXPORT ZERR WINAPI IPLSet(IPLHANDLE object, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  const KindAccess* kind = kind_of(object);
  return kind != nullptr ? kind->set(object, id, index, value, size) : ZERR_BAD_HANDLE;
}

ZEXPORT ZERR WINAPI IPLGet(IPLHANDLE object, DWORD id, LONG index, LPVOID value, DWORD size) {
  const KindAccess* kind = kind_of(object);
  return kind != nullptr ? kind->get(object, id, index, value, size) : ZERR_BAD_HANDLE;
}

ZEXPORT ZERR WINAPI IPLCopy(IPLHANDLE source, IPLHANDLE destination, DWORD id, LONG index, DWORD size) {
  if (size > sizeof(DWORD)) return ZERR_BAD_PARAM;
  DWORD value = 0;
  if (ZERR status = IPLGet(source, id, index, &value, size)) return status;
  return IPLSet(destination, id, index, value, size);
}
