#pragma once
// The data source's side of the notifications, for the server's tests: a
// callback object that records every notification in order ("ScanCompleted
// ZIVRAXXX", "ScanCancelled", "Ping"), answers each announced page with the
// status the test chose (0 when none), and runs a test's step while a page
// is announced (the page is in the mapping then). The client program
// relay_client hosts it too, printing each notification as it comes.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "relay/callback.h"
#include "win/com/typeinfo.h"

namespace relaytest {

class RecordingCallBack final : public zwin::com::Dispatchable<RecordingCallBack, IRelayCallBk> {
 public:
  RecordingCallBack();
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }  // owned by the test
  STDMETHODIMP ScanCompleted(LONG* answer, BSTR text) override;
  STDMETHODIMP ScanCancelled() override;
  STDMETHODIMP Ping() override;

  // The status for the n-th announced page (from 1).
  std::map<int, LONG> answers;
  // The failure ScanCompleted gives for the n-th announced page; the page
  // still counts as announced.
  std::map<int, HRESULT> failures;
  // The client's process ends while the n-th page is announced (0: never):
  // that call and every later one answer RPC_E_DISCONNECTED and record
  // nothing more.
  int gone_at = 0;
  // Runs during each page's announcement, with its number.
  std::function<void(int page)> on_page;
  // Runs after each notification is recorded, with its record.
  std::function<void(const std::string& call)> on_call;
  std::vector<std::string> calls;
  int pages = 0;
  ULONG refs = 1;

 private:
  void Record(const std::string& call);
  bool gone_ = false;
};

}  // namespace relaytest
