#pragma once
// The vtable face of a proxy for one dual or custom interface: each slot
// sends its arguments to the peer's object and takes back the result.

#include "remote/interface_layout.h"

namespace zwin::com::remote {

class Proxy;

struct InterfaceProxy {
  const void* const* vtable;  // first, where callers look for it
  Proxy* owner;
  const InterfaceLayout* layout;
};

// A face of `owner` for the layout (owned by the proxy, which it forwards
// IUnknown and IDispatch to); null when the vtable cannot be made.
InterfaceProxy* make_interface_proxy(Proxy* owner, const InterfaceLayout& layout);

}  // namespace zwin::com::remote
