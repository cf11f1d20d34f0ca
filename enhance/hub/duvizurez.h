#pragma once
// CDuvizurEZ: the enhancement hub. It owns the enhancement settings and the
// trap table, writes them to the board through the scheduler, runs the
// rescan pass on the page the board holds, and shows the correction,
// resolution and viewer plug-ins, carrying out the operator's choice.
// Every internal status comes back folded (0x20000 | low word); only
// failures of COM calls to the plug-ins come back as they are.

#include <atomic>

#include "filterhub.h"
#include "osprey/osprey.h"
#include "setting_map.h"
#include "trap_map.h"
#include "win/com/typeinfo.h"

namespace ospreyhub {

extern std::atomic<long> g_objects;
extern std::atomic<long> g_locks;
const zwin::com::LibraryDescription& library();
const zwin::com::TypeDescription& hub_interface();

// A status as the hub's callers see it: 0, or 0x20000 | the low word
// (the trap id of that status).
constexpr HRESULT fold(ZERR status) {
  return status == 0 ? 0 : static_cast<HRESULT>(0x20000u | (static_cast<DWORD>(status) & 0xFFFFu));
}

class CDuvizurEZ final : public zwin::com::Dispatchable<CDuvizurEZ, IOspreyAll> {
 public:
  CDuvizurEZ();
  ~CDuvizurEZ();

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP OnUpdate(LONG lHint) override;
  STDMETHODIMP UpdateAll() override;
  STDMETHODIMP Attach(IDispatch* pHandler) override;
  STDMETHODIMP Detach(IDispatch* pHandler) override;
  STDMETHODIMP GetSetting(eOsprey_SettingID dwIdent, LONG dwIndex, LONG dwField, VARIANT* result) override;
  STDMETHODIMP SetSetting(eOsprey_SettingID dwIdent, VARIANT* vValue, LONG dwIndex, LONG dwField) override;
  STDMETHODIMP Apply() override;
  STDMETHODIMP Serialize(SHORT bRead) override;
  STDMETHODIMP Initialize(IDispatch* pGenerator) override;
  STDMETHODIMP Show(eOsprey_ShowMode mode, LONG hwnd, VARIANT vHint) override;
  STDMETHODIMP Terminate() override;

 private:
  struct Plugin;
  HRESULT create_plugins();
  ZERR get_value(DWORD id, LONG index, LONG field, VARIANT* out);
  ZERR set_value(DWORD id, VARIANT* value, LONG field);
  ZERR set_long(DWORD id, LONG value) { return settings.SetLong(id, 0, value); }
  LONG get_long(DWORD id, ZERR* status);
  ZERR board_read(DWORD id, DWORD* value) { return settings.Impl().ReadSetting(id, value); }
  ZERR board_write(DWORD id, DWORD value, DWORD size = 4) { return settings.Impl().WriteSetting(id, value, 0, size); }

  // Show's parts.
  HRESULT run_action(LONG action, VARIANT& hint, ZERR& status);
  ZERR handle_return_code();
  ZERR carry_out(LONG code, LONG second_type, bool duplex_front);
  ZERR restore_backups();
  ZERR free_scheduler_image(bool clear);
  ZERR reset_rotation();

  // The rescan pass and its pieces.
  ZERR rescan(LONG type);
  ZERR rescan_steps(LONG type, LONG remembered[2], WORD zoom[2]);
  void rescan_cleanup(const LONG remembered[2], const WORD zoom[2]);
  ZERR run_page();
  void drop_current_image();

  std::atomic<ULONG> refs_{1};

 public:
  // In the order the hub keeps them.
  BYTE interventionRunning = 0;
  IOspreyAll* viewer = nullptr;
  IOspreyAll* tabDialog = nullptr;
  IOspreyAll* autoResolve = nullptr;
  BOOL pluginsReady = 0;
  BOOL errorPresent = 0;
  ZPMHandle zpm = 0;
  COspreySettingMap settings;
  DWORD settingsReady = 0;
  ZOspreyTrapMap traps;
  ImageDesc currentImage = 0;
};

}  // namespace ospreyhub
