#pragma once
// The display handle's record and its leg of ZRQ_Get and ZRQ_Set.

#include "ipl/context.h"
#include "win/types.h"
#include "zerr.h"

namespace zrq::display {

inline constexpr char kTag[4] = {'C', 'P', 'S', 'D'};

// The handle's block, zero-filled when made; its settings are fields.
struct ZVDisplayHandle {
  char tag[4];
  BOOL bEnabled;
  BOOL bFastScale;
  BOOL bClearBackground;
  LONG iplOpen;  // 1 while the handle holds a use of the image library
  HIPLSETTINGS settings;
};

// The record of a live display handle, else null.
ZVDisplayHandle* resolve(HANDLE handle);

// Settings of the handle (ZRQ_Get / ZRQ_Set). -16 for a bad handle.
ZERR get(HANDLE handle, DWORD id, LONG index, DWORD size, void* out);
ZERR set(HANDLE handle, DWORD id, LONG index, DWORD size, DWORD_PTR value);

// The table shared by every display handle: one use taken or given back;
// 0 while no handle is open (tests).
ZERR acquire_table(HANDLE* table);
ZERR release_table(void* handle);
HANDLE shared_table();

}  // namespace zrq::display
