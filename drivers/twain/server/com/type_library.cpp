// Relay_Server.tlb: the server's type library, which both sides of a call
// read to carry _IRelayServer's and IRelayCallBk's vtable slots.

#include "com/relay_types.h"

ZEXPORT const zwin::com::LibraryDescription* ZwinTypeLibrary() { return &relay::types::kLibrary; }
