/*
 * Exercises class activation from the outside: a server is registered by running the registration
 * tool as a separate process, and objects are then created through the COM calls in this one. The
 * fixture gives each of its tests an initialised apartment, and its helpers turn a creation into a
 * single number, the kind of counter that came back or the error. That number shows which class
 * really answered when links, own class objects or removals are involved. Tests that need no
 * apartment, or need it to be absent, use plain TEST. The last part checks OleRun against a small
 * object that counts its runs and references.
 */
#include <gtest/gtest.h>

#include <string>

#include "processes.h"
#include "test_classes.h"
#include "windows.h"

namespace {

using zwin::com::guid_text;

// Each test is an apartment of its own.
class Activation : public testing::Test {
 protected:
  // S_OK rather than S_FALSE is required, so a test that left the thread initialised is noticed by
  // the next one.
  void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
  void TearDown() override {
    // Servers no longer in use are unloaded while the apartment still exists.
    CoFreeUnusedLibraries();
    CoUninitialize();
  }

  // The ASSERT inside leaves only this helper, not the calling test, which goes on and fails at
  // its own checks.
  static void register_server(bool unregister = false) {
    std::string output;
    std::vector<std::string> argv{ZV_REGSVR32};
    if (unregister) argv.push_back("/u");
    argv.push_back(kInprocServerFile);
    ASSERT_EQ(ztest::run_program(argv, &output), 0) << output;
    EXPECT_NE(output.find("succeeded"), std::string::npos) << output;
  }

  static LONG kind_of(ICounter* c) {
    LONG kind = 0;
    EXPECT_EQ(c->Kind(&kind), S_OK);
    return kind;
  }

  // Returns the failed HRESULT in place of the kind. Failures are negative and the kinds positive,
  // so one comparison can check for either.
  static LONG create_kind(REFCLSID clsid) {
    ICounter* c = nullptr;
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ICounter, reinterpret_cast<void**>(&c));
    if (FAILED(hr)) return hr;
    const LONG kind = kind_of(c);
    c->Release();
    return kind;
  }
};

TEST(GuidText, BracedTextBothWays) {
  const std::string text = guid_text(CLSID_CounterA);
  EXPECT_EQ(text, "{5A1E0101-2801-4C0A-9A10-000000000101}");
  LPOLESTR wide = nullptr;
  ASSERT_EQ(StringFromCLSID(CLSID_CounterA, &wide), S_OK);
  CLSID back{};
  EXPECT_EQ(CLSIDFromString(wide, &back), S_OK);
  EXPECT_EQ(back, CLSID_CounterA);
  OLECHAR small[38];
  // The text takes 38 characters: 32 digits, 4 hyphens and 2 braces. With the terminator it needs
  // 39, so a buffer of 38 gets 0 and the next one just fits.
  EXPECT_EQ(StringFromGUID2(CLSID_CounterA, small, 38), 0);
  OLECHAR fits[39];
  EXPECT_EQ(StringFromGUID2(CLSID_CounterA, fits, 39), 39);
  EXPECT_EQ(std::u16string(fits), std::u16string(wide));
  CoTaskMemFree(wide);
  // In turn: one digit short, a wrong separator, a last digit that is not hexadecimal, and a lone
  // brace.
  for (const char16_t* bad : {u"{5A1E0101-2801-4C0A-9A10-00000000010}", u"{5A1E0101+2801-4C0A-9A10-000000000101}",
                              u"{5A1E0101-2801-4C0A-9A10-00000000010G}", u"{"}) {
    EXPECT_EQ(CLSIDFromString(bad, &back), CO_E_CLASSSTRING);
  }
  IID iid{};
  EXPECT_EQ(IIDFromString(u"{00020400-0000-0000-C000-000000000046}", &iid), S_OK);
  EXPECT_EQ(iid, IID_IDispatch);
}

TEST_F(Activation, RegisteredServerIsCreatedByProgIDAndUnregistered) {
  register_server();
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"ZwComTest.CounterB.1", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_CounterB);
  LPOLESTR progid = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(CLSID_CounterB, &progid), S_OK);
  EXPECT_EQ(std::u16string(progid), u"ZwComTest.CounterB.1");
  CoTaskMemFree(progid);
  EXPECT_EQ(create_kind(clsid), 2);

  register_server(/*unregister=*/true);
  // The two lookups fail differently: an unknown ProgID is a bad class string, an unknown CLSID a
  // class not registered.
  EXPECT_EQ(CLSIDFromProgID(u"ZwComTest.CounterB.1", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(ProgIDFromCLSID(CLSID_CounterB, &progid), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(create_kind(CLSID_CounterB), REGDB_E_CLASSNOTREG);
}

TEST_F(Activation, VersionIndependentProgIDFollowsCurVer) {
  // The path leads nowhere, which registration does not mind; it matters only when an object is
  // created at the end of the test.
  zwin::com::ClassRegistration reg{CLSID_CounterC, "C", "Zw.C.2", "Zw.C", "/nowhere/lib.so"};
  ASSERT_EQ(zwin::com::register_class(reg), S_OK);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"Zw.C", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_CounterC);
  // Only CurVer: the independent key without its own CLSID still leads there.
  ASSERT_EQ(RegDeleteTreeA(HKEY_CLASSES_ROOT, "Zw.C\\CLSID"), ERROR_SUCCESS);
  ASSERT_EQ(CLSIDFromProgID(u"Zw.C", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_CounterC);
  EXPECT_EQ(CLSIDFromProgID(u"Zw.Missing", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromProgID(u"", &clsid), CO_E_CLASSSTRING);
  // A library that is not there.
  ICounter* c = nullptr;
  // Only the fact of a failure is required, not a particular code, and c must still be null
  // afterwards.
  EXPECT_TRUE(FAILED(CoCreateInstance(CLSID_CounterC, nullptr, CLSCTX_INPROC_SERVER, IID_ICounter,
                                      reinterpret_cast<void**>(&c))));
  EXPECT_EQ(c, nullptr);
}

TEST_F(Activation, TreatAsChainsAndTheirRemoval) {
  register_server();
  ASSERT_EQ(CoTreatAsClass(CLSID_CounterA, CLSID_CounterB), S_OK);
  ASSERT_EQ(CoTreatAsClass(CLSID_CounterB, CLSID_CounterC), S_OK);
  CLSID link{};
  // Asking for the link gives just the next class, B, whereas creating an object follows the chain
  // to its end.
  EXPECT_EQ(CoGetTreatAsClass(CLSID_CounterA, &link), S_OK);
  EXPECT_EQ(link, CLSID_CounterB);
  EXPECT_EQ(create_kind(CLSID_CounterA), 3);  // A -> B -> C
  EXPECT_EQ(create_kind(CLSID_CounterB), 3);

  // The class itself as target removes the link, as the null class does.
  ASSERT_EQ(CoTreatAsClass(CLSID_CounterB, CLSID_CounterB), S_OK);
  // Without a link the answer is S_FALSE and the class itself.
  EXPECT_EQ(CoGetTreatAsClass(CLSID_CounterB, &link), S_FALSE);
  EXPECT_EQ(link, CLSID_CounterB);
  // A's own link is still there, so it now ends at B.
  EXPECT_EQ(create_kind(CLSID_CounterA), 2);
  ASSERT_EQ(CoTreatAsClass(CLSID_CounterA, CLSID_NULL), S_OK);
  EXPECT_EQ(create_kind(CLSID_CounterA), 1);
  EXPECT_EQ(CoTreatAsClass(CLSID_CounterA, CLSID_NULL), S_OK);  // nothing to remove

  // A loop is refused rather than followed forever.
  ASSERT_EQ(CoTreatAsClass(CLSID_CounterA, CLSID_CounterB), S_OK);
  ASSERT_EQ(CoTreatAsClass(CLSID_CounterB, CLSID_CounterA), S_OK);
  // A and B now point at each other, so neither leads to a server.
  EXPECT_EQ(create_kind(CLSID_CounterA), REGDB_E_CLASSNOTREG);

  // A class without its key cannot be linked until the key exists.
  const CLSID unknown = {0x5A1E01FF, 0x2801, 0x4C0A, {0x9A, 0x10, 0, 0, 0, 0, 1, 0xFF}};
  EXPECT_EQ(CoTreatAsClass(unknown, CLSID_CounterC), REGDB_E_CLASSNOTREG);
  HKEY k = 0;
  // An empty key is enough: the class has no server of its own, and creation through the link
  // reaches C.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, ("CLSID\\" + guid_text(unknown)).c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_EQ(CoTreatAsClass(unknown, CLSID_CounterC), S_OK);
  EXPECT_EQ(create_kind(unknown), 3);
}

// Unregistering an alias: a class registered in its own right keeps its key,
// a key made for the link alone goes, and nothing left is no failure.
TEST_F(Activation, RemovingATreatAsLinkKeepsOnlyAClassOfItsOwn) {
  register_server();
  ASSERT_EQ(CoTreatAsClass(CLSID_CounterA, CLSID_CounterB), S_OK);
  EXPECT_EQ(zwin::com::remove_treat_as(CLSID_CounterA), S_OK);
  // A is registered with a server, so only its link went and it creates its own kind again.
  EXPECT_EQ(create_kind(CLSID_CounterA), 1);

  const CLSID alias = {0x5A1E01FE, 0x2801, 0x4C0A, {0x9A, 0x10, 0, 0, 0, 0, 1, 0xFE}};
  const std::string key = "CLSID\\" + guid_text(alias);
  HKEY k = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(k);
  ASSERT_EQ(CoTreatAsClass(alias, CLSID_CounterC), S_OK);
  EXPECT_EQ(zwin::com::remove_treat_as(alias), S_OK);
  // The alias key held nothing but the link, so it goes along with it.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(zwin::com::remove_treat_as(alias), S_OK) << "again, with nothing left";
}

TEST_F(Activation, IdentityPositiveResultsAndUnloading) {
  register_server();
  ICounter* c = nullptr;
  // A positive HRESULT of the factory comes through as it is.
  ASSERT_EQ(CoCreateInstance(CLSID_CounterQuiet, nullptr, CLSCTX_ALL, IID_ICounter, reinterpret_cast<void**>(&c)),
            S_FALSE);
  ASSERT_NE(c, nullptr);
  IUnknown* u1 = nullptr;
  IUnknown* u2 = nullptr;
  ASSERT_EQ(c->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u1)), S_OK);
  ICounter* again = nullptr;
  ASSERT_EQ(u1->QueryInterface(IID_ICounter, reinterpret_cast<void**>(&again)), S_OK);
  ASSERT_EQ(again->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u2)), S_OK);
  EXPECT_EQ(u1, u2);  // one identity whichever interface asks
  // Starts as a non-null value so that the check below proves the failed query wrote null.
  IDispatch* none = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(c->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);

  // While an object lives the library stays.
  CoFreeUnusedLibraries();
  EXPECT_NE(GetModuleHandleA(kInprocServerFile), 0u);
  // Four references are held, one from the creation and three from the queries. If one were left,
  // the library would stay loaded and the next check would fail.
  for (IUnknown* p : {static_cast<IUnknown*>(c), u1, u2, static_cast<IUnknown*>(again)}) p->Release();
  CoFreeUnusedLibraries();
  EXPECT_EQ(GetModuleHandleA(kInprocServerFile), 0u);
  // And comes back on the next creation.
  EXPECT_EQ(create_kind(CLSID_CounterA), 1);
}

TEST_F(Activation, ContextsOwnClassObjectsAndApartments) {
  register_server();
  ICounter* c = nullptr;
  // The class is registered only as an in-process server, so asking for a local server alone finds
  // nothing.
  EXPECT_EQ(CoCreateInstance(CLSID_CounterA, nullptr, CLSCTX_LOCAL_SERVER, IID_ICounter, reinterpret_cast<void**>(&c)),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoCreateInstance(CLSID_CounterA, nullptr, CLSCTX_ALL, IID_ICounter, nullptr), E_POINTER);

  // A class object this process registers is found first.
  IClassFactory* factory = nullptr;
  // A's factory is borrowed here to be registered under B's class. B's own server would give kind
  // 2, so the kind 1 below shows that the registered object was used.
  ASSERT_EQ(CoGetClassObject(CLSID_CounterA, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(CLSID_CounterB, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_CounterB, nullptr, CLSCTX_LOCAL_SERVER, IID_ICounter, reinterpret_cast<void**>(&c)),
            S_OK);
  EXPECT_EQ(kind_of(c), 1);  // made by A's factory
  c->Release();
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  // The first revocation used up the cookie.
  EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
  factory->Release();

  // A repeated initialisation answers S_FALSE but still counts, so it needs its own
  // CoUninitialize. The refused change of mode after it does not count and needs none.
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  CoUninitialize();
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
}

// A plain TEST instead of the fixture, so CoInitialize is not called for it.
TEST(ActivationWithoutApartment, IsRefused) {
  ICounter* c = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_CounterA, nullptr, CLSCTX_ALL, IID_ICounter, reinterpret_cast<void**>(&c)),
            CO_E_NOTINITIALIZED);
}

// Each kind of failure has its own exit code: 3 for a library that is not there, 4 for one without
// the entry point, 2 for a call that names no library.
TEST(RegisterTool, ReportsMissingLibrariesAndEntries) {
  std::string output;
  EXPECT_EQ(ztest::run_program({ZV_REGSVR32, "NoSuchServer.dll"}, &output), 3);
  EXPECT_EQ(ztest::run_program({ZV_REGSVR32, "ZwTestA.Dll"}, &output), 4);
  EXPECT_EQ(ztest::run_program({ZV_REGSVR32}, &output), 2);
}

}  // namespace

namespace {

// An object that may or may not offer IRunnableObject, and counts its runs.
class Runnable final : public IRunnableObject {
 public:
  Runnable(bool offers, HRESULT answer) : offers_(offers), answer_(answer) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IUnknown || (offers_ && iid == IID_IRunnableObject) ? this : nullptr;
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  // The object lives on the test's stack, so Release only counts and never deletes; the test can
  // still read refs afterwards.
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP GetRunningClass(LPCLSID) override { return E_NOTIMPL; }
  STDMETHODIMP Run(IBindCtx*) override {
    ++runs;
    return answer_;
  }
  STDMETHODIMP_(BOOL) IsRunning() override { return runs > 0; }
  STDMETHODIMP LockRunning(BOOL, BOOL) override { return S_OK; }
  STDMETHODIMP SetContainedObject(BOOL) override { return S_OK; }
  // Starts at 1 for the test itself, the value it must have again after OleRun.
  ULONG refs = 1;
  int runs = 0;

 private:
  bool offers_;
  HRESULT answer_;
};

TEST(OleRun, RunsWhatCanBeRunAndPassesItsAnswer) {
  struct Case {
    bool offers;
    HRESULT run_answer;
    HRESULT expected;
    int runs;
  };
  // An object that does not offer the interface counts as success without a run, and its E_FAIL is
  // never asked for. One that does offer it runs once, and its answer, good or bad, is what OleRun
  // returns.
  const Case cases[] = {{false, E_FAIL, S_OK, 0}, {true, S_OK, S_OK, 1}, {true, E_OUTOFMEMORY, E_OUTOFMEMORY, 1}};
  for (const Case& c : cases) {
    Runnable object(c.offers, c.run_answer);
    EXPECT_EQ(OleRun(&object), c.expected) << c.offers;
    EXPECT_EQ(object.runs, c.runs);
    EXPECT_EQ(object.refs, 1u);  // the interface it asked for is given back
  }
  EXPECT_EQ(OleRun(nullptr), E_INVALIDARG);
}

}  // namespace
