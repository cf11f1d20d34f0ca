// DG_CONTROL handlers: the source's identity, pending transfers, the memory
// transfer set-up and the user interface (opening and closing:
// open_close.cpp; capabilities: capability_triplet.cpp).

#include <cstring>

#include "host/source_host.h"
#include "link/scan_server.h"
#include "link/server_link.h"
#include "pages/notifications.h"
#include "triplets/handlers.h"
#include "triplets/relay_error.h"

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

namespace {

// Another transfer is ready: Count -1 and state 6.
void AnotherReady(CDataSource& source, pTW_PENDINGXFERS pending) {
  source.state = 6;
  pending->Count = static_cast<TW_UINT16>(-1);
  source.ready_announced = 1;
}

// Nothing is left: Count 0 and state 5.
void NothingLeft(CDataSource& source, pTW_PENDINGXFERS pending) {
  pending->Count = 0;
  source.ready_announced = 0;
  source.state = 5;
  source.scan_ended = 0;
}

// Takes the transferred page off the queue, keeping its geometry (a page
// that could not be read has none), and frees its DIB unless a native
// transfer handed it to the application.
void RemoveTransferredPage(CDataSource& source) {
  CZImageInfo* page = source.TakeHeadPage();
  if (page == nullptr) return;
  if (page->unreadable) {
    delete page;
    return;
  }
  source.last_height = page->height;
  source.last_width = page->width;
  source.last_x_resolution = static_cast<TW_UINT16>(page->x_resolution);
  source.last_y_resolution = static_cast<TW_UINT16>(page->y_resolution);
  if (page->dib != 0) host::global_free(page->dib);
  delete page;
}

// The storage filter of the file set-up's format.
const char* StorageFilter(TW_UINT16 format) {
  switch (format) {
    case TWFF_TIFF: return "TIFF";
    case TWFF_JFIF: return "JPG";
    default: return "BMP";
  }
}

// Tells a busy scan control to stop at once; a refusal changes nothing.
void StopIfBusy(ServerCalls& server) {
  if (!server.DeviceBusy()) return;
  try {
    server.SetAction(kActionStopImmediate);
  } catch (...) {
  }
}

}  // namespace

// Ends the page's transfer and says whether another is ready, waiting for
// the server's next page while the scan goes on.
TW_UINT16 EndXfer(CSourceApp& app, const Triplet& triplet) {
  CDataSource& source = *app.source;
  auto* pending = static_cast<pTW_PENDINGXFERS>(triplet.data);
  source.image_done = 0;
  // A page cut short in its strips ends here: the next starts from its top.
  source.rows_left = 0;
  source.new_image = 1;
  source.strip_transfer = 0;
  RemoveTransferredPage(source);
  if (source.scan_ended != 0) {
    if (source.extra_pages > 0) {
      --source.extra_pages;
      AnotherReady(source, pending);
    } else {
      NothingLeft(source, pending);
    }
    return TWRC_SUCCESS;
  }
  if (source.extra_pages > 0) {
    --source.extra_pages;
    AnotherReady(source, pending);
    return TWRC_SUCCESS;
  }
  if (source.scan_error == 0 && source.queue_head == nullptr) WaitForPage(app);
  if (source.queue_head == nullptr) {
    NothingLeft(source, pending);
  } else {
    // The page came while MSG_XFERREADY was out and was counted as extra.
    if (source.extra_pages > 0) --source.extra_pages;
    AnotherReady(source, pending);
  }
  return TWRC_SUCCESS;
}

// Drops the transfers still due; the queue stays. A busy scan is stopped.
TW_UINT16 PendingXfersReset(CSourceApp& app, const Triplet& triplet) {
  CDataSource& source = *app.source;
  source.image_done = 0;
  source.state = 5;
  source.pending_xfers = 0;
  source.extra_pages = 0;
  source.ready_announced = 0;
  StopIfBusy(Server(source));
  static_cast<pTW_PENDINGXFERS>(triplet.data)->Count = 0;
  return TWRC_SUCCESS;
}

TW_UINT16 SetupMemXferGet(CSourceApp&, const Triplet& triplet) {
  auto* setup = static_cast<pTW_SETUPMEMXFER>(triplet.data);
  setup->MinBufSize = 32768;
  setup->MaxBufSize = 65536;
  setup->Preferred = 65536;
  return TWRC_SUCCESS;
}

namespace {

// Leaves the scan: state 4, no close request to come, every queued page
// dropped; the scan control stopped and waited for until idle and the
// server's window hidden. The server's part goes as far as the server
// answers: a server that is gone, or refuses, cannot hold the application
// in a scan it has left.
void LeaveScan(CDataSource& source) {
  source.close_delivered = 0;
  source.close_posted = 0;
  source.state = 4;
  source.scan_error = 0;
  StopCloseTimer();
  ServerCalls& server = Server(source);
  bool answering = true;
  try {
    StopIfBusy(server);
  } catch (...) {
    answering = false;
  }
  source.EmptyPageQueue();
  if (!answering) return;
  try {
    while (server.DeviceBusy()) host::sleep_milliseconds(50);
    server.HideUI();
  } catch (...) {
  }
}

// An enable that failed (the server refused or its process ended) leaves
// nothing of the scan behind: the application is in state 4, so the source
// is too, with nothing announced or due, and later pages are not taken.
void AbandonEnable(CDataSource& source) {
  source.ready_announced = 0;
  source.extra_pages = 0;
  source.scan_ended = 0;
  source.caps.SetPendingMessage(MSG_NULL);
  LeaveScan(source);
}

}  // namespace

// Starts a scan on the server, with its window or without it. Pages and the
// cancel arrive through DSM_Msg, during these calls or later.
TW_UINT16 EnableDs(CSourceApp& app, const Triplet& triplet) {
  CDataSource& source = *app.source;
  const auto* ui = static_cast<const TW_USERINTERFACE*>(triplet.data);
  ServerCalls& server = Server(source);
  source.frame_number = 0;
  server.SetIOWriteMode(0);
  server.SetIOStgFlt(StorageFilter(source.file_setup.Format));
  source.server_window = static_cast<TW_UINT32>(server.GetHWND());
  source.scan_ended = 0;
  source.ready_announced = 0;
  source.extra_pages = 0;
  source.state = 5;
  try {
    server.SetPageCount(static_cast<int32_t>(source.caps.GetXferCount()));
    if (ui->ShowUI != 0) {
      server.ShowUI(source.file_setup.FileName);
    } else {
      server.ScanWithoutUI(source.file_setup.FileName, false);
    }
  } catch (...) {
    AbandonEnable(source);
    throw;
  }
  return TWRC_SUCCESS;
}

// Stops the scan, drops every queued page, waits until the scan control is
// idle and hides the server's window; always leads to state 4.
TW_UINT16 DisableDs(CSourceApp& app, const Triplet&) {
  LeaveScan(*app.source);
  return TWRC_SUCCESS;
}

// MSG_ENABLEDSUIONLY and every other message: nothing to do.
TW_UINT16 UserInterfaceOther(CSourceApp&, const Triplet&) { return TWRC_SUCCESS; }

}  // namespace zivrads
