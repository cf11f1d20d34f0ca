#pragma once
// ZDualDisplay: the front and the back image of a scanned page in two view
// controls, one shown at a time, with the zone drawn on each view kept equal
// to the bound scan control's picking rectangle of that side.

#include <memory>
#include <string>

#include "control_link.h"
#include "win/forms.h"
#include "windows.h"

class CDualDisplayCtrl final : public zwin::forms::UserControl {
 public:
  CDualDisplayCtrl();
  ~CDualDisplayCtrl() override;
  const zwin::com::LibraryDescription& GetTypeLibrary() const override;
  const zwin::com::TypeDescription& GetDispatchType() const override;
  const zwin::com::TypeDescription* GetEventType() const override;
  const zwin::com::TypeDescription* GetClassType() const override;
  HRESULT GetClassID(LPCLSID clsid) override;
  DWORD GetMiscStatus() const override;
  void DoPropExchange(CPropExchange* px) override;

  std::string GetZViewVersion();
  LONG GetSideShowing() { return side_showing_; }
  void SetSideShowing(LONG side);
  std::string GetFilenameFront() { return files_[0]; }
  void SetFilenameFront(LPCSTR path) { load_file(0, path != nullptr ? path : ""); }
  std::string GetFilenameBack() { return files_[1]; }
  void SetFilenameBack(LPCSTR path) { load_file(1, path != nullptr ? path : ""); }
  IDispatch* GetZscanCtl();
  void SetZscanCtl(IDispatch* control);
  VARIANT SetDisplayCtl(BOOL bind);
  VARIANT UpdateDisplayControls();

  // A view's IDispatch (a new reference), null when there is none.
  IDispatch* view_object(int side);

 protected:
  std::unique_ptr<zwin::forms::Form> CreateFace(HWND parent, int width, int height) override;
  void OnFaceCreated() override;

 private:
  class ViewsFace;
  class SideMode;
  zwin::forms::OleControl& view(int side);
  COleDispatchDriver& scan();
  void load_file(int side, const std::string& path);
  void LayoutViews();
  // The picking routines (picking.cpp); they raise the control's errors.
  void UpdatePickingFromView(int side);
  void UpdatePickingFromViews();
  void ShowPickingInView(int side);
  void RestoreZoneFromPicking(int side);
  bool ZoneInsidePage(int side);
  // The views' and the scan control's events.
  void connect_view_events(int side);
  void on_zone_create(int side);
  void on_zone_delete(int side);
  void on_zone_change(int side);
  HRESULT scan_event(DISPID id);
  void enable_views(bool on);

  LONG side_showing_ = 0;
  std::string files_[2];
  IDispatch* scan_object_ = nullptr;
  std::unique_ptr<COleDispatchDriver> scan_;
  zsrvctl::EventLink scan_events_;
};
