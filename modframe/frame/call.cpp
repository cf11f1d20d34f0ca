// Reaching an instance: validating its handle and sending it a message.

#include "frame/header.h"

ZERR WINAPI ZPM_ValidateHandle(ZPMHandle handle) { return zpm::resolve(handle) != nullptr ? ZERR_OK : ZERR_BAD_HANDLE; }

ZERR WINAPI ZPM_CallProcessProc(ZPMHandle handle, DWORD message, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  zpm::FrameHeader* header = zpm::resolve(handle);
  if (header == nullptr || header->entry == nullptr) return ZERR_BAD_HANDLE;
  return header->entry(zpm::private_of(header), message, id, index, value, size);
}
