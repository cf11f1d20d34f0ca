#pragma once
// Resources as data: dialog templates and string tables are tables in the
// library that owns them, registered with the platform and found by the
// library's instance handle and the resource's id or name, as the system
// finds them in its modules' resources.
//
// A library declares its tables once, at namespace scope:
//
//   constexpr ZwinDialogItem kAboutItems[] = {
//       {"Static", "Version 3.30", -1, SS_LEFT | WS_CHILD | WS_VISIBLE, 0, 7, 7, 120, 8},
//       {"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE, 0, 40, 24, 50, 14}};
//   const ZwinDialogTemplate kDialogs[] = {{MAKEINTRESOURCE(1000), DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0,
//       0, 0, 130, 44, "About...", "MS Sans Serif", 8, kAboutItems, 2}};
//   constexpr ZwinStringEntry kStrings[] = {{2048, "in"}, {2049, "cm"}};
//   ZWIN_RESOURCES(kDialogs, kStrings);
//
// (Template tables are const rather than constexpr: MAKEINTRESOURCE is a
// cast.) The tables then belong to the module (shared library or program) whose
// code holds them: its instance handle, from GetModuleHandle or LoadLibrary,
// finds them; they go away when the library is unloaded. Coordinates are
// dialog units. Item class names are those of the classes ("Button",
// "Edit", "Static", "ListBox", "ComboBox", "ScrollBar", the common control
// names, or a class the library registers).

#include "win/ui/types.h"

typedef struct ZwinDialogItem {
  LPCSTR class_name;
  LPCSTR text;
  int id;
  DWORD style;
  DWORD ex_style;
  SHORT x;
  SHORT y;
  SHORT cx;
  SHORT cy;
} ZwinDialogItem;

typedef struct ZwinDialogTemplate {
  LPCSTR name;  // MAKEINTRESOURCE(id) or a name
  DWORD style;
  DWORD ex_style;
  SHORT x;
  SHORT y;
  SHORT cx;
  SHORT cy;
  LPCSTR caption;
  LPCSTR font_face;  // with DS_SETFONT
  WORD point_size;
  const ZwinDialogItem* items;
  UINT item_count;
} ZwinDialogTemplate;

typedef struct ZwinStringEntry {
  UINT id;
  LPCSTR text;
} ZwinStringEntry;

typedef struct ZwinResourceTable {
  const ZwinDialogTemplate* dialogs;
  UINT dialog_count;
  const ZwinStringEntry* strings;
  UINT string_count;
} ZwinResourceTable;

extern "C" {

// Registers the tables of the module whose code holds `table` (the table
// must live as long as the module). FALSE with ERROR_INVALID_PARAMETER for a
// null table or a template without items where it claims some.
WINUSERAPI BOOL zwin_resources_register(const ZwinResourceTable* table);
WINUSERAPI void zwin_resources_unregister(const ZwinResourceTable* table);

// The instance handle of the module whose code holds `address` (a library
// of the process or the program), 0 when none.
WINUSERAPI HINSTANCE zwin_module_of_address(const void* address);

// The template of a dialog of the module (instance 0: the program); null
// with ERROR_RESOURCE_NAME_NOT_FOUND.
WINUSERAPI const ZwinDialogTemplate* zwin_find_dialog_template(HINSTANCE instance, LPCSTR name);

// Copies a string of the module's table into the buffer, cut to size - 1
// characters, and returns its length; 0 when there is no such string (or
// for a null buffer or size 0).
WINUSERAPI int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);

}  // extern "C"

#define LoadString LoadStringA

#ifdef __cplusplus
#include <cstddef>

namespace zwin::ui {
// Registers a module's tables for as long as the module is loaded.
class ResourceRegistration {
 public:
  explicit ResourceRegistration(const ZwinResourceTable* table) : table_(table) { zwin_resources_register(table); }
  ~ResourceRegistration() { zwin_resources_unregister(table_); }
  ResourceRegistration(const ResourceRegistration&) = delete;
  ResourceRegistration& operator=(const ResourceRegistration&) = delete;

 private:
  const ZwinResourceTable* table_;
};

template <class T, size_t N>
constexpr const T* table_begin(const T (&table)[N]) {
  return table;
}
template <class T, size_t N>
constexpr UINT table_size(const T (&)[N]) {
  return static_cast<UINT>(N);
}
constexpr std::nullptr_t table_begin(std::nullptr_t) { return nullptr; }
constexpr UINT table_size(std::nullptr_t) { return 0; }
}  // namespace zwin::ui

#define ZWIN_RESOURCE_CONCAT2(a, b) a##b
#define ZWIN_RESOURCE_CONCAT(a, b) ZWIN_RESOURCE_CONCAT2(a, b)
// Registers a module's dialog templates and strings; either may be nullptr.
#define ZWIN_RESOURCES(dialogs, strings)                                                              \
  namespace {                                                                                        \
  const ZwinResourceTable ZWIN_RESOURCE_CONCAT(zwin_resource_table_, __LINE__) = {                   \
      zwin::ui::table_begin(dialogs), zwin::ui::table_size(dialogs), zwin::ui::table_begin(strings), \
      zwin::ui::table_size(strings)};                                                                \
  const zwin::ui::ResourceRegistration ZWIN_RESOURCE_CONCAT(zwin_resource_registration_, __LINE__)(  \
      &ZWIN_RESOURCE_CONCAT(zwin_resource_table_, __LINE__));                                        \
  }
#endif

// Bitmap resources: small pictures kept as text rows, one character a
// pixel, each character standing for the colour its palette entry gives:
//
//   constexpr ZwinPaletteEntry kInk[] = {{'.', RGB(255, 255, 255)}, {'#', RGB(0, 0, 128)}};
//   constexpr const char* kLogoRows[] = {"#..#", ".##.", ".##.", "#..#"};
//   constexpr ZwinBitmapResource kBitmaps[] = {{4, 4, 4, kInk, 2, kLogoRows}};
//   ZWIN_BITMAPS(kBitmaps);
//
// A row shorter than the width, or a character that the palette does not
// name, leaves white pixels.
typedef struct ZwinPaletteEntry {
  char key;
  COLORREF color;
} ZwinPaletteEntry;

typedef struct ZwinBitmapResource {
  UINT id;
  int width;
  int height;
  const ZwinPaletteEntry* palette;
  UINT palette_count;
  const char* const* rows;  // `height` rows
} ZwinBitmapResource;

typedef struct ZwinBitmapTable {
  const ZwinBitmapResource* bitmaps;
  UINT count;
} ZwinBitmapTable;

extern "C" {
// Registers the bitmaps of the module whose code holds `table`; FALSE with
// ERROR_INVALID_PARAMETER for a bitmap without rows or with a size outside
// 1 .. 4096.
WINUSERAPI BOOL zwin_bitmaps_register(const ZwinBitmapTable* table);
WINUSERAPI void zwin_bitmaps_unregister(const ZwinBitmapTable* table);
// A new 24-bit bitmap of the module's bitmap resource (MAKEINTRESOURCE(id)
// or "#id"); 0 with ERROR_RESOURCE_NAME_NOT_FOUND. The caller deletes it.
WINUSERAPI HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);

// Icon resources are declared as bitmaps are (ZWIN_ICONS); a palette entry
// of the colour ZWIN_TRANSPARENT leaves the pixels under it as they were.
// LoadIconA (win/ui/window.h) with a module's instance gives the icon of
// that module's table, one handle per icon for as long as the module has it
// registered; DrawIcon draws it; DestroyIcon of such an icon does nothing.
WINUSERAPI BOOL zwin_icons_register(const ZwinBitmapTable* table);
WINUSERAPI void zwin_icons_unregister(const ZwinBitmapTable* table);
// Draws an icon with its top-left corner at (x, y); FALSE for a handle that
// is not an icon. The platform's own icons have no pictures: nothing is
// drawn for them.
WINUSERAPI BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
// The resource id of an icon LoadIconA gave from a module's table; 0 for
// any other handle.
WINUSERAPI UINT zwin_icon_resource_id(HICON icon);
WINUSERAPI BOOL DestroyIcon(HICON icon);
}
#define LoadBitmap LoadBitmapA
#define ZWIN_TRANSPARENT ((COLORREF)0xFF000000)

#ifdef __cplusplus
namespace zwin::ui {
class BitmapRegistration {
 public:
  explicit BitmapRegistration(const ZwinBitmapTable* table) : table_(table) { zwin_bitmaps_register(table); }
  ~BitmapRegistration() { zwin_bitmaps_unregister(table_); }
  BitmapRegistration(const BitmapRegistration&) = delete;
  BitmapRegistration& operator=(const BitmapRegistration&) = delete;

 private:
  const ZwinBitmapTable* table_;
};
class IconRegistration {
 public:
  explicit IconRegistration(const ZwinBitmapTable* table) : table_(table) { zwin_icons_register(table); }
  ~IconRegistration() { zwin_icons_unregister(table_); }
  IconRegistration(const IconRegistration&) = delete;
  IconRegistration& operator=(const IconRegistration&) = delete;

 private:
  const ZwinBitmapTable* table_;
};
}  // namespace zwin::ui

#define ZWIN_ICONS(icons)                                                                              \
  namespace {                                                                                          \
  const ZwinBitmapTable ZWIN_RESOURCE_CONCAT(zwin_icon_table_, __LINE__) = {                           \
      zwin::ui::table_begin(icons), zwin::ui::table_size(icons)};                                      \
  const zwin::ui::IconRegistration ZWIN_RESOURCE_CONCAT(zwin_icon_registration_, __LINE__)(            \
      &ZWIN_RESOURCE_CONCAT(zwin_icon_table_, __LINE__));                                              \
  }

#define ZWIN_BITMAPS(bitmaps)                                                                            \
  namespace {                                                                                            \
  const ZwinBitmapTable ZWIN_RESOURCE_CONCAT(zwin_bitmap_table_, __LINE__) = {                           \
      zwin::ui::table_begin(bitmaps), zwin::ui::table_size(bitmaps)};                                    \
  const zwin::ui::BitmapRegistration ZWIN_RESOURCE_CONCAT(zwin_bitmap_registration_, __LINE__)(          \
      &ZWIN_RESOURCE_CONCAT(zwin_bitmap_table_, __LINE__));                                              \
  }
#endif

// Cursor resources: 32 by 32 monochrome pictures with a hot spot, kept as 32
// text rows of 32 characters, each standing for its pair of mask bits:
// '#' black, 'o' white, '.' transparent (the screen shows through), 'x' the
// screen inverted. Missing rows and characters are transparent.
//
//   constexpr ZwinCursorResource kCursors[] = {{1003, 8, 8, kHandRows}};
//   ZWIN_CURSORS(kCursors);
typedef struct ZwinCursorResource {
  UINT id;
  int hot_x;
  int hot_y;
  const char* const* rows;  // 32 rows
} ZwinCursorResource;

typedef struct ZwinCursorTable {
  const ZwinCursorResource* cursors;
  UINT count;
} ZwinCursorTable;

typedef struct _ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
} ICONINFO, *PICONINFO;

extern "C" {
// Registers the cursors of the module whose code holds `table`; FALSE with
// ERROR_INVALID_PARAMETER for a cursor without rows or a hot spot outside
// the picture. LoadCursorA with the module's instance then gives one shared
// handle per cursor for as long as the table is registered; DestroyCursor
// of such a cursor, as of a stock one, leaves it in place.
WINUSERAPI BOOL zwin_cursors_register(const ZwinCursorTable* table);
WINUSERAPI void zwin_cursors_unregister(const ZwinCursorTable* table);
WINUSERAPI BOOL DestroyCursor(HCURSOR cursor);
// A module cursor's hot spot and masks: hbmMask a new 32 by 64 monochrome
// bitmap, the AND mask above the XOR mask, hbmColor 0 (the caller deletes
// the bitmap). FALSE with ERROR_INVALID_CURSOR_HANDLE for handles without a
// picture.
WINUSERAPI BOOL GetIconInfo(HICON icon, PICONINFO info);
}

#ifdef __cplusplus
namespace zwin::ui {
class CursorRegistration {
 public:
  explicit CursorRegistration(const ZwinCursorTable* table) : table_(table) { zwin_cursors_register(table); }
  ~CursorRegistration() { zwin_cursors_unregister(table_); }
  CursorRegistration(const CursorRegistration&) = delete;
  CursorRegistration& operator=(const CursorRegistration&) = delete;

 private:
  const ZwinCursorTable* table_;
};
}  // namespace zwin::ui

#define ZWIN_CURSORS(cursors)                                                                            \
  namespace {                                                                                            \
  const ZwinCursorTable ZWIN_RESOURCE_CONCAT(zwin_cursor_table_, __LINE__) = {                           \
      zwin::ui::table_begin(cursors), zwin::ui::table_size(cursors)};                                    \
  const zwin::ui::CursorRegistration ZWIN_RESOURCE_CONCAT(zwin_cursor_registration_, __LINE__)(          \
      &ZWIN_RESOURCE_CONCAT(zwin_cursor_table_, __LINE__));                                              \
  }
#endif
