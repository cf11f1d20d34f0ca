// Resource tables of modules: dialog templates and strings, registered by the
// module that holds them and found by its instance handle.

#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "win/error.h"
#include "win/handles.h"
#include "win/module.h"
#include "win/ui/gdi.h"
#include "win/ui/resource.h"
#include "win/ui/window.h"

namespace {

// Keeps lists of tables that modules register for their dialogs, strings, bitmaps and icons, and
// answers lookups from them. Registration derives the owning module from the address of the table
// itself and stores that module's path; a lookup turns the instance handle into a path and
// compares the two strings, so both sides must yield the same canonical form. The lists and the
// cache of made icons share one mutex. Tables are kept by pointer, not copied, so a module must
// leave its table in place until it has unregistered it. Bitmaps are built anew for each load,
// while an icon is built once and its handle shared until its table goes.
struct Registered {
  const ZwinResourceTable* table;
  std::string path;  // canonical path of the module holding it
};

// Used for the bitmap list and the icon list alike, as both kinds come in the same table type;
// `path` is canonical here too.
struct RegisteredBitmaps {
  const ZwinBitmapTable* table;
  std::string path;
};

// An icon made from a module's table: its picture with black where it is
// transparent, and its mask, white where it is transparent.
struct IconImage {
  HBITMAP image = 0;
  HBITMAP mask = 0;
  int width = 0;
  int height = 0;
};

// The mutex guards the four lists. The pointers in them belong to the registering modules, whereas
// the icons named in `made_icons` are owned here and destroyed when their table is unregistered.
struct Tables {
  std::mutex mutex;
  std::vector<Registered> entries;
  std::vector<RegisteredBitmaps> bitmaps;
  std::vector<RegisteredBitmaps> icons;
  // Keyed by the address of the resource, not by its id, since two modules may use the same id for
  // different icons.
  std::vector<std::pair<const ZwinBitmapResource*, HICON>> made_icons;
};

// Built on the first call, so a static initializer in another source can register before anything
// here has run. The object is never deleted, so an unregister call made during static destruction
// still finds a live mutex.
Tables& tables() {
  static Tables* t = new Tables;
  return *t;
}

// Falls back to the path as given when it cannot be resolved, for instance because the file is
// gone. The result then matches only a path spelled the same way.
std::string canonical(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

std::string program_path() {
  char exe[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  return n > 0 ? canonical(std::string(exe, static_cast<size_t>(n))) : std::string();
}

// The file of the object that holds an address.
std::string object_path(const void* address, bool* is_program) {
  Dl_info info{};
  link_map* map = nullptr;
  *is_program = false;
  // Fails for an address outside every loaded object, such as one on the heap, and the empty path
  // then tells the callers there is no owner.
  if (::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) return {};
  // The dynamic linker gives the main program an empty name, so its path has to come from /proc
  // instead.
  if (map == nullptr || map->l_name == nullptr || map->l_name[0] == '\0') {
    *is_program = true;
    return program_path();
  }
  return canonical(map->l_name);
}

// The module list keeps each module's path resolved when it was loaded (a
// loaded module does not move), the form object_path gives too.
std::string instance_path(HINSTANCE instance) {
  char buffer[PATH_MAX];
  DWORD n = GetModuleFileNameA(instance == 0 ? GetModuleHandleA(nullptr) : instance, buffer, sizeof buffer);
  // A length that fills the buffer means the path was cut off. An empty result is better than a
  // shortened path that could match the wrong module, and the lookups treat it as not found.
  if (n == 0 || n >= sizeof buffer) return {};
  return std::string(buffer, n);
}

// Compares two resource names, each either an id packed into the pointer or a string. "#123"
// equals MAKEINTRESOURCE(123); an id never equals a plain string; two plain strings compare
// without regard to case. A null pointer would count as the id 0, so callers turn null away first.
bool name_matches(LPCSTR wanted, LPCSTR have) {
  auto as_id = [](LPCSTR n, WORD* id) {
    // This test must come first: an id is not an address, and reading n[0] from it would crash.
    if (IS_INTRESOURCE(n)) {
      *id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(n));
      return true;
    }
    // "#123" names the id 123.
    if (n[0] == '#' && n[1] != '\0') {
      char* end = nullptr;
      unsigned long v = std::strtoul(n + 1, &end, 10);
      // The whole rest must be a number that fits a WORD. "#70000" and "#12a" fail here and stay
      // plain strings.
      if (*end == '\0' && v <= 0xFFFF) {
        *id = static_cast<WORD>(v);
        return true;
      }
    }
    return false;
  };
  WORD a = 0, b = 0;
  bool ia = as_id(wanted, &a), ib = as_id(have, &b);
  if (ia || ib) return ia && ib && a == b;
  return ::strcasecmp(wanted, have) == 0;
}

// The tables of a module, newest first.
std::vector<const ZwinResourceTable*> tables_of(HINSTANCE instance) {
  // Resolved before the lock is taken, so the call into the module list is not made while holding
  // it.
  std::string path = instance_path(instance);
  std::vector<const ZwinResourceTable*> out;
  if (path.empty()) return out;
  Tables& t = tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  // Going backwards lets a table registered later override an earlier one of the same module. The
  // returned pointers are read after the lock is released, so a table must stay in memory while a
  // lookup may be using it.
  for (auto it = t.entries.rbegin(); it != t.entries.rend(); ++it) {
    if (it->path == path) out.push_back(it->table);
  }
  return out;
}

// The caller holds the tables' lock.
const ZwinBitmapResource* find_in(const std::vector<RegisteredBitmaps>& list, const std::string& path, LPCSTR name) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->path != path) continue;
    for (UINT i = 0; i < it->table->count; ++i) {
      const ZwinBitmapResource& b = it->table->bitmaps[i];
      // The table's numeric id is packed into a name so that the caller may ask by id or by "#123"
      // under the same matching rules. Going backwards over the list makes the newest table win.
      if (name_matches(name, MAKEINTRESOURCEA(b.id))) return &b;
    }
  }
  return nullptr;
}

const ZwinBitmapResource* find_bitmap(HINSTANCE instance, LPCSTR name) {
  std::string path = instance_path(instance);
  if (path.empty() || name == nullptr) return nullptr;
  Tables& t = tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  return find_in(t.bitmaps, path, name);
}

// Checked once at registration so that make_bitmap can rely on it. The limit of 4096 keeps the
// largest picture at 4096 * 3 * 4096 = 50331648 bytes, well inside an int. Single rows are not
// examined, as make_bitmap accepts a null row.
bool valid_bitmaps(const ZwinBitmapTable* table) {
  if (table == nullptr || (table->count > 0 && table->bitmaps == nullptr)) return false;
  for (UINT i = 0; i < table->count; ++i) {
    const ZwinBitmapResource& b = table->bitmaps[i];
    if (b.rows == nullptr || b.width < 1 || b.height < 1 || b.width > 4096 || b.height > 4096 ||
        (b.palette_count > 0 && b.palette == nullptr))
      return false;
  }
  return true;
}

HBITMAP make_bitmap(const ZwinBitmapResource& b, COLORREF (*colour_of)(const ZwinBitmapResource&, char));

// The first palette entry with the key wins, and a character without an entry is white. The result
// may be ZWIN_TRANSPARENT itself, which the two icon variants below replace.
COLORREF palette_colour(const ZwinBitmapResource& b, char key) {
  for (UINT i = 0; i < b.palette_count; ++i) {
    if (b.palette[i].key == key) return b.palette[i].color;
  }
  return RGB(255, 255, 255);
}

// Transparent pixels must be black here, because DrawIcon combines the picture by XOR and black
// leaves the destination unchanged.
COLORREF picture_colour(const ZwinBitmapResource& b, char key) {
  const COLORREF c = palette_colour(b, key);
  return c == ZWIN_TRANSPARENT ? RGB(0, 0, 0) : c;
}

// White lets the destination through the AND step of DrawIcon and black clears it, so an opaque
// pixel starts from zero before the picture is added.
COLORREF mask_colour(const ZwinBitmapResource& b, char key) {
  return palette_colour(b, key) == ZWIN_TRANSPARENT ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

// A 24-bit bitmap of the resource's rows, each character's colour given by
// `colour_of`; characters past a row's end are white.
HBITMAP make_bitmap(const ZwinBitmapResource& b, COLORREF (*colour_of)(const ZwinBitmapResource&, char)) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = b.width;
  info.bmiHeader.biHeight = -b.height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
  if (bitmap == 0 || bits == nullptr) return 0;
  // Rows of a DIB are padded to a multiple of four bytes. A width of 5 needs 15 bytes, and (15 +
  // 3) & ~3 gives 16; a width of 4 needs 12 and stays 12.
  const size_t stride = (static_cast<size_t>(b.width) * 3 + 3) & ~size_t{3};
  for (int y = 0; y < b.height; ++y) {
    // A missing row counts as an empty one and so comes out white.
    const char* row = b.rows[y] != nullptr ? b.rows[y] : "";
    const size_t length = std::strlen(row);
    BYTE* out = static_cast<BYTE*>(bits) + stride * static_cast<size_t>(y);
    for (int x = 0; x < b.width; ++x) {
      COLORREF c = static_cast<size_t>(x) < length ? colour_of(b, row[x]) : RGB(255, 255, 255);
      // A 24-bit DIB stores blue first, the reverse of the order in a COLORREF.
      out[x * 3] = GetBValue(c);
      out[x * 3 + 1] = GetGValue(c);
      out[x * 3 + 2] = GetRValue(c);
    }
  }
  return bitmap;
}

// Takes the handle out of the handle table first, so nobody can resolve it any more, and then
// frees the bitmaps and the image. A handle that yields no image is left alone.
void destroy_icon_image(HICON icon) {
  auto* image = static_cast<IconImage*>(zwin_handle_unregister(icon, ZWIN_KIND_ICON));
  if (image == nullptr) return;
  DeleteObject(image->image);
  DeleteObject(image->mask);
  delete image;
}

}  // namespace

namespace zwin::ui {

std::string module_path_of_address(const void* address) {
  bool is_program = false;
  return object_path(address, &is_program);
}

std::string module_path_of_instance(HINSTANCE instance) { return instance_path(instance); }

// LoadIconA of a module's icon: one handle per icon resource, made on first use.
HICON load_module_icon(HINSTANCE instance, LPCSTR name) {
  std::string path = instance_path(instance);
  if (path.empty() || name == nullptr) return zwin::fail(ERROR_RESOURCE_NAME_NOT_FOUND), 0;
  Tables& t = tables();
  // Held until the new icon is in the cache. Two threads asking for the same icon therefore cannot
  // both make one, and the table cannot be unregistered halfway.
  std::lock_guard<std::mutex> lock(t.mutex);
  const ZwinBitmapResource* b = find_in(t.icons, path, name);
  if (b == nullptr) return zwin::fail(ERROR_RESOURCE_NAME_NOT_FOUND), 0;
  for (const auto& [resource, icon] : t.made_icons) {
    if (resource == b) return icon;
  }
  auto image = std::make_unique<IconImage>();
  image->image = make_bitmap(*b, picture_colour);
  image->mask = make_bitmap(*b, mask_colour);
  image->width = b->width;
  image->height = b->height;
  if (image->image == 0 || image->mask == 0) {
    // IconImage has no destructor that frees its bitmaps, so each failure path deletes them by
    // hand; the unique_ptr releases only the struct.
    if (image->image != 0) DeleteObject(image->image);
    if (image->mask != 0) DeleteObject(image->mask);
    return 0;
  }
  const HICON icon = zwin_handle_register(ZWIN_KIND_ICON, image.get());
  if (icon == 0) {
    DeleteObject(image->image);
    DeleteObject(image->mask);
    return 0;
  }
  // The registered handle now stands for the image, and destroy_icon_image deletes it later.
  // Releasing before the registration succeeded would leak it on failure.
  image.release();
  t.made_icons.emplace_back(b, icon);
  return icon;
}

}  // namespace zwin::ui

extern "C" {

// Checks the table before storing it, so that lookups can walk its arrays and compare dialog names
// without null tests. A null string text is let through, as LoadStringA skips it. Registering a
// table twice stores it twice.
BOOL zwin_resources_register(const ZwinResourceTable* table) {
  if (table == nullptr || (table->dialog_count > 0 && table->dialogs == nullptr) ||
      (table->string_count > 0 && table->strings == nullptr)) {
    return zwin::fail(ERROR_INVALID_PARAMETER);
  }
  for (UINT i = 0; i < table->dialog_count; ++i) {
    const ZwinDialogTemplate& d = table->dialogs[i];
    if (d.name == nullptr || (d.item_count > 0 && d.items == nullptr)) return zwin::fail(ERROR_INVALID_PARAMETER);
  }
  bool is_program = false;
  // The address of the table decides its module, so the table has to be static data of that
  // module; one on the heap or the stack belongs to no loaded object and is refused.
  std::string path = object_path(table, &is_program);
  if (path.empty()) return zwin::fail(ERROR_INVALID_PARAMETER);
  Tables& t = tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.entries.push_back({table, path});
  return TRUE;
}

void zwin_resources_unregister(const ZwinResourceTable* table) {
  Tables& t = tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  // Removes each entry of the table, including repeated registrations; an unknown table changes
  // nothing.
  std::erase_if(t.entries, [table](const Registered& r) { return r.table == table; });
}

HINSTANCE zwin_module_of_address(const void* address) {
  bool is_program = false;
  std::string path = object_path(address, &is_program);
  if (path.empty()) return 0;
  // The program is asked for by a null name, as that is how its handle is obtained; a library is
  // found by its path.
  if (is_program) return GetModuleHandleA(nullptr);
  return GetModuleHandleA(path.c_str());
}

// The result points into the module's own table and is valid only as long as that table is.
const ZwinDialogTemplate* zwin_find_dialog_template(HINSTANCE instance, LPCSTR name) {
  if (name == nullptr) return zwin::fail(ERROR_RESOURCE_NAME_NOT_FOUND), nullptr;
  for (const ZwinResourceTable* table : tables_of(instance)) {
    for (UINT i = 0; i < table->dialog_count; ++i) {
      if (name_matches(name, table->dialogs[i].name)) return &table->dialogs[i];
    }
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

// Copies at most size - 1 characters and always terminates a usable buffer. "Hello" with a size of
// 4 gives "Hel" and returns 3. A missing id leaves an empty string and returns 0, which an empty
// entry returns too; only the missing one sets the last error.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  for (const ZwinResourceTable* table : tables_of(instance)) {
    for (UINT i = 0; i < table->string_count; ++i) {
      const ZwinStringEntry& e = table->strings[i];
      if (e.id != id || e.text == nullptr) continue;
      size_t n = std::min(std::strlen(e.text), static_cast<size_t>(size - 1));
      std::memcpy(buffer, e.text, n);
      buffer[n] = '\0';
      return static_cast<int>(n);
    }
  }
  buffer[0] = '\0';
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return 0;
}

BOOL zwin_bitmaps_register(const ZwinBitmapTable* table) {
  if (!valid_bitmaps(table)) return zwin::fail(ERROR_INVALID_PARAMETER);
  bool is_program = false;
  std::string path = object_path(table, &is_program);
  if (path.empty()) return zwin::fail(ERROR_INVALID_PARAMETER);
  Tables& t = tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.bitmaps.push_back({table, path});
  return TRUE;
}

void zwin_bitmaps_unregister(const ZwinBitmapTable* table) {
  Tables& t = tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::erase_if(t.bitmaps, [table](const RegisteredBitmaps& r) { return r.table == table; });
}

// Makes a new bitmap on each call, so the caller owns the result.
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
  const ZwinBitmapResource* b = find_bitmap(instance, name);
  if (b == nullptr) return zwin::fail(ERROR_RESOURCE_NAME_NOT_FOUND), 0;
  return make_bitmap(*b, palette_colour);
}

BOOL zwin_icons_register(const ZwinBitmapTable* table) {
  if (!valid_bitmaps(table)) return zwin::fail(ERROR_INVALID_PARAMETER);
  bool is_program = false;
  std::string path = object_path(table, &is_program);
  if (path.empty()) return zwin::fail(ERROR_INVALID_PARAMETER);
  Tables& t = tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.icons.push_back({table, path});
  return TRUE;
}

void zwin_icons_unregister(const ZwinBitmapTable* table) {
  // The handles are gathered under the lock and destroyed after it, which keeps the calls into the
  // handle table and GDI out of the locked part.
  std::vector<HICON> gone;
  {
    Tables& t = tables();
    std::lock_guard<std::mutex> lock(t.mutex);
    std::erase_if(t.icons, [table](const RegisteredBitmaps& r) { return r.table == table; });
    std::erase_if(t.made_icons, [&](const std::pair<const ZwinBitmapResource*, HICON>& m) {
      // The cache holds resource addresses, so an icon belongs to this table when its address lies
      // inside the table's array.
      const bool of_table = m.first >= table->bitmaps && m.first < table->bitmaps + table->count;
      if (of_table) gone.push_back(m.second);
      return of_table;
    });
  }
  for (HICON icon : gone) destroy_icon_image(icon);
}

// Draws in two steps, AND with the mask and then XOR with the picture. Where the icon is
// transparent, the destination d becomes (d & white) ^ black = d; where it has the colour c, it
// becomes (d & black) ^ c = c.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  auto* image = zwin::resolve<IconImage>(icon, ZWIN_KIND_ICON);
  if (image == nullptr) {
    // The platform's own icons are drawn as nothing.
    if (icon != 0 && zwin_handle_kind(icon) != ZWIN_KIND_NONE) return TRUE;
    return zwin::fail(ERROR_INVALID_HANDLE);
  }
  HDC memory = CreateCompatibleDC(dc);
  if (memory == 0) return FALSE;
  HGDIOBJ old = SelectObject(memory, image->mask);
  BOOL ok = BitBlt(dc, x, y, image->width, image->height, memory, 0, 0, SRCAND);
  SelectObject(memory, image->image);
  // The blit stands before `&& ok` so that it runs even when the first one failed.
  ok = BitBlt(dc, x, y, image->width, image->height, memory, 0, 0, SRCINVERT) && ok;
  // The old bitmap goes back in before the DC is deleted, so that the icon's picture is no longer
  // selected and stays usable for the next draw.
  SelectObject(memory, old);
  DeleteDC(memory);
  return ok;
}

// Only reports whether the handle is live. A module's icon is shared by everyone who loaded it, so
// it stays until its table is unregistered.
BOOL DestroyIcon(HICON icon) { return icon != 0 && zwin_handle_kind(icon) != ZWIN_KIND_NONE; }

}  // extern "C"

// Searches the cache backwards from handle to resource, so it knows only icons already made by
// load_module_icon; others give 0.
extern "C" UINT zwin_icon_resource_id(HICON icon) {
  Tables& t = tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (const auto& [resource, made] : t.made_icons)
    if (made == icon && icon != 0) return resource->id;
  return 0;
}
