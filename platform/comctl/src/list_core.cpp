// The items of a list view control and their mirror in its window.

#include <strings.h>

#include <algorithm>

#include "list_items.h"
#include "win/com/typeinfo.h"

namespace comctl {
namespace {

// Holds a list view's items in a vector that gives their order, and repeats changes in the list
// view window while there is one. Methods change the vector or the item first and the window
// second, so they also work with window 0, and fill_window later brings a new window up to date.
// An item is matched to its window row by its id, passed as lParam, and not by position. Selection
// can also flow the other way, through read_back. Lookups that fail leave through raise as
// automation errors.
[[noreturn]] void raise(WORD number, const char* text) { throw zwin::com::AutomationError{number, text, ""}; }

// Walks the rows until one carries the id, so the cost grows with the list. The result is -1
// without a window or a match, and callers that send the row on must test for it.
int window_index(HWND window, LPARAM id) {
  if (window == 0) return -1;
  const int count = ListView_GetItemCount(window);
  for (int i = 0; i < count; ++i) {
    LVITEMA lv{};
    lv.mask = LVIF_PARAM;
    lv.iItem = i;
    if (SendMessageA(window, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&lv)) && lv.lParam == id) return i;
  }
  return -1;
}

int compare_labels(const std::string& a, const std::string& b, SHORT order) {
  const int c = ::strcasecmp(a.c_str(), b.c_str());
  // Descending order only flips the sign: "a" against "B" is negative for order 0 and positive for
  // order 1, and equal labels stay 0 in both.
  return order == 1 ? -c : c;
}

void insert_into_window(HWND window, const ItemData& item, int at) {
  LVITEMA lv{};
  lv.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
  lv.iItem = at;
  lv.pszText = const_cast<LPSTR>(item.text.c_str());
  // Icons count from 1 but the window's images from 0, so icon 3 is image 2.
  lv.iImage = item.icon - 1;
  lv.lParam = item.id;
  lv.stateMask = LVIS_SELECTED;
  lv.state = item.selected ? LVIS_SELECTED : 0;
  SendMessageA(window, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&lv));
}

}  // namespace

int ListCore::index_of(const ItemData& item) const {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].get() == &item) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<ItemData> ListCore::find_key(const std::string& key) const {
  // An empty key means no key, so it matches nothing and several items may have none.
  if (key.empty()) return nullptr;
  for (const auto& item : items)
    if (item->key == key) return item;
  return nullptr;
}

std::shared_ptr<ItemData> ListCore::find(const VARIANT& index_or_key) const {
  VARIANT v;
  VariantInit(&v);
  const VARIANT* value = &index_or_key;
  // A variant that refers to another is unwrapped one level, so the type tests below see the real
  // value.
  if (value->vt == (VT_VARIANT | VT_BYREF) && value->pvarVal != nullptr) value = value->pvarVal;
  std::shared_ptr<ItemData> found;
  // The type decides the meaning: the string "2" is looked up as a key, while the number 2 gives
  // items[1].
  if (value->vt == VT_BSTR || value->vt == (VT_BSTR | VT_BYREF)) {
    if (SUCCEEDED(VariantChangeType(&v, value, 0, VT_BSTR))) found = find_key(zwin::com::ansi_from_bstr(v.bstrVal));
  } else if (SUCCEEDED(VariantChangeType(&v, value, 0, VT_I4)) && v.lVal >= 1 &&
             static_cast<size_t>(v.lVal) <= items.size()) {
    found = items[static_cast<size_t>(v.lVal) - 1];
  }
  // Cleared before raise, which throws and would leave the converted string allocated.
  VariantClear(&v);
  if (!found) raise(kErrorElementNotFound, "Element not found");
  return found;
}

std::shared_ptr<ItemData> ListCore::add(int at, const std::string& key, const std::string& text, SHORT icon,
                                        SHORT small) {
  // Both checks come before any change, so a refused add leaves the list as it was. With 2 items,
  // at may be 0 to 3, and 3 means the end just as 0 does.
  if (find_key(key)) raise(kErrorKeyNotUnique, "Key is not unique in collection");
  if (at < 0 || static_cast<size_t>(at) > items.size() + 1) raise(kErrorElementNotFound, "Element not found");
  auto item = std::make_shared<ItemData>();
  item->id = next_id++;
  item->key = key;
  item->text = text;
  item->icon = icon;
  item->small_icon = small;
  size_t place = at == 0 ? items.size() : static_cast<size_t>(at) - 1;
  if (sorted) {
    // Sorted order overrides at. Passing equal labels too puts a new "pear" after an existing
    // "Pear".
    place = 0;
    while (place < items.size() && compare_labels(items[place]->text, text, sort_order) <= 0) ++place;
  }
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(place), item);
  if (window != 0) insert_into_window(window, *item, static_cast<int>(place));
  return item;
}

// The caller must pass a pointer of its own, not an element of items, because the erase shifts or
// destroys those while item is still needed below.
void ListCore::remove(const std::shared_ptr<ItemData>& item) {
  const int i = index_of(*item);
  if (i < 0) return;
  items.erase(items.begin() + i);
  item->removed = true;
  if (window != 0) ListView_DeleteItem(window, window_index(window, item->id));
}

void ListCore::clear() {
  for (auto& item : items) item->removed = true;
  items.clear();
  if (window != 0) ListView_DeleteAllItems(window);
}

void ListCore::sort() {
  // A stable sort, so items whose labels differ only in case keep their earlier order.
  std::stable_sort(items.begin(), items.end(), [this](const auto& a, const auto& b) {
    return compare_labels(a->text, b->text, sort_order) < 0;
  });
  if (window == 0) return;
  // The window takes the same order through its own sort.
  struct Order {
    const ListCore* core;
    static int CALLBACK compare(LPARAM a, LPARAM b, LPARAM self) {
      const auto* core = reinterpret_cast<const ListCore*>(self);
      auto place = [core](LPARAM id) {
        for (size_t i = 0; i < core->items.size(); ++i)
          if (core->items[i]->id == id) return static_cast<int>(i);
        return -1;
      };
      // The window passes the two rows' ids. If items now holds ids 3, 1, 2, comparing 3 with 2
      // gives 0 - 2, so 3 stands first. The vector must therefore be sorted before the message is
      // sent.
      return place(a) - place(b);
    }
  };
  SendMessageA(window, LVM_SORTITEMS, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&Order::compare));
}

void ListCore::show(const ItemData& item) const {
  const int i = window_index(window, item.id);
  if (i < 0) return;
  LVITEMA lv{};
  lv.mask = LVIF_TEXT | LVIF_IMAGE;
  lv.iItem = i;
  lv.pszText = const_cast<LPSTR>(item.text.c_str());
  lv.iImage = item.icon - 1;
  SendMessageA(window, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&lv));
}

void ListCore::set_selected(ItemData& item, bool selected) {
  // One item is selected at a time; the selected one also takes the focus,
  // which it keeps when its highlight goes.
  if (selected)
    for (auto& other : items) other->selected = false;
  item.selected = selected;
  const int i = window_index(window, item.id);
  if (i < 0) return;
  LVITEMA lv{};
  // When deselecting, the mask leaves out the focus bit, so the window does not touch the focus.
  lv.stateMask = LVIS_SELECTED | (selected ? LVIS_FOCUSED : 0);
  lv.state = selected ? LVIS_SELECTED | LVIS_FOCUSED : 0;
  if (selected) {
    LVITEMA none{};
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // Row -1 addresses all rows, which clears the old selection and focus before the new row gets
    // them.
    SendMessageA(window, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  }
  SendMessageA(window, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&lv));
}

void ListCore::ensure_visible(const ItemData& item) const {
  const int i = window_index(window, item.id);
  if (i >= 0) SendMessageA(window, LVM_ENSUREVISIBLE, static_cast<WPARAM>(i), FALSE);
}

void ListCore::read_back() {
  if (window == 0) return;
  for (auto& item : items) {
    const int i = window_index(window, item->id);
    // An item without a row keeps its flag.
    if (i >= 0) item->selected = (SendMessageA(window, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) != 0);
  }
}

void ListCore::fill_window(HWND w) {
  // Stored even when 0, which detaches the list: later changes then reach only the items.
  window = w;
  if (w == 0) return;
  ListView_DeleteAllItems(w);
  for (size_t i = 0; i < items.size(); ++i) insert_into_window(w, *items[i], static_cast<int>(i));
}

}  // namespace comctl
