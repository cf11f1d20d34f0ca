// The viewer window and the viewer plug-in in this process, the window's
// view control being ZViewLib.ocx showing a page published as the hub does;
// the hub a small stand-in that answers the two settings the plug-in reads.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "published_page.h"
#include "test_files.h"
#include "viewer_plugin.h"
#include "win/testing.h"
#include "win/ui/automation.h"
#include "windows.h"

namespace za = zwin::automation;
using ospreytest::publish_page;
using osprey::ClsOspreyViewer;
using osprey::ViewerWindow;

namespace {


// The hub as far as the viewer asks it: the image handle and the rescan
// scale factor (or a failure of that read).
class StandInHub final : public IOspreyAll {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IOspreyAll ? this : nullptr;
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP GetTypeInfoCount(UINT* c) override { return *c = 0, S_OK; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP OnUpdate(LONG) override { return S_OK; }
  STDMETHODIMP UpdateAll() override { return S_OK; }
  STDMETHODIMP Attach(IDispatch*) override { return S_OK; }
  STDMETHODIMP Detach(IDispatch*) override { return S_OK; }
  STDMETHODIMP GetSetting(eOsprey_SettingID id, LONG, LONG, VARIANT* result) override {
    reads.push_back(id);
    VariantInit(result);
    if (id == Osprey_SettingID_RescanScaleFactor && fail_scale) return static_cast<HRESULT>(0x80010108);
    result->vt = VT_I4;
    result->lVal = id == Osprey_SettingID_RescanScaleFactor ? scale : 1234;
    return S_OK;
  }
  STDMETHODIMP SetSetting(eOsprey_SettingID, VARIANT*, LONG, LONG) override { return S_OK; }
  STDMETHODIMP Apply() override { return S_OK; }
  STDMETHODIMP Serialize(SHORT) override { return S_OK; }
  STDMETHODIMP Initialize(IDispatch*) override { return S_OK; }
  STDMETHODIMP Show(eOsprey_ShowMode, LONG, VARIANT) override { return S_OK; }
  STDMETHODIMP Terminate() override { return S_OK; }

  ULONG refs = 1;
  LONG scale = 100;
  bool fail_scale = false;
  std::vector<LONG> reads;
};

std::vector<std::string>* g_boxes = nullptr;
int record_box(const char* text, const char* caption, UINT, void*) {
  if (g_boxes != nullptr) g_boxes->push_back(std::string(caption) + ": " + text);
  return IDOK;
}

class Viewer : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini", "[Defaults]\r\nFilterPath=" + ztest::output_dir() + "\r\n");
    library_ = LoadLibraryA(ZV_ZVIEWLIB);
    ASSERT_NE(library_, 0u);
    auto reg = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(library_, "DllRegisterServer")));
    ASSERT_EQ(reg(), S_OK);
    g_boxes = &boxes_;
    zwin_test_message_box_policy(&record_box, nullptr);
  }
  void TearDown() override {
    zwin_test_message_box_policy(nullptr, nullptr);
    g_boxes = nullptr;
    if (mapping_ != 0) CloseHandle(mapping_);
    CoFreeUnusedLibraries();
    FreeLibrary(library_);
    CoUninitialize();
  }
  static SHORT scale_m(ViewerWindow& w) { return static_cast<SHORT>(w.ZView1.GetLong(osprey::kViewScaleM)); }
  static SHORT scale_n(ViewerWindow& w) { return static_cast<SHORT>(w.ZView1.GetLong(osprey::kViewScaleN)); }
  // A window showing the page, fitted, as after the first OnUpdate.
  std::unique_ptr<ViewerWindow> shown_window() {
    auto w = std::make_unique<ViewerWindow>("Test Viewer");
    w->Load();
    w->Move(0, 0, 9000, 7500);
    w->Show();
    mapping_ = publish_page(2550, 3300);
    w->ZView1.PutShort(osprey::kViewPrivateScanHID, 0);
    w->ZView1.Call(osprey::kViewRefresh);
    w->SimFitWindow();
    return w;
  }
  HMODULE library_ = 0;
  HANDLE mapping_ = 0;
  std::vector<std::string> boxes_;
};

}  // namespace

TEST_F(Viewer, ZoomMenuClicksDragsAndTheFitItem) {
  auto w = shown_window();
  EXPECT_TRUE(w->mnuZoomFactor(9).Checked);
  EXPECT_FALSE(w->mnuZoomFactor(10).Visible);
  w->mnuZoomFactor(2).Click();
  EXPECT_EQ(scale_m(*w), 2);
  EXPECT_EQ(scale_n(*w), 4);
  EXPECT_TRUE(w->mnuZoomFactor(2).Checked);
  EXPECT_FALSE(w->mnuZoomFactor(9).Checked);
  EXPECT_EQ(w->nScaleMultiplier, 1);
  // A click in the view without a drag keeps "50 %".
  const HWND view = w->ZView1.control_window();
  ASSERT_NE(view, 0u);
  za::click_at(view, POINT{100, 100});
  EXPECT_TRUE(w->mnuZoomFactor(2).Checked);
  // A zoom drag: no zoom item applies any more.
  za::drag(view, POINT{50, 50}, POINT{150, 120});
  for (int i : osprey::kZoomItems) EXPECT_FALSE(w->mnuZoomFactor(i).Checked) << i;
  EXPECT_NE(scale_m(*w) * 4, scale_n(*w) * 2) << "the drag zoomed";
  za::double_click_at(view, POINT{100, 100});
  EXPECT_TRUE(w->mnuZoomFactor(9).Checked);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(Viewer, ResizeRefitsOnlyWithFitWindowAndNotWhenLow) {
  auto w = shown_window();
  const SHORT fitted_m = scale_m(*w), fitted_n = scale_n(*w);
  w->Move(0, 0, 6000, 4500);
  EXPECT_NE(static_cast<double>(scale_m(*w)) / scale_n(*w), static_cast<double>(fitted_m) / fitted_n)
      << "a smaller window fits a smaller page";
  w->mnuZoomFactor(4).Click();
  w->Move(0, 0, 9000, 7500);
  EXPECT_EQ(scale_m(*w), 4);
  EXPECT_EQ(scale_n(*w), 4) << "a fixed zoom stays";
  const int view_height = w->ZView1.Height();
  w->Move(0, 0, 9000, 1245);
  EXPECT_EQ(w->ZView1.Height(), view_height) << "1245 twips or less: not laid out";
  w->Move(0, 0, 9000, 1260);
  EXPECT_NE(w->ZView1.Height(), view_height);
}

TEST_F(Viewer, AdjustScaleFactorKeepsTheShownSize) {
  auto w = shown_window();
  w->mnuZoomFactor(4).Click();
  w->AdjustScaleFactor(50);
  EXPECT_EQ(scale_m(*w), 8) << "a half-scale preview shows twice as large";
  EXPECT_EQ(w->nScaleMultiplier, 2);
  w->AdjustScaleFactor(100);
  EXPECT_EQ(scale_m(*w), 4);
  EXPECT_EQ(w->nLastRefreshFactor, 100);
}

TEST_F(Viewer, TheCloseBoxMinimisesAndTheProgramCloses) {
  auto w = shown_window();
  SendMessageA(w->hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(w->WindowState(), zwin::forms::vbMinimized);
  EXPECT_TRUE(w->Loaded());
  EXPECT_TRUE(w->Unload(zwin::forms::vbFormCode));
  EXPECT_FALSE(w->Loaded());
}

TEST_F(Viewer, PluginShowsNotAvailableThenThePage) {
  StandInHub hub;
  auto* viewer = new ClsOspreyViewer();
  ASSERT_EQ(viewer->Initialize(&hub), S_OK);
  ViewerWindow& w = *viewer->window();
  EXPECT_EQ(w.Caption(), "Clearvane Viewer");
  VARIANT none;
  VariantInit(&none);
  ASSERT_EQ(viewer->Show(Osprey_ShowMode_Normal, 2, none), S_OK);
  ASSERT_EQ(viewer->OnUpdate(0x2FFDA), S_OK);
  EXPECT_EQ(w.StatusBar.PanelText(1), "CVN Image Not Available!");
  EXPECT_EQ(w.lblErrorText.Caption(), "CVN Image Not Available");
  EXPECT_FALSE(w.ZView1.Visible());
  EXPECT_EQ(w.lblErrorText.Left(), (w.Width() - w.lblErrorText.Width()) / 2);
  EXPECT_EQ(w.lblErrorText.Top(), (w.Height() - w.lblErrorText.Height()) / 2);
  mapping_ = publish_page(850, 1100);
  ASSERT_EQ(viewer->OnUpdate(0), S_OK);
  EXPECT_TRUE(w.ZView1.Visible());
  EXPECT_EQ(w.StatusBar.PanelText(1),
            "Left mouse button: Click and drag to zoom, double-click to fit window.  Right button: click and drag to pan.");
  EXPECT_EQ(osprey::LastImageHandle(), 1234);
  EXPECT_TRUE(viewer->image_fitted());
  EXPECT_EQ(w.ZView1.GetLong(80), 850) << "the published page is shown";
  ASSERT_EQ(viewer->Terminate(), S_OK);
  EXPECT_EQ(hub.refs, 1u);
  viewer->Release();
}

TEST_F(Viewer, PluginErrorsFitsAndShowModes) {
  StandInHub hub;
  auto* viewer = new ClsOspreyViewer();
  EXPECT_TRUE(FAILED(viewer->Terminate())) << "before Initialize";
  ASSERT_EQ(viewer->Initialize(&hub), S_OK);
  ViewerWindow& w = *viewer->window();
  VARIANT none;
  VariantInit(&none);
  mapping_ = publish_page(850, 1100);
  // Two pages between Show 1 and Show 4 are fitted once.
  ASSERT_EQ(viewer->Show(Osprey_ShowMode_Normal, 2, none), S_OK);
  ASSERT_EQ(viewer->OnUpdate(0), S_OK);
  w.mnuZoomFactor(2).Click();
  ASSERT_EQ(viewer->OnUpdate(0), S_OK);
  EXPECT_EQ(w.ZView1.GetLong(osprey::kViewScaleM), 2) << "not fitted again";
  ASSERT_EQ(viewer->Show(Osprey_ShowMode_Hide, 2, none), S_OK);
  EXPECT_FALSE(w.Visible());
  EXPECT_FALSE(viewer->image_fitted());
  // Minimised: the scale factor is not adjusted.
  hub.reads.clear();
  hub.scale = 50;
  ASSERT_EQ(viewer->Show(Osprey_ShowMode_Minimized, 2, none), S_OK);
  EXPECT_EQ(w.WindowState(), zwin::forms::vbMinimized);
  const SHORT before = w.nLastRefreshFactor;
  ASSERT_EQ(viewer->OnUpdate(0), S_OK);
  EXPECT_EQ(w.nLastRefreshFactor, before);
  EXPECT_EQ(hub.reads, std::vector<LONG>{Osprey_SettingID_ImageHandle});
  // A failing scale read is step 10.
  ASSERT_EQ(viewer->Show(Osprey_ShowMode_Normal, 2, none), S_OK);
  hub.fail_scale = true;
  ASSERT_EQ(viewer->OnUpdate(0), S_OK);
  EXPECT_EQ(w.StatusBar.PanelText(1), "CVN Error 10 Displaying Image!");
  // Another mode is refused in a message box.
  boxes_.clear();
  ASSERT_EQ(viewer->Show(static_cast<eOsprey_ShowMode>(7), 2, none), S_OK);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "OspreyViewer: Invalid window style!");
  ASSERT_EQ(viewer->Terminate(), S_OK);
  viewer->Release();
}
