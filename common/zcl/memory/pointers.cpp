// The pointer checks every library entry point uses.

#include "zcl/files.h"

// Asks Windows whether memory can be accessed as the flags require; with no flags set, only null
// fails.
BOOL WINAPI ZCLIsValidDataPtr(const void* pointer, DWORD size, DWORD flags) {
  if (pointer == nullptr) return FALSE;
  if ((flags & ZCL_PTR_READ) && IsBadReadPtr(pointer, size)) return FALSE;
  if ((flags & ZCL_PTR_WRITE) && IsBadWritePtr(const_cast<void*>(pointer), size)) return FALSE;
  // For strings, size is an upper limit: the test ends at the terminator.
  if ((flags & ZCL_PTR_STRING) && IsBadStringPtrA(static_cast<LPCSTR>(pointer), size)) return FALSE;
  return TRUE;
}

BOOL WINAPI ZCLIsValidCodePtr(const void* pointer) {
  if (pointer == nullptr) return FALSE;
  return IsBadCodePtr(reinterpret_cast<FARPROC>(const_cast<void*>(pointer))) ? FALSE : TRUE;
}
