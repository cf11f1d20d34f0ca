// The callback object twxcallbk in the application's process, called from
// another process through its vtable: by the real scanning server during a
// scan and between scans (ScanCompleted, ScanCancelled, Ping), and by a
// peer process of the test's with a null name, which the source answers
// with its bad-pointer error while a session is enabled.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>

#include "relay/callback.h"
#include "relay_fixture.h"
#include "test_files.h"
#include "win/com/remote.h"

extern char** environ;

namespace twaintest {
namespace {

using namespace std::chrono_literals;

// How the platform names an incoming call in INTERFACEINFO's wMethod: a
// call of one of the interface's own slots through the vtable, or one by
// dispatch id through IDispatch::Invoke.
constexpr WORD kThroughVtable = 6;
constexpr WORD kByDispatchId = 3;

// Counts the calls that reach this process's callback objects, and lets
// every call and message through as without a filter.
class CallBackCalls final : public IMessageFilter {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IMessageFilter ? this : nullptr;
    return *out != nullptr ? S_OK : E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }  // lives on the test's stack
  STDMETHODIMP_(DWORD) HandleInComingCall(DWORD, DWORD, DWORD, LPINTERFACEINFO info) override {
    if (info != nullptr && info->iid == IID_IRelayCallBk) {
      if (info->wMethod == kThroughVtable) ++through_vtable;
      if (info->wMethod == kByDispatchId) ++by_dispatch_id;
    }
    return SERVERCALL_ISHANDLED;
  }
  STDMETHODIMP_(DWORD) RetryRejectedCall(DWORD, DWORD, DWORD) override { return DWORD(-1); }
  STDMETHODIMP_(DWORD) MessagePending(DWORD, DWORD, DWORD) override { return PENDINGMSG_WAITDEFPROCESS; }

  int through_vtable = 0;
  int by_dispatch_id = 0;
};

// Dispatches the thread's messages (and with them the incoming calls) until
// `done` or the time is up.
void pump(std::chrono::seconds limit, const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < until) {
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    std::this_thread::sleep_for(10ms);
  }
}

class CallBackAcrossProcesses : public RelayServerTest {
 protected:
  void SetUp() override {
    RelayServerTest::SetUp();
    if (HasFatalFailure()) return;
    // The application's own apartment, which outlives the source's.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ASSERT_EQ(CoRegisterMessageFilter(&calls_, nullptr), S_OK);
  }
  void TearDown() override {
    CoRegisterMessageFilter(nullptr, nullptr);
    // The callback library goes with its objects: it keeps the DSM_Msg of
    // the zivra.ds it first found, which the next test loads anew.
    CoFreeUnusedLibraries();
    CoUninitialize();
    RelayServerTest::TearDown();
  }
  TW_UINT16 user_interface(TW_UINT16 msg, TW_BOOL show) {
    TW_USERINTERFACE ui{show, FALSE, 0};
    return from_app(DG_CONTROL, DAT_USERINTERFACE, msg, &ui);
  }

  CallBackCalls calls_;
};

// One sheet scanned without the server's window: its page comes through
// ScanCompleted and the end of the session through ScanCancelled, so the
// transfer of the page ends the transfers at once. With the window shown,
// the server's poll reaches the callback's Ping within its 10 seconds.
TEST_F(CallBackAcrossProcesses, TheServerCallsTheThreeMethodsThroughTheVtable) {
  load_feeder(1);
  ASSERT_EQ(open_source(), TWRC_SUCCESS) << hooks_->ConditionCode();
  const long before = hooks_->DsmMsgCalls();
  ASSERT_EQ(user_interface(MSG_ENABLEDS, FALSE), TWRC_SUCCESS) << hooks_->ConditionCode();
  pump(120s, [&] { return hooks_->DsmMsgCalls() >= before + 2; });
  ASSERT_EQ(hooks_->DsmMsgCalls(), before + 2) << "the page and the end of the session";
  EXPECT_GE(calls_.through_vtable, 2);
  EXPECT_EQ(calls_.by_dispatch_id, 0);
  EXPECT_EQ(hooks_->State(), 6);
  EXPECT_EQ(hooks_->QueuedPages(), 1);

  TW_UINT32 dib = 0;
  ASSERT_EQ(from_app(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE);
  EXPECT_GT(GlobalSize(static_cast<HGLOBAL>(dib)), 1700u / 8 * 2200) << "a letter page at 200 dpi";
  GlobalFree(static_cast<HGLOBAL>(dib));
  TW_PENDINGXFERS pending{0xEEEE, {0}};
  ASSERT_EQ(from_app(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
  EXPECT_EQ(pending.Count, 0) << "ScanCancelled ended the transfers";
  EXPECT_EQ(hooks_->State(), 5);
  ASSERT_EQ(user_interface(MSG_DISABLEDS, FALSE), TWRC_SUCCESS);

  // The calls that reach nothing in the source are the poll's.
  const auto pings = [&] { return calls_.through_vtable - static_cast<int>(hooks_->DsmMsgCalls() - before); };
  const int pinged = pings();
  ASSERT_EQ(user_interface(MSG_ENABLEDS, TRUE), TWRC_SUCCESS) << hooks_->ConditionCode();
  pump(25s, [&] { return pings() > pinged; });
  EXPECT_GT(pings(), pinged) << "the poll's Ping within its 10 seconds";
  EXPECT_EQ(hooks_->DsmMsgCalls(), before + 2);
  EXPECT_EQ(calls_.by_dispatch_id, 0);
  ASSERT_EQ(user_interface(MSG_DISABLEDS, FALSE), TWRC_SUCCESS);
  ASSERT_EQ(close_source(), TWRC_SUCCESS);
  EXPECT_TRUE(servers_ended());
  EXPECT_EQ(boxes_, 0);
}

// A class of the test's own under which this process hands its callback
// object to the peer.
constexpr CLSID kPeerClass = {0x7E1A20F0, 0x19C2, 0x4D0B, {0x8A, 0x5E, 0x54, 0x45, 0x53, 0x54, 0x00, 0x01}};

class HandOut final : public IClassFactory {
 public:
  explicit HandOut(IUnknown* object) : object_(object) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IClassFactory ? this : nullptr;
    return *out != nullptr ? S_OK : E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }  // lives on the test's stack
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    *out = nullptr;
    return outer != nullptr ? CLASS_E_NOAGGREGATION : object_->QueryInterface(iid, out);
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  IUnknown* object_;
};

// Runs the peer (this program's CallBackPeer test) while this thread
// serves its calls; its report, or "" when it failed.
std::string run_peer(const std::string& report) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  const std::string filter = "--gtest_filter=CallBackPeer.DISABLED_CallsTheObjectItIsHanded";
  const char* argv[] = {self.c_str(), filter.c_str(), "--gtest_also_run_disabled_tests", nullptr};
  ::setenv("ZV_CALLBACK_PEER", report.c_str(), 1);
  ::setenv("ZV_CALLBACK_PEER_ROOT", std::getenv("ZIVRA_ROOT"), 1);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ);
  ::unsetenv("ZV_CALLBACK_PEER");
  ::unsetenv("ZV_CALLBACK_PEER_ROOT");
  if (spawned != 0) return "";
  int status = -1;
  pump(60s, [&] { return waitpid(pid, &status, WNOHANG) == pid; });
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return "";
  }
  return ztest::read_file(report);
}

// The server never names nothing, but another process may: the null comes
// across as a null, and while a session is enabled the source answers it
// with 20198 (outside states 5 to 7 it ignores the page message: 0).
TEST_F(CallBackAcrossProcesses, ANullNameFromAnotherProcessIsABadPointer) {
  ASSERT_EQ(open_source(), TWRC_SUCCESS) << hooks_->ConditionCode();
  IUnknown* callback = nullptr;
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"RelayCallBk.RelayCallBk.1", &clsid), S_OK);
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&callback)),
            S_OK);
  HandOut factory(callback);
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(kPeerClass, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  const std::pair<TW_UINT16, const char*> rows[] = {
      {4, "ScanCompleted 0 0\nPing 0\n"},
      {5, "ScanCompleted 0 20198\nPing 0\n"},
      {6, "ScanCompleted 0 20198\nPing 0\n"},
      {7, "ScanCompleted 0 20198\nPing 0\n"},
  };
  const std::string report = ztest::native("C:\\peer.txt");
  for (const auto& [state, expected] : rows) {
    SCOPED_TRACE(state);
    hooks_->SetState(state);
    const long before = hooks_->DsmMsgCalls();
    calls_.through_vtable = 0;
    EXPECT_EQ(run_peer(report), expected);
    EXPECT_EQ(hooks_->DsmMsgCalls(), before + 1);
    EXPECT_GE(calls_.through_vtable, 2) << "the peer's two calls, and any poll of the server's";
    EXPECT_EQ(hooks_->QueuedPages(), 0);
    EXPECT_EQ(hooks_->State(), state);
  }
  CoRevokeClassObject(cookie);
  callback->Release();
  hooks_->SetState(4);
  ASSERT_EQ(close_source(), TWRC_SUCCESS);
  EXPECT_TRUE(servers_ended());
}

// The peer: takes the callback object the test hands out and calls it
// through its vtable (a proxy of this process), writing each result.
TEST(CallBackPeer, DISABLED_CallsTheObjectItIsHanded) {
  const char* report = std::getenv("ZV_CALLBACK_PEER");
  const char* root = std::getenv("ZV_CALLBACK_PEER_ROOT");
  ASSERT_NE(report, nullptr);
  ASSERT_NE(root, nullptr);
  ::setenv("ZIVRA_ROOT", root, 1);
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  IRelayCallBk* callback = nullptr;
  ASSERT_EQ(CoCreateInstance(kPeerClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IRelayCallBk,
                             reinterpret_cast<void**>(&callback)),
            S_OK);
  LONG answer = -5;
  const HRESULT completed = callback->ScanCompleted(&answer, nullptr);
  const HRESULT pinged = callback->Ping();
  callback->Release();
  CoUninitialize();
  ztest::write_file(report, "ScanCompleted " + std::to_string(completed) + " " + std::to_string(answer) + "\nPing " +
                                std::to_string(pinged) + "\n");
}

}  // namespace
}  // namespace twaintest
