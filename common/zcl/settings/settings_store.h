#pragma once
// The entry store of a settings table: entries kept sorted by id in one
// vector, so a lookup is a binary search over contiguous memory and the
// walks and ordinal queries step through it in ascending id.

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "zcl/settings.h"

namespace zcl::settings {

// One setting, as ZCLSETAdd takes it (the pointer words are pointer-sized).
struct ZCLSETEntry {
  DWORD id;
  DWORD flags;
  DWORD group;
  LONG minimum;  // or the minimum field's offset (ZCLSET_F_MINFIELD)
  LONG maximum;  // or the maximum field's offset (ZCLSET_F_MAXFIELD)
  DWORD bitMask;
  DWORD secondInit;
  DWORD capability;
  DWORD_PTR defaultValue;
  const char* name;
  DWORD type;
  DWORD elementSize;
  DWORD valueOffset;
  DWORD capOffset;
  DWORD secondOffset;
  DWORD totalSize;
  LONG initialMinimum;
  LONG initialMaximum;

  DWORD count() const { return elementSize == 0 ? 0 : totalSize / elementSize; }
  bool has(DWORD flag) const { return (flags & flag) != 0; }
};

// Statuses of the store's iteration.
constexpr ZERR kNotReset = -32459;  // a step asked before a reset
constexpr ZERR kPastEnd = -44;      // no entry after the last one

class Store {
 public:
  static constexpr DWORD kSignature = 0xDBAAD00F;

  // -25 when the id is present, -9 when memory is short.
  ZERR add(const ZCLSETEntry& entry) {
    auto at = lower(entry.id);
    if (at != entries_.end() && at->id == entry.id) return ZERR_BAD_ID;
    try {
      entries_.insert(at, entry);
    } catch (const std::bad_alloc&) {
      return ZERR_NO_MEMORY;
    }
    return ZERR_OK;
  }

  // -25 when the id is not present.
  ZERR remove(DWORD id) {
    auto at = lower(id);
    if (at == entries_.end() || at->id != id) return ZERR_BAD_ID;
    size_t index = static_cast<size_t>(at - entries_.begin());
    entries_.erase(at);
    if (position_ > index) --position_;
    return ZERR_OK;
  }

  const ZCLSETEntry* find(DWORD id) const {
    auto at = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const ZCLSETEntry& e, DWORD key) { return e.id < key; });
    return at != entries_.end() && at->id == id ? &*at : nullptr;
  }

  DWORD count() const { return static_cast<DWORD>(entries_.size()); }

  // The n-th entry in ascending id, or null.
  const ZCLSETEntry* at(size_t n) const { return n < entries_.size() ? &entries_[n] : nullptr; }

  void reset() {
    begun_ = true;
    position_ = 0;
  }

  // The next entry in ascending id: -32459 before any reset, -44 past the
  // last entry.
  ZERR next(const ZCLSETEntry** entry) {
    if (!begun_) return kNotReset;
    if (position_ >= entries_.size()) return kPastEnd;
    *entry = &entries_[position_++];
    return ZERR_OK;
  }

  DWORD signature() const { return signature_; }

 private:
  std::vector<ZCLSETEntry>::iterator lower(DWORD id) {
    return std::lower_bound(entries_.begin(), entries_.end(), id,
                            [](const ZCLSETEntry& e, DWORD key) { return e.id < key; });
  }

  DWORD signature_ = kSignature;
  bool begun_ = false;
  std::vector<ZCLSETEntry> entries_;
  size_t position_ = 0;
};

// What a ZCLSETTable token names.
struct Table {
  static constexpr DWORD kSignature = 0x12341269;
  DWORD signature = kSignature;
  Store store;
};

}  // namespace zcl::settings
