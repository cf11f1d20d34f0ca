#pragma once
// What the exports of every object kind whose properties live in its table
// share: closing, and setting and getting a property straight through the
// kind's table.

#include "object_handle.h"

namespace imglib {

using TableOf = ZERR (*)(ZCLSETTable&);

// The live object of type T behind `handle` and its kind's table; -16 for a
// bad handle, or the status of building the table.
template <class T>
ZERR object_and_table(IPLHANDLE handle, TableOf table_of, T*& object, ZCLSETTable& table) {
  object = deref_object<T>(handle);
  if (object == nullptr) return ZERR_BAD_HANDLE;
  return table_of(table);
}

template <class T>
ZERR close_object(IPLHANDLE handle) {
  T* object = deref_object<T>(handle);
  if (object == nullptr) return ZERR_BAD_HANDLE;
  destroy_object(object);
  return ZERR_OK;
}

template <class T>
ZERR set_property(IPLHANDLE handle, TableOf table_of, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  T* object = nullptr;
  ZCLSETTable table = 0;
  if (ZERR status = object_and_table(handle, table_of, object, table)) return status;
  return ZCLSETSet(table, object, id, index, size, 0, 0, value, nullptr);
}

template <class T>
ZERR get_property(IPLHANDLE handle, TableOf table_of, DWORD id, LONG index, LPVOID value, DWORD size) {
  T* object = nullptr;
  ZCLSETTable table = 0;
  if (ZERR status = object_and_table(handle, table_of, object, table)) return status;
  return ZCLSETGet(table, object, id, index, size, 0, 0, value, nullptr);
}

}  // namespace imglib
