// A data source for the manager's tests: it answers its identity, opens for
// any application (unless the application's product name is "refuse"),
// answers TWRC_CHECKSTATUS with TWCC_BADCAP to anything else, so that the
// tests see the answer come back unchanged, and on DG_CONTROL /
// DAT_CUSTOMBASE sends the message it got to its application through the
// manager (DAT_NULL), as a source announces a page or a close request.

#include "probe_source.h"

#include <cstring>

#include "twain/protocol.h"
#include "win/module.h"
#include "win/ui/queue.h"
#include "win/ui/window.h"

namespace {

TW_IDENTITY self{};
TW_IDENTITY application{};
TW_UINT16 condition = TWCC_SUCCESS;
TW_UINT32 calls = 0;

TW_UINT16 fail(TW_UINT16 code) {
  condition = code;
  return TWRC_FAILURE;
}

void identity(pTW_IDENTITY out) {
  const TW_UINT32 id = out->Id;
  std::memset(out, 0, sizeof *out);
  out->Id = id;
  out->Version.MajorNum = 2;
  out->Version.MinorNum = 1;
  out->Version.Language = TWLG_USA;
  out->Version.Country = TWCY_USA;
  std::strcpy(out->Version.Info, "probe 2.1");
  out->ProtocolMajor = 1;
  out->ProtocolMinor = 9;
  out->SupportedGroups = DG_CONTROL;
  std::strcpy(out->Manufacturer, "Zivra Test Bench");
  std::strcpy(out->ProductFamily, "Probe");
  std::strcpy(out->ProductName, "Probe Source");
}

// The manager's entry, found as a source finds it: in the manager the
// application loaded.
TW_UINT16 notify(TW_UINT16 msg) {
  HMODULE manager = GetModuleHandleA("TWAIN_32");
  auto entry = reinterpret_cast<DSMENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(manager, "DSM_Entry")));
  if (entry == nullptr) return fail(TWCC_BUMMER);
  return entry(&self, &application, DG_CONTROL, DAT_NULL, msg, nullptr);
}

}  // namespace

ZEXPORT TW_UINT16 DS_Entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  ++calls;
  if (dg == DG_CONTROL && dat == DAT_STATUS && msg == MSG_GET) {
    static_cast<pTW_STATUS>(data)->ConditionCode = condition;
    condition = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }
  condition = TWCC_SUCCESS;
  if (dg == DG_CONTROL && dat == DAT_IDENTITY) {
    switch (msg) {
      case MSG_GET:
        identity(static_cast<pTW_IDENTITY>(data));
        return TWRC_SUCCESS;
      case MSG_OPENDS:
        if (std::strcmp(origin->ProductName, "refuse") == 0) return fail(TWCC_LOWMEMORY);
        application = *origin;
        self = *static_cast<pTW_IDENTITY>(data);
        return TWRC_SUCCESS;
      case MSG_CLOSEDS:
        application.Id = 0;
        return TWRC_SUCCESS;
      default:
        break;
    }
  }
  if (dg == DG_CONTROL && dat == DAT_CUSTOMBASE) return notify(msg);
  if (dg == DG_CONTROL && dat == DAT_CUSTOMBASE + 1) {
    // Notifies, then dispatches the thread's messages as a source does
    // while it waits for its server.
    const TW_UINT16 answer = notify(msg);
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    return answer;
  }
  if (dg == DG_CONTROL && dat == DAT_CUSTOMBASE + 2 && data != nullptr) {
    // Notifies, notes how many notifications the manager has recorded by
    // then, and closes the window it is given (the application's window
    // going away while its call is under way).
    auto* probe = static_cast<ProbeInsideCall*>(data);
    const TW_UINT16 answer = notify(msg);
    auto recorded = reinterpret_cast<UINT (*)(void*, UINT)>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("TWAIN_32"), "zwin_twain_notifications")));
    probe->recorded_inside = recorded != nullptr ? recorded(nullptr, 0) : 0xEEEE;
    if (probe->destroy != 0) DestroyWindow(probe->destroy);
    return answer;
  }
  if (dg == DG_CONTROL && dat == DAT_CUSTOMBASE + 3) {
    // A notification under an Id the manager never gave.
    TW_IDENTITY stranger = self;
    stranger.Id = 0xBEEF;
    HMODULE manager = GetModuleHandleA("TWAIN_32");
    auto entry = reinterpret_cast<DSMENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(manager, "DSM_Entry")));
    return entry != nullptr ? entry(&stranger, &application, DG_CONTROL, DAT_NULL, msg, nullptr) : fail(TWCC_BUMMER);
  }
  condition = TWCC_BADCAP;
  return TWRC_CHECKSTATUS;
}

// How many triplets the probe was given since it was loaded.
ZEXPORT TW_UINT32 ProbeCalls() { return calls; }
