// The control framework, through the test control as a host meets it: by
// COM activation, IDispatch, events, persistence and registration.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ordered_bag.h"
#include "win/ocx.h"
#include "win/registry.h"
#include "win/version.h"
#include "windows.h"

namespace {

// A name the library does not export gives null, and the casts pass that null through, which is
// what lets a caller assert on the result before calling it.
template <class F>
F entry(HMODULE library, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

VARIANT long_value(LONG v) {
  VARIANT a;
  VariantInit(&a);
  a.vt = VT_I4;
  a.lVal = v;
  return a;
}

// The VARIANT owns a freshly allocated BSTR. Passed to invoke or put, it is cleared there; used
// elsewhere, as in the bag test, it needs its own VariantClear.
VARIANT text_value(const std::string& v) {
  VARIANT a;
  VariantInit(&a);
  a.vt = VT_BSTR;
  a.bstrVal = zwin::com::bstr_from_ansi(v);
  return a;
}

// The lookup's result code is dropped. The id starts as DISPID_UNKNOWN, so a name that gets no id
// comes back as that value instead of as a random number.
DISPID id_of(IDispatch* d, const char16_t* name) {
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  d->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  return id;
}

// Invokes a member by name; args in declared order; the caller clears the
// result. `error` receives the exception of a DISP_E_EXCEPTION.
HRESULT invoke(IDispatch* d, const char16_t* name, WORD flags, std::vector<VARIANT> args, VARIANT* result,
               EXCEPINFO* error = nullptr) {
  // DISPPARAMS holds arguments last first. PutOn's {token, "Limit", -5} is sent with -5 in
  // rgvarg[0] and the token in rgvarg[2].
  std::reverse(args.begin(), args.end());
  DISPID put = DISPID_PROPERTYPUT;
  const bool is_put = flags == DISPATCH_PROPERTYPUT;
  // A property put must mark its new value as the named argument DISPID_PROPERTYPUT, hence one
  // named argument for a put and none for a get or a method call.
  DISPPARAMS params{args.empty() ? nullptr : args.data(), is_put ? &put : nullptr, static_cast<UINT>(args.size()),
                    is_put ? 1u : 0u};
  // Takes the exception when the caller passed no EXCEPINFO, so that its strings can still be
  // freed below.
  EXCEPINFO local{};
  if (result != nullptr) VariantInit(result);
  const HRESULT hr = d->Invoke(id_of(d, name), IID_NULL, 0, flags, &params, result, error ? error : &local, nullptr);
  // The arguments are cleared whether or not the call succeeded. Copying a VARIANT into the vector
  // copies only the BSTR pointer, so ownership passes to this function and callers must not clear
  // what they passed.
  for (VARIANT& a : args) VariantClear(&a);
  // A caller that supplied its own EXCEPINFO frees the strings itself, after looking at them.
  if (error == nullptr) {
    SysFreeString(local.bstrDescription);
    SysFreeString(local.bstrSource);
  }
  return hr;
}

LONG get_long(IDispatch* d, const char16_t* name) {
  VARIANT r;
  EXPECT_EQ(invoke(d, name, DISPATCH_PROPERTYGET, {}, &r), S_OK);
  // Converts in place, so a property of another numeric type, such as a short, can be read too. A
  // VT_I4 owns no memory, so nothing has to be cleared afterwards.
  VariantChangeType(&r, &r, 0, VT_I4);
  return r.lVal;
}

std::string get_text(IDispatch* d, const char16_t* name) {
  VARIANT r;
  EXPECT_EQ(invoke(d, name, DISPATCH_PROPERTYGET, {}, &r), S_OK);
  // The type is checked before bstrVal is read, since another type would leave something else in
  // the union. The text is copied out before VariantClear frees the BSTR.
  std::string s = r.vt == VT_BSTR ? zwin::com::ansi_from_bstr(r.bstrVal) : "";
  VariantClear(&r);
  return s;
}

// Takes over v: invoke clears it, so callers pass a fresh value and keep no claim on its string.
HRESULT put(IDispatch* d, const char16_t* name, VARIANT v, EXCEPINFO* error = nullptr) {
  return invoke(d, name, DISPATCH_PROPERTYPUT, {v}, nullptr, error);
}


// An event sink that doubles the Pinged value and counts what it gets.
class DoublingSink final : public IDispatch {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    // Both interfaces are answered with the same pointer, and each successful query adds a
    // reference that the asker must release.
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The count is only recorded. The sink lives on the test's stack, so Release must not delete it
  // at zero.
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    // Recorded before the arguments are checked, so an unexpected event also shows up in the
    // test's comparison.
    ids.push_back(id);
    // The event's argument is a pointer to the control's own short. Writing through it is how the
    // sink answers: 21 becomes 42 where the control can read it after the event returns.
    if (id == 1 && params->cArgs == 1 && params->rgvarg[0].vt == (VT_I2 | VT_BYREF)) *params->rgvarg[0].piVal *= 2;
    return S_OK;
  }
  // Starts at one for the test's own hold, so a balanced Advise and Unadvise bring it back to one.
  ULONG refs = 1;
  std::vector<DISPID> ids;
};

// Gives the text of a value, or of the key's default value when `value` is null. A key that cannot
// be opened gives "(no key)"; a failed read, including text too long for the 1024 bytes, gives
// "(no value)". Tests rely on telling those two apart.
std::string registry_text(HKEY root, const std::string& key, const char* value = nullptr) {
  char buffer[1024] = {};
  DWORD size = sizeof buffer;
  DWORD type = 0;
  HKEY k = 0;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "(no key)";
  LONG rc = RegQueryValueExA(k, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(k);
  return rc == ERROR_SUCCESS ? std::string(buffer) : "(no value)";
}

// Relative to HKEY_CLASSES_ROOT; the registration test appends subkey names to it.
constexpr char kClassKey[] = "CLSID\\{5A0C0703-3A01-4D00-9B20-000000000703}";

// Each test starts with COM running and the control library loaded and registered, which create()
// needs to resolve the ProgID. The fixture holds no control: whatever a test creates or queries,
// it must release before TearDown.
class Framework : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    library_ = LoadLibraryA(ZV_OCX_TEST_CONTROL);
    ASSERT_NE(library_, 0u);
    auto reg = entry<LPFNREGISTERSERVER>(library_, "DllRegisterServer");
    ASSERT_NE(reg, nullptr);
    // Registering before each test keeps the tests independent of order, since one of them removes
    // the keys.
    ASSERT_EQ(reg(), S_OK);
  }
  // The fixture's own library handle goes first, then COM is asked to drop servers no longer in
  // use, and COM closes last because CoFreeUnusedLibraries still needs it.
  void TearDown() override {
    FreeLibrary(library_);
    CoFreeUnusedLibraries();
    CoUninitialize();
  }
  // Returns a new control with one reference that the caller owns, or null if activation failed.
  // The checks are EXPECTs because ASSERT cannot be used in a function that returns a value.
  IDispatch* create() {
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"ZTEST.ZTestCtrl.1", &clsid), S_OK);
    IDispatch* d = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&d)),
              S_OK);
    return d;
  }
  // The returned pointer carries its own reference, separate from u's. The compiler cannot check
  // that iid belongs to I, so the two must be kept matching by hand.
  template <class I>
  static I* as(IUnknown* u, REFIID iid) {
    I* out = nullptr;
    EXPECT_EQ(u->QueryInterface(iid, reinterpret_cast<void**>(&out)), S_OK);
    return out;
  }
  HMODULE library_ = 0;
};

TEST_F(Framework, DispatchIdsArePositionsAndStockIdsStand) {
  IDispatch* c = create();
  ASSERT_NE(c, nullptr);
  // Later tests use these positions as bare numbers: the browsing test asks about 1 and 2, meaning
  // Count and Caption.
  EXPECT_EQ(id_of(c, u"Count"), 1);
  EXPECT_EQ(id_of(c, u"Caption"), 2);
  EXPECT_EQ(id_of(c, u"Ping"), 3);
  EXPECT_EQ(id_of(c, u"hWnd"), DISPID_HWND);
  EXPECT_EQ(id_of(c, u"Refresh"), DISPID_REFRESH);
  EXPECT_EQ(get_long(c, u"hWnd"), 0) << "no window before in-place activation";
  c->Release();
}

TEST_F(Framework, EventByReferenceArgumentIsReadBack) {
  IDispatch* c = create();
  auto* points = as<IConnectionPointContainer>(c, IID_IConnectionPointContainer);
  IConnectionPoint* point = nullptr;
  // The id of the control's event interface, written out here; FindConnectionPoint finds the point
  // only if it matches the control's.
  const IID events = {0x5A0C0702, 0x3A01, 0x4D00, {0x9B, 0x20, 0, 0, 0, 0, 7, 2}};
  ASSERT_EQ(points->FindConnectionPoint(events, &point), S_OK);
  DoublingSink sink;
  DWORD cookie = 0;
  // From here the control holds a reference to the stack sink, so Unadvise has to run before the
  // sink goes out of scope.
  ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
  VARIANT r;
  VARIANT arg;
  VariantInit(&arg);
  arg.vt = VT_I2;
  arg.iVal = 21;
  // The event fires inside this call: Ping passes 21 by reference, the sink doubles it, and Ping
  // returns the value it reads back, 42.
  ASSERT_EQ(invoke(c, u"Ping", DISPATCH_METHOD, {arg}, &r), S_OK);
  EXPECT_EQ(r.vt, VT_I2);
  EXPECT_EQ(r.iVal, 42);
  EXPECT_EQ(sink.ids, std::vector<DISPID>{1});
  point->Unadvise(cookie);
  point->Release();
  points->Release();
  c->Release();
  // Only the test's own reference is left, so the connection point released what it took in
  // Advise.
  EXPECT_EQ(sink.refs, 1u);
}

TEST_F(Framework, HostGetsTheControlsErrorNumberAndText) {
  IDispatch* c = create();
  EXCEPINFO e{};
  EXPECT_EQ(put(c, u"Limit", long_value(-1), &e), DISP_E_EXCEPTION);
  // The low word is the control's error number: 0x4E96 is 20118, the number PutOn returns in the
  // next test.
  EXPECT_EQ(static_cast<DWORD>(e.scode), 0x800A4E96u);
  EXPECT_EQ(zwin::com::ansi_from_bstr(e.bstrDescription), "Control already connected");
  // The test passed its own EXCEPINFO, so invoke left these strings for it to free.
  SysFreeString(e.bstrDescription);
  SysFreeString(e.bstrSource);
  EXPECT_EQ(get_long(c, u"Limit"), 100) << "the refused value is not kept";
  c->Release();
}

TEST_F(Framework, ControlCallingAnotherGetsItsErrorBack) {
  IDispatch* a = create();
  IDispatch* b = create();
  // The Dispatch property gives a number that stands for the control, so that one control can be
  // told to work on another through a plain LONG argument.
  const LONG token_b = get_long(b, u"Dispatch");
  EXPECT_NE(token_b, 0);
  EXPECT_NE(token_b, get_long(a, u"Dispatch"));
  VARIANT r;
  // Control a puts -5 on b's Limit. b raises its error, a catches it and returns its number, so
  // the outer call succeeds and the failure is in the result.
  ASSERT_EQ(invoke(a, u"PutOn", DISPATCH_METHOD, {long_value(token_b), text_value("Limit"), long_value(-5)}, &r),
            S_OK);
  EXPECT_EQ(r.lVal, 20118);
  ASSERT_EQ(invoke(a, u"PutOn", DISPATCH_METHOD, {long_value(token_b), text_value("Count"), long_value(7)}, &r),
            S_OK);
  // Zero means that the put on b raised nothing; the next line checks that the value arrived.
  EXPECT_EQ(r.lVal, 0);
  EXPECT_EQ(get_long(b, u"Count"), 7);
  // This is b's last reference, so token_b now refers to a control that no longer exists.
  b->Release();
  // The number of a control that is gone names nothing: the call raises 420.
  EXCEPINFO e{};
  EXPECT_EQ(invoke(a, u"PutOn", DISPATCH_METHOD, {long_value(token_b), text_value("Count"), long_value(1)}, &r, &e),
            DISP_E_EXCEPTION);
  // The low word 0x01A4 is 420. Unlike b's own error above, this one comes out of a as an
  // exception instead of a returned number.
  EXPECT_EQ(static_cast<DWORD>(e.scode), 0x800A01A4u);
  SysFreeString(e.bstrDescription);
  SysFreeString(e.bstrSource);
  // A number that was never given out must yield null, not a pointer made from the number itself.
  for (LONG made_up : {0x12345678, 1, -1}) EXPECT_EQ(COleControl::UnknownFromToken(made_up), nullptr);
  a->Release();
}

TEST_F(Framework, InitNewGivesDefaultsAndDirtyFollowsPutsAndSaves) {
  IDispatch* c = create();
  auto* persist = as<IPersistStreamInit>(c, IID_IPersistStreamInit);
  // Count is moved off its default first, so the zero read below shows that InitNew resets the
  // value and not merely that it was never set.
  put(c, u"Count", long_value(9));
  ASSERT_EQ(persist->InitNew(), S_OK);
  EXPECT_EQ(get_long(c, u"Count"), 0);
  EXPECT_EQ(get_text(c, u"Caption"), "Untitled");
  EXPECT_EQ(get_long(c, u"Limit"), 100);
  EXPECT_EQ(persist->IsDirty(), S_FALSE);
  put(c, u"Count", long_value(3));
  EXPECT_EQ(persist->IsDirty(), S_OK);
  IStream* stream = nullptr;
  // TRUE makes the stream own its memory block, which goes with the last Release.
  ASSERT_EQ(CreateStreamOnHGlobal(0, TRUE, &stream), S_OK);
  ASSERT_EQ(persist->Save(stream, FALSE), S_OK);
  EXPECT_EQ(persist->IsDirty(), S_OK) << "a save that keeps the flag";
  // Save's second argument decides whether the dirty flag is cleared: FALSE above left it set,
  // TRUE clears it.
  ASSERT_EQ(persist->Save(stream, TRUE), S_OK);
  EXPECT_EQ(persist->IsDirty(), S_FALSE);
  stream->Release();
  persist->Release();
  c->Release();
}

TEST_F(Framework, StreamRoundTripKeepsValuesAndVersion) {
  IDispatch* c = create();
  auto* persist = as<IPersistStreamInit>(c, IID_IPersistStreamInit);
  persist->InitNew();
  put(c, u"Count", long_value(-77));
  // The bytes above 0x7F would show a wrong code page in one of the conversions between ANSI, BSTR
  // and stream.
  put(c, u"Caption", text_value("caf\xE9 \xB3 line"));
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(0, TRUE, &stream), S_OK);
  ASSERT_EQ(persist->Save(stream, TRUE), S_OK);

  IDispatch* copy = create();
  auto* loader = as<IPersistStreamInit>(copy, IID_IPersistStreamInit);
  LARGE_INTEGER start{};
  // Save left the position at the end of what it wrote, so without the rewind Load would find
  // nothing to read.
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  ASSERT_EQ(loader->Load(stream), S_OK);
  EXPECT_EQ(get_long(copy, u"Count"), -77);
  EXPECT_EQ(get_text(copy, u"Caption"), "caf\xE9 \xB3 line");
  // The version read from the stream, not a property that was put: the control wrote 3.1 when it
  // saved.
  EXPECT_EQ(get_text(copy, u"LoadedVersion"), "3.1");
  EXPECT_EQ(loader->IsDirty(), S_FALSE);
  stream->Release();
  loader->Release();
  persist->Release();
  copy->Release();
  c->Release();
}

TEST_F(Framework, BrokenStreamsChangeNothing) {
  IDispatch* c = create();
  auto* persist = as<IPersistStreamInit>(c, IID_IPersistStreamInit);
  persist->InitNew();
  put(c, u"Count", long_value(5));
  IStream* good = nullptr;
  CreateStreamOnHGlobal(0, TRUE, &good);
  persist->Save(good, TRUE);
  const std::vector<BYTE> bytes = zwin::com::stream_bytes(good);
  good->Release();
  // The saved bytes hold 5 while the control now holds 6, so a load that failed after applying
  // Count would show up as 5 in the final check.
  put(c, u"Count", long_value(6));
  // Cut at every length, and a record whose length runs past the end.
  std::vector<std::vector<BYTE>> broken;
  // Lengths go up in steps of three from the empty stream. For 100 saved bytes they would be 0, 3,
  // 6 and so on to 96, so the complete stream is not among them.
  for (size_t n = 0; n + 1 < bytes.size(); n += 3) broken.emplace_back(bytes.begin(), bytes.begin() + n);
  std::vector<BYTE> long_name = bytes;
  // Both bytes of the record's length become 0xFF, giving 65535, far more than the stream holds.
  long_name[8] = 0xFF;
  long_name[9] = 0xFF;
  broken.push_back(long_name);
  for (const auto& b : broken) {
    IStream* s = nullptr;
    CreateStreamOnHGlobal(0, TRUE, &s);
    // The empty case writes nothing, and the load then meets a stream without a first byte.
    if (!b.empty()) s->Write(b.data(), static_cast<ULONG>(b.size()), nullptr);
    LARGE_INTEGER start{};
    s->Seek(start, STREAM_SEEK_SET, nullptr);
    // The same control takes all the broken streams one after another, so each failed load must
    // also leave it fit for the next.
    EXPECT_TRUE(FAILED(persist->Load(s))) << b.size() << " bytes";
    s->Release();
  }
  EXPECT_EQ(get_long(c, u"Count"), 6);
  persist->Release();
  c->Release();
}

TEST_F(Framework, BagRoundTripKeepsValuesAndExchangeOrder) {
  IDispatch* c = create();
  auto* persist = as<IPersistPropertyBag>(c, IID_IPersistPropertyBag);
  persist->InitNew();
  put(c, u"Count", long_value(12));
  put(c, u"Caption", text_value("Hello"));
  // The bag lives on the stack and ignores reference counts, so it must outlast the calls that use
  // it.
  OrderedBag bag;
  ASSERT_EQ(persist->Save(&bag, TRUE, TRUE), S_OK);
  // The order is part of what is tested: version and extents first, then the stock colour and
  // font, and the control's own properties last, as it exchanges them.
  const std::vector<std::string> expected = {
      "_Version",       "_ExtentX",  "_ExtentY",       "BackColor",          "Font.Name",
      "Font.Size",      "Font.Bold", "Font.Italic",    "Font.Underline",     "Font.Strikethrough",
      "Font.Weight",    "Font.Charset", "Count",       "Caption",            "Limit"};
  EXPECT_EQ(bag.names(), expected);
  // The major version is in the high word and the minor in the low word: 0x00030001 is 3.1.
  EXPECT_EQ(bag.items[0].second.ulVal, 0x00030001u);

  // A bag that lacks keys gives their defaults; one of another type converts.
  OrderedBag partial;
  // Count is stored as text on purpose. Loading asks the bag for a number, and the bag's Read
  // converts "34" to 34.
  VARIANT count = text_value("34");
  partial.Write(u"Count", &count);
  // The bag made its own copy in Write, so the test's string can go at once.
  VariantClear(&count);
  IDispatch* copy = create();
  auto* loader = as<IPersistPropertyBag>(copy, IID_IPersistPropertyBag);
  // A value other than the default, so that "Untitled" below proves that a missing key resets the
  // property and does not leave it alone.
  put(copy, u"Caption", text_value("before"));
  ASSERT_EQ(loader->Load(&partial, nullptr), S_OK);
  EXPECT_EQ(get_long(copy, u"Count"), 34);
  EXPECT_EQ(get_text(copy, u"Caption"), "Untitled");
  EXPECT_EQ(get_text(copy, u"LoadedVersion"), "3.1") << "no _Version: the control's own";

  // A second load into the same control replaces what the partial bag gave it.
  ASSERT_EQ(loader->Load(&bag, nullptr), S_OK);
  EXPECT_EQ(get_long(copy, u"Count"), 12);
  EXPECT_EQ(get_text(copy, u"Caption"), "Hello");
  loader->Release();
  copy->Release();
  persist->Release();
  c->Release();
}

TEST_F(Framework, OlderVersionIsReadAsMajorAndMinor) {
  IDispatch* c = create();
  auto* persist = as<IPersistPropertyBag>(c, IID_IPersistPropertyBag);
  OrderedBag bag;
  // MAKELONG takes the low word first: minor 7, major 2, stored as 0x00020007 and reported as
  // "2.7".
  VARIANT v = long_value(MAKELONG(7, 2));
  bag.Write(u"_Version", &v);
  ASSERT_EQ(persist->Load(&bag, nullptr), S_OK);
  EXPECT_EQ(get_text(c, u"LoadedVersion"), "2.7");
  persist->Release();
  c->Release();
}

TEST_F(Framework, RegistrationWritesAndRemovesTheKeys) {
  const std::string path = ZV_OCX_TEST_CONTROL;
  EXPECT_EQ(registry_text(HKEY_CLASSES_ROOT, kClassKey), "ZTest Control");
  EXPECT_EQ(registry_text(HKEY_CLASSES_ROOT, std::string(kClassKey) + "\\ProgID"), "ZTEST.ZTestCtrl.1");
  EXPECT_EQ(registry_text(HKEY_CLASSES_ROOT, std::string(kClassKey) + "\\InprocServer32", "ThreadingModel"),
            "Apartment");
  // "(no value)" is the wanted answer: the key exists but has no text, and its presence alone is
  // the mark. A missing key would give "(no key)".
  EXPECT_EQ(registry_text(HKEY_CLASSES_ROOT, std::string(kClassKey) + "\\Control"), "(no value)");
  EXPECT_EQ(registry_text(HKEY_CLASSES_ROOT, std::string(kClassKey) + "\\Insertable"), "(no value)");
  EXPECT_EQ(registry_text(HKEY_CLASSES_ROOT, std::string(kClassKey) + "\\MiscStatus\\1"), "131473");
  // Searched for and not compared whole, because the text begins with the module's path, which
  // depends on where the build put it.
  EXPECT_NE(registry_text(HKEY_CLASSES_ROOT, std::string(kClassKey) + "\\ToolboxBitmap32").find("ZOcxTest.ocx, 1"),
            std::string::npos);
  EXPECT_EQ(registry_text(HKEY_CLASSES_ROOT, std::string(kClassKey) + "\\TypeLib"),
            "{5A0C0700-3A01-4D00-9B20-000000000700}");
  EXPECT_EQ(registry_text(HKEY_CLASSES_ROOT, std::string(kClassKey) + "\\Version"), "3.1");
  EXPECT_EQ(registry_text(HKEY_CLASSES_ROOT, "ZTEST.ZTestPropPage.1\\CLSID"),
            "{5A0C0704-3A01-4D00-9B20-000000000704}");
  EXPECT_EQ(registry_text(HKEY_CLASSES_ROOT, "TypeLib\\{5A0C0700-3A01-4D00-9B20-000000000700}\\3.1"),
            "ZTest control module 3.1");

  // Removes what SetUp wrote. The next test's SetUp registers again, so this does not affect the
  // others.
  auto unreg = entry<LPFNREGISTERSERVER>(library_, "DllUnregisterServer");
  ASSERT_EQ(unreg(), S_OK);
  EXPECT_EQ(registry_text(HKEY_CLASSES_ROOT, kClassKey), "(no key)");
  EXPECT_EQ(registry_text(HKEY_CLASSES_ROOT, "ZTEST.ZTestCtrl.1"), "(no key)");
  EXPECT_EQ(registry_text(HKEY_CLASSES_ROOT, "ZTEST.ZTestPropPage.1"), "(no key)");
  // Checks the type library's key itself, not just its 3.1 subkey, so no empty parent may remain.
  EXPECT_EQ(registry_text(HKEY_CLASSES_ROOT, "TypeLib\\{5A0C0700-3A01-4D00-9B20-000000000700}"), "(no key)");
  // Registration outside the module's state names no module and fails.
  EXPECT_FALSE(COleObjectFactory::UpdateRegistryAll(TRUE));
}

TEST_F(Framework, LibraryCannotUnloadWhileAnInstanceLives) {
  auto can_unload = entry<LPFNCANUNLOADNOW>(library_, "DllCanUnloadNow");
  ASSERT_NE(can_unload, nullptr);
  // The fixture's LoadLibrary handle does not count here; the answer depends on live objects and
  // server locks.
  EXPECT_EQ(can_unload(), S_OK);
  IDispatch* c = create();
  EXPECT_EQ(can_unload(), S_FALSE);
  IClassFactory* factory = nullptr;
  CLSID clsid{};
  CLSIDFromProgID(u"ZTEST.ZTestCtrl.1", &clsid);
  // The factory is fetched while the control still lives, so it can be examined on its own once
  // the control is gone.
  ASSERT_EQ(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  c->Release();
  // The test still holds the factory pointer, yet the library may unload: a factory reference
  // alone does not keep it, only LockServer does.
  EXPECT_EQ(can_unload(), S_OK);
  factory->LockServer(TRUE);
  EXPECT_EQ(can_unload(), S_FALSE);
  // Each LockServer(TRUE) needs its matching FALSE, or the module would go on reporting that it is
  // in use.
  factory->LockServer(FALSE);
  factory->Release();
  EXPECT_EQ(can_unload(), S_OK);
}

TEST_F(Framework, BrowsingPagesClassInfoAndVersionBlock) {
  IDispatch* c = create();
  auto* browse = as<IPerPropertyBrowsing>(c, IID_IPerPropertyBrowsing);
  BSTR text = nullptr;
  // Property 1 is Count, which is zero in a new control and is shown as "(none)".
  ASSERT_EQ(browse->GetDisplayString(1, &text), S_OK);
  EXPECT_EQ(zwin::com::ansi_from_bstr(text), "(none)");
  SysFreeString(text);
  // Caption has no special display text, and S_FALSE tells the host to show the plain value.
  EXPECT_EQ(browse->GetDisplayString(2, &text), S_FALSE);
  CALPOLESTR strings{};
  CADWORD cookies{};
  // The two arrays run in parallel: the string at index 2 is "Two" and its cookie is 2, which
  // GetPredefinedValue below turns into the property value.
  ASSERT_EQ(browse->GetPredefinedStrings(1, &strings, &cookies), S_OK);
  ASSERT_EQ(strings.cElems, 3u);
  EXPECT_EQ(std::u16string(strings.pElems[2]), u"Two");
  EXPECT_EQ(cookies.pElems[2], 2u);
  // The caller owns everything returned: each string is freed first, then the array that held it,
  // then the cookies.
  for (ULONG i = 0; i < strings.cElems; ++i) CoTaskMemFree(strings.pElems[i]);
  CoTaskMemFree(strings.pElems);
  CoTaskMemFree(cookies.pElems);
  VARIANT v;
  EXPECT_EQ(browse->GetPredefinedValue(1, 2, &v), S_OK);
  EXPECT_EQ(v.lVal, 2);
  // Cookie 9 belongs to none of the three strings.
  EXPECT_EQ(browse->GetPredefinedValue(1, 9, &v), E_NOTIMPL);
  browse->Release();

  auto* pages = as<ISpecifyPropertyPages>(c, IID_ISpecifyPropertyPages);
  CAUUID ids{};
  ASSERT_EQ(pages->GetPages(&ids), S_OK);
  ASSERT_EQ(ids.cElems, 1u);
  EXPECT_EQ(zwin::com::guid_text(ids.pElems[0]), "{5A0C0704-3A01-4D00-9B20-000000000704}");
  CoTaskMemFree(ids.pElems);
  pages->Release();

  auto* info = as<IProvideClassInfo>(c, IID_IProvideClassInfo);
  ITypeInfo* cls = nullptr;
  ASSERT_EQ(info->GetClassInfo(&cls), S_OK);
  TYPEATTR* attr = nullptr;
  cls->GetTypeAttr(&attr);
  EXPECT_EQ(attr->typekind, TKIND_COCLASS);
  // A TYPEATTR is lent by the type info, so it goes back through ReleaseTypeAttr before the type
  // info is released.
  cls->ReleaseTypeAttr(attr);
  cls->Release();
  info->Release();

  EXPECT_EQ(get_text(c, u"VersionText"), "3.30.30");
  c->Release();
}

// Works without the fixture because the version calls need no COM, but the library is loaded first
// so that its full path can be asked for.
TEST(VersionBlock, CutOrForeignBlocksAnswerNothing) {
  char path[4096];
  HMODULE library = LoadLibraryA(ZV_OCX_TEST_CONTROL);
  ASSERT_NE(library, 0u);
  GetModuleFileNameA(library, path, sizeof path);
  // Starts at one so that the zero expected below must have been written by the call.
  DWORD handle = 1;
  const DWORD size = GetFileVersionInfoSizeA(path, &handle);
  EXPECT_EQ(handle, 0u);
  ASSERT_GT(size, 16u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, block.data()));
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
  EXPECT_EQ(length, 4u);
  // Two words read as one DWORD: language 0x0409 in the low half and code page 0x04B0 in the high
  // half. The string table's name puts the language first, giving 040904B0.
  EXPECT_EQ(*static_cast<DWORD*>(value), 0x04B00409u);
  // Asks in a different case than the lookups below do, for both the table and the name, since
  // neither is case sensitive.
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904B0\\productname", &value, &length));
  EXPECT_STREQ(static_cast<char*>(value), "Zivra Test Control");
  // The length counts the terminator: 18 characters and one null.
  EXPECT_EQ(length, 19u);
  EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\04090000\\ProductName", &value, &length));
  EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\Missing", &value, &length));
  EXPECT_TRUE(GetFileVersionInfoSizeA("ZOCXTEST.OCX", &handle) == size) << "a bare name matches without case";
  // A block cut short holds what fits, never more.
  std::vector<char> cut(size - 3);
  ASSERT_TRUE(GetFileVersionInfoA(path, 0, static_cast<DWORD>(cut.size()), cut.data()));
  EXPECT_FALSE(VerQueryValueA(cut.data(), "\\StringFileInfo\\040904b0\\ProductName", &value, &length));
  EXPECT_TRUE(VerQueryValueA(cut.data(), "\\StringFileInfo\\040904b0\\FileVersion", &value, &length));
  EXPECT_EQ(GetFileVersionInfoSizeA("nothing-loaded.dll", &handle), 0u);
  FreeLibrary(library);
}

TEST(StreamOnMemory, GrowsSeeksAndReportsItsBlock) {
  IStream* s = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(0, TRUE, &s), S_OK);
  // The stream starts without memory, so 10000 bytes force it to grow during the write.
  std::string text(10000, 'q');
  ULONG n = 0;
  ASSERT_EQ(s->Write(text.data(), static_cast<ULONG>(text.size()), &n), S_OK);
  EXPECT_EQ(n, 10000u);
  LARGE_INTEGER back{};
  back.QuadPart = -4;
  ULARGE_INTEGER at{};
  // Four back from the end of 10000 bytes is position 9996.
  ASSERT_EQ(s->Seek(back, STREAM_SEEK_END, &at), S_OK);
  EXPECT_EQ(at.QuadPart, 9996u);
  char four[8] = {};
  // Eight bytes are asked for and four remain: the read delivers those four and reports the
  // shortfall with S_FALSE.
  EXPECT_EQ(s->Read(four, 8, &n), S_FALSE);
  EXPECT_EQ(n, 4u);
  back.QuadPart = -20000;
  // The read left the position at 10000, so going back 20000 would land before the start and is
  // refused.
  EXPECT_EQ(s->Seek(back, STREAM_SEEK_CUR, &at), STG_E_INVALIDFUNCTION);
  HGLOBAL block = 0;
  ASSERT_EQ(GetHGlobalFromStream(s, &block), S_OK);
  // The block may be larger than the contents, hence "at least"; stream_bytes below gives exactly
  // what was written. The block still belongs to the stream and is not freed here.
  EXPECT_GE(GlobalSize(block), 10000u);
  EXPECT_EQ(zwin::com::stream_bytes(s).size(), 10000u);
  s->Release();
}

}  // namespace
