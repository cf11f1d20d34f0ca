// The hub's command channel: the path the registry chooses, the worker that
// owns the hub, the caller's wait that keeps its messages flowing, a request
// refused while another waits, and the worker's end.

#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "hub_fixture.h"
#include "hub_proxy.h"

namespace {

using ospreytest::HubTest;

constexpr const char* kComThread = "Software\\Zivra\\Osprey\\1.0\\ComThread";

void set_dword(const char* subkey, const char* name, DWORD value) {
  HKEY key = 0;
  // Opens the key, or makes it with its missing parents. A failed ASSERT leaves only this helper,
  // not the test that called it.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

void clear_choice() {
  // The subkey goes first, since RegDeleteKeyA does not delete a key that still has subkeys. Keys
  // that do not exist are no error here.
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Zivra\\Osprey\\1.0\\ComThread\\AppNames");
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kComThread);
}

bool thread_alive(DWORD tid) {
  struct stat st{};
  // The system lists each running thread of the process under its id here, so the entry vanishes
  // with the thread.
  return ::stat(("/proc/self/task/" + std::to_string(tid)).c_str(), &st) == 0;
}

// A thread that has returned is gone from the system a moment later.
bool thread_ends(DWORD tid) {
  // Waits at most about a second: 200 tries of 5 ms.
  for (int i = 0; i < 200 && thread_alive(tid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return !thread_alive(tid);
}

TEST(HubChannelChoice, TheRegistryChoosesThePathByProgram) {
  struct Case {
    int use;               // -1: no value, -2: no key at all
    const char* listed;    // a value name under AppNames, or null
    DWORD listed_value;
    bool worker;
  };
  // A value of 0 keeps the worker off and 1 turns it on, whatever is listed. With another number,
  // or none, a non-zero entry under the program's own name decides: 2 with scan.exe at 1 gives a
  // worker, 2 with other.exe does not.
  const Case cases[] = {
      {-2, nullptr, 0, false},     {0, "scan.exe", 1, false},  {1, nullptr, 0, true},
      {1, "scan.exe", 0, true},    {2, "scan.exe", 1, true},   {7, "scan.exe", 1, true},
      {-1, "scan.exe", 1, true},   {-1, "scan.exe", 0, false}, {2, "other.exe", 1, false},
      {-1, nullptr, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.use << " " << (c.listed ? c.listed : "-") << " " << c.listed_value);
    clear_choice();
    // Made on its own because -1 stands for a key that exists without the value; -2 skips this,
    // leaving the key out.
    if (c.use != -2) {
      HKEY key = 0;
      ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kComThread, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                ERROR_SUCCESS);
      RegCloseKey(key);
    }
    if (c.use >= 0) set_dword(kComThread, "UseComThread", static_cast<DWORD>(c.use));
    if (c.listed != nullptr)
      set_dword("Software\\Zivra\\Osprey\\1.0\\ComThread\\AppNames", c.listed, c.listed_value);
    EXPECT_EQ(osprey_use_com_thread("SCAN.EXE"), c.worker);  // the name as the host gives it
  }
}

class HubChannel : public HubTest {
 protected:
  DWORD scheduler() {
    // The handle is fetched before the log is emptied, so that the log checks see what the proxy's
    // hub does from here on.
    const ZPMHandle s = whelk();
    clear_plugin_log();
    return s;
  }
};

TEST_F(HubChannel, TheWorkerOwnsTheHubUntilTheProxyEnds) {
  set_dword(kComThread, "UseComThread", 1);
  DWORD worker = 0;
  {
    // The inner block ends the proxy while the test goes on, so that the worker's end can be
    // watched from outside.
    OspreyHubProxy proxy;
    EXPECT_TRUE(proxy.UsesComThread());
    LONG v = 0;
    EXPECT_EQ(proxy.GetLong(Osprey_SettingID_Brightness, 0, 0, &v), OspreyHubProxy::kNoHub);  // at once
    EXPECT_EQ(proxy.Show(0), -1);
    EXPECT_EQ(proxy.OnUpdate(), -149);
    ASSERT_EQ(proxy.Start(scheduler()), 0);
    worker = proxy.WorkerThreadId();
    EXPECT_NE(worker, 0u);
    EXPECT_NE(worker, GetCurrentThreadId());
    ASSERT_EQ(proxy.GetLong(Osprey_SettingID_Brightness, 0, 0, &v), 0);
    EXPECT_EQ(v, 50);
    // Moved away from 50, so that reading 50 after the restart proves that the old hub was not
    // kept.
    ASSERT_EQ(proxy.SetLong(Osprey_SettingID_Brightness, 61, 0, 0), 0);
    VARIANT text;
    VariantInit(&text);
    ASSERT_EQ(proxy.GetVariant(Osprey_SettingID_ConfigActive, 0, 0, &text), 0);
    EXPECT_EQ(text.vt, VT_BSTR);
    VariantClear(&text);
    // Stop, then Start: a new hub on the same worker.
    EXPECT_EQ(proxy.Stop(), 0);
    EXPECT_EQ(proxy.GetLong(Osprey_SettingID_Brightness, 0, 0, &v), OspreyHubProxy::kNoHub);
    ASSERT_EQ(proxy.Start(whelk_), 0);
    EXPECT_EQ(proxy.WorkerThreadId(), worker);
    ASSERT_EQ(proxy.GetLong(Osprey_SettingID_Brightness, 0, 0, &v), 0);
    EXPECT_EQ(v, 50);  // a new hub, built from the profile
    // Stop ended the first hub's viewer; the second is still running, so its Terminate comes only
    // when the proxy ends.
    EXPECT_EQ(plugin_log_of("viewer"),
              (std::vector<std::string>{"viewer Initialize", "viewer Terminate", "viewer Initialize"}));
    EXPECT_TRUE(thread_alive(worker));
  }
  EXPECT_TRUE(thread_ends(worker));
  EXPECT_EQ(plugin_log_of("viewer").back(), "viewer Terminate");
}

// A window procedure has no argument for the proxy, so the test leaves it here.
OspreyHubProxy* g_proxy = nullptr;
std::atomic<LONG> g_nested{0};

LRESULT CALLBACK nested_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message != WM_USER + 9) return DefWindowProcA(window, message, w, l);
  LONG v = 0;
  // Runs on the thread that waits in Show, since a window's messages are dispatched on the thread
  // that made it.
  g_nested = g_proxy->GetLong(Osprey_SettingID_Brightness, 0, 0, &v);
  return 0;
}

TEST_F(HubChannel, ARequestMadeWhileAnotherWaitsIsRefused) {
  set_dword(kComThread, "UseComThread", 1);
  plugins("[tabdlg]\r\nSteps=sleep:400\r\nReturnCode=1\r\n");
  OspreyHubProxy proxy;
  g_proxy = &proxy;
  ASSERT_EQ(proxy.Start(scheduler()), 0);
  WNDCLASSA wc{};
  wc.lpfnWndProc = nested_proc;
  wc.lpszClassName = "HubChannelNested";
  ASSERT_NE(RegisterClassA(&wc), 0);
  const HWND window = CreateWindowA("HubChannelNested", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
  g_nested = 0;
  // Posts at 150 ms, while the dialog is scripted to sleep for 400 ms, so the message falls well
  // inside the wait of Show.
  std::thread poster([window] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    PostMessageA(window, WM_USER + 9, 0, 0);
  });
  EXPECT_EQ(proxy.Show(0), 0);  // the dialog shown by the worker's hub
  poster.join();
  EXPECT_EQ(g_nested, OspreyHubProxy::kBusy);  // dispatched during the wait, and refused
  // One showing leaves two lines, because the hub calls Show again to hide the dialog.
  EXPECT_EQ(plugin_log_of("tabdlg Show").size(), 2u);
  DestroyWindow(window);
}

TEST_F(HubChannel, WithoutTheKeyTheCallingThreadCarriesTheCalls) {
  // Removes the setting that another test may have left in the registry.
  clear_choice();
  OspreyHubProxy proxy;
  EXPECT_FALSE(proxy.UsesComThread());
  ASSERT_EQ(proxy.Start(scheduler()), 0);
  // An id of 0 means that no worker was started.
  EXPECT_EQ(proxy.WorkerThreadId(), 0u);
  LONG v = 0;
  ASSERT_EQ(proxy.GetLong(Osprey_SettingID_ScannerStatus, 0, 0, &v), 0);
  EXPECT_EQ(proxy.Serialize(0), 0);
  EXPECT_EQ(proxy.OnUpdate(), 0);
}

}  // namespace
