// DAT_IDENTITY MSG_OPENDS and MSG_CLOSEDS: the session with the scanning
// server, from its start to its clean-up.

#include <string>

#include "host/source_host.h"
#include "link/scan_control.h"
#include "link/server_link.h"
#include "triplets/handlers.h"
#include "triplets/relay_error.h"

namespace zivrads {

namespace {

// The scanned file's storage filter for the set-up's format.
const char* storage_filter(TW_UINT16 format) {
  switch (format) {
    case TWFF_TIFF:
      return "TIFF";
    case TWFF_JFIF:
      return "JPG";
    default:
      return "BMP";
  }
}

// An open that failed somewhere after its first step: the boxes were shown;
// the source ends closed in state 3.
[[noreturn]] void fail_open(CSourceApp& app, HANDLE previous_cursor, int line) {
  app.application.Id = 0;
  host::restore_cursor(previous_cursor);
  try {
    CloseServerLink(*app.source);
  } catch (...) {
    // What could not be released stays with the source; it is closed all the same.
  }
  app.source->state = 3;
  host::uninitialize_com();
  refuse(TWCC_BUMMER, kControlSource, line);
}

// One guarded server call of the session's start: its automation error is
// shown with the server's description, then the step's text.
template <class Call>
bool guarded(Call call, const char* step, int line) {
  try {
    return call();
  } catch (const AutomationFailure& failure) {
    if (failure.raised) ShowCriticalError(failure.description, kControlSource, line);
    ShowCriticalError(step, kControlSource, line);
  } catch (...) {
    ShowCriticalError(step, kControlSource, line);
  }
  throw CRelayError(TWRC_FAILURE, TWCC_BUMMER, kControlSource, line);
}

// The server takes the callback object, sets up its window, reserves the
// scanner and loads its presets; false when one of them answers False.
bool start_session(CDataSource& source) {
  Automation& server = *source.server_links.server;
  Automation& callback = *source.server_links.callback;
  guarded([&] { return relay_calls::SetUpComServer(server, callback), true; }, "COM Server setup failed", __LINE__);
  return guarded([&] { return relay_calls::InitializeForm(server); }, "Severe scanner reserve error!", __LINE__) &&
         guarded([&] { return relay_calls::ReserveTheScanner(server); }, "Severe scanner reserve error!",
                 __LINE__) &&
         guarded([&] { return relay_calls::SetZSettingsINIFile(server); }, "Severe ZSettings error!", __LINE__);
}

// "<Windows directory>\ZIVRA", BMP.
void set_up_file_transfer(CSourceApp& app) {
  app.file_setup = TW_SETUPFILEXFER{};
  std::string name = host::windows_directory();
  if (name.empty() || name.back() != '\\') name += '\\';
  name += "ZIVRA";
  name.copy(app.file_setup.FileName, sizeof app.file_setup.FileName - 1);
  app.file_setup.Format = TWFF_BMP;
  app.source->file_setup = app.file_setup;
}

// The scan control's storage filter and the capability defaults.
void take_defaults(CSourceApp& app) {
  CDataSource& source = *app.source;
  try {
    ScanControl(*source.server_links.scan_control).SetIOStgFlt(storage_filter(source.file_setup.Format));
    source.caps.SetDefaultStruct(*source.server_links.scan_control);
  } catch (...) {
    ShowCriticalError("SetIOStgFlt or SetDefaultStruct Failed!", kControlSource, __LINE__);
    throw;
  }
}

}  // namespace

// Records the application, takes the Id the source manager gave the source
// and starts the session with the scanning server. Any failure leaves the
// source closed in state 3 with TWCC_BUMMER.
TW_UINT16 OpenDs(CSourceApp& app, const Triplet& triplet) {
  // The application's identity is copied from pOrigin: without one there is
  // nothing to record, and an Id of 0 is the mark of no application, so such
  // a caller could never be served again, nor close what it opened.
  if (triplet.origin == nullptr || triplet.origin->Id == 0) refuse(TWCC_BADVALUE, kControlSource, __LINE__);
  const HANDLE previous_cursor = host::show_wait_cursor();
  CDataSource& source = *app.source;
  bool started = false;
  try {
    if (!app.IsOpen()) app.application = *triplet.origin;
    source.identity.Id = static_cast<pTW_IDENTITY>(triplet.data)->Id;
    host::initialize_com();
    OpenServerLink(source);
    started = start_session(source);
    if (started) {
      source.state = 4;
      set_up_file_transfer(app);
      take_defaults(app);
    }
  } catch (...) {
    fail_open(app, previous_cursor, __LINE__);
  }
  if (!started) fail_open(app, previous_cursor, __LINE__);
  source.pending_xfers = 0;
  host::restore_cursor(previous_cursor);
  return TWRC_SUCCESS;
}

TW_UINT16 CloseDs(CSourceApp& app, const Triplet&) {
  CDataSource& source = *app.source;
  source.caps.SetPendingMessage(MSG_NULL);
  CloseServerLink(source);
  source.state = 3;
  app.application.Id = 0;
  host::uninitialize_com();
  return TWRC_SUCCESS;
}

}  // namespace zivrads
