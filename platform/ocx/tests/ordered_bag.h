/*
 * Stores each written name with its own copy of the value, so a test can check the order of a
 * save, alter an item or load the items back. Read uses the first match, and the destructor frees
 * the copies.
 */
#pragma once
// A property bag for the control framework's and the controls' tests: names
// and values in the order written.
#include <string>
#include <utility>
#include <vector>

#include "win/codepage.h"
#include "win/ocx.h"
#include "windows.h"

class OrderedBag final : public IPropertyBag {
 public:
  ~OrderedBag() {
    for (auto& [n, v] : items) VariantClear(&v);
  }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IPropertyBag) {
      *out = static_cast<IPropertyBag*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed answers, because the bag lives on a test's stack and must not be deleted by a Release.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
    for (auto& [n, v] : items) {
      if (n == name) {
        const VARTYPE wanted = value->vt;
        // The caller's vt names the type it wants: "34" read as VT_I4 gives 34, while VT_EMPTY
        // takes the value as stored.
        if (wanted == VT_EMPTY) return VariantCopy(value, &v);
        return VariantChangeType(value, &v, 0, wanted);
      }
    }
    return E_INVALIDARG;
  }
  STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override {
    VARIANT copy;
    VariantInit(&copy);
    VariantCopy(&copy, value);
    items.emplace_back(name, copy);
    return S_OK;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& [n, v] : items) out.push_back(zwin::wide_to_ansi(n));
    return out;
  }
  std::vector<std::pair<std::u16string, VARIANT>> items;
};
