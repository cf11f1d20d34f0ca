#pragma once
// The property tables of the object kinds: one settings table (ZCLSETTable)
// per kind, built from the kind's constexpr list of properties when its first
// object opens, and destroyed by the last IPLClose.

#include <cstddef>
#include <span>

#include "zcl/settings.h"

namespace imglib {

// Object kinds, in the order the last IPLClose destroys their tables.
enum class ObjectKind : size_t { storage, settings, decompressor, image, compressor };
inline constexpr size_t kObjectKinds = 5;

// One property as its table entry describes it. Every entry is of group 0
// and has storage in the object.
struct PropertyEntry {
  DWORD id;
  const char* name;
  DWORD type;           // ZCLSETType
  DWORD flags;          // ZCLSETFlags
  LONG minimum;         // range, enforced unless ZCLSET_F_NORANGE
  LONG maximum;
  DWORD capability;     // allowed bits (with ZCLSET_F_FIXEDCAP), or the
                        // value written into the capability word
  DWORD defaultValue;
  DWORD offset;         // of the value in the object
  DWORD capOffset;      // of the object's capability word, 0 for none
  DWORD elementSize;    // blocks: bytes a record
  DWORD count;          // blocks: records
};

// The table of `kind`, built from `entries` when there is none yet. On a
// failure no table is kept and the status is returned.
ZERR property_table(ObjectKind kind, std::span<const PropertyEntry> entries, ZCLSETTable& table);

// Destroys every table (the last IPLClose).
void destroy_property_tables();

}  // namespace imglib
