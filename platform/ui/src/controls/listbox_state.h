#pragma once
// The list box's state, shared with the combo box that owns a list.

#include <string>
#include <vector>

#include "control_draw.h"

namespace zwin::ui {

// A message the combo box's list sends it when the user picks an item
// (wParam the index) or dismisses the list (wParam -1).
constexpr UINT kComboListPicked = WM_USER + 0x7F00;

struct ListItem {
  std::string text;
  ULONG_PTR data = 0;
  bool selected = false;
};

struct ListState {
  std::vector<ListItem> items;
  int current = -1;  // single selection
  int caret = 0;
  int anchor = 0;
  int top = 0;
  int item_height = 0;
  std::vector<int> tabs;  // pixels
  bool focused = false;
  bool tracking = false;
  HFONT font = 0;
  HWND combo = 0;  // the combo box this list drops down for
};

void register_list_classes();

}  // namespace zwin::ui
