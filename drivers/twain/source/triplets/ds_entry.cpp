// DS_Entry: every triplet an application sends the source, through the
// source manager, in five steps.

#include "host/source_host.h"
#include "process/twain_source.h"
#include "triplets/handlers.h"
#include "triplets/relay_error.h"

namespace {

using zivrads::Triplet;

bool is_status_get(const Triplet& t) { return t.dg == DG_CONTROL && t.dat == DAT_STATUS && t.msg == MSG_GET; }
bool is_disable(const Triplet& t) {
  return t.dg == DG_CONTROL && t.dat == DAT_USERINTERFACE && t.msg == MSG_DISABLEDS;
}

// Step 2: the condition code survives only for DAT_STATUS to read; after a
// failure the application that has the source open can always disable it.
// Only that application: a caller the origin check refuses must not move
// the state, and a closed source forced to state 5 could never be opened
// again.
void start_condition_code(CSourceApp& app, const Triplet& t) {
  if (is_status_get(t)) return;
  if (is_disable(t) && app.condition_code != TWCC_SUCCESS && app.IsOpen() && app.IsApplication(t.origin)) {
    app.source->state = 5;
  }
  app.condition_code = TWCC_SUCCESS;
}

// Step 3: one application at a time.
bool refused_by_origin(const CSourceApp& app, const Triplet& t) { return app.IsOpen() && !app.IsApplication(t.origin); }

// Step 5: the dispatcher, with the refusals it throws turned into answers.
TW_UINT16 dispatch(CSourceApp& app, const Triplet& t) {
  try {
    return zivrads::DispatchTriplet(app, t);
  } catch (const CRelayError& error) {
    app.condition_code = error.condition_code;
    return error.return_code;
  } catch (...) {
    // Whatever the debug library's report asks for (-1 is a request to break
    // into a debugger), the source answers the failure and goes on.
    zivrads::host::report_assertion(zivrads::kEntrySource, "!\"Unhandled exception!\"", __LINE__);
    app.condition_code = TWCC_BUMMER;
    return TWRC_FAILURE;
  }
}

}  // namespace

TW_UINT16 DS_Entry(pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData) {
  CSourceApp* app = nullptr;
  try {
    app = &zivrads::TheSourceApp();  // step 1
  } catch (...) {
    return TWRC_FAILURE;  // no memory for the source's objects: nothing to report to
  }
  const Triplet triplet{pOrigin, DG, DAT, MSG, pData};
  start_condition_code(*app, triplet);
  if (refused_by_origin(*app, triplet)) {
    app->condition_code = TWCC_MAXCONNECTIONS;
    return TWRC_FAILURE;
  }
  // Step 4: notifications go only to the application that has the source
  // open; any other caller is refused by the dispatcher.
  if (MSG == MSG_PROCESSEVENT && app->IsOpen()) return zivrads::ProcessEvent(*app->source, pData);
  return dispatch(*app, triplet);
}
