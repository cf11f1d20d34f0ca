/*
 * Puts one RelayServer behind each COM object and lets clients reach it by two routes. A vtable
 * call enters a RelayServerObject member, which runs the core's function inside Guard and returns
 * an HRESULT. An IDispatch call goes through kHandlers to the same member, and Check turns a
 * failed HRESULT into a thrown AutomationError, with the text Guard left in LastErrorText.
 * ServerFactory makes the objects; the last Release only queues one, and EndReleasedObjects later
 * cleans it up, deletes it and posts the quit message once none is left.
 */
#include "com/com_object.h"

#include <functional>
#include <vector>

#include "com/relay_types.h"

namespace relay {

namespace {

// Lowered in End, not in Release, so an object waiting in released() still counts as alive.
long g_objects = 0;

// Error 5 becomes 0x800A0005. A negative number is already an HRESULT and passes unchanged:
// -2147220991 is 0x80040201. Zero and numbers above 0xFFFF give E_FAIL, so a caught error never
// reads as success.
HRESULT ResultOf(const VbError& e) {
  if (e.Number > 0 && e.Number <= 0xFFFF) return static_cast<HRESULT>(0x800A0000UL | static_cast<unsigned long>(e.Number));
  return e.Number < 0 ? static_cast<HRESULT>(e.Number) : E_FAIL;
}

// The text of the last error a member did not catch: IDispatch's callers
// get it with the error (the vtable's get the HRESULT alone).
std::string& LastErrorText() {
  // Success does not clear the text, so it belongs to a call only straight after Guard has
  // returned a failure.
  static std::string text;
  return text;
}

// Runs a member; an error it does not catch becomes the call's HRESULT.
HRESULT Guard(const std::function<void()>& member) {
  // No C++ exception may cross the COM boundary. CurrentError takes no argument, so it has to be
  // called inside the handler, while the exception is still current.
  try {
    member();
    return S_OK;
  } catch (...) {
    const VbError e = CurrentError();
    LastErrorText() = e.Description;
    return ResultOf(e);
  }
}

// VARIANT_TRUE is -1; a plain cast would give 1, whose bitwise Not in Basic is -2, which is still
// true.
VARIANT_BOOL Bool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

}  // namespace

class RelayServerObject final : public zwin::com::Dispatchable<RelayServerObject, _IRelayServer> {
 public:
  explicit RelayServerObject(WindowSlot& windows);
  RelayServer& core() { return core_; }

  // One pointer serves all three interfaces, because _IRelayServer derives from IDispatch and that
  // from IUnknown.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = iid == IID_IUnknown || iid == IID_IDispatch || iid == IID__IRelayServer ? static_cast<_IRelayServer*>(this)
                                                                                     : nullptr;
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  // The last release ends the object, and with the last object the server,
  // from the program's own loop (EndReleasedObjects): the release may come
  // while a call of the object, a scan or a box of its window is running
  // below, when the client's connection closes. An object that still holds
  // its client's callback lost its client without Cleanup_COM_Server (the
  // client died, and its references went with its connection): nothing more
  // is sent to it, and it is cleaned up before it ends.
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left != 0) return left;
    // Noted at once rather than in End, since a scan may still be running below and must stop
    // calling a client that has gone.
    if (core_.HasCallBack()) core_.NoteClientGone();
    released().push_back(this);
    return 0;
  }
  // Runs only from EndReleasedObjects and needs an object made with new. The count drops after the
  // delete, so the core is fully destroyed before the quit message is posted; nothing after the
  // delete touches a member.
  void End() {
    if (core_.HasCallBack()) core_.Cleanup_COM_Server();
    delete this;
    if (--g_objects == 0) PostQuitMessage(0);
  }
  static std::vector<RelayServerObject*>& released() {
    static std::vector<RelayServerObject*> waiting;
    return waiting;
  }

  STDMETHODIMP get_m_zscanobject(IDispatch** result) override { return Object(result, [&] { return core_.m_zscanobject(); }); }
  STDMETHODIMP get_m_ZJobResultsCol(IDispatch** result) override {
    return Object(result, [&] { return core_.m_ZJobResultsCol(); });
  }
  STDMETHODIMP ShowUI(BSTR TempFileName) override {
    // The conversion happens inside Guard too, so an exception from it also becomes an HRESULT.
    return Guard([&] { core_.ShowUI(zwin::com::ansi_from_bstr(TempFileName)); });
  }
  STDMETHODIMP HideUI() override { return Guard([&] { core_.HideUI(); }); }
  STDMETHODIMP UIisShowing(VARIANT_BOOL* result) override {
    return Out(result, [&] { *result = Bool(core_.UIisShowing()); });
  }
  STDMETHODIMP GetHWND(LONG* result) override { return Out(result, [&] { *result = core_.GetHWND(); }); }
  STDMETHODIMP ReserveTheScanner(VARIANT_BOOL* result) override {
    return Out(result, [&] { *result = Bool(core_.ReserveTheScanner()); });
  }
  STDMETHODIMP ScanWithoutUI(BSTR TempFileName, VARIANT_BOOL BatchMode, LONG* result) override {
    // Any non-zero BatchMode counts as true, 1 as well as -1.
    return Out(result, [&] { *result = core_.ScanWithoutUI(zwin::com::ansi_from_bstr(TempFileName), BatchMode != 0); });
  }
  STDMETHODIMP Set_Up_COM_Server(IDispatch* IDisp) override { return Guard([&] { core_.Set_Up_COM_Server(IDisp); }); }
  STDMETHODIMP Cleanup_COM_Server() override { return Guard([&] { core_.Cleanup_COM_Server(); }); }
  STDMETHODIMP SetZSettingsINIFile(VARIANT_BOOL* result) override {
    return Out(result, [&] { *result = Bool(core_.SetZSettingsINIFile()); });
  }
  STDMETHODIMP BadTriplet(LONG dg, SHORT dat, SHORT msg, SHORT cap) override {
    return Guard([&] { core_.BadTriplet(dg, dat, msg, cap); });
  }
  STDMETHODIMP InitializeForm(VARIANT_BOOL* result) override {
    return Out(result, [&] { *result = Bool(core_.InitializeForm()); });
  }
  STDMETHODIMP SetPageCount(LONG HowMany) override { return Guard([&] { core_.SetPageCount(HowMany); }); }

 private:

  // The lambdas write through result unchecked, so null is refused here first. When the member
  // throws, *result keeps its old value.
  template <class T>
  static HRESULT Out(T* result, const std::function<void()>& member) {
    if (result == nullptr) return E_POINTER;
    return Guard(member);
  }
  // The caller gets null on failure and otherwise a reference of its own, added here, which it
  // must release.
  static HRESULT Object(IDispatch** result, const std::function<IDispatch*()> get) {
    if (result == nullptr) return E_POINTER;
    *result = nullptr;
    return Guard([&] {
      *result = get();
      if (*result != nullptr) (*result)->AddRef();
    });
  }

  // The first reference belongs to CreateInstance, which gives it up after its QueryInterface.
  ULONG refs_ = 1;
  RelayServer core_;
};

namespace {

// IDispatch's handlers: each calls the vtable member and turns its failure
// into an automation error.
RelayServerObject& self(void* o) { return *static_cast<RelayServerObject*>(o); }

// Throwing skips the rest of the handler, so no result is filled in after a failure. Only the low
// 16 bits go along as the code: 0x800A0005 gives 5.
void Check(HRESULT hr) {
  if (SUCCEEDED(hr)) return;
  const auto sc = static_cast<unsigned long>(hr);
  const std::string& text = LastErrorText();
  throw zwin::com::AutomationError{static_cast<WORD>(sc & 0xFFFF), text.empty() ? "Relay_Server error" : text,
                                   "Relay_Server"};
}

void SetBool(zwin::com::Invocation& c, VARIANT_BOOL value) {
  c.result().vt = VT_BOOL;
  c.result().boolVal = value;
}

// The member is a template argument, so each instance is a plain function that fits the handler
// table. The reference the getter added passes to the result variant, hence no Release here.
template <HRESULT (RelayServerObject::*Get)(IDispatch**)>
void GetObject(void* o, zwin::com::Invocation& c) {
  IDispatch* d = nullptr;
  Check((self(o).*Get)(&d));
  c.result().vt = VT_DISPATCH;
  c.result().pdispVal = d;
}

template <HRESULT (RelayServerObject::*Method)(VARIANT_BOOL*)>
void BoolMethod(void* o, zwin::com::Invocation& c) {
  VARIANT_BOOL b = VARIANT_FALSE;
  Check((self(o).*Method)(&b));
  SetBool(c, b);
}

// Entries stand in the slot order of _IRelayServer. No dispatch id is named here, so position
// alone ties a handler to its member: insert or move one only together with the member list in
// types.
constexpr std::array<zwin::com::Handler, types::kServerMembers> kHandlers = {
    GetObject<&RelayServerObject::get_m_zscanobject>,
    GetObject<&RelayServerObject::get_m_ZJobResultsCol>,
    [](void* o, zwin::com::Invocation& c) { Check(self(o).ShowUI(c.arg(0).bstrVal)); },
    [](void* o, zwin::com::Invocation&) { Check(self(o).HideUI()); },
    BoolMethod<&RelayServerObject::UIisShowing>,
    [](void* o, zwin::com::Invocation& c) {
      LONG h = 0;
      Check(self(o).GetHWND(&h));
      c.result().vt = VT_I4;
      c.result().lVal = h;
    },
    BoolMethod<&RelayServerObject::ReserveTheScanner>,
    [](void* o, zwin::com::Invocation& c) {
      LONG r = 0;
      Check(self(o).ScanWithoutUI(c.arg(0).bstrVal, c.arg(1).boolVal, &r));
      c.result().vt = VT_I4;
      c.result().lVal = r;
    },
    [](void* o, zwin::com::Invocation& c) { Check(self(o).Set_Up_COM_Server(c.arg(0).pdispVal)); },
    [](void* o, zwin::com::Invocation&) { Check(self(o).Cleanup_COM_Server()); },
    BoolMethod<&RelayServerObject::SetZSettingsINIFile>,
    [](void* o, zwin::com::Invocation& c) {
      Check(self(o).BadTriplet(c.i4(0), c.arg(1).iVal, c.arg(2).iVal, c.arg(3).iVal));
    },
    BoolMethod<&RelayServerObject::InitializeForm>,
    [](void* o, zwin::com::Invocation& c) { Check(self(o).SetPageCount(c.i4(0))); },
};
constexpr auto kDispatchMembers = types::ServerMembers(kHandlers);
constexpr zwin::com::TypeDescription kDispatchType{TKIND_DISPATCH, IID__IRelayServer, "_IRelayServer", nullptr,
                                                   types::kDualFlags, kDispatchMembers};

}  // namespace

// Defined down here because it needs kDispatchType, whose handlers need the complete class.
RelayServerObject::RelayServerObject(WindowSlot& windows)
    : Dispatchable(types::kLibrary, kDispatchType), core_(windows) {
  ++g_objects;
}

long LiveObjects() { return g_objects; }

void EndReleasedObjects() {
  auto& released = RelayServerObject::released();
  // Each object leaves the list before End deletes it, and the list is tested anew each round, so
  // objects released during a cleanup are ended as well.
  while (!released.empty()) {
    RelayServerObject* object = released.back();
    released.pop_back();
    object->End();
  }
}

// No AddRef is needed: the factory's counts are constants and do not govern its life.
STDMETHODIMP ServerFactory::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = iid == IID_IUnknown || iid == IID_IClassFactory ? this : nullptr;
  return *out != nullptr ? S_OK : E_NOINTERFACE;
}

STDMETHODIMP ServerFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  auto* object = new RelayServerObject(windows_);
  const HRESULT hr = object->QueryInterface(iid, out);
  // On success this leaves the client's reference alone (2 to 1). If the interface was refused it
  // is the last one (1 to 0), and the object is queued for EndReleasedObjects.
  object->Release();
  return hr;
}

}  // namespace relay
