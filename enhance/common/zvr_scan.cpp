/*
 * Turns each read or write into one ZPM_CallProcessProc message and returns its status unchanged;
 * offline, reads leave the caller's variable or buffer untouched.
 */
#include "zvr_scan.h"

#include "zpm_messages.h"

namespace {

DWORD_PTR address(void* p) { return reinterpret_cast<DWORD_PTR>(p); }

}  // namespace

ZERR ZvrScan::ReadSetting(DWORD id, DWORD* value) {
  if (offline) return ZERR_OK;
  return ZPM_CallProcessProc(zpm, ZPM_MSG_GET, id, 0, address(value), sizeof *value);
}

ZERR ZvrScan::ReadCapability(DWORD id, DWORD* value) {
  if (offline) return ZERR_OK;
  return ZPM_CallProcessProc(zpm, ZPM_MSG_GET, id, -1, address(value), sizeof *value);
}

ZERR ZvrScan::ReadText(DWORD id, char* buffer, DWORD size) {
  if (offline) return ZERR_OK;
  return ZPM_CallProcessProc(zpm, ZPM_MSG_GET, id, 0, address(buffer), size);
}

ZERR ZvrScan::WriteSetting(DWORD id, DWORD value, LONG argument, DWORD size) {
  if (offline) return ZERR_OK;
  // The value itself travels in the parameter where the reads pass an address.
  return ZPM_CallProcessProc(zpm, ZPM_MSG_SET, id, argument, value, size);
}
