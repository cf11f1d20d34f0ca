// A user control for the form layer's tests: its face holds a label and a
// button; a click on the button fires the control's Pressed event with the
// label's caption, and the Caption property reaches the label.

#include <string>

#include "win/forms.h"

namespace {

// These ids tie the parts together: the class id is used by the type description, by GetClassID
// and by the class's registration alike, and the library id by the registration and the library
// description.
constexpr GUID kLibId = {0x5A0C0800, 0x3A01, 0x4D00, {0x9B, 0x20, 0, 0, 0, 0, 8, 0}};
constexpr IID kDispatchId = {0x5A0C0801, 0x3A01, 0x4D00, {0x9B, 0x20, 0, 0, 0, 0, 8, 1}};
constexpr IID kEventsId = {0x5A0C0802, 0x3A01, 0x4D00, {0x9B, 0x20, 0, 0, 0, 0, 8, 2}};
constexpr CLSID kClassId = {0x5A0C0803, 0x3A01, 0x4D00, {0x9B, 0x20, 0, 0, 0, 0, 8, 3}};

// The form shown inside the control. The base is built before the members, so label and button can
// take the form as their surface in the initializer list.
class Face final : public zwin::forms::Form {
 public:
  Face(HWND parent, int width, int height)
      : Form(parent, width, height), label(*this, "lblCaption", "Face"), button(*this, "cmdPress", "&Press") {
    label.Move(60, 60, 1200, 255);
    button.Move(60, 360, 1200, 375);
  }
  zwin::forms::Label label;
  zwin::forms::CommandButton button;
};

}  // namespace

// caption_ is the master copy of the caption. Callers read and write it through dispatch id 1,
// each write is passed on to the label if a face exists, and a press of the button sends it out
// with the event.
class CFaceCtrl final : public zwin::forms::UserControl {
 public:
  CFaceCtrl() { SetInitialSize(120, 60); }
  const zwin::com::LibraryDescription& GetTypeLibrary() const override;
  const zwin::com::TypeDescription& GetDispatchType() const override;
  const zwin::com::TypeDescription* GetEventType() const override;
  const zwin::com::TypeDescription* GetClassType() const override;
  HRESULT GetClassID(LPCLSID clsid) override {
    *clsid = kClassId;
    return S_OK;
  }
  DWORD GetMiscStatus() const override;

  std::string GetCaption() { return caption_; }
  void SetCaption(LPCSTR caption) {
    // Stored first, so that a caption set before the window exists is kept until OnFaceCreated
    // applies it.
    caption_ = caption;
    // Inside this class Face names the inherited method, so the form type needs the leading
    // colons. The cast holds because CreateFace makes no other kind of form.
    if (auto* face = static_cast<::Face*>(Face())) face->label.SetCaption(caption_);
  }
  // The window handle as a number for callers outside; 0 as long as there is no face.
  LONG GetFaceWindow() { return Face() != nullptr ? static_cast<LONG>(Face()->hwnd()) : 0; }

 protected:
  std::unique_ptr<zwin::forms::Form> CreateFace(HWND parent, int width, int height) override {
    auto face = std::make_unique<::Face>(parent, width, height);
    // The handler keeps a plain pointer to the control, which works because the control owns the
    // face and drops it in on_destroy.
    face->button.OnClick = [this] { Pressed(); };
    return face;
  }
  // Brings the label up to date with a caption set before the face was made.
  void OnFaceCreated() override { static_cast<::Face*>(Face())->label.SetCaption(caption_); }

 private:
  void Pressed() {
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(zwin::ansi_to_wide(caption_).c_str());
    // Id 1 is the entry of Pressed in kEvents. The event's single argument is a view of the local
    // variant, so no array is built.
    FireEvent(1, std::span<VARIANT>(&arg, 1));
    // Frees the string allocated above, after the event has been delivered.
    VariantClear(&arg);
  }
  std::string caption_ = "Face";
};

namespace {

using zwin::com::MemberInfo;
using zwin::com::ParamInfo;

constexpr ParamInfo kText[] = {{"value", VT_BSTR}};
// Reading and writing Caption share id 1 and differ in the kind of call, while FaceWindow has no
// put entry and is read-only. The static_assert below ties the ids to the table order, so a new
// member must go in with the fitting number.
constexpr MemberInfo kMembers[] = {
    {1, "Caption", DISPATCH_PROPERTYGET, VT_BSTR, {}, zwin::ocx::get<&CFaceCtrl::GetCaption>},
    {1, "Caption", DISPATCH_PROPERTYPUT, VT_EMPTY, kText, zwin::ocx::put<&CFaceCtrl::SetCaption>},
    {2, "FaceWindow", DISPATCH_PROPERTYGET, VT_I4, {}, zwin::ocx::get<&CFaceCtrl::GetFaceWindow>},
};
static_assert(zwin::ocx::ids_are_positions(kMembers));
constexpr ParamInfo kPressedArgs[] = {{"caption", VT_BSTR}};
constexpr MemberInfo kEvents[] = {{1, "Pressed", DISPATCH_METHOD, VT_EMPTY, kPressedArgs}};

const zwin::com::TypeDescription kDispatch = {TKIND_DISPATCH, kDispatchId, "_DZFace", "", 0, kMembers};
const zwin::com::TypeDescription kEventType = {TKIND_DISPATCH, kEventsId, "_DZFaceEvents", "", 0, kEvents};
// FSOURCE marks the events interface as one that the control calls and its container implements.
// Each of the two is the default of its direction.
const zwin::com::ImplementedInfo kImplemented[] = {{&kDispatch, IMPLTYPEFLAG_FDEFAULT},
                                                  {&kEventType, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
const zwin::com::TypeDescription kClass = {TKIND_COCLASS, kClassId, "ZFace", "ZFace Control", TYPEFLAG_FCONTROL,
                                           {}, {}, kImplemented};
const zwin::com::TypeDescription* const kTypes[] = {&kDispatch, &kEventType, &kClass};
const zwin::com::LibraryDescription kLibrary = {kLibId, "ZFaceLib", "ZFace control module 1.0", 1, 0, kTypes};

// One constant serves both the registration and GetMiscStatus, so what is registered and what a
// running control answers cannot differ.
constexpr DWORD kMisc = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
                        OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
const ZocxControlRegistration kRegistration = {"ZFace Control", 0, kMisc, true, true, &kLibId, 1, 0};

class CFaceApp final : public COleControlModule {};
// The module's single application object; the exported COM functions below work through it.
CFaceApp theApp;

}  // namespace

const zwin::com::LibraryDescription& CFaceCtrl::GetTypeLibrary() const { return kLibrary; }
const zwin::com::TypeDescription& CFaceCtrl::GetDispatchType() const { return kDispatch; }
const zwin::com::TypeDescription* CFaceCtrl::GetEventType() const { return &kEventType; }
const zwin::com::TypeDescription* CFaceCtrl::GetClassType() const { return &kClass; }
DWORD CFaceCtrl::GetMiscStatus() const { return kMisc; }

ZOCX_IMPLEMENT_CONTROL(CFaceCtrl, kClassId, "ZFACE.ZFaceCtrl.1", kRegistration);

ZEXPORT const zwin::com::LibraryDescription* ZwinTypeLibrary() { return &kLibrary; }
ZEXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return theApp.GetClassObject(clsid, iid, out);
}
ZEXPORT HRESULT DllCanUnloadNow() { return theApp.CanUnloadNow(); }
ZEXPORT HRESULT DllRegisterServer() {
  // Switches to this module's state for the rest of the function, so that the registration works
  // on this library's own factories.
  AFX_MANAGE_STATE(theApp);
  // TRUE asks for registration. The function result is a BOOL and is turned into the HRESULT that
  // callers of DllRegisterServer expect.
  return COleObjectFactory::UpdateRegistryAll(TRUE) ? S_OK : SELFREG_E_CLASS;
}
