#pragma once
// The bitmap calls of the filter (a page held as a bitmap handle), made
// through the platform's window library loaded by name on the first of
// them: a process that holds its pages only as image-library objects never
// maps it. Callers write ui::GetDIBits(...) where they would write
// GetDIBits(...).

#include "late_binding.h"
#include "win/ui/gdi.h"

namespace zflt::mem::ui {

inline zv::LateLibrary window_library{"libzwinui.so"};

ZV_LATE_CALL(window_library, CreateBitmap)
ZV_LATE_CALL(window_library, CreateCompatibleDC)
ZV_LATE_CALL(window_library, DeleteDC)
ZV_LATE_CALL(window_library, DeleteObject)
ZV_LATE_CALL(window_library, GetDIBits)
ZV_LATE_CALL(window_library, GetObjectA)
ZV_LATE_CALL(window_library, GetObjectType)

// Whether `handle` is a bitmap. Bitmaps are made by the window library, so
// while the process does not hold it, no handle is one: asking would load
// the library for every page set.
inline bool is_bitmap(HGDIOBJ handle) {
  return handle != 0 && window_library.in_process() && GetObjectType(handle) == OBJ_BITMAP;
}

}  // namespace zflt::mem::ui
