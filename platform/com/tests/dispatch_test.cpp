/*
 * Drives a registered in-process COM server from the client's side, through IDispatch, its dual
 * and custom interfaces, its type information and its events. The fixture registers the server and
 * creates the object by ProgID before each test, then releases it and lets the library unload
 * afterwards. Tests mostly go through one helper that turns arguments in declared order into the
 * reversed layout Invoke expects and frees them after the call. Type information is compared with
 * the same member ids that the calls use, and stack-based sinks show how events and their
 * by-reference answers travel back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "processes.h"
#include "test_library.h"

namespace {

using zwin::com::ansi_from_bstr;

// The test server registered with the tool, and a Thing created by ProgID.
class Dispatch : public testing::Test {
 protected:
  void SetUp() override {
    // COM has to be initialised on this thread before an object can be created.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    std::string output;
    // Registration comes before the lookup, because CLSIDFromProgID finds the class in the
    // registry.
    ASSERT_EQ(ztest::run_program({ZV_REGSVR32, "/s", kInprocServerFile}, &output), 0) << output;
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"ZwComTest.Thing.1", &clsid), S_OK);
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&disp)),
              S_OK);
  }
  void TearDown() override {
    // Null when SetUp stopped early or a test released the object itself. The release must come
    // before the unload, since a live object keeps its library in use, and CoUninitialize comes
    // last.
    if (disp != nullptr) disp->Release();
    CoFreeUnusedLibraries();
    CoUninitialize();
  }

  DISPID id_of(const char16_t* name) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << ansi_from_bstr(const_cast<BSTR>(name));
    return id;
  }

  // Invokes with arguments in declared order; a put passes the value last.
  HRESULT call(DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result = nullptr, EXCEPINFO* e = nullptr,
               UINT* arg_error = nullptr) {
    // Invoke takes its arguments last first: {index 2, value 77} is passed as rgvarg[0] = 77 and
    // rgvarg[1] = 2. The copies are shallow and share their strings with args.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS dp{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // Automation requires the new value of a put to be a named argument with the id
    // DISPID_PROPERTYPUT. Named arguments come first in rgvarg, and the reversal has already
    // placed the value there.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      dp.rgdispidNamedArgs = &put;
      dp.cNamedArgs = 1;
    }
    const HRESULT hr = disp->Invoke(id, IID_NULL, 0, flags, &dp, result, e, arg_error);
    // Frees the arguments for the caller, who must not clear them again. Just this one of the two
    // vectors is cleared, or shared strings would be freed twice.
    for (VARIANT& v : args) VariantClear(&v);
    return hr;
  }

  // Passing both the get and the method flag lets one helper read properties and call methods such
  // as Add alike.
  LONG get_i4(DISPID id, std::vector<VARIANT> args = {}) {
    VARIANT r;
    VariantInit(&r);
    EXPECT_EQ(call(id, DISPATCH_PROPERTYGET | DISPATCH_METHOD, std::move(args), &r), S_OK);
    EXPECT_EQ(r.vt, VT_I4);
    return r.lVal;
  }

  // The fixture's own reference; a test that releases it must set it back to null.
  IDispatch* disp = nullptr;
};

VARIANT i4(LONG x) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = x;
  return v;
}
VARIANT text(const char* s) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = zwin::com::bstr_from_ansi(s);
  return v;
}
// Automation's mark for an optional argument that is left out but keeps its place in the list.
VARIANT missing() {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

TEST_F(Dispatch, ByNameWithoutCaseAndById) {
  EXPECT_EQ(id_of(u"value"), kIdValue);
  EXPECT_EQ(id_of(u"ITEM"), kIdItem);
  // The first name is the member and the rest are its parameters. B matches the parameter b at
  // position 1. The unknown zz fails the call as a whole, yet the names that were found still get
  // their ids.
  LPOLESTR names[] = {const_cast<LPOLESTR>(u"Add"), const_cast<LPOLESTR>(u"B"), const_cast<LPOLESTR>(u"zz")};
  DISPID ids[3];
  EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, names, 3, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], kIdAdd);
  EXPECT_EQ(ids[1], 1);
  EXPECT_EQ(ids[2], DISPID_UNKNOWN);
  names[0] = const_cast<LPOLESTR>(u"Nothing");
  EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, ids), DISP_E_UNKNOWNNAME);

  ASSERT_EQ(call(id_of(u"Value"), DISPATCH_PROPERTYPUT, {text("41")}), S_OK);  // converted to the declared long
  EXPECT_EQ(get_i4(kIdValue), 41);
  // Bytes above 0x7F must survive the way into the object and back.
  ASSERT_EQ(call(kIdName, DISPATCH_PROPERTYPUT, {text("Caf\xE9 \xB3\x80")}), S_OK);
  VARIANT r;
  VariantInit(&r);
  ASSERT_EQ(call(kIdName, DISPATCH_PROPERTYGET, {}, &r), S_OK);
  EXPECT_EQ(ansi_from_bstr(r.bstrVal), "Caf\xE9 \xB3\x80");
  VariantClear(&r);
  EXPECT_EQ(call(999, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(call(kIdBroken, DISPATCH_PROPERTYPUT, {i4(1)}), DISP_E_MEMBERNOTFOUND);  // read-only
}

TEST_F(Dispatch, IndexedPropertiesOptionalArgumentsAndBadArguments) {
  ASSERT_EQ(call(kIdItem, DISPATCH_PROPERTYPUT, {i4(2), i4(77)}), S_OK);  // index first, value last
  EXPECT_EQ(get_i4(kIdItem, {i4(2)}), 77);
  // The put touched index 2 alone, and the object is new for this test, so index 1 still reads 0.
  EXPECT_EQ(get_i4(kIdItem, {i4(1)}), 0);
  EXPECT_EQ(get_i4(kIdAdd, {i4(5)}), 15);  // b left out: its default 10
  EXPECT_EQ(get_i4(kIdAdd, {i4(5), missing()}), 15);
  // The string is converted to the declared number first: 5 + -7 = -2.
  EXPECT_EQ(get_i4(kIdAdd, {i4(5), text("-7")}), -2);
  // Starts at a value that is no valid position here, so the 0 expected below proves that Invoke
  // wrote it.
  UINT bad = 99;
  EXPECT_EQ(call(kIdAdd, DISPATCH_METHOD, {i4(1), text("x")}, nullptr, nullptr, &bad), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(bad, 0u);  // rgvarg position of the second argument
  // The first parameter has no default, so it cannot be left out.
  EXPECT_EQ(call(kIdAdd, DISPATCH_METHOD, {}), DISP_E_PARAMNOTOPTIONAL);
  EXPECT_EQ(call(kIdAdd, DISPATCH_METHOD, {i4(1), i4(2), i4(3)}), DISP_E_BADPARAMCOUNT);
  // 70000 does not fit the type of the index, so the conversion fails before the array is looked
  // at.
  EXPECT_EQ(call(kIdItem, DISPATCH_PROPERTYGET, {i4(70000)}), DISP_E_OVERFLOW);
}

TEST_F(Dispatch, AutomationErrorsArriveWithTheirExceptionInfo) {
  struct Case {
    DISPID id;
    std::vector<VARIANT> args;
    SCODE scode;
    const char* text;
  };
  std::vector<Case> cases;
  // The error number sits in the low word under 0x800A0000: 381 is 0x17D and gives 0x800A017D.
  cases.push_back({kIdBroken, {}, static_cast<SCODE>(0x800A0000u | 20013), "Device not reserved"});
  cases.push_back({kIdItem, {i4(4)}, static_cast<SCODE>(0x800A0000u | 381), "Invalid property array index"});
  for (Case& c : cases) {
    EXCEPINFO e{};
    VARIANT r;
    VariantInit(&r);
    // Invoke itself returns the general DISP_E_EXCEPTION; the member's own error code and text
    // travel in the EXCEPINFO.
    EXPECT_EQ(call(c.id, DISPATCH_PROPERTYGET, c.args, &r, &e), DISP_E_EXCEPTION);
    EXPECT_EQ(e.scode, c.scode);
    EXPECT_EQ(ansi_from_bstr(e.bstrDescription), c.text);
    EXPECT_EQ(ansi_from_bstr(e.bstrSource), "IZwTestDual");
    EXPECT_EQ(r.vt, VT_EMPTY);
    // The strings in an EXCEPINFO belong to the caller once Invoke returns.
    SysFreeString(e.bstrDescription);
    SysFreeString(e.bstrSource);
    SysFreeString(e.bstrHelpFile);
  }
  EXPECT_EQ(call(kIdBroken, DISPATCH_PROPERTYGET, {}), DISP_E_EXCEPTION);  // no EXCEPINFO asked for
}

TEST_F(Dispatch, DualVtableCustomInterfaceAndDispatchShareOneObject) {
  IZwTestDual* dual = nullptr;
  ASSERT_EQ(disp->QueryInterface(IID_IZwTestDual, reinterpret_cast<void**>(&dual)), S_OK);
  ASSERT_EQ(dual->put_Value(5), S_OK);
  ICounter* counter = nullptr;
  ASSERT_EQ(dual->QueryInterface(IID_ICounter, reinterpret_cast<void**>(&counter)), S_OK);
  ASSERT_EQ(counter->Add(3), S_OK);
  // 5 was stored through the dual interface and 3 added through the custom one. Reading 8 through
  // IDispatch shows that all three work on the same state.
  EXPECT_EQ(get_i4(kIdValue), 8);
  LONG sum = 0;
  EXPECT_EQ(dual->Add(2, 3, &sum), S_OK);
  EXPECT_EQ(sum, 5);
  IUnknown* a = nullptr;
  IUnknown* b = nullptr;
  // COM identity: asking any interface of an object for IUnknown must give the same pointer, and
  // clients compare objects that way.
  counter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
  disp->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
  EXPECT_EQ(a, b);
  a->Release();
  b->Release();
  counter->Release();
  dual->Release();
}

TEST_F(Dispatch, TypeInformationFromTheSameTables) {
  ITypeInfo* info = nullptr;
  ASSERT_EQ(disp->GetTypeInfo(0, 0, &info), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, IID_IZwTestDual);
  // A dual interface is described here by its vtable form plus the dual flag, unlike the event
  // interface further down, which is a plain TKIND_DISPATCH.
  EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
  EXPECT_EQ(attr->cFuncs, 9);
  info->ReleaseTypeAttr(attr);
  FUNCDESC* f = nullptr;
  // GetFuncDesc takes a position in the function list, not a member id; the id is read from memid.
  ASSERT_EQ(info->GetFuncDesc(6, &f), S_OK);  // Add
  EXPECT_EQ(f->memid, kIdAdd);
  EXPECT_EQ(f->invkind, INVOKE_FUNC);
  EXPECT_EQ(f->cParams, 2);
  // b has a default, so one of the two parameters is optional, and its flag is on element 1.
  EXPECT_EQ(f->cParamsOpt, 1);
  EXPECT_EQ(f->lprgelemdescParam[1].wParamFlags & PARAMFLAG_FOPT, PARAMFLAG_FOPT);
  info->ReleaseFuncDesc(f);
  ASSERT_EQ(info->GetFuncDesc(7, &f), S_OK);
  EXPECT_EQ(f->wFuncFlags, FUNCFLAG_FHIDDEN);
  info->ReleaseFuncDesc(f);
  BSTR names[3];
  UINT count = 0;
  // The member's own name comes first and its parameters follow, which joins up to "Addab". The
  // caller frees the strings.
  ASSERT_EQ(info->GetNames(kIdAdd, names, 3, &count), S_OK);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(ansi_from_bstr(names[0]) + ansi_from_bstr(names[1]) + ansi_from_bstr(names[2]), "Addab");
  for (UINT i = 0; i < count; ++i) SysFreeString(names[i]);

  ITypeLib* lib = nullptr;
  UINT index = 0;
  ASSERT_EQ(info->GetContainingTypeLib(&lib, &index), S_OK);
  EXPECT_EQ(lib->GetTypeInfoCount(), 4u);
  ITypeInfo* colors = nullptr;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(ENUM_ZwTestColors, &colors), S_OK);
  std::vector<std::pair<std::string, LONG>> constants;
  for (UINT i = 0;; ++i) {
    VARDESC* v = nullptr;
    // No count is asked for: the first position past the last constant fails and ends the loop.
    if (colors->GetVarDesc(i, &v) != S_OK) break;
    BSTR name = nullptr;
    UINT n = 0;
    colors->GetNames(v->memid, &name, 1, &n);
    // The value lives inside the VARDESC, so it has to be copied before the description is
    // released.
    constants.emplace_back(ansi_from_bstr(name), v->lpvarValue->lVal);
    SysFreeString(name);
    colors->ReleaseVarDesc(v);
  }
  EXPECT_EQ(constants, (std::vector<std::pair<std::string, LONG>>{{"zwRed", 0}, {"zwGreen", 1}, {"zwBlue", 7}}));
  colors->Release();

  ITypeInfo* cls = nullptr;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(CLSID_ZwTestThing, &cls), S_OK);
  INT flags = 0;
  // Entry 1 of the class is its default source interface, the one it calls on its sinks.
  ASSERT_EQ(cls->GetImplTypeFlags(1, &flags), S_OK);
  EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
  HREFTYPE ref = 0;
  // The reference is a handle that has meaning for the type information it came from, so the same
  // cls resolves it.
  ASSERT_EQ(cls->GetRefTypeOfImplType(1, &ref), S_OK);
  ITypeInfo* events = nullptr;
  ASSERT_EQ(cls->GetRefTypeInfo(ref, &events), S_OK);
  ASSERT_EQ(events->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, DIID_ZwTestEvents);
  EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
  events->ReleaseTypeAttr(attr);
  events->Release();
  cls->Release();
  BSTR lib_name = nullptr, help = nullptr;
  // Index -1 asks for the library's own name and description instead of those of one of its types.
  lib->GetDocumentation(-1, &lib_name, &help, nullptr, nullptr);
  EXPECT_EQ(ansi_from_bstr(lib_name), "ZwTestLib");
  EXPECT_EQ(ansi_from_bstr(help), "ZwTest 1.0 Type Library");
  SysFreeString(lib_name);
  SysFreeString(help);
  lib->Release();
  info->Release();
}

// A loaded type library keeps its module loaded for the rest of the process
// (its tables are the library), so it is loaded in a process of its own: the
// server must still unload in the tests after this one.
TEST_F(Dispatch, TypeLibraryRegistration) {
  ztest::in_own_process([] {
    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadRegTypeLib(LIBID_ZwTest, 1, 0, 0, &lib), S_OK);
    EXPECT_EQ(lib->GetTypeInfoCount(), 4u);
    lib->Release();
    const std::string iface = "Interface\\" + zwin::com::guid_text(IID_IZwTestDual) + "\\TypeLib";
    HKEY k = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, iface.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
    RegCloseKey(k);
    // The first removal succeeds and the second finds nothing left. After that the library can no
    // longer be loaded by its id and the interface key is gone. The next SetUp registers the
    // server again.
    EXPECT_EQ(UnRegisterTypeLib(LIBID_ZwTest, 1, 0, 0, SYS_WIN32), S_OK);
    EXPECT_EQ(UnRegisterTypeLib(LIBID_ZwTest, 1, 0, 0, SYS_WIN32), TYPE_E_REGISTRYACCESS);
    EXPECT_EQ(LoadRegTypeLib(LIBID_ZwTest, 1, 0, 0, &lib), TYPE_E_LIBNOTREGISTERED);
    EXPECT_NE(RegOpenKeyExA(HKEY_CLASSES_ROOT, iface.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
  });
}

// A sink of the event interface that answers through its by-reference
// argument and counts its calls.
struct Sink : IDispatch {
  LONG answer;
  int calls = 0;
  // The test owns one reference. Release deletes nothing, so the count can still be read after the
  // source has let go.
  ULONG refs = 1;
  explicit Sink(LONG a) : answer(a) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    // Must accept the event interface's id, since a sink that lacks it is turned away by Advise.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID_ZwTestEvents) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* dp, VARIANT*, EXCEPINFO*, UINT*) override {
    // Arguments arrive reversed: the by-reference answer, declared last, is element 0 and the
    // fired number is element 1.
    if (id != kIdChanged || dp->cArgs != 2 || dp->rgvarg[0].vt != (VT_I4 | VT_BYREF)) return DISP_E_MEMBERNOTFOUND;
    ++calls;
    *dp->rgvarg[0].plVal += answer + dp->rgvarg[1].lVal;
    return S_OK;
  }
};

TEST_F(Dispatch, EventsReachEverySinkAndAnswerByReference) {
  IConnectionPointContainer* container = nullptr;
  ASSERT_EQ(disp->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
  IConnectionPoint* point = nullptr;
  // Just the object's event interface has a connection point, so IDispatch finds none.
  EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, &point), CONNECT_E_NOCONNECTION);
  ASSERT_EQ(container->FindConnectionPoint(DIID_ZwTestEvents, &point), S_OK);
  Sink first(100), second(20);
  DWORD c1 = 0, c2 = 0;
  ASSERT_EQ(point->Advise(&first, &c1), S_OK);
  ASSERT_EQ(point->Advise(&second, &c2), S_OK);
  EXPECT_NE(c1, c2);
  // The answer starts at 0; the first sink adds 100 + 1 and the second 20 + 1, giving 122. With
  // the first gone, firing 2 gives 20 + 2 = 22.
  EXPECT_EQ(get_i4(kIdFire, {i4(1)}), 122);  // both sinks added to the answer
  ASSERT_EQ(point->Unadvise(c1), S_OK);
  // A cookie is used up by its first Unadvise.
  EXPECT_EQ(point->Unadvise(c1), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(get_i4(kIdFire, {i4(2)}), 22);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 2);
  // Unadvise gave back the reference that Advise had taken.
  EXPECT_EQ(first.refs, 1u);
  IUnknown* plain = nullptr;
  ICounter* not_a_sink = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_CounterA, nullptr, CLSCTX_INPROC_SERVER, IID_ICounter,
                             reinterpret_cast<void**>(&not_a_sink)),
            S_OK);
  plain = not_a_sink;
  DWORD c3 = 0;
  // A counter object does not offer the event interface, so it is refused as a sink.
  EXPECT_EQ(point->Advise(plain, &c3), CONNECT_E_CANNOTCONNECT);
  not_a_sink->Release();
  point->Release();
  container->Release();
  // The point and the container are released first, so that this is the last reference and the
  // object is destroyed here. The second sink is still connected, and its count shows whether the
  // source dropped it.
  disp->Release();  // the source goes, and lets its sinks go
  disp = nullptr;
  EXPECT_EQ(second.refs, 1u);
}

}  // namespace
