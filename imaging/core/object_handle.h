#pragma once
// Object handles: the global-memory token of the block that holds the
// object. The block opens with the object's tag, which is checked only after
// the handle table has resolved the token, so a bad token reads no memory.

#include <cstring>
#include <new>
#include <type_traits>

#include "ipl/context.h"
#include "lib_block.h"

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

}  // namespace imglib
