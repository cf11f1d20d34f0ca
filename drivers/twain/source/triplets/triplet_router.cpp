// The triplet dispatcher: which callers may go on, and the route table of
// every triplet the source answers with the states it accepts it in. The
// message is checked before the state; a handler that reads or writes pData
// is never called with a null one.

#include <iterator>

#include "process/test_faults.h"
#include "triplets/handlers.h"
#include "triplets/relay_error.h"

namespace zivrads {

namespace {

// TWAIN states as a mask, bit n for state n.
constexpr uint8_t states(int from, int to) {
  uint8_t mask = 0;
  for (int s = from; s <= to; ++s) mask = static_cast<uint8_t>(mask | (1u << s));
  return mask;
}
constexpr uint8_t kAnyState = 0xFF;

bool state_in(uint8_t mask, TW_UINT16 state) { return mask == kAnyState || (state < 8 && ((mask >> state) & 1u)); }

struct Route {
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
  bool any_message;     // the row takes every message not listed before it
  uint8_t states;       // accepted states
  TW_UINT16 refusal;    // non-zero: the row refuses with this condition code
  bool needs_data;      // the handler reads or writes pData
  Handler handler;      // null for a row that refuses
  const char* source;   // who refuses
};

constexpr bool kData = true;
constexpr bool kNoData = false;
constexpr bool kAnyMessage = true;
constexpr bool kOneMessage = false;

// Rows of one DG and DAT: exact messages first, then at most one row for
// any other message. A DG/DAT pair, or a message, without a row is refused
// with TWCC_BADPROTOCOL.
constexpr Route kRoutes[] = {
    {DG_CONTROL, DAT_CAPABILITY, MSG_GET, kOneMessage, states(4, 7), 0, kData, Capability, kControlSource},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, kOneMessage, states(4, 7), 0, kData, Capability, kControlSource},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETDEFAULT, kOneMessage, states(4, 7), 0, kData, Capability, kControlSource},
    {DG_CONTROL, DAT_CAPABILITY, MSG_SET, kOneMessage, states(4, 4), 0, kData, Capability, kControlSource},
    {DG_CONTROL, DAT_CAPABILITY, MSG_RESET, kOneMessage, states(4, 4), 0, kData, Capability, kControlSource},
    {DG_CONTROL, DAT_IDENTITY, MSG_GET, kOneMessage, kAnyState, 0, kData, IdentityGet, kControlSource},
    {DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, kOneMessage, states(3, 3), 0, kData, OpenDs, kControlSource},
    {DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, kOneMessage, states(4, 4), 0, kNoData, CloseDs, kControlSource},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, kOneMessage, kAnyState, 0, kData, PendingXfersGet, kControlSource},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, kOneMessage, states(6, 7), 0, kData, EndXfer, kControlSource},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, kOneMessage, states(6, 6), 0, kData, PendingXfersReset, kControlSource},
    {DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, kOneMessage, states(4, 6), 0, kData, SetupMemXferGet, kControlSource},
    {DG_CONTROL, DAT_SETUPFILEXFER, 0, kAnyMessage, kAnyState, TWCC_BADPROTOCOL, kNoData, nullptr, kControlSource},
    {DG_CONTROL, DAT_STATUS, MSG_GET, kOneMessage, kAnyState, 0, kData, StatusGet, kEntrySource},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, kOneMessage, states(4, 4), 0, kData, EnableDs, kControlSource},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, kOneMessage, states(5, 5), 0, kNoData, DisableDs, kControlSource},
    {DG_CONTROL, DAT_USERINTERFACE, 0, kAnyMessage, kAnyState, 0, kNoData, UserInterfaceOther, kControlSource},
    {DG_CONTROL, DAT_XFERGROUP, 0, kAnyMessage, states(4, 6), 0, kData, XferGroup, kEntrySource},
    {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, kOneMessage, states(6, 6), 0, kData, ImageInfoGet, kImageSource},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, kOneMessage, states(4, 6), 0, kData, ImageLayout, kImageSource},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETDEFAULT, kOneMessage, states(4, 6), 0, kData, ImageLayout, kImageSource},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, kOneMessage, states(4, 4), 0, kData, ImageLayout, kImageSource},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, kOneMessage, states(4, 4), 0, kData, ImageLayout, kImageSource},
    {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, kOneMessage, states(6, 7), 0, kData, ImageMemXfer, kImageSource},
    {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, kOneMessage, states(6, 6), 0, kData, ImageNativeXfer, kImageSource},
    {DG_IMAGE, DAT_IMAGEFILEXFER, 0, kAnyMessage, kAnyState, TWCC_OPERATIONERROR, kNoData, nullptr, kImageSource},
};
static_assert(std::size(kRoutes) == 26);

// The row for the triplet, or null (TWCC_BADPROTOCOL).
const Route* find_route(const Triplet& triplet) {
  const Route* any = nullptr;
  for (const Route& r : kRoutes) {
    if (r.dg != triplet.dg || r.dat != triplet.dat) continue;
    if (r.any_message) {
      any = &r;
    } else if (r.msg == triplet.msg) {
      return &r;
    }
  }
  return any;
}

// Before an application has the source open, and for any caller that is not
// that application, only its identity can be asked for and the source opened.
bool caller_may_go_on(const CSourceApp& app, const Triplet& triplet) {
  if (app.IsOpen() && app.IsApplication(triplet.origin)) return true;
  return triplet.dg == DG_CONTROL && triplet.dat == DAT_IDENTITY &&
         (triplet.msg == MSG_GET || triplet.msg == MSG_OPENDS);
}

}  // namespace

TW_UINT16 DispatchTriplet(CSourceApp& app, const Triplet& triplet) {
  if (!caller_may_go_on(app, triplet)) refuse(TWCC_MAXCONNECTIONS, kEntrySource, __LINE__);
  const Route* route = find_route(triplet);
  if (route == nullptr) refuse(TWCC_BADPROTOCOL, kEntrySource, __LINE__);
  if (route->refusal != 0) refuse(route->refusal, route->source, __LINE__);
  if (!state_in(route->states, app.source->state)) refuse(TWCC_SEQERROR, route->source, __LINE__);
  if (route->needs_data && triplet.data == nullptr) refuse(TWCC_BADVALUE, kEntrySource, __LINE__);
  RaiseTestFaultIfArmed();
  return route->handler(app, triplet);
}

}  // namespace zivrads
