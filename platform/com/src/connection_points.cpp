// Connection points of a source object and the firing of events.

#include <atomic>
#include <mutex>
#include <vector>

#include "windows.h"

namespace zwin::com {

// One event interface of a source, with the sinks connected to it. ConnectionPoints owns and
// deletes it; the reference count reaching zero does not. The container is a plain pointer without
// a reference of its own, because a held one would keep the source alive for ever.
class ConnectionPointObject final : public IConnectionPoint {
 public:
  ConnectionPointObject(IConnectionPointContainer* container, const IID& iid) : container_(container), iid_(iid) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
      *out = static_cast<IConnectionPoint*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // A client's reference keeps the source alive too.
  STDMETHODIMP_(ULONG) AddRef() override {
    container_->AddRef();
    return ++refs_;
  }
  STDMETHODIMP_(ULONG) Release() override {
    // Read before the container is released: that may destroy the source and this point with it,
    // after which no member may be touched.
    const ULONG left = --refs_;
    container_->Release();
    return left;
  }

  STDMETHODIMP GetConnectionInterface(IID* iid) override {
    if (iid == nullptr) return E_POINTER;
    *iid = iid_;
    return S_OK;
  }
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override {
    if (container == nullptr) return E_POINTER;
    container_->AddRef();
    *container = container_;
    return S_OK;
  }
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override {
    if (sink == nullptr || cookie == nullptr) return E_POINTER;
    *cookie = 0;
    IUnknown* held = nullptr;
    // A sink may implement the event interface itself or only IDispatch. The query also supplies
    // the reference that the list keeps, and it runs before the lock is taken because it calls the
    // client's code.
    if (FAILED(sink->QueryInterface(iid_, reinterpret_cast<void**>(&held))) &&
        FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&held))))
      return CONNECT_E_CANNOTCONNECT;
    std::lock_guard<std::mutex> lock(mutex_);
    *cookie = next_cookie_++;
    sinks_.push_back(CONNECTDATA{held, *cookie});
    return S_OK;
  }
  STDMETHODIMP Unadvise(DWORD cookie) override {
    // The sink is taken off the list under the lock and its reference moves to this local, so two
    // threads passing the same cookie cannot both release it.
    IUnknown* gone = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
        if (it->dwCookie == cookie) {
          gone = it->pUnk;
          sinks_.erase(it);
          break;
        }
      }
    }
    if (gone == nullptr) return CONNECT_E_NOCONNECTION;
    gone->Release();  // outside the lock: it may call back
    return S_OK;
  }
  STDMETHODIMP EnumConnections(IEnumConnections** connections) override {
    if (connections != nullptr) *connections = nullptr;
    return E_NOTIMPL;
  }

  const IID& iid() const { return iid_; }

  // The caller gets one reference per sink and must release each. Events are fired over this copy,
  // so a sink that calls Unadvise from its handler neither upsets the loop nor disappears during
  // it.
  std::vector<IUnknown*> snapshot() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<IUnknown*> out;
    for (const CONNECTDATA& c : sinks_) {
      c.pUnk->AddRef();
      out.push_back(c.pUnk);
    }
    return out;
  }

  // At the source's end: lets every sink go.
  void disconnect_all() {
    std::vector<CONNECTDATA> all;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Emptying the list in one step lets the sinks be released without the lock, so one that
      // calls Unadvise from its release finds no connection instead of a deadlock.
      all.swap(sinks_);
    }
    for (const CONNECTDATA& c : all) c.pUnk->Release();
  }

 private:
  IConnectionPointContainer* container_;
  IID iid_;
  std::atomic<ULONG> refs_{0};
  std::mutex mutex_;
  std::vector<CONNECTDATA> sinks_;
  DWORD next_cookie_ = 1;
};

// Creates one point for each event interface. The container must outlive this object, since the
// points use it without holding it.
ConnectionPoints::ConnectionPoints(IConnectionPointContainer* container, std::span<const IID> event_interfaces) {
  for (const IID& iid : event_interfaces) points_.push_back(new ConnectionPointObject(container, iid));
}

ConnectionPoints::~ConnectionPoints() {
  // The points are deleted whatever their counts. Clients' references also hold the container, so
  // a source destroyed by its last Release has none left.
  for (ConnectionPointObject* p : points_) {
    p->disconnect_all();
    delete p;
  }
}

HRESULT ConnectionPoints::find(REFIID iid, IConnectionPoint** point) {
  if (point == nullptr) return E_POINTER;
  *point = nullptr;
  for (ConnectionPointObject* p : points_) {
    if (p->iid() == iid) {
      p->AddRef();
      *point = p;
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

std::vector<IUnknown*> ConnectionPoints::sinks(REFIID iid) {
  for (ConnectionPointObject* p : points_) {
    if (p->iid() == iid) return p->snapshot();
  }
  return {};
}

// Calls the event on the sinks of one interface through IDispatch. A failing sink does not stop
// the others; the first failure is returned at the end, and having no sinks gives S_OK.
HRESULT ConnectionPoints::fire(REFIID iid, DISPID id, std::span<VARIANT> args) {
  // IDispatch takes arguments last first, so (a, b, c) goes out as c, b, a. The caller still owns
  // the values and nothing is cleared here.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());  // shallow: by-reference values still point home
  HRESULT first_failure = S_OK;
  for (IUnknown* sink : sinks(iid)) {
    IDispatch* disp = nullptr;
    HRESULT hr = sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp));
    if (SUCCEEDED(hr)) {
      DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
      hr = disp->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
      disp->Release();
    }
    if (FAILED(hr) && SUCCEEDED(first_failure)) first_failure = hr;
    // Gives back the reference that snapshot took, whether or not the call succeeded.
    sink->Release();
  }
  return first_failure;
}

}  // namespace zwin::com
