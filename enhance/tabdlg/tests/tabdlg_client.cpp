// A client of the correction dialog's program for the suite that kills it:
// makes the dialog's class in its program, hands it a hub of its own, writes
// "ready" on its output and shows it, serving the dialog's calls while the
// showing lasts.

#include <cstdio>

#include "osprey/osprey.h"
#include "windows.h"

namespace {

// A hub that answers every call and has no settings (every read empty).
class QuietHub final : public IOspreyAll {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IOspreyAll ? this : nullptr;
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override { return --refs_; }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count != nullptr) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  STDMETHODIMP OnUpdate(LONG) override { return S_OK; }
  STDMETHODIMP UpdateAll() override { return S_OK; }
  STDMETHODIMP Attach(IDispatch*) override { return S_OK; }
  STDMETHODIMP Detach(IDispatch*) override { return S_OK; }
  STDMETHODIMP GetSetting(eOsprey_SettingID, LONG, LONG, VARIANT* result) override {
    if (result != nullptr) VariantInit(result);
    return S_OK;
  }
  STDMETHODIMP SetSetting(eOsprey_SettingID, VARIANT*, LONG, LONG) override { return S_OK; }
  STDMETHODIMP Apply() override { return S_OK; }
  STDMETHODIMP Serialize(SHORT) override { return S_OK; }
  STDMETHODIMP Initialize(IDispatch*) override { return S_OK; }
  STDMETHODIMP Show(eOsprey_ShowMode, LONG, VARIANT) override { return S_OK; }
  STDMETHODIMP Terminate() override { return S_OK; }

 private:
  ULONG refs_ = 1;
};

}  // namespace

int main() {
  if (FAILED(CoInitialize(nullptr))) return 1;
  QuietHub hub;
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(u"OspreyTabDlg.clsOspreyTabDlg", &clsid);
  if (FAILED(hr)) {
    std::fprintf(stderr, "dialog client: the class is not registered (0x%08X)\n", static_cast<unsigned>(hr));
    return 1;
  }
  IOspreyAll* dialog = nullptr;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IOspreyAll, reinterpret_cast<void**>(&dialog));
  if (FAILED(hr)) {
    std::fprintf(stderr, "dialog client: the dialog could not be made (0x%08X)\n", static_cast<unsigned>(hr));
    return 1;
  }
  VARIANT none;
  VariantInit(&none);
  if (FAILED(hr = dialog->Initialize(&hub))) {
    std::fprintf(stderr, "dialog client: the dialog refused (0x%08X)\n", static_cast<unsigned>(hr));
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  // Returns when the operator decides, which nobody does here.
  dialog->Show(Osprey_ShowMode_Normal, 0, none);
  dialog->Terminate();
  dialog->Release();
  CoUninitialize();
  return 0;
}
