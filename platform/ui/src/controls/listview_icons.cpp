// The list view's icon view: large icons in rows from the top, each with its
// label centred below it.

#include <algorithm>

#include "listview_state.h"

namespace zwin::ui::listview {
namespace {

// Lays out, paints, hit-tests and scrolls a grid of icons. icon_cell is the base: it turns an
// index into a client rectangle from the window's width, the cell height and scroll_y, and
// icon_rect and icon_label are cut from that cell, so painting and hit-testing agree on where
// things are. No layout is cached, so a new width, font or image list counts from the next call.
constexpr int kCellWidth = 76;  // the icon spacing of a 32-pixel icon
constexpr int kIconTop = 4;
constexpr int kGap = 3;

int icon_size(const ListState& s) {
  int cx = 32, cy = 32;
  if (s.normal_images != nullptr) ImageList_GetIconSize(s.normal_images, &cx, &cy);
  // The larger side is used for both directions; without an image list the space for a 32-pixel
  // icon stays reserved.
  return std::max(cx, cy);
}

int cell_height(const ListState& s) { return kIconTop + icon_size(s) + kGap + text_height(s.font) + 6; }

// At least one column, as icon_cell divides by this: a client 800 wide gives 798 / 76 = 10, one 50
// wide gives 1.
int columns(HWND w) { return std::max<int>(1, (client_rect(w).right - 2) / kCellWidth); }

}  // namespace

RECT icon_cell(HWND w, const ListState& s, int index) {
  const int cols = columns(w);
  // With 10 columns, item 13 is in column 3 of row 1, so its left is 2 + 3 * 76 = 230.
  const int left = 2 + (index % cols) * kCellWidth;
  const int top = 2 + (index / cols) * cell_height(s) - s.scroll_y;
  return RECT{left, top, left + kCellWidth, top + cell_height(s)};
}

RECT icon_label(HWND w, const ListState& s, int index) {
  RECT cell = icon_cell(w, s, index);
  const int top = cell.top + kIconTop + icon_size(s) + kGap;
  return RECT{cell.left + 1, top, cell.right - 1, top + text_height(s.font) + 2};
}

namespace {

RECT icon_rect(HWND w, const ListState& s, int index) {
  RECT cell = icon_cell(w, s, index);
  const int size = icon_size(s);
  const int left = cell.left + (kCellWidth - size) / 2;
  return RECT{left, cell.top + kIconTop, left + size, cell.top + kIconTop + size};
}

void paint_item(HWND w, const ListState& s, HDC dc, int index) {
  const Item& item = s.items[static_cast<size_t>(index)];
  RECT icon = icon_rect(w, s, index);
  if (s.normal_images != nullptr && item.image >= 0)
    ImageList_Draw(s.normal_images, item.image, dc, icon.left, icon.top, ILD_TRANSPARENT);
  if (index == s.editing) return;  // the edit control shows the label
  RECT label = icon_label(w, s, index);
  // Without the focus a selection is shown just when the style asks for it.
  const bool selected = (item.state & LVIS_SELECTED) && (s.focused || (window_style(w) & LVS_SHOWSELALWAYS));
  if (selected) fill_sys(dc, label, COLOR_HIGHLIGHT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT text = label;
  InflateRect(&text, -1, 0);
  const std::string& t = item.texts[0];
  DrawTextA(dc, t.c_str(), static_cast<int>(t.size()), &text,
            DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (s.focused && (item.state & LVIS_FOCUSED)) DrawFocusRect(dc, &label);
}

}  // namespace

int icon_item_at(HWND w, const ListState& s, POINT p) {
  for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
    RECT icon = icon_rect(w, s, i), label = icon_label(w, s, i);
    // The gap between icon and label is no hit, nor is the rest of the cell.
    if (PtInRect(&icon, p) || PtInRect(&label, p)) return i;
  }
  return -1;
}

void paint_icons(HWND w, const ListState& s, HDC dc) {
  const RECT client = client_rect(w);
  for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
    RECT cell = icon_cell(w, s, i);
    if (cell.bottom >= 0 && cell.top <= client.bottom) paint_item(w, s, dc, i);
  }
}

BOOL icon_ensure_visible(HWND w, ListState& s, int index) {
  if (!in_range(s, index)) return FALSE;
  const RECT cell = icon_cell(w, s, index);
  const int height = client_rect(w).bottom;
  if (cell.top < 0) s.scroll_y += cell.top - 2;
  else if (cell.bottom > height) s.scroll_y += std::min(cell.bottom - height + 2, cell.top - 2);
  s.scroll_y = std::max(0, s.scroll_y);
  repaint(w);
  return TRUE;
}

}  // namespace zwin::ui::listview
