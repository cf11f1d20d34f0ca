// Cursor resources of modules: 32 by 32 monochrome masks with a hot spot,
// registered by the module that holds them and found by its instance handle.

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/error.h"
#include "win/handles.h"
#include "win/module.h"
#include "win/ui/gdi.h"
#include "win/ui/resource.h"
#include "win/ui/window.h"

namespace zwin::ui {
// Turns the text-drawn cursors in a module's table into bit masks behind handles. Registration
// stores the table's address with the path of the module around it; load_module_cursor finds
// tables by the path of the instance, builds the masks on first use and remembers the handle. The
// tables and handles share one mutex, and images keep pointers into the table, so a module must
// unregister its table before its memory goes away.
std::string module_path_of_address(const void* address);
std::string module_path_of_instance(HINSTANCE instance);
}  // namespace zwin::ui

namespace {

constexpr int kSide = 32;
constexpr size_t kRowBytes = 4;  // 32 pixels, word aligned
using Masks = std::array<uint8_t, kRowBytes * kSide * 2>;

// A cursor made from a module's table: the AND mask's rows, then the XOR
// mask's (a set bit is white).
struct CursorImage {
  // Points into the registering module's table; GetIconInfo reads the hot spot through it.
  const ZwinCursorResource* resource = nullptr;
  Masks bits{};
};

struct Registered {
  const ZwinCursorTable* table;
  std::string path;
};

struct Cursors {
  std::mutex mutex;
  std::vector<Registered> tables;
  // One entry for each cursor already made, so that a second load gives the same handle.
  std::vector<std::pair<const ZwinCursorResource*, HCURSOR>> made;
};

Cursors& cursors() {
  static auto* c = new Cursors;
  return *c;
}

bool valid(const ZwinCursorTable* table) {
  if (table == nullptr || (table->count > 0 && table->cursors == nullptr)) return false;
  for (UINT i = 0; i < table->count; ++i) {
    const ZwinCursorResource& c = table->cursors[i];
    // The hot spot must lie inside the image, 0 to 31 each way.
    if (c.rows == nullptr || c.hot_x < 0 || c.hot_y < 0 || c.hot_x >= kSide || c.hot_y >= kSide) return false;
  }
  return true;
}

Masks masks_of(const ZwinCursorResource& c) {
  Masks m{};
  for (int y = 0; y < kSide; ++y) {
    const char* row = c.rows[y] != nullptr ? c.rows[y] : "";
    // A missing or short row is filled up with '.', so tables may leave off the transparent
    // right-hand part.
    const size_t length = std::strlen(row);
    for (int x = 0; x < kSide; ++x) {
      const char ch = static_cast<size_t>(x) < length ? row[x] : '.';
      // The bits (AND, XOR) are '.' 1,0 transparent, 'x' 1,1 inverted, '#' 0,0 black and 'o' 0,1
      // white; other characters count as transparent.
      const bool and_bit = ch == '.' || ch == 'x' || (ch != '#' && ch != 'o');
      const bool xor_bit = ch == 'o' || ch == 'x';
      const uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
      // The leftmost pixel is the highest bit. For x = 10, y = 2 the byte is 2 * 4 + 1 = 9 and the
      // bit 0x20; the XOR copy lies 128 bytes further, at 137.
      const size_t at = static_cast<size_t>(y) * kRowBytes + static_cast<size_t>(x / 8);
      if (and_bit) m[at] |= bit;
      if (xor_bit) m[kRowBytes * kSide + at] |= bit;
    }
  }
  return m;
}

bool id_matches(LPCSTR name, UINT id) {
  if (IS_INTRESOURCE(name)) return reinterpret_cast<ULONG_PTR>(name) == id;
  if (name[0] != '#') return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(name + 1, &end, 10);
  // "#12" matches id 12, while "#" without digits and "#12a" do not.
  return end != name + 1 && *end == '\0' && v == id;
}

}  // namespace

namespace zwin::ui {

// LoadCursorA of a module's cursor: one handle per cursor, made on first use.
HCURSOR load_module_cursor(HINSTANCE instance, LPCSTR name) {
  const std::string path = module_path_of_instance(instance);
  if (path.empty() || name == nullptr) return zwin::fail(ERROR_RESOURCE_NAME_NOT_FOUND), 0;
  Cursors& c = cursors();
  // Held from the search to the entry in made, so two threads loading the same cursor cannot make
  // two handles.
  std::lock_guard<std::mutex> lock(c.mutex);
  const ZwinCursorResource* found = nullptr;
  // Newest table first: where two tables of one module share an id, the later registration wins.
  for (auto it = c.tables.rbegin(); it != c.tables.rend() && found == nullptr; ++it) {
    if (it->path != path) continue;
    for (UINT i = 0; i < it->table->count; ++i) {
      if (id_matches(name, it->table->cursors[i].id)) {
        found = &it->table->cursors[i];
        break;
      }
    }
  }
  if (found == nullptr) return zwin::fail(ERROR_RESOURCE_NAME_NOT_FOUND), 0;
  for (const auto& [resource, handle] : c.made) {
    if (resource == found) return handle;
  }
  auto image = std::make_unique<CursorImage>();
  image->resource = found;
  image->bits = masks_of(*found);
  const HCURSOR handle = zwin_handle_register(ZWIN_KIND_CURSOR, image.get());
  if (handle == 0) return 0;
  // The handle owns the image from here; until it was registered, the unique_ptr would have freed
  // it on failure.
  image.release();
  c.made.emplace_back(found, handle);
  return handle;
}

}  // namespace zwin::ui

extern "C" {

BOOL zwin_cursors_register(const ZwinCursorTable* table) {
  if (!valid(table)) return zwin::fail(ERROR_INVALID_PARAMETER);
  std::string path = zwin::ui::module_path_of_address(table);
  if (path.empty()) return zwin::fail(ERROR_INVALID_PARAMETER);
  Cursors& c = cursors();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.tables.push_back({table, std::move(path)});
  return TRUE;
}

void zwin_cursors_unregister(const ZwinCursorTable* table) {
  Cursors& c = cursors();
  std::lock_guard<std::mutex> lock(c.mutex);
  std::erase_if(c.tables, [table](const Registered& r) { return r.table == table; });
  // Handles made from this table go with it, recognised by their resource lying within the table's
  // array.
  std::erase_if(c.made, [&](const std::pair<const ZwinCursorResource*, HCURSOR>& m) {
    const bool of_table = m.first >= table->cursors && m.first < table->cursors + table->count;
    if (of_table) delete static_cast<CursorImage*>(zwin_handle_unregister(m.second, ZWIN_KIND_CURSOR));
    return of_table;
  });
}

// The handle stays registered, because load_module_cursor gives the same one to every caller that
// loads the cursor.
BOOL DestroyCursor(HCURSOR cursor) { return cursor != 0 && zwin_handle_kind(cursor) != ZWIN_KIND_NONE; }

BOOL GetIconInfo(HICON icon, PICONINFO info) {
  if (info == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER);
  Masks bits{};
  POINT hot{};
  {
    Cursors& c = cursors();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto* image = zwin::resolve<CursorImage>(icon, ZWIN_KIND_CURSOR);
    if (image == nullptr) return zwin::fail(ERROR_INVALID_CURSOR_HANDLE);
    // Copied under the lock, since unregistering the table deletes the image.
    bits = image->bits;
    hot = POINT{image->resource->hot_x, image->resource->hot_y};
  }
  // CreateBitmap's monochrome rows are word aligned: 4 bytes for 32 pixels.
  const HBITMAP mask = CreateBitmap(kSide, kSide * 2, 1, 1, bits.data());
  if (mask == 0) return FALSE;
  *info = ICONINFO{FALSE, static_cast<DWORD>(hot.x), static_cast<DWORD>(hot.y), mask, 0};
  return TRUE;
}

}  // extern "C"
