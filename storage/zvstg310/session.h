#pragma once
// The storage session ("CPSS"): its record, as the settings table reaches
// it by offset, and the filter records it keeps.

#include <cstddef>

#include "ipl/settings.h"
#include "stgfilter.h"
#include "win/types.h"
#include "zvstg310.h"

namespace zstg {

// Sizes of the record's texts.
inline constexpr DWORD kIniNameBytes = 13;
inline constexpr DWORD kSectionBytes = 128;
inline constexpr DWORD kDialogFilterBytes = 255;
inline constexpr DWORD kLabelBytes = 12;
inline constexpr DWORD kLibraryBytes = 13;
inline constexpr DWORD kExtensionBytes = 4;

// Records 0 .. 14 hold document filters, 15 .. 29 storage filters.
inline constexpr DWORD kDocRecords = 15;
inline constexpr DWORD kStorageRecords = 15;
inline constexpr DWORD kListedPerSection = 15;  // DocFlt1 .. DocFlt15, StgFlt1 .. StgFlt15

struct FilterRecord {
  STORAGEPROC storage_proc;
  DOCPROC doc_proc;  // document records only
  HMODULE storage_module;
  HMODULE doc_module;  // document records only
  BOOL disk;           // bit 1 of attribute 155
  DWORD version;       // 153
  DWORD doc_version;   // document attribute 2
  DWORD compression;   // 143, then what the session last set for this filter
  DWORD writable;      // 156 AND what the compressor can write
  DWORD format_flags;  // 144, then what the session last set
  char label[kLabelBytes];
  char storage_library[kLibraryBytes];
  char doc_library[kLibraryBytes];
  char storage_ext[kExtensionBytes];
  char doc_ext[kExtensionBytes];
};

struct Session {
  char tag[4];  // "CPSS"
  BOOL loaded;
  char szIniFilename[kIniNameBytes];
  char szStgSection[kSectionBytes];
  char szDocSection[kSectionBytes];
  char szFileOpenDlgFilter[kDialogFilterBytes];
  UINT uActiveFilter;
  UINT uActiveFilterMax;
  UINT doc_count;
  UINT storage_count;
  BOOL bDocFilter;
  BOOL bDiskFilter;
  DWORD dwStgVersion;
  DWORD dwDocVersion;
  DWORD dwfCompression;
  DWORD dwfCompressionCap;  // the codes the active filter can write
  DWORD dwfCompFormat;
  char szLabel[kLabelBytes];
  char szStgDllName[kLibraryBytes];
  char szDocDllName[kLibraryBytes];
  char szStgDefExt[kExtensionBytes];
  char szDocDefExt[kExtensionBytes];
  FilterRecord docs[kDocRecords];
  FilterRecord stores[kStorageRecords];
  DWORD compressor_codes;  // what the image library's compressor can write
  HIPLSETTINGS settings;   // copy settings of every image copy and move
  LONG ipl_count;          // the image library's open count; 0 until opened
  BOOL counted;            // holds a use of the shared settings table
};

inline constexpr char kTag[4] = {'C', 'P', 'S', 'S'};

// The record of a live session, or null.
Session* resolve(ZVStorageHandle handle);

// The settings table that every session shares (0 while no session exists).
HANDLE settings_table();

// The record of a filter by its index (document filters first), or null.
inline FilterRecord* record_at(Session& s, UINT index) {
  if (index < s.doc_count) return &s.docs[index];
  index -= s.doc_count;
  return index < s.storage_count ? &s.stores[index] : nullptr;
}

}  // namespace zstg
