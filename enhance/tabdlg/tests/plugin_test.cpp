// The plug-in class with the hub: Initialize, the status and buttons of a
// showing, the show modes, OnUpdate's fitting, and the class's members as
// a late-bound caller reaches them.

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>

#include "published_page.h"
#include "tabdlg_fixture.h"
#include "win/ui/automation.h"
#include "win/ui/picture.h"

using namespace tabdlgtest;
using osprey::TabDlgWindow;
using ospreytest::publish_page;

TEST_F(TabDlgTest, InitializeWithoutAHubTellsAndStaysEmpty) {
  EXPECT_EQ(plugin_->Initialize(nullptr), S_OK);
  EXPECT_EQ(boxes_, std::vector<std::string>{"Clearvane: Invalid CVN pointer"});
  EXPECT_EQ(plugin_->dialog(), nullptr);
  EXPECT_EQ(plugin_->viewer(), nullptr);
  EXPECT_TRUE(FAILED(plugin_->Show(Osprey_ShowMode_Normal, 2, long_variant(0))));
}

TEST_F(TabDlgTest, InitializeLoadsTheDialogAndItsAboutLabels) {
  hub_.texts[Osprey_SettingID_WrenVersionStr] = "v1.2";
  hub_.texts[Osprey_SettingID_WrenSerialStr] = "SN1";
  TabDlgWindow& d = initialized();
  EXPECT_TRUE(d.Loaded());
  EXPECT_FALSE(d.Visible());
  EXPECT_FALSE(d.Timer2.Enabled());
  EXPECT_NE(GetWindowLongA(d.hwnd(), GWL_STYLE) & WS_POPUP, 0);
  EXPECT_EQ(plugin_->viewer()->Caption(), "Clearvane Viewer");
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d.lblVersion(i).Caption(),
              "Software version: V1.03.74      Firmware version: V1.2\r\n   Serial Number: SN1");
  }
  EXPECT_EQ(d.cboEnhancementFilters.ListCount(), 4);
  EXPECT_EQ(d.cboEnhancementFilters.List(3), "Image cleanup");
  EXPECT_EQ(d.ctrBrightnessContrast.GetLong(0x68030074), 80) << "XBaseLine";
  EXPECT_EQ(zwin::forms::App::HelpFile, "CVNHelp.hlp");
  EXPECT_FALSE(plugin_->dialog_active());
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(TabDlgTest, ShowWithoutATrapOffersApplyBatch) {
  TabDlgWindow& d = initialized();
  std::string status;
  bool ok_enabled = true, stop_enabled = true, retry_enabled = true, batch_default = false, visible = false;
  ASSERT_EQ(show_normal(0,
                        [&] {
                          status = d.StatusBar.PanelText(1);
                          ok_enabled = d.cmdOK.Enabled();
                          stop_enabled = d.cmdStop.Enabled();
                          retry_enabled = d.cmdRetry.Enabled();
                          batch_default = d.cmdApply.Default && !d.cmdOK.Default;
                          visible = d.Visible() && plugin_->viewer()->Visible();
                          d.cmdApply.press();
                        }),
            S_OK);
  EXPECT_EQ(status, "Status: OK");
  EXPECT_FALSE(ok_enabled);
  EXPECT_FALSE(stop_enabled);
  EXPECT_FALSE(retry_enabled);
  EXPECT_TRUE(batch_default);
  EXPECT_TRUE(visible);
  EXPECT_EQ(hub_.writes_of(Osprey_SettingID_DialogReturnCode), (std::vector<Written>{{Osprey_SettingID_DialogReturnCode, VT_I2, 2, ""}}));
  EXPECT_FALSE(d.Visible());
  EXPECT_FALSE(plugin_->viewer()->Visible());
}

TEST_F(TabDlgTest, ShowWithATrapSelectsItsTab) {
  TabDlgWindow& d = initialized();
  d.tabdlgProperties.SetSelectedItem(4);
  // A trap whose correction tab has no page of its own selects none.
  plugin_->trap_list()->Item(Osprey_SettingID_Trap_FoldedCorner)->CorrectionTab = Osprey_Tab_Device;
  struct Case {
    LONG trap;
    int tab;
    const char* status;
  } cases[] = {
      {Osprey_SettingID_Trap_FoldedCorner, 4, "Status: Missing Corner"},
      {Osprey_SettingID_Trap_ContrastTooLow, 1, "Status: Contrast Out of Range"},
      {Osprey_SettingID_Trap_PageNotDetected, 3, "Status: Auto Crop Failure"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(plugin_->Show(Osprey_ShowMode_Minimized, 2, long_variant(c.trap)), S_OK);
    EXPECT_EQ(d.tabdlgProperties.SelectedItem(), c.tab) << c.trap;
    EXPECT_EQ(d.StatusBar.PanelText(1), c.status);
    EXPECT_TRUE(d.cmdOK.Enabled() && d.cmdOK.Default && !d.cmdApply.Default);
    EXPECT_TRUE(d.cmdStop.Enabled());
    EXPECT_FALSE(d.cmdRetry.Enabled());
    plugin_->Show(Osprey_ShowMode_Hide, 2, long_variant(0));
  }
}

TEST_F(TabDlgTest, ShowModes) {
  TabDlgWindow& d = initialized();
  ASSERT_EQ(plugin_->Show(Osprey_ShowMode_Minimized, 2, long_variant(0)), S_OK);
  EXPECT_EQ(plugin_->viewer()->WindowState(), zwin::forms::vbMinimized);
  EXPECT_EQ(d.WindowState(), zwin::forms::vbMinimized);
  EXPECT_TRUE(plugin_->dialog_active());
  ASSERT_EQ(plugin_->Show(Osprey_ShowMode_Hide, 2, long_variant(0)), S_OK);
  EXPECT_FALSE(d.Visible());
  EXPECT_FALSE(plugin_->viewer()->Visible());
  EXPECT_FALSE(plugin_->image_fitted());
  VARIANT name = plugin_->viewer()->ZView1.Get(osprey::kViewFileName);
  EXPECT_EQ(name.vt, VT_BSTR);
  EXPECT_EQ(zwin::com::ansi_from_bstr(name.bstrVal), "") << "the view is cleared";
  VariantClear(&name);
  boxes_.clear();
  ASSERT_EQ(plugin_->Show(static_cast<eOsprey_ShowMode>(7), 2, long_variant(0)), S_OK);
  EXPECT_EQ(boxes_, std::vector<std::string>{"Clearvane: Invalid window style!"});
}

TEST_F(TabDlgTest, OnUpdateFitsOncePerShowing) {
  initialized();
  osprey::ViewerWindow& v = *plugin_->viewer();
  hub_.set(Osprey_SettingID_ImageHandle, 4321);
  hub_.set(Osprey_SettingID_RescanScaleFactor, 100);
  mapping_ = publish_page(850, 1100);
  v.Show();
  ASSERT_EQ(plugin_->OnUpdate(0), S_OK);
  EXPECT_TRUE(plugin_->image_fitted());
  EXPECT_EQ(plugin_->g_hID, 4321);
  EXPECT_TRUE(v.ZView1.Visible());
  EXPECT_EQ(v.StatusBar.PanelText(1),
            "Left mouse button: Click and drag to zoom, double-click to fit window.  Right button: Click and drag to pan.");
  v.mnuZoomFactor(2).Click();
  ASSERT_EQ(plugin_->OnUpdate(0), S_OK);
  EXPECT_EQ(v.ZView1.GetLong(osprey::kViewScaleM), 2) << "not fitted twice in one showing";
  ASSERT_EQ(plugin_->Show(Osprey_ShowMode_Hide, 2, long_variant(0)), S_OK);
  v.Show();
  ASSERT_EQ(plugin_->OnUpdate(0), S_OK);
  EXPECT_TRUE(v.mnuZoomFactor(2).Checked == false || v.ZView1.GetLong(osprey::kViewScaleM) != 2) << "fitted again";
  EXPECT_TRUE(plugin_->image_fitted());
  ASSERT_EQ(plugin_->OnUpdate(0x2FFDA), S_OK);
  EXPECT_EQ(v.StatusBar.PanelText(1), "CVN Image Not Available!");
  EXPECT_EQ(v.lblErrorText.Caption(), "CVN Image Not Available");
  EXPECT_FALSE(v.ZView1.Visible());
  hub_.failing[Osprey_SettingID_ImageHandle] = E_FAIL;
  ASSERT_EQ(plugin_->OnUpdate(0), S_OK);
  EXPECT_EQ(v.StatusBar.PanelText(1), "CVN Error Displaying Image!");
}

TEST_F(TabDlgTest, MembersByDispatchId) {
  hub_.set(Osprey_SettingID_CropCapable, 1);
  hub_.set(Osprey_SettingID_AutoContrastEnable, 1, Osprey_SettingField_Cap);
  hub_.set(Osprey_SettingID_AutoContrastEnable, 1);
  hub_.set(Osprey_SettingID_AutoBrightnessEnable, 1, Osprey_SettingField_Cap);
  initialized();
  shown_minimized();
  IDispatch* object = plugin_;
  auto invoke = [&](DISPID id, WORD flags, std::vector<VARIANT> args = {}) {
    std::reverse(args.begin(), args.end());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{args.data(), flags == DISPATCH_PROPERTYPUT ? &named : nullptr, static_cast<UINT>(args.size()),
                      flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(object->Invoke(id, IID_NULL, 0, flags, &params, &result, nullptr, nullptr), S_OK) << std::hex << id;
    return result;
  };
  EXPECT_EQ(invoke(osprey::kDispIsCropCapable, DISPATCH_METHOD).boolVal, VARIANT_TRUE);
  EXPECT_EQ(invoke(osprey::kDispIsAutoContrastCapable, DISPATCH_METHOD).boolVal, VARIANT_TRUE);
  EXPECT_EQ(invoke(osprey::kDispIsAutoDensityCapable, DISPATCH_METHOD).boolVal, VARIANT_FALSE)
      << "the enable value, not the capability";
  invoke(osprey::kDispHID, DISPATCH_PROPERTYPUT, {long_variant(77)});
  EXPECT_EQ(invoke(osprey::kDispHID, DISPATCH_PROPERTYGET).lVal, 77);
  EXPECT_EQ(invoke(osprey::kDispForceFocus, DISPATCH_PROPERTYGET).boolVal, VARIANT_TRUE);
  hub_.written.clear();
  SHORT tab = -5;
  VARIANT by_ref;
  VariantInit(&by_ref);
  by_ref.vt = VT_I2 | VT_BYREF;
  by_ref.piVal = &tab;
  invoke(osprey::kDispApplyDialogSetting, DISPATCH_METHOD, {by_ref});
  EXPECT_EQ(hub_.written, (std::vector<Written>{{Osprey_SettingID_DialogReturnCode, VT_I2, 3, ""}}));
  IOspreyAll* all = nullptr;
  ASSERT_EQ(plugin_->QueryInterface(osprey::IID__clsOspreyTabDlg, reinterpret_cast<void**>(&all)), S_OK);
  all->Release();
  // Its type information in process: the default interface with its members.
  UINT count = 0;
  ASSERT_EQ(object->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ITypeInfo* info = nullptr;
  ASSERT_EQ(object->GetTypeInfo(0, 0, &info), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, osprey::IID__clsOspreyTabDlg);
  EXPECT_EQ(attr->cFuncs, 8);
  info->ReleaseTypeAttr(attr);
  info->Release();
}

namespace {

// The branding "\test" has without a vendor's values.
void brand_as_the_try_out() {
  osprey::g_sProductTitle = "Clearvane";
  osprey::g_sStopCaption = "&Abort";
  osprey::g_sSupportURL.clear();
  osprey::g_sEmailCaption.clear();
  osprey::g_nAboutFrame = 100;
}

}  // namespace

// The dialog alone, as "OspreyTabDlg \test" shows it; its picture goes to
// ZV_TABDLG_PICTURE when that is set (the display test compares the X
// server's picture with it).
TEST_F(TabDlgTest, TheTryOutDialogsPicture) {
  brand_as_the_try_out();
  TabDlgWindow d;
  d.Show();
  zwin::ui::Picture picture;
  ASSERT_TRUE(zwin::ui::render_window(d.hwnd(), &picture));
  EXPECT_EQ(picture.width, zwin::forms::to_pixels_x(5810));
  EXPECT_TRUE(d.txtBrightness.created() && d.ctrBrightnessContrast.created());
  const char* path = std::getenv("ZV_TABDLG_PICTURE");
  if (path != nullptr) {
    EXPECT_TRUE(zwin::ui::save_png(picture, path));
  }
  d.Hide();
}

namespace {

// A point of a control as a point of its window's picture (frame and
// caption included), as a person's pointer on the screen reaches it.
POINT in_window_picture(HWND window, HWND control, POINT client) {
  ClientToScreen(control, &client);
  RECT outer{};
  GetWindowRect(window, &outer);
  return POINT{client.x - outer.left, client.y - outer.top};
}

// A point `x_percent`, `y_percent` into a control's client area.
POINT inside(HWND control, int x_percent, int y_percent) {
  RECT r{};
  GetClientRect(control, &r);
  return POINT{r.right * x_percent / 100, r.bottom * y_percent / 100};
}

bool save_picture(HWND window, const std::string& path) {
  zwin::ui::Picture picture;
  return zwin::ui::render_window(window, &picture) && zwin::ui::save_png(picture, path);
}

}  // namespace

// The try-out dialog after a person's drags: across the picker on the
// Clarity page, then, on the Skew page, of the red bar to another angle,
// and back on the Clarity page. With ZV_TABDLG_DRAGS naming a folder, the
// pictures of the Skew page after its drag (skew.png) and of the Clarity
// page shown again (clarity.png), and the points of the drags and of the
// two tabs in the window's picture (drags.txt: "picker X1 Y1 X2 Y2",
// "skew X Y", "rotor X1 Y1 X2 Y2", "clarity X Y") go there, for the same
// drags on an X server. (The picker draws its scales straight onto its
// face, under the box it paints: the picture right after a drag is not
// the one a full repaint makes, so the Clarity page is pictured shown
// again.)
TEST_F(TabDlgTest, TheTryOutDialogAfterDrags) {
  brand_as_the_try_out();
  TabDlgWindow d;
  d.Show();
  const char* folder = std::getenv("ZV_TABDLG_DRAGS");
  const std::string out = folder != nullptr ? folder : "";
  std::string points;
  const auto note = [&](const char* what, std::initializer_list<POINT> at) {
    points += what;
    for (POINT p : at) points += " " + std::to_string(p.x) + " " + std::to_string(p.y);
    points += "\n";
  };
  const HWND tabs = d.tabdlgProperties.hwnd();
  const auto click_tab = [&](int index, const char* what) {
    RECT tab{};
    ASSERT_TRUE(SendMessageA(tabs, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&tab)));
    const POINT at{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
    zwin::automation::click_at(tabs, at);
    note(what, {in_window_picture(d.hwnd(), tabs, at)});
  };

  const HWND picker = d.ctrBrightnessContrast.hwnd();
  const std::string before = osprey::box_text(d.txtBrightness) + "/" + osprey::box_text(d.txtContrast);
  const POINT picker_from = inside(picker, 40, 45), picker_to = inside(picker, 70, 30);
  zwin::automation::drag(picker, picker_from, picker_to);
  const std::string after = osprey::box_text(d.txtBrightness) + "/" + osprey::box_text(d.txtContrast);
  EXPECT_NE(after, before);
  note("picker", {in_window_picture(d.hwnd(), picker, picker_from), in_window_picture(d.hwnd(), picker, picker_to)});

  click_tab(2, "skew");
  ASSERT_TRUE(d.frameProperties(3).Visible());
  const HWND rotor = d.ctrSkewRotate.hwnd();
  const POINT rotor_from = inside(rotor, 75, 25), rotor_to = inside(rotor, 30, 75);
  zwin::automation::drag(rotor, rotor_from, rotor_to);
  EXPECT_NE(d.lblLargeAngleDeskew.Caption(), "0.00");
  note("rotor", {in_window_picture(d.hwnd(), rotor, rotor_from), in_window_picture(d.hwnd(), rotor, rotor_to)});
  if (!out.empty()) {
    EXPECT_TRUE(save_picture(d.hwnd(), out + "/skew.png"));
  }

  click_tab(0, "clarity");
  ASSERT_TRUE(d.frameProperties(1).Visible());
  EXPECT_EQ(osprey::box_text(d.txtBrightness) + "/" + osprey::box_text(d.txtContrast), after);
  if (!out.empty()) {
    EXPECT_TRUE(save_picture(d.hwnd(), out + "/clarity.png"));
    std::ofstream(out + "/drags.txt") << points;
  }
  d.Hide();
}

// A showing floats the dialog inside the maximised viewer, a child of it
// whose caption lies in the viewer's client area. With ZV_TABDLG_PLACE
// naming a file, the dialog's place in the viewer's window picture ("dialog
// X Y WIDTH HEIGHT") goes there: the display test finds the dialog on an X
// server of the same size by it, inside the viewer's window.
TEST_F(TabDlgTest, AShowingFloatsTheDialogInsideTheMaximisedViewer) {
  TabDlgWindow& d = initialized();
  HWND parent = 0;
  RECT dialog{}, viewer{}, client{};
  POINT client_origin{};
  ASSERT_EQ(show_normal(0,
                        [&] {
                          const HWND v = plugin_->viewer()->hwnd();
                          parent = GetAncestor(d.hwnd(), GA_PARENT);
                          GetWindowRect(d.hwnd(), &dialog);
                          GetWindowRect(v, &viewer);
                          GetClientRect(v, &client);
                          ClientToScreen(v, &client_origin);
                          d.cmdApply.press();
                        }),
            S_OK);
  EXPECT_EQ(parent, plugin_->viewer()->hwnd());
  OffsetRect(&client, client_origin.x, client_origin.y);
  EXPECT_TRUE(PtInRect(&client, POINT{dialog.left, dialog.top}))
      << "the dialog at " << dialog.left << "," << dialog.top << " is not in the viewer";
  const char* path = std::getenv("ZV_TABDLG_PLACE");
  if (path != nullptr) {
    std::ofstream(path) << "dialog " << dialog.left - viewer.left << " " << dialog.top - viewer.top << " "
                        << dialog.right - dialog.left << " " << dialog.bottom - dialog.top << "\n";
  }
}
