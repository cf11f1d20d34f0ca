// The scanning server link. This build of the source carries no scanning
// server, so no link can be opened: MSG_OPENDS fails as it does for a server
// that cannot be started, and handlers that drive the server refuse.

#include "server_link.h"

#include "relay_error.h"

namespace zivrads {

bool OpenServerLink(CDataSource&) { return false; }

void CloseServerLink(CDataSource& source) {
  source.server_links = ServerLinks{};
  source.job_results = DispatchLink{};
}

void RefuseWithoutServer(const CDataSource&, const char* where, int32_t line) { refuse(TWCC_BUMMER, where, line); }

}  // namespace zivrads
