#pragma once
// The IOspreyAll members a plug-in of the hub has nothing to do in: the hub
// calls them on every plug-in alike and each answers S_OK. A plug-in derives
// from this instead of IOspreyAll and writes the members it serves.

#include "osprey/osprey.h"

namespace osprey {

class OspreyPluginBase : public IOspreyAll {
 public:
  STDMETHODIMP UpdateAll() override { return S_OK; }
  STDMETHODIMP Attach(IDispatch*) override { return S_OK; }
  STDMETHODIMP Detach(IDispatch*) override { return S_OK; }
  STDMETHODIMP SetSetting(eOsprey_SettingID, VARIANT*, LONG, LONG) override { return S_OK; }
  STDMETHODIMP Apply() override { return S_OK; }
  STDMETHODIMP Serialize(SHORT) override { return S_OK; }

 protected:
  ~OspreyPluginBase() = default;
};

}  // namespace osprey
