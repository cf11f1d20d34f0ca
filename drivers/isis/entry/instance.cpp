// Instance blocks made and ended.

#include "entry_point.h"
#include "instance.h"

#include <cstring>
#include <new>

#include "win/memory.h"
#include "zcl/files.h"


namespace zvrscan {

namespace {

// Creates, resolves and ends driver instances, each a locked memory block plus a ZvrScan object.
// Neither is handed out as a pointer: both are registered in the handle table, and the host keeps
// only the block's token. create_instance fills the block that resolve_block, block_driver and
// own_link later read, and destroy_instance withdraws the tokens before the memory goes.
constexpr size_t kProcAt = 0;
constexpr size_t kSpareAt = 4;
constexpr size_t kSelfAt = 8;
constexpr size_t kUserAt = 12;
constexpr size_t kSizeAt = 16;
// The size field takes two bytes, 16 and 17, which puts this one off a four-byte boundary; field
// and set_field therefore copy bytes instead of casting.
constexpr size_t kDriverAt = 18;

DWORD field(const BYTE* block, size_t at) {
  DWORD value = 0;
  std::memcpy(&value, block + at, sizeof value);
  return value;
}
void set_field(BYTE* block, size_t at, DWORD value) { std::memcpy(block + at, &value, sizeof value); }

// A pointer-sized value kept in 32 bits as a token (0 stays 0).
DWORD keep_pointer(DWORD_PTR value) {
  return value == 0 ? 0 : zwin_handle_register(ZWIN_KIND_POINTER, reinterpret_cast<void*>(value));
}
DWORD_PTR kept_pointer(DWORD token) {
  return token == 0 ? 0 : reinterpret_cast<DWORD_PTR>(zwin_handle_resolve(token, ZWIN_KIND_POINTER));
}

void free_block(HGLOBAL memory) {
  GlobalUnlock(memory);
  GlobalFree(memory);
}

}  // namespace

BYTE* resolve_block(DWORD_PTR instance) {
  // The range check comes before the cast to 32 bits; without it 0x100000005 would be cut to 5 and
  // could reach another instance.
  if (instance == 0 || instance > 0xFFFFFFFFu) return nullptr;
  return static_cast<BYTE*>(zwin_handle_resolve(static_cast<HANDLE>(instance), ZWIN_KIND_ISIS_INSTANCE));
}

ZvrScan* block_driver(const BYTE* block) {
  if (block == nullptr) return nullptr;
  const DWORD token = field(block, kDriverAt);
  return token == 0 ? nullptr : static_cast<ZvrScan*>(zwin_handle_resolve(token, ZWIN_KIND_ISIS_DRIVER));
}

PixLink own_link(const BYTE* block) {
  return PixLink{pix_entry, field(block, kSpareAt), field(block, kSelfAt), kept_pointer(field(block, kUserAt))};
}

LONG create_instance(PixLink* hostLink) {
  if (hostLink == nullptr || !ZCLIsValidDataPtr(hostLink, sizeof *hostLink, ZCL_PTR_READ | ZCL_PTR_WRITE)) {
    return PIX_ERR_BAD_PARAM;
  }
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, kBlockSize);
  auto* block = memory != 0 ? static_cast<BYTE*>(GlobalLock(memory)) : nullptr;
  if (block == nullptr) {
    if (memory != 0) GlobalFree(memory);
    return PIX_ERR_NO_MEMORY;
  }
  std::memset(block, 0, kBlockSize);
  std::memcpy(block + kSizeAt, &kBlockSize, sizeof kBlockSize);
  // The driver object keeps the memory handle, and destroy_instance gets it back from there to
  // free the block.
  auto* driver = new (std::nothrow) ZvrScan(memory);
  const DWORD driverToken = driver != nullptr ? zwin_handle_register(ZWIN_KIND_ISIS_DRIVER, driver) : 0;
  const DWORD self = driverToken != 0 ? zwin_handle_register(ZWIN_KIND_ISIS_INSTANCE, block) : 0;
  // One test covers three failures, since self stays 0 when the object or its token is missing.
  // The host's link is still unchanged here.
  if (self == 0) {
    if (driverToken != 0) zwin_handle_unregister(driverToken, ZWIN_KIND_ISIS_DRIVER);
    delete driver;
    free_block(memory);
    return PIX_ERR_NO_MEMORY;
  }
  set_field(block, kDriverAt, driverToken);
  set_field(block, kSelfAt, self);
  const PixProc proc = hostLink->proc != nullptr ? hostLink->proc : pix_entry;
  set_field(block, kProcAt, keep_pointer(reinterpret_cast<DWORD_PTR>(proc)));
  set_field(block, kUserAt, keep_pointer(hostLink->user));
  hostLink->instance = self;
  return 0;
}

void destroy_instance(DWORD_PTR instance) {
  BYTE* block = resolve_block(instance);
  if (block == nullptr) return;
  // The instance token goes first, so a message arriving while the driver object is being deleted
  // no longer resolves, and a second call for the same instance does nothing.
  zwin_handle_unregister(static_cast<HANDLE>(instance), ZWIN_KIND_ISIS_INSTANCE);
  const DWORD driverToken = field(block, kDriverAt);
  HGLOBAL memory = 0;
  if (auto* driver = static_cast<ZvrScan*>(zwin_handle_unregister(driverToken, ZWIN_KIND_ISIS_DRIVER))) {
    memory = driver->block();
    delete driver;
  }
  set_field(block, kDriverAt, 0);
  for (size_t at : {kProcAt, kUserAt}) {
    if (const DWORD token = field(block, at)) zwin_handle_unregister(token, ZWIN_KIND_POINTER);
  }
  // Freed last, because the remaining tokens are read from the block.
  if (memory != 0) free_block(memory);
}

}  // namespace zvrscan
