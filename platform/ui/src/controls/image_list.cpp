// Image lists: the pictures are the icons added, drawn by index.

#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "control_draw.h"
#include "win/ui/listview.h"

// Keeps icon handles in numbered lists and draws them by position. Every list is entered in a
// registry of live pointers when created and removed when destroyed, and the other calls look a
// pointer up there before they read through it. A list holds handles only: destroying it doesn't
// destroy the icons.
struct _IMAGELIST {
  int cx = 16;
  int cy = 16;
  std::vector<HICON> icons;
};

namespace zwin::ui {
namespace {

// The live lists: a list pointer is used only once it is found here.
struct Lists {
  std::mutex mutex;
  std::set<HIMAGELIST> live;
};

Lists& lists() {
  // Created on first use and never deleted, so it stays usable while static objects are being
  // destroyed at exit.
  static auto* l = new Lists;
  return *l;
}

bool live(HIMAGELIST list) {
  std::lock_guard<std::mutex> lock(lists().mutex);
  return list != nullptr && lists().live.count(list) != 0;
}

}  // namespace
}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int) {
  if (cx <= 0 || cy <= 0 || cx > 256 || cy > 256) return nullptr;
  auto* list = new _IMAGELIST{cx, cy, {}};
  std::lock_guard<std::mutex> lock(lists().mutex);
  lists().live.insert(list);
  return list;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  {
    std::lock_guard<std::mutex> lock(lists().mutex);
    // Erasing decides who deletes: a second call for the same pointer finds nothing and returns
    // FALSE.
    if (list == nullptr || lists().live.erase(list) == 0) return FALSE;
  }
  delete list;
  return TRUE;
}

int ImageList_AddIcon(HIMAGELIST list, HICON icon) {
  if (!live(list) || icon == 0) return -1;
  list->icons.push_back(icon);
  return static_cast<int>(list->icons.size()) - 1;
}

int ImageList_GetImageCount(HIMAGELIST list) { return live(list) ? static_cast<int>(list->icons.size()) : 0; }

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  if (!live(list) || cx == nullptr || cy == nullptr) return FALSE;
  *cx = list->cx;
  *cy = list->cy;
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT) {
  if (!live(list) || index < 0 || index >= static_cast<int>(list->icons.size())) return FALSE;
  return DrawIcon(dc, x, y, list->icons[static_cast<size_t>(index)]);
}

}  // extern "C"
