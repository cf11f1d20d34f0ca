// Resolve with the real hub over the scripted board: the hub creates the
// resolution plug-in by its ProgID (served from this process, so the test
// can press the window's buttons), shows it for a paper jam, and reads the
// code it writes. The scanner status comes from the board's script.

#include <functional>

#include "auto_resolve_class.h"
#include "hub_fixture.h"
#include "later.h"
#include "win/testing.h"
#include "win/ui/automation.h"

namespace {

using osprey::resolve::AutoResolveClass;
using osprey::resolve::ResolveWindow;

class Factory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IClassFactory ? this : nullptr;
    return *out != nullptr ? S_OK : E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** out) override {
    auto* plugin = new AutoResolveClass();
    last = plugin;
    const HRESULT hr = plugin->QueryInterface(iid, out);
    plugin->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
  AutoResolveClass* last = nullptr;
};

class ResolveWithHub : public ospreytest::HubTest {
 protected:
  void SetUp() override {
    HubTest::SetUp();
    std::string output;
    ASSERT_EQ(ztest::run_program({ZV_REGSVR32, "/s", ztest::output_dir() + "/OspreyTraps.dll"}, &output), 0) << output;
    ASSERT_EQ(ztest::run_program({ZV_RESOLVE, "-RegServer"}, &output), 0) << output;
    ASSERT_EQ(CoRegisterClassObject(osprey::resolve::CLSID_AutoResolveClass, &factory, CLSCTX_LOCAL_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    zwin_test_clock_set(7'000'000);
  }
  void TearDown() override {
    HubTest::TearDown();
    CoRevokeClassObject(cookie);
    zwin_test_clock_release();
    MSG msg;
    while (PeekMessageA(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  Factory factory;
  DWORD cookie = 0;
};

TEST_F(ResolveWithHub, APaperJamTheScannerNoLongerReportsIsRescannedAfterFourSeconds) {
  script("[Page]\r\nWidth=64\r\nHeight=32\r\n[Values]\r\nnScannerStatus=0\r\n");
  ASSERT_NE(hub(), nullptr);
  ASSERT_NE(factory.last, nullptr) << "the hub created the real class";
  const DWORD before = GetTickCount();
  EXPECT_EQ(show(-38), S_OK);
  EXPECT_GE(GetTickCount() - before, osprey::resolve::kSettleMilliseconds);
  EXPECT_EQ(get(Osprey_SettingID_DialogReturnCode), 3);
  EXPECT_EQ(factory.last->window()->lblErrorCaption.Caption(), "Paper Jam");
}

TEST_F(ResolveWithHub, AnErrorTheScannerStillReportsKeepsTheWindowUntilAbort) {
  script("[Page]\r\nWidth=64\r\nHeight=32\r\n[Values]\r\nnScannerStatus=-38\r\n");
  ASSERT_NE(hub(), nullptr);
  ASSERT_NE(factory.last, nullptr);
  resolvetest::later(6000, [&] {
    auto& w = *factory.last->window();
    EXPECT_TRUE(w.Visible()) << "still open after the settle time";
    EXPECT_EQ(w.chkAuto.Value(), 1);
    zwin::automation::click(w.cmdCancel.hwnd());
  });
  EXPECT_EQ(show(-38), S_OK);
  EXPECT_EQ(get(Osprey_SettingID_DialogReturnCode), 4);
}

// The hub's Terminate (the module closing) while the operator still has the
// window: the window stays until answered, the answer reaches the hub, and
// only then does the plug-in let go of its window.
TEST_F(ResolveWithHub, TheHubsTerminateDuringAShowingWaitsForTheOperator) {
  script("[Page]\r\nWidth=64\r\nHeight=32\r\n[Values]\r\nnScannerStatus=-38\r\n");
  ASSERT_NE(hub(), nullptr);
  ASSERT_NE(factory.last, nullptr);
  AutoResolveClass* plugin = factory.last;
  plugin->AddRef();
  bool still_open = false;
  resolvetest::later(1000, [&] {
    EXPECT_EQ(hub_->Terminate(), S_OK);
    ResolveWindow* w = plugin->window();
    still_open = w != nullptr && w->Visible();
    if (w != nullptr) zwin::automation::click(w->cmdCancel.hwnd());
  });
  EXPECT_EQ(show(-38), S_OK);
  EXPECT_TRUE(still_open) << "the window outlived the Terminate it was shown through";
  EXPECT_EQ(get(Osprey_SettingID_DialogReturnCode), 4);
  EXPECT_EQ(plugin->window(), nullptr) << "let go once the showing ended";
  plugin->Release();
}

}  // namespace
