#pragma once
// The one entry every process module exports, written once. A module names
// its private instance and its steps in a description struct and defines
//
//   ZPM_MODULE_ENTRY(Module)
//
// in its entry.cpp. The description holds (static members):
//
//   using Instance = ...;            // starts with `char tag[4]`, has `hTable`
//   static constexpr char kTag[4];   // the tag of a live instance
//   static ZERR build_settings(Instance&);
//   static ZERR set_defaults(Instance&);
//   static ZERR process_page(Instance&);      // command 1
//
// and, where the module needs them:
//
//   static DWORD own_id(DWORD id);            // ids of gets and sets mapped first
//   static ZERR after_set(Instance&, DWORD id, DWORD_PTR value);  // a set taken
//   static ZERR command(Instance&, DWORD number, LONG index, DWORD_PTR value, DWORD size);
//   static ZERR message(Instance&, DWORD message, DWORD id, LONG index, DWORD_PTR value, DWORD size);
//   static ZERR created(Instance&);     // after the defaults; a failure undoes the create
//   static ZERR destroyed(Instance&);   // after the tag and table went; its failure is the destroy's
//   static ZERR get(Instance&, DWORD id, LONG index, DWORD_PTR value, DWORD size);  // replaces the frame's
//   static ZERR set(Instance&, DWORD id, LONG index, DWORD_PTR value, DWORD size);  // replaces the frame's
//
// A module's `command` replaces the standard one and passes what it does not
// know on to zpm::standard_command<Module>; its `message` sees every message
// of a live instance the entry does not handle itself (create, destroy, get,
// set, command) and passes the rest on to ZPM_DefProcessProc.

#include <cstring>

#include "zcl310.h"
#include "zpm310.h"

namespace zpm {

// The frame knows its live instances without touching memory: a message it
// has no use for answers -16 exactly when `instance` is not one of them.
constexpr DWORD kNoMessage = 0;

// The instance at `instance` when it is a live instance of a module (the
// frame's answer) tagged as this one, else null.
template <class Module>
typename Module::Instance* live_instance(void* instance) {
  using Instance = typename Module::Instance;
  if (ZPM_DefProcessProc(instance, kNoMessage, 0, 0, 0, 0) != ZERR_OK) return nullptr;
  auto* self = static_cast<Instance*>(instance);
  return std::memcmp(self->tag, Module::kTag, sizeof Module::kTag) == 0 ? self : nullptr;
}

// Fills the table's defaults into the instance and counts its entries.
template <class Instance>
ZERR initialize_settings(Instance& self, DWORD& entries) {
  if (ZERR status = ZCLSETTableInitialize(self.hTable, &self)) return status;
  return ZCLSETRecCnt(self.hTable, &entries);
}

// Command 1 processes the current image, command 3 restores the defaults;
// any other is the frame's.
template <class Module>
ZERR standard_command(typename Module::Instance& self, DWORD number, LONG index, DWORD_PTR value, DWORD size) {
  switch (number) {
    case ZPM_CMD_PROCESS:
      return Module::process_page(self);
    case ZPM_CMD_DEFAULTS:
      return Module::set_defaults(self);
    default:
      return ZPM_DefProcessProc(&self, ZPM_MSG_COMMAND, number, index, value, size);
  }
}

namespace entry_detail {

template <class Module>
ZERR create(void* instance, DWORD_PTR value) {
  using Instance = typename Module::Instance;
  if (!ZCLIsValidDataPtr(instance, sizeof(Instance), ZCL_PTR_WRITE)) return ZERR_BAD_HANDLE;
  auto& self = *static_cast<Instance*>(instance);
  std::memcpy(self.tag, Module::kTag, sizeof Module::kTag);
  if (ZERR status = Module::build_settings(self)) return status;
  if (ZERR status = Module::set_defaults(self)) return status;
  if constexpr (requires { Module::created(self); }) {
    if (ZERR status = Module::created(self)) {
      // Nothing of the instance is left alive.
      std::memset(self.tag, 0, sizeof self.tag);
      ZCLSETTableDestroy(self.hTable);
      self.hTable = 0;
      return status;
    }
  }
  if (value != 0) *reinterpret_cast<ZCLSETTable*>(value) = self.hTable;
  return ZERR_OK;
}

template <class Module>
ZERR destroy(typename Module::Instance& self) {
  std::memset(self.tag, 0, sizeof self.tag);
  const ZERR status = ZCLSETTableDestroy(self.hTable);
  self.hTable = 0;
  if constexpr (requires { Module::destroyed(self); }) {
    const ZERR after = Module::destroyed(self);
    return status != ZERR_OK ? status : after;
  }
  return status;
}

template <class Module>
DWORD mapped_id(DWORD id) {
  if constexpr (requires { Module::own_id(id); }) {
    return Module::own_id(id);
  } else {
    return id;
  }
}

template <class Module>
ZERR get(typename Module::Instance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  if constexpr (requires { Module::get(self, id, index, value, size); }) {
    return Module::get(self, id, index, value, size);
  } else {
    return ZPM_DefProcessProc(&self, ZPM_MSG_GET, mapped_id<Module>(id), index, value, size);
  }
}

template <class Module>
ZERR set(typename Module::Instance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  if constexpr (requires { Module::set(self, id, index, value, size); }) {
    return Module::set(self, id, index, value, size);
  }
  const DWORD own = mapped_id<Module>(id);
  const ZERR status = ZPM_DefProcessProc(&self, ZPM_MSG_SET, own, index, value, size);
  if constexpr (requires { Module::after_set(self, own, value); }) {
    if (status == ZERR_OK) return Module::after_set(self, own, value);
  }
  return status;
}

template <class Module>
ZERR command(typename Module::Instance& self, DWORD number, LONG index, DWORD_PTR value, DWORD size) {
  if constexpr (requires { Module::command(self, number, index, value, size); }) {
    return Module::command(self, number, index, value, size);
  } else {
    return standard_command<Module>(self, number, index, value, size);
  }
}

template <class Module>
ZERR other(typename Module::Instance& self, DWORD message, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  if constexpr (requires { Module::message(self, message, id, index, value, size); }) {
    return Module::message(self, message, id, index, value, size);
  } else {
    return ZPM_DefProcessProc(&self, message, id, index, value, size);
  }
}

}  // namespace entry_detail

// The whole of a module's ZPM_ProcessProc.
template <class Module>
ZERR process_proc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  using Instance = typename Module::Instance;
  if (message == ZPM_MSG_PRIVATE_SIZE) {
    if (value == 0) return ZERR_NULL;
    if (size != sizeof(DWORD)) return ZERR_PARAM_SIZE;
    *reinterpret_cast<DWORD*>(value) = sizeof(Instance);
    return ZERR_OK;
  }
  if (message == ZPM_MSG_CREATE) return entry_detail::create<Module>(instance, value);
  Instance* self = live_instance<Module>(instance);
  if (self == nullptr) return ZERR_BAD_HANDLE;
  switch (message) {
    case ZPM_MSG_DESTROY:
      return entry_detail::destroy<Module>(*self);
    case ZPM_MSG_GET:
      return entry_detail::get<Module>(*self, id, index, value, size);
    case ZPM_MSG_SET:
      return entry_detail::set<Module>(*self, id, index, value, size);
    case ZPM_MSG_COMMAND:
      return entry_detail::command<Module>(*self, id, index, value, size);
    default:
      return entry_detail::other<Module>(*self, message, id, index, value, size);
  }
}

}  // namespace zpm

// The exported entry of the module described by `Module`.
#define ZPM_MODULE_ENTRY(Module)                                                                         \
  ZEXPORT ZERR WINAPI ZPM_ProcessProc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value, \
                                      DWORD size) {                                                      \
    return zpm::process_proc<Module>(instance, message, id, index, value, size);                         \
  }
