#pragma once
// CRazoDod: the trap table for programs without a scanner connection. Its
// trap map never reaches a module (no scheduler, offline); statuses come
// back as the engine's ZERR, unfolded.

#include <atomic>

#include "osprey/osprey.h"
#include "trap_map.h"

namespace razodod {

// Objects alive and locks held in the library, for DllCanUnloadNow.
extern std::atomic<long> g_objects;
extern std::atomic<long> g_locks;

class CRazoDod final : public IOspreySetting {
 public:
  // Builds the trap map, loads "Default traps" over it and saves it back.
  CRazoDod();
  ~CRazoDod();

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP GetSetting(eOsprey_SettingID dwIdent, LONG dwIndex, LONG dwField, VARIANT* vValue) override;
  STDMETHODIMP SetSetting(eOsprey_SettingID dwIdent, VARIANT* vValue, LONG dwIndex, LONG dwField) override;
  STDMETHODIMP Apply() override;
  STDMETHODIMP Serialize(LONG bRead) override;

 private:
  std::atomic<ULONG> refs_{1};
  ZOspreyTrapMap traps_;
};

}  // namespace razodod
