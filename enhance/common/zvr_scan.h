#pragma once
// The base of the hub's two implementation objects (settings and traps): the
// scheduler handle their values reach the modules through, and the switch
// that keeps them off the modules (the trap server has no scheduler).

#include "windows.h"
#include "zerr.h"
#include "zpm310.h"

class ZvrScan {
 public:
  ZvrScan() = default;
  ZvrScan(const ZvrScan&) = delete;
  ZvrScan& operator=(const ZvrScan&) = delete;
  virtual ~ZvrScan() = default;

  // Every value (id 0) or one value written to, or read from, its module.
  virtual ZERR ApplyAll(DWORD id) = 0;
  virtual ZERR RefreshAll(DWORD id) = 0;

  // A module setting read (message 0x100B, argument 0, 4 bytes).
  ZERR ReadSetting(DWORD id, DWORD* value);
  // Its capability (message 0x100B with argument -1).
  ZERR ReadCapability(DWORD id, DWORD* value);
  // A text setting read into `buffer` of `size` bytes.
  ZERR ReadText(DWORD id, char* buffer, DWORD size);
  // A write (message 0x100C) of `size` bytes with the given argument.
  ZERR WriteSetting(DWORD id, DWORD value, LONG argument = 0, DWORD size = 4);

  ZPMHandle zpm = 0;
  BOOL offline = 0;  // every module read and write answers 0 without a call
};
