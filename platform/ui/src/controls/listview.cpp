// The list view: its items and messages, and the report view (rows of items
// under a header); the icon view and label editing have files of their own.

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "listview_state.h"

namespace zwin::ui::listview {

// Holds the items of a list view window and answers the messages that fill, change, sort, select
// and paint them. Input arrives in listview_proc, which passes the LVM_ range to list_messages and
// handles mouse, focus and keys itself. A user's choice goes through choose and change_state,
// which notify the parent. In the report view, row_rect turns an index into a place and item_at
// does the reverse. Both share one ListState, whose formats run parallel to the header's columns.
// Notifications run the parent's code, which may delete items or destroy the window, so indexes
// and the window are often checked again afterwards.
int text_height(HFONT font) {
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, control_font(font));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return tm.tmHeight;
}

bool in_range(const ListState& s, int index) { return index >= 0 && index < static_cast<int>(s.items.size()); }

// The view type is a field of several style bits, and LVS_ICON is 0, so it has to be compared
// under the mask and cannot be tested as a flag.
bool icon_view(HWND w) { return (window_style(w) & LVS_TYPEMASK) == LVS_ICON; }

// Sets an item's state bits under `mask` and tells the parent of a change.
void change_state(HWND w, ListState& s, int index, UINT state, UINT mask) {
  Item& item = s.items[static_cast<size_t>(index)];
  UINT old = item.state;
  // Bits outside the mask keep their value: an item both focused (1) and selected (2) has state 3,
  // and state 0 under mask 2 leaves 1.
  UINT now = (old & ~mask) | (state & mask);
  // An unchanged state sends nothing, so choosing the same item twice does not notify the parent
  // twice.
  if (now == old) return;
  item.state = now;
  NMLISTVIEW nm{};
  nm.iItem = index;
  nm.uNewState = now;
  nm.uOldState = old;
  nm.uChanged = LVIF_STATE;
  nm.lParam = item.param;
  // The item reference must not be used after this call, because the parent may delete items while
  // it handles the notification.
  notify_parent_nm(w, &nm.hdr, LVN_ITEMCHANGED);
}

// A user's choice of an item: selected and focused alone.
void choose(HWND w, ListState& s, int index) {
  // The other items are cleared first, then the chosen one is set. Size and window are tested on
  // each pass because every change notifies the parent. An index of -1, from a click on empty
  // space, clears all items and selects none.
  for (int i = 0; i < static_cast<int>(s.items.size()) && IsWindow(w); ++i)
    if (i != index) change_state(w, s, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (in_range(s, index) && IsWindow(w))
    change_state(w, s, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  repaint(w);
}

namespace {

// Rows are at least 18 pixels high: a text height of 13 gives 18, one of 20 gives 22.
int row_height(const ListState& s) { return std::max(text_height(s.font) + 2, 18); }
// Without a header the rows start at the top of the client area.
int header_height(const ListState& s) { return s.header != 0 ? text_height(s.font) + 8 : 0; }

// The header owns the widths, so they are asked for each time and not kept in the state. Without a
// header, or for a column it does not know, the width is 0.
int column_width(const ListState& s, int column) {
  HDITEMA hd{};
  hd.mask = HDI_WIDTH;
  if (s.header == 0 || !SendMessageA(s.header, HDM_GETITEMA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&hd)))
    return 0;
  return hd.cxy;
}

// The report view has no scroll offset, so a row's place follows from its index alone. With a text
// height of 13 the header takes 21 and a row 18, so row 2 spans 57 to 75.
RECT row_rect(HWND w, const ListState& s, int index) {
  int top = header_height(s) + index * row_height(s);
  return RECT{0, top, client_rect(w).right, top + row_height(s)};
}

int item_at(HWND w, const ListState& s, POINT p) {
  if (icon_view(w)) return icon_item_at(w, s, p);
  // This test is needed because integer division rounds toward zero: with a header of 21, a click
  // at y 10 would otherwise count as row 0.
  if (p.y < header_height(s)) return -1;
  // Inverse of row_rect: y 60 under a header of 21 with rows of 18 gives 39 / 18, row 2.
  int index = (p.y - header_height(s)) / row_height(s);
  return index < static_cast<int>(s.items.size()) ? index : -1;
}

// Finds the first item that must come after the text, ignoring case. Equal texts are passed over,
// so a new item lands behind its equals: "b" into "a", "b", "c" ascending gives 2.
int sorted_position(HWND w, const ListState& s, const std::string& text) {
  DWORD style = window_style(w);
  int count = static_cast<int>(s.items.size());
  for (int i = 0; i < count; ++i) {
    int order = strcasecmp(text.c_str(), s.items[static_cast<size_t>(i)].texts[0].c_str());
    if ((style & LVS_SORTASCENDING) ? order < 0 : order > 0) return i;
  }
  return count;
}

// The cell comes by value, so the inset of 4 does not reach paint_row, which still draws the focus
// rectangle on the full cell.
void paint_cell(HDC dc, const std::string& text, RECT cell, int fmt) {
  InflateRect(&cell, -4, 0);
  // The low two bits of the format hold the justification; the other bits are ignored here.
  UINT align = (fmt & 3) == LVCFMT_CENTER ? DT_CENTER : (fmt & 3) == LVCFMT_RIGHT ? DT_RIGHT : DT_LEFT;
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &cell,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | align);
}

void paint_row(HWND w, const ListState& s, HDC dc, int index) {
  const Item& item = s.items[static_cast<size_t>(index)];
  RECT row = row_rect(w, s, index);
  // A selection is hidden while the list lacks the focus, unless the style asks for it to stay.
  bool selected = (item.state & LVIS_SELECTED) && (s.focused || (window_style(w) & LVS_SHOWSELALWAYS));
  int x = 0;
  // A list with no columns still draws its first text, across the whole row when there is no
  // header.
  int columns = std::max<int>(1, static_cast<int>(s.formats.size()));
  for (int c = 0; c < columns; ++c) {
    int width = s.header != 0 ? column_width(s, c) : row.right;
    RECT cell{x, row.top, x + width, row.bottom};
    x += width;
    if (c == 0 && s.small_images != nullptr) {
      if (item.image >= 0) ImageList_Draw(s.small_images, item.image, dc, cell.left + 2, cell.top + 1, ILD_NORMAL);
      // The text moves right even when the item has no image, so that all first cells line up.
      cell.left += 18;
    }
    // Filled after the shift, so the highlight covers the label and leaves the image alone.
    if (c == 0 && selected) fill_sys(dc, cell, COLOR_HIGHLIGHT);
    SetTextColor(dc, GetSysColor(c == 0 && selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // An item may have fewer texts than there are columns; the rest are drawn empty.
    const std::string& text = c < static_cast<int>(item.texts.size()) ? item.texts[static_cast<size_t>(c)] : "";
    paint_cell(dc, text, cell, c < static_cast<int>(s.formats.size()) ? s.formats[static_cast<size_t>(c)] : 0);
    if (c == 0 && s.focused && (item.state & LVIS_FOCUSED)) DrawFocusRect(dc, &cell);
  }
}

void paint(HWND w, ListState& s, HDC dc) {
  RECT r = client_rect(w);
  fill_sys(dc, r, COLOR_WINDOW);
  HGDIOBJ old = SelectObject(dc, control_font(s.font));
  SetBkMode(dc, TRANSPARENT);
  if (icon_view(w)) {
    paint_icons(w, s, dc);
  } else {
    for (int i = 0; i < static_cast<int>(s.items.size()); ++i) paint_row(w, s, dc, i);
  }
  SelectObject(dc, old);
  // The edge is drawn last, over the rows, since they reach to the sides of the client area.
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
}

// Cuts the text to fit and always ends it with a null: "hello" into a buffer of 4 gives "hel". A
// null or empty buffer is left alone.
void copy_text_out(const std::string& text, LPSTR out, int size) {
  if (out == nullptr || size <= 0) return;
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

void set_text(Item& item, int sub, LPCSTR text) {
  if (sub < 0 || sub > 255) return;
  // Texts grow on demand: setting sub-item 3 on an item with one text makes four, with 1 and 2
  // empty.
  if (static_cast<int>(item.texts.size()) <= sub) item.texts.resize(static_cast<size_t>(sub) + 1);
  item.texts[static_cast<size_t>(sub)] = text != nullptr ? text : "";
}

// Inserts whole items only; a non-zero sub-item is refused, as those texts are set through
// set_item. Returns the index the item really got, which in a sorted list need not be the one
// asked for.
LRESULT insert_item(HWND w, ListState& s, const LVITEMA* lv) {
  if (lv == nullptr || lv->iSubItem != 0) return -1;
  Item item;
  if (lv->mask & LVIF_TEXT) set_text(item, 0, lv->pszText);
  if (lv->mask & LVIF_IMAGE) item.image = lv->iImage;
  if (lv->mask & LVIF_PARAM) item.param = lv->lParam;
  int count = static_cast<int>(s.items.size());
  // A sorting style overrides the caller's index. Otherwise the index is clamped, so 99 in a list
  // of three appends at 3.
  int at = (window_style(w) & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) ? sorted_position(w, s, item.texts[0])
                                                                         : std::clamp(lv->iItem, 0, count);
  s.items.insert(s.items.begin() + at, item);
  // Written directly and not through change_state, so a new item's first state sends no
  // LVN_ITEMCHANGED.
  if (lv->mask & LVIF_STATE) s.items[static_cast<size_t>(at)].state = lv->state & lv->stateMask;
  NMLISTVIEW nm{};
  nm.iItem = at;
  notify_parent_nm(w, &nm.hdr, LVN_INSERTITEM);
  repaint(w);
  return at;
}

BOOL set_item(HWND w, ListState& s, const LVITEMA* lv) {
  if (lv == nullptr || !in_range(s, lv->iItem)) return FALSE;
  Item& item = s.items[static_cast<size_t>(lv->iItem)];
  if (lv->mask & LVIF_TEXT) set_text(item, lv->iSubItem, lv->pszText);
  // Image, param and state belong to the item as a whole, so they are ignored when a sub-item is
  // addressed.
  if (lv->iSubItem == 0) {
    if (lv->mask & LVIF_IMAGE) item.image = lv->iImage;
    if (lv->mask & LVIF_PARAM) item.param = lv->lParam;
    if (lv->mask & LVIF_STATE) change_state(w, s, lv->iItem, lv->state, lv->stateMask);
  }
  repaint(w);
  return TRUE;
}

BOOL get_item(const ListState& s, LVITEMA* lv) {
  if (lv == nullptr || !in_range(s, lv->iItem)) return FALSE;
  const Item& item = s.items[static_cast<size_t>(lv->iItem)];
  if (lv->mask & LVIF_TEXT) {
    int sub = lv->iSubItem;
    copy_text_out(sub >= 0 && sub < static_cast<int>(item.texts.size()) ? item.texts[static_cast<size_t>(sub)] : "",
                  lv->pszText, lv->cchTextMax);
  }
  if (lv->mask & LVIF_IMAGE) lv->iImage = item.image;
  if (lv->mask & LVIF_PARAM) lv->lParam = item.param;
  if (lv->mask & LVIF_STATE) lv->state = item.state & lv->stateMask;
  return TRUE;
}

BOOL delete_item(HWND w, ListState& s, int index) {
  if (!in_range(s, index)) return FALSE;
  // The edit remembers its item by index, which the erase below would shift, so it is closed first
  // and its text dropped.
  end_label_edit(w, s, false);
  NMLISTVIEW nm{};
  nm.iItem = index;
  nm.lParam = s.items[static_cast<size_t>(index)].param;
  // Sent before the erase, so the parent can still read the item and release what its param stands
  // for. It may also change the list meanwhile, hence the second check.
  notify_parent_nm(w, &nm.hdr, LVN_DELETEITEM);
  if (!IsWindow(w) || !in_range(s, index)) return FALSE;
  s.items.erase(s.items.begin() + index);
  repaint(w);
  return TRUE;
}

// Searches after start, so -1 covers the whole list. An item must have all the wanted bits; with
// neither flag given, the next item matches whatever its state.
int next_item(const ListState& s, int start, UINT flags) {
  UINT wanted = (flags & LVNI_SELECTED ? LVIS_SELECTED : 0) | (flags & LVNI_FOCUSED ? LVIS_FOCUSED : 0);
  for (int i = std::max(start + 1, 0); i < static_cast<int>(s.items.size()); ++i)
    if ((s.items[static_cast<size_t>(i)].state & wanted) == wanted) return i;
  return -1;
}

LRESULT insert_column(HWND w, ListState& s, int at, const LVCOLUMNA* column) {
  if (column == nullptr) return -1;
  int count = static_cast<int>(s.formats.size());
  // Clamped so that formats and the header receive the column at the same place. The format is
  // stored even when there is no header.
  at = std::clamp(at, 0, count);
  s.formats.insert(s.formats.begin() + at, (column->mask & LVCF_FMT) ? column->fmt : LVCFMT_LEFT);
  HDITEMA hd{};
  hd.mask = HDI_FORMAT | HDI_WIDTH;
  hd.fmt = s.formats[static_cast<size_t>(at)] | HDF_STRING;
  hd.cxy = (column->mask & LVCF_WIDTH) ? column->cx : 50;
  if ((column->mask & LVCF_TEXT) && column->pszText != nullptr) {
    hd.mask |= HDI_TEXT;
    hd.pszText = column->pszText;
  }
  if (s.header != 0) SendMessageA(s.header, HDM_INSERTITEMA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&hd));
  repaint(w);
  return at;
}

BOOL column_item(ListState& s, int index, LVCOLUMNA* column, bool set) {
  if (column == nullptr || index < 0 || index >= static_cast<int>(s.formats.size()) || s.header == 0) return FALSE;
  HDITEMA hd{};
  hd.mask = HDI_WIDTH | HDI_FORMAT | ((column->mask & LVCF_TEXT) ? HDI_TEXT : 0);
  if (set) {
    // Reads the present width and format first, so that fields the caller did not name are written
    // back unchanged.
    SendMessageA(s.header, HDM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&hd));
    if (column->mask & LVCF_FMT) s.formats[static_cast<size_t>(index)] = hd.fmt = column->fmt;
    if (column->mask & LVCF_WIDTH) hd.cxy = column->cx;
    hd.pszText = column->pszText;
    return static_cast<BOOL>(
        SendMessageA(s.header, HDM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&hd)));
  }
  // The header writes the text straight into the caller's buffer.
  hd.pszText = column->pszText;
  hd.cchTextMax = column->cchTextMax;
  if (!SendMessageA(s.header, HDM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&hd))) return FALSE;
  if (column->mask & LVCF_FMT) column->fmt = s.formats[static_cast<size_t>(index)];
  if (column->mask & LVCF_WIDTH) column->cx = hd.cxy;
  return TRUE;
}

void make_header(HWND w, ListState& s) {
  if ((window_style(w) & LVS_NOCOLUMNHEADER) || icon_view(w)) return;
  RECT r = client_rect(w);
  DWORD style = WS_CHILD | WS_VISIBLE | HDS_HORZ | ((window_style(w) & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS);
  // The height is worked out here because header_height gives 0 until s.header is set; both use
  // the same sum.
  s.header = CreateWindowExA(0, WC_HEADERA, "", style, 0, 0, r.right, text_height(s.font) + 8, w, 0,
                             static_cast<HINSTANCE>(GetWindowLongPtrA(w, GWLP_HINSTANCE)), nullptr);
}

BOOL sort_items(HWND w, ListState& s, PFNLVCOMPARE compare, LPARAM sort) {
  if (compare == nullptr) return FALSE;
  end_label_edit(w, s, false);
  // Sorts a copy, because compare is the caller's code and may send messages to this list, which
  // then still finds its items whole. The sort is stable, so equal items keep their order.
  std::vector<Item> items = s.items;
  std::stable_sort(items.begin(), items.end(),
                   [&](const Item& a, const Item& b) { return compare(a.param, b.param, sort) < 0; });
  if (!IsWindow(w)) return FALSE;
  s.items = std::move(items);
  repaint(w);
  return TRUE;
}

void send_click(HWND w, UINT code, int index, POINT p) {
  NMITEMACTIVATE nm{};
  nm.iItem = index;
  nm.ptAction = p;
  notify_parent_nm(w, &nm.hdr, code);
}

// With no focused item focus is -1, so Down and Up both go to item 0. At the ends the target
// stays: Down on item 4 of five gives 4. The value -2 marks keys that do not move.
LRESULT on_key(HWND w, ListState& s, WPARAM key) {
  int focus = next_item(s, -1, LVNI_FOCUSED);
  if (key == VK_F2 && (window_style(w) & LVS_EDITLABELS) && focus >= 0) {
    begin_label_edit(w, s, focus);
    return 0;
  }
  int count = static_cast<int>(s.items.size());
  if (count == 0) return 0;
  int target = key == VK_DOWN ? std::min(focus + 1, count - 1)
               : key == VK_UP ? std::max(focus - 1, 0)
               : key == VK_HOME ? 0
               : key == VK_END ? count - 1
                                : -2;
  if (target != -2) choose(w, s, target);
  return 0;
}

LRESULT list_messages(HWND w, ListState& s, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case LVM_SETIMAGELIST: {
      HIMAGELIST& slot = wparam == LVSIL_SMALL ? s.small_images : s.normal_images;
      HIMAGELIST old = slot;
      // The former image list is handed back to the caller and not destroyed here.
      slot = reinterpret_cast<HIMAGELIST>(lparam);
      repaint(w);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETITEMCOUNT: return static_cast<LRESULT>(s.items.size());
    case LVM_INSERTITEMA: return insert_item(w, s, reinterpret_cast<const LVITEMA*>(lparam));
    case LVM_SETITEMA: return set_item(w, s, reinterpret_cast<const LVITEMA*>(lparam));
    case LVM_GETITEMA: return get_item(s, reinterpret_cast<LVITEMA*>(lparam));
    case LVM_DELETEITEM: return delete_item(w, s, static_cast<int>(wparam));
    case LVM_DELETEALLITEMS:
      while (!s.items.empty() && IsWindow(w))
        if (!delete_item(w, s, static_cast<int>(s.items.size()) - 1)) break;
      return TRUE;
    case LVM_GETNEXTITEM: return next_item(s, static_cast<int>(wparam), static_cast<UINT>(lparam));
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lparam);
      const int index = static_cast<int>(wparam);
      if (r == nullptr || !in_range(s, index)) return FALSE;
      // On entry r->left holds the code of the part wanted, so it is read before the rectangle is
      // overwritten. The report view gives the whole row for any code.
      if (icon_view(w)) *r = r->left == LVIR_LABEL ? icon_label(w, s, index) : icon_cell(w, s, index);
      else *r = row_rect(w, s, index);
      return TRUE;
    }
    case LVM_ENSUREVISIBLE:
      return icon_view(w) ? icon_ensure_visible(w, s, static_cast<int>(wparam)) : in_range(s, static_cast<int>(wparam));
    case LVM_ARRANGE:  // the icon view always stands arranged from the top
      repaint(w);
      return TRUE;
    case LVM_SORTITEMS: return sort_items(w, s, reinterpret_cast<PFNLVCOMPARE>(lparam), static_cast<LPARAM>(wparam));
    case LVM_EDITLABELA: return static_cast<LRESULT>(begin_label_edit(w, s, static_cast<int>(wparam)));
    case LVM_GETEDITCONTROL: return static_cast<LRESULT>(s.edit);
    case LVM_GETIMAGELIST: return reinterpret_cast<LRESULT>(wparam == LVSIL_SMALL ? s.small_images : s.normal_images);
    case LVM_INSERTCOLUMNA:
      return insert_column(w, s, static_cast<int>(wparam), reinterpret_cast<const LVCOLUMNA*>(lparam));
    case LVM_GETCOLUMNA:
    case LVM_SETCOLUMNA:
      return column_item(s, static_cast<int>(wparam), reinterpret_cast<LVCOLUMNA*>(lparam), message == LVM_SETCOLUMNA);
    case LVM_GETCOLUMNWIDTH: return column_width(s, static_cast<int>(wparam));
    case LVM_SETCOLUMNWIDTH: {
      LVCOLUMNA c{};
      c.mask = LVCF_WIDTH;
      c.cx = GET_X_LPARAM(lparam);
      return column_item(s, static_cast<int>(wparam), &c, true);
    }
    case LVM_GETHEADER: return static_cast<LRESULT>(s.header);
    case LVM_SETITEMSTATE: {
      auto* lv = reinterpret_cast<const LVITEMA*>(lparam);
      int index = static_cast<int>(wparam);
      // An index of -1 applies the change to every item.
      if (lv == nullptr || (index != -1 && !in_range(s, index))) return FALSE;
      for (int i = 0; i < static_cast<int>(s.items.size()); ++i)
        if (index == -1 || i == index) change_state(w, s, i, lv->state, lv->stateMask);
      repaint(w);
      return TRUE;
    }
    case LVM_GETITEMSTATE:
      return in_range(s, static_cast<int>(wparam)) ? s.items[wparam].state & static_cast<UINT>(lparam) : 0;
    case LVM_GETITEMTEXTA: {
      auto* lv = reinterpret_cast<LVITEMA*>(lparam);
      if (lv == nullptr) return 0;
      // The query is a copy, so the caller's structure keeps its index and mask, but it shares the
      // text pointer, and the text lands in the caller's buffer.
      LVITEMA query = *lv;
      query.iItem = static_cast<int>(wparam);
      query.mask = LVIF_TEXT;
      if (!get_item(s, &query)) return 0;
      return lv->pszText != nullptr && lv->cchTextMax > 0 ? static_cast<LRESULT>(std::strlen(lv->pszText)) : 0;
    }
    case LVM_SETITEMTEXTA: {
      auto* lv = reinterpret_cast<const LVITEMA*>(lparam);
      if (lv == nullptr) return FALSE;
      LVITEMA change = *lv;
      change.iItem = static_cast<int>(wparam);
      // The mask is forced to text, so fields the caller left unset are not applied.
      change.mask = LVIF_TEXT;
      return set_item(w, s, &change);
    }
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(s.items.begin(), s.items.end(), [](const Item& i) { return i.state & LVIS_SELECTED; });
    default:
      return -1;
  }
}

LRESULT CALLBACK listview_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  auto s = control_state<ListState>(w);
  if (!s) return DefWindowProcA(w, message, wparam, lparam);
  if (message >= LVM_FIRST && message < LVM_FIRST + 0x100) return list_messages(w, *s, message, wparam, lparam);
  switch (message) {
    case WM_CREATE:
      make_header(w, *s);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focused = message == WM_SETFOCUS;
      repaint(w);
      return 0;
    case WM_SETFONT:
      if (s->header != 0) SendMessageA(s->header, WM_SETFONT, wparam, lparam);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      if (GetFocus() != w) SetFocus(w);
      int index = item_at(w, *s, p);
      // A double click does not choose again, since the first press already did. A left click on
      // empty space clears the selection, while a right click there keeps it.
      if (message == WM_LBUTTONDOWN) choose(w, *s, index);
      if (IsWindow(w)) send_click(w, message == WM_LBUTTONDOWN ? NM_CLICK : NM_DBLCLK, index, p);
      return 0;
    }
    case WM_RBUTTONDOWN: {
      POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      if (GetFocus() != w) SetFocus(w);
      int index = item_at(w, *s, p);
      if (index >= 0) choose(w, *s, index);
      if (IsWindow(w)) send_click(w, NM_RCLICK, index, p);
      return 0;
    }
    case WM_SIZE:
      repaint(w);
      break;
    case WM_KEYDOWN:
      return on_key(w, *s, wparam);
    case WM_NOTIFYFORMAT: {
      if (lparam != NF_QUERY) return NFR_UNICODE;
      // The header's notifications are passed on to the parent, so the parent decides whether they
      // come as ANSI or Unicode.
      LRESULT answer = SendMessageA(GetParent(w), WM_NOTIFYFORMAT, static_cast<WPARAM>(w), NF_QUERY);
      return answer == NFR_ANSI ? NFR_ANSI : NFR_UNICODE;
    }
    case WM_NOTIFY: {
      // The header's notifications go on to the parent, whose answer counts.
      auto* nm = reinterpret_cast<NMHDR*>(lparam);
      if (nm == nullptr || nm->hwndFrom != s->header) return 0;
      LRESULT answer = SendMessageA(GetParent(w), WM_NOTIFY, wparam, lparam);
      // A changed header item may have a new width, which moves the cells of the rows.
      if (nm->code == HDN_ITEMCHANGEDA || nm->code == HDN_ITEMCHANGEDW) repaint(w);
      return answer;
    }
    default:
      break;
  }
  return default_control_proc(w, message, wparam, lparam, &s->font, [&](HDC dc) { paint(w, *s, dc); });
}

}  // namespace
}  // namespace zwin::ui::listview

namespace zwin::ui {
void register_listview_class() {
  // CS_DBLCLKS is what makes the window receive WM_LBUTTONDBLCLK. The redraw styles repaint it
  // whole on a resize, as rows span its width.
  register_control_class(WC_LISTVIEWA, listview::listview_proc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}
}  // namespace zwin::ui
