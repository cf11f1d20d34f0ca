// The stock properties of a control as a host meets them: the font object
// and its HFONT, the back colour, and the errors of the framework's own
// property checks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ordered_bag.h"
#include "win/ocx.h"
#include "win/ocx/font_object.h"
#include "windows.h"

namespace {

// Null passes through the casts if the library does not export the name.
template <class F>
F entry(HMODULE library, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// Takes a DISPID directly and at most one argument. The argument stays the caller's and is not
// cleared here, so a test can use it for several calls. With a null `error` the details of an
// exception are not collected.
HRESULT invoke(IDispatch* d, DISPID id, WORD flags, VARIANT* arg, VARIANT* result, EXCEPINFO* error = nullptr) {
  DISPID put = DISPID_PROPERTYPUT;
  // Puts by value and by reference both have to name their argument DISPID_PROPERTYPUT.
  const bool is_put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  DISPPARAMS params{arg, is_put ? &put : nullptr, arg != nullptr ? 1u : 0u, is_put ? 1u : 0u};
  if (result != nullptr) VariantInit(result);
  return d->Invoke(id, IID_NULL, 0, flags, &params, result, error, nullptr);
}

// Each test gets one registered and freshly initialised control in c_. A test may release it
// early, but must then set c_ to null so that TearDown does not release it again.
class Stock : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    library_ = LoadLibraryA(ZV_OCX_TEST_CONTROL);
    ASSERT_NE(library_, 0u);
    ASSERT_EQ(entry<LPFNREGISTERSERVER>(library_, "DllRegisterServer")(), S_OK);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"ZTEST.ZTestCtrl.1", &clsid), S_OK);
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&c_)),
              S_OK);
    IPersistStreamInit* p = nullptr;
    c_->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&p));
    // Gives the defaults and a clear dirty flag, which the tests below start from.
    p->InitNew();
    p->Release();
  }
  void TearDown() override {
    // The control goes before the library handle, since the code of its Release is in that
    // library.
    if (c_ != nullptr) c_->Release();
    FreeLibrary(library_);
    CoFreeUnusedLibraries();
    CoUninitialize();
  }
  // Asks the control as a host would before saving: S_OK from IsDirty means changed, S_FALSE
  // unchanged.
  BOOL dirty() {
    IPersistStreamInit* p = nullptr;
    c_->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&p));
    const HRESULT hr = p->IsDirty();
    p->Release();
    return hr == S_OK;
  }
  HMODULE library_ = 0;
  IDispatch* c_ = nullptr;
};

TEST_F(Stock, FontObjectChangesReachTheControl) {
  VARIANT font;
  ASSERT_EQ(invoke(c_, DISPID_FONT, DISPATCH_PROPERTYGET, nullptr, &font), S_OK);
  ASSERT_EQ(font.vt, VT_DISPATCH);
  VARIANT v;
  ASSERT_EQ(invoke(font.pdispVal, DISPID_FONT_NAME, DISPATCH_PROPERTYGET, nullptr, &v), S_OK);
  EXPECT_EQ(zwin::com::ansi_from_bstr(v.bstrVal), "MS Sans Serif");
  VariantClear(&v);
  ASSERT_EQ(invoke(font.pdispVal, DISPID_FONT_SIZE, DISPATCH_PROPERTYGET, nullptr, &v), S_OK);
  EXPECT_FLOAT_EQ(v.fltVal, 8.25f);
  // Fetching the font object and reading from it must not count as a change.
  EXPECT_FALSE(dirty());

  // The host makes the font bold through the object: the control is told.
  VARIANT bold;
  VariantInit(&bold);
  bold.vt = VT_BOOL;
  bold.boolVal = VARIANT_TRUE;
  // The put goes to the font object, not to the control, so the dirty flag can only be set if the
  // font notifies its control.
  ASSERT_EQ(invoke(font.pdispVal, DISPID_FONT_BOLD, DISPATCH_PROPERTYPUT, &bold, nullptr), S_OK);
  EXPECT_TRUE(dirty());
  ASSERT_EQ(invoke(font.pdispVal, DISPID_FONT_WEIGHT, DISPATCH_PROPERTYGET, nullptr, &v), S_OK);
  // Bold and weight are two views of one attribute, so setting bold reads back as FW_BOLD.
  EXPECT_EQ(v.iVal, FW_BOLD);
  VARIANT tiny;
  VariantInit(&tiny);
  tiny.vt = VT_R4;
  tiny.fltVal = -2;
  EXCEPINFO e{};
  // A negative size is refused with an exception, whose strings the test then frees.
  EXPECT_EQ(invoke(font.pdispVal, DISPID_FONT_SIZE, DISPATCH_PROPERTYPUT, &tiny, nullptr, &e), DISP_E_EXCEPTION);
  SysFreeString(e.bstrDescription);
  SysFreeString(e.bstrSource);

  // A font object put on the control is copied, not kept.
  IDispatch* other = nullptr;
  {
    VARIANT second;
    ASSERT_EQ(invoke(c_, DISPID_FONT, DISPATCH_PROPERTYGET, nullptr, &second), S_OK);
    // Takes over the reference held in `second`, which is therefore not cleared; other->Release()
    // below gives it back.
    other = second.pdispVal;
  }
  VARIANT name;
  VariantInit(&name);
  name.vt = VT_BSTR;
  name.bstrVal = zwin::com::bstr_from_ansi("Arial");
  ASSERT_EQ(invoke(other, DISPID_FONT_NAME, DISPATCH_PROPERTYPUT, &name, nullptr), S_OK);
  VariantClear(&name);
  VARIANT by_ref;
  VariantInit(&by_ref);
  by_ref.vt = VT_DISPATCH;
  // Only lends the pointer: by_ref adds no reference and so must not be cleared.
  by_ref.pdispVal = other;
  ASSERT_EQ(invoke(c_, DISPID_FONT, DISPATCH_PROPERTYPUTREF, &by_ref, nullptr), S_OK);
  // Reads through the first font object, although the name was set through the second.
  ASSERT_EQ(invoke(font.pdispVal, DISPID_FONT_NAME, DISPATCH_PROPERTYGET, nullptr, &v), S_OK);
  EXPECT_EQ(zwin::com::ansi_from_bstr(v.bstrVal), "Arial") << "the objects share the control's one font";
  VariantClear(&v);
  other->Release();
  VariantClear(&font);
  // The font object outlives the control without reaching it.
  ASSERT_EQ(invoke(c_, DISPID_FONT, DISPATCH_PROPERTYGET, nullptr, &font), S_OK);
  c_->Release();
  // Tells TearDown that the control has already been released.
  c_ = nullptr;
  // The put still succeeds on the orphaned object, which must no longer call back into the
  // control.
  EXPECT_EQ(invoke(font.pdispVal, DISPID_FONT_BOLD, DISPATCH_PROPERTYPUT, &bold, nullptr), S_OK);
  VariantClear(&font);
}

TEST_F(Stock, BackColorIsKeptAndHwndIsReadOnly) {
  VARIANT colour;
  VariantInit(&colour);
  colour.vt = VT_I4;
  colour.lVal = 0x00123456;
  ASSERT_EQ(invoke(c_, DISPID_BACKCOLOR, DISPATCH_PROPERTYPUT, &colour, nullptr), S_OK);
  VARIANT v;
  ASSERT_EQ(invoke(c_, DISPID_BACKCOLOR, DISPATCH_PROPERTYGET, nullptr, &v), S_OK);
  EXPECT_EQ(v.ulVal, 0x00123456u);
  EXPECT_TRUE(dirty());
  // The high bit marks a system colour whose index is in the low byte: 5 is COLOR_WINDOW.
  EXPECT_EQ(COleControl::TranslateColor(0x80000005), GetSysColor(COLOR_WINDOW));
  // Here the high bit is clear, so the value is a plain colour, and its top byte, 0x01, is
  // dropped.
  EXPECT_EQ(COleControl::TranslateColor(0x01123456), 0x00123456u);
  // The window handle has no put, so the member counts as not found for this kind of call.
  EXPECT_EQ(invoke(c_, DISPID_HWND, DISPATCH_PROPERTYPUT, &colour, nullptr), DISP_E_MEMBERNOTFOUND);
}

TEST_F(Stock, APutByReferenceIsServedByThePropertysPut) {
  VARIANT colour;
  VariantInit(&colour);
  colour.vt = VT_I4;
  colour.lVal = 0x00654321;
  // The colour is a plain number, not an object, yet the by-reference form must set it just as an
  // ordinary put does.
  ASSERT_EQ(invoke(c_, DISPID_BACKCOLOR, DISPATCH_PROPERTYPUTREF, &colour, nullptr), S_OK);
  VARIANT v;
  ASSERT_EQ(invoke(c_, DISPID_BACKCOLOR, DISPATCH_PROPERTYGET, nullptr, &v), S_OK);
  EXPECT_EQ(v.ulVal, 0x00654321u);
  EXPECT_EQ(invoke(c_, DISPID_HWND, DISPATCH_PROPERTYPUTREF, &colour, nullptr), DISP_E_MEMBERNOTFOUND)
      << "a property without a put stays without one";
}

// The standard font object made by its class, kept in a property bag by its
// attributes and made again from them; a bag's bad values keep the font's.
TEST(FontObject, IsMadeByItsClassAndKeptInABagByItsAttributes) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  // Each call makes an independent font and hands its one reference to the caller; null means that
  // creation failed.
  const auto make = [] {
    IPersistPropertyBag* font = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_StdFont, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistPropertyBag,
                               reinterpret_cast<void**>(&font)),
              S_OK);
    return font;
  };
  IPersistPropertyBag* first = make();
  ASSERT_NE(first, nullptr);
  CLSID clsid{};
  ASSERT_EQ(first->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_StdFont);
  IDispatch* d = nullptr;
  ASSERT_EQ(first->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d)), S_OK);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = zwin::com::bstr_from_ansi("Arial");
  ASSERT_EQ(invoke(d, DISPID_FONT_NAME, DISPATCH_PROPERTYPUT, &v, nullptr), S_OK);
  // Clearing frees the name and empties the VARIANT, so it can be reused for the boolean below.
  VariantClear(&v);
  v.vt = VT_BOOL;
  v.boolVal = VARIANT_TRUE;
  ASSERT_EQ(invoke(d, DISPID_FONT_ITAL, DISPATCH_PROPERTYPUT, &v, nullptr), S_OK);
  d->Release();

  OrderedBag saved;
  ASSERT_EQ(first->Save(&saved, TRUE, TRUE), S_OK);
  // The order in which the font writes its attributes is checked along with the names.
  EXPECT_EQ(saved.names(), (std::vector<std::string>{"Name", "Size", "Charset", "Weight", "Underline", "Italic",
                                                      "Strikethrough"}));
  first->Release();

  // A size out of range keeps what the font had.
  for (auto& [name, value] : saved.items) {
    // The loop binds by reference, so this changes the bag's own item, which the second font then
    // loads.
    if (name == u"Size") value.fltVal = -3.0f;
  }
  IPersistPropertyBag* second = make();
  ASSERT_NE(second, nullptr);
  // The load as a whole succeeds despite the bad size; only that attribute is passed over.
  ASSERT_EQ(second->Load(&saved, nullptr), S_OK);
  ASSERT_EQ(second->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d)), S_OK);
  VARIANT got;
  ASSERT_EQ(invoke(d, DISPID_FONT_NAME, DISPATCH_PROPERTYGET, nullptr, &got), S_OK);
  EXPECT_EQ(zwin::com::ansi_from_bstr(got.bstrVal), "Arial");
  VariantClear(&got);
  ASSERT_EQ(invoke(d, DISPID_FONT_ITAL, DISPATCH_PROPERTYGET, nullptr, &got), S_OK);
  EXPECT_NE(got.boolVal, 0);
  ASSERT_EQ(invoke(d, DISPID_FONT_SIZE, DISPATCH_PROPERTYGET, nullptr, &got), S_OK);
  // 8.25 is the size a new font starts with, so neither the bag's -3 nor a zero was taken over.
  EXPECT_FLOAT_EQ(got.fltVal, 8.25f);
  d->Release();
  EXPECT_EQ(second->Load(nullptr, nullptr), E_POINTER);
  second->Release();
  CoUninitialize();
}

TEST(FrameworkErrors, NotSupportedRaisesTheControlErrorsWithTheirTexts) {
  struct Case {
    // Both functions can be called through a plain pointer, without a control, because they only
    // raise.
    void (*raise)();
    DWORD scode;
    const char* text;
  };
  const Case cases[] = {{&COleControl::SetNotSupported, 0x800A017F, "Property is read-only"},
                        {&COleControl::GetNotSupported, 0x800A018A, "Property is write-only"}};
  for (const Case& c : cases) {
    try {
      c.raise();
      // Reached only if the call returned without raising, which would otherwise pass unnoticed.
      ADD_FAILURE() << "nothing raised";
    } catch (const COleDispatchException& e) {
      EXPECT_EQ(static_cast<DWORD>(e.m_scError), c.scode);
      EXPECT_EQ(e.m_strDescription, c.text);
      // The low word of the scode: 0x017F is 383 and 0x018A is 394.
      EXPECT_EQ(e.id, static_cast<WORD>(c.scode & 0xFFFF)) << "the number the host receives";
    }
  }
}

}  // namespace
