#pragma once
// The COM face of the server object: IDispatch over the type library's
// members and the dual interface's vtable, both forwarding to RelayServer.
// An error that a member does not catch fails the call: HRESULT
// 0x800A0000 | number through the vtable, DISP_E_EXCEPTION with that scode
// through IDispatch.

#include "com/server_object.h"
#include "relay/server.h"
#include "windows.h"

namespace relay {

// Objects alive in the process; the last one's release ends the message
// loop.
long LiveObjects();

// Ends the objects whose last reference went (the last one's end ends the
// message loop), cleaning up first those whose client went without
// Cleanup_COM_Server (its connection closed). The program's loop calls it
// after each message it dispatches, where no call, scan or box of the
// window is under way.
void EndReleasedObjects();

// The class object of IRelayServer: each object it makes drives the
// process's one scanning window.
class ServerFactory final : public IClassFactory {
 public:
  explicit ServerFactory(WindowSlot& windows) : windows_(windows) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  WindowSlot& windows_;
};

}  // namespace relay
