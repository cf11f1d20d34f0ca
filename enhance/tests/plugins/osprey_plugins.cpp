// The hub's three plug-in programs in one local server, for the tests: the
// viewer ("OspreyViewer.clsOspreyViewer"), the correction dialog
// ("OspreyTabDlg.clsOspreyTabDlg") and the exception resolution
// ("AutoResolveControl.AutoResolveClass"). Each object records every call
// with its arguments in the log (ZVPLUGINS_LOG, else
// C:\WINDOWS\ospreyplugins.log) and, when shown (mode 1), runs the steps of
// its section of C:\WINDOWS\ospreyplugins.ini ([viewer], [tabdlg],
// [autoresolve]):
//   Steps=get:0x18003;set:0x10001:70;text:0x1016001:Night;apply;sleep:300
//     calls the hub back, logging each answer; "wait:PATH" holds the window
//     until the native file PATH exists (at most 60 s), for a test that
//     drives the other plug-ins meanwhile;
//   ReturnCode=n   sets DialogReturnCode to n before Show returns;
//   ShowResult=0x80004005   what Show answers.
// OnUpdate opens the mapping "OspreyTempDibMapFile" and logs the page in it.

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dibmap.h"
#include "osprey/osprey.h"
#include "win/codepage.h"
#include "windows.h"

namespace {

// Runs as a COM local server, or writes or removes its own registration, as main's first argument
// says. serve registers one Factory per entry of kKinds and pumps messages; a Factory makes a
// Plugin, which holds the hub's interface from Initialize to Terminate and plays its script
// section when shown in normal mode. What the Plugin asks of the hub, and the answers, end up as
// lines in the log, where a test can read them. g_objects counts the live Plugins, and the Release
// that brings it to zero posts the quit message that ends serve's loop.
std::atomic<long> g_objects{0};

// Factory and Plugin keep a reference to a Kind, not a copy, which holds because the entries of
// kKinds live as long as the process.
struct Kind {
  const char* name;  // the script section and the log's first word
  CLSID clsid;
  const char* prog_id;
  const char* description;
};

// Each entry needs a CLSID of its own, because COM finds the factory by it. serve and main both
// loop over this array, so a new entry is registered, served and unregistered without further
// code.
const Kind kKinds[] = {
    {"viewer", {0x0A5B7301, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x73, 0x00, 0, 1}}, kOspreyViewerProgId,
     "clsOspreyViewer"},
    {"tabdlg", {0x0A5B7302, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x73, 0x00, 0, 2}}, kOspreyTabDlgProgId,
     "clsOspreyTabDlg"},
    {"autoresolve", {0x0A5B7303, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x73, 0x00, 0, 3}},
     kOspreyAutoResolveProgId, "AutoResolveClass"},
};

constexpr const char* kScript = "C:\\WINDOWS\\ospreyplugins.ini";

// The file is opened for append and closed again for every line, so a test can read a line while
// the server is still running. If it can't be opened, the line is dropped.
void log_line(const std::string& line) {
  const char* path = std::getenv("ZVPLUGINS_LOG");
  const std::string file = path != nullptr ? path : zwin::native_path("C:\\WINDOWS\\ospreyplugins.log");
  if (FILE* f = std::fopen(file.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

// A missing key and an empty one both give "", which callers take as "not scripted". The buffer
// cuts a value after 511 characters, which limits the length of a Steps line.
std::string script(const char* section, const char* key) {
  char text[512] = "";
  GetPrivateProfileStringA(section, key, "", text, sizeof text, kScript);
  return text;
}

// A BSTR is shown in quotes, with a null one as ""; another type is shown as vt:lVal, so a VT_I4
// of 70 reads 3:70.
std::string describe(const VARIANT& v) {
  char text[64];
  if (v.vt == VT_BSTR) {
    std::string quoted = "\"";
    quoted += zwin::wide_to_ansi(v.bstrVal != nullptr ? v.bstrVal : u"");
    quoted += '"';
    return quoted;
  }
  std::snprintf(text, sizeof text, "%u:%ld", static_cast<unsigned>(v.vt), static_cast<long>(v.lVal));
  return text;
}

// The step through DWORD keeps a negative value at 32 bits where long has 64: E_POINTER prints as
// 0x80004003, without leading Fs.
std::string hex(LONG v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%lX", static_cast<unsigned long>(static_cast<DWORD>(v)));
  return text;
}

class Plugin final : public IOspreyAll {
 public:
  explicit Plugin(const Kind& kind) : kind_(kind) { ++g_objects; }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // The three interfaces accepted here share one pointer and one vtable, because IOspreyAll is
    // the only direct base.
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IOspreyAll) return E_NOINTERFACE;
    *out = static_cast<IOspreyAll*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) {
      // Nothing after this may touch a member: left is a local and g_objects a global, so both
      // outlast the object.
      delete this;
      if (--g_objects == 0) PostQuitMessage(0);  // the last object ends the server
    }
    return left;
  }
  // Reached through the vtable only.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override { return *count = 0, S_OK; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  STDMETHODIMP OnUpdate(LONG lHint) override {
    log(std::string("OnUpdate ") + hex(lHint));
    log_mapping();
    return S_OK;
  }
  STDMETHODIMP UpdateAll() override { return S_OK; }
  STDMETHODIMP Attach(IDispatch*) override { return S_OK; }
  STDMETHODIMP Detach(IDispatch*) override { return S_OK; }
  STDMETHODIMP GetSetting(eOsprey_SettingID, LONG, LONG, VARIANT* result) override {
    VariantInit(result);
    return S_OK;
  }
  STDMETHODIMP SetSetting(eOsprey_SettingID, VARIANT*, LONG, LONG) override { return S_OK; }
  STDMETHODIMP Apply() override { return S_OK; }
  STDMETHODIMP Serialize(SHORT) override { return S_OK; }
  // May be called again: the earlier hub is released first. Without a usable generator hub_ stays
  // null, the answer is still S_OK, and later steps log E_POINTER instead of calling.
  STDMETHODIMP Initialize(IDispatch* pGenerator) override {
    log("Initialize");
    if (hub_ != nullptr) hub_->Release();
    hub_ = nullptr;
    if (pGenerator != nullptr) pGenerator->QueryInterface(IID_IOspreyAll, reinterpret_cast<void**>(&hub_));
    return S_OK;
  }
  // The steps run inside the call, so the caller gets no answer until the last one, sleeps and
  // waits included, is done. Other modes run no steps and set no return code, but ShowResult
  // applies to them too.
  STDMETHODIMP Show(eOsprey_ShowMode mode, LONG hwnd, VARIANT vHint) override {
    log("Show " + std::to_string(mode) + " " + std::to_string(hwnd) + " " + describe(vHint));
    if (mode == Osprey_ShowMode_Normal) {
      run_steps(script(kind_.name, "Steps"));
      const std::string code = script(kind_.name, "ReturnCode");
      // Comes after the steps, so this value replaces a DialogReturnCode that a step has set.
      if (!code.empty()) set(Osprey_SettingID_DialogReturnCode, std::strtol(code.c_str(), nullptr, 0));
    }
    const std::string result = script(kind_.name, "ShowResult");
    // strtoul, because a failure code such as 0x80004005 is above the largest positive 32-bit
    // signed number; the cast then makes it a negative HRESULT.
    return result.empty() ? S_OK : static_cast<HRESULT>(std::strtoul(result.c_str(), nullptr, 0));
  }
  STDMETHODIMP Terminate() override {
    log("Terminate");
    if (hub_ != nullptr) hub_->Release();
    hub_ = nullptr;
    return S_OK;
  }

 private:
  // Private, so that only Release can end an object. It drops the hub if Terminate was never
  // called.
  ~Plugin() {
    if (hub_ != nullptr) hub_->Release();
  }
  void log(const std::string& text) { log_line(std::string(kind_.name) + " " + text); }

  void set(LONG id, LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    const HRESULT hr = hub_ == nullptr ? E_POINTER : hub_->SetSetting(static_cast<eOsprey_SettingID>(id), &v, 0, 0);
    log("set " + hex(id) + " " + std::to_string(value) + " -> " + hex(hr));
  }
  void set_text(LONG id, const std::string& text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(zwin::ansi_to_wide(text).c_str());
    const HRESULT hr = hub_ == nullptr ? E_POINTER : hub_->SetSetting(static_cast<eOsprey_SettingID>(id), &v, 0, 0);
    // The string stays this side's property after the call, so it is freed here whether the hub
    // took the setting or not.
    VariantClear(&v);
    log("text " + hex(id) + " " + text + " -> " + hex(hr));
  }
  void get(LONG id, LONG field) {
    VARIANT v;
    VariantInit(&v);
    const HRESULT hr =
        hub_ == nullptr ? E_POINTER : hub_->GetSetting(static_cast<eOsprey_SettingID>(id), 0, field, &v);
    // Must come before VariantClear, since describe reads the BSTR that the hub returned.
    log("get " + hex(id) + " -> " + hex(hr) + " " + describe(v));
    VariantClear(&v);
  }
  void apply() {
    const HRESULT hr = hub_ == nullptr ? E_POINTER : hub_->Apply();
    log("apply -> " + hex(hr));
  }

  // One step: "get:ID[:FIELD]", "set:ID:VALUE", "text:ID:TEXT", "apply", "sleep:MS", "wait:PATH".
  void run_step(const std::string& step) {
    std::vector<std::string> parts;
    std::stringstream in(step);
    for (std::string part; std::getline(in, part, ':');) parts.push_back(part);
    if (parts.empty()) return;
    // Base 0 accepts 0x18003 as well as 70, and an absent part counts as 0, so "get:0x18003" asks
    // for field 0.
    auto number = [&](size_t i) { return i < parts.size() ? std::strtol(parts[i].c_str(), nullptr, 0) : 0L; };
    if (parts[0] == "get") get(number(1), number(2));
    if (parts[0] == "set") set(number(1), number(2));
    // Only the part up to the next colon is sent, so a text can't contain one; an empty text gives
    // no third part and the step is skipped.
    if (parts[0] == "text" && parts.size() > 2) set_text(number(1), parts[2]);
    if (parts[0] == "apply") apply();
    if (parts[0] == "sleep") std::this_thread::sleep_for(std::chrono::milliseconds(number(1)));
    // Takes the rest of the step after the five characters of "wait:", so a path may contain
    // colons.
    if (parts[0] == "wait" && parts.size() > 1) wait_for(step.substr(5));
  }
  void wait_for(const std::string& path) {
    for (int i = 0; i < 600 && access(path.c_str(), F_OK) != 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Looks once more, because the file may have appeared during the last of the 600 sleeps of 100
    // ms.
    const bool there = access(path.c_str(), F_OK) == 0;
    log((there ? "waited for " : "waited in vain for ") + path);
  }
  void run_steps(const std::string& steps) {
    std::stringstream in(steps);
    for (std::string step; std::getline(in, step, ';');) run_step(step);
  }

  // The page the hub published, read from its mapping.
  void log_mapping() {
    const HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, "OspreyTempDibMapFile");
    if (mapping == 0) {
      log("mapping none");
      return;
    }
    const auto* header = static_cast<const DibMapHeader*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    if (header != nullptr) {
      // The bitmap header follows directly after the DibMapHeader in the mapping.
      const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(header + 1);
      log("mapping " + std::to_string(header->width) + "x" + std::to_string(header->height) + " " +
          std::to_string(info->biBitCount) + " bits");
      UnmapViewOfFile(header);
    }
    CloseHandle(mapping);
  }

  const Kind& kind_;
  // Starts at 1 for the creator; CreateInstance gives that reference back once QueryInterface has
  // added the caller's.
  std::atomic<ULONG> refs_{1};
  IOspreyAll* hub_ = nullptr;
};

class Factory final : public IClassFactory {
 public:
  explicit Factory(const Kind& kind) : kind_(kind) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IClassFactory ? this : nullptr;
    return *out != nullptr ? S_OK : E_NOINTERFACE;
  }
  // The count is fixed because the factories belong to the vector in serve and are never deleted
  // through Release.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* p = new Plugin(kind_);
    const HRESULT hr = p->QueryInterface(iid, out);
    // On success this leaves the caller with the only reference; for an unknown interface it
    // destroys the object.
    p->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  const Kind& kind_;
};

zwin::com::ClassRegistration registration(const Kind& kind) {
  zwin::com::ClassRegistration r{kind.clsid, kind.description, kind.prog_id, "", {}};
  // g_objects is defined in this program, so its address identifies this module as the server to
  // register.
  r.server = zwin::com::module_path_of(reinterpret_cast<const void*>(&g_objects));
  r.local_server = true;
  return r;
}

int serve() {
  CoInitialize(nullptr);
  // Filled completely before the first registration: COM is given the elements' addresses, so the
  // vector must not grow afterwards.
  std::vector<Factory> factories(std::begin(kKinds), std::end(kKinds));
  std::vector<DWORD> cookies;
  for (Factory& f : factories) {
    // The number of cookies so far is the index of the current factory, as both sequences follow
    // kKinds.
    const Kind& kind = kKinds[cookies.size()];
    DWORD cookie = 0;
    if (FAILED(CoRegisterClassObject(kind.clsid, &f, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie))) return 2;
    cookies.push_back(cookie);
  }
  MSG msg;
  // Ends on WM_QUIT (0) and also on an error (-1).
  while (GetMessageA(&msg, 0, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  for (DWORD cookie : cookies) CoRevokeClassObject(cookie);
  CoUninitialize();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "-Embedding" || mode == "/Embedding") return serve();
  if (mode == "-RegServer" || mode == "-UnregServer") {
    for (const Kind& kind : kKinds) {
      // Stops at the first failure with exit code 1; the classes handled before it stay as they
      // are.
      const HRESULT hr = mode == "-RegServer" ? zwin::com::register_class(registration(kind))
                                              : zwin::com::unregister_class(registration(kind));
      if (FAILED(hr)) return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "usage: ospreyplugins -Embedding | -RegServer | -UnregServer\n");
  return 1;
}
