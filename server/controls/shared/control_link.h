#pragma once
// What the server's user controls share about the controls a host binds to
// them: telling a control's class, and taking a bound control's events.

#include <functional>

#include "windows.h"

namespace zsrvctl {

// True when `object` says (through its class information) that it is an
// object of class `clsid`.
bool is_class(IDispatch* object, REFCLSID clsid);

// A subscription to one event interface of a source object. Each event
// reaches the handler with its id and arguments while the link is
// connected; what the handler returns goes back to the source as the
// event's result. Connecting again first ends the previous subscription.
class EventLink {
 public:
  using Handler = std::function<HRESULT(DISPID id, DISPPARAMS* params)>;
  EventLink() = default;
  ~EventLink() { disconnect(); }
  EventLink(const EventLink&) = delete;
  EventLink& operator=(const EventLink&) = delete;

  // False when the source has no such event interface.
  bool connect(IUnknown* source, REFIID events, Handler handler);
  void disconnect();
  bool connected() const { return point_ != nullptr; }

 private:
  class Sink;
  IConnectionPoint* point_ = nullptr;
  Sink* sink_ = nullptr;
  DWORD cookie_ = 0;
};

// An argument of an event, by position in declared order (DISPPARAMS holds
// them in reverse); null when the event has fewer.
VARIANT* event_arg(DISPPARAMS* params, UINT position);

}  // namespace zsrvctl
