#pragma once
// The entries of the scanning API and of the dialog library that the
// control base calls, in one table, so that a test can put a recorder in
// front of them. The table belongs to the control library that holds the
// base (each library has its own copy).

#include "windows.h"
#include "zerr.h"

struct ZivraOcxServices {
  ZERR(WINAPI* get)(HANDLE handle, DWORD id, LONG selector, DWORD size, void* buffer);      // ZRQ_Get
  ZERR(WINAPI* set)(HANDLE handle, DWORD id, LONG selector, DWORD size, DWORD_PTR value);  // ZRQ_Set
  ZERR(WINAPI* log_msg)(LPCSTR text);                                                     // ZRQLogMsg
  ZERR(WINAPI* log_err)(LPCSTR text, ZERR value);                                         // ZRQLogErr
  // ZDPresentDialog; by default bound from "ZVDLG310.dll" at its first call,
  // so a control loads without that library: a library that cannot be
  // loaded answers -31738, one without the entry -31740.
  ZERR(WINAPI* present_dialog)(HWND parent, HANDLE handle, LONG number, LPARAM argument, LPCSTR title,
                               LPCSTR version, LPCSTR product, DWORD units);

  // The session's settings and the device of a control that owns a
  // scanning-API session.
  ZERR(WINAPI* get_setting)(HANDLE handle, DWORD id, void* buffer, DWORD size);     // ZVGetSetting
  ZERR(WINAPI* set_setting)(HANDLE handle, DWORD id, DWORD_PTR value, DWORD size);  // ZVSetSetting
  ZERR(WINAPI* get_cap)(HANDLE handle, DWORD id, void* buffer, DWORD size);         // ZVGetCap
  ZERR(WINAPI* board_open)(HANDLE session);                                          // ZVBoardOpen
  ZERR(WINAPI* board_close)(HANDLE session);                                         // ZVBoardClose
  ZERR(WINAPI* scanner_open)(HANDLE session);                                        // ZVScannerOpen
  ZERR(WINAPI* disk_open)(HANDLE session);                                           // ZVDiskOpen
  ZERR(WINAPI* tasks_open)(HANDLE session);                                          // ZVTasksOpen
  ZERR(WINAPI* task_set_default_links)(HANDLE session, BOOL disk, BOOL scaled);      // ZVTaskSetDefaultLinks
  ZERR(WINAPI* scanner_set_settings)(HANDLE session, ZERR* paper);                   // ZVScannerSetSettings
  ZERR(WINAPI* scanner_get_settings)(HANDLE session, ZERR* paper);                   // ZVScannerGetSettings
  ZERR(WINAPI* special)(HANDLE session);                                             // ZVSpecial

  // Binds present_dialog's library as its first call does, presenting
  // nothing: 0, or the status that call would answer (-31738, -31740). A
  // caller that must not start what only a dialog can finish asks first.
  ZERR(WINAPI* bind_dialogs)();
};

namespace zctl {

// The library's table; its entries may be replaced (and put back from
// DefaultServices).
ZivraOcxServices& Services();
const ZivraOcxServices& DefaultServices();

}  // namespace zctl
