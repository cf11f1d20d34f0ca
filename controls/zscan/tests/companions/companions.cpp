// Stand-ins of the scan control's companions for its tests: a view, an
// image-processing and a form control on the control base, with their real
// class ids and the Private properties the scan control writes, each
// recording what it receives; and a print control that only announces
// itself (it has neither PrivateScanDispatch nor Dispatch).

#include <string>

#include "filterhub.h"
#include "win/ocx.h"
#include "zctl/ocx_base.h"
#include "zctl/registration.h"
#include "zctl/shared_types.h"
#include "zctl_ids.h"

namespace {

// The values double as indexes: GetDispatchType and GetClassID look up kClasses[kind_] and
// GetClassType looks up kCoclasses[kind_]. Both tables must list their rows in this order; kForm
// is 2, so it takes the third row of each.
enum Kind { kView, kImgp, kForm, kPrint };

constexpr ZwinStringEntry kStrings[] = {{1, "Companion stand-in"}, {2, "Companion stand-in page"}};
ZWIN_RESOURCES(nullptr, kStrings);

}  // namespace

// One class plays all four companions. The kind chosen at construction decides the class id and
// the member table a client sees; apart from the engine check in SetPrivateAction, the methods
// behave alike for each kind.
class CStandIn final : public CZivraOcx {
 public:
  explicit CStandIn(Kind kind) : kind_(kind) {}
  ~CStandIn() override {
    // Frees the last image taken by SetPrivateScanHID; earlier ones were freed as they were
    // replaced. Zero means no image was ever given.
    if (scan_image_ != 0) DeleteImageDesc(scan_image_);
  }

  void SetPrivateScanDispatch(LONG value) override {
    // The base class does the binding first, so a value it rejects by throwing leaves no entry in
    // the log.
    CZivraOcx::SetPrivateScanDispatch(value);
    note("PrivateScanDispatch", value);
  }
  BSTR GetPrivateControlName() {
    ThrowIfNoShow();
    return StringToBSTR(AmbientDisplayName().c_str());
  }
  // The property is listed with a put entry, so a write reaches this method and gets the read-only
  // error. The text passed in is ignored.
  void SetPrivateControlName(LPCSTR) { ThrowErrorId(ZGERRVBPROPERTYISREADONLY); }
  // Besides the log entry, the value is kept because SetPrivateAction tests it; putting 0 returns
  // the control to the state without an engine.
  void SetPrivateEngine(LONG v) {
    note("PrivateEngine", v);
    engine_ = v;
  }
  // An image-processing control without an engine (bound by announcement
  // only) has no session to write its settings into: action 1 answers
  // 20048 "Control Not Connected".
  void SetPrivateAction(SHORT v) {
    // Noted before the check, so a refused action 1 still shows as "PrivateAction=1;" in Received.
    note("PrivateAction", v);
    if (kind_ == kImgp && v == 1 && engine_ == 0) ThrowErrorId(ZGERRCONTROLNOTCONNECTED);
  }
  void SetPrivateUnit(SHORT v) { note("PrivateUnit", v); }
  // Read half of the put-only properties: a read by name is found and answered with the write-only
  // error. The return only satisfies the signature, since ThrowErrorId leaves by throwing.
  LONG GetWriteOnly() {
    ThrowErrorId(ZGERRVBPROPERTYISWRITEONLY);
    return 0;
  }
  // The same answer for PrivateUnit, whose read entry is declared VT_I2 and so is given a getter
  // returning SHORT.
  SHORT GetWriteOnlyShort() {
    ThrowErrorId(ZGERRVBPROPERTYISWRITEONLY);
    return 0;
  }
  // What the scan control puts around its page events.
  void SetPrivatePageStartFiring(BOOL v) { note("PrivatePageStartFiring", v ? 1 : 0); }
  // Any nonzero BOOL is logged as 1, so an automation true of -1 and a C++ TRUE give the same
  // text.
  void SetPrivatePageEndFiring(BOOL v) { note("PrivatePageEndFiring", v ? 1 : 0); }
  // A view receives the page; it owns the display image it is given.
  void SetPrivateFileName(LPCSTR name) { received_ += std::string("PrivateFileName=") + name + ";"; }
  void SetPrivatePageNum(SHORT v) { note("PrivatePageNum", v); }
  void SetPrivateScanHID(LONG v) {
    // Logs only whether an image came, because the handle's own value can differ from run to run
    // and a test could not compare it.
    note("PrivateScanHID", v == 0 ? 0 : 1);
    // A zero is logged but changes nothing else: the image held and its width stay as they were.
    if (v == 0) return;
    if (scan_image_ != 0) DeleteImageDesc(scan_image_);
    scan_image_ = static_cast<ImageDesc>(v);
    ZERR status = 0;
    // The width is read once, as the image arrives, and ScanWidth answers from this copy. It is 0
    // until the first image.
    scan_width_ = static_cast<LONG>(GetImageAttr(scan_image_, IMGATTR_WIDTH, &status));
  }
  LONG GetScanWidth() { return scan_width_; }
  // The image-processing control's PageStart values (any value is kept).
  BOOL GetPSAnnotate() { return annotate_; }
  void SetPSAnnotate(BOOL v) { annotate_ = v; }
  BOOL GetPSEndorse() { return endorse_; }
  void SetPSEndorse(BOOL v) { endorse_ = v; }
  std::string GetPSAnnotateText() { return annotate_text_; }
  void SetPSAnnotateText(LPCSTR v) { annotate_text_ = v; }
  std::string GetPSEndorseText() { return endorse_text_; }
  void SetPSEndorseText(LPCSTR v) { endorse_text_ = v; }
  // The four positions share place_: 0 is the annotation's top, 1 its left, 2 the endorsement's
  // top and 3 its left.
  SHORT GetPSAnnotateTop() { return place_[0]; }
  void SetPSAnnotateTop(SHORT v) { place_[0] = v; }
  SHORT GetPSAnnotateLeft() { return place_[1]; }
  void SetPSAnnotateLeft(SHORT v) { place_[1] = v; }
  SHORT GetPSEndorseTop() { return place_[2]; }
  void SetPSEndorseTop(SHORT v) { place_[2] = v; }
  SHORT GetPSEndorseLeft() { return place_[3]; }
  void SetPSEndorseLeft(SHORT v) { place_[3] = v; }
  // "NAME=VALUE;" for every Private property put, in order.
  std::string GetReceived() { return received_; }
  // Reads the base class's own field and not the log, so a test can tell the binding that resulted
  // from the values that were put.
  LONG GetScanControl() { return static_cast<LONG>(m_pScanControl); }

  const zwin::com::LibraryDescription& GetTypeLibrary() const override;
  const zwin::com::TypeDescription& GetDispatchType() const override;
  const zwin::com::TypeDescription* GetClassType() const override;
  HRESULT GetClassID(LPCLSID clsid) override;
  // These are the flags kRegistration also carries; change both together, or the registered class
  // and the live object will disagree.
  DWORD GetMiscStatus() const override { return OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INVISIBLEATRUNTIME; }

 private:
  // Appends and never clears, so a bind to control 5 followed by an unbind reads
  // "PrivateScanDispatch=5;PrivateScanDispatch=0;".
  void note(const char* name, LONG value) { received_ += std::string(name) + "=" + std::to_string(value) + ";"; }
  Kind kind_;
  std::string received_;
  LONG engine_ = 0;
  ImageDesc scan_image_ = 0;
  LONG scan_width_ = 0;
  BOOL annotate_ = FALSE;
  BOOL endorse_ = FALSE;
  std::string annotate_text_, endorse_text_;
  SHORT place_[4] = {};
};

namespace {

using zwin::com::MemberInfo;
using zwin::com::ParamInfo;

// Each list describes the single argument of a put and is shared by all entries of that type.
constexpr ParamInfo kLong[] = {{"value", VT_I4}};
constexpr ParamInfo kShort[] = {{"value", VT_I2}};
constexpr ParamInfo kText[] = {{"value", VT_BSTR}};
constexpr ParamInfo kBool[] = {{"value", VT_BOOL}};

// Makes a hidden get and put pair under one id. The name serves as both text and method:
// PrivateScanHID needs CStandIn::SetPrivateScanHID, while the get goes to GetWriteOnly, which is
// why it is declared VT_I4.
#define STANDIN_PUT_ONLY(id, name, vt, param)                                                                    \
  {id, #name, DISPATCH_PROPERTYGET, VT_I4, {}, zwin::ocx::get<&CStandIn::GetWriteOnly>, FUNCFLAG_FHIDDEN},         \
      {id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, param, zwin::ocx::put<&CStandIn::Set##name>, FUNCFLAG_FHIDDEN}
// Makes a visible pair that needs both a Get and a Set method of the given name; vt is the type
// the get returns.
#define STANDIN_VALUE(id, name, vt, param)                                      \
  {id, #name, DISPATCH_PROPERTYGET, vt, {}, zwin::ocx::get<&CStandIn::Get##name>}, \
      {id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, param, zwin::ocx::put<&CStandIn::Set##name>}

// Takes three ids in a row, the first for both halves of PrivateControlName. STANDIN_COMMON(5)
// fills 5, 6 and 7, so the entry after it starts at 8.
#define STANDIN_COMMON(first)                                                                                   \
  {first, "PrivateControlName", DISPATCH_PROPERTYGET, VT_BSTR, {}, zwin::ocx::get<&CStandIn::GetPrivateControlName>, \
   FUNCFLAG_FHIDDEN},                                                                                           \
      {first, "PrivateControlName", DISPATCH_PROPERTYPUT, VT_EMPTY, kText,                                      \
       zwin::ocx::put<&CStandIn::SetPrivateControlName>, FUNCFLAG_FHIDDEN},                                     \
      {first + 1, "Received", DISPATCH_PROPERTYGET, VT_BSTR, {}, zwin::ocx::get<&CStandIn::GetReceived>},        \
      {first + 2, "ScanControl", DISPATCH_PROPERTYGET, VT_I4, {}, zwin::ocx::get<&CStandIn::GetScanControl>}

constexpr MemberInfo kCompanionMembers[] = {
    {1, "Dispatch", DISPATCH_PROPERTYGET, VT_I4, {}, zwin::ocx::get<&CZivraOcx::GetDispatch>},
    {1, "Dispatch", DISPATCH_PROPERTYPUT, VT_EMPTY, kLong, zwin::ocx::put<&CZivraOcx::SetDispatch>},
    {2, "PrivateScanDispatch", DISPATCH_PROPERTYGET, VT_I4, {}, zwin::ocx::get<&CZivraOcx::GetPrivateScanDispatch>,
     FUNCFLAG_FHIDDEN},
    {2, "PrivateScanDispatch", DISPATCH_PROPERTYPUT, VT_EMPTY, kLong, zwin::ocx::put<&CZivraOcx::SetPrivateScanDispatch>,
     FUNCFLAG_FHIDDEN},
    {3, "PrivateEngine", DISPATCH_PROPERTYGET, VT_I4, {}, zwin::ocx::get<&CStandIn::GetWriteOnly>, FUNCFLAG_FHIDDEN},
    {3, "PrivateEngine", DISPATCH_PROPERTYPUT, VT_EMPTY, kLong, zwin::ocx::put<&CStandIn::SetPrivateEngine>,
     FUNCFLAG_FHIDDEN},
    {4, "PrivateUnit", DISPATCH_PROPERTYGET, VT_I2, {}, zwin::ocx::get<&CStandIn::GetWriteOnlyShort>, FUNCFLAG_FHIDDEN},
    {4, "PrivateUnit", DISPATCH_PROPERTYPUT, VT_EMPTY, kShort, zwin::ocx::put<&CStandIn::SetPrivateUnit>,
     FUNCFLAG_FHIDDEN},
    STANDIN_COMMON(5),
    STANDIN_PUT_ONLY(8, PrivatePageStartFiring, VT_BOOL, kBool),
    STANDIN_PUT_ONLY(9, PrivatePageEndFiring, VT_BOOL, kBool),
    STANDIN_PUT_ONLY(10, PrivateFileName, VT_BSTR, kText),
    STANDIN_PUT_ONLY(11, PrivatePageNum, VT_I2, kShort),
    STANDIN_PUT_ONLY(12, PrivateScanHID, VT_I4, kLong),
    STANDIN_PUT_ONLY(13, PrivateAction, VT_I2, kShort),
    {14, "ScanWidth", DISPATCH_PROPERTYGET, VT_I4, {}, zwin::ocx::get<&CStandIn::GetScanWidth>},
    STANDIN_VALUE(15, PSAnnotate, VT_BOOL, kBool),
    STANDIN_VALUE(16, PSEndorse, VT_BOOL, kBool),
    STANDIN_VALUE(17, PSAnnotateText, VT_BSTR, kText),
    STANDIN_VALUE(18, PSEndorseText, VT_BSTR, kText),
    STANDIN_VALUE(19, PSAnnotateTop, VT_I2, kShort),
    STANDIN_VALUE(20, PSAnnotateLeft, VT_I2, kShort),
    STANDIN_VALUE(21, PSEndorseTop, VT_I2, kShort),
    STANDIN_VALUE(22, PSEndorseLeft, VT_I2, kShort),
};
// Ids run from 1 to 22 without a gap, a get and its put sharing one; the build stops if the check
// fails.
static_assert(zwin::ocx::ids_are_positions(kCompanionMembers));
// The class still has the PrivateScanDispatch methods, but with no entry here a client cannot
// reach them by name.
constexpr MemberInfo kPrintMembers[] = {STANDIN_COMMON(1)};
static_assert(zwin::ocx::ids_are_positions(kPrintMembers));

constexpr GUID kLibId = {0x5A0C07A0, 0x3A01, 0x4D00, {0x9B, 0x20, 0, 0, 0, 0, 0xA, 0}};
constexpr IID kCompanionIid = {0x5A0C07A1, 0x3A01, 0x4D00, {0x9B, 0x20, 0, 0, 0, 0, 0xA, 1}};
constexpr IID kPrintIid = {0x5A0C07A2, 0x3A01, 0x4D00, {0x9B, 0x20, 0, 0, 0, 0, 0xA, 2}};

const zwin::com::TypeDescription kCompanionType = {TKIND_DISPATCH, kCompanionIid, "_DCompanion", nullptr, 0,
                                                   kCompanionMembers};
const zwin::com::TypeDescription kPrintType = {TKIND_DISPATCH, kPrintIid, "_DPrintStandIn", nullptr, 0, kPrintMembers};

struct Class {
  CLSID clsid;
  const char* name;
  const zwin::com::TypeDescription* dispatch;
};
// Rows follow the order of Kind. The first three share one dispatch type; only the print control
// has its own.
const Class kClasses[] = {{zctl::CLSID_ZView, "ZView", &kCompanionType},
                          {zctl::CLSID_ZImgp, "ZImgp", &kCompanionType},
                          {zctl::CLSID_ZForm, "ZForm", &kCompanionType},
                          {zctl::CLSID_ZPrint, "ZPrint", &kPrintType}};

const zwin::com::ImplementedInfo kViewImpl[] = {{&kCompanionType, IMPLTYPEFLAG_FDEFAULT}};
const zwin::com::ImplementedInfo kPrintImpl[] = {{&kPrintType, IMPLTYPEFLAG_FDEFAULT}};
// Indexed by Kind as well, so a new kind needs a row here, one in kClasses and a pointer in
// kOwnTypes.
const zwin::com::TypeDescription kCoclasses[] = {
    {TKIND_COCLASS, zctl::CLSID_ZView, "ZView", nullptr, TYPEFLAG_FCONTROL, {}, {}, kViewImpl},
    {TKIND_COCLASS, zctl::CLSID_ZImgp, "ZImgp", nullptr, TYPEFLAG_FCONTROL, {}, {}, kViewImpl},
    {TKIND_COCLASS, zctl::CLSID_ZForm, "ZForm", nullptr, TYPEFLAG_FCONTROL, {}, {}, kViewImpl},
    {TKIND_COCLASS, zctl::CLSID_ZPrint, "ZPrint", nullptr, TYPEFLAG_FCONTROL, {}, {}, kPrintImpl}};
const zwin::com::TypeDescription* const kOwnTypes[] = {&kCompanionType, &kPrintType, &kCoclasses[0], &kCoclasses[1],
                                                       &kCoclasses[2], &kCoclasses[3]};
const auto kTypes = zctl::WithSharedTypes(kOwnTypes);
// The library id and the numbers 3 and 0 appear again in kRegistration and must match there.
const zwin::com::LibraryDescription kLibrary = {kLibId, "CompanionStandIns", nullptr, 3, 0, kTypes};

const ZocxControlRegistration kRegistration = {"Companion stand-in", 0,
                                               OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INVISIBLEATRUNTIME, false, true,
                                               &kLibId, 3, 0};

// A factory takes a plain function without arguments, so the kind is fixed as a template
// parameter, giving one function per class.
template <Kind K>
IUnknown* create() {
  // Going through IDispatch settles which IUnknown base is returned when the control has more than
  // one interface.
  return static_cast<IDispatch*>(new CStandIn(K));
}

class CStandInApp final : public COleControlModule {};
// Objects in one source file are constructed in order of definition, so the module exists before
// the factories below.
CStandInApp theApp;

// Ties the class id and the program id that form files name, such as "ZVIEW.ZviewCtrl.1", to the
// function that makes the object.
COleObjectFactory g_view(zctl::CLSID_ZView, "ZVIEW.ZviewCtrl.1", &create<kView>, &kRegistration);
COleObjectFactory g_imgp(zctl::CLSID_ZImgp, "ZIMGP.ZimgpCtrl.1", &create<kImgp>, &kRegistration);
COleObjectFactory g_form(zctl::CLSID_ZForm, "ZFORM.ZformCtrl.1", &create<kForm>, &kRegistration);
COleObjectFactory g_print(zctl::CLSID_ZPrint, "ZPRINT.ZprintCtrl.1", &create<kPrint>, &kRegistration);

}  // namespace

// These bodies stand after the tables because the tables take addresses of CStandIn's methods and
// so need the class first.
const zwin::com::LibraryDescription& CStandIn::GetTypeLibrary() const { return kLibrary; }
const zwin::com::TypeDescription& CStandIn::GetDispatchType() const { return *kClasses[kind_].dispatch; }
const zwin::com::TypeDescription* CStandIn::GetClassType() const { return &kCoclasses[kind_]; }
HRESULT CStandIn::GetClassID(LPCLSID clsid) {
  // A null pointer is refused before anything is written.
  if (clsid == nullptr) return E_POINTER;
  *clsid = kClasses[kind_].clsid;
  return S_OK;
}

// Hands out the address of a static object, which the caller must not free.
ZEXPORT const zwin::com::LibraryDescription* ZwinTypeLibrary() { return &kLibrary; }
ZEXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return theApp.GetClassObject(clsid, iid, out);
}
ZEXPORT HRESULT DllCanUnloadNow() { return theApp.CanUnloadNow(); }
ZEXPORT HRESULT DllRegisterServer() {
  // Makes this module's state current for the rest of the call, so the registration below works on
  // this module's factories.
  AFX_MANAGE_STATE(theApp);
  // The TRUE asks for registration, and a failure is reported as SELFREG_E_CLASS.
  return COleObjectFactory::UpdateRegistryAll(TRUE) ? S_OK : SELFREG_E_CLASS;
}
