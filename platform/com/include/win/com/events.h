#pragma once
// Connection points: a source object's outgoing interfaces and the sinks
// advised on them.
//
// Events fire synchronously, in the order the sinks were advised, to every
// sink advised when the firing began; a sink's by-reference arguments are
// written through to the firing code's variables, which it reads back
// after the firing. A sink is asked for the event interface and, failing
// that, for IDispatch (a dispatch interface's sink often answers only
// that); one that has neither is refused with CONNECT_E_CANNOTCONNECT.
// Cookies are never reused within a connection point.
// Left out: the enumerations of connection points and of connections
// (E_NOTIMPL).

#include <memory>
#include <span>
#include <vector>

#include "win/com/automation.h"

typedef struct tagCONNECTDATA {
  IUnknown* pUnk;
  DWORD dwCookie;
} CONNECTDATA;

struct IConnectionPointContainer;
struct IEnumConnections;
struct IEnumConnectionPoints;

struct IConnectionPoint : IUnknown {
  STDMETHOD(GetConnectionInterface)(IID* iid) = 0;
  STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** container) = 0;
  STDMETHOD(Advise)(IUnknown* sink, DWORD* cookie) = 0;
  STDMETHOD(Unadvise)(DWORD cookie) = 0;
  STDMETHOD(EnumConnections)(IEnumConnections** connections) = 0;

 protected:
  ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
  STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** points) = 0;
  STDMETHOD(FindConnectionPoint)(REFIID iid, IConnectionPoint** point) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

namespace zwin::com {

class ConnectionPointObject;

// The connection points of one source object, kept as a member of it.
// `container` is the object's IConnectionPointContainer; the points hold a
// reference to it while a client holds one of them.
class ZWINAPI_EXPORT ConnectionPoints {
 public:
  ConnectionPoints(IConnectionPointContainer* container, std::span<const IID> event_interfaces);
  ~ConnectionPoints();
  ConnectionPoints(const ConnectionPoints&) = delete;
  ConnectionPoints& operator=(const ConnectionPoints&) = delete;

  // IConnectionPointContainer's work.
  HRESULT find(REFIID iid, IConnectionPoint** point);

  // Fires member `id` of an event dispatch interface to every sink; `args`
  // in declared order (by-reference variants write back). The first failure
  // of a sink is returned after every sink was called.
  HRESULT fire(REFIID iid, DISPID id, std::span<VARIANT> args);

  // The sinks advised now on an interface (new references).
  std::vector<IUnknown*> sinks(REFIID iid);

 private:
  std::vector<ConnectionPointObject*> points_;
};

}  // namespace zwin::com
