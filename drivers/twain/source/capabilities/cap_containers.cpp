// Building answer containers and reading the application's.

#include "capabilities/cap_containers.h"

#include <cstring>

#include "host/source_host.h"
#include "triplets/relay_error.h"

namespace zivrads {

namespace {

// An answer block while it is filled: allocated (without zero fill) and
// locked; Commit hands it to the capability.
class AnswerBlock {
 public:
  // When the lock fails the new block is freed here, because a constructor that throws leaves no
  // object to do it. The class has no destructor: every block that is built must reach Commit.
  AnswerBlock(size_t bytes, const char* source) {
    block_ = host::global_alloc(bytes);
    data_ = block_ != 0 ? static_cast<unsigned char*>(host::global_lock(block_)) : nullptr;
    if (data_ == nullptr) {
      if (block_ != 0) host::global_free(block_);
      refuse(TWCC_LOWMEMORY, source, __LINE__);
    }
  }
  // A copy would give two objects the same handle, and both could commit it.
  AnswerBlock(const AnswerBlock&) = delete;
  AnswerBlock& operator=(const AnswerBlock&) = delete;

  // Copies bytes, so a four-byte field can sit at an unaligned offset such as 2 or 6. There is no
  // bounds check: the size given to the constructor must cover every write.
  template <class T>
  void Write(size_t at, const T& value) {
    std::memcpy(data_ + at, &value, sizeof value);
  }
  // The new handle goes into hContainer, whatever was there.
  void Commit(TW_CAPABILITY& cap, TW_UINT16 con_type) {
    // Unlocked before the handle is handed over, so the application receives a block without a
    // lock left on it.
    host::global_unlock(block_);
    cap.ConType = con_type;
    cap.hContainer = block_;
  }

 private:
  HGLOBAL block_ = 0;
  unsigned char* data_ = nullptr;
};

TW_UINT32 fix_bits(TW_FIX32 value) {
  TW_UINT32 bits = 0;
  std::memcpy(&bits, &value, sizeof value);
  return bits;
}

// Bytes of one item of a type up to TWTY_FIX32; 0 above.
size_t item_size(TW_UINT16 type) {
  switch (type) {
    case TWTY_INT8:
    case TWTY_UINT8:
      return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL:
      return 2;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32:
      return 4;
    // GetCapValue takes 0 as the sign to refuse the type, and it must do so before dividing by the
    // size.
    default:
      return 0;
  }
}

// The bytes that carry the value: one, two or four (a TW_FIX32 its Whole).
size_t value_size(TW_UINT16 type) { return type == TWTY_FIX32 ? 2 : item_size(type); }

// The application's block, locked while it is read.
class LockedContainer {
 public:
  // The size is asked for only when the lock succeeds; otherwise data() is null and size() stays
  // 0, and the destructor has nothing to unlock.
  explicit LockedContainer(TW_HANDLE block) : block_(block) {
    data_ = static_cast<const unsigned char*>(host::global_lock(block));
    if (data_ != nullptr) size_ = host::global_size(block);
  }
  ~LockedContainer() {
    if (data_ != nullptr) host::global_unlock(block_);
  }
  // A copy would unlock the same block a second time.
  LockedContainer(const LockedContainer&) = delete;
  LockedContainer& operator=(const LockedContainer&) = delete;
  const unsigned char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  TW_HANDLE block_;
  const unsigned char* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace

void BuildOneValue(TW_CAPABILITY& cap, TW_UINT16 item_type, TW_UINT32 item) {
  AnswerBlock block(sizeof(TW_ONEVALUE), kCommonSource);
  block.Write(0, TW_ONEVALUE{item_type, item});
  block.Commit(cap, TWON_ONEVALUE);
}

void BuildOneValueFix32(TW_CAPABILITY& cap, TW_FIX32 value) { BuildOneValue(cap, TWTY_FIX32, fix_bits(value)); }

void BuildEnum16(TW_CAPABILITY& cap, TW_UINT16 item_type, std::span<const TW_UINT16> items, TW_UINT32 current,
                 TW_UINT32 default_index) {
  // The head fields take 2 + 4 + 4 + 4 = 14 bytes and are written by offset because they are
  // packed. Three items need 2 * 3 + 15 = 21 bytes. Both current and default_index are zero-based
  // positions in the list, not values.
  AnswerBlock block(2 * items.size() + 15, kAllocatorSource);
  block.Write(0, item_type);
  block.Write(2, static_cast<TW_UINT32>(items.size()));
  block.Write(6, current);
  block.Write(10, default_index);
  for (size_t i = 0; i < items.size(); ++i) block.Write(TW_ENUMERATION_HEAD_SIZE + 2 * i, items[i]);
  block.Commit(cap, TWON_ENUMERATION);
}

void BuildEnumFix32(TW_CAPABILITY& cap, std::span<const TW_FIX32> items, TW_UINT32 current, TW_UINT32 default_index) {
  // Same head as the 16-bit enumeration, with four bytes for each item: eleven resolutions take 4
  // * 11 + 15 = 59 bytes.
  AnswerBlock block(4 * items.size() + 15, kAllocatorSource);
  block.Write(0, static_cast<TW_UINT16>(TWTY_FIX32));
  block.Write(2, static_cast<TW_UINT32>(items.size()));
  block.Write(6, current);
  block.Write(10, default_index);
  for (size_t i = 0; i < items.size(); ++i) block.Write(TW_ENUMERATION_HEAD_SIZE + 4 * i, items[i]);
  block.Commit(cap, TWON_ENUMERATION);
}

void BuildRangeFix32(TW_CAPABILITY& cap, TW_FIX32 min, TW_FIX32 max, TW_FIX32 step, TW_FIX32 default_value,
                     TW_FIX32 current) {
  AnswerBlock block(sizeof(TW_RANGE), kAllocatorSource);
  // The default comes before the current value. Both are TW_FIX32, so the compiler would not
  // notice if a caller swapped them.
  block.Write(0, TW_RANGE{TWTY_FIX32, fix_bits(min), fix_bits(max), fix_bits(step), fix_bits(default_value),
                          fix_bits(current)});
  block.Commit(cap, TWON_RANGE);
}

void BuildArray16(TW_CAPABILITY& cap, std::span<const TW_UINT16> items) {
  // An array has no current or default index, so its items follow directly after the type and the
  // count.
  AnswerBlock block(2 * items.size() + TW_ARRAY_HEAD_SIZE + 1, kAllocatorSource);
  block.Write(0, static_cast<TW_UINT16>(TWTY_UINT16));
  block.Write(2, static_cast<TW_UINT32>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) block.Write(TW_ARRAY_HEAD_SIZE + 2 * i, items[i]);
  block.Commit(cap, TWON_ARRAY);
}

TW_UINT32 GetCapValue(const TW_CAPABILITY& cap) {
  if (cap.ConType != TWON_ONEVALUE && cap.ConType != TWON_ENUMERATION) {
    refuse(TWCC_CAPBADOPERATION, kCommonSource, __LINE__);
  }
  // Locked for the rest of the function; the destructor unlocks it on every way out, including the
  // refusals below.
  const LockedContainer block(cap.hContainer);
  if (block.data() == nullptr) refuse(TWCC_LOWMEMORY, kCommonSource, __LINE__);
  const size_t head = cap.ConType == TWON_ONEVALUE ? 2 : TW_ENUMERATION_HEAD_SIZE;
  // Checked before the first read, so that the fixed fields are known to lie inside the block. It
  // also keeps the subtraction of the head below from wrapping.
  if (block.size() < (cap.ConType == TWON_ONEVALUE ? sizeof(TW_ONEVALUE) : head)) {
    refuse(TWCC_BADVALUE, kCommonSource, __LINE__);
  }
  TW_UINT16 type = 0;
  std::memcpy(&type, block.data(), sizeof type);
  const size_t size = item_size(type);
  if (size == 0) refuse(TWCC_BADVALUE, kCommonSource, __LINE__);
  size_t at = head;
  if (cap.ConType == TWON_ENUMERATION) {
    TW_UINT32 count = 0, current = 0;
    std::memcpy(&count, block.data() + 2, sizeof count);
    std::memcpy(&current, block.data() + 6, sizeof current);
    // Also refuses an empty list, since no index is below a count of 0.
    if (current >= count) refuse(TWCC_BADVALUE, kCommonSource, __LINE__);
    // Divides instead of multiplying, because a huge count times the item size could overflow.
    // With 6 bytes after the head and 16-bit items, 6 / 2 = 3 items fit and a count of 4 is
    // refused.
    if ((block.size() - head) / size < count) refuse(TWCC_BADVALUE, kCommonSource, __LINE__);
    at = head + static_cast<size_t>(current) * size;
  }
  TW_UINT32 value = 0;
  // Only the value's own bytes are copied over the zeroes, so there is no sign extension: a 16-bit
  // -1 comes back as 65535.
  std::memcpy(&value, block.data() + at, value_size(type));
  return value;
}

bool ReadOneValue(const TW_CAPABILITY& cap, TW_ONEVALUE& out) {
  // Unlike GetCapValue this answers false instead of refusing, so the caller chooses the condition
  // code. On false, out is left as it was.
  if (cap.ConType != TWON_ONEVALUE) return false;
  const LockedContainer block(cap.hContainer);
  if (block.data() == nullptr || block.size() < sizeof(TW_ONEVALUE)) return false;
  std::memcpy(&out, block.data(), sizeof out);
  return true;
}

}  // namespace zivrads
