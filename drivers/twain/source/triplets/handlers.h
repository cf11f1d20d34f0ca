#pragma once
// The handlers DS_Entry's dispatcher routes triplets to. Each answers a
// TWAIN return code or refuses by throwing CRelayError; the dispatcher has
// checked the message, the state and, where the handler reads or writes
// pData, that pData is not null.

#include "process/source_app.h"
#include "twain/protocol.h"

namespace zivrads {

struct Triplet {
  pTW_IDENTITY origin;
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
  TW_MEMREF data;
};

using Handler = TW_UINT16 (*)(CSourceApp& app, const Triplet& triplet);

// DG_CONTROL (control_triplets.cpp).
TW_UINT16 IdentityGet(CSourceApp& app, const Triplet& triplet);
TW_UINT16 OpenDs(CSourceApp& app, const Triplet& triplet);
TW_UINT16 CloseDs(CSourceApp& app, const Triplet& triplet);
TW_UINT16 PendingXfersGet(CSourceApp& app, const Triplet& triplet);
TW_UINT16 EndXfer(CSourceApp& app, const Triplet& triplet);
TW_UINT16 PendingXfersReset(CSourceApp& app, const Triplet& triplet);
TW_UINT16 SetupMemXferGet(CSourceApp& app, const Triplet& triplet);
TW_UINT16 EnableDs(CSourceApp& app, const Triplet& triplet);
TW_UINT16 DisableDs(CSourceApp& app, const Triplet& triplet);
TW_UINT16 UserInterfaceOther(CSourceApp& app, const Triplet& triplet);
TW_UINT16 Capability(CSourceApp& app, const Triplet& triplet);

// The entry's own (entry_triplets.cpp).
TW_UINT16 StatusGet(CSourceApp& app, const Triplet& triplet);
TW_UINT16 XferGroup(CSourceApp& app, const Triplet& triplet);
// MSG_PROCESSEVENT for the application that has the source open.
TW_UINT16 ProcessEvent(CDataSource& source, TW_MEMREF data);

// DG_IMAGE (image_triplets.cpp).
TW_UINT16 ImageInfoGet(CSourceApp& app, const Triplet& triplet);
TW_UINT16 ImageLayout(CSourceApp& app, const Triplet& triplet);
TW_UINT16 ImageMemXfer(CSourceApp& app, const Triplet& triplet);
TW_UINT16 ImageNativeXfer(CSourceApp& app, const Triplet& triplet);

// The triplet dispatcher (triplet_router.cpp): the origin check, the route
// table's message and state checks, then the handler.
TW_UINT16 DispatchTriplet(CSourceApp& app, const Triplet& triplet);

}  // namespace zivrads
