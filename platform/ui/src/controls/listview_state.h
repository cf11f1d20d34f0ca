#pragma once
// What a list view keeps, shared by its report view (listview.cpp), its
// icon view (listview_icons.cpp) and its label editing (listview_edit.cpp).

#include <string>
#include <vector>

#include "control_draw.h"
#include "win/ui/listview.h"

namespace zwin::ui::listview {

struct Item {
  std::vector<std::string> texts{std::string()};  // [0] the item, then the sub-items
  int image = -1;
  LPARAM param = 0;
  UINT state = 0;
};

struct ListState {
  std::vector<Item> items;
  std::vector<int> formats;  // per column
  HIMAGELIST small_images = nullptr;
  HIMAGELIST normal_images = nullptr;
  HWND header = 0;
  HFONT font = 0;
  bool focused = false;
  int scroll_y = 0;          // icon view: pixels scrolled down
  int editing = -1;          // the item whose label is being edited
  HWND edit = 0;             // its edit control
  WNDPROC edit_proc = nullptr;
};

int text_height(HFONT font);
bool in_range(const ListState& s, int index);
// Sets an item's state bits under `mask` and tells the parent of a change.
void change_state(HWND w, ListState& s, int index, UINT state, UINT mask);
// A user's choice of an item: selected and focused alone.
void choose(HWND w, ListState& s, int index);
bool icon_view(HWND w);

// Icon view: large icons in a grid, labels under them, from the top.
RECT icon_cell(HWND w, const ListState& s, int index);
RECT icon_label(HWND w, const ListState& s, int index);
int icon_item_at(HWND w, const ListState& s, POINT p);
void paint_icons(HWND w, const ListState& s, HDC dc);
// Scrolls so that the item's cell shows; FALSE for no such item.
BOOL icon_ensure_visible(HWND w, ListState& s, int index);

// Label editing: an edit control over the item's label. `begin` answers
// LVM_EDITLABEL (the edit control, or 0 when the parent refused); `end`
// closes it, keeping the text when `keep` and the parent agrees.
HWND begin_label_edit(HWND w, ListState& s, int index);
void end_label_edit(HWND w, ListState& s, bool keep);

}  // namespace zwin::ui::listview
