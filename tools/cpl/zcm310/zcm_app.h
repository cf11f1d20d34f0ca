#pragma once
// The applet library's application object: the reboot flag, the board
// access library and its three entries bound by name.

#include <string>

#include "cpl_applet.h"
#include "engine_record.h"

using AcbGetCFGRecordProc = DWORD(WINAPI*)(DWORD index, LPSTR engine, AcbGspDefinition* record);
using AcbGetCfgStringProc = DWORD(WINAPI*)(DWORD index, LPSTR text);
using AcbPutCfgStringProc = DWORD(WINAPI*)(DWORD index, LPCSTR text);

class CZcmApplet : public CCplApplet {
 public:
  LONG OnDblclk(HWND window, UINT applet, LONG_PTR data) override;
  LONG OnInit() override;
  LONG OnNewInquire(UINT applet, NEWCPLINFOA* info) override;
};

class CZcmApp {
 public:
  CZcmApp() = default;
  ~CZcmApp();
  // Binds the board access library and checks the driver service; false
  // (after the error box) when the library or an entry is missing.
  bool InitInstance();

  // Calls through the bound entries; 0x40001001 while an entry is unbound.
  DWORD GetCFGRecord(DWORD index, LPSTR engine, AcbGspDefinition* record) const;
  DWORD GetCfgString(DWORD index, LPSTR text) const;
  DWORD PutCfgString(DWORD index, LPCSTR text) const;

  BOOL m_bReboot = FALSE;
  HMODULE m_hAcb = 0;
  AcbGetCFGRecordProc m_pGetCFGRecord = nullptr;
  AcbGetCfgStringProc m_pGetCfgString = nullptr;
  AcbPutCfgStringProc m_pPutCfgString = nullptr;
  CZcmApplet m_applet;
};

extern CZcmApp theApp;

// The library's instance (its resources).
HINSTANCE ZcmInstance();
// A string of the library's table ("" when missing).
std::string ZcmString(UINT id);
