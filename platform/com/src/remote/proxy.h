#pragma once
// A proxy: the peer's object as IDispatch and IClassFactory, and as the
// dual and custom interfaces whose type tables are registered.

#include <atomic>
#include <map>
#include <string>

#include "remote/interface_proxy.h"
#include "remote/link.h"

namespace zwin::com::remote {

class Proxy final : public IDispatch, public IClassFactory {
 public:
  // The proxy of the peer's object `id` (one per object and channel; a new
  // reference). The reference the peer counted for this copy is given back
  // when a proxy already exists.
  static Proxy* obtain(const ChannelPtr& c, uint64_t id, bool dispatch, bool factory);
  // The proxy behind an interface pointer, or null.
  static Proxy* of(IUnknown* object);

  const ChannelPtr& channel() const { return channel_; }
  uint64_t id() const { return id_; }
  void disconnect() { disconnected_ = true; }
  bool connected() const { return !disconnected_ && !channel_->dead; }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* arg_error) override;

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  STDMETHODIMP LockServer(BOOL lock) override;

  // A call through slot `slot` of interface `iid`: `args` point at the
  // parameters as the caller passed them.
  HRESULT call_slot(REFIID iid, const Slot& slot, void** args);

 private:
  Proxy(const ChannelPtr& c, uint64_t id, bool dispatch, bool factory)
      : channel_(c), id_(id), dispatch_(dispatch), factory_(factory) {}
  ~Proxy();

  // The face of a dual or custom interface the peer's object has, or null.
  InterfaceProxy* face(REFIID iid);

  // Starts a call's payload: the object, the interface, the method.
  Writer start(REFIID iid, Method method) const;
  HRESULT send_call(Writer& payload, std::string& answer);

  ChannelPtr channel_;
  uint64_t id_;
  bool dispatch_;
  bool factory_;
  bool disconnected_ = false;
  std::map<std::string, InterfaceProxy*> faces_;  // by interface id
  std::atomic<ULONG> refs_{1};
};

}  // namespace zwin::com::remote
