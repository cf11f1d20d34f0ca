// Reading settings: element values and the properties behind negative
// indexes.

#include <cstring>

#include "settings/settings_access.h"

namespace zcl::settings {

// Reads a setting from an object as its table entry describes it. ZCLSETGet finds the entry, then
// sends an index of zero or more to read_element and a negative one to read_property; the ordinal
// index needs no entry id and goes to read_ordinal. Element reads pass the no-read and group
// tests, property reads do not. Numbers and texts mostly leave through ZCLSETCopy, which fits them
// to the caller's buffer size.
ZERR bound(const ZCLSETEntry& entry, const void* object, bool maximum, DWORD* value) {
  DWORD fieldFlag = maximum ? ZCLSET_F_MAXFIELD : ZCLSET_F_MINFIELD;
  LONG word = maximum ? entry.maximum : entry.minimum;
  if (entry.has(fieldFlag)) {
    // The word is an offset into the object here, and offset 0 stands for no such field.
    if (word == 0) return kNotCapable;
    *value = read_word(at_offset(object, static_cast<DWORD>(word)), word_format(entry));
    return ZERR_OK;
  }
  if (!traits(entry.type).ranged) return kNotCapable;
  *value = static_cast<DWORD>(word);
  return ZERR_OK;
}

ZERR read_element(const ZCLSETEntry& entry, const void* object, DWORD index, DWORD size,
                  DWORD include, DWORD exclude, void* out, DWORD* groupOut) {
  if (out == nullptr) return ZERR_NULL;
  if (size == 0) return ZERR_PARAM_SIZE;
  if (object == nullptr) return ZERR_NULL;
  if (entry.valueOffset == 0) return kNoStorageRead;
  if (entry.has(ZCLSET_F_NOREAD)) return ZERR_READ;
  // With group 6, exclude 2 and include 1, the remaining 4 lies outside include: the read fails
  // and groupOut gets 4 ^ 1 = 5.
  if (ZERR status = group_test(entry, include, exclude, groupOut)) return status;
  const BYTE* base = at_offset(object, entry.valueOffset);
  const TypeTraits& kind = traits(entry.type);
  if (kind.bits) {
    // Bit types share a stored word, so the answer is 0 or 1, not the masked value: word 0x14 with
    // mask 0x04 gives 1.
    DWORD word = read_word(base + size_t{entry.elementSize} * index, word_format(entry));
    DWORD bit = (word & entry.bitMask) != 0 ? 1 : 0;
    return ZCLSETCopy(entry.type, size, 0, out, entry.type, 4, 0, &bit);
  }
  if (entry.type == ZCLSET_LIST) {
    // A list read returns a pointer, not data, so the buffer must be exactly pointer-sized. It
    // points into the stored block itself, and a null block stays null.
    if (size != sizeof(void*)) return ZERR_PARAM_SIZE;
    const BYTE* block = nullptr;
    std::memcpy(&block, base + size_t{entry.elementSize} * index, sizeof(block));
    // The caller gets the data behind the block's byte count.
    const BYTE* data = block != nullptr ? block + sizeof(DWORD) : nullptr;
    std::memcpy(out, &data, sizeof(data));
    return ZERR_OK;
  }
  return ZCLSETCopy(entry.type, size, 0, out, entry.type, entry.elementSize, index, base);
}

namespace {

// A 32-bit number given in the caller's width with the entry's type.
ZERR put_number(DWORD type, DWORD value, void* out, DWORD size) {
  // A value that does not fit is refused, not cut: 300 into one byte gives ZERR_PARAM_SIZE, while
  // 200 fits.
  return ZCLSETCopy(type, size, 0, out, type, 4, 0, &value);
}

ZERR read_capability(const ZCLSETEntry& entry, const void* object, void* out, DWORD size) {
  const TypeTraits& kind = traits(entry.type);
  if (!kind.capable) return kNotCapable;
  // A fixed capability lives in the entry and takes precedence over any field in the object.
  if (entry.has(ZCLSET_F_FIXEDCAP)) return put_number(entry.type, entry.capability, out, size);
  if (entry.capOffset == 0) return kNotCapable;
  const BYTE* field = at_offset(object, entry.capOffset);
  if (kind.bits) {
    DWORD capable = (read_word(field, word_format(entry)) & entry.bitMask) != 0 ? 1 : 0;
    return put_number(entry.type, capable, out, size);
  }
  return ZCLSETCopy(entry.type, size, 0, out, entry.type, entry.elementSize, 0, field);
}

ZERR read_word_field(const ZCLSETEntry& entry, const void* object, DWORD offset, void* out,
                     DWORD size) {
  // For blocks, strings and lists the field is a double word, so copying it with the entry's own
  // type would treat a number as text or data.
  WordFormat format = word_format(entry);
  return ZCLSETCopy(format.type, size, 0, out, format.type, format.size, 0,
                    at_offset(object, offset));
}

ZERR read_property(const ZCLSETEntry& entry, const void* object, LONG index, void* out,
                   DWORD size) {
  switch (index) {
    case ZCLSET_IDX_CAP:
    case ZCLSET_IDX_CAP2:
    case ZCLSET_IDX_MIN:
    case ZCLSET_IDX_MAX:
    case ZCLSET_IDX_COUNT:
      // These indexes demand an object, even the count, which is taken from the entry alone. Name,
      // type, element size and flags can be asked for with a null object.
      if (object == nullptr) return ZERR_NULL;
      break;
    default:
      break;
  }
  switch (index) {
    case ZCLSET_IDX_CAP:
      return read_capability(entry, object, out, size);
    case ZCLSET_IDX_CAP2:
      if (entry.secondOffset == 0) return kNotCapable;
      return read_word_field(entry, object, entry.secondOffset, out, size);
    case ZCLSET_IDX_MIN:
    case ZCLSET_IDX_MAX: {
      bool maximum = index == ZCLSET_IDX_MAX;
      // A bound kept in the object is copied in its word format; put_number with the entry's type
      // would be wrong for strings and blocks. Constant bounds exist only for ranged types, where
      // that type fits.
      if (entry.has(maximum ? ZCLSET_F_MAXFIELD : ZCLSET_F_MINFIELD)) {
        LONG offset = maximum ? entry.maximum : entry.minimum;
        if (offset == 0) return kNotCapable;
        return read_word_field(entry, object, static_cast<DWORD>(offset), out, size);
      }
      DWORD value = 0;
      if (ZERR status = bound(entry, object, maximum, &value)) return status;
      return put_number(entry.type, value, out, size);
    }
    case ZCLSET_IDX_COUNT: {
      if (out == nullptr) return ZERR_NULL;
      // A larger buffer is accepted, but only its first 4 bytes are written.
      if (size < 4) return ZERR_PARAM_SIZE;
      DWORD count = entry.count();
      std::memcpy(out, &count, 4);
      return ZERR_OK;
    }
    case ZCLSET_IDX_NAME:
      if (entry.name == nullptr) return kNotCapable;
      // The length includes the terminator. A short buffer gets a cut, terminated text and
      // ZERR_BUFFER_SMALL: "Gain" into 3 bytes gives "Ga".
      return ZCLSETCopy(ZCLSET_STRING, size, 0, out, ZCLSET_STRING,
                        static_cast<DWORD>(std::strlen(entry.name) + 1), 0, entry.name);
    case ZCLSET_IDX_TYPE:
      return put_number(ZCLSET_UINT, entry.type, out, size);
    case ZCLSET_IDX_ELEMSIZE:
      return put_number(ZCLSET_UINT, entry.elementSize, out, size);
    case ZCLSET_IDX_RESERVED:
      return put_number(ZCLSET_UINT, 0, out, size);
    case ZCLSET_IDX_FLAGS:
      return put_number(ZCLSET_UINT, entry.flags, out, size);
    default:
      return kNotCapable;
  }
}

// Index -11: the id of the n-th entry in ascending id order.
ZERR read_ordinal(ZCLSETTable handle, DWORD ordinal, void* out, DWORD size) {
  Table* table = resolve(handle);
  if (table == nullptr) return ZERR_BAD_HANDLE;
  if (out == nullptr) return ZERR_NULL;
  if (size != 4) return ZERR_PARAM_SIZE;
  const ZCLSETEntry* entry = table->store.at(ordinal);
  if (entry == nullptr) return ZERR_BAD_PARAM;
  std::memcpy(out, &entry->id, 4);
  return ZERR_OK;
}

}  // namespace
}  // namespace zcl::settings

using namespace zcl::settings;

ZERR WINAPI ZCLSETGet(ZCLSETTable handle, const void* object, DWORD id, LONG index, DWORD size,
                      DWORD include, DWORD exclude, void* out, DWORD* groupOut) {
  // This must precede the lookup, because id holds a position here and need not match any entry.
  if (index == ZCLSET_IDX_ORDINAL) return read_ordinal(handle, id, out, size);
  Table* table = nullptr;
  const ZCLSETEntry* entry = nullptr;
  if (ZERR status = lookup(handle, id, &table, &entry)) return status;
  if (index < 0) return read_property(*entry, object, index, out, size);
  DWORD element = static_cast<DWORD>(index);
  // Element 0 is accepted whatever the count says. With a count of 3, indexes 1 and 2 pass and 3
  // gives kBadIndex.
  if (element != 0 && element >= entry->count()) return kBadIndex;
  return read_element(*entry, object, element, size, include, exclude, out, groupOut);
}
