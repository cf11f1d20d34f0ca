// DSM_Msg: the scanning server's page and cancel notifications.

#include "source_app.h"
#include "test_faults.h"
#include "twain_source.h"
#include "zctl/error_ids.h"

namespace {

constexpr TW_UINT16 kPageReady = 257;      // MSG_XFERREADY's number
constexpr TW_UINT16 kScanCancelled = 258;  // MSG_CLOSEDSREQ's number

// A scan is under way between MSG_ENABLEDS and MSG_DISABLEDS.
bool scanning(const CDataSource& source) { return source.state >= 5 && source.state <= 7; }

}  // namespace

LONG DSM_Msg(DWORD msg, const char16_t*) {
  zivrads::CountDsmMsgCall();
  const TW_UINT16 message = static_cast<TW_UINT16>(msg & 0xFFFFu);
  if (message != kPageReady && message != kScanCancelled) return ZGERRBADPARAMETER;
  try {
    // Both are ignored outside a scan. A scan starts only through the
    // scanning server, which this build of the source cannot link to, so
    // there is no page to read and no scan to end.
    if (!scanning(*zivrads::TheSourceApp().source)) return 0;
    return 0;
  } catch (...) {
    return ZGERRVBOUTOFMEMORY;  // the source's objects could not be built
  }
}
