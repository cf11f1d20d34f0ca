#pragma once
// Interface pointers and VARIANTs on the wire.

#include "remote/link.h"

namespace zwin::com::remote {

// Writes an interface pointer for the peer of `c` (null too).
void write_interface(Channel& c, Writer& out, IUnknown* object);
// Reads one: a proxy of the peer's object, or our own object coming home.
// The interface asked for goes to *object (null with an error).
HRESULT read_interface(const ChannelPtr& c, Reader& in, REFIID iid, void** object);

// A VARIANT by value; a by-reference one is written as the value it
// points at.
bool write_variant(Channel& c, Writer& out, const VARIANT& v);
// Reads a VARIANT into `v` (owned by the caller afterwards).
bool read_variant(const ChannelPtr& c, Reader& in, VARIANT& v);

}  // namespace zwin::com::remote
