#pragma once
// The link to the scanning server: opening and closing its connections,
// the boxes and reports of its failures, and the typed calls of the
// server's interface _IRelayServer by dispatch id.

#include <string>

#include "process/data_source.h"

namespace zivrads {

// The name the link's failures are reported under.
inline constexpr const char* kLinkSource = "cda";

// Creates the callback object and the server object and attaches the
// server's scan control and page result collection, in this order. A
// failure shows its box and throws CRelayError (TWCC_BUMMER); what was
// attached before stays for CloseServerLink.
void OpenServerLink(CDataSource& source);

// Releases the callback, page result, scan control and server connections
// in this order, telling the server to clean up first. A connection already
// null is left alone; a failing clean-up still releases the server
// connection.
void CloseServerLink(CDataSource& source);

// "Zivra Critical Error" box: "<text>\r\nFile: '<source>' at line <line>",
// no owner, stop icon, system-modal.
void ShowCriticalError(const std::string& text, const char* source, int line);

// The scan control of an open source; refuses with TWCC_BUMMER when there is
// no link (a handler reached outside a session).
Automation& ScanControlOf(const CDataSource& source, const char* where, int32_t line);

// Refuses a handler whose work is the scanning server's while no link to it
// is held: TWRC_FAILURE, TWCC_BUMMER.
[[noreturn]] void RefuseWithoutServer(const CDataSource& source, const char* where, int32_t line);

// Calls of the server's _IRelayServer, each one invocation by dispatch id;
// a failure throws AutomationFailure.
namespace relay_calls {
void SetPageCount(Automation& server, LONG count);
void ShowUI(Automation& server, const char* file_name);
void HideUI(Automation& server);
LONG GetHWND(Automation& server);
bool ReserveTheScanner(Automation& server);
LONG ScanWithoutUI(Automation& server, const char* file_name, bool batch_mode);
void SetUpComServer(Automation& server, Automation& callback);
void CleanupComServer(Automation& server);
bool SetZSettingsINIFile(Automation& server);
void BadTriplet(Automation& server, LONG dg, short dat, short msg, short cap);
bool InitializeForm(Automation& server);
// The server window's scan control and page result collection (null when
// the server holds none).
DispatchLink ScanControlObject(Automation& server);
DispatchLink JobResultsCollection(Automation& server);
}  // namespace relay_calls

}  // namespace zivrads
