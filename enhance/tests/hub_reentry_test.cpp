// Calls into the hub while it shows a plug-in: the plug-in's own calls
// back, the page it publishes, the window messages of the hub's thread, and
// a Show whose message filter cannot be registered.

#include <atomic>
#include <thread>

#include "hub_fixture.h"

namespace {

using ospreytest::HubTest;

class HubReentry : public HubTest {};

std::atomic<int> g_delivered{0};
std::atomic<LONG> g_shown_when_delivered{-1};
IOspreyAll* g_hub = nullptr;

LRESULT CALLBACK counting_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message != WM_USER + 7) return DefWindowProcA(window, message, w, l);
  VARIANT v;
  VariantInit(&v);
  g_hub->GetSetting(Osprey_SettingID_UIDisplayed, 0, 0, &v);  // served on this thread, inside Show
  g_shown_when_delivered = v.lVal;
  ++g_delivered;
  return 0;
}

TEST_F(HubReentry, TheDialogsCallsAreServedAndTheThreadsMessagesDispatched) {
  plugins("[tabdlg]\r\nSteps=set:0x10002:77;apply;sleep:400\r\nReturnCode=2\r\n");
  ASSERT_NE(hub(), nullptr);
  g_hub = hub_;
  WNDCLASSA wc{};
  wc.lpfnWndProc = counting_proc;
  wc.lpszClassName = "HubReentryCounter";
  ASSERT_NE(RegisterClassA(&wc), 0);
  const HWND window = CreateWindowA("HubReentryCounter", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_NE(window, 0u);
  g_delivered = 0;
  std::thread poster([window] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    PostMessageA(window, WM_USER + 7, 0, 0);
  });
  EXPECT_EQ(show(0), S_OK);
  poster.join();
  EXPECT_EQ(g_delivered, 1);
  EXPECT_EQ(g_shown_when_delivered, 1);
  const std::vector<std::string> expected = {
      "tabdlg OnUpdate 0x0",          "tabdlg mapping 64x32 1 bits", "tabdlg Show 1 2 3:0",
      "tabdlg set 0x10002 77 -> 0x0",
      "tabdlg OnUpdate 0x0",          // its own Apply: the page published again while it runs
      "tabdlg mapping 64x32 1 bits",  "tabdlg apply -> 0x0",          "tabdlg set 0x19001 2 -> 0x0",
      "tabdlg Show 4 2 3:0",
  };
  EXPECT_EQ(plugin_log(), expected);
  EXPECT_EQ(get(Osprey_SettingID_Contrast), 77);  // Apply to the batch keeps it
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "OspreyTempDibMapFile"), 0u);  // withdrawn
  DestroyWindow(window);
}

TEST_F(HubReentry, AFilterThatCannotBeRegisteredEndsShowUnfolded) {
  ASSERT_NE(hub(), nullptr);
  HRESULT hr = S_OK;
  IOspreyAll* hub = hub_;
  std::thread outside([&] { hr = hub->Show(Osprey_ShowMode_Normal, 0, number(0)); });  // no apartment there
  outside.join();
  EXPECT_EQ(hr, CO_E_NOTINITIALIZED);
  EXPECT_TRUE(plugin_log().empty());
  EXPECT_EQ(get(Osprey_SettingID_UIDisplayed), 0);
}

}  // namespace
