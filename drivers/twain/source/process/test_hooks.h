#pragma once
// The source's test hooks, through the export "ZivraDsTestHooks": they put
// the source in a TWAIN state, record an application and plant a
// notification or a fault, so the state table can be tested without a
// scanning server. Not part of the source's TWAIN interface.

#include "link/scan_server.h"
#include "twain/protocol.h"

namespace zivrads {

class TestHooks {
 public:
  // Builds the source's objects anew, as at the first call.
  virtual void Reset() = 0;
  virtual void SetState(TW_UINT16 state) = 0;
  virtual TW_UINT16 State() = 0;
  // Records `identity` as the application that has the source open (null:
  // none), as MSG_OPENDS does.
  virtual void SetApplication(const TW_IDENTITY* identity) = 0;
  // The condition code DAT_STATUS would answer, without clearing it.
  virtual TW_UINT16 ConditionCode() = 0;
  // The notification MSG_PROCESSEVENT delivers next.
  virtual void SetPendingEvent(TW_UINT16 message) = 0;
  virtual TW_UINT16 PendingEvent() = 0;
  virtual bool CloseDelivered() = 0;
  // The next handler the dispatcher calls throws a std::runtime_error.
  virtual void ArmHandlerFault() = 0;
  // Server calls in place of the link's (null: the link's again; Reset
  // puts the link's back).
  virtual void SetServerCalls(ServerCalls* calls) = 0;
  // The pixel flavor pages are read with.
  virtual void SetPixelFlavor(TW_UINT16 flavor) = 0;
  virtual int32_t ExtraPages() = 0;
  virtual int QueuedPages() = 0;
  virtual bool ClosePosted() = 0;
  // DSM_Msg calls of this copy of the library.
  virtual long DsmMsgCalls() = 0;
  // The temporary-file set-up of the open source.
  virtual TW_SETUPFILEXFER FileSetup() = 0;

 protected:
  ~TestHooks() = default;
};

}  // namespace zivrads

// The one instance of the hooks.
typedef zivrads::TestHooks* (*ZivraDsTestHooksProc)();
