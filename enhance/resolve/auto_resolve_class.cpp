// The exception resolution plug-in class: vendor settings, the modal Show
// and the members of its default interface.

#include "auto_resolve_class.h"

#include <cstring>

#include "vendor.h"
#include "win/codepage.h"

namespace osprey::resolve {
namespace {

// Implements a COM object that shows the resolve window modally and writes the operator's answer
// back to the hub. Initialize reads the vendor settings, keeps the hub as callback and builds the
// window; Show runs it and stores ReturnCode through the callback; Terminate releases both. Calls
// can arrive while Show waits, so showing_ and terminate_pending_ postpone the release until the
// answer has been written. The free handlers expose the object's properties to the type library.
constexpr const char* kDefaultHelpFile = "CVNHelp.hlp";

// The value of a vendor setting, or the default when it is absent.
std::string vendor_or(const char* name, const std::string& fallback) {
  std::string value = vendor_value(name);
  return value.empty() ? fallback : value;
}

// Accepts whatever converts to a long. A failure is thrown up through ShowModal to Show, which
// then reports code 1.
LONG hint_of(const VARIANT& hint) {
  VARIANT number;
  VariantInit(&number);
  if (FAILED(VariantChangeType(&number, const_cast<VARIANT*>(&hint), 0, VT_I4))) {
    throw std::runtime_error("Type mismatch");
  }
  return number.lVal;
}

using zwin::com::Invocation;

// A cast from void* adjusts nothing, so the pointer must have been made from an AutoResolveClass
// pointer, not from one of its bases.
AutoResolveClass& self(void* o) { return *static_cast<AutoResolveClass*>(o); }

void get_callback(void* o, Invocation& c) {
  c.result().vt = VT_DISPATCH;
  c.result().pdispVal = self(o).Callback();
  // The result carries its own reference, which the receiver releases.
  if (c.result().pdispVal != nullptr) c.result().pdispVal->AddRef();
}
void set_callback(void* o, Invocation& c) { self(o).SetCallback(c.arg(0).pdispVal); }
void get_return_code(void* o, Invocation& c) {
  c.result().vt = VT_I4;
  c.result().lVal = self(o).ReturnCode;
}
void put_return_code(void* o, Invocation& c) { self(o).ReturnCode = c.i4(0); }
void get_force_focus(void* o, Invocation& c) {
  c.result().vt = VT_BOOL;
  c.result().boolVal = self(o).ForceFocus ? VARIANT_TRUE : VARIANT_FALSE;
}
void put_force_focus(void* o, Invocation& c) { self(o).ForceFocus = c.arg(0).boolVal != VARIANT_FALSE; }
void get_title(void* o, Invocation& c) {
  c.result().vt = VT_BSTR;
  c.result().bstrVal = SysAllocString(zwin::ansi_to_wide(self(o).Title).c_str());
}
void put_title(void* o, Invocation& c) {
  const BSTR text = c.arg(0).bstrVal;
  // A null BSTR stands for an empty string by COM convention.
  self(o).Title = zwin::wide_to_ansi(text != nullptr ? text : u"");
}

// The handlers are matched by position and share one signature, so a swapped pair would still
// compile.
constexpr types::Handlers kHandlers{get_callback,    set_callback,    get_return_code, put_return_code,
                                   get_force_focus, put_force_focus, get_title,       put_title};
using Types = types::Library<kHandlers>;

}  // namespace

std::atomic<long>& AutoResolveClass::objects() {
  static std::atomic<long> count{0};
  return count;
}

AutoResolveClass::AutoResolveClass(ListMaker make_list)
    : Dispatchable(Types::kLibrary, Types::kDefault), make_list_(std::move(make_list)) {
  ++objects();
}

AutoResolveClass::~AutoResolveClass() {
  window_.reset();
  if (callback_ != nullptr) callback_->Release();
  // WM_QUIT goes to the queue of the calling thread, so the last release has to happen on the
  // thread that runs the message loop.
  if (--objects() == 0) PostQuitMessage(0);  // the last object ends the server
}

STDMETHODIMP AutoResolveClass::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IOspreyAll && iid != IID__AutoResolveClass)
    return E_NOINTERFACE;
  *out = static_cast<IOspreyAll*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) AutoResolveClass::Release() {
  // The count is copied because refs_ no longer exists after the delete.
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP AutoResolveClass::GetSetting(eOsprey_SettingID, LONG, LONG, VARIANT* result) {
  // Every setting is answered with an empty VARIANT and success.
  if (result != nullptr) VariantInit(result);
  return S_OK;
}

void AutoResolveClass::SetCallback(IDispatch* hub) {
  if (callback_ != nullptr) callback_->Release();
  callback_ = nullptr;
  // The reference taken by QueryInterface is the one held. A hub without this interface leaves the
  // callback null, and WriteReturnCode then returns E_POINTER.
  if (hub != nullptr) hub->QueryInterface(IID_IOspreyAll, reinterpret_cast<void**>(&callback_));
}

void AutoResolveClass::LoadVendorSettings() {
  const std::string code = vendor_value("OEMCODE");
  Title = oem_code_matches(code, kEditionTanager) ? kTanagerTitle : kPlainTitle;
  const std::string help = vendor_value("OEMHELP");
  // An OEM edition names its own help file, or none.
  zf::App::HelpFile = code.empty() ? kDefaultHelpFile : help;
  AbortCaptions& captions = Captions();
  // Set before the other two, which fall back to it: with no vendor settings all three captions
  // read "&Abort".
  captions.stop = vendor_or("OEMSTOPAUTORES", "&Abort");
  captions.paper_out = vendor_or("OEMPAPEROUTRES", captions.stop);
  captions.paper_jam = vendor_or("OEMPAPERJAMRES", captions.stop);
}

STDMETHODIMP AutoResolveClass::Initialize(IDispatch* pGenerator) {
  // Errors end Initialize silently; what was set so far stays.
  try {
    LoadVendorSettings();
    SetCallback(pGenerator);
    // Cancels a Terminate still waiting for the modal window; otherwise the end of that Show would
    // drop the callback just set.
    terminate_pending_ = false;
    // The window being shown stays; it re-reads the active profile at each
    // showing anyway.
    if (showing_ > 0) return S_OK;
    window_.reset();
    window_ = std::make_unique<ResolveWindow>(make_list_ ? make_list_() : nullptr);
    window_->Attach(this);
  } catch (...) {
    window_.reset();
  }
  return S_OK;
}

void AutoResolveClass::ShowModal(eOsprey_ShowMode mode, const VARIANT& hint) {
  if (window_ == nullptr) throw std::runtime_error("Object variable not set");
  ResolveWindow& w = *window_;
  // Any other mode leaves the window state as it is.
  if (mode == Osprey_ShowMode_Normal) w.SetWindowState(zf::vbNormal);
  if (mode == Osprey_ShowMode_Minimized) w.SetWindowState(zf::vbMinimized);
  if (mode == Osprey_ShowMode_Maximized) w.SetWindowState(zf::vbMaximized);
  w.Load();
  w.Reset();
  w.DetermineDialogType(hint_of(hint), true);
  // The answer is preset to abort, so a window that closes without a choice being stored reports
  // abort.
  ReturnCode = kReturnAbort;
  ForceFocus = true;
  w.StartTime = GetTickCount();
  w.PicturePending = true;
  w.ClientPoll.Start();
  // The modal call returns only when the window is done, so everything it needs is set above.
  w.Show(zf::vbModal);
}

HRESULT AutoResolveClass::WriteReturnCode(LONG code) {
  if (callback_ == nullptr) return E_POINTER;
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I2;
  // The code travels as a 16-bit integer, so return codes must fit a SHORT.
  value.iVal = static_cast<SHORT>(code);
  return callback_->SetSetting(static_cast<eOsprey_SettingID>(Osprey_SettingID_DialogReturnCode), &value, 0, 0);
}

STDMETHODIMP AutoResolveClass::Show(eOsprey_ShowMode mode, LONG, VARIANT vHint) {
  if (mode == Osprey_ShowMode_Hide) {
    if (window_ != nullptr) window_->Hide();
    return S_OK;
  }
  // The modal wait serves the hub's calls: the hub may Terminate and
  // release this object before the operator answers.
  AddRef();
  ++showing_;
  try {
    ShowModal(mode, vHint);
    window_->PollTimer.SetEnabled(false);
    window_->ClientPoll.Stop();
    if (FAILED(WriteReturnCode(ReturnCode))) throw std::runtime_error("SetSetting");
  } catch (...) {
    // Code 1 is none of Rescan (3), Abort (4) or Correct (5), so trap_loop in page.cpp handles it
    // in its default branch and ends with ZERR_OK.
    WriteReturnCode(1);
  }
  // With nested Shows only the outermost carries out a postponed Terminate, and only after the
  // answer is written, because ReleaseWindow drops the callback.
  if (--showing_ == 0 && terminate_pending_) ReleaseWindow();
  // May delete this object, so no member is touched afterwards.
  Release();
  return S_OK;
}

STDMETHODIMP AutoResolveClass::Terminate() {
  // A window in its modal wait cannot be unloaded under it: it goes, with
  // the callback, once the operator's answer has been written.
  if (showing_ > 0) {
    terminate_pending_ = true;
    return S_OK;
  }
  ReleaseWindow();
  return S_OK;
}

void AutoResolveClass::ReleaseWindow() {
  terminate_pending_ = false;
  if (window_ != nullptr) {
    // The window is detached first, so that unloading it no longer works with this object
    // attached.
    window_->Attach(nullptr);
    window_->Unload();
    window_.reset();
  }
  SetCallback(nullptr);
}

}  // namespace osprey::resolve
