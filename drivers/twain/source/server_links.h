#pragma once
// The source's links to the scanning server's side: dispatch interfaces held
// while the source is open, released when it closes.

struct IDispatch;

namespace zivrads {

// One dispatch interface of the other side; null while there is no link.
struct DispatchLink {
  IDispatch* dispatch = nullptr;
};

// The scanning server, the callback object and the scan control.
struct ServerLinks {
  DispatchLink server;
  DispatchLink callback;
  DispatchLink scan_control;
};

}  // namespace zivrads
