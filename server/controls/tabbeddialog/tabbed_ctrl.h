#pragma once
// IZTabbedDialog: eight image-processing functions of a bound
// image-processing control as the pages of a tab strip; each page switches
// its function and opens the control's own dialog for it. A snapshot of the
// scan and image-processing controls' settings, taken before the first
// change, lets the host give the changes up (SettingsCancel) or keep them
// (SettingsApply).

#include <memory>
#include <string>
#include <vector>

#include "win/forms.h"
#include "windows.h"

class CTabbedDialogCtrl final : public zwin::forms::UserControl {
 public:
  CTabbedDialogCtrl();
  ~CTabbedDialogCtrl() override;
  const zwin::com::LibraryDescription& GetTypeLibrary() const override;
  const zwin::com::TypeDescription& GetDispatchType() const override;
  const zwin::com::TypeDescription* GetEventType() const override;
  const zwin::com::TypeDescription* GetClassType() const override;
  HRESULT GetClassID(LPCLSID clsid) override;
  DWORD GetMiscStatus() const override;
  void DoPropExchange(CPropExchange* px) override;

  BOOL GetErrorDisplayEnabled() { return error_display_; }
  void SetErrorDisplayEnabled(BOOL on);
  BOOL GetTabEnabled(SHORT order);
  void SetTabEnabled(SHORT order, BOOL on);
  IDispatch* GetZImgpCtl() { return held(imgp_); }
  void SetZImgpCtl(IDispatch* control);
  IDispatch* GetZFormCtl() { return held(form_); }
  void SetZFormCtl(IDispatch* control);
  IDispatch* GetZScanCtl() { return held(scan_); }
  void SetZScanCtl(IDispatch* control);
  void SetParentHWND(LONG window) { parent_ = window; }
  void SettingsCancel();
  void SettingsApply();

  // The two snapshot files ("" before the first).
  const std::string& scan_snapshot() const { return scan_file_; }
  const std::string& imgp_snapshot() const { return imgp_file_; }

 protected:
  std::unique_ptr<zwin::forms::Form> CreateFace(HWND parent, int width, int height) override;
  void OnFaceCreated() override;

 private:
  class PagesFace;
  PagesFace* face() const;
  static IDispatch* held(IDispatch* object);
  void store(IDispatch*& slot, IDispatch* control, REFCLSID clsid);
  int selected_tag() const;
  void RefreshPage();
  void on_check_changed();
  void Customize();
  void MarkChanged();
  bool FuncEnabled(int tag);
  void SetFuncEnabled(int tag, bool on);
  bool IsScanConnected() const { return scan_ != nullptr; }
  bool IsImgpConnected();
  // The snapshots (snapshots.cpp).
  void SaveSettingsSnapshot() { snapshot(true); }
  void RestoreSettingsSnapshot() { snapshot(false); }
  void snapshot(bool save);
  static std::string MakeTempFile();
  static void delete_file(std::string& path);
  // The error line.
  void ShowError(LONG number, const std::string& description);
  void ClearError();
  void fire_error(LONG number, const std::string& text);

  IDispatch* scan_ = nullptr;
  IDispatch* imgp_ = nullptr;
  IDispatch* form_ = nullptr;
  LONG parent_ = 0;
  BOOL error_display_ = TRUE;
  bool settings_changed_ = false;
  std::string scan_file_, imgp_file_;
  std::vector<int> tags_;  // the tags of the tabs, in strip order
  std::string status_ = "Label1";
  bool enabled_controls_ = true;
};
