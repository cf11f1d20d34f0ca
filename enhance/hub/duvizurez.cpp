// The hub's life: building the settings and traps, the plug-ins, profile
// loading and saving, and the end.

#include "duvizurez.h"

#include <cstdint>

namespace ospreyhub {

CDuvizurEZ::CDuvizurEZ() : Dispatchable(library(), hub_interface()) { ++g_objects; }

// The plug-ins hold the hub until its Terminate: what is left here was
// never terminated, and is only let go.
CDuvizurEZ::~CDuvizurEZ() {
  for (IOspreyAll* p : {viewer, tabDialog, autoResolve}) {
    if (p != nullptr) p->Release();
  }
  drop_current_image();
  --g_objects;
}

STDMETHODIMP CDuvizurEZ::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IOspreyAll) {
    *out = static_cast<IOspreyAll*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CDuvizurEZ::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP CDuvizurEZ::OnUpdate(LONG) {
  ZERR status = settings.ApplyAll(0);
  if (status == ZERR_OK) status = traps.ApplyAll(0);
  return fold(status);
}

STDMETHODIMP CDuvizurEZ::UpdateAll() {
  MessageBoxA(0, "DuvizurEZ::UpdateAll", "DEBUG", MB_OK);
  return S_OK;
}

STDMETHODIMP CDuvizurEZ::Attach(IDispatch*) { return S_OK; }
STDMETHODIMP CDuvizurEZ::Detach(IDispatch*) { return S_OK; }

STDMETHODIMP CDuvizurEZ::Serialize(SHORT bRead) {
  const bool read = (static_cast<WORD>(bRead)) != 0;
  ZERR status = settings.Serialize(read);
  if (status == ZERR_OK && read) status = settings.ApplyAll(0);
  return fold(status);
}

// The scheduler's handle comes in the place of the dispatch pointer.
STDMETHODIMP CDuvizurEZ::Initialize(IDispatch* pGenerator) {
  if (pluginsReady) return fold(traps.Reload());
  const auto handle = static_cast<DWORD>(reinterpret_cast<uintptr_t>(pGenerator));
  zpm = handle;
  settingsReady = handle;
  ZERR status = settings.Build(handle);
  if (status == ZERR_OK) status = traps.Build(handle, false);
  if (HRESULT hr = create_plugins(); FAILED(hr)) return hr;
  pluginsReady = 1;
  return fold(status);
}

namespace {

HRESULT create_plugin(const char* prog_id, IOspreyAll** out) {
  if (*out != nullptr) return S_OK;
  CLSID clsid{};
  const std::u16string name = zwin::ansi_to_wide(prog_id);
  if (HRESULT hr = CLSIDFromProgID(name.c_str(), &clsid); FAILED(hr)) return hr;
  return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IOspreyAll,
                          reinterpret_cast<void**>(out));
}

}  // namespace

// Viewer, tab dialog, auto-resolve: created in that order, then each given
// the hub in the same order.
HRESULT CDuvizurEZ::create_plugins() {
  IOspreyAll** const plugins[] = {&viewer, &tabDialog, &autoResolve};
  const char* const names[] = {kOspreyViewerProgId, kOspreyTabDlgProgId, kOspreyAutoResolveProgId};
  for (size_t i = 0; i < 3; ++i) {
    if (HRESULT hr = create_plugin(names[i], plugins[i]); FAILED(hr)) return hr;
  }
  for (IOspreyAll** p : plugins) {
    if (HRESULT hr = (*p)->Initialize(static_cast<IDispatch*>(this)); FAILED(hr)) return hr;
  }
  return S_OK;
}

STDMETHODIMP CDuvizurEZ::Terminate() {
  for (IOspreyAll** p : {&viewer, &tabDialog, &autoResolve}) {
    if (*p == nullptr) continue;
    (*p)->Terminate();
    (*p)->Release();
    *p = nullptr;
  }
  // The plug-ins are gone: a later Initialize makes them again.
  pluginsReady = 0;
  return S_OK;
}

}  // namespace ospreyhub
