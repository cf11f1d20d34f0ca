#pragma once
// clsOspreyTabDlg: the hub's correction-dialog plug-in. The hub hands it
// the hub object in Initialize, calls Show when the operator must look at a
// page and OnUpdate after each rescan pass. The class owns the correction
// dialog and the viewer window, moves settings between the hub and the
// dialog, and turns the operator's changes and decisions into hub settings
// (ApplyDialogSetting).

#include <atomic>
#include <memory>
#include <string>

#include "client_watch.h"
#include "error_trap.h"
#include "osprey/osprey.h"
#include "plugin_base.h"
#include "tabdlg_types.h"
#include "tabdlg_window.h"
#include "viewer_window.h"
#include "win/com/typeinfo.h"

namespace osprey {

// Raised by a member used on an object that is not there.
inline constexpr HRESULT kObjectNotSetError = static_cast<HRESULT>(0x800A005B);

// The type library OspreyTabDlg.
const zwin::com::LibraryDescription& TabDlgLibrary();
const zwin::com::TypeDescription& TabDlgInterface();

// The settings as the class last read or wrote them.
struct SettingsMirror {
  LONG brightness = 0, contrast = 0, gamma = 0;
  bool despeckle_enable = false;
  LONG despeckle = 0;  // the slider position after a read, the hub value after a write
  bool filter_enable = false;
  LONG filter_algorithm = 0;
  LONG dilation = 0;
  LONG skew_angle = 0, last_skew_angle = 0;
  bool accelerated = false;
  bool auto_contrast_capable = false, auto_contrast = false;
  bool auto_brightness_capable = false, auto_brightness = false;
  bool crop_capable = false, crop = false;
  bool deskew = false;
  LONG width_detected = 0, height_detected = 0;
  LONG brightness_detected = 0, contrast_detected = 0;
  LONG angle_detected = 0, speckle_detected = 0, fold_detected = 0;
  LONG brightness_at_open = 0, contrast_at_open = 0;
  LONG brightness_deviation = 0, contrast_deviation = 0;
};

class ClsOspreyTabDlg final : public zwin::com::Dispatchable<ClsOspreyTabDlg, OspreyPluginBase>, public TabDlgOwner {
 public:
  ClsOspreyTabDlg();

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override;
  // ZvrOspreyAll (the members the plug-in serves; OspreyPluginBase answers the rest)
  STDMETHODIMP OnUpdate(LONG lHint) override;
  STDMETHODIMP GetSetting(eOsprey_SettingID, LONG, LONG, VARIANT* result) override;
  STDMETHODIMP Initialize(IDispatch* pGenerator) override;
  STDMETHODIMP Show(eOsprey_ShowMode mode, LONG hwnd, VARIANT vHint) override;
  STDMETHODIMP Terminate() override;

  // _clsOspreyTabDlg
  LONG g_hID = 0;
  HRESULT ApplyDialogSetting(SHORT& nTab, const VARIANT* varSetting, SHORT nAction) override;
  bool ForceFocus() const override { return force_focus_; }
  void SetForceFocus(bool on) override { force_focus_ = on; }
  bool IsCropCapable() const override { return settings_.crop_capable; }
  bool IsAutoContrastCapable() const { return settings_.auto_contrast; }
  bool IsAutoDensityCapable() const { return settings_.auto_brightness; }
  zwin::forms::Form* ViewerForm() const override { return viewer_.get(); }

  TabDlgWindow* dialog() const { return dialog_.get(); }
  ErrorTrapList* trap_list() const { return traps_.get(); }
  ViewerWindow* viewer() const { return viewer_.get(); }
  const SettingsMirror& settings() const { return settings_; }
  bool dialog_active() const { return active_; }
  bool image_fitted() const { return fitted_; }
  // The number of live objects; the server ends when it drops to 0.
  static std::atomic<long>& objects();

 private:
  ~ClsOspreyTabDlg();

  // Hub reads (settings_exchange.cpp): a failing read shows the box with
  // `context` and answers false.
  bool ReadLong(LONG id, LONG& out, const char* context, LONG field = 0);
  bool ReadBool(LONG id, bool& out, const char* context, LONG field = 0);
  bool ReadText(LONG id, std::string& out, LONG index = 0);
  void ShowError(HRESULT hr, const char* context) const;
  // Hub writes: the result is not looked at.
  void Write(LONG id, const VARIANT& value);
  void WriteLong(LONG id, LONG value);
  void WriteBool(LONG id, bool value);
  void WriteShort(LONG id, SHORT value);

  // The settings exchange.
  void GetSettings(bool full);
  void ReadDeviations();
  void ReadAutoCapabilities();
  void SetDialogDefaults();
  HRESULT SettingsToDialog();
  void ClarityToDialog();
  void AutoToDialog();
  void AnalysisToDialog();
  HRESULT ApplyAllSettings();
  void LoadProfileList();
  void RefreshSpeckleCount();

  // The setting mapping (setting_mapping.cpp), one group each.
  void ApplyClarity(const VARIANT* scale);
  void ApplyNoise(const VARIANT* scale);
  // The Noise page's controls into the mirror and the hub (no scale).
  void WriteNoise();
  void ApplySkew(const VARIANT* scale);
  void ApplyProfile(const VARIANT* name, SHORT nAction);
  bool ApplyOptions();  // false: ended early, no Apply
  bool SwitchAutomatic(bool contrast);
  void WriteScale(const VARIANT* scale);
  void WriteDecision(SHORT nTab);

  // Show and OnUpdate steps (tabdlg_plugin.cpp).
  HRESULT LoadDialog();
  HRESULT ShowSteps(eOsprey_ShowMode mode, const VARIANT& vHint);
  void PresentHint(const VARIANT& vHint);
  void ShowMode(eOsprey_ShowMode mode);
  void NotAvailable();
  void ShowImage();
  LONG HubLong(LONG id);
  // The client watch: a thread timer that lets the object go once the
  // hub's process has ended, as the hub's Terminate would. A showing in
  // progress is ended first (its dialog hidden), and the object lets go
  // when the Show returns.
  void WatchClient(bool on);
  void CheckClient();

  std::atomic<ULONG> refs_{1};
  IOspreyAll* hub_ = nullptr;
  ClientWatch client_watch_{[this] { CheckClient(); }};
  int busy_ = 0;          // calls in progress, which may wait in a message loop
  bool waiting_ = false;  // a Show waits for the operator's decision
  bool client_gone_ = false;
  std::unique_ptr<ErrorTrapList> traps_;
  std::unique_ptr<TabDlgWindow> dialog_;
  std::unique_ptr<ViewerWindow> viewer_;
  SettingsMirror settings_;
  bool force_focus_ = false;
  bool active_ = false;
  bool fitted_ = false;
};

}  // namespace osprey
