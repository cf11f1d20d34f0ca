// The tests' scanning server and scan control.

#include "fake_server.h"

#include <cstdio>

#include "relay/server.h"

namespace twaintest {

namespace {

// The fake's own class id, registered under the server's ProgID.
constexpr CLSID kFakeServerClass = {0x7E1A9F01, 0x19C2, 0x4D0B, {0x8A, 0x5E, 0x54, 0x45, 0x53, 0x54, 0x00, 0x01}};

// Stands in for the scanning server through COM: Offer registers a class factory that hands every
// client the one dispatch object inside FakeServer. Its Invoke maps a dispatch id to a method
// name, logs the name, then either raises the chosen error or answers from fields the test has
// set. The scan control is a second dispatch object, got through the first, that stores property
// puts and plays them back. Offer must come before the source is opened; Withdraw, which the
// destructor also calls, takes the registration back.
class Factory final : public IClassFactory {
 public:
  explicit Factory(FakeServer& server) : server_(server) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IClassFactory ? this : nullptr;
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  // Reaching zero deletes nothing; Withdraw deletes the factory.
  STDMETHODIMP_(ULONG) Release() override { return --refs_; }
  STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** out) override {
    // Counts requests, not new objects: each one gets the same dispatch, and a request for an
    // unsupported interface is counted too.
    ++server_.objects_made;
    return server_.dispatch.QueryInterface(iid, out);
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  FakeServer& server_;
  ULONG refs_ = 1;
};

std::string text_of(const VARIANT& v) {
  char text[64];
  switch (v.vt) {
    case VT_BSTR: return zwin::com::ansi_from_bstr(v.bstrVal);
    // %g drops trailing zeros, so a put of 300.0 is recorded as "300" and 0.5 as "0.5".
    case VT_R4: std::snprintf(text, sizeof text, "%g", v.fltVal); return text;
    case VT_BOOL: return v.boolVal != VARIANT_FALSE ? "1" : "0";
    case VT_I2: return std::to_string(v.iVal);
    default: return std::to_string(v.lVal);
  }
}

double number_of(const VARIANT& v) {
  switch (v.vt) {
    case VT_R4: return v.fltVal;
    case VT_BOOL: return v.boolVal != VARIANT_FALSE ? 1 : 0;
    case VT_I2: return v.iVal;
    default: return v.lVal;
  }
}

HRESULT raise(EXCEPINFO* error, const std::string& text) {
  if (error != nullptr) {
    *error = EXCEPINFO{};
    // The low 16 bits carry 20050 (0x4E52), which gives the failure code 0x800A4E52.
    error->scode = static_cast<SCODE>(0x800A0000u | 20050);
    error->bstrDescription = zwin::com::bstr_from_ansi(text);
  }
  return DISP_E_EXCEPTION;
}

void answer_bool(VARIANT* result, bool value) {
  if (result == nullptr) return;
  result->vt = VT_BOOL;
  result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void answer_object(VARIANT* result, IDispatch* object) {
  // The receiver owns the reference in the result and releases it when it clears the VARIANT.
  object->AddRef();
  result->vt = VT_DISPATCH;
  result->pdispVal = object;
}

}  // namespace

STDMETHODIMP FakeDispatch::QueryInterface(REFIID iid, void** out) {
  *out = iid == IID_IUnknown || iid == IID_IDispatch ? this : nullptr;
  if (*out == nullptr) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

FakeScanControl::FakeScanControl()
    : dispatch([this](DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*) {
        if ((flags & DISPATCH_PROPERTYPUT) != 0) {
          const VARIANT& v = params->rgvarg[0];
          puts.emplace_back(id, text_of(v));
          // A string is kept only as text, since number_of would read its pointer as a number; a
          // later get still answers the last numeric put.
          if (v.vt != VT_BSTR) values[id] = number_of(v);
          return S_OK;
        }
        if (result != nullptr) {
          result->vt = VT_R4;  // every property as a number; the source converts it
          // A property never put answers 0, because the map's operator[] creates the missing
          // entry.
          result->fltVal = static_cast<float>(values[id]);
        }
        return S_OK;
      }) {}

FakeServer::FakeServer()
    : job_results([](DISPID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*) { return S_OK; }),
      dispatch([this](DISPID id, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO* error) {
        return Invoke(id, params, result, error);
      }) {}

FakeServer::~FakeServer() {
  Withdraw();
  // Covers a session that ended without Cleanup_COM_Server, which otherwise releases the callback
  // and nulls it.
  if (callback != nullptr) callback->Release();
}

namespace {
zwin::com::ClassRegistration registration() {
  zwin::com::ClassRegistration r{kFakeServerClass, "Relay_Server.IRelayServer", kRelayServerProgID, "", {}};
  r.server = "/nonexistent/Relay_Server";
  r.local_server = true;
  return r;
}
}  // namespace

void FakeServer::Offer() {
  factory_ = new Factory(*this);
  CoRegisterClassObject(kFakeServerClass, factory_, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie_);
  zwin::com::register_class(registration());
}

// The class and its ProgID go too, so that no later open finds them.
void FakeServer::Withdraw() {
  // A zero cookie means nothing is registered, so the destructor's call after an explicit Withdraw
  // changes nothing.
  if (cookie_ != 0) {
    // Revoked before the delete below, as COM holds the factory's pointer until then.
    CoRevokeClassObject(cookie_);
    zwin::com::unregister_class(registration());
  }
  cookie_ = 0;
  delete static_cast<Factory*>(factory_);
  factory_ = nullptr;
}

HRESULT FakeServer::Invoke(DISPID id, DISPPARAMS* params, VARIANT* result, EXCEPINFO* error) {
  static const std::map<DISPID, std::string> names = {
      {kRelayZscanObject, "m_zscanobject"},        {kRelayJobResultsCol, "m_ZJobResultsCol"},
      {kRelayShowUI, "ShowUI"},                    {kRelayHideUI, "HideUI"},
      {kRelayGetHWND, "GetHWND"},                  {kRelayReserveTheScanner, "ReserveTheScanner"},
      {kRelayScanWithoutUI, "ScanWithoutUI"},      {kRelaySetUpComServer, "Set_Up_COM_Server"},
      {kRelayCleanupComServer, "Cleanup_COM_Server"}, {kRelaySetZSettingsINIFile, "SetZSettingsINIFile"},
      {kRelayBadTriplet, "BadTriplet"},            {kRelayInitializeForm, "InitializeForm"},
      {kRelaySetPageCount, "SetPageCount"}};
  const auto found = names.find(id);
  if (found == names.end()) return DISP_E_MEMBERNOTFOUND;
  const std::string& name = found->second;
  // Logged before the raise, so a method that fails still shows in calls; an unknown id returned
  // above and does not.
  calls.push_back(name);
  if (name == raising) return raise(error, raised_text);
  switch (id) {
    case kRelayZscanObject: answer_object(result, &control.dispatch); break;
    case kRelayJobResultsCol: answer_object(result, &job_results); break;
    case kRelayInitializeForm: answer_bool(result, initialize_form); break;
    case kRelayReserveTheScanner: answer_bool(result, reserve); break;
    case kRelaySetZSettingsINIFile: answer_bool(result, settings); break;
    case kRelaySetUpComServer:
      callback = params->rgvarg[0].pdispVal;
      // The argument is only borrowed for the length of the call, so keeping it takes a reference
      // of our own.
      if (callback != nullptr) callback->AddRef();
      break;
    case kRelayCleanupComServer:
      if (callback != nullptr) callback->Release();
      callback = nullptr;
      break;
    case kRelayBadTriplet: {
      std::vector<LONG> args;
      // DISPPARAMS holds arguments last first; walking down from cArgs - 1 restores call order, so
      // a stored {3, 2, 1} is recorded as {1, 2, 3}.
      for (UINT i = params->cArgs; i-- > 0;) args.push_back(static_cast<LONG>(number_of(params->rgvarg[i])));
      bad_triplets.push_back(args);
      break;
    }
    default: break;
  }
  return S_OK;
}

}  // namespace twaintest
