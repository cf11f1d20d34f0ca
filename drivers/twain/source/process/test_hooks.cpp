// The test hooks' export, "ZivraDsTestHooks".

#include "process/test_hooks.h"

#include <stdexcept>

#include "process/source_app.h"
#include "process/test_faults.h"

namespace zivrads {

namespace {

// Lets tests drive and inspect the source from inside the process. The hooks read and write the
// live objects through TheSourceApp at each call, so they follow a rebuild. The armed fault and
// the call counter live outside those objects: the fault waits for RaiseTestFaultIfArmed, and the
// counter grows with each DSM_Msg call.
bool fault_armed = false;
long dsm_msg_calls = 0;

class Hooks final : public TestHooks {
 public:
  // Leaves dsm_msg_calls running, so a test compares counts before and after.
  void Reset() override {
    RebuildSourceApp();
    fault_armed = false;
    InstallServerCalls(nullptr);
  }
  void SetState(TW_UINT16 state) override { TheSourceApp().source->state = state; }
  TW_UINT16 State() override { return TheSourceApp().source->state; }
  void SetApplication(const TW_IDENTITY* identity) override {
    CSourceApp& app = TheSourceApp();
    // Null records an identity with Id 0, which IsOpen reads as closed.
    app.application = identity != nullptr ? *identity : TW_IDENTITY{};
  }
  TW_UINT16 ConditionCode() override { return TheSourceApp().condition_code; }
  void SetPendingEvent(TW_UINT16 message) override { TheSourceApp().source->caps.SetPendingMessage(message); }
  TW_UINT16 PendingEvent() override { return TheSourceApp().source->caps.GetPendingMessage(); }
  bool CloseDelivered() override { return TheSourceApp().source->close_delivered != 0; }
  void ArmHandlerFault() override { fault_armed = true; }
  void SetServerCalls(ServerCalls* calls) override { InstallServerCalls(calls); }
  void SetPixelFlavor(TW_UINT16 flavor) override { TheSourceApp().source->caps.SetPixelFlavor(flavor); }
  int32_t ExtraPages() override { return TheSourceApp().source->extra_pages; }
  int QueuedPages() override {
    int n = 0;
    // Counts unreadable pages too, since they are queued like the others.
    for (const CZImageInfo* p = TheSourceApp().source->queue_head; p != nullptr; p = p->next) ++n;
    return n;
  }
  bool ClosePosted() override { return TheSourceApp().source->close_posted != 0; }
  long DsmMsgCalls() override { return dsm_msg_calls; }
  TW_SETUPFILEXFER FileSetup() override { return TheSourceApp().source->file_setup; }
};

}  // namespace

void CountDsmMsgCall() { ++dsm_msg_calls; }

void RaiseTestFaultIfArmed() {
  if (!fault_armed) return;
  // Disarmed before the throw, so one arming gives one fault.
  fault_armed = false;
  throw std::runtime_error("fault planted by the tests");
}

}  // namespace zivrads

ZEXPORT zivrads::TestHooks* ZivraDsTestHooks() {
  static zivrads::Hooks hooks;
  return &hooks;
}
