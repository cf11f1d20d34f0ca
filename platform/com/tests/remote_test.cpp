#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "local_classes.h"
#include "processes.h"
#include "win/path.h"

namespace {

using Clock = std::chrono::steady_clock;
using zwin::com::ansi_from_bstr;
using zwin::com::AutomationError;
using zwin::com::Invocation;

// These tests cross a process boundary for real: the server is a program
// that activation starts. Waits on the other process are bounded and their
// assertions loose.
class Remote : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    std::string out;
    ASSERT_EQ(ztest::run_program({ZV_LOCAL_SERVER, "-RegServer"}, &out), 0) << out;
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"ZwComLocal.Echo.1", &clsid), S_OK);
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&echo)),
              S_OK);
    server_pid = get(kEchoPid).lVal;
  }
  void TearDown() override {
    if (echo != nullptr) echo->Release();
    CoRegisterMessageFilter(nullptr, nullptr);
    CoUninitialize();
    if (server_pid > 0) ::kill(server_pid, SIGKILL);  // one that hangs stays otherwise
  }

  HRESULT invoke(DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result, EXCEPINFO* e = nullptr) {
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS dp{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    if (flags == DISPATCH_PROPERTYPUT) {
      dp.rgdispidNamedArgs = &put;
      dp.cNamedArgs = 1;
    }
    return echo->Invoke(id, IID_NULL, 0, flags, &dp, result, e, nullptr);
  }
  VARIANT get(DISPID id) {
    VARIANT r;
    VariantInit(&r);
    EXPECT_EQ(invoke(id, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    return r;
  }
  static VARIANT i4(LONG x) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = x;
    return v;
  }
  bool server_ends(int seconds) {
    for (int i = 0; i < seconds * 100; ++i) {
      if (::kill(server_pid, 0) != 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  IDispatch* echo = nullptr;
  pid_t server_pid = 0;
};

TEST_F(Remote, StartedServerIsDrivenByNameAndIdAndEndsWithItsLastObject) {
  EXPECT_NE(server_pid, ::getpid());
  LPOLESTR names[] = {const_cast<LPOLESTR>(u"value")};
  DISPID id = 0;
  ASSERT_EQ(echo->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
  EXPECT_EQ(id, kEchoValue);
  ASSERT_EQ(invoke(id, DISPATCH_PROPERTYPUT, {i4(42)}, nullptr), S_OK);
  EXPECT_EQ(get(kEchoValue).lVal, 42);
  VARIANT name = get(kEchoName);
  EXPECT_EQ(ansi_from_bstr(name.bstrVal), "echo");
  VariantClear(&name);
  // A second client's object lives in the same server.
  IDispatch* second = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_ZwLocalEcho, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&second)),
            S_OK);
  EXPECT_EQ(get(kEchoObjects).lVal, 2);
  second->Release();
  EXPECT_EQ(get(kEchoObjects).lVal, 1);
  echo->Release();
  echo = nullptr;
  EXPECT_TRUE(server_ends(10));
}

TEST_F(Remote, AutomationErrorsAndByReferenceArgumentsCrossTheProcess) {
  EXCEPINFO e{};
  VARIANT r;
  VariantInit(&r);
  ASSERT_EQ(invoke(kEchoBroken, DISPATCH_PROPERTYGET, {}, &r, &e), DISP_E_EXCEPTION);
  EXPECT_EQ(e.scode, static_cast<SCODE>(0x800A0000u | 20013));
  EXPECT_EQ(ansi_from_bstr(e.bstrDescription), "Device not reserved");
  EXPECT_EQ(ansi_from_bstr(e.bstrSource), "ZwComLocal");
  SysFreeString(e.bstrDescription);
  SysFreeString(e.bstrSource);
  SysFreeString(e.bstrHelpFile);
  VARIANT inner = i4(21);
  VARIANT ref;
  VariantInit(&ref);
  ref.vt = VT_VARIANT | VT_BYREF;
  ref.pvarVal = &inner;
  ASSERT_EQ(invoke(kEchoSwap, DISPATCH_METHOD, {ref}, nullptr), S_OK);
  EXPECT_EQ(inner.lVal, 42);
}

// The client's callback object: member 1 (n, long by reference) answers
// n + 1 and, while the first call is pending, calls the server again.
struct Callback : zwin::com::Dispatchable<Callback, IDispatch> {
  static void answer(void* o, Invocation& c) {
    auto& self = *static_cast<Callback*>(o);
    ++self.calls;
    VARIANT r;
    VariantInit(&r);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    self.nested = self.server->Invoke(kEchoValue, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &r, nullptr, nullptr);
    *c.arg(1).plVal = c.i4(0) + 1 + r.lVal;
  }
  static constexpr zwin::com::ParamInfo kParams[] = {{"n", VT_I4}, {"answer", VT_I4 | VT_BYREF}};
  static constexpr zwin::com::MemberInfo kMembers[] = {{1, "Answer", DISPATCH_METHOD, VT_EMPTY, kParams, answer}};
  static constexpr IID kIid = {0x5A1E0310, 0x2801, 0x4C0A, {0x9A, 0x10, 0, 0, 0, 0, 3, 0x10}};
  static constexpr zwin::com::TypeDescription kType{TKIND_DISPATCH, kIid, "Callback", nullptr, 0, kMembers};
  static constexpr const zwin::com::TypeDescription* kTypes[] = {&kType};
  static constexpr zwin::com::LibraryDescription kLib{kIid, "CallbackLib", nullptr, 1, 0, kTypes};

  explicit Callback(IDispatch* s) : Dispatchable(kLib, kType), server(s) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }

  IDispatch* server;
  ULONG refs = 1;
  int calls = 0;
  HRESULT nested = E_FAIL;
};

TEST_F(Remote, ServerCallsBackIntoTheWaitingClientWhichCallsTheServerAgain) {
  ASSERT_EQ(invoke(kEchoValue, DISPATCH_PROPERTYPUT, {i4(100)}, nullptr), S_OK);
  Callback sink(echo);
  VARIANT arg;
  VariantInit(&arg);
  arg.vt = VT_DISPATCH;
  arg.pdispVal = &sink;
  VARIANT r;
  VariantInit(&r);
  ASSERT_EQ(invoke(kEchoCallBack, DISPATCH_METHOD, {arg, i4(5)}, &r), S_OK);
  EXPECT_EQ(sink.calls, 1);
  EXPECT_EQ(sink.nested, S_OK);
  EXPECT_EQ(r.lVal, 106);
  EXPECT_EQ(sink.refs, 1u);  // the server let the callback go after the call
}

// The dual and custom interfaces are carried slot by slot from their
// registered tables: integers, a 16-bit boolean, float and double (passed
// in other registers than the rest), BSTRs both ways and an object.
TEST_F(Remote, DualVtableAndCustomInterfaceCrossTheProcess) {
  IZwEchoDual* dual = nullptr;
  ASSERT_EQ(echo->QueryInterface(IID_IZwEchoDual, reinterpret_cast<void**>(&dual)), S_OK);
  ASSERT_EQ(dual->put_Value(41), S_OK);
  LONG value = 0;
  ASSERT_EQ(dual->get_Value(&value), S_OK);
  EXPECT_EQ(value, 41);
  EXPECT_EQ(get(kEchoValue).lVal, 41);  // one object behind both
  BSTR name = nullptr;
  ASSERT_EQ(dual->get_Name(&name), S_OK);
  EXPECT_EQ(ansi_from_bstr(name), "echo");
  SysFreeString(name);
  BSTR text = zwin::com::bstr_from_ansi("page\xB3");
  BSTR described = nullptr;
  ASSERT_EQ(dual->Describe(text, 3, 2.5, &described), S_OK);
  EXPECT_EQ(ansi_from_bstr(described), "page\xB3:3:7.5");
  SysFreeString(described);
  SysFreeString(text);
  EXPECT_EQ(dual->get_Value(nullptr), E_POINTER);

  Callback sink(echo);
  LONG answer = 0;
  ASSERT_EQ(dual->CallBack(&sink, 5, &answer), S_OK);
  EXPECT_EQ(answer, 5 + 1 + 41);
  EXPECT_EQ(sink.nested, S_OK);
  EXPECT_EQ(sink.refs, 1u);

  IZwTally* tally = nullptr;
  ASSERT_EQ(dual->QueryInterface(IID_IZwTally, reinterpret_cast<void**>(&tally)), S_OK);
  double mean = 0;
  EXPECT_EQ(tally->Mean(1.0f, &mean), E_FAIL);  // the server's own failure code
  ASSERT_EQ(tally->Add(10, VARIANT_FALSE), S_OK);
  ASSERT_EQ(tally->Add(4, VARIANT_TRUE), S_OK);
  LONG total = 0;
  ASSERT_EQ(tally->get_Total(&total), S_OK);
  EXPECT_EQ(total, 6);
  ASSERT_EQ(tally->Mean(0.5f, &mean), S_OK);
  EXPECT_DOUBLE_EQ(mean, 1.5);

  // VARIANTs by value, by reference and as the result; a by-reference one
  // comes back also when the call fails.
  VARIANT offer, held, previous;
  VariantInit(&offer);
  VariantInit(&held);
  offer.vt = VT_BSTR;
  offer.bstrVal = zwin::com::bstr_from_ansi("sheet");
  held.vt = VT_I4;
  held.lVal = 70000;
  ASSERT_EQ(tally->Trade(offer, 9, &held, &previous), S_OK);
  EXPECT_EQ(previous.vt, VT_I4);
  EXPECT_EQ(previous.lVal, 70000);
  ASSERT_EQ(held.vt, VT_BSTR);
  EXPECT_EQ(ansi_from_bstr(held.bstrVal), "sheet");
  VariantClear(&offer);
  offer.vt = VT_I2;
  offer.iVal = -3;
  EXPECT_EQ(tally->Trade(offer, 0, &held, &previous), E_INVALIDARG);
  EXPECT_EQ(previous.vt, VT_EMPTY);  // no result after a failure
  EXPECT_EQ(held.vt, VT_I2);
  EXPECT_EQ(held.iVal, -3);
  EXPECT_EQ(tally->Trade(offer, 1, nullptr, &previous), E_POINTER);

  // Identity: every face answers the same IUnknown.
  IUnknown *a = nullptr, *b = nullptr;
  ASSERT_EQ(tally->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a)), S_OK);
  ASSERT_EQ(echo->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b)), S_OK);
  EXPECT_EQ(a, b);
  a->Release();
  b->Release();
  // An interface without a registered table is not carried.
  IUnknown* unknown = nullptr;
  EXPECT_EQ(tally->QueryInterface(Callback::kIid, reinterpret_cast<void**>(&unknown)), E_NOINTERFACE);
  EXPECT_EQ(unknown, nullptr);
  tally->Release();
  dual->Release();

  // Created through the custom interface straight away.
  IZwTally* fresh = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_ZwLocalEcho, nullptr, CLSCTX_LOCAL_SERVER, IID_IZwTally,
                             reinterpret_cast<void**>(&fresh)),
            S_OK);
  ASSERT_EQ(fresh->get_Total(&total), S_OK);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(get(kEchoObjects).lVal, 2);
  fresh->Release();
  EXPECT_EQ(get(kEchoObjects).lVal, 1);
}

TEST_F(Remote, VtableCallToAKilledServerIsDisconnected) {
  IZwTally* tally = nullptr;
  ASSERT_EQ(echo->QueryInterface(IID_IZwTally, reinterpret_cast<void**>(&tally)), S_OK);
  ASSERT_EQ(::kill(server_pid, SIGKILL), 0);
  ASSERT_TRUE(server_ends(10));
  LONG total = -1;
  EXPECT_EQ(tally->get_Total(&total), RPC_E_DISCONNECTED);
  EXPECT_EQ(total, 0);
  tally->Release();
}

// A window of the test thread that notes when it gets a message.
std::atomic<int> g_seen{0};
LRESULT CALLBACK note_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_APP + 7) {
    ++g_seen;
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

// Counts what the client's filter is asked.
struct ClientFilter : IMessageFilter {
  int pending = 0, retries = 0;
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IMessageFilter ? this : nullptr;
    return *out != nullptr ? S_OK : E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP_(DWORD) HandleInComingCall(DWORD, DWORD, DWORD, LPINTERFACEINFO) override { return SERVERCALL_ISHANDLED; }
  STDMETHODIMP_(DWORD) RetryRejectedCall(DWORD, DWORD, DWORD type) override {
    ++retries;
    return type == SERVERCALL_RETRYLATER ? 0 : DWORD(-1);
  }
  STDMETHODIMP_(DWORD) MessagePending(DWORD, DWORD, DWORD) override {
    ++pending;
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    return PENDINGMSG_WAITDEFPROCESS;
  }
};

TEST_F(Remote, WaitingThreadPumpsMessagesAndRetriesRejectedCalls) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = note_proc;
  wc.lpszClassName = "ZwRemoteNote";
  RegisterClassA(&wc);
  const HWND window = CreateWindowExA(0, "ZwRemoteNote", "", 0, 0, 0, 0, 0, HWND_MESSAGE, 0, 0, nullptr);
  ASSERT_NE(window, 0u);
  // Waiting in the queue when the call starts; the answer cannot come
  // before the server's delay, so the message is taken during the wait.
  g_seen = 0;
  PostMessageA(window, WM_APP + 7, 0, 0);
  ASSERT_EQ(invoke(kEchoDelay, DISPATCH_METHOD, {i4(200)}, nullptr), S_OK);
  EXPECT_EQ(g_seen.load(), 1) << "dispatched during the wait";

  ClientFilter filter;
  ASSERT_EQ(CoRegisterMessageFilter(&filter, nullptr), S_OK);
  PostMessageA(window, WM_APP + 7, 0, 0);
  ASSERT_EQ(invoke(kEchoDelay, DISPATCH_METHOD, {i4(200)}, nullptr), S_OK);
  EXPECT_GE(filter.pending, 1);
  EXPECT_EQ(g_seen.load(), 2);

  ASSERT_EQ(invoke(kEchoRejectNext, DISPATCH_METHOD, {}, nullptr), S_OK);
  EXPECT_EQ(get(kEchoValue).vt, VT_I4);  // refused once, then taken
  EXPECT_EQ(filter.retries, 1);
  CoRegisterMessageFilter(nullptr, nullptr);
  ASSERT_EQ(invoke(kEchoRejectNext, DISPATCH_METHOD, {}, nullptr), S_OK);
  VARIANT r;
  VariantInit(&r);
  EXPECT_EQ(invoke(kEchoValue, DISPATCH_PROPERTYGET, {}, &r), RPC_E_CALL_REJECTED);  // no filter: no retry
  DestroyWindow(window);
}

TEST_F(Remote, ServerKilledInTheMiddleOfACallIsReportedAtOnce) {
  // The call never gets an answer; the server is killed while it waits.
  std::atomic<int64_t> killed_at{0};
  std::thread killer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    killed_at = Clock::now().time_since_epoch().count();
    ::kill(server_pid, SIGKILL);
  });
  EXPECT_EQ(invoke(kEchoHang, DISPATCH_METHOD, {}, nullptr), RPC_E_DISCONNECTED);
  const auto returned = Clock::now();
  killer.join();
  EXPECT_LT(returned - Clock::time_point(Clock::duration(killed_at.load())), std::chrono::seconds(1));
  VARIANT r;
  VariantInit(&r);
  EXPECT_EQ(invoke(kEchoValue, DISPATCH_PROPERTYGET, {}, &r), RPC_E_DISCONNECTED);  // and stays so
  server_pid = 0;
}

// A client between calls, waiting on its queue, learns that the server's
// process ended, through any interface of the object, not only its
// identity; an object of its own process is always connected.
TEST_F(Remote, AServerKilledBetweenCallsIsSeenAsDisconnected) {
  IZwEchoDual* dual = nullptr;
  ASSERT_EQ(echo->QueryInterface(IID_IZwEchoDual, reinterpret_cast<void**>(&dual)), S_OK);
  ASSERT_NE(static_cast<void*>(dual), static_cast<void*>(echo)) << "the face must not be the identity";
  EXPECT_TRUE(CoIsHandlerConnected(echo));
  EXPECT_TRUE(CoIsHandlerConnected(dual));
  ASSERT_EQ(::kill(server_pid, SIGKILL), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (CoIsHandlerConnected(echo) && std::chrono::steady_clock::now() < deadline) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
  EXPECT_FALSE(CoIsHandlerConnected(echo));
  EXPECT_FALSE(CoIsHandlerConnected(dual));
  dual->Release();
  server_pid = 0;
  IUnknown* local = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(0, TRUE, reinterpret_cast<IStream**>(&local)), S_OK);
  EXPECT_TRUE(CoIsHandlerConnected(local));
  local->Release();
}

TEST_F(Remote, ServerEndingInACallGivesDisconnected) {
  EXPECT_EQ(invoke(kEchoDie, DISPATCH_METHOD, {}, nullptr), RPC_E_DISCONNECTED);
  server_pid = 0;
}

TEST_F(Remote, ServerThatNeverAnswersIsGivenUpAfterTheTimeOut) {
  // A real time-out across processes: short, and only its bound is checked.
  zwin_test_com_call_timeout(300);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(invoke(kEchoHang, DISPATCH_METHOD, {}, nullptr), RPC_S_SERVER_UNAVAILABLE_HR);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  echo->Release();  // its release waits for the silent server too
  echo = nullptr;
  zwin_test_com_call_timeout(0);
}

// A callee that keeps calling back is alive: each call back starts the
// time-out again, so a call several time-outs long completes; one that falls
// silent after its last call back is given up a time-out after it.
TEST_F(Remote, CallsBackFromTheCalleeStartTheTimeOutAgain) {
  zwin_test_com_call_timeout(500);
  struct Case {
    LONG times, ms;
    bool hang;
    HRESULT hr;
  };
  // The silent server never lets the sink go: the connection still holds it
  // when it is closed, later, so it must outlive the test.
  static Callback sink(nullptr);
  sink.server = echo;
  for (const Case& k : {Case{10, 100, false, S_OK}, Case{3, 100, true, RPC_S_SERVER_UNAVAILABLE_HR}}) {
    sink.calls = 0;
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_DISPATCH;
    arg.pdispVal = &sink;
    VARIANT hang;
    VariantInit(&hang);
    hang.vt = VT_BOOL;
    hang.boolVal = k.hang ? VARIANT_TRUE : VARIANT_FALSE;
    VARIANT r;
    VariantInit(&r);
    const auto start = Clock::now();
    EXPECT_EQ(invoke(kEchoPaced, DISPATCH_METHOD, {arg, i4(k.times), i4(k.ms), hang}, &r), k.hr) << k.times;
    const auto took = Clock::now() - start;
    EXPECT_EQ(sink.calls, k.times);
    if (k.hang) {
      EXPECT_GE(took, std::chrono::milliseconds(k.times * k.ms + 500));  // counted from the last call back
      EXPECT_LT(took, std::chrono::seconds(20));
    } else {
      EXPECT_EQ(r.lVal, k.times);
      EXPECT_GT(took, std::chrono::milliseconds(500));  // longer than one time-out
    }
  }
  echo->Release();  // its release waits for the silent server too
  echo = nullptr;
  zwin_test_com_call_timeout(0);
}

TEST_F(Remote, ObjectsOfAClientThatDiesAreReleased) {
  std::string out;
  EXPECT_EQ(ztest::run_program({ZV_LOCAL_SERVER, "-Client", "5"}, &out), 0) << out;
  // The server notices the end of that client's connection on its own.
  LONG objects = 0;
  for (int i = 0; i < 500; ++i) {
    objects = get(kEchoObjects).lVal;
    if (objects == 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(objects, 1);
}

// A client killed while the server serves its call: the answer cannot go
// out, and the connection is closed all the same. Its objects go, the
// server's thread waits without spinning on the dead connection, and the
// server ends with its last client.
TEST_F(Remote, AClientKilledInTheMiddleOfItsCallLeavesNothingBehind) {
  std::string out;
  EXPECT_NE(ztest::run_program({ZV_LOCAL_SERVER, "-Orphan"}, &out), 0) << out;
  // Its object was made before the call; the dead connection is handled by
  // the time two calls of ours have been served after it.
  get(kEchoObjects);
  EXPECT_EQ(get(kEchoObjects).lVal, 1);
  echo->Release();
  echo = nullptr;
  EXPECT_TRUE(server_ends(10));
}

TEST_F(Remote, ACreateInstanceAnsweredWithoutAnObjectIsNoInterface) {
  IUnknown* nothing = reinterpret_cast<IUnknown*>(&server_pid);
  EXPECT_EQ(CoCreateInstance(CLSID_ZwLocalEcho, nullptr, CLSCTX_LOCAL_SERVER, IID_IZwNothing,
                             reinterpret_cast<void**>(&nothing)),
            E_NOINTERFACE);
  EXPECT_EQ(nothing, nullptr);
}

// A file of /proc; empty when the process ends while it is read (the read
// then fails with ESRCH, which the stream reports by throwing).
std::string proc_file(const std::string& path) {
  try {
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
  } catch (const std::exception&) {
    return {};
  }
}

// The server processes of the test program that serve this test's root.
std::vector<pid_t> servers_of_this_root() {
  const std::string root = std::string("ZIVRA_ROOT=") + std::getenv("ZIVRA_ROOT");
  std::vector<pid_t> found;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return found;
  while (dirent* e = ::readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    if (pid <= 0) continue;
    const std::string dir = std::string("/proc/") + e->d_name;
    const std::string command = proc_file(dir + "/cmdline");
    const std::string environment = proc_file(dir + "/environ");
    if (command.rfind(ZV_LOCAL_SERVER, 0) != 0 || command.find("-Embedding") == std::string::npos) continue;
    if (("\0" + environment + "\0").find("\0" + root + "\0") != std::string::npos) found.push_back(pid);
  }
  ::closedir(proc);
  return found;
}

bool no_server_within(int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (servers_of_this_root().empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Activation from a standing start: no server runs for this root.
class LocalActivation : public testing::Test {
 protected:
  void SetUp() override {
    std::string out;
    ASSERT_EQ(ztest::run_program({ZV_LOCAL_SERVER, "-RegServer"}, &out), 0) << out;
  }
  void TearDown() override {
    for (pid_t pid : servers_of_this_root()) ::kill(pid, SIGKILL);
  }
};

// Clients that come at once share one server: every activation succeeds,
// and the server ends with the last object.
TEST_F(LocalActivation, SixClientsAtOnceShareOneServer) {
  constexpr int kClients = 6;
  std::barrier start(kClients);
  std::vector<HRESULT> results(kClients, E_FAIL);
  std::vector<LONG> pids(kClients, 0);
  std::barrier made(kClients);
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&, i] {
      CoInitialize(nullptr);
      IDispatch* echo = nullptr;
      start.arrive_and_wait();
      results[i] = CoCreateInstance(CLSID_ZwLocalEcho, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                    reinterpret_cast<void**>(&echo));
      if (SUCCEEDED(results[i])) {
        VARIANT r;
        VariantInit(&r);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        if (SUCCEEDED(echo->Invoke(kEchoPid, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &r, nullptr, nullptr))) {
          pids[i] = r.lVal;
        }
      }
      made.arrive_and_wait();
      if (echo != nullptr) echo->Release();
      CoUninitialize();
    });
  }
  for (std::thread& t : clients) t.join();
  for (int i = 0; i < kClients; ++i) {
    EXPECT_EQ(results[i], S_OK) << "client " << i;
    EXPECT_EQ(pids[i], pids[0]) << "client " << i;
  }
  EXPECT_TRUE(no_server_within(10));
}

// The server program started as activation starts it; the limit of open
// descriptors given (0: as this process has it).
pid_t start_server(rlim_t descriptors = 0) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (descriptors != 0) {
    const rlimit limit{descriptors, descriptors};
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  ::setenv("ZWIN_COM_ACTIVATED", "1", 1);
  char* argv[] = {const_cast<char*>(ZV_LOCAL_SERVER), const_cast<char*>("-Embedding"), nullptr};
  ::execv(ZV_LOCAL_SERVER, argv);
  ::_exit(127);
}

// The exit status of the process when it ends within the time, else -1
// (and it is killed).
int exit_within(pid_t pid, std::chrono::seconds limit) {
  const auto until = Clock::now() + limit;
  int status = 0;
  while (Clock::now() < until) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

// A program started for a client that never asks for the class object
// does not stay (the grace period is 5 s; a loaded machine may start it late).
TEST_F(LocalActivation, AServerNoClientAsksEndsAfterAGracePeriod) {
  const pid_t server = start_server();
  ASSERT_GT(server, 0);
  EXPECT_EQ(exit_within(server, std::chrono::seconds(30)), 0);
}

// The CPU time of a process so far, in clock ticks.
long cpu_ticks(pid_t pid) {
  const std::string stat = proc_file("/proc/" + std::to_string(pid) + "/stat");
  const size_t after_name = stat.rfind(')');
  if (after_name == std::string::npos) return -1;
  std::vector<std::string> fields;
  size_t at = after_name + 2;
  while (at < stat.size() && fields.size() < 15) {
    const size_t end = stat.find(' ', at);
    fields.push_back(stat.substr(at, end - at));
    at = end == std::string::npos ? stat.size() : end + 1;
  }
  return fields.size() >= 13 ? std::atol(fields[11].c_str()) + std::atol(fields[12].c_str()) : -1;
}

// Where the servers of this root listen for a class (as activation names it).
std::string class_socket(REFCLSID clsid) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string base = runtime != nullptr && runtime[0] == '/' ? runtime : "/tmp";
  char name[96];
  std::snprintf(name, sizeof name, "/zivra-com-%u-%016zx/", static_cast<unsigned>(::getuid()),
                std::hash<std::string>{}(zwin::root()));
  return base + name + zwin::com::guid_text(clsid) + ".sock";
}

int open_descriptors(pid_t pid) {
  DIR* d = ::opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
  if (d == nullptr) return -1;
  int count = 0;
  while (dirent* e = ::readdir(d)) count += e->d_name[0] != '.';
  ::closedir(d);
  return count;
}

// A connection that says nothing; -1 when the socket takes no more.
int raw_client(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  path.copy(a.sun_path, sizeof a.sun_path - 1);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// Stands where a server of the class listens and drops the connections it
// takes without a word, as a server that is ending does: the first `drops`
// ones (then it goes: socket closed and removed before the last drop is
// seen), or every one until stopped.
class DroppingServer {
 public:
  DroppingServer(const std::string& path, int drops) : path_(path) {
    ::mkdir(path.substr(0, path.rfind('/')).c_str(), 0700);
    ::unlink(path.c_str());
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    path.copy(a.sun_path, sizeof a.sun_path - 1);
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 16) != 0) {
      ::close(listener_);
      listener_ = -1;
      return;
    }
    thread_ = std::thread([this, drops] { drop(drops); });
  }
  ~DroppingServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    go();
  }
  bool listening() const { return thread_.joinable(); }
  int dropped() const { return dropped_; }

 private:
  void drop(int drops) {
    while (!stop_ && (drops == 0 || dropped_ < drops)) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      if (++dropped_ == drops) go();
      ::close(fd);
    }
  }
  void go() {
    if (listener_ < 0) return;
    ::close(listener_);
    listener_ = -1;
    ::unlink(path_.c_str());
  }

  std::string path_;
  int listener_ = -1;
  std::atomic<int> dropped_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A server that drops the connection it took unanswered (it was ending) is
// followed by a fresh one the client starts; one that drops every
// connection is given up with RPC_E_DISCONNECTED after a few tries.
TEST_F(LocalActivation, AServerThatDropsTheConnectionUnansweredIsFollowedByAFreshOne) {
  struct Case {
    int drops;  // 0: every connection
    HRESULT result;
  };
  for (const Case& c : {Case{1, S_OK}, Case{0, RPC_E_DISCONNECTED}}) {
    SCOPED_TRACE(c.drops);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    IDispatch* echo = nullptr;
    HRESULT hr = E_FAIL;
    int dropped = 0;
    {
      DroppingServer ending(class_socket(CLSID_ZwLocalEcho), c.drops);
      ASSERT_TRUE(ending.listening());
      hr = CoCreateInstance(CLSID_ZwLocalEcho, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                            reinterpret_cast<void**>(&echo));
      dropped = ending.dropped();
    }
    EXPECT_EQ(hr, c.result);
    if (c.drops == 0) {
      EXPECT_GT(dropped, 1) << "tried again";
    } else {
      EXPECT_EQ(dropped, c.drops);
    }
    if (echo != nullptr) {
      VARIANT pid;
      VariantInit(&pid);
      DISPPARAMS none{nullptr, nullptr, 0, 0};
      EXPECT_EQ(echo->Invoke(kEchoPid, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &pid, nullptr, nullptr), S_OK);
      EXPECT_NE(pid.lVal, static_cast<LONG>(::getpid()));
      echo->Release();
    }
    CoUninitialize();
    EXPECT_TRUE(no_server_within(10));
  }
}

// A server out of descriptors neither spins nor stops: the connections it
// cannot take wait, and once descriptors are free again it serves.
TEST_F(LocalActivation, AServerOutOfDescriptorsWaitsAndServesAgain) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  const pid_t server = start_server(64);
  ASSERT_GT(server, 0);
  // The server's first object keeps it running.
  IDispatch* echo = nullptr;
  HRESULT hr = E_FAIL;
  for (int i = 0; i < 250 && FAILED(hr); ++i) {
    if (::access(class_socket(CLSID_ZwLocalEcho).c_str(), F_OK) == 0) {
      hr = CoCreateInstance(CLSID_ZwLocalEcho, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                            reinterpret_cast<void**>(&echo));
    }
    if (FAILED(hr)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(hr, S_OK);
  // Seventy-five clients, each given a moment to be taken: more than the
  // server has descriptors for.
  std::vector<int> flood;
  for (int i = 0; i < 75; ++i) {
    int fd = -1;
    for (int tries = 0; tries < 20 && fd < 0; ++tries) {
      fd = raw_client(class_socket(CLSID_ZwLocalEcho));
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (fd >= 0) flood.push_back(fd);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_GE(open_descriptors(server), 64) << flood.size() << " clients connected";
  const long before = cpu_ticks(server);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long used = cpu_ticks(server) - before;
  EXPECT_GE(before, 0);
  EXPECT_LT(used * 100, 5 * ::sysconf(_SC_CLK_TCK)) << "ticks of CPU in a second: " << used;
  // Clients that go give their descriptors back; a new one is served.
  for (int fd : flood) ::close(fd);
  IDispatch* second = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_ZwLocalEcho, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                             reinterpret_cast<void**>(&second)),
            S_OK);
  if (second != nullptr) second->Release();
  echo->Release();
  CoUninitialize();
  EXPECT_EQ(exit_within(server, std::chrono::seconds(10)), 0) << "ends with its last object";
}

}  // namespace
