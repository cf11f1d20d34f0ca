// Whole-object operations: defaults, release of list blocks, and copy
// between two objects. Each walks the table in ascending id and stops at
// the first failure.

#include <cstring>
#include <vector>

#include "settings/settings_access.h"
#include "zcl/memory.h"

namespace zcl::settings {
namespace {

// Fills an object with its entries' defaults, frees its list blocks, or copies settings from one
// object to another of the same layout. Values are stored through write_element and so meet its
// capability and range tests, which is why capability words are put in place before values.
// Cleanup works on the stored pointers directly. Nothing is rolled back: after a failure, the
// entries already handled keep their new contents.
constexpr DWORD kAllGroups = 0xFFFFFFFFu;

ZERR initialize_entry(const ZCLSETEntry& entry, void* object) {
  if (entry.capOffset != 0) {
    // For a bit type write_cap_word stores the mask or 0: capability 1 with bitMask 0x20 writes
    // 0x20. An entry with both capOffset and ZCLSET_F_FIXEDCAP gets kNotCapable, which ends the
    // whole walk.
    if (ZERR status = write_cap_word(entry, object, false, entry.capability)) return status;
  }
  if (entry.secondOffset != 0) {
    if (ZERR status = write_cap_word(entry, object, true, entry.secondInit)) return status;
  }
  WordFormat format = word_format(entry);
  // With this flag entry.maximum is an offset into the object and initialMaximum the number stored
  // there. Bounds go in before the values, whose range test may need them.
  if (entry.has(ZCLSET_F_MAXFIELD) && entry.maximum != 0) {
    write_word(at_offset(object, static_cast<DWORD>(entry.maximum)), format,
               static_cast<DWORD>(entry.initialMaximum));
  }
  if (entry.has(ZCLSET_F_MINFIELD) && entry.minimum != 0) {
    write_word(at_offset(object, static_cast<DWORD>(entry.minimum)), format,
               static_cast<DWORD>(entry.initialMinimum));
  }
  DWORD size = 4;
  if (entry.type == ZCLSET_BINARY) {
    size = entry.elementSize;
  } else if (entry.type == ZCLSET_STRING || entry.type == ZCLSET_LIST) {
    // A list default is read as text too: "abc" gives size 4 with its terminator. A null default
    // gives 0, which leaves a list element empty, while write_data refuses a null string with
    // ZERR_NULL.
    const char* text = reinterpret_cast<const char*>(entry.defaultValue);
    size = text != nullptr ? static_cast<DWORD>(std::strlen(text) + 1) : 0;
  }
  for (DWORD i = 0, count = entry.count(); i < count; ++i) {
    // Writing a list element first frees the pointer found there, so list elements must be null or
    // hold a ZCLAlloc block before initialization.
    ZERR status =
        write_element(entry, object, i, size, 0, kAllGroups, entry.defaultValue, nullptr, false);
    if (status != ZERR_OK) return status;
  }
  return ZERR_OK;
}

void free_list(const ZCLSETEntry& entry, void* object) {
  BYTE* base = at_offset(object, entry.valueOffset);
  for (DWORD i = 0, count = entry.count(); i < count; ++i) {
    BYTE* element = base + size_t{entry.elementSize} * i;
    void* block = nullptr;
    std::memcpy(&block, element, sizeof(block));
    if (block == nullptr) continue;
    ZCLFree(block);
    // Nulling the element keeps a second cleanup from freeing the block again.
    void* none = nullptr;
    std::memcpy(element, &none, sizeof(none));
  }
}

void copy_word(const ZCLSETEntry& entry, const void* source, void* destination, DWORD offset) {
  std::memcpy(at_offset(destination, offset), at_offset(source, offset), word_format(entry).size);
}

ZERR copy_entry(const ZCLSETEntry& entry, const void* source, void* destination,
                std::vector<BYTE>& buffer) {
  if (entry.capOffset != 0) copy_word(entry, source, destination, entry.capOffset);
  if (entry.secondOffset != 0) copy_word(entry, source, destination, entry.secondOffset);
  // A list entry ends the walk here unless ZCLSET_F_NOCOPY or the group test skips it; a copied
  // pointer would leave two objects owning one block. Its capability words have been copied by
  // then.
  if (entry.type == ZCLSET_LIST || !valid_type(entry.type)) return kBadType;
  DWORD count = entry.count();
  if (traits(entry.type).pointer) {
    buffer.resize(entry.elementSize);
    for (DWORD i = 0; i < count; ++i) {
      ZERR status = read_element(entry, source, i, entry.elementSize, 0, 0, buffer.data(), nullptr);
      if (status == ZERR_OK) {
        // For a pointer type the value argument is the buffer's address, not the data.
        status = write_element(entry, destination, i, entry.elementSize, 0, 0,
                               reinterpret_cast<DWORD_PTR>(buffer.data()), nullptr, false);
      }
      if (status != ZERR_OK) return status;
    }
    return ZERR_OK;
  }
  for (DWORD i = 0; i < count; ++i) {
    DWORD value = 0;
    ZERR status = read_element(entry, source, i, 4, 0, 0, &value, nullptr);
    if (status == ZERR_OK) {
      // For a bit type only the bits in bitMask change, so the destination keeps its other bits.
      status = write_element(entry, destination, i, 4, 0, 0, value, nullptr, false);
    }
    if (status != ZERR_OK) return status;
  }
  return ZERR_OK;
}

}  // namespace
}  // namespace zcl::settings

using namespace zcl::settings;

ZERR WINAPI ZCLSETTableInitialize(ZCLSETTable handle, void* object) {
  Table* table = resolve(handle);
  if (table == nullptr) return ZERR_BAD_HANDLE;
  if (object == nullptr) return ZERR_NULL;
  return walk(*table, [object](const ZCLSETEntry& entry) -> ZERR {
    return entry.has(ZCLSET_F_NOINIT) ? ZERR_OK : initialize_entry(entry, object);
  });
}

ZERR WINAPI ZCLSETTableCleanup(ZCLSETTable handle, void* object) {
  Table* table = resolve(handle);
  if (table == nullptr) return ZERR_BAD_HANDLE;
  if (object == nullptr) return ZERR_NULL;
  // Every list block is freed, whatever the entry's group or capability:
  // the object is about to go and nothing else would free them.
  return walk(*table, [object](const ZCLSETEntry& entry) -> ZERR {
    if (entry.type == ZCLSET_LIST && entry.valueOffset != 0) free_list(entry, object);
    return ZERR_OK;
  });
}

ZERR WINAPI ZCLSETTableDataCopy(ZCLSETTable handle, const void* source, void* destination,
                                DWORD include, DWORD exclude) {
  Table* table = resolve(handle);
  if (table == nullptr) return ZERR_BAD_HANDLE;
  if (source == nullptr || destination == nullptr) return ZERR_NULL;
  std::vector<BYTE> buffer;  // one element of a block or string entry
  return walk(*table, [&](const ZCLSETEntry& entry) -> ZERR {
    if (entry.has(ZCLSET_F_NOCOPY)) return ZERR_OK;
    // A group mismatch skips the entry instead of failing the copy. Groups are settled here, so
    // copy_entry passes 0 for both masks.
    if (group_test(entry, include, exclude, nullptr) != ZERR_OK) return ZERR_OK;
    return copy_entry(entry, source, destination, buffer);
  });
}
