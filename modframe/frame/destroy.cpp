// Destroying an instance.

#include <cstring>

#include "frame/header.h"
#include "frame/lifecycle.h"

namespace zpm {

ZERR take_down(FrameHeader* header) {
  ZERR result = ZERR_OK;
  auto keep_first = [&result](ZERR status) {
    if (result == ZERR_OK) result = status;
  };
  if (header->entry != nullptr) {
    keep_first(header->entry(private_of(header), ZPM_MSG_DESTROY, 0, 0, 0, 0));
  }
  // A module that left its own table behind would leave it naming texts of
  // a library about to go.
  if (header->privateTable != 0) {
    ZCLSETTableDestroy(header->privateTable);  // may be gone already: a stale token is harmless
    header->privateTable = 0;
  }
  unregister_instance(header);
  if (header->hProcessDll != 0) FreeLibrary(header->hProcessDll);
  header->hProcessDll = 0;
  header->entry = nullptr;
  if (header->hAttributeStore != 0) {
    ZAS_Release(header->hAttributeStore);
    header->hAttributeStore = 0;
  }
  if (header->frameTable != 0) {
    keep_first(ZCLSETTableDestroy(header->frameTable));
    header->frameTable = 0;
  }
  if (header->self != 0) zwin_handle_unregister(header->self, ZWIN_KIND_ZPMHANDLE);
  std::memset(header->tag, 0, sizeof header->tag);
  ZCLFree(header);
  return result;
}

}  // namespace zpm

ZERR WINAPI ZPM_ProcessDestroy(ZPMHandle handle) {
  zpm::FrameHeader* header = zpm::resolve(handle);
  if (header == nullptr) return ZERR_BAD_HANDLE;
  return zpm::take_down(header);
}
