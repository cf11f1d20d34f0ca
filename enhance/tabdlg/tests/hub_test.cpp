// The correction dialog with the real hub over the scripted board: the
// class registered under its ProgID and served from this process, so that
// the operator's button is pressed while the hub waits in Show.

#include <memory>

#include "hub_fixture.h"
#include "page_support.h"
#include "tabdlg_plugin.h"
#include "win/testing.h"

namespace {

// Makes the class here and keeps the last object made.
class LocalFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IClassFactory ? this : nullptr;
    return *out != nullptr ? S_OK : E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** out) override {
    auto* object = new osprey::ClsOspreyTabDlg();
    last = object;
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
  osprey::ClsOspreyTabDlg* last = nullptr;
};

// The operator's step, taken once the dialog is on show (the hub pumps
// messages in its rescan pass before it shows the dialog). After 10 s
// without a showing the dialog is hidden, which ends a wait that began late.
osprey::TabDlgWindow* g_dialog = nullptr;
std::function<void()> g_step;
int g_tries = 0;
void CALLBACK run_step(HWND, UINT, UINT_PTR id, DWORD) {
  if (g_dialog == nullptr) return;
  if (!g_dialog->Visible() && ++g_tries < 200) return;
  KillTimer(0, id);
  auto step = std::move(g_step);
  g_step = nullptr;
  if (g_dialog->Visible() && step) {
    step();
  } else {
    g_dialog->Hide();
  }
  g_dialog = nullptr;
}

int keep_box(const char*, const char*, UINT, void*) { return IDOK; }

class TabDlgWithHub : public ospreytest::HubTest {
 protected:
  void SetUp() override {
    HubTest::SetUp();
    std::string output;
    ASSERT_EQ(ztest::run_program({ZV_TABDLG, "-RegServer"}, &output), 0) << output;
    ASSERT_EQ(ztest::run_program({ZV_REGSVR32, "/s", ztest::output_dir() + "/OspreyTraps.dll"}, &output), 0) << output;
    for (const char* control : {"ZTextNum.ocx", "PairPicker.ocx", "ZViewLib.ocx"}) {
      HMODULE library = LoadLibraryA((ztest::output_dir() + "/" + control).c_str());
      ASSERT_NE(library, 0u) << control;
      auto reg = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
      ASSERT_EQ(reg(), S_OK) << control;
      libraries_.push_back(library);
    }
    ASSERT_EQ(CoRegisterClassObject(osprey::CLSID_clsOspreyTabDlg, &factory_, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                    &cookie_),
              S_OK);
    zwin_test_message_box_policy(&keep_box, nullptr);
  }
  void TearDown() override {
    zwin_test_message_box_policy(nullptr, nullptr);
    if (hub_ != nullptr) {
      hub_->Terminate();
      hub_->Release();
      hub_ = nullptr;
    }
    CoRevokeClassObject(cookie_);
    MSG msg;
    while (PeekMessageA(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    HubTest::TearDown();
    for (HMODULE library : libraries_) FreeLibrary(library);
  }
  LocalFactory factory_;
  DWORD cookie_ = 0;
  std::vector<HMODULE> libraries_;
};

}  // namespace

TEST_F(TabDlgWithHub, AnInteractiveTrapShowsTheDialogAndTheOperatorDecides) {
  ASSERT_NE(hub(), nullptr);
  osprey::ClsOspreyTabDlg* dialog_class = factory_.last;
  ASSERT_NE(dialog_class, nullptr) << "the hub made the class by its ProgID";
  osprey::TabDlgWindow& d = *dialog_class->dialog();
  std::string status, boxes;
  bool shown = false;
  // The boxes open with the hub's values, the detected ones where an
  // automatic adjustment is on.
  const bool auto_brightness = get(Osprey_SettingID_AutoBrightnessEnable) != 0;
  const bool auto_contrast = get(Osprey_SettingID_AutoContrastEnable) != 0;
  const LONG brightness = get(auto_brightness ? Osprey_SettingID_BrightnessDetected : Osprey_SettingID_Brightness);
  const LONG contrast = get(auto_contrast ? Osprey_SettingID_ContrastDetected : Osprey_SettingID_Contrast);
  std::string held = std::to_string(brightness) + "/";
  held += std::to_string(contrast) + "/";
  held += std::to_string(get(Osprey_SettingID_Sensitivity));
  g_step = [&] {
    status = d.StatusBar.PanelText(1);
    boxes = osprey::box_text(d.txtBrightness) + "/" + osprey::box_text(d.txtContrast) + "/" +
            osprey::box_text(d.txtGamma);
    shown = d.Visible();
    // The hub disables its thread's windows while it shows, and the
    // plug-in's windows, which live in their own program, are on this thread
    // only here: the button is pressed as its access key presses it.
    d.cmdOK.press();  // Apply Page
  };
  g_dialog = &d;
  g_tries = 0;
  SetTimer(0, 0, 50, &run_step);
  ASSERT_EQ(show(-600), S_OK);  // Contrast Out of Range: Interactive
  EXPECT_TRUE(shown);
  EXPECT_EQ(status, "Status: Contrast Out of Range");
  EXPECT_EQ(boxes, held);
  EXPECT_EQ(get(Osprey_SettingID_DialogReturnCode), 0);
  // Show 4 followed: the dialog and the viewer are hidden, the fit is reset.
  EXPECT_FALSE(d.Visible());
  EXPECT_FALSE(dialog_class->viewer()->Visible());
  EXPECT_FALSE(dialog_class->image_fitted());
  EXPECT_EQ(get(Osprey_SettingID_UIDisplayed), 0);
}
