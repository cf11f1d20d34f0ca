#pragma once
// The items of a list view control, kept by the control and mirrored into
// its list view window while it has one. ListItems and ListItem objects
// hold the same core, so an item a host keeps stays usable after the
// control has gone (it then changes only itself).

#include <memory>
#include <string>
#include <vector>

#include "win/comctl.h"
#include "windows.h"

namespace comctl {

struct ItemData {
  LPARAM id = 0;  // the item's lParam in the window
  std::string key;
  std::string text;
  SHORT icon = 0;        // from 1; 0 none
  SHORT small_icon = 0;  // from 1; 0 none
  VARIANT tag{};
  bool selected = false;
  bool removed = false;
  ~ItemData() { VariantClear(&tag); }
};

struct ListCore {
  std::vector<std::shared_ptr<ItemData>> items;  // in the window's order
  HWND window = 0;                               // the list view window, 0 while none
  bool sorted = false;
  SHORT sort_order = 0;
  LPARAM next_id = 1;

  int index_of(const ItemData& item) const;
  std::shared_ptr<ItemData> find_key(const std::string& key) const;
  // The item an index (from 1) or a key names; throws 35601 for none.
  std::shared_ptr<ItemData> find(const VARIANT& index_or_key) const;
  // Adds at `at` (from 1; 0 the end, or the label order while sorted);
  // throws 35602 for a key another item has.
  std::shared_ptr<ItemData> add(int at, const std::string& key, const std::string& text, SHORT icon, SHORT small);
  void remove(const std::shared_ptr<ItemData>& item);
  void clear();
  // Puts the items in label order (without regard to case) and keeps it.
  void sort();
  // The window shows the item as it is now.
  void show(const ItemData& item) const;
  void set_selected(ItemData& item, bool selected);
  void ensure_visible(const ItemData& item) const;
  // The window's own state of the items: selection and labels it changed.
  void read_back();
  // Fills a new window with the items.
  void fill_window(HWND window);
};

// New ListItems and ListItem automation objects over the core.
IDispatch* new_list_items(std::shared_ptr<ListCore> core);
IDispatch* new_list_item(std::shared_ptr<ListCore> core, std::shared_ptr<ItemData> item);
// The item behind a ListItem object made here, or null.
std::shared_ptr<ItemData> item_of(IDispatch* object);

}  // namespace comctl
