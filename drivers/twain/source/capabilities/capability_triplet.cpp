// DAT_CAPABILITY: the five operations of the capability state, on the
// server window's scan control.

#include "link/server_link.h"
#include "triplets/handlers.h"
#include "triplets/relay_error.h"

namespace zivrads {

TW_UINT16 Capability(CSourceApp& app, const Triplet& triplet) {
  // A set's container, null or not, is judged by GetCapValue: its kind
  // first, then whether it can be locked.
  TW_CAPABILITY& cap = *static_cast<pTW_CAPABILITY>(triplet.data);
  CDataSource& source = *app.source;
  Automation& control = ScanControlOf(source, kControlSource, __LINE__);
  Automation* server = source.server_links.server.get();
  TWAINClass& caps = source.caps;
  switch (triplet.msg) {
    case MSG_GET:
      caps.Get(control, server, cap);
      break;
    case MSG_GETCURRENT:
      caps.GetCurrent(control, server, cap);
      break;
    case MSG_GETDEFAULT:
      caps.GetDefault(control, server, cap);
      break;
    case MSG_SET:
      caps.Set(control, server, cap);
      break;
    default:
      caps.Reset(control, server, cap);
      break;
  }
  return TWRC_SUCCESS;
}

}  // namespace zivrads
