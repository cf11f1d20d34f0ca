// Writing settings: the checked write path (group, capability and range
// tests) and the property writes behind negative indexes.

#include <bit>
#include <cstring>

#include "settings/settings_access.h"
#include "zcl/memory.h"
#include "zcl/units.h"

namespace zcl::settings {
namespace {

bool single_bit(DWORD value) { return std::popcount(value) == 1; }

bool capability_tested(const ZCLSETEntry& entry) {
  if (entry.has(ZCLSET_F_NOCAPTEST)) return false;
  return entry.capOffset != 0 || entry.has(ZCLSET_F_FIXEDCAP);
}

// The capability word of element index (bit types keep one per element).
DWORD capability_word(const ZCLSETEntry& entry, const void* object, DWORD index) {
  if (entry.has(ZCLSET_F_FIXEDCAP)) return entry.capability;
  return read_word(at_offset(object, entry.capOffset) + size_t{entry.elementSize} * index,
                   word_format(entry));
}

// Tests a number against the capability and turns it into the word to store.
ZERR check_capability(const ZCLSETEntry& entry, const void* object, DWORD index, DWORD* value) {
  const TypeTraits& kind = traits(entry.type);
  bool tested = capability_tested(entry);
  if (entry.type == ZCLSET_BOOL) {
    // A boolean is stored 0 or 1 whether or not it is tested.
    *value = *value != 0 ? 1 : 0;
    if (tested && *value == 1 && capability_word(entry, object, 0) == 0) return kNotCapable;
    return ZERR_OK;
  }
  if (kind.bits) {
    if (tested && entry.has(ZCLSET_F_SINGLE) && !single_bit(*value)) return kNotCapable;
    // A bit setting changes its bits of the stored word and keeps the others.
    WordFormat format = word_format(entry);
    const BYTE* stored = at_offset(object, entry.valueOffset) + size_t{entry.elementSize} * index;
    DWORD current = read_word(stored, format);
    if (*value == 0) {
      *value = current & ~entry.bitMask;
      return ZERR_OK;
    }
    DWORD word = current | entry.bitMask;
    if (tested && (word & capability_word(entry, object, index)) == 0) return kNotCapable;
    *value = word;
    return ZERR_OK;
  }
  if (!tested) return ZERR_OK;
  if (!kind.flagSet) return kNotWritable;
  DWORD v = *value;
  if (v == 0 && entry.has(ZCLSET_F_ZEROOK)) return ZERR_OK;
  if (entry.has(ZCLSET_F_PERCENT) && (v & 0x8000)) {
    return (v & ~DWORD{0x8000}) <= 100 ? ZERR_OK : ZERR_BAD_VALUE;
  }
  if (entry.has(ZCLSET_F_SINGLE) && !single_bit(v)) return kNotCapable;
  DWORD capability = capability_word(entry, object, 0);
  if ((v & capability) == 0 || (v & ~capability) != 0) return kNotCapable;
  return ZERR_OK;
}

// A Funit is compared with a bound of its own unit as a number; a bound in
// another unit only fixes the sign when it is not 0 (a positive minimum
// asks for a positive value, a negative maximum for a negative one).
ZERR check_funit_range(DWORD value, DWORD minimum, DWORD maximum) {
  WORD unit = 0, minUnit = 0, maxUnit = 0;
  double v = 0, low = 0, high = 0;
  if (ZERR status = ZCLFunitCrack(value, &unit, &v)) return status;
  if (ZERR status = ZCLFunitCrack(minimum, &minUnit, &low)) return status;
  if (ZERR status = ZCLFunitCrack(maximum, &maxUnit, &high)) return status;
  bool inside = true;
  if (minUnit == unit || low == 0) {
    inside = v >= low;
  } else if (low > 0) {
    inside = v > 0;
  }
  if (maxUnit == unit || high == 0) {
    inside = inside && v <= high;
  } else if (high < 0) {
    inside = inside && v < 0;
  }
  return inside ? ZERR_OK : ZERR_BAD_VALUE;
}

ZERR check_range(const ZCLSETEntry& entry, const void* object, DWORD value) {
  if (entry.has(ZCLSET_F_NORANGE) || !traits(entry.type).ranged) return ZERR_OK;
  DWORD minimum = 0;
  DWORD maximum = 0;
  if (ZERR status = bound(entry, object, false, &minimum)) return status;
  if (ZERR status = bound(entry, object, true, &maximum)) return status;
  if (traits(entry.type).isSigned) {
    auto v = static_cast<LONG>(value);
    if (v < static_cast<LONG>(minimum) || v > static_cast<LONG>(maximum)) return ZERR_BAD_VALUE;
    return ZERR_OK;
  }
  if (entry.type == ZCLSET_FUNIT) return check_funit_range(value, minimum, maximum);
  if (value < minimum || value > maximum) return ZERR_BAD_VALUE;
  return ZERR_OK;
}

// Types 10, 11 and 16: the value points at the data.
ZERR write_data(const ZCLSETEntry& entry, void* object, DWORD index, DWORD size, const void* data,
                bool validateOnly) {
  if (capability_tested(entry)) return kNotWritable;
  if (validateOnly) return ZERR_OK;
  BYTE* base = at_offset(object, entry.valueOffset);
  switch (entry.type) {
    case ZCLSET_BINARY:
      return ZCLSETCopy(ZCLSET_BINARY, entry.elementSize, index, base, ZCLSET_BINARY, size, 0,
                        data);
    case ZCLSET_STRING: {
      if (data == nullptr) return ZERR_NULL;
      // The string's own terminator decides its length, whatever size says.
      auto length = static_cast<DWORD>(std::strlen(static_cast<const char*>(data)) + 1);
      return ZCLSETCopy(ZCLSET_STRING, entry.elementSize, index, base, ZCLSET_STRING, length, 0,
                        data);
    }
    default:
      break;
  }
  // A list element: the old block goes first, so a failure below leaves the
  // element empty rather than pointing at freed memory.
  BYTE* element = base + size_t{entry.elementSize} * index;
  void* old = nullptr;
  std::memcpy(&old, element, sizeof(old));
  if (old != nullptr) ZCLFree(old);
  void* none = nullptr;
  std::memcpy(element, &none, sizeof(none));
  if (data == nullptr) return ZERR_OK;
  if (size > 0xFFFFFFFFu - sizeof(DWORD)) return ZERR_PARAM_SIZE;
  ZERR status = ZERR_OK;
  auto* block = static_cast<BYTE*>(ZCLAlloc(size + sizeof(DWORD), 0, &status));
  if (block == nullptr) return status;
  std::memcpy(block, &size, sizeof(DWORD));
  if (size != 0) std::memcpy(block + sizeof(DWORD), data, size);
  std::memcpy(element, &block, sizeof(block));
  return ZERR_OK;
}

// The caller's number: its low size bytes, in the entry's signedness.
ZERR caller_number(DWORD type, DWORD_PTR value, DWORD size, DWORD* number) {
  if (size == 0 || size > sizeof(value)) return ZERR_PARAM_SIZE;
  return copy_integer(type, number, 4, &value, size);
}

}  // namespace

ZERR write_element(const ZCLSETEntry& entry, void* object, DWORD index, DWORD size, DWORD include,
                   DWORD exclude, DWORD_PTR value, DWORD* groupOut, bool validateOnly) {
  if (object == nullptr) return ZERR_BAD_POINTER;
  if (entry.valueOffset == 0) return kNotWritable;
  if (ZERR status = group_test(entry, include, exclude, groupOut)) return status;
  if (traits(entry.type).pointer) {
    return write_data(entry, object, index, size, reinterpret_cast<const void*>(value),
                      validateOnly);
  }
  DWORD number = 0;
  if (ZERR status = caller_number(entry.type, value, size, &number)) return status;
  if (ZERR status = check_capability(entry, object, index, &number)) return status;
  if (ZERR status = check_range(entry, object, number)) return status;
  if (validateOnly) return ZERR_OK;
  BYTE* element = at_offset(object, entry.valueOffset) + size_t{entry.elementSize} * index;
  return copy_integer(entry.type, element, entry.elementSize, &number, 4);
}

ZERR write_cap_word(const ZCLSETEntry& entry, void* object, bool second, DWORD value) {
  DWORD offset = second ? entry.secondOffset : entry.capOffset;
  if (!second && (entry.has(ZCLSET_F_FIXEDCAP) || !traits(entry.type).capable)) return kNotCapable;
  if (offset == 0) return kNotCapable;
  if (traits(entry.type).bits) value = value != 0 ? entry.bitMask : 0;
  return write_word(at_offset(object, offset), word_format(entry), value);
}

namespace {

ZERR write_property(const ZCLSETEntry& entry, void* object, LONG index, DWORD size,
                    DWORD_PTR value) {
  switch (index) {
    case ZCLSET_IDX_CAP:
    case ZCLSET_IDX_CAP2:
    case ZCLSET_IDX_MIN:
    case ZCLSET_IDX_MAX:
      break;
    case ZCLSET_IDX_TYPE:
    case ZCLSET_IDX_ELEMSIZE:
    case ZCLSET_IDX_RESERVED:
    case ZCLSET_IDX_FLAGS:
      return kReadOnly;
    default:
      return kNotCapable;
  }
  if (object == nullptr) return ZERR_BAD_POINTER;
  WordFormat format = word_format(entry);
  DWORD number = 0;
  if (ZERR status = caller_number(format.type, value, size, &number)) return status;
  if (index == ZCLSET_IDX_CAP || index == ZCLSET_IDX_CAP2) {
    return write_cap_word(entry, object, index == ZCLSET_IDX_CAP2, number);
  }
  bool maximum = index == ZCLSET_IDX_MAX;
  LONG offset = maximum ? entry.maximum : entry.minimum;
  if (!entry.has(maximum ? ZCLSET_F_MAXFIELD : ZCLSET_F_MINFIELD) || !traits(entry.type).ranged ||
      offset == 0) {
    return kNotCapable;
  }
  return write_word(at_offset(object, static_cast<DWORD>(offset)), format, number);
}

}  // namespace
}  // namespace zcl::settings

using namespace zcl::settings;

ZERR WINAPI ZCLSETSet(ZCLSETTable handle, void* object, DWORD id, LONG index, DWORD size,
                      DWORD include, DWORD exclude, DWORD_PTR value, DWORD* groupOut) {
  if (index == ZCLSET_IDX_ORDINAL) {
    // Nothing is looked up, but a bad handle is still reported as one.
    return resolve(handle) == nullptr ? ZERR_BAD_HANDLE : kReadOnly;
  }
  Table* table = nullptr;
  const ZCLSETEntry* entry = nullptr;
  if (ZERR status = lookup(handle, id, &table, &entry)) return status;
  if (index == ZCLSET_IDX_VALIDATE) {
    if (entry->has(ZCLSET_F_READONLY)) return kReadOnly;
    return write_element(*entry, object, 0, size, include, exclude, value, groupOut, true);
  }
  if (index < 0) return write_property(*entry, object, index, size, value);
  DWORD element = static_cast<DWORD>(index);
  if (element != 0 && element >= entry->count()) return kBadIndex;
  if (entry->has(ZCLSET_F_READONLY)) return kReadOnly;
  return write_element(*entry, object, element, size, include, exclude, value, groupOut, false);
}
