// DG_CONTROL handlers: the source's identity, pending transfers, the memory
// transfer set-up and the user interface (opening and closing:
// open_close.cpp; capabilities: capability_triplet.cpp).

#include <cstring>

#include "handlers.h"
#include "relay_error.h"
#include "server_link.h"

namespace zivrads {

namespace {

// Copies at most the field's size and fills the rest with zeros.
template <size_t N>
void copy_field(char (&to)[N], const char (&from)[N]) {
  std::strncpy(to, from, N);
}

}  // namespace

// Everything but the Id, which stays as the caller set it.
TW_UINT16 IdentityGet(CSourceApp& app, const Triplet& triplet) {
  const TW_IDENTITY& mine = app.source->identity;
  auto* out = static_cast<pTW_IDENTITY>(triplet.data);
  out->Version.MajorNum = mine.Version.MajorNum;
  out->Version.MinorNum = mine.Version.MinorNum;
  out->Version.Language = mine.Version.Language;
  out->Version.Country = mine.Version.Country;
  std::memcpy(out->Version.Info, mine.Version.Info, sizeof out->Version.Info);
  out->ProtocolMajor = mine.ProtocolMajor;
  out->ProtocolMinor = mine.ProtocolMinor;
  out->SupportedGroups = mine.SupportedGroups;
  copy_field(out->Manufacturer, mine.Manufacturer);
  copy_field(out->ProductFamily, mine.ProductFamily);
  copy_field(out->ProductName, mine.ProductName);
  return TWRC_SUCCESS;
}

TW_UINT16 PendingXfersGet(CSourceApp& app, const Triplet& triplet) {
  static_cast<pTW_PENDINGXFERS>(triplet.data)->Count = app.source->pending_xfers;
  return TWRC_SUCCESS;
}

// Ending a transfer takes the page off the queue and waits for the server's
// next one.
TW_UINT16 EndXfer(CSourceApp& app, const Triplet&) { RefuseWithoutServer(*app.source, kControlSource, __LINE__); }

// A reset stops the scan control when it is busy.
TW_UINT16 PendingXfersReset(CSourceApp& app, const Triplet&) {
  RefuseWithoutServer(*app.source, kControlSource, __LINE__);
}

TW_UINT16 SetupMemXferGet(CSourceApp&, const Triplet& triplet) {
  auto* setup = static_cast<pTW_SETUPMEMXFER>(triplet.data);
  setup->MinBufSize = 32768;
  setup->MaxBufSize = 65536;
  setup->Preferred = 65536;
  return TWRC_SUCCESS;
}

// Enabling starts a scan on the server, with or without its window.
TW_UINT16 EnableDs(CSourceApp& app, const Triplet&) { RefuseWithoutServer(*app.source, kControlSource, __LINE__); }

// Disabling waits for the scan control and hides the server's window.
TW_UINT16 DisableDs(CSourceApp& app, const Triplet&) { RefuseWithoutServer(*app.source, kControlSource, __LINE__); }

// MSG_ENABLEDSUIONLY and every other message: nothing to do.
TW_UINT16 UserInterfaceOther(CSourceApp&, const Triplet&) { return TWRC_SUCCESS; }

}  // namespace zivrads
