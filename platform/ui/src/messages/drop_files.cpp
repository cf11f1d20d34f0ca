// Dropped files: the drop handle (a global memory block holding a DROPFILES
// record and the names) and the window's WS_EX_ACCEPTFILES style.

#include <cstring>
#include <string>
#include <vector>

#include "win/memory.h"
#include "win/ui/drop_files.h"
#include "win/ui/window.h"

namespace {

// The names of a drop handle, read within the block's size: a record whose
// name offset lies outside the block, or a list without its end, gives the
// names found up to the block's end.
std::vector<std::string> names_of(HDROP drop, POINT* point, bool* ok) {
  std::vector<std::string> names;
  *ok = false;
  const SIZE_T size = GlobalSize(drop);
  if (size < sizeof(DROPFILES)) return names;
  const auto* base = static_cast<const char*>(GlobalLock(drop));
  if (base == nullptr) return names;
  DROPFILES header{};
  std::memcpy(&header, base, sizeof header);
  if (point != nullptr) *point = header.pt;
  *ok = true;
  if (!header.fWide && header.pFiles >= sizeof(DROPFILES) && header.pFiles < size) {
    SIZE_T at = header.pFiles;
    while (at < size && base[at] != '\0') {
      const SIZE_T start = at;
      while (at < size && base[at] != '\0') ++at;
      names.emplace_back(base + start, at - start);
      ++at;
    }
  }
  GlobalUnlock(drop);
  return names;
}

}  // namespace

extern "C" {

void DragAcceptFiles(HWND window, BOOL accept) {
  if (!IsWindow(window)) return;
  LONG_PTR style = GetWindowLongPtrA(window, GWL_EXSTYLE);
  style = accept ? (style | WS_EX_ACCEPTFILES) : (style & ~static_cast<LONG_PTR>(WS_EX_ACCEPTFILES));
  SetWindowLongPtrA(window, GWL_EXSTYLE, style);
}

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR name, UINT size) {
  bool ok = false;
  const std::vector<std::string> names = names_of(drop, nullptr, &ok);
  if (!ok) return 0;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(names.size());
  if (index >= names.size()) return 0;
  const std::string& n = names[index];
  if (name == nullptr) return static_cast<UINT>(n.size());
  if (size == 0) return 0;
  const size_t copied = n.size() < size - 1 ? n.size() : size - 1;
  std::memcpy(name, n.data(), copied);
  name[copied] = '\0';
  return static_cast<UINT>(copied);
}

BOOL DragQueryPoint(HDROP drop, LPPOINT point) {
  bool ok = false;
  POINT p{};
  names_of(drop, &p, &ok);
  if (point != nullptr) *point = p;
  if (!ok) return FALSE;
  DROPFILES header{};
  const auto* base = static_cast<const char*>(GlobalLock(drop));
  if (base != nullptr) {
    std::memcpy(&header, base, sizeof header);
    GlobalUnlock(drop);
  }
  return header.fNC ? FALSE : TRUE;
}

void DragFinish(HDROP drop) { GlobalFree(drop); }

}  // extern "C"

namespace zwin::ui {

HDROP make_drop(const char* const* names, size_t count, POINT point) {
  size_t bytes = sizeof(DROPFILES) + 1;
  for (size_t i = 0; i < count; ++i) bytes += std::strlen(names[i]) + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (block == 0) return 0;
  auto* base = static_cast<char*>(GlobalLock(block));
  DROPFILES header{};
  header.pFiles = sizeof(DROPFILES);
  header.pt = point;
  std::memcpy(base, &header, sizeof header);
  size_t at = sizeof(DROPFILES);
  for (size_t i = 0; i < count; ++i) {
    const size_t n = std::strlen(names[i]);
    std::memcpy(base + at, names[i], n + 1);
    at += n + 1;
  }
  GlobalUnlock(block);
  return block;
}

}  // namespace zwin::ui
