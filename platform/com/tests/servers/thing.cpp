// The test server's dual class: dispatch from its table, its dual vtable,
// its custom counter interface and its event.

#include <atomic>
#include <string>

#include "test_library.h"

using namespace zwin::com;

// Implements one COM object that can be driven by dispatch, by its dual vtable and by a counter
// interface, all on the same state, and that calls connected sinks back. Invoke goes through
// kDualMembers to free functions, and most of these forward to the vtable slots, so both routes
// behave alike. The same table feeds the type library that ZwinTypeLibrary exports. Objects come
// from a static factory handed out by thing_factory, and each counts itself in g_things, which
// another file defines.
extern std::atomic<long> g_things;

namespace {

class Thing;
// Declared here because the handlers must be named in kDualMembers before Thing, whose constructor
// takes kDual, can be defined.
Thing& self(void* object);

constexpr ParamInfo kValueParam[] = {{"value", VT_I4}};
constexpr ParamInfo kNameParam[] = {{"name", VT_BSTR}};
// The index is a 16-bit integer, so the handlers read it from iVal and not through i4 as they do
// with longs.
constexpr ParamInfo kItemGet[] = {{"index", VT_I2}};
constexpr ParamInfo kItemPut[] = {{"index", VT_I2}, {"value", VT_I4}};
constexpr ParamInfo kAddParams[] = {{"a", VT_I4}, {"b", VT_I4, true, 10}};
constexpr ParamInfo kFireParams[] = {{"code", VT_I4}};

void get_value(void* o, Invocation& c);
void put_value(void* o, Invocation& c);
void get_name(void* o, Invocation& c);
void put_name(void* o, Invocation& c);
void get_item(void* o, Invocation& c);
void put_item(void* o, Invocation& c);
void add(void* o, Invocation& c);
void broken(void*, Invocation&) { throw AutomationError{20013, "Device not reserved", ""}; }
void fire(void* o, Invocation& c);

// Value, Name and Item each have two rows under one id, told apart by get or put. For Item's put
// the new value comes after the index, as argument 1.
constexpr MemberInfo kDualMembers[] = {
    {kIdValue, "Value", DISPATCH_PROPERTYGET, VT_I4, {}, get_value, 0, "The value"},
    {kIdValue, "Value", DISPATCH_PROPERTYPUT, VT_EMPTY, kValueParam, put_value},
    {kIdName, "Name", DISPATCH_PROPERTYGET, VT_BSTR, {}, get_name},
    {kIdName, "Name", DISPATCH_PROPERTYPUT, VT_EMPTY, kNameParam, put_name},
    {kIdItem, "Item", DISPATCH_PROPERTYGET, VT_I4, kItemGet, get_item},
    {kIdItem, "Item", DISPATCH_PROPERTYPUT, VT_EMPTY, kItemPut, put_item},
    {kIdAdd, "Add", DISPATCH_METHOD, VT_I4, kAddParams, add},
    {kIdBroken, "Broken", DISPATCH_PROPERTYGET, VT_I4, {}, broken, FUNCFLAG_FHIDDEN},
    {kIdFire, "Fire", DISPATCH_METHOD, VT_I4, kFireParams, fire},
};

// The answer is passed by reference, so a sink replies by writing through it; the event itself has
// no result.
constexpr ParamInfo kChangedParams[] = {{"code", VT_I4}, {"answer", VT_I4 | VT_BYREF}};
constexpr MemberInfo kEventMembers[] = {{kIdChanged, "Changed", DISPATCH_METHOD, VT_EMPTY, kChangedParams}};

constexpr ConstantInfo kColors[] = {{"zwRed", 0, "Red"}, {"zwGreen", 1}, {"zwBlue", 7}};

constexpr TypeDescription kDual{TKIND_INTERFACE, IID_IZwTestDual, "IZwTestDual", "A dual interface",
                                TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE, kDualMembers};
constexpr TypeDescription kEvents{TKIND_DISPATCH, DIID_ZwTestEvents, "_ZwTestEvents", "Events", 0, kEventMembers};
constexpr TypeDescription kColorEnum{TKIND_ENUM, ENUM_ZwTestColors, "ZwColors", nullptr, 0, {}, kColors};
// The source flag marks the events as an interface that the class calls on its clients and does
// not implement itself. Each of the two is the default in its own direction.
constexpr ImplementedInfo kThingInterfaces[] = {{&kDual, IMPLTYPEFLAG_FDEFAULT},
                                                {&kEvents, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
constexpr TypeDescription kThingClass{TKIND_COCLASS, CLSID_ZwTestThing, "ZwTestThing", "The test class",
                                      TYPEFLAG_FCANCREATE, {}, {}, kThingInterfaces};
constexpr const TypeDescription* kTypes[] = {&kColorEnum, &kDual, &kEvents, &kThingClass};
static_assert(std::size(kTypes) == 4);
constexpr LibraryDescription kLibrary{LIBID_ZwTest, "ZwTestLib", "ZwTest 1.0 Type Library", 1, 0, kTypes};

constexpr IID kEventIids[] = {DIID_ZwTestEvents};

// Three bases bring three IUnknown parts, all served by the one reference count. QueryInterface
// casts to the base that was asked for, since each has its own vtable pointer, and answers
// IUnknown with the IZwTestDual part every time, so that identity comparisons hold.
class Thing final : public Dispatchable<Thing, IZwTestDual>, public ICounter, public IConnectionPointContainer {
 public:
  Thing() : Dispatchable(kLibrary, kDual), points_(this, kEventIids) { ++g_things; }
  ~Thing() { --g_things; }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IZwTestDual) {
      *out = static_cast<IZwTestDual*>(this);
    } else if (iid == IID_ICounter) {
      *out = static_cast<ICounter*>(this);
    } else if (iid == IID_IConnectionPointContainer) {
      *out = static_cast<IConnectionPointContainer*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // The dual interface's own slots.
  STDMETHODIMP get_Value(LONG* v) override { *v = value_; return S_OK; }
  STDMETHODIMP put_Value(LONG v) override { value_ = v; return S_OK; }
  STDMETHODIMP get_Name(BSTR* n) override {
    *n = SysAllocStringLen(name_.data(), static_cast<UINT>(name_.size()));
    return S_OK;
  }
  STDMETHODIMP put_Name(BSTR n) override {
    // Takes a copy, so the caller's string stays its own and may be freed after the call.
    name_ = std::u16string(view(n));
    return S_OK;
  }
  STDMETHODIMP Add(LONG a, LONG b, LONG* sum) override {
    *sum = a + b;
    return S_OK;
  }
  STDMETHODIMP Fire(LONG code, LONG* answer) override {
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    // The order is that of kChangedParams, code and then answer.
    args[0].vt = VT_I4;
    args[0].lVal = code;
    *answer = 0;
    args[1].vt = VT_I4 | VT_BYREF;
    args[1].plVal = answer;
    return points_.fire(DIID_ZwTestEvents, kIdChanged, args);
  }

  // ICounter, on the same value.
  STDMETHODIMP Add(LONG amount) override {
    value_ += amount;
    return S_OK;
  }
  STDMETHODIMP Get(LONG* v) override { return get_Value(v); }
  // Differs from the kinds 1 to 4 of the server's plain counters, so a test can tell which class
  // made the object.
  STDMETHODIMP Kind(LONG* kind) override {
    *kind = 9;
    return S_OK;
  }

  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** points) override {
    // Enumeration is not offered, but the output is still nulled so that the caller holds no stray
    // pointer. Sinks connect through FindConnectionPoint with the event interface's id.
    if (points != nullptr) *points = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override { return points_.find(iid, point); }

  // Public because get_item and put_item work on it directly: Item has no slot in the dual vtable
  // and is reached by dispatch alone.
  LONG items[4] = {0, 0, 0, 0};

 private:
  std::atomic<ULONG> refs_{1};
  LONG value_ = 0;
  std::u16string name_;
  ConnectionPoints points_;
};

// The cast adjusts nothing, so the pointer must be that of the Thing and not of one of its later
// bases.
Thing& self(void* object) { return *static_cast<Thing*>(object); }

void get_value(void* o, Invocation& c) {
  c.result().vt = VT_I4;
  self(o).get_Value(&c.result().lVal);
}
void put_value(void* o, Invocation& c) { self(o).put_Value(c.i4(0)); }
void get_name(void* o, Invocation& c) {
  c.result().vt = VT_BSTR;
  // The slot writes its newly allocated string straight into the result, with no further copy to
  // free here.
  self(o).get_Name(&c.result().bstrVal);
}
void put_name(void* o, Invocation& c) { self(o).put_Name(c.arg(0).bstrVal); }
void check_index(SHORT i) {
  // Accepts 0 to 3, the bounds of items; -1 and 4 raise error 381. Both item handlers call this
  // before they touch the array.
  if (i < 0 || i >= 4) throw AutomationError{381, "Invalid property array index", ""};
}
void get_item(void* o, Invocation& c) {
  check_index(c.arg(0).iVal);
  c.result().vt = VT_I4;
  c.result().lVal = self(o).items[c.arg(0).iVal];
}
void put_item(void* o, Invocation& c) {
  check_index(c.arg(0).iVal);
  self(o).items[c.arg(0).iVal] = c.i4(1);
}
void add(void* o, Invocation& c) {
  c.result().vt = VT_I4;
  self(o).Add(c.i4(0), c.i4(1), &c.result().lVal);
}
void fire(void* o, Invocation& c) {
  c.result().vt = VT_I4;
  // The sink's own code is replaced by automation error 5 here, whereas a caller of the vtable
  // slot gets the HRESULT itself.
  if (HRESULT hr = self(o).Fire(c.i4(0), &c.result().lVal); FAILED(hr)) throw AutomationError{5, "Sink failed", ""};
}

// The single instance is static, so its counts are fixed numbers and references to it are not
// tallied anywhere.
class ThingFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* t = new Thing;
    const HRESULT hr = t->QueryInterface(iid, out);
    // Releases the creator's reference: the count goes 1, 2, 1 on success, and 1, 0 with deletion
    // when the interface was refused.
    t->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

ThingFactory g_factory;

}  // namespace

// g_factory is local to this file, so this function is how DllGetClassObject reaches it. The
// pointer carries no added reference; the QueryInterface that follows there supplies the client's.
IClassFactory* thing_factory() { return &g_factory; }

ZEXPORT const LibraryDescription* ZwinTypeLibrary() { return &kLibrary; }
