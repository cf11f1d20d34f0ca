// Relay_Server as the TWAIN data source meets it: a local server in a
// process of its own, started by COM, driven by dispatch id and through its
// vtable, calling a callback object of the client's, and ending when its
// client dies.

#include <dirent.h>
#include <poll.h>
#include <sys/syscall.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <span>
#include <thread>

#include "com/relay_types.h"
#include "processes.h"
#include "recording_callback.h"
#include "relay/callback.h"
#include "relay/server.h"
#include "test_files.h"
#include "win/ocx/dispatch_driver.h"

namespace relaytest {
namespace {

using namespace std::chrono_literals;

// The client's callback object: counts what the server calls.
class CallBack final : public zwin::com::Dispatchable<CallBack, IRelayCallBk> {
 public:
  CallBack();
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IRelayCallBk ? this : nullptr;
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }  // lives on the test's stack
  STDMETHODIMP ScanCompleted(LONG* answer, BSTR text) override {
    texts.push_back(zwin::com::ansi_from_bstr(text));
    *answer = 5;
    return S_OK;
  }
  STDMETHODIMP ScanCancelled() override { return S_OK; }
  STDMETHODIMP Ping() override {
    ++pings;
    return S_OK;
  }
  ULONG refs = 1;
  int pings = 0;
  std::vector<std::string> texts;
};

void ping(void* o, zwin::com::Invocation&) { static_cast<CallBack*>(o)->Ping(); }
constexpr zwin::com::MemberInfo kCallBackDispatch[] = {{kRelayCallBkPing, "Ping", DISPATCH_METHOD, VT_EMPTY, {}, ping}};
constexpr zwin::com::TypeDescription kCallBackType{TKIND_DISPATCH, IID_IRelayCallBk, "IRelayCallBk", nullptr, 0,
                                                   kCallBackDispatch};
CallBack::CallBack() : Dispatchable(relay::types::kLibrary, kCallBackType) {}

std::string Sample(const std::string& name) { return std::string(ZV_SAMPLE_DIR) + "/" + name; }

// The installation: the board sample's main INI file with the TWAIN scan
// source, its scanner database, "Relay.INI", and the controls and the
// server registered.
constexpr const char* kAllControls[] = {"ZScan.ocx",    "ZImgp.ocx",        "ComctlLib.ocx",    "ZSettings.ocx",
                                        "ZViewLib.ocx", "ZDualDisplay.ocx", "ZJobResultCol.ocx"};
void Install(std::span<const char* const> controls) {
  std::string main = ztest::read_file(Sample("board/Zivra200.ini"));
  for (size_t at; (at = main.find("@ZPMPATH@")) != std::string::npos;) main.replace(at, 9, ztest::output_dir());
  const std::string source = ztest::read_file(Sample("twain/twain_source.ini"));
  const std::string line = source.substr(source.find("\r\n") + 2);
  const std::string section = "[Sources32_200]\r\n";
  const size_t at = main.find(section);
  ASSERT_NE(at, std::string::npos);
  main.insert(at + section.size(), line);
  ztest::write_file("C:\\WINDOWS\\Zivra200.ini", main);
  ztest::write_file("C:\\ZIVRA\\DRIVERS\\BPDRIVER.DAT", ztest::read_file(Sample("board/BPDRIVER.DAT")));
  ztest::write_file("C:\\WINDOWS\\Relay.INI", ztest::read_file(Sample("twain/Relay.INI")));
  ztest::write_file("C:\\ZIVRA\\Bin\\keep", "");
  const std::string bin = ztest::output_dir();
  for (const char* control : controls)
    // Leak checks of the registration tool are the controls' own suites' business.
    ASSERT_EQ(ztest::run_program({"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", bin + "/regsvr32", "/s",
                                  bin + "/" + control}),
              0)
        << control;
  ASSERT_EQ(ztest::run_program({ZV_RELAY_SERVER, "-RegServer"}), 0);
}

// The Relay_Server processes of this root.
std::vector<pid_t> ServerProcesses() {
  std::vector<pid_t> found;
  const std::string root = std::string("ZIVRA_ROOT=") + std::getenv("ZIVRA_ROOT");
  DIR* proc = opendir("/proc");
  while (dirent* e = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    if (pid <= 0) continue;
    char exe[4096] = {};
    const ssize_t n = readlink(("/proc/" + std::string(e->d_name) + "/exe").c_str(), exe, sizeof exe - 1);
    if (n <= 0 || std::string(exe, n).find("Relay_Server") == std::string::npos) continue;
    std::ifstream env("/proc/" + std::string(e->d_name) + "/environ");
    std::string all((std::istreambuf_iterator<char>(env)), {});
    if (all.find(root + '\0') != std::string::npos) found.push_back(pid);
  }
  closedir(proc);
  return found;
}

// Pumps the thread's messages (incoming calls) for a while or until done.
void Pump(std::chrono::milliseconds limit, const std::function<bool()>& done) {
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

VARIANT_BOOL CallBool(IDispatch* d, DISPID id) {
  COleDispatchDriver driver(d);
  VARIANT v = driver.InvokeHelper(id, DISPATCH_METHOD);
  return v.boolVal;
}

class RelayProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    Install(kAllControls);
    if (HasFatalFailure()) return;
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_IRelayServer, nullptr, CLSCTX_LOCAL_SERVER, IID__IRelayServer,
                               reinterpret_cast<void**>(&server_)),
              S_OK);
  }
  void TearDown() override {
    if (server_ != nullptr) {
      server_->Cleanup_COM_Server();
      server_->Release();
    }
    CoUninitialize();
  }
  _IRelayServer* server_ = nullptr;
};

TEST_F(RelayProcessTest, DispatchAndVtableReachTheServersControls) {
  const std::vector<pid_t> servers = ServerProcesses();
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_NE(servers[0], getpid());
  EXPECT_EQ(CallBool(server_, kRelayInitializeForm), VARIANT_TRUE);

  // The scan control by dispid, then the same through the vtable.
  COleDispatchDriver relay(server_);
  VARIANT scan = relay.GetProperty(kRelayZscanObject);
  ASSERT_EQ(scan.vt, VT_DISPATCH);
  IDispatch* through_vtable = nullptr;
  ASSERT_EQ(server_->get_m_zscanobject(&through_vtable), S_OK);
  COleDispatchDriver by_id(scan.pdispVal, FALSE), by_slot(through_vtable, FALSE);
  // The scanner of the TWAIN SOURCE source, as the scan control names it.
  const std::pair<DISPID, const char*> texts[] = {{31, "Corvid"}, {33, "CV-20"}};
  for (const auto& [id, start] : texts) {
    VARIANT a = by_id.GetProperty(id), b = by_slot.GetProperty(id);
    EXPECT_EQ(zwin::com::ansi_from_bstr(a.bstrVal).rfind(start, 0), 0u) << zwin::com::ansi_from_bstr(a.bstrVal);
    EXPECT_EQ(zwin::com::ansi_from_bstr(a.bstrVal), zwin::com::ansi_from_bstr(b.bstrVal));
    VariantClear(&a);
    VariantClear(&b);
  }
  // The page result collection, a control of the server's process too.
  VARIANT results = relay.GetProperty(kRelayJobResultsCol);
  ASSERT_EQ(results.vt, VT_DISPATCH);
  ASSERT_NE(results.pdispVal, nullptr);
  VariantClear(&results);

  VARIANT_BOOL showing = VARIANT_TRUE;
  ASSERT_EQ(server_->UIisShowing(&showing), S_OK);
  EXPECT_EQ(showing, VARIANT_FALSE);
  LONG handle = 0;
  ASSERT_EQ(server_->GetHWND(&handle), S_OK);
  EXPECT_NE(handle, 0);
}

TEST_F(RelayProcessTest, TheServerPingsItsClientBetweenScans) {
  CallBack callback;
  ASSERT_EQ(server_->Set_Up_COM_Server(&callback), S_OK);
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(server_->InitializeForm(&ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  BSTR stub = zwin::com::bstr_from_ansi("");
  ASSERT_EQ(server_->ShowUI(stub), S_OK);
  SysFreeString(stub);
  VARIANT_BOOL showing = VARIANT_FALSE;
  ASSERT_EQ(server_->UIisShowing(&showing), S_OK);
  EXPECT_EQ(showing, VARIANT_TRUE);
  const auto start = std::chrono::steady_clock::now();
  Pump(25s, [&] { return callback.pings >= 1; });
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(callback.pings, 1);
  EXPECT_GE(waited, 8s) << "every 10 seconds, not at once";
  ASSERT_EQ(server_->Cleanup_COM_Server(), S_OK);
  EXPECT_EQ(callback.refs, 1u) << "the server let the callback go";
}

TEST_F(RelayProcessTest, AServerWhoseClientDiedEndsWithItsConnection) {
  server_->Release();
  server_ = nullptr;
  const std::string pid_file = ztest::native("C:\\server.pid");
  ztest::in_own_process([&] {
    // A client that opens the source and dies without closing it.
    CoInitialize(nullptr);
    _IRelayServer* server = nullptr;
    CoCreateInstance(CLSID_IRelayServer, nullptr, CLSCTX_LOCAL_SERVER, IID__IRelayServer,
                     reinterpret_cast<void**>(&server));
    ASSERT_NE(server, nullptr);
    auto* callback = new CallBack;
    server->Set_Up_COM_Server(callback);
    VARIANT_BOOL ok = VARIANT_FALSE;
    server->InitializeForm(&ok);
    ASSERT_EQ(ok, VARIANT_TRUE);
    BSTR stub = zwin::com::bstr_from_ansi("");
    server->ShowUI(stub);
    const std::vector<pid_t> servers = ServerProcesses();
    ASSERT_EQ(servers.size(), 1u);
    std::ofstream(pid_file) << servers[0];
    std::fflush(nullptr);
    _exit(0);
  });
  pid_t pid = 0;
  std::ifstream(pid_file) >> pid;
  ASSERT_GT(pid, 0);
  // The client's connection closed: the server ends, at once and without
  // waiting for its poll. Its pidfd turns readable when it has ended; the
  // test's own time-out is the only bound.
  const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (ended >= 0) {
    pollfd exit{ended, POLLIN, 0};
    EXPECT_EQ(poll(&exit, 1, -1), 1);
    ::close(ended);
  }

}

// A scan without the window across processes, through the real controls:
// nothing is reserved and no presets file is loaded, so saving the Default
// preset fails (a single scan goes on), the scan control fails, its Error
// event reaches the window, and the client's callback object hears
// "Non-UI Error" through its vtable after the client's ScanWithoutUI call
// answered 0 (the scan starts once the call has answered).
TEST_F(RelayProcessTest, AHiddenScanThatFailsIsToldToTheClientAfterItsCall) {
  WritePrivateProfileStringA("General", "ShowNonUI", "False", "C:\\WINDOWS\\Relay.INI");
  WritePrivateProfileStringA("General", "AlwaysBatch", "False", "C:\\WINDOWS\\Relay.INI");
  RecordingCallBack callback;
  ASSERT_EQ(server_->Set_Up_COM_Server(&callback), S_OK);
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(server_->InitializeForm(&ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  ASSERT_EQ(server_->SetPageCount(-1), S_OK);
  BSTR stub = zwin::com::bstr_from_ansi("C:\\TEMP\\page");
  LONG answer = -1;
  EXPECT_EQ(server_->ScanWithoutUI(stub, VARIANT_TRUE, &answer), S_OK);
  SysFreeString(stub);
  EXPECT_EQ(answer, 0);
  // The notification is a call from the server: its message wakes the loop.
  MSG msg;
  while (callback.calls.empty() && GetMessageA(&msg, 0, 0, 0) > 0) DispatchMessageA(&msg);
  EXPECT_EQ(callback.calls, std::vector<std::string>{"ScanCompleted Non-UI Error"});
  ASSERT_EQ(server_->Cleanup_COM_Server(), S_OK);
  EXPECT_EQ(callback.refs, 1u) << "the server let the callback go";
}

}  // namespace
}  // namespace relaytest
