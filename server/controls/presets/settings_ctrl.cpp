// ZSettings: its face, the members the host calls and the property bag.

#include "settings_ctrl.h"

#include "presets_icons.h"
#include "settings_face.h"
#include "settings_ids.h"
#include "win/ocx/font_object.h"
#include "win/comctl.h"
#include "win/com/automation.h"

namespace zf = zwin::forms;
using zsettings::EngineError;

// Hosts a list view, an image list and a timer as the presets control, and passes the host's
// property and method calls to an engine made on first use. CreateFace builds the face and routes
// the list view's events and the timer to handlers of this class. The face can come later than the
// first property calls, so code that touches it tests for null, and OnFaceCreated catches up on a
// scan control bound earlier. Loading, saving and resetting all cancel a selection still waiting
// on the timer.
CZSettingsCtrl::CZSettingsCtrl() { SetInitialSize(120, 120); }

// Drops the engine, and the references it holds to other controls, while the rest of this object
// still exists.
CZSettingsCtrl::~CZSettingsCtrl() { engine_.reset(); }

HRESULT CZSettingsCtrl::GetClassID(LPCLSID clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = GetClassType()->guid;
  return S_OK;
}

STDMETHODIMP CZSettingsCtrl::QueryInterface(REFIID iid, void** out) {
  // The interface answers to its id and to the ids of its two earlier
  // versions.
  if (out != nullptr && zsettings::is_dispatch_interface(iid)) {
    *out = static_cast<IDispatch*>(this);
    // The caller owns the returned pointer and releases it.
    AddRef();
    return S_OK;
  }
  return UserControl::QueryInterface(iid, out);
}

STDMETHODIMP CZSettingsCtrl::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  // An accepted event interface id is swapped for the current event type's guid, so the base class
  // needs to know only that one.
  if (zsettings::is_event_interface(iid)) return UserControl::FindConnectionPoint(GetEventType()->guid, point);
  return UserControl::FindConnectionPoint(iid, point);
}

// The cast holds because CreateFace makes nothing but a PresetsFace; before that the result is
// null.
CZSettingsCtrl::PresetsFace* CZSettingsCtrl::face() const { return static_cast<PresetsFace*>(Face()); }

IDispatch* CZSettingsCtrl::list_view() const { return face() != nullptr ? face()->ListView1.object() : nullptr; }

zsettings::ZSettingsClass& CZSettingsCtrl::engine() {
  if (!engine_) engine_ = std::make_unique<zsettings::ZSettingsClass>();
  return *engine_;
}

// --- The face -------------------------------------------------------------------

std::unique_ptr<zf::Form> CZSettingsCtrl::CreateFace(HWND parent, int width, int height) {
  auto made = std::make_unique<PresetsFace>(parent, width, height);
  PresetsFace& f = *made;
  f.ImageList1.PutLong(comctl::kImgWidth, 32);
  f.ImageList1.PutLong(comctl::kImgHeight, 32);
  // Magenta is not among the icons' colours, so no drawn pixel can be taken for the mask.
  f.ImageList1.PutLong(comctl::kImgMaskColor, static_cast<LONG>(RGB(255, 0, 255)));
  // The order matters: the preset icon becomes image 1 and the selected one image 2, the numbers
  // the engine puts on the list items.
  for (UINT id : {zsettings::kIconPresetId, zsettings::kIconSelectedId}) {
    VARIANT icon;
    icon.vt = VT_I4;
    icon.lVal = static_cast<LONG>(LoadIconA(GetModuleInstance(), MAKEINTRESOURCE(id)));
    VARIANT index = f.ImageList1.Call(comctl::kImgAddIcon, {icon});
    VariantClear(&index);
  }
  VARIANT images;
  images.vt = VT_DISPATCH;
  images.pdispVal = f.ImageList1.object();
  f.ListView1.Put(comctl::kLvIcons, images);
  f.ListView1.Put(comctl::kLvSmallIcons, images);
  f.ListView1.PutString(comctl::kLvToolTipText, "Relay Presets");
  f.ListView1.PutShort(comctl::kLvLabelEdit, 1);
  // An event without exactly one object argument reaches the handler as a null item.
  f.ListView1.On("ItemClick", [this](const zf::ControlEvent& e) {
    on_item_click(e.args.size() == 1 && e.args[0].vt == VT_DISPATCH ? e.args[0].pdispVal : nullptr);
  });
  f.ListView1.On("MouseUp", [this](const zf::ControlEvent& e) {
    if (!e.args.empty()) on_mouse_up(e.args[0].vt == VT_I2 ? e.args[0].iVal : static_cast<SHORT>(0));
  });
  // Both arguments arrive by reference and are dereferenced here, so an event of another shape is
  // ignored.
  f.ListView1.On("AfterLabelEdit", [this](const zf::ControlEvent& e) {
    if (e.args.size() == 2 && e.args[0].vt == (VT_I2 | VT_BYREF) && e.args[1].vt == (VT_BSTR | VT_BYREF))
      on_after_label_edit(*e.args[0].piVal, *e.args[1].pbstrVal);
  });
  // The timer stays off until a selection is deferred; reset_deferred turns it off again.
  f.Timer1.SetEnabled(false);
  f.Timer1.OnTimer = [this] { on_timer(); };
  return made;
}

void CZSettingsCtrl::OnFaceCreated() {
  // A scan control bound before the face existed hands the list view over now.
  if (engine_ && engine_->ZScanCtl() != nullptr) list_reference_ = zsettings::DispatchRef(list_view());
}

// --- Properties --------------------------------------------------------------------

IDispatch* CZSettingsCtrl::GetListReference() {
  IDispatch* list = list_reference_.get();
  // The member keeps its own reference, so the caller gets an extra one to release.
  if (list != nullptr) list->AddRef();
  return list;
}

void CZSettingsCtrl::SetListReference(IDispatch* list) { list_reference_ = zsettings::DispatchRef(list); }

void CZSettingsCtrl::SetBackColor(LONG colour) {
  back_color_ = colour;
  changed();
}
void CZSettingsCtrl::SetForeColor(LONG colour) {
  fore_color_ = colour;
  changed();
}
void CZSettingsCtrl::SetBackStyle(SHORT style) {
  back_style_ = style;
  changed();
}
void CZSettingsCtrl::SetBorderStyle(SHORT style) {
  border_style_ = style;
  changed();
}

BOOL CZSettingsCtrl::GetEnabled() {
  // Any nonzero value counts as enabled, such as the -1 of a VARIANT_TRUE. Without a face the
  // answer is TRUE.
  return face() != nullptr ? face()->ListView1.GetLong(DISPID_ENABLED) != 0 : TRUE;
}

void CZSettingsCtrl::SetEnabled(BOOL enabled) {
  if (face() != nullptr) face()->ListView1.PutBool(DISPID_ENABLED, enabled != FALSE);
  changed();
}

// This is the highest group number, not how many groups there are: numbering starts at 0, so a
// file with groups 0 to 3 gives 3.
SHORT CZSettingsCtrl::GetGroupCount() { return engine().GroupCount(); }
std::string CZSettingsCtrl::GetINIFile() { return engine().INIFile(); }
// The engine already returns a new reference, so there is no AddRef here, unlike in the getters
// below.
IDispatch* CZSettingsCtrl::GetGroupTags() { return raising([&] { return engine().GroupTags(); }); }

IDispatch* CZSettingsCtrl::GetZScanCtl() {
  IDispatch* c = engine().ZScanCtl();
  if (c != nullptr) c->AddRef();
  return c;
}
IDispatch* CZSettingsCtrl::GetZFormCtl() {
  IDispatch* c = engine().ZFormCtl();
  if (c != nullptr) c->AddRef();
  return c;
}
IDispatch* CZSettingsCtrl::GetZImgpCtl() {
  IDispatch* c = engine().ZImgpCtl();
  if (c != nullptr) c->AddRef();
  return c;
}

void CZSettingsCtrl::SetZScanCtl(IDispatch* control) {
  // Set before the engine binds the scan control, so the list is in place by then. Without a face
  // list_view() is null, and OnFaceCreated fills it in later; a null control clears it.
  list_reference_ = zsettings::DispatchRef(control != nullptr ? list_view() : nullptr);
  raising([&] { engine().SetZScanCtl(control); });
  changed();
}

void CZSettingsCtrl::SetZFormCtl(IDispatch* control) {
  raising([&] { engine().SetZFormCtl(control); });
  changed();
}

void CZSettingsCtrl::SetZImgpCtl(IDispatch* control) {
  raising([&] { engine().SetZImgpCtl(control); });
  changed();
}

std::string CZSettingsCtrl::GroupDescription(SHORT index) {
  return raising([&] { return engine().GroupDescription(index); });
}

void CZSettingsCtrl::UpdateFromControls() { raising([&] { engine().UpdateFromControls(); }); }

VARIANT CZSettingsCtrl::GetSettingsChanged() { return zsettings::bool_value(engine().SettingsChanged()); }

void CZSettingsCtrl::SetSettingsChanged(const VARIANT& value) {
  raising([&] { engine().SetSettingsChanged(value); });
  // Fired after the engine has taken the value, so a handler that reads the property sees the new
  // one. Setting the same value again fires it too.
  FireEvent(zsettings::kEventSettingsChanged);
}

VARIANT CZSettingsCtrl::BeginEdit() {
  raising([&] { engine().BeginEdit(); });
  VARIANT empty;
  VariantInit(&empty);
  return empty;
}

void CZSettingsCtrl::SetIniWritable(bool writable) {
  // Stored before the event, so a handler already finds the new state. The engine reads this flag
  // to decide whether selecting a group is written to the file.
  ini_writable_ = writable;
  if (!writable) FireEvent(zsettings::kEventSettingsReadOnly);
}

// --- Persistence ---------------------------------------------------------------------

void CZSettingsCtrl::reset_deferred() {
  // Group 0 is a real group, so -1 stands for none pending.
  pending_group_ = -1;
  item_hit_ = false;
  released_button_ = -1;
  if (face() != nullptr) face()->Timer1.SetEnabled(false);
}

void CZSettingsCtrl::OnResetState() {
  UserControl::OnResetState();
  reset_deferred();
}

void CZSettingsCtrl::DoPropExchange(CPropExchange* px) {
  // The same calls serve loading and saving, and the quoted names are the saved keys: renaming one
  // loses the value in documents already saved.
  ExchangeVersion(px, 0x00030002);
  ExchangeExtent(px);
  PX_Long(px, "BackColor", back_color_, 0);
  PX_Long(px, "ForeColor", fore_color_, 0);
  PX_Bool(px, "Enabled", enabled_, FALSE);
  // The font sits among the other keys; without one it is the container's.
  IDispatch* ambient = AmbientFont();
  PX_FontObject(px, "Font", InternalGetFont(), nullptr, ambient);
  // Released only after the font exchange, which uses it as the fallback; it is null when the
  // container offers no font.
  if (ambient != nullptr) ambient->Release();
  PX_Short(px, "BackStyle", back_style_, 0);
  PX_Short(px, "BorderStyle", border_style_, 0);
  // Loading and saving both drop a deferred selection that has not fired.
  reset_deferred();
}
