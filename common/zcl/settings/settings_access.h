#pragma once
// What the settings exports share: the type table, table lookup, the group
// test, object field access and the checked element read and write paths.

#include <array>
#include <cstring>

#include "settings/settings_store.h"

namespace zcl::settings {

// Statuses of this family beyond zerr.h.
constexpr ZERR kNoStorageRead = ZERR_GENERAL;    // "General failure": a read of a setting without storage
constexpr ZERR kNotWritable = ZERR_CORRUPT;      // a write to a setting without storage or capability kind
constexpr ZERR kReadOnly = ZERR_READ_ONLY;
constexpr ZERR kNotCapable = ZERR_NOT_CAPABLE;
constexpr ZERR kBadCombination = ZERR_BAD_COMBINATION;
constexpr ZERR kBadGroup = ZERR_INVALID_STATE;
constexpr ZERR kBadIndex = ZERR_BAD_INDEX;
constexpr ZERR kBadType = -32508;      // "Invalid parameter type"

// What each type is, indexed by ZCLSETType (0 unused).
struct TypeTraits {
  DWORD size;     // element size the table keeps; 0 = the caller's
  bool isSigned;  // signed range test and sign extension
  bool ranged;    // has a minimum and maximum
  bool capable;   // may have a capability word
  bool bits;      // stands for bits of a stored word
  bool flagSet;   // a flag set tested against its capability
  bool pointer;   // the value argument is a pointer to the data
};

constexpr DWORD kLastType = ZCLSET_LIST;
constexpr std::array<TypeTraits, kLastType + 1> kTypes = {{
    {0, false, false, false, false, false, false},             // 0: no type
    {4, true, true, false, false, false, false},               // 1 signed integer
    {4, false, true, false, false, false, false},              // 2 unsigned integer
    {2, false, true, false, false, false, false},              // 3 16-bit word
    {4, false, true, false, false, false, false},              // 4 double word
    {4, false, false, true, false, false, false},              // 5 boolean
    {4, false, false, true, false, true, false},               // 6 flag set
    {4, false, false, true, true, false, false},               // 7 bit of a 32-bit field
    {2, false, false, true, false, true, false},               // 8 16-bit flag set
    {2, false, false, true, true, false, false},               // 9 bit of a 16-bit field
    {0, false, false, false, false, false, true},              // 10 binary block
    {0, false, false, false, false, false, true},              // 11 string
    {4, true, true, false, false, false, false},               // 12 signed long
    {4, false, false, true, false, true, false},               // 13 flag set
    {4, false, false, true, true, false, false},               // 14 bit
    {4, false, true, false, false, false, false},              // 15 Funit
    {sizeof(void*), false, false, false, false, false, true},  // 16 list element
}};
static_assert(kTypes.size() == ZCLSET_LIST + 1);

inline bool valid_type(DWORD type) { return type >= 1 && type <= kLastType; }
inline const TypeTraits& traits(DWORD type) { return kTypes[valid_type(type) ? type : 0]; }

// The table behind a token, or null for a bad, stale or foreign handle.
inline Table* resolve(ZCLSETTable handle) {
  auto* table = zwin::resolve<Table>(handle, ZWIN_KIND_ZCLSETTABLE);
  if (table == nullptr || table->signature != Table::kSignature ||
      table->store.signature() != Store::kSignature) {
    return nullptr;
  }
  return table;
}

// The entry of id in a valid table: -16 bad handle, -25 unknown id.
inline ZERR lookup(ZCLSETTable handle, DWORD id, Table** table, const ZCLSETEntry** entry) {
  *table = resolve(handle);
  if (*table == nullptr) return ZERR_BAD_HANDLE;
  *entry = (*table)->store.find(id);
  return *entry == nullptr ? ZERR_BAD_ID : ZERR_OK;
}

// The entry's group without the excluded bits must lie within include.
inline ZERR group_test(const ZCLSETEntry& entry, DWORD include, DWORD exclude, DWORD* groupOut) {
  DWORD remaining = entry.group & ~exclude;
  bool passes = (remaining & ~include) == 0;
  if (groupOut != nullptr) *groupOut = passes ? 0 : remaining ^ include;
  return passes ? ZERR_OK : kBadGroup;
}

inline BYTE* at_offset(void* object, DWORD offset) { return static_cast<BYTE*>(object) + offset; }
inline const BYTE* at_offset(const void* object, DWORD offset) {
  return static_cast<const BYTE*>(object) + offset;
}

// Width and type of the entry's word fields (capability, second word,
// minimum and maximum): the element's own for number types, a double word
// for blocks, strings and lists.
struct WordFormat {
  DWORD type;
  DWORD size;
};
inline WordFormat word_format(const ZCLSETEntry& entry) {
  if (traits(entry.type).pointer) return {ZCLSET_DWORD, 4};
  return {entry.type, entry.elementSize};
}

// Runs visit on every entry in ascending id until one fails, and returns
// that failure.
template <class Visit>
ZERR walk(Table& table, Visit visit) {
  Store& store = table.store;
  store.reset();
  const ZCLSETEntry* entry = nullptr;
  while (store.next(&entry) == ZERR_OK) {
    if (ZERR status = visit(*entry)) return status;
  }
  return ZERR_OK;
}

// Little-endian integer copy between widths (see ZCLSETCopy).
ZERR copy_integer(DWORD type, void* dst, DWORD dstSize, const void* src, DWORD srcSize);

// A word field of the object as a 32-bit number (signed types extended).
inline DWORD read_word(const void* field, WordFormat format) {
  // Word fields are at most 4 bytes wide, so the widening copy cannot fail.
  DWORD value = 0;
  copy_integer(format.type, &value, 4, field, format.size);
  return value;
}

inline ZERR write_word(void* field, WordFormat format, DWORD value) {
  return copy_integer(format.type, field, format.size, &value, 4);
}

// Where a minimum or maximum comes from: the object field (flag set) or the
// entry's word. -33 when the entry has none.
ZERR bound(const ZCLSETEntry& entry, const void* object, bool maximum, DWORD* value);

// The checked read of one element into the caller's size-byte buffer.
ZERR read_element(const ZCLSETEntry& entry, const void* object, DWORD index, DWORD size,
                  DWORD include, DWORD exclude, void* out, DWORD* groupOut);

// The checked write of one element; with validateOnly the tests run and
// nothing is stored.
ZERR write_element(const ZCLSETEntry& entry, void* object, DWORD index, DWORD size, DWORD include,
                   DWORD exclude, DWORD_PTR value, DWORD* groupOut, bool validateOnly);

// Writes the capability word (second = false) or the second word: for bit
// types a non-zero value stores the bit mask, 0 stores 0. -33 when the
// entry has no such word.
ZERR write_cap_word(const ZCLSETEntry& entry, void* object, bool second, DWORD value);

}  // namespace zcl::settings
