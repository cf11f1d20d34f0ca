// A client of the viewer program for the suite that kills it: makes the
// viewer in its program, hands it a hub of its own and shows it, writes
// "ready" on its output and then serves calls until its end.

#include <cstdio>

#include "osprey/osprey.h"
#include "viewer_types.h"
#include "windows.h"

namespace {

// A hub that answers every call and has no settings.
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
  // Never deletes: the hub lives on main's stack, and the count starts at 1 for main itself.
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
  // Every setting reads as the VT_I4 number 0, whatever the id, index or field. VariantInit
  // overwrites the VARIANT without freeing what it held, so it is treated as pure output.
  STDMETHODIMP GetSetting(eOsprey_SettingID, LONG, LONG, VARIANT* result) override {
    if (result != nullptr) {
      VariantInit(result);
      result->vt = VT_I4;
      result->lVal = 0;
    }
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
  IOspreyAll* viewer = nullptr;
  // CLSCTX_LOCAL_SERVER alone asks for the viewer in a process of its own, which is what the
  // killing test needs to watch.
  HRESULT hr = CoCreateInstance(osprey::CLSID_clsOspreyViewer, nullptr, CLSCTX_LOCAL_SERVER, IID_IOspreyAll,
                                reinterpret_cast<void**>(&viewer));
  if (FAILED(hr)) {
    std::fprintf(stderr, "viewer client: the viewer could not be made (0x%08X)\n", static_cast<unsigned>(hr));
    return 1;
  }
  VARIANT none;
  VariantInit(&none);
  // Initialize hands over the hub before Show is called. The first failure skips the rest and
  // leaves its code in hr for the message.
  if (FAILED(hr = viewer->Initialize(&hub)) || FAILED(hr = viewer->Show(Osprey_ShowMode_Normal, 0, none))) {
    std::fprintf(stderr, "viewer client: the viewer refused (0x%08X)\n", static_cast<unsigned>(hr));
    return 1;
  }
  std::printf("ready\n");
  // Standard output is a pipe under the test and therefore buffered; without the flush "ready"
  // would stay here while the test waits for it.
  std::fflush(stdout);
  // CoInitialize made this a single-threaded apartment, so the viewer's calls to the hub arrive as
  // window messages and are answered only while this loop runs. It ends on WM_QUIT, where
  // GetMessageA returns 0, or on an error, where it returns -1.
  MSG msg;
  while (GetMessageA(&msg, 0, 0, 0) > 0) DispatchMessageA(&msg);
  // Terminate comes while the hub and COM are still there, so the viewer can let go of the hub
  // before its own reference is released. None of this runs when the process is killed.
  viewer->Terminate();
  viewer->Release();
  CoUninitialize();
  return 0;
}
