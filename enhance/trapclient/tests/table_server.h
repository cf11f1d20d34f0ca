#pragma once
// A trap server for the operator programs' tests: it answers every field
// from a table the test fills (a trap it is not given is not configurable),
// records what is written and counts Apply.

#include <map>
#include <string>
#include <utility>

#include "osprey/osprey.h"
#include "win/codepage.h"
#include "windows.h"

namespace trapstest {

// One trap of the table server: fields 1 to 8.
struct TableTrap {
  LONG action = 2;
  LONG threshold = 0;
  std::string name = "Trap";
  LONG capabilities = 0x1F;
  LONG has_threshold = 0;
  LONG configurable = 1;
  std::string resolve = "Resolve it";
};

// A trap server answering from a table; every trap it is not given is not
// configurable. It records what is written and counts Apply.
class TableServer final : public IOspreySetting {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IOspreySetting ? this : nullptr;
    return *out != nullptr ? S_OK : E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP GetSetting(eOsprey_SettingID id, LONG, LONG field, VARIANT* value) override {
    TableTrap trap;
    trap.configurable = 0;
    if (auto it = traps.find(id); it != traps.end()) trap = it->second;
    VariantClear(value);
    if (field == Osprey_SettingField_ErrorName || field == Osprey_SettingField_ErrorResolveMsg) {
      value->vt = VT_BSTR;
      value->bstrVal = SysAllocString(zwin::ansi_to_wide(field == 3 ? trap.name : trap.resolve).c_str());
      return S_OK;
    }
    const LONG fields[] = {0, trap.action, trap.threshold, 0, 0, trap.capabilities, trap.has_threshold, 1,
                           trap.configurable};
    value->vt = VT_UINT;
    value->uintVal = static_cast<UINT>(field >= 1 && field <= 8 ? fields[field] : 0);
    return S_OK;
  }
  STDMETHODIMP SetSetting(eOsprey_SettingID id, VARIANT* value, LONG, LONG field) override {
    written[{id, field}] = value->vt == VT_I2 ? value->iVal : value->lVal;
    return S_OK;
  }
  STDMETHODIMP Apply() override {
    ++applies;
    return S_OK;
  }
  STDMETHODIMP Serialize(LONG) override { return S_OK; }

  ULONG refs = 1;
  std::map<LONG, TableTrap> traps;
  std::map<std::pair<LONG, LONG>, LONG> written;
  int applies = 0;
};

}  // namespace trapstest
