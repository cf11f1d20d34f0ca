// The entry's own triplets: DAT_STATUS, DAT_XFERGROUP and MSG_PROCESSEVENT.

#include <cstring>

#include "triplets/handlers.h"

namespace zivrads {

// The condition code of the last failure, then 0.
TW_UINT16 StatusGet(CSourceApp& app, const Triplet& triplet) {
  auto* status = static_cast<pTW_STATUS>(triplet.data);
  status->ConditionCode = app.condition_code;
  status->Reserved = app.reserved;
  app.condition_code = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

// DG_CONTROL and DG_IMAGE, for any message.
TW_UINT16 XferGroup(CSourceApp&, const Triplet& triplet) {
  const TW_UINT32 groups = DG_CONTROL | DG_IMAGE;
  std::memcpy(triplet.data, &groups, sizeof groups);
  return TWRC_SUCCESS;
}

// Hands the pending notification over once; the application's window
// message is never the source's.
TW_UINT16 ProcessEvent(CDataSource& source, TW_MEMREF data) {
  // Without a TW_EVENT to write into, the notification stays for the next call.
  if (data == nullptr) return TWRC_NOTDSEVENT;
  const TW_UINT16 message = source.caps.GetPendingMessage();
  static_cast<pTW_EVENT>(data)->TWMessage = message;
  if (message == MSG_CLOSEDSREQ) source.close_delivered = 1;
  source.caps.SetPendingMessage(MSG_NULL);
  return TWRC_NOTDSEVENT;
}

}  // namespace zivrads
