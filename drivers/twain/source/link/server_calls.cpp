// The typed calls of the scanning server's interface, by dispatch id.

#include "link/server_link.h"

namespace zivrads::relay_calls {

namespace {

// Dispatch ids of _IRelayServer.
enum : DispatchId {
  // This id and the next are read as object properties; the ones below are invoked as methods.
  kZscanObject = 0x68030065,
  kJobResultsCol = 0x68030064,
  kShowUI = 0x60030066,
  kHideUI = 0x60030067,
  kGetHWND = 0x60030069,
  kReserveTheScanner = 0x6003006A,
  kScanWithoutUI = 0x6003006B,
  kSetUpComServer = 0x6003006F,
  kCleanupComServer = 0x60030070,
  kSetZSettingsINIFile = 0x60030071,
  kBadTriplet = 0x60030072,
  kInitializeForm = 0x60030073,
  kSetPageCount = 0x60030074,
};

// The list's backing array lives until the caller's full expression ends, so the span is valid
// during Call but must not be kept afterwards. The same holds for text and object pointers, which
// Argument only borrows.
LONG call(Automation& server, DispatchId id, std::initializer_list<Argument> args, Result result) {
  return server.Call(id, std::span<const Argument>(args.begin(), args.size()), result);
}

}  // namespace

void SetPageCount(Automation& server, LONG count) { call(server, kSetPageCount, {Argument::Long(count)}, Result::None); }
void ShowUI(Automation& server, const char* file_name) {
  call(server, kShowUI, {Argument::String(file_name)}, Result::None);
}
void HideUI(Automation& server) { call(server, kHideUI, {}, Result::None); }
LONG GetHWND(Automation& server) { return call(server, kGetHWND, {}, Result::Long); }
// A Bool result arrives as 1 or 0 in a LONG, and the comparison turns it back into bool.
bool ReserveTheScanner(Automation& server) { return call(server, kReserveTheScanner, {}, Result::Bool) != 0; }
LONG ScanWithoutUI(Automation& server, const char* file_name, bool batch_mode) {
  // Arguments go by position, so this order has to match the server's declaration.
  return call(server, kScanWithoutUI, {Argument::String(file_name), Argument::Bool(batch_mode)}, Result::Long);
}
void SetUpComServer(Automation& server, Automation& callback) {
  // Passes the callback's address only; ownership stays with the caller.
  call(server, kSetUpComServer, {Argument::Object(&callback)}, Result::None);
}
void CleanupComServer(Automation& server) { call(server, kCleanupComServer, {}, Result::None); }
bool SetZSettingsINIFile(Automation& server) { return call(server, kSetZSettingsINIFile, {}, Result::Bool) != 0; }
void BadTriplet(Automation& server, LONG dg, short dat, short msg, short cap) {
  // Only dg travels as a 32-bit Long. The other three are widened into the argument's number, of
  // which the low 16 bits count.
  call(server, kBadTriplet, {Argument::Long(dg), Argument::Short(dat), Argument::Short(msg), Argument::Short(cap)},
       Result::None);
}
bool InitializeForm(Automation& server) { return call(server, kInitializeForm, {}, Result::Bool) != 0; }
// The result is a connection of its own that the caller owns, and it may be null, so test it
// before use as attach_controls does.
DispatchLink ScanControlObject(Automation& server) { return server.GetObjectProperty(kZscanObject); }
DispatchLink JobResultsCollection(Automation& server) { return server.GetObjectProperty(kJobResultsCol); }

}  // namespace zivrads::relay_calls
