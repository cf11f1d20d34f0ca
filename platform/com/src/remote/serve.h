#pragma once
// The serving side: what a call asks of an exported object.

#include "remote/link.h"

namespace zwin::com::remote {

// Runs a call frame's method on the exported object and writes the answer.
void serve_call(const ChannelPtr& c, Reader& in, Writer& out);
// Answers a request for a class object registered by this process.
void serve_class_object(const ChannelPtr& c, Reader& in, Writer& out);
// The peer let go of references to one of our objects.
void release_export(Channel& c, uint64_t id, uint32_t count);
// The channel is gone: its proxies answer RPC_E_DISCONNECTED from now on.
void disconnect_proxies(Channel& c);

// The interface and method of a call, for the message filter.
struct CallInfo {
  IUnknown* object;
  IID iid;
  WORD method;
};
bool describe_call(Channel& c, Reader in, CallInfo& info);

}  // namespace zwin::com::remote
