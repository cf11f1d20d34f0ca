#pragma once
// ZSettings: the presets list of the scanning server. A user control whose
// face is a list view (ListView1, icons from ImageList1) showing the presets
// of a presets file; the presets engine (ZSettingsClass) does the work on
// the file, the control handles the list view's clicks and label edits,
// moves a click's selection out of the list view's events (Timer1, 250 ms)
// and raises the events its host answers.

#include <memory>
#include <string>

#include "engine_error.h"
#include "presets_engine.h"
#include "win/forms.h"
#include "windows.h"

class CZSettingsCtrl final : public zwin::forms::UserControl, public zsettings::EngineOwner {
 public:
  CZSettingsCtrl();
  ~CZSettingsCtrl() override;
  const zwin::com::LibraryDescription& GetTypeLibrary() const override;
  const zwin::com::TypeDescription& GetDispatchType() const override;
  const zwin::com::TypeDescription* GetEventType() const override;
  const zwin::com::TypeDescription* GetClassType() const override;
  HRESULT GetClassID(LPCLSID clsid) override;
  DWORD GetMiscStatus() const override;
  void DoPropExchange(CPropExchange* px) override;
  void OnResetState() override;
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

  // --- _ZSettings -------------------------------------------------------
  IDispatch* GetListReference();
  void SetListReference(IDispatch* list);
  LONG GetBackColor() { return back_color_; }
  void SetBackColor(LONG colour);
  LONG GetForeColor() { return fore_color_; }
  void SetForeColor(LONG colour);
  BOOL GetEnabled();
  void SetEnabled(BOOL enabled);
  SHORT GetBackStyle() { return back_style_; }
  void SetBackStyle(SHORT style);
  SHORT GetBorderStyle() { return border_style_; }
  void SetBorderStyle(SHORT style);
  void Refresh() override {}
  SHORT GetGroupSelected();
  void SetGroupSelected(SHORT index);
  SHORT GetGroupCount();
  std::string GetINIFile();
  void SetINIFile(LPCSTR path);
  IDispatch* GetZScanCtl();
  void SetZScanCtl(IDispatch* control);
  IDispatch* GetZFormCtl();
  void SetZFormCtl(IDispatch* control);
  IDispatch* GetZImgpCtl();
  void SetZImgpCtl(IDispatch* control);
  IDispatch* GetGroupTags();
  void UpdateFromControls();
  VARIANT GroupAdd(LPCSTR description);
  VARIANT GroupRemove(SHORT index);
  std::string GroupDescription(SHORT index);
  VARIANT GetSettingsChanged();
  void SetSettingsChanged(const VARIANT& value);
  void AutoArrange();
  VARIANT BeginEdit();

  // --- For the engine -----------------------------------------------------
  void SetIniWritable(bool writable) override;
  bool GetIniWritable() const override { return ini_writable_; }

 protected:
  std::unique_ptr<zwin::forms::Form> CreateFace(HWND parent, int width, int height) override;
  void OnFaceCreated() override;

 private:
  class PresetsFace;
  PresetsFace* face() const;
  zsettings::ZSettingsClass& engine();
  IDispatch* list_view() const;
  // Runs a member whose engine errors reach the caller as automation errors.
  template <class F>
  auto raising(F&& call) -> decltype(call()) {
    try {
      return call();
    } catch (const zsettings::EngineError& e) {
      ThrowError(zsettings::scode_of_number(e.number), e.description.c_str());
    }
  }
  void changed() { SetModifiedFlag(TRUE); }
  void arm_timer();
  void set_pointer(int pointer);
  void refresh_selected_tip();
  void reveal_selected_item();
  void rename_selected_group(SHORT index, const std::string& text);
  void reset_deferred();
  // The list view's events and the timer.
  void on_item_click(IDispatch* item);
  void on_mouse_up(SHORT button);
  void on_after_label_edit(SHORT& cancel, BSTR& text);
  void on_timer();

  std::unique_ptr<zsettings::ZSettingsClass> engine_;
  zsettings::DispatchRef list_reference_;
  LONG back_color_ = 0, fore_color_ = 0;
  BOOL enabled_ = FALSE;
  SHORT back_style_ = 0, border_style_ = 0;
  SHORT pending_group_ = -1;
  bool item_hit_ = false;
  SHORT released_button_ = -1;
  bool ini_writable_ = false;
};
