#pragma once
// Menus: menu resources declared as data, menus made and changed by code,
// and popup menus whose choice the test automation gives
// (zwin::automation::set_popup_menu_policy). Menus are never drawn.
//
// A module declares its menu resources once, at namespace scope:
//
//   constexpr ZwinMenuItem kModes[] = {{"Fast", 101}, {"Slow", 102}};
//   constexpr ZwinMenuItem kPopup[] = {{"Open", 100}, {nullptr, 0, MF_SEPARATOR},
//                                      {"Mode", 0, MF_POPUP, kModes, 2}};
//   constexpr ZwinMenuItem kBar[] = {{"Menu", 0, MF_POPUP, kPopup, 3}};
//   constexpr ZwinMenuResource kMenus[] = {{131, kBar, 1}};
//   ZWIN_MENUS(kMenus);
//
// LoadMenuA with the module's instance then makes a new menu of it.

#include "win/ui/resource.h"
#include "win/ui/types.h"

#define MF_BYCOMMAND 0x0000u
#define MF_BYPOSITION 0x0400u
#define MF_STRING 0x0000u
#define MF_ENABLED 0x0000u
#define MF_GRAYED 0x0001u
#define MF_DISABLED 0x0002u
#define MF_UNCHECKED 0x0000u
#define MF_CHECKED 0x0008u
#define MF_POPUP 0x0010u
#define MF_SEPARATOR 0x0800u

#define TPM_LEFTBUTTON 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u

typedef struct ZwinMenuItem {
  LPCSTR text;
  UINT id;
  UINT flags = 0;  // MF_POPUP (with items), MF_SEPARATOR, MF_GRAYED, MF_CHECKED
  const struct ZwinMenuItem* items = nullptr;
  UINT item_count = 0;
} ZwinMenuItem;

typedef struct ZwinMenuResource {
  UINT id;
  const ZwinMenuItem* items;
  UINT count;
} ZwinMenuResource;

typedef struct ZwinMenuTable {
  const ZwinMenuResource* menus;
  UINT count;
} ZwinMenuTable;

extern "C" {

// Registers the menu resources of the module whose code holds `table`.
WINUSERAPI BOOL zwin_menus_register(const ZwinMenuTable* table);
WINUSERAPI void zwin_menus_unregister(const ZwinMenuTable* table);

// A new menu of the module's resource (MAKEINTRESOURCE(id) or "#id"); 0 with
// ERROR_RESOURCE_NAME_NOT_FOUND. The caller destroys it.
WINUSERAPI HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
// New empty menus.
WINUSERAPI HMENU CreateMenu(void);
WINUSERAPI HMENU CreatePopupMenu(void);
// Destroys the menu and the submenus it holds; FALSE with
// ERROR_INVALID_MENU_HANDLE for a handle that is no menu.
WINUSERAPI BOOL DestroyMenu(HMENU menu);
WINUSERAPI BOOL IsMenu(HMENU menu);

// The submenu at a position, 0 when the item there has none.
WINUSERAPI HMENU GetSubMenu(HMENU menu, int position);
// -1 for a bad menu.
WINUSERAPI int GetMenuItemCount(HMENU menu);
// The id of the item at a position; -1 (as UINT) for a submenu or no item.
WINUSERAPI UINT GetMenuItemID(HMENU menu, int position);
// The item's MF_ state bits (with MF_POPUP and the submenu's item count in
// bits 8 to 15 for a submenu); -1 (as UINT) when there is no such item.
// MF_BYCOMMAND items are searched in the submenus too.
WINUSERAPI UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Copies the item's text, cut to size - 1 characters; its length.
WINUSERAPI int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);

// Inserts an item before the one at `position` (MF_BYPOSITION; -1 or a
// position past the end appends) or before the item of that command:
// text and id, a separator, or with MF_POPUP the menu `id` as a submenu
// (the menu then owns it). FALSE for a bad menu or a missing item.
WINUSERAPI BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text);
WINUSERAPI BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
// Set the item's MF_GRAYED / MF_DISABLED or MF_CHECKED bits; the previous
// bits, or -1 (as DWORD) when there is no such item.
WINUSERAPI DWORD EnableMenuItem(HMENU menu, UINT item, UINT flags);
WINUSERAPI DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);

// Shows a popup menu and lets the operator choose, that is the automation's
// popup policy (no policy: nothing is chosen). A chosen item that is grayed
// or disabled, or lies in a grayed or disabled submenu, is no choice. With
// TPM_RETURNCMD the choice's id is returned (0: none); otherwise WM_COMMAND
// with the id is posted to `owner` (unless TPM_NONOTIFY) and TRUE returned.
WINUSERAPI BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

}  // extern "C"

#define LoadMenu LoadMenuA
#define InsertMenu InsertMenuA
#define AppendMenu AppendMenuA
#define GetMenuString GetMenuStringA

#ifdef __cplusplus
namespace zwin::ui {
class MenuRegistration {
 public:
  explicit MenuRegistration(const ZwinMenuTable* table) : table_(table) { zwin_menus_register(table); }
  ~MenuRegistration() { zwin_menus_unregister(table_); }
  MenuRegistration(const MenuRegistration&) = delete;
  MenuRegistration& operator=(const MenuRegistration&) = delete;

 private:
  const ZwinMenuTable* table_;
};
}  // namespace zwin::ui

#define ZWIN_MENUS(menus)                                                                               \
  namespace {                                                                                           \
  const ZwinMenuTable ZWIN_RESOURCE_CONCAT(zwin_menu_table_, __LINE__) = {                              \
      zwin::ui::table_begin(menus), zwin::ui::table_size(menus)};                                       \
  const zwin::ui::MenuRegistration ZWIN_RESOURCE_CONCAT(zwin_menu_registration_, __LINE__)(             \
      &ZWIN_RESOURCE_CONCAT(zwin_menu_table_, __LINE__));                                               \
  }
#endif
