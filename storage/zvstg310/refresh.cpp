// Loading the session's filters from the INI lists: the document filters,
// the storage filters and the three built-in ones, then the file-dialog
// text and the first filter made active.

#include <cstring>
#include <string>

#include "filters.h"
#include "win/system.h"
#include "zcl/bits.h"
#include "zcl/profile.h"

namespace zstg {
namespace {

constexpr DWORD kKeyBytes = 256;
constexpr DWORD kPathBytes = 255;

struct BuiltIn {
  const char* label;
  const char* library;
};
// Loaded after the INI entries and in this order, so they take the last filter indexes. They come
// from the same FilterPath folder, and a failure of any of them fails the whole load.
constexpr BuiltIn kBuiltIns[] = {{"MEM", "ZMEM32.FLT"}, {"BMP", "ZBMP32.FLT"}, {"EMS", "ZEMS32.FLT"}};
constexpr DWORD kBuiltInCount = sizeof kBuiltIns / sizeof kBuiltIns[0];
static_assert(kBuiltInCount < kStorageRecords, "the built-in filters leave records for the INI file's");

// The fields of one list entry: split at `count - 1` commas, spaces after
// each comma passed over; the last field takes the rest.
bool split(char* value, char** fields, int count) {
  fields[0] = value;
  for (int i = 1; i < count; ++i) {
    // The value is cut in place. With count 3, "A, B.FLT, C.FLT" gives "A", "B.FLT" and "C.FLT";
    // with one comma less the result is false and the text is already partly cut.
    char* comma = std::strchr(fields[i - 1], ',');
    if (comma == nullptr) return false;
    *comma = '\0';
    ++comma;
    while (*comma == ' ') ++comma;
    fields[i] = comma;
  }
  return true;
}

// Key `prefix` n of the section; a value cut to the buffer is used cut.
void read_entry(const Session& s, const char* section, const char* prefix, int n, char* value) {
  // Prefix "StgFlt" and n = 3 give the key "StgFlt3". The call's status is not passed on; an empty
  // value is what the callers look for.
  const std::string key = prefix + std::to_string(n);
  ZCLGetProfileString(section, key.c_str(), "", value, kKeyBytes, s.szIniFilename);
}

ZERR read_filter_path(const Session& s, char* path) {
  return ZCLGetProfileString("Defaults", "FilterPath", "", path, kPathBytes, s.szIniFilename);
}

ZERR load_documents(Session& s) {
  for (int n = 1; n <= static_cast<int>(kListedPerSection); ++n) {
    char value[kKeyBytes] = "";
    read_entry(s, s.szDocSection, "DocFlt", n, value);
    // The first empty entry ends the list: with DocFlt1 and DocFlt3 but no DocFlt2, only DocFlt1
    // is loaded.
    if (value[0] == '\0') break;
    char* f[3];
    if (!split(value, f, 3)) return STG_ERR_NO_FILTER;
    char path[kPathBytes] = "";
    if (ZERR status = read_filter_path(s, path)) return status;
    // The next free record is filled first and counted only on success, so doc_count never
    // includes a half-loaded filter. The loop's limit of 15 equals the number of document records.
    if (ZERR status = load_document_filter(s, s.docs[s.doc_count], path, f[0], f[1], f[2])) return status;
    ++s.doc_count;
  }
  return ZERR_OK;
}

ZERR load_storage(Session& s, const char* label, const char* library) {
  char path[kPathBytes] = "";
  if (ZERR status = read_filter_path(s, path)) return status;
  // There is no bounds check here: load_storages keeps storage_count below kStorageRecords before
  // each call.
  if (ZERR status = load_storage_filter(s, s.stores[s.storage_count], path, label, library)) return status;
  ++s.storage_count;
  return ZERR_OK;
}

// An INI filter for which no record is left: named in the debug output.
void pass_over(const char* label, const char* library) {
  const std::string text = std::string("ZVSTG310: storage filter ") + label + " (" + library +
                           ") not loaded: no storage filter record left\n";
  OutputDebugStringA(text.c_str());
}

ZERR load_storages(Session& s) {
  // 15 records less 3 built-ins leave 12 for the INI file, so a thirteenth valid entry is passed
  // over.
  constexpr DWORD kForIni = kStorageRecords - kBuiltInCount;
  for (int n = 1; n <= static_cast<int>(kListedPerSection); ++n) {
    char value[kKeyBytes] = "";
    read_entry(s, s.szStgSection, "StgFlt", n, value);
    if (value[0] == '\0') break;
    char* f[2];
    if (!split(value, f, 2)) return STG_ERR_NO_FILTER;
    if (s.storage_count >= kForIni) {
      pass_over(f[0], f[1]);
      // The loop goes on instead of ending, so each further entry is also named in the debug
      // output and a malformed one still fails the load.
      continue;
    }
    if (ZERR status = load_storage(s, f[0], f[1])) return status;
  }
  for (const BuiltIn& b : kBuiltIns) {
    if (ZERR status = load_storage(s, b.label, b.library)) return status;
  }
  return ZERR_OK;
}

// Label "BMP" with extension "BMP" adds "BMP Files(*.BMP)|*.BMP|". `at` carries the write position
// from piece to piece and from call to call.
ZERR append_file_filter(char* text, DWORD* at, const char* label, const char* ext) {
  for (const char* piece : {label, " Files(*.", ext, ")|*.", ext, "|"}) {
    if (ZERR status = ZCLStrAppend(text, at, kDialogFilterBytes, piece)) return status;
  }
  return ZERR_OK;
}

ZERR load_all(Session& s) {
  if (ZERR status = load_documents(s)) return status;
  if (ZERR status = load_storages(s)) return status;
  // The total must be set before the next two steps: build_dialog_filter loops up to it and
  // select_filter checks its index against it.
  s.uActiveFilterMax = s.doc_count + s.storage_count;
  if (s.uActiveFilterMax == 0) return STG_ERR_NOT_LOADED;
  if (ZERR status = build_dialog_filter(s)) return status;
  s.loaded = TRUE;
  // Nothing is kept from the session, because its active index and flags may stem from an earlier
  // load and would overwrite the constants just read.
  return select_filter(s, 0, false);
}

}  // namespace

ZERR build_dialog_filter(Session& s) {
  char text[kDialogFilterBytes] = "";
  DWORD at = 0;
  for (UINT i = 0; i < s.uActiveFilterMax; ++i) {
    const FilterRecord* r = record_at(s, i);
    if (!r->disk) continue;
    if (ZERR status = append_file_filter(text, &at, r->label, r->storage_ext)) return status;
  }
  if (ZERR status = append_file_filter(text, &at, "All", "*")) return status;
  // The text is built aside and copied whole, so a failed append leaves the session's old text as
  // it was.
  std::memcpy(s.szFileOpenDlgFilter, text, sizeof text);
  return ZERR_OK;
}

ZERR load_filters(Session& s) {
  if (s.loaded) return ZERR_OK;
  const ZERR status = load_all(s);
  // Resetting the counts here lets the next attempt start again at the first record of each array.
  if (status != ZERR_OK) unload_filters(s);
  return status;
}

ZERR select_filter(Session& s, DWORD index, bool keep_current) {
  if (index >= s.uActiveFilterMax) return ZERR_BAD_PARAM;
  // The old record is written before the new one is read, so selecting the active filter again
  // keeps its current flags. After an unload record_at gives null and nothing is saved.
  if (FilterRecord* old = record_at(s, s.uActiveFilter); keep_current && old != nullptr) {
    old->compression = s.dwfCompression;
    old->format_flags = s.dwfCompFormat;
  }
  const FilterRecord& r = *record_at(s, index);
  s.uActiveFilter = index;
  // With two document filters, index 1 is docs[1] and index 2 is stores[0], so only the first of
  // them sets this flag.
  s.bDocFilter = index < s.doc_count ? TRUE : FALSE;
  s.bDiskFilter = r.disk;
  s.dwStgVersion = r.version;
  s.dwDocVersion = r.doc_version;
  s.dwfCompression = r.compression;
  s.dwfCompressionCap = r.writable;
  s.dwfCompFormat = r.format_flags;
  copy_cut(s.szLabel, sizeof s.szLabel, r.label);
  copy_cut(s.szStgDllName, sizeof s.szStgDllName, r.storage_library);
  // A storage filter's record has empty document fields, so these copies also clear what a
  // document filter left behind.
  copy_cut(s.szDocDllName, sizeof s.szDocDllName, r.doc_library);
  copy_cut(s.szStgDefExt, sizeof s.szStgDefExt, r.storage_ext);
  copy_cut(s.szDocDefExt, sizeof s.szDocDefExt, r.doc_ext);
  return ZERR_OK;
}

}  // namespace zstg

STGAPI ZERR WINAPI STG_Refresh(ZVStorageHandle session) {
  zstg::Session* s = zstg::resolve(session);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  // Unloading comes first because load_filters returns at once while the session is marked loaded.
  // If the new load fails, the session is left without filters.
  zstg::unload_filters(*s);
  return zstg::load_filters(*s);
}
