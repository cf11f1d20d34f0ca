/*
 * Runs the tabbed settings control, in which a tag from 1 to 8 ties together a tab, its texts, its
 * picture, its dialog and the properties it switches. Selecting a tab leads to RefreshPage, which
 * reads those properties from the bound image-processing control into the check box. A change of
 * the box goes the other way, through on_check_changed to SetFuncEnabled, with MarkChanged called
 * first so that the snapshot still holds the old settings. The flag settings_changed_ decides
 * whether SettingsCancel and SettingsApply do anything. Failures caught on the way go to
 * ShowError, and the next RefreshPage clears them.
 */
#include "tabbed_ctrl.h"

#include <algorithm>

#include "tab_errors.h"
#include "tab_pages.h"
#include "zctl_ids.h"

namespace zf = zwin::forms;
using namespace ztabbed;

namespace {

constexpr DISPID kSettingsUpdate = 1, kZTabError = 2;
// Members of the image-processing control.
constexpr DISPID kActiveDialog = 3, kImgpAction = 2, kDialogResponse = 6;
constexpr SHORT kOpenDialog = 1;  // ZIACTIONOPENDIALOG
constexpr LONG kResponseOk = 0;   // ZGDIALOGRESPONSEOK
// Members of the scan control.
constexpr DISPID kImageProcCtl = 84, kDeviceAlias = 112;
constexpr WORD kNotConnected = 20048;
constexpr WORD kNotCapable = 20027, kNotCapableOfSource = 20396;
constexpr WORD kObjectNotSet = 91, kTypeMismatch = 13;
constexpr WORD kIndexOutOfBounds = 35600;  // the tab strip's

VARIANT bool_arg(bool on) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

VARIANT short_arg(SHORT value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I2;
  v.iVal = value;
  return v;
}

// Takes over the variant it is given and clears it even when the conversion fails, so callers can
// pass a GetProperty result straight in. VARIANT_TRUE comes out as -1, which is why switches are
// tested against 0 and not against 1.
LONG long_of(VARIANT v) {
  VARIANT n;
  VariantInit(&n);
  const HRESULT hr = VariantChangeType(&n, &v, 0, VT_I4);
  VariantClear(&v);
  if (FAILED(hr)) AfxThrowOleException(hr);
  return n.lVal;
}

}  // namespace

// The page: the tab strip, and in its frame the switch, the button, the
// description, the error line and the example pictures.
class CTabbedDialogCtrl::PagesFace final : public zf::Form {
 public:
  PagesFace(HWND parent, int width, int height)
      : Form(parent, width, height),
        tabProps(*this, "tabProps"),
        Frame1(*this, "Frame1", ""),
        chkFuncEnabled(Frame1, "chkFuncEnabled", "Enable"),
        cmdCustomize(Frame1, "cmdCustomize", "Customize..."),
        lblDescription(Frame1, "lblDescription", ""),
        lblStatus(Frame1, "lblStatus", "Label1"),
        picExample([this](int index) { return make_picture(index); }) {
    tabProps.Move(0, 0, 6732, 3972);
    Frame1.Move(120, 540, 6492, 3372);
    chkFuncEnabled.Move(180, 240, 972, 252);
    cmdCustomize.Move(1320, 180, 1212, 372);
    lblDescription.Move(120, 600, 3450, 2655);
    lblDescription.SetFont(zf::FontSpec{"Arial", 7.5});
    lblStatus.Move(2880, 3120, 3552, 192);
    // The pictures are numbered like the tags, so RefreshPage can look one up by tag.
    for (int i = 1; i <= kPages; ++i) picExample.Load(i);
    // The strip lies behind the frame, so that the frame's controls take the
    // mouse.
    SetWindowPos(tabProps.hwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // Members are initialised in the order of declaration, so Frame1 has to stay ahead of the
  // controls that are built inside it.
  zf::TabStrip tabProps;
  zf::Frame Frame1;
  zf::CheckBox chkFuncEnabled;
  zf::CommandButton cmdCustomize;
  zf::Label lblDescription, lblStatus;
  zf::ControlArray<zf::PictureBox> picExample;

 private:
  // All pictures share one place and start hidden; RefreshPage shows one at a time. The paint
  // handler belongs to the picture it points to, so the raw pointer is good for as long as the
  // handler exists.
  std::unique_ptr<zf::PictureBox> make_picture(int index) {
    auto picture = std::make_unique<zf::PictureBox>(Frame1, "picExample", index);
    picture->Move(3720, 180, 2712, 2352);
    picture->SetVisible(false);
    zf::PictureBox* p = picture.get();
    picture->OnPaint = [p, index] { draw_example(*p, index); };
    return picture;
  }
  // A placeholder for each function's example: a page with text lines, and
  // the mark of what the function deals with.
  static void draw_example(zf::PictureBox& p, int index) {
    const int w = p.ScaleWidth(), h = p.ScaleHeight();
    p.Line(300, 150, w - 300, h - 150, RGB(0, 0, 0), true);
    // With a scale height of 2352 this gives seven lines, from 450 to 1890. For index 1 each line
    // drops by 120 to the right, which makes the text look skewed.
    for (int y = 450; y < h - 400; y += 240) p.Line(500, y, w - 500, y + (index == 1 ? 120 : 0), RGB(64, 64, 64));
    switch (index) {
      case 2: p.Line(300, 150, 420, h - 150, RGB(0, 0, 0), true); break;
      case 3: p.Line(w / 2, 300, w - 420, h / 2, RGB(160, 160, 160), true); break;
      case 4: for (int x = 600; x < w - 600; x += 330) p.Line(x, h - 500, x + 15, h - 485, RGB(0, 0, 0), true); break;
      case 6: p.Line(450, h / 2, w - 450, h / 2, RGB(0, 0, 0)); break;
      case 7: p.Line(w / 3, 200, w / 3, h - 200, RGB(96, 96, 96)); break;
      case 8: p.CurrentX = 500; p.CurrentY = 200; p.Print("APPROVED"); break;
      default: break;
    }
  }
};

CTabbedDialogCtrl::CTabbedDialogCtrl() {
  // Twips at 15 to the pixel, cut to whole pixels: 455 by 271. The resize handler in CreateFace
  // compares with the same expressions, so the two places must change together.
  SetInitialSize(6832 / 15, 4072 / 15);
  for (int tag = 1; tag <= kPages; ++tag) tags_.push_back(tag);
}

// Termination removes both snapshots.
CTabbedDialogCtrl::~CTabbedDialogCtrl() {
  delete_file(scan_file_);
  delete_file(imgp_file_);
  // Each pointer still held carries the reference that store took.
  for (IDispatch* d : {scan_, imgp_, form_}) {
    if (d != nullptr) d->Release();
  }
}

HRESULT CTabbedDialogCtrl::GetClassID(LPCLSID clsid) {
  *clsid = GetClassType()->guid;
  return S_OK;
}

// Nothing is kept in the property bag.
void CTabbedDialogCtrl::DoPropExchange(CPropExchange* px) {
  ExchangeVersion(px, MAKELONG(0, 1));
  COleControl::DoPropExchange(px);
}

// The downcast holds because CreateFace makes nothing but a PagesFace. Null passes through, so
// callers that can run without a face test the result.
CTabbedDialogCtrl::PagesFace* CTabbedDialogCtrl::face() const { return static_cast<PagesFace*>(Face()); }

// --- The face ------------------------------------------------------------------

std::unique_ptr<zf::Form> CTabbedDialogCtrl::CreateFace(HWND parent, int width, int height) {
  auto made = std::make_unique<PagesFace>(parent, width, height);
  PagesFace* f = made.get();
  // The tabs are built from tags_, so a tab removed before the face existed does not appear.
  for (int tag : tags_) f->tabProps.AddTab(std::string(string_of(tag)));
  f->tabProps.OnClick = [this] { RefreshPage(); };
  f->chkFuncEnabled.OnClick = [this] { on_check_changed(); };
  f->cmdCustomize.OnClick = [this] { Customize(); };
  // The size is the tab strip's and 100 twips.
  f->OnResize = [this] {
    int cx = 0, cy = 0;
    GetControlSize(&cx, &cy);
    // The size is set only when it differs; otherwise a resize caused by this very call would set
    // it again without end.
    if (cx != 6832 / 15 || cy != 4072 / 15) SetControlSize(6832 / 15, 4072 / 15);
  };
  return made;
}

// Carries over what was kept in members while there was no window: the visibility of the error
// line and its text.
void CTabbedDialogCtrl::OnFaceCreated() {
  PagesFace* f = face();
  f->lblStatus.SetVisible(error_display_ != FALSE);
  f->lblStatus.SetCaption(status_);
  f->tabProps.SetSelectedItem(1);
}

void CTabbedDialogCtrl::SetErrorDisplayEnabled(BOOL on) {
  error_display_ = on;
  if (PagesFace* f = face()) f->lblStatus.SetVisible(on != FALSE);
}

// Turns the strip position, which counts from 1, into a tag. With tabs 2 and 3 removed, tags_ is
// 1, 4, 5, 6, 7, 8 and position 2 gives tag 4. Without a face the first tab counts as selected; a
// position outside the list gives 0, which is no valid tag.
int CTabbedDialogCtrl::selected_tag() const {
  const int at = face() != nullptr ? face()->tabProps.SelectedItem() : 1;
  return at >= 1 && at <= static_cast<int>(tags_.size()) ? tags_[static_cast<size_t>(at - 1)] : 0;
}

// --- The bound controls --------------------------------------------------------------

IDispatch* CTabbedDialogCtrl::held(IDispatch* object) {
  // The extra reference belongs to the caller of the property get, who has to release it.
  if (object != nullptr) object->AddRef();
  return object;
}

// The class is checked before the slot is touched, so a mismatch leaves the old binding in place.
// The new object is referenced before the old one is released, since both may be the same object
// and its last reference must not go in between. Null is accepted and unbinds.
void CTabbedDialogCtrl::store(IDispatch*& slot, IDispatch* control, REFCLSID clsid) {
  if (control != nullptr && !is_class(control, clsid)) ThrowError(0x800A0000 | kTypeMismatch, "Type mismatch");
  if (control != nullptr) control->AddRef();
  if (slot != nullptr) slot->Release();
  slot = control;
}

void CTabbedDialogCtrl::SetZImgpCtl(IDispatch* control) {
  store(imgp_, control, zctl::CLSID_ZImgp);
  delete_file(imgp_file_);
  imgp_file_ = MakeTempFile();
  RefreshPage();
}

void CTabbedDialogCtrl::SetZScanCtl(IDispatch* control) {
  store(scan_, control, zctl::CLSID_ZScan);
  delete_file(scan_file_);
  scan_file_ = MakeTempFile();
  // When the scan control is bound first, imgp_ is still null, so this refresh reports the missing
  // control. The refresh in SetZImgpCtl then starts by clearing that error.
  RefreshPage();
}

void CTabbedDialogCtrl::SetZFormCtl(IDispatch* control) { store(form_, control, zctl::CLSID_ZForm); }

// The image-processing control counts only when it is the one the scan
// control has bound.
bool CTabbedDialogCtrl::IsImgpConnected() {
  if (imgp_ == nullptr || scan_ == nullptr) return false;
  COleDispatchDriver imgp(imgp_), scan(scan_);
  // The link is a number: the host puts the value of the one control's Dispatch property into the
  // other's ImageProcCtl, so the two are compared as longs. A failing read is not caught here.
  return long_of(imgp.GetProperty(imgp.GetIDOfName("Dispatch"))) == long_of(scan.GetProperty(kImageProcCtl));
}

// --- The page ------------------------------------------------------------------

void CTabbedDialogCtrl::RefreshPage() {
  PagesFace* f = face();
  if (f == nullptr) return;
  try {
    // Has to come before the reads below, or it would wipe out an error they have just reported.
    // The initial status "Label1" is not empty either, so the first refresh also clears the line
    // and fires the event with number 0.
    if (!status_.empty()) ClearError();
    const int tag = selected_tag();
    // The descriptions follow the eight captions in the string table: tag 1 has string 9, tag 8
    // string 16.
    f->lblDescription.SetCaption(std::string(string_of(8 + tag)));
    for (int i = 1; i <= kPages; ++i) f->picExample(i).SetVisible(false);
    if (zf::PictureBox* shown = f->picExample.find(tag)) shown->SetVisible(true);
    // A changed value runs on_check_changed as a click does. Going from a page that is on to one
    // that is off therefore marks the settings as changed and writes "off" to a function that is
    // off already.
    f->chkFuncEnabled.SetValue(FuncEnabled(tag) ? 1 : 0);
    f->cmdCustomize.SetEnabled(FuncEnabled(tag));
  } catch (...) {
    const ErrorInfo error = current_error();
    const std::string text = "Error = " + std::to_string(error.number) + "\r\n" + error.text;
    MessageBoxA(GetHwnd(), text.c_str(), "ZTabbedDialog", MB_OK);
  }
}

// The Enable handling: a change of the check box, by the operator or by
// the control itself.
void CTabbedDialogCtrl::on_check_changed() {
  PagesFace* f = face();
  if (f == nullptr) return;
  const bool on = f->chkFuncEnabled.Value() == 1;
  MarkChanged();
  SetFuncEnabled(selected_tag(), on);
  f->cmdCustomize.SetEnabled(on);
}

// The snapshot is taken at the first change; a failure of it shows on the
// error line (the change itself still goes ahead).
void CTabbedDialogCtrl::MarkChanged() {
  // Only the first change takes a snapshot, because a later one would save settings already
  // altered. The flag is set even after a failure, so no new attempt follows until SettingsApply
  // or SettingsCancel has reset it.
  if (!settings_changed_) {
    try {
      SaveSettingsSnapshot();
    } catch (const CException&) {
      const ErrorInfo error = current_error();
      ShowError(error.number, error.text);
    }
  }
  settings_changed_ = true;
}

bool CTabbedDialogCtrl::FuncEnabled(int tag) {
  if (tag < 1 || tag > kPages) {
    MessageBoxA(GetHwnd(), "shouldn't be here--get funcenabled", "ZTabbedDialog", MB_OK);
    return false;
  }
  try {
    if (imgp_ == nullptr) raise(kObjectNotSet, "Object variable or With block variable not set");
    COleDispatchDriver imgp(imgp_);
    bool on = true;
    for (const char* name : page_of(tag).on) {
      // The property is read before "on" is looked at, so the second one is read, and can report
      // its error, even when the first is off. Values 1 and 0 give off; only 1 and 1 give on.
      if (name != nullptr) on = long_of(imgp.GetProperty(imgp.GetIDOfName(name))) != 0 && on;
    }
    return on;
  } catch (const CException&) {
    const ErrorInfo error = current_error();
    ShowError(error.number, error.text);
    return false;
  }
}

void CTabbedDialogCtrl::SetFuncEnabled(int tag, bool on) {
  if (tag < 1 || tag > kPages) {
    MessageBoxA(GetHwnd(), "shouldn't be here- let funcenabled", "ZTabbedDialog", MB_OK);
    return;
  }
  for (const char* name : page_of(tag).on) {
    if (name == nullptr) continue;
    // Each property has its own try block, so a failure of the first does not keep the second from
    // being set.
    try {
      if (imgp_ == nullptr) raise(kObjectNotSet, "Object variable or With block variable not set");
      COleDispatchDriver imgp(imgp_);
      imgp.SetProperty(imgp.GetIDOfName(name), bool_arg(on));
    } catch (const CException&) {
      const ErrorInfo error = current_error();
      ShowError(error.number, error.text);
    }
  }
}

// Opens the function's own dialog; each failing step shows on the error
// line and the next one runs.
void CTabbedDialogCtrl::Customize() {
  const int tag = selected_tag();
  // Called ahead of the dialog, which may alter settings by itself. Even a cancelled dialog thus
  // counts as a change, and a later SettingsApply fires its event.
  MarkChanged();
  auto step = [this](auto body) {
    try {
      if (imgp_ == nullptr) raise(kObjectNotSet, "Object variable or With block variable not set");
      body(COleDispatchDriver(imgp_));
    } catch (const CException&) {
      const ErrorInfo error = current_error();
      ShowError(error.number, error.text);
    }
  };
  // The dialog has to be chosen before the action below opens it.
  step([&](COleDispatchDriver&& imgp) { imgp.SetProperty(kActiveDialog, short_arg(page_of(tag).dialog)); });
  const HWND parent = static_cast<HWND>(parent_);
  // Remembers whether the parent was enabled, so that a window the host had disabled itself is not
  // enabled at the end.
  const bool disabled = parent_ != 0 && IsWindow(parent) && IsWindowEnabled(parent);
  if (disabled) EnableWindow(parent, FALSE);
  step([&](COleDispatchDriver&& imgp) { imgp.SetProperty(kImgpAction, short_arg(kOpenDialog)); });
  step([&](COleDispatchDriver&& imgp) {
    // Only OK reads the function again; after any other response the box stays as it was.
    if (long_of(imgp.GetProperty(kDialogResponse)) == kResponseOk) {
      if (PagesFace* f = face()) f->chkFuncEnabled.SetValue(FuncEnabled(tag) ? 1 : 0);
    }
  });
  if (disabled) EnableWindow(parent, TRUE);
}

void CTabbedDialogCtrl::SettingsCancel() {
  if (!settings_changed_) return;
  RestoreSettingsSnapshot();
  RefreshPage();
  // Reset after RefreshPage, since the refresh can move the check box and so call MarkChanged.
  // With the flag still set, that call takes no snapshot and leaves nothing marked.
  settings_changed_ = false;
}

void CTabbedDialogCtrl::SettingsApply() {
  if (!settings_changed_) return;
  // The accepted settings become the new snapshot. The event comes last, when the flag is already
  // down, so a handler finds the control with nothing pending.
  SaveSettingsSnapshot();
  RefreshPage();
  settings_changed_ = false;
  FireEvent(kSettingsUpdate);
}

// --- The error line --------------------------------------------------------------

void CTabbedDialogCtrl::ShowError(LONG number, const std::string& description) {
  std::string text = description;
  if (number == kObjectNotSet || number == kNotConnected) {
    text = "Control required for this function not connected";
  } else if (number == kNotCapable || number == kNotCapableOfSource) {
    std::string alias;
    try {
      if (scan_ != nullptr) {
        VARIANT v = COleDispatchDriver(scan_).GetProperty(kDeviceAlias);
        if (v.vt == VT_BSTR) alias = zwin::com::ansi_from_bstr(v.bstrVal);
        VariantClear(&v);
      }
    } catch (const CException&) {
    }
    text = "Function not available with source \"" + alias + "\"";
  }
  enabled_controls_ = false;
  status_ = text;
  if (PagesFace* f = face()) {
    f->chkFuncEnabled.SetEnabled(false);
    f->cmdCustomize.SetEnabled(false);
    f->lblStatus.SetCaption(text);
  }
  fire_error(number, text);
}

void CTabbedDialogCtrl::ClearError() {
  enabled_controls_ = true;
  status_.clear();
  if (PagesFace* f = face()) {
    f->chkFuncEnabled.SetEnabled(true);
    f->cmdCustomize.SetEnabled(true);
    f->lblStatus.SetCaption("");
  }
  fire_error(0, "");
}

// The arguments point at locals, so they are valid only during the event. A handler may replace
// the string; what is freed afterwards is whatever description holds by then.
void CTabbedDialogCtrl::fire_error(LONG number, const std::string& text) {
  LONG code = number;
  BSTR description = zwin::com::bstr_from_ansi(text);
  VARIANT args[2];
  VariantInit(&args[0]);
  args[0].vt = VT_I4 | VT_BYREF;
  args[0].plVal = &code;
  VariantInit(&args[1]);
  args[1].vt = VT_BSTR | VT_BYREF;
  args[1].pbstrVal = &description;
  FireEvent(kZTabError, args);
  SysFreeString(description);
}

// --- Tabs ----------------------------------------------------------------------

BOOL CTabbedDialogCtrl::GetTabEnabled(SHORT order) {
  return std::find(tags_.begin(), tags_.end(), order) != tags_.end();
}

// A tab is found by its tag: false removes the tab of that tag, true puts it
// back where the tags stay in order.
void CTabbedDialogCtrl::SetTabEnabled(SHORT order, BOOL on) {
  if (order < 1 || order > kPages) ThrowError(0x800A0000 | kIndexOutOfBounds, "Index out of bounds");
  auto found = std::find(tags_.begin(), tags_.end(), order);
  if (!on) {
    if (found == tags_.end()) return;
    // Worked out before the erase, which invalidates the iterator.
    const int position = static_cast<int>(found - tags_.begin()) + 1;
    tags_.erase(found);
    if (PagesFace* f = face()) f->tabProps.RemoveTab(position);
    return;
  }
  if (found != tags_.end()) return;
  // Relies on tags_ being sorted. Putting 3 back into 1, 4, 5, 6, 7, 8 finds the 4 at index 1, so
  // the tab goes in at position 2. For tag 8 nothing greater is found and the tab goes to the end.
  auto before = std::upper_bound(tags_.begin(), tags_.end(), static_cast<int>(order));
  const int position = static_cast<int>(before - tags_.begin()) + 1;
  tags_.insert(before, order);
  if (PagesFace* f = face()) f->tabProps.InsertTab(position, std::string(string_of(order)));
  RefreshPage();
}
