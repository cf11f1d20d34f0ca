// DG_IMAGE handlers: the page's description and its transfers, all of which
// read pages the scanning server delivered.

#include "handlers.h"
#include "relay_error.h"
#include "server_link.h"

namespace zivrads {

TW_UINT16 ImageInfoGet(CSourceApp& app, const Triplet&) { RefuseWithoutServer(*app.source, kImageSource, __LINE__); }

TW_UINT16 ImageLayout(CSourceApp& app, const Triplet&) { RefuseWithoutServer(*app.source, kImageSource, __LINE__); }

TW_UINT16 ImageMemXfer(CSourceApp& app, const Triplet&) { RefuseWithoutServer(*app.source, kImageSource, __LINE__); }

TW_UINT16 ImageNativeXfer(CSourceApp& app, const Triplet&) {
  RefuseWithoutServer(*app.source, kImageSource, __LINE__);
}

}  // namespace zivrads
