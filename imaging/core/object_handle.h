#pragma once
// Object handles: the global-memory token of the block that holds the
// object. The block opens with the object's tag, which is checked only after
// the handle table has resolved the token, so a bad token reads no memory.

#include <cstring>
#include <new>
#include <type_traits>

#include "ipl/context.h"
#include "lib_block.h"
#include "zcl/settings.h"

namespace imglib {

// The address of the block behind `handle` when it holds at least `bytes`;
// null for a token that is not a live, lockable block.
void* object_block(IPLHANDLE handle, size_t bytes);

// The tag of the object behind `handle`; 0 when there is none.
DWORD object_tag(IPLHANDLE handle);

// The handle of an object at `address` (a block of IPLAlloc).
IPLHANDLE object_handle(const void* address);

// The live object of type T behind `handle`, or null. T is standard layout
// with its tag (T::kTag) in its first word.
template <class T>
T* deref_object(IPLHANDLE handle) {
  static_assert(std::is_standard_layout_v<T>);
  void* block = object_block(handle, sizeof(T));
  if (block == nullptr) return nullptr;
  DWORD tag = 0;
  std::memcpy(&tag, block, sizeof(tag));
  return tag == T::kTag ? static_cast<T*>(block) : nullptr;
}

// Makes a T in a new block of IPLAlloc and gives its handle; -9 when memory
// is short.
template <class T>
ZERR create_object(IPLHANDLE& handle, T*& object) {
  LibBlock block;
  if (ZERR status = LibBlock::make(sizeof(T), block)) return status;
  IPLHANDLE token = object_handle(block.data());
  if (token == 0) return ZERR_NO_MEMORY;
  object = new (block.data()) T{};
  object->tag = T::kTag;
  handle = token;
  // The block now belongs to the handle; destroy_object frees it.
  static_cast<void>(block.release());
  return ZERR_OK;
}

// Ends an object of create_object: its tag is cleared before the block goes.
template <class T>
void destroy_object(T* object) {
  object->~T();
  DWORD none = 0;
  std::memcpy(static_cast<void*>(object), &none, sizeof(none));
  IPLFree(object);
}

// The body of an object's open function: *out is cleared first, the kind's
// property table is had from `table_of` (built on first use), and the new
// object gets its defaults from `initialize` (object, table); a failure
// there frees the object again. -108 for a null out pointer, -9 when memory
// is short.
template <class T, class Initialize>
ZERR open_object(IPLHANDLE* out, ZERR (*table_of)(ZCLSETTable&), Initialize initialize) {
  if (out == nullptr) return ZERR_BAD_POINTER;
  *out = 0;
  ZCLSETTable table = 0;
  if (ZERR status = table_of(table)) return status;
  IPLHANDLE handle = 0;
  T* object = nullptr;
  if (ZERR status = create_object(handle, object)) return status;
  if (ZERR status = initialize(*object, table)) {
    destroy_object(object);
    return status;
  }
  *out = handle;
  return ZERR_OK;
}

}  // namespace imglib
