/*
 * Records the server's notifications and lets a test steer how they are answered. Calls by
 * dispatch id go through the small forwarding functions to the same methods that vtable calls
 * reach, so both leave the same records. ScanCompleted also counts announced pages, and that count
 * picks the test's answer, failure or disconnection; once disconnected, the three notifications
 * fail unrecorded.
 */
#include "recording_callback.h"

#include "com/relay_types.h"

namespace relaytest {

namespace {

// Reached by dispatch id as well (the test type library has the three).
void scan_completed(void* o, zwin::com::Invocation& c) {
  static_cast<RecordingCallBack*>(o)->ScanCompleted(c.arg(0).plVal, c.arg(1).bstrVal);
}
void scan_cancelled(void* o, zwin::com::Invocation&) { static_cast<RecordingCallBack*>(o)->ScanCancelled(); }
void ping(void* o, zwin::com::Invocation&) { static_cast<RecordingCallBack*>(o)->Ping(); }

constexpr zwin::com::MemberInfo kMembers[] = {
    {kRelayCallBkScanCompleted, "ScanCompleted", DISPATCH_METHOD, VT_EMPTY, relay::types::kScanCompleted,
     scan_completed},
    {kRelayCallBkScanCancelled, "ScanCancelled", DISPATCH_METHOD, VT_EMPTY, {}, scan_cancelled},
    {kRelayCallBkPing, "Ping", DISPATCH_METHOD, VT_EMPTY, {}, ping}};
constexpr zwin::com::TypeDescription kType{TKIND_DISPATCH, IID_IRelayCallBk, "IRelayCallBk", nullptr, 0, kMembers};

}  // namespace

RecordingCallBack::RecordingCallBack() : Dispatchable(relay::types::kLibrary, kType) {}

STDMETHODIMP RecordingCallBack::QueryInterface(REFIID iid, void** out) {
  *out = iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IRelayCallBk ? this : nullptr;
  if (*out == nullptr) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

STDMETHODIMP RecordingCallBack::ScanCompleted(LONG* answer, BSTR text) {
  if (gone_) return RPC_E_DISCONNECTED;
  const std::string what = zwin::com::ansi_from_bstr(text);
  Record("ScanCompleted " + what);
  *answer = 0;
  // Other texts, such as "Non-UI Error", are recorded and answered 0 but do not advance the page
  // count.
  if (what != "ZIVRAXXX") return S_OK;
  ++pages;
  if (on_page) on_page(pages);
  // Checked after on_page, so with gone_at 2 the second page is still recorded and its step runs
  // before the call fails; the third is refused on entry.
  if (pages == gone_at) {
    gone_ = true;
    return RPC_E_DISCONNECTED;
  }
  // Looked up after on_page has run, so that step can still choose this page's answer.
  if (auto it = answers.find(pages); it != answers.end()) *answer = it->second;
  if (auto it = failures.find(pages); it != failures.end()) return it->second;
  return S_OK;
}

void RecordingCallBack::Record(const std::string& call) {
  calls.push_back(call);
  if (on_call) on_call(call);
}

STDMETHODIMP RecordingCallBack::ScanCancelled() {
  if (gone_) return RPC_E_DISCONNECTED;
  Record("ScanCancelled");
  return S_OK;
}

STDMETHODIMP RecordingCallBack::Ping() {
  if (gone_) return RPC_E_DISCONNECTED;
  Record("Ping");
  return S_OK;
}

}  // namespace relaytest
