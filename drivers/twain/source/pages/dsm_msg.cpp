// DSM_Msg: the scanning server's page and cancel notifications.

#include <cstring>
#include <string>

#include "host/source_host.h"
#include "link/scan_server.h"
#include "pages/notifications.h"
#include "pages/page_reader.h"
#include "process/source_app.h"
#include "process/test_faults.h"
#include "process/twain_source.h"
#include "zctl/error_ids.h"

namespace zivrads {

namespace {

constexpr TW_UINT16 kPageReady = 257;      // MSG_XFERREADY's number
constexpr TW_UINT16 kScanCancelled = 258;  // MSG_CLOSEDSREQ's number
constexpr const char* kNonUiError = "Non-UI Error";

// A scan is under way between MSG_ENABLEDS and MSG_DISABLEDS.
bool scanning(const CDataSource& source) { return source.state >= 5 && source.state <= 7; }

// Announces a page (or the failed scan) to the application.
void Announce(CSourceApp& app) {
  CDataSource& source = *app.source;
  source.ready_announced = 1;
  Notify(app, MSG_XFERREADY);
}

LONG ScanCancelled(CSourceApp& app) {
  CDataSource& source = *app.source;
  if (source.extra_pages != 0 || source.ready_announced != 0) {
    // Transfers are still due: the MSG_ENDXFER after the last one ends them.
    source.scan_ended = 1;
    return 0;
  }
  source.state = 5;
  StartCloseTimer(app);
  return 0;
}

LONG PageReady(CSourceApp& app, const char16_t* text) {
  CDataSource& source = *app.source;
  if (text == nullptr) return ZGERRBADPOINTER;
  if (source.close_posted != 0 || source.close_delivered != 0) {
    // The session is closing: stop the scan, leave the page unread.
    try {
      Server(source).SetAction(kActionStopImmediate);
    } catch (...) {
    }
    return 0;
  }
  const std::string name = host::ansi_from_utf16(text);
  if (name == kNonUiError) {
    source.scan_error = 1;
    if (source.ready_announced != 0) return 0;
    source.state = 6;
    Announce(app);
    return 0;
  }
  // A page that cannot be read is still the server's page: it is announced
  // like the others and fails in its turn, while the server hears why.
  const LONG status = LoadPage(source, name.c_str());
  if (status != 0) QueueUnreadablePage(source, name.c_str());
  source.state = 6;
  source.frame_number.fetch_add(1);
  ++source.page_number;
  if (source.ready_announced != 0) {
    ++source.extra_pages;
    return status;
  }
  Announce(app);
  return status;
}

}  // namespace

}  // namespace zivrads

LONG DSM_Msg(DWORD msg, const char16_t* text) {
  zivrads::CountDsmMsgCall();
  const TW_UINT16 message = static_cast<TW_UINT16>(msg & 0xFFFFu);
  if (message != zivrads::kPageReady && message != zivrads::kScanCancelled) return ZGERRBADPARAMETER;
  try {
    CSourceApp& app = zivrads::TheSourceApp();
    if (!zivrads::scanning(*app.source)) return 0;
    return message == zivrads::kPageReady ? zivrads::PageReady(app, text) : zivrads::ScanCancelled(app);
  } catch (...) {
    return ZGERRVBOUTOFMEMORY;  // memory ran out on the way
  }
}
