#pragma once
// RelayCallBk: the object through which the scanning server, from its own
// process, tells the TWAIN data source about pages, a cancelled scan and
// that it still answers. Each call is handed to the data source's DSM_Msg
// in this process; the object keeps no state and every method answers S_OK.

#include <atomic>

#include "relay/callback.h"
#include "win/com/typeinfo.h"

namespace twxcallbk {

// Objects alive and locks on the class object, for DllCanUnloadNow.
extern std::atomic<long> g_objects;
extern std::atomic<long> g_locks;

// The type library TWXCALLBKLib (type_library.cpp).
extern const zwin::com::LibraryDescription kLibrary;
extern const zwin::com::TypeDescription kCallBkInterface;

class RelayCallBk final : public zwin::com::Dispatchable<RelayCallBk, IRelayCallBk> {
 public:
  RelayCallBk();
  ~RelayCallBk();
  RelayCallBk(const RelayCallBk&) = delete;
  RelayCallBk& operator=(const RelayCallBk&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override;

  // DSM_Msg(257, InStr); its answer goes to *ZER_RetVal (when given).
  STDMETHODIMP ScanCompleted(LONG* ZER_RetVal, BSTR InStr) override;
  // DSM_Msg(258, null); its answer is not looked at.
  STDMETHODIMP ScanCancelled() override;
  STDMETHODIMP Ping() override { return S_OK; }

 private:
  std::atomic<ULONG> refs_{1};
};

// The data source's DSM_Msg: that of the zivra.ds already in the process,
// or of the one loaded here when there is none; 20023 (bad parameter) when
// no data source can be found.
LONG CallDataSource(DWORD msg, const char16_t* text);

}  // namespace twxcallbk
