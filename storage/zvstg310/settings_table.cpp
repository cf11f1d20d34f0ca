// The session settings as one table of rows, added to a settings table in
// id order.

#include "settings_table.h"

#include <array>
#include <cstddef>

#include "session.h"
#include "zcl/settings.h"

namespace zstg {
namespace {

// One row holds what add() passes to ZCLSETAdd for one setting. Values are reached by offset, so a
// row serves every session and no row points into a particular one.
struct Row {
  DWORD id;
  const char* name;
  DWORD type;
  DWORD flags;
  LONG minimum;
  LONG maximum;
  DWORD offset;      // of the value in the session
  DWORD bytes;       // of the value
  // Offset 0 is the session's tag, which is never a capability word, so 0 is free to mean none.
  DWORD cap_offset;  // of the capability word, 0 for none
};

constexpr DWORD kRO = ZCLSET_F_READONLY;
constexpr DWORD kNoRange = ZCLSET_F_NORANGE;

#define ZSTG_AT(field) static_cast<DWORD>(offsetof(Session, field))
// Expands to two initialisers, offset and bytes, which is why text rows look one item shorter:
// szLabel supplies its offset and 12.
#define ZSTG_TEXT(field) ZSTG_AT(field), static_cast<DWORD>(sizeof(Session::field))

// The array takes its size from the rows, so a new row also changes the count asserted below. The
// maximum of 30 for the filter index and count is 15 document plus 15 storage records, written out
// by hand.
constexpr std::array kRows = {
    Row{1, "szFileOpenDlgFilter", ZCLSET_STRING, kRO | kNoRange, 0, 0, ZSTG_TEXT(szFileOpenDlgFilter), 0},
    Row{2, "uActiveFilter", ZCLSET_UINT, 0, 0, 30, ZSTG_AT(uActiveFilter), 4, 0},
    Row{3, "uActiveFilterMax", ZCLSET_UINT, kRO, 0, 30, ZSTG_AT(uActiveFilterMax), 4, 0},
    Row{4, "bDiskFilter", ZCLSET_BOOL, kRO, 0, 1, ZSTG_AT(bDiskFilter), 4, 0},
    Row{5, "bDocFilter", ZCLSET_BOOL, kRO, 0, 1, ZSTG_AT(bDocFilter), 4, 0},
    Row{6, "dwStgVersion", ZCLSET_DWORD, kRO, 0, 1, ZSTG_AT(dwStgVersion), 4, 0},
    Row{7, "dwDocVersion", ZCLSET_DWORD, kRO, 0, 1, ZSTG_AT(dwDocVersion), 4, 0},
    Row{8, "szLabel", ZCLSET_STRING, kRO | kNoRange, 0, 0, ZSTG_TEXT(szLabel), 0},
    Row{9, "szStgDllName", ZCLSET_STRING, kRO | kNoRange, 0, 0, ZSTG_TEXT(szStgDllName), 0},
    Row{10, "szDocDllName", ZCLSET_STRING, kRO | kNoRange, 0, 0, ZSTG_TEXT(szDocDllName), 0},
    Row{11, "szStgDefExt", ZCLSET_STRING, kRO | kNoRange, 0, 0, ZSTG_TEXT(szStgDefExt), 0},
    Row{12, "szDocDefExt", ZCLSET_STRING, kRO | kNoRange, 0, 0, ZSTG_TEXT(szDocDefExt), 0},
    // One code, among those the active filter can write; the selection of a
    // filter sets it, so the table's defaults leave it alone.
    Row{13, "dwfCompression", ZCLSET_FLAGS, ZCLSET_F_SINGLE | ZCLSET_F_NOINIT | kNoRange, 0, 0,
        ZSTG_AT(dwfCompression), 4, ZSTG_AT(dwfCompressionCap)},
    Row{14, "dwfCompFormat", ZCLSET_FLAGS, ZCLSET_F_ZEROOK | kNoRange, 0, 0, ZSTG_AT(dwfCompFormat), 4, 0},
    Row{16, "szIniFilename", ZCLSET_STRING, kNoRange, 0, 0, ZSTG_TEXT(szIniFilename), 0},
    Row{17, "szStgSection", ZCLSET_STRING, kNoRange, 0, 0, ZSTG_TEXT(szStgSection), 0},
    Row{18, "szDocSection", ZCLSET_STRING, kNoRange, 0, 0, ZSTG_TEXT(szDocSection), 0},
};
static_assert(kRows.size() == 17, "ids 1 to 18 without 15");

#undef ZSTG_TEXT
#undef ZSTG_AT

constexpr bool ascending() {
  for (size_t i = 1; i < kRows.size(); ++i) {
    // Equal ids fail as well as falling ones: 14 followed by 16 passes, 14 followed by 14 stops
    // the build.
    if (kRows[i].id <= kRows[i - 1].id) return false;
  }
  return true;
}
static_assert(ascending(), "rows are added in id order");

ZERR add(ZCLSETTable table, const Row& r) {
  const bool text = r.type == ZCLSET_STRING;
  // The text default is a string literal, which lives as long as the module, so the pointer stays
  // valid while the table exists.
  const DWORD_PTR fallback = text ? reinterpret_cast<DWORD_PTR>("") : 0;
  // A text passes the size of its own session field, such as 13 for szIniFilename; every other
  // type passes 4.
  return ZCLSETAdd(table, r.id, r.flags, 0, r.minimum, r.maximum, 0, 0, 0, fallback, r.name, r.type,
                   text ? r.bytes : 4, r.offset, r.cap_offset, 0, r.bytes, 0, 0);
}

}  // namespace

ZERR build_settings_table(HANDLE* table) {
  ZCLSETTable made = 0;
  if (ZERR status = ZCLSETTableCreate(&made)) return status;
  for (const Row& row : kRows) {
    if (ZERR status = add(made, row)) {
      // Destroying the unfinished table drops the rows added so far. The status returned is that
      // of the failed row, and *table is left unwritten, so count_session still holds 0.
      ZCLSETTableDestroy(made);
      return status;
    }
  }
  *table = made;
  return ZERR_OK;
}

}  // namespace zstg
