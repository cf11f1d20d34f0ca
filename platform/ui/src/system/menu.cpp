// Menus: trees of items behind HMENU tokens, menu resources of the modules,
// and popup menus whose choice the test automation gives.

#include "win/ui/menu.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "win/error.h"
#include "win/handles.h"
#include "win/module.h"
#include "win/ui/automation.h"
#include "win/ui/messages.h"
#include "win/ui/queue.h"
#include "win/ui/window.h"

namespace {

// Keeps menus as heap objects behind handles, where an item refers to its submenu by handle and so
// forms a tree. LoadMenuA copies a tree out of a table that a module registered, and the create
// and insert calls build one by hand; both kinds are searched by find_item and freed by
// DestroyMenu. TrackPopupMenu shows nothing: it asks an installed policy for a command and checks
// the answer against the tree. One mutex in State guards the tables and the policy, and the calls
// that read or change items hold it too.
struct MenuItem {
  UINT id = 0;
  UINT state = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED
  bool separator = false;
  std::string text;
  HMENU submenu = 0;
};

struct Menu {
  std::vector<MenuItem> items;
};

struct Registered {
  // Kept by address and not copied, so the table must stay in place until it is unregistered.
  const ZwinMenuTable* table;
  std::string path;  // of the module that holds it
};

struct State {
  std::recursive_mutex mutex;
  std::vector<Registered> tables;
  zwin::automation::PopupMenuPolicy policy;
};

State& state() {
  static State* s = new State;  // outlives the libraries that unregister late
  return *s;
}

Menu* menu_of(HMENU menu) { return zwin::resolve<Menu>(menu, ZWIN_KIND_MENU); }

HMENU new_menu() {
  auto* m = new Menu;
  const HMENU handle = zwin_handle_register(ZWIN_KIND_MENU, m);
  // Without a handle nothing could reach the menu again, so it is freed and the caller gets 0.
  if (handle == 0) delete m;
  return handle;
}

void destroy_tree(HMENU handle) {
  // Unregistered before its submenus are visited: a handle met a second time resolves to nothing
  // and the recursion stops there.
  auto* m = static_cast<Menu*>(zwin_handle_unregister(handle, ZWIN_KIND_MENU));
  if (m == nullptr) return;
  for (const MenuItem& item : m->items) {
    if (item.submenu != 0) destroy_tree(item.submenu);
  }
  delete m;
}

// Copies a resource, text included, into a new menu, calling itself for each submenu. The result
// does not depend on the module's table afterwards.
HMENU build(const ZwinMenuItem* items, UINT count) {
  const HMENU handle = new_menu();
  Menu* m = menu_of(handle);
  if (m == nullptr) return 0;
  for (UINT i = 0; i < count; ++i) {
    const ZwinMenuItem& r = items[i];
    MenuItem item;
    item.id = r.id;
    item.state = r.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    item.separator = (r.flags & MF_SEPARATOR) != 0;
    item.text = r.text != nullptr ? r.text : "";
    // A popup item without entries still gets a submenu, an empty one, so it remains a popup to
    // the other calls.
    if ((r.flags & MF_POPUP) != 0) item.submenu = build(r.items, r.items != nullptr ? r.item_count : 0);
    m->items.push_back(std::move(item));
  }
  return handle;
}

// The item by position, or by command anywhere in the tree (with the menu
// that holds it).
MenuItem* find_item(HMENU handle, UINT item, UINT flags, Menu** holder = nullptr) {
  Menu* m = menu_of(handle);
  if (m == nullptr) return nullptr;
  // A position counts in this menu alone, from 0, and can name a separator or a submenu; a search
  // by command passes over both.
  if ((flags & MF_BYPOSITION) != 0) {
    if (item >= m->items.size()) return nullptr;
    if (holder != nullptr) *holder = m;
    return &m->items[item];
  }
  for (MenuItem& i : m->items) {
    if (i.submenu == 0 && !i.separator && i.id == item) {
      if (holder != nullptr) *holder = m;
      return &i;
    }
  }
  // Submenus are searched after all of this menu's own items, so an id used on both levels
  // resolves to the outer one.
  for (MenuItem& i : m->items) {
    if (i.submenu == 0) continue;
    if (MenuItem* found = find_item(i.submenu, item, flags, holder)) return found;
  }
  return nullptr;
}

// Whether the command `id` can be chosen in the tree: found, and neither it
// nor a submenu above it grayed or disabled.
bool choosable(HMENU handle, UINT id) {
  Menu* m = menu_of(handle);
  if (m == nullptr) return false;
  constexpr UINT kOff = MF_GRAYED | MF_DISABLED;
  for (const MenuItem& i : m->items) {
    if (i.separator) continue;
    // A match on this level settles the answer, even when it is grayed; a submenu that yields
    // nothing lets the search go on.
    if (i.submenu == 0 && i.id == id) return (i.state & kOff) == 0;
    if (i.submenu != 0 && (i.state & kOff) == 0 && choosable(i.submenu, id)) return true;
  }
  return false;
}

std::string canonical(const std::string& path) {
  char resolved[PATH_MAX];
  // Table paths and instance paths are compared as plain strings, so symbolic links are resolved
  // first; a path that cannot be resolved is used as it is.
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// The file of the module whose code holds `address`, found without loading
// anything (a library registering while it loads must stay unloadable).
std::string object_path(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  if (::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) return {};
  // The loader lists the main program under an empty name, so its path comes from the process's
  // own link instead.
  if (map == nullptr || map->l_name == nullptr || map->l_name[0] == '\0') {
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    // readlink adds no terminator, so the string is built from the returned length.
    return n > 0 ? canonical(std::string(exe, static_cast<size_t>(n))) : std::string();
  }
  return canonical(map->l_name);
}

// Already resolved: the module list keeps the path resolved at load.
std::string instance_path(HINSTANCE instance) {
  char buffer[PATH_MAX];
  const DWORD n = GetModuleFileNameA(instance == 0 ? GetModuleHandleA(nullptr) : instance, buffer, sizeof buffer);
  // A full buffer means the path was cut off; it could match no table and counts as not found.
  if (n == 0 || n >= sizeof buffer) return {};
  return std::string(buffer, n);
}

bool same_name(LPCSTR name, UINT id) {
  // A resource name is either a number carried in the pointer itself or text such as "#101"; other
  // text matches nothing, as the tables hold only numbers.
  if (IS_INTRESOURCE(name)) return static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)) == id;
  return name[0] == '#' && std::strtoul(name + 1, nullptr, 10) == id;
}

}  // namespace

namespace zwin::automation {
void set_popup_menu_policy(PopupMenuPolicy policy) {
  std::lock_guard hold(state().mutex);
  state().policy = std::move(policy);
}
}  // namespace zwin::automation

extern "C" {

BOOL zwin_menus_register(const ZwinMenuTable* table) {
  if (table == nullptr || (table->count > 0 && table->menus == nullptr)) return zwin::fail(ERROR_INVALID_PARAMETER);
  std::string path = object_path(table);
  if (path.empty()) return zwin::fail(ERROR_INVALID_PARAMETER);
  std::lock_guard hold(state().mutex);
  state().tables.push_back({table, std::move(path)});
  return TRUE;
}

void zwin_menus_unregister(const ZwinMenuTable* table) {
  std::lock_guard hold(state().mutex);
  // Menus already loaded from the table live on, since build copied what they need.
  std::erase_if(state().tables, [table](const Registered& r) { return r.table == table; });
}

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
  if (name == nullptr) return zwin::fail(ERROR_RESOURCE_NAME_NOT_FOUND), 0;
  const std::string path = instance_path(instance);
  if (path.empty()) return zwin::fail(ERROR_RESOURCE_NAME_NOT_FOUND), 0;
  std::lock_guard hold(state().mutex);
  // Newest table first, so a later registration hides an equal id in an earlier one. Each call
  // builds a separate tree, which the caller frees with DestroyMenu.
  for (auto it = state().tables.rbegin(); it != state().tables.rend(); ++it) {
    if (it->path != path) continue;
    for (UINT i = 0; i < it->table->count; ++i) {
      const ZwinMenuResource& r = it->table->menus[i];
      if (same_name(name, r.id)) return build(r.items, r.items != nullptr ? r.count : 0);
    }
  }
  return zwin::fail(ERROR_RESOURCE_NAME_NOT_FOUND), 0;
}

HMENU CreateMenu(void) { return new_menu(); }
HMENU CreatePopupMenu(void) { return new_menu(); }

BOOL DestroyMenu(HMENU menu) {
  std::lock_guard hold(state().mutex);
  // Checked here because destroy_tree passes over an unknown handle without reporting it.
  if (menu_of(menu) == nullptr) return zwin::fail(ERROR_INVALID_MENU_HANDLE);
  destroy_tree(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return menu_of(menu) != nullptr; }

HMENU GetSubMenu(HMENU menu, int position) {
  std::lock_guard hold(state().mutex);
  MenuItem* item = position < 0 ? nullptr : find_item(menu, static_cast<UINT>(position), MF_BYPOSITION);
  // A plain item and a position outside the menu both give 0.
  return item != nullptr ? item->submenu : 0;
}

int GetMenuItemCount(HMENU menu) {
  std::lock_guard hold(state().mutex);
  Menu* m = menu_of(menu);
  if (m == nullptr) return zwin::fail(ERROR_INVALID_MENU_HANDLE), -1;
  return static_cast<int>(m->items.size());
}

UINT GetMenuItemID(HMENU menu, int position) {
  std::lock_guard hold(state().mutex);
  MenuItem* item = position < 0 ? nullptr : find_item(menu, static_cast<UINT>(position), MF_BYPOSITION);
  // An item that opens a submenu has no command to report and gives the same -1 as a missing one;
  // a separator gives 0.
  if (item == nullptr || item->submenu != 0) return static_cast<UINT>(-1);
  return item->separator ? 0 : item->id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  std::lock_guard hold(state().mutex);
  MenuItem* i = find_item(menu, item, flags);
  if (i == nullptr) return static_cast<UINT>(-1);
  UINT bits = i->state | (i->separator ? MF_SEPARATOR : 0);
  if (i->submenu != 0) {
    const Menu* sub = menu_of(i->submenu);
    // The submenu's item count goes into the second byte: a grayed popup with 3 items gives 0x0300
    // | MF_POPUP | MF_GRAYED. The mask keeps larger counts out of the higher bits.
    bits |= MF_POPUP | (static_cast<UINT>(sub != nullptr ? sub->items.size() & 0xFF : 0) << 8);
  }
  return bits;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
  std::lock_guard hold(state().mutex);
  MenuItem* i = find_item(menu, item, flags);
  if (i == nullptr) return 0;
  // Without a buffer the answer is the full length, not counting the terminator, so a caller can
  // size one.
  if (buffer == nullptr || size <= 0) return static_cast<int>(i->text.size());
  // One byte is kept for the terminator: "Options" into a buffer of 5 stores "Opti" and returns 4.
  const size_t n = std::min(i->text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, i->text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  std::lock_guard hold(state().mutex);
  Menu* m = menu_of(menu);
  if (m == nullptr) return zwin::fail(ERROR_INVALID_MENU_HANDLE);
  MenuItem item;
  item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
  item.separator = (flags & MF_SEPARATOR) != 0;
  item.text = text != nullptr && !item.separator ? text : "";
  if ((flags & MF_POPUP) != 0) {
    // With MF_POPUP the id argument carries the submenu's handle. A menu put into itself is
    // refused, as the searches through submenus would never end.
    item.submenu = static_cast<HMENU>(id);
    if (menu_of(item.submenu) == nullptr || item.submenu == menu) return zwin::fail(ERROR_INVALID_MENU_HANDLE);
  } else {
    item.id = static_cast<UINT>(id);
  }
  size_t at = m->items.size();
  if ((flags & MF_BYPOSITION) != 0) {
    // Position -1, or one past the last item, leaves the index at the end and so appends.
    if (position != static_cast<UINT>(-1) && position < m->items.size()) at = position;
  } else {
    Menu* holder = nullptr;
    MenuItem* before = find_item(menu, position, MF_BYCOMMAND, &holder);
    if (before == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER);
    // The item named by command may sit in a nested submenu; the new one goes in front of it
    // there, not into the menu that was passed.
    m = holder;
    at = static_cast<size_t>(before - m->items.data());
  }
  m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
  return InsertMenuA(menu, static_cast<UINT>(-1), flags | MF_BYPOSITION, id, text);
}

DWORD EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  std::lock_guard hold(state().mutex);
  MenuItem* i = find_item(menu, item, flags);
  if (i == nullptr) return static_cast<DWORD>(-1);
  const DWORD before = i->state & (MF_GRAYED | MF_DISABLED);
  // Both bits are replaced together and the check mark is kept: a checked, grayed item given flags
  // of 0 becomes checked only, and MF_GRAYED is returned.
  i->state = (i->state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return before;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  std::lock_guard hold(state().mutex);
  MenuItem* i = find_item(menu, item, flags);
  if (i == nullptr) return static_cast<DWORD>(-1);
  const DWORD before = i->state & MF_CHECKED;
  // Flags without MF_CHECKED clear the mark, because MF_UNCHECKED is zero.
  i->state = (i->state & ~MF_CHECKED) | (flags & MF_CHECKED);
  return before;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int, int, int, HWND owner, const RECT*) {
  zwin::automation::PopupMenuPolicy policy;
  {
    std::lock_guard hold(state().mutex);
    if (menu_of(menu) == nullptr) return zwin::fail(ERROR_INVALID_MENU_HANDLE);
    policy = state().policy;
  }
  // Called on a copy and without the mutex, so the policy can take its time or use the menu
  // functions without holding up other threads. No policy means no choice.
  UINT chosen = policy ? policy(menu) : 0;
  {
    std::lock_guard hold(state().mutex);
    // The policy may name an unknown or disabled command, or may have destroyed the menu; each of
    // these counts as choosing nothing.
    if (chosen != 0 && !choosable(menu, chosen)) chosen = 0;
  }
  // With TPM_RETURNCMD the command is the return value and no message is posted; otherwise TRUE
  // says only that the menu was valid, not that something was chosen.
  if ((flags & TPM_RETURNCMD) != 0) return static_cast<BOOL>(chosen);
  if (chosen != 0 && (flags & TPM_NONOTIFY) == 0 && owner != 0) PostMessageA(owner, WM_COMMAND, chosen, 0);
  return TRUE;
}

}  // extern "C"
