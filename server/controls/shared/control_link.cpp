/*
 * Checks the class of a COM object and carries a source's events to a handler. connect finds the
 * source's connection point and advises a Sink on it; the source then calls the Sink's Invoke,
 * which runs the handler and hands back its result. Link and source each count references on the
 * Sink, so it can outlive the link. disconnect therefore empties it first, and an event that still
 * arrives gets S_OK.
 */
#include "control_link.h"

#include <atomic>

namespace zsrvctl {

bool is_class(IDispatch* object, REFCLSID clsid) {
  if (object == nullptr) return false;
  IProvideClassInfo* provider = nullptr;
  if (FAILED(object->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&provider))) ||
      provider == nullptr)
    return false;
  ITypeInfo* info = nullptr;
  bool same = false;
  if (SUCCEEDED(provider->GetClassInfo(&info)) && info != nullptr) {
    TYPEATTR* attr = nullptr;
    if (SUCCEEDED(info->GetTypeAttr(&attr)) && attr != nullptr) {
      same = attr->guid == clsid;
      // The attributes belong to info, so they go back before info itself is released.
      info->ReleaseTypeAttr(attr);
    }
    info->Release();
  }
  provider->Release();
  return same;
}

// The sink the source calls; forgotten (not deleted) when the link ends,
// since the source may still hold a reference while it is firing.
class EventLink::Sink final : public IDispatch {
 public:
  explicit Sink(Handler handler) : handler_(std::move(handler)) {}
  void forget() { handler_ = nullptr; }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    // Keep the count in a local: after delete this, refs_ no longer exists to be read.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count != nullptr) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                      UINT*) override {
    if (result != nullptr) VariantInit(result);
    if (!handler_) return S_OK;
    AddRef();  // the handler may end the link
    // Run a copy, because a handler that ends the link makes forget() clear handler_, which would
    // destroy the function while it is still executing.
    const Handler handler = handler_;
    const HRESULT hr = handler(id, params);
    Release();
    return hr;
  }

 private:
  std::atomic<ULONG> refs_{1};
  Handler handler_;
};

bool EventLink::connect(IUnknown* source, REFIID events, Handler handler) {
  disconnect();
  if (source == nullptr) return false;
  IConnectionPointContainer* points = nullptr;
  if (FAILED(source->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points))) ||
      points == nullptr)
    return false;
  IConnectionPoint* point = nullptr;
  const HRESULT found = points->FindConnectionPoint(events, &point);
  points->Release();
  if (FAILED(found) || point == nullptr) return false;
  auto* sink = new Sink(std::move(handler));
  if (FAILED(point->Advise(sink, &cookie_))) {
    // Gives up the reference the Sink was created with (refs_ starts at 1); point_ and sink_ stay
    // null, so connected() remains false.
    sink->Release();
    point->Release();
    return false;
  }
  point_ = point;
  sink_ = sink;
  return true;
}

void EventLink::disconnect() {
  if (sink_ != nullptr) sink_->forget();
  if (point_ != nullptr) {
    point_->Unadvise(cookie_);
    point_->Release();
    point_ = nullptr;
  }
  if (sink_ != nullptr) sink_->Release();
  sink_ = nullptr;
  cookie_ = 0;
}

VARIANT* event_arg(DISPPARAMS* params, UINT position) {
  if (params == nullptr || position >= params->cArgs) return nullptr;
  // With two arguments, position 0 reads rgvarg[1] and position 1 reads rgvarg[0]. The check above
  // also keeps this unsigned subtraction from wrapping.
  return &params->rgvarg[params->cArgs - 1 - position];
}

}  // namespace zsrvctl
