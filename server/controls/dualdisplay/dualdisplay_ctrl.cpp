/*
 * Hosts two view controls on one form, shows the front or the back one at full size, and ties them
 * to a scan control that the container supplies. File names go straight to the view of their side,
 * while scan events come back through scan_event and switch both views off during a batch. Most
 * work passes through view(), which raises an error until the form and its view exist. SetZscanCtl
 * has to come before SetDisplayCtl, because the latter hands the views to the bound scan control.
 */
#include "dualdisplay_ctrl.h"

#include "dualdisplay_errors.h"
#include "view_members.h"
#include "zctl_ids.h"

namespace zf = zwin::forms;
using namespace zdualdisplay;

namespace {

constexpr DISPID kBatchStart = 1, kBatchEnd = 2, kError = 7;
constexpr IID kScanEvents = zctl::OlderId(zctl::kZScanOlder, zctl::kOlderEvents);
constexpr OLE_COLOR kGrey = 0x808080;

// `FileExists` with the attribute mask 0: a directory search that finds a
// plain file by that name; false for anything else, an invalid path too.
bool FileExists(const std::string& path) {
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return found.cFileName[0] != '\0' && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

// The two views, one over the other; the shown one fills the control.
class CDualDisplayCtrl::ViewsFace final : public zf::Form {
 public:
  ViewsFace(HWND parent, int width, int height)
      : Form(parent, width, height),
        ZViewFront(*this, "ZViewFront", "ZViewLib.ZView", 0, 0, width, height),
        ZViewBack(*this, "ZViewBack", "ZViewLib.ZView", 0, 0, width, height) {}
  zf::OleControl ZViewFront, ZViewBack;
};

CDualDisplayCtrl::CDualDisplayCtrl() { SetInitialSize(320, 240); }

// The event link goes first, because its handler captures this and must not run during the
// teardown. The final Release pairs with the AddRef in SetZscanCtl.
CDualDisplayCtrl::~CDualDisplayCtrl() {
  scan_events_.disconnect();
  scan_.reset();
  if (scan_object_ != nullptr) scan_object_->Release();
}

HRESULT CDualDisplayCtrl::GetClassID(LPCLSID clsid) {
  *clsid = GetClassType()->guid;
  return S_OK;
}

// Nothing is kept in the property bag.
void CDualDisplayCtrl::DoPropExchange(CPropExchange* px) {
  // MAKELONG puts its second argument in the high word, so this is 0x00010000: major version 1,
  // minor 0.
  ExchangeVersion(px, MAKELONG(0, 1));
  COleControl::DoPropExchange(px);
}

// --- The face ------------------------------------------------------------------

std::unique_ptr<zf::Form> CDualDisplayCtrl::CreateFace(HWND parent, int width, int height) {
  auto face = std::make_unique<ViewsFace>(parent, width, height);
  // LayoutViews raises when a view was not created. A resize has no caller to report that to, so
  // the error ends here.
  face->OnResize = [this] {
    try {
      LayoutViews();
    } catch (const CException&) {
    }
  };
  return face;
}

// Both views start in zone-create mode, framed and grey, scaled to fit.
void CDualDisplayCtrl::OnFaceCreated() {
  for (int side : {0, 1}) {
    zf::OleControl& v = view(side);
    if (!v.created()) continue;
    v.PutShort(kBandingMode, kBandingCreateEdit);
    v.PutShort(DISPID_BORDERSTYLE, 1);
    v.PutLong(DISPID_BACKCOLOR, static_cast<LONG>(kGrey));
    v.PutBool(kFitWidth, true);
    v.PutBool(kFitHeight, true);
    // Linked after the settings above, so changes made by this set-up come before the handlers are
    // listening.
    connect_view_events(side);
  }
  try {
    LayoutViews();
  } catch (const CException&) {
  }
}

// Gives a created view or raises kBadParameter, so callers need no check of their own. Side 0 is
// the front; any other number selects the back.
zf::OleControl& CDualDisplayCtrl::view(int side) {
  auto* face = static_cast<ViewsFace*>(Face());
  if (face == nullptr) raise(kBadParameter);
  zf::OleControl& v = side == 0 ? face->ZViewFront : face->ZViewBack;
  if (!v.created()) raise(kBadParameter);
  return v;
}

// Answers null where view() would raise, so it can be called before the face exists. The caller
// must release the reference.
IDispatch* CDualDisplayCtrl::view_object(int side) {
  auto* face = static_cast<ViewsFace*>(Face());
  if (face == nullptr) return nullptr;
  IDispatch* d = (side == 0 ? face->ZViewFront : face->ZViewBack).object();
  if (d != nullptr) d->AddRef();
  return d;
}

// --- Properties ----------------------------------------------------------------

std::string CDualDisplayCtrl::GetZViewVersion() {
  // The front view answers for both. A value that is not a string gives an empty version, and the
  // VARIANT is cleared after its text has been converted.
  VARIANT v = view(0).Get(kProductVersion);
  std::string text = v.vt == VT_BSTR ? zwin::com::ansi_from_bstr(v.bstrVal) : "";
  VariantClear(&v);
  return text;
}

void CDualDisplayCtrl::SetSideShowing(LONG side) {
  // kBoth is a published value but is refused before it is stored, so the side shown so far stays
  // in force.
  if (side == kBoth) raise(kUnimplemented);
  side_showing_ = side;
  LayoutViews();
}

// Without a face it returns quietly after checking the side; OnFaceCreated calls it again, which
// applies a side chosen earlier.
void CDualDisplayCtrl::LayoutViews() {
  if (side_showing_ != kFront && side_showing_ != kBack) raise(kBadParameter);
  auto* face = static_cast<ViewsFace*>(Face());
  if (face == nullptr) return;
  zf::OleControl& front = view(kFront);
  zf::OleControl& back = view(kBack);
  zf::OleControl& shown = side_showing_ == kFront ? front : back;
  // Just the shown view is resized. The hidden one keeps its old size until a switch brings it
  // through here again.
  if (side_showing_ == kFront) {
    front.SetVisible(true);
    front.Move(0, 0, face->ScaleWidth(), face->ScaleHeight());
    back.SetVisible(false);
  } else {
    front.SetVisible(false);
    back.Move(0, 0, face->ScaleWidth(), face->ScaleHeight());
    back.SetVisible(true);
  }
  VARIANT r = shown.Call(DISPID_REFRESH);
  VariantClear(&r);
}

// The file is checked before the view is touched, so a missing one leaves both the image and the
// stored name as they were. The name is stored after the view has accepted the file, so an error
// raised by the view also keeps the old name.
void CDualDisplayCtrl::load_file(int side, const std::string& path) {
  zf::OleControl& v = view(side);
  if (path.empty()) {
    VARIANT r = v.Call(kClear);
    VariantClear(&r);
    r = v.Call(DISPID_REFRESH);
    VariantClear(&r);
  } else if (FileExists(path)) {
    v.PutString(kFileName, path);
    v.PutShort(kAction, kActionRefresh);
    files_[side] = path;
  } else {
    raise(kFileDoesNotExist);
  }
  SetModifiedFlag(TRUE);
}

// --- The scan control ------------------------------------------------------------

IDispatch* CDualDisplayCtrl::GetZscanCtl() {
  if (scan_object_ != nullptr) scan_object_->AddRef();
  return scan_object_;
}

void CDualDisplayCtrl::SetZscanCtl(IDispatch* control) {
  // Checked before the old binding is dropped, so an object of the wrong class leaves the current
  // one working. Null passes and simply unbinds.
  if (control != nullptr && !zsrvctl::is_class(control, zctl::CLSID_ZScan))
    ThrowError(0x800A0000 | 13, "Type mismatch");
  scan_events_.disconnect();
  scan_.reset();
  if (scan_object_ != nullptr) scan_object_->Release();
  scan_object_ = control;
  if (control != nullptr) {
    control->AddRef();
    scan_ = std::make_unique<COleDispatchDriver>(control);
    scan_events_.connect(control, kScanEvents, [this](DISPID id, DISPPARAMS*) { return scan_event(id); });
  }
  SetModifiedFlag(TRUE);
}

COleDispatchDriver& CDualDisplayCtrl::scan() {
  if (scan_ == nullptr) raise(kBadParameter);
  return *scan_;
}

// Hands the front view to kDisplayCtl1 and the back view to kDisplayCtl2, or puts the short
// integer 0 in both to undo that. The returned VARIANT is empty in either case.
VARIANT CDualDisplayCtrl::SetDisplayCtl(BOOL bind) {
  if (scan_ == nullptr) ThrowError(0x800A0000 | 91, "Object variable or With block variable not set");
  for (int side : {0, 1}) {
    VARIANT value;
    VariantInit(&value);
    if (bind) {
      // The view's default value, its Dispatch, as the scan control takes it.
      COleDispatchDriver v(view(side).object());
      value = v.GetProperty(v.GetIDOfName("Dispatch"));
    } else {
      value.vt = VT_I2;
      value.iVal = 0;
    }
    scan_->SetProperty(side == 0 ? kDisplayCtl1 : kDisplayCtl2, value);
  }
  VARIANT nothing;
  VariantInit(&nothing);
  return nothing;
}

// Never fails: the first failure ends it silently.
VARIANT CDualDisplayCtrl::UpdateDisplayControls() {
  VARIANT nothing;
  VariantInit(&nothing);
  if (scan_ == nullptr) return nothing;
  try {
    // The picking rectangles are applied first because the mode depends on the zones then present:
    // a view with a zone goes to kBandingEdit, one without to kBandingCreateEdit so that a zone
    // can be drawn.
    ShowPickingInView(0);
    ShowPickingInView(1);
    for (int side : {0, 1}) {
      zf::OleControl& v = view(side);
      v.PutShort(kBandingMode, zone_count(v) > 0 ? kBandingEdit : kBandingCreateEdit);
    }
  } catch (const CException&) {
  }
  return nothing;
}

// An error event enables the views as batch end does, so they come back even if no batch end
// follows. Exceptions stop here and the sender gets S_OK.
HRESULT CDualDisplayCtrl::scan_event(DISPID id) {
  try {
    if (id == kBatchStart) enable_views(false);
    if (id == kBatchEnd || id == kError) enable_views(true);
  } catch (const CException&) {
  }
  return S_OK;
}

void CDualDisplayCtrl::enable_views(bool on) {
  for (int side : {0, 1}) view(side).SetEnabled(on);
}
