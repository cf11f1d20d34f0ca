/*
 * Stands in for the settings hub so that tests can feed values to the dialog code and compare what
 * it sends back. A test fills the public tables first, the code under test reads them through
 * GetSetting, and its writes pile up in order until the test clears them. The two directions are
 * not joined: a written setting does not change what a later read returns, and Serialize loads
 * nothing into the tables.
 */
#pragma once
// A hub for the correction dialog's tests: it answers GetSetting from a
// table (a missing entry reads as 0, a listed failure fails), records every
// SetSetting with its type and value, counts Apply and Serialize, and can
// run a step while its Apply runs (the real hub calls OnUpdate back then).

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "osprey/osprey.h"
#include "win/com/automation.h"
#include "windows.h"

namespace tabdlgtest {

// The type is part of the comparison, so 50 sent as VT_I2 does not equal 50 sent as VT_I4. Of
// value and text only the one that fits the type is filled; the other stays 0 or empty.
struct Written {
  LONG id;
  VARTYPE vt;
  LONG value;        // integer types and Booleans
  std::string text;  // strings
  bool operator==(const Written&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Written& w) {
  return out << "(0x" << std::hex << w.id << std::dec << ", vt " << w.vt << ", " << w.value << ", \"" << w.text
             << "\")";
}

class RecordingHub final : public IOspreyAll {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IOspreyAll ? this : nullptr;
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  // Reaching 0 deletes nothing: the hub's lifetime belongs to whoever created it, and the count is
  // only kept.
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP GetTypeInfoCount(UINT* c) override { return *c = 0, S_OK; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP OnUpdate(LONG) override { return S_OK; }
  STDMETHODIMP UpdateAll() override { return S_OK; }
  STDMETHODIMP Attach(IDispatch*) override { return S_OK; }
  STDMETHODIMP Detach(IDispatch*) override { return S_OK; }
  STDMETHODIMP GetSetting(eOsprey_SettingID id, LONG index, LONG field, VARIANT* result) override {
    VariantInit(result);
    // A failure is listed by id alone and so hits every index and field of that setting. The
    // result has been initialized by then, so the caller is left with an empty VARIANT.
    if (failing.count(id) != 0) return failing[id];
    // The top byte of the id chooses the type: an id such as 0x01000002 gives 1 here and is
    // answered with a string, other ids with a VT_I4. With three profiles, index 3 reads as an
    // empty string.
    if ((id >> 24) == 1) {
      std::string text;
      if (id == Osprey_SettingID_ConfigAllNames) {
        text = index < static_cast<LONG>(profiles.size()) ? profiles[index] : "";
      } else if (auto it = texts.find(id); it != texts.end()) {
        text = it->second;
      }
      result->vt = VT_BSTR;
      result->bstrVal = zwin::com::bstr_from_ansi(text);
      return S_OK;
    }
    result->vt = VT_I4;
    // The field belongs to the key, so a setting's value and its capability are two separate
    // entries under one id.
    auto it = values.find({id, field});
    result->lVal = it != values.end() ? it->second : 0;
    return S_OK;
  }
  STDMETHODIMP SetSetting(eOsprey_SettingID id, VARIANT* value, LONG, LONG) override {
    Written w{id, value->vt, 0, ""};
    if (value->vt == VT_BSTR) {
      w.text = zwin::com::ansi_from_bstr(value->bstrVal);
    } else if (value->vt == VT_I2) {
      w.value = value->iVal;
    } else if (value->vt == VT_BOOL) {
      w.value = value->boolVal;
    } else {
      w.value = value->lVal;
    }
    written.push_back(w);
    return S_OK;
  }
  STDMETHODIMP Apply() override {
    ++applies;
    // The count is raised before the step runs, so a nested Apply would show as 2.
    if (during_apply) during_apply();
    return S_OK;
  }
  STDMETHODIMP Serialize(SHORT read) override {
    serialized.push_back(read);
    return S_OK;
  }
  STDMETHODIMP Initialize(IDispatch*) override { return S_OK; }
  STDMETHODIMP Show(eOsprey_ShowMode, LONG, VARIANT) override { return S_OK; }
  STDMETHODIMP Terminate() override { return S_OK; }

  void set(LONG id, LONG value, LONG field = 0) { values[{id, field}] = value; }
  LONG get(LONG id, LONG field = 0) const {
    auto it = values.find({id, field});
    return it != values.end() ? it->second : 0;
  }
  // The writes of one setting.
  std::vector<Written> writes_of(LONG id) const {
    std::vector<Written> out;
    for (const Written& w : written) {
      if (w.id == id) out.push_back(w);
    }
    return out;
  }

  ULONG refs = 1;
  std::map<std::pair<LONG, LONG>, LONG> values;  // (id, field) -> value
  std::map<LONG, std::string> texts;
  std::vector<std::string> profiles;
  std::map<LONG, HRESULT> failing;
  std::vector<Written> written;
  std::vector<SHORT> serialized;
  int applies = 0;
  std::function<void()> during_apply;
};

}  // namespace tabdlgtest
