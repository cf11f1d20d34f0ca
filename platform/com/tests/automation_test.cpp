/*
 * Checks the Automation string and variant calls against fixed expected results: allocating BSTRs,
 * converting text to and from Windows-1252, and converting, copying and clearing VARIANTs. Small
 * builders wrap one value in a VARIANT, a table pairs such sources with a target type and an
 * expected outcome, and one loop runs the table and compares results as text. A VARIANT that holds
 * a string or an object owns it until it is cleared, and an in-place conversion has to free what
 * it replaces. A reference-counting object on the stack turns the AddRef and Release calls into
 * numbers the tests can compare.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "windows.h"

namespace {

using zwin::com::ansi_from_bstr;
using zwin::com::bstr_from_ansi;

TEST(Bstr, LengthsAllocationAndReallocation) {
  BSTR s = SysAllocString(u"abc");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SysStringLen(s), 3u);
  // The byte length leaves out the terminator: 3 UTF-16 units of 2 bytes give 6.
  EXPECT_EQ(SysStringByteLen(s), 6u);
  EXPECT_EQ(s[3], u'\0');
  // The source lies inside the string being replaced, so the call must copy the text before it
  // frees the old block.
  ASSERT_TRUE(SysReAllocString(&s, s + 1));  // from its own text
  EXPECT_EQ(std::u16string(s), u"bc");
  ASSERT_TRUE(SysReAllocStringLen(&s, u"xy\0z", 4));
  EXPECT_EQ(SysStringLen(s), 4u);  // an embedded NUL is kept
  SysFreeString(s);
  // A null BSTR counts as an empty string: its length is 0 and freeing it does nothing.
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
  // With no source text, the length alone sizes the string. The contents are unspecified, so just
  // the length is compared.
  BSTR blank = SysAllocStringLen(nullptr, 5);
  EXPECT_EQ(SysStringLen(blank), 5u);
  SysFreeString(blank);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
}

TEST(Bstr, Windows1252RoundTripsEveryByte) {
  std::string all;
  // Zero is left out, so byte c sits at index c - 1, which is why the lookups below subtract 1.
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  BSTR wide = bstr_from_ansi(all);
  ASSERT_EQ(SysStringLen(wide), all.size());
  EXPECT_EQ(wide[0xB3 - 1], u'\u00B3');  // superscript three, as attribute names carry it
  // Bytes 0x80 to 0x9F are where Windows-1252 departs from Latin-1, so these three catch a
  // conversion that merely widens the byte.
  EXPECT_EQ(wide[0x80 - 1], u'\u20AC');
  EXPECT_EQ(wide[0x99 - 1], u'\u2122');
  EXPECT_EQ(wide[0x9F - 1], u'\u0178');
  // The way back must also restore bytes to which Windows-1252 assigns no character, such as 0x81.
  EXPECT_EQ(ansi_from_bstr(wide), all);
  SysFreeString(wide);
  BSTR foreign = SysAllocString(u"a\u4E2Db");
  // A character outside the code page turns into one question mark, and its neighbours stay.
  EXPECT_EQ(ansi_from_bstr(foreign), "a?b");
  SysFreeString(foreign);
  char buffer[8];
  BOOL used = FALSE;
  // A length of -1 means the source ends at its NUL, and that NUL is converted and counted: two
  // characters and the terminator make 3.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u20AC\u00B3", -1, buffer, sizeof buffer, nullptr, &used), 3);
  EXPECT_EQ(std::string(buffer), "\x80\xB3");
  EXPECT_FALSE(used);
  // Six characters and the terminator need 7 bytes. With room for 3 the call returns 0 and leaves
  // the reason in GetLastError.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abcdef", -1, buffer, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// Sets the type tag and no value, so the caller must fill the union member that belongs to vt
// before the variant is used.
VARIANT make(VARTYPE vt) {
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  return v;
}
VARIANT i4(LONG x) { VARIANT v = make(VT_I4); v.lVal = x; return v; }
VARIANT i2(SHORT x) { VARIANT v = make(VT_I2); v.iVal = x; return v; }
VARIANT ui1(BYTE x) { VARIANT v = make(VT_UI1); v.bVal = x; return v; }
VARIANT r8(double x) { VARIANT v = make(VT_R8); v.dblVal = x; return v; }
VARIANT r4(float x) { VARIANT v = make(VT_R4); v.fltVal = x; return v; }
// VARIANT_TRUE is -1, not 1, which is why the table expects -1 when true becomes a number.
VARIANT boolean(bool x) { VARIANT v = make(VT_BOOL); v.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE; return v; }
// The variant owns the new BSTR, so whoever receives it must call VariantClear.
VARIANT text(const char* x) { VARIANT v = make(VT_BSTR); v.bstrVal = bstr_from_ansi(x); return v; }
VARIANT uint_(UINT x) { VARIANT v = make(VT_UINT); v.uintVal = x; return v; }

// The converted value as text, for comparing a whole table.
std::string show(const VARIANT& v) {
  // The prefix names the type, so a right number under a wrong tag still fails the comparison.
  // Floating values print with six decimals, as std::to_string does: 3 as R4 gives "r4:3.000000".
  switch (v.vt) {
    case VT_EMPTY: return "empty";
    case VT_I1: return "i1:" + std::to_string(v.cVal);
    case VT_UI1: return "ui1:" + std::to_string(v.bVal);
    case VT_I2: return "i2:" + std::to_string(v.iVal);
    case VT_UI2: return "ui2:" + std::to_string(v.uiVal);
    case VT_I4: return "i4:" + std::to_string(v.lVal);
    case VT_UI4: return "ui4:" + std::to_string(v.ulVal);
    case VT_INT: return "int:" + std::to_string(v.intVal);
    case VT_UINT: return "uint:" + std::to_string(v.uintVal);
    case VT_BOOL: return "bool:" + std::to_string(v.boolVal);
    case VT_R4: return "r4:" + std::to_string(v.fltVal);
    case VT_R8: return "r8:" + std::to_string(v.dblVal);
    case VT_DATE: return "date:" + std::to_string(v.date);
    case VT_BSTR: return "bstr:" + ansi_from_bstr(v.bstrVal);
    default: return "vt" + std::to_string(v.vt);
  }
}

struct Case {
  const char* what;
  // A function rather than a value, so that strings are allocated while the test runs and can be
  // freed after each row.
  VARIANT (*source)();
  VARTYPE to;
  USHORT flags;
  HRESULT hr;
  const char* expected;  // show() of the result when hr is S_OK
};

// Halves round to the even neighbour and the range is checked on the rounded value: 2.5 gives 2,
// 3.5 gives 4, and 255.6 becomes 256, too big for UI1. An I4 of -1 overflows UI4, yet a true BOOL
// becomes 4294967295 as UINT. A DATE counts days with the time as fraction, so 36526.75 is 6 PM on
// 1 January 2000. The by-reference rows point at static variables because the pointer must outlive
// the lambda.
const Case kCases[] = {
    {"I4 to I2", [] { return i4(1234); }, VT_I2, 0, S_OK, "i2:1234"},
    {"I4 to I2 overflow", [] { return i4(40000); }, VT_I2, 0, DISP_E_OVERFLOW, ""},
    {"I4 negative to UI4", [] { return i4(-1); }, VT_UI4, 0, DISP_E_OVERFLOW, ""},
    {"I4 to UINT", [] { return i4(7); }, VT_UINT, 0, S_OK, "uint:7"},
    {"UINT to I4 overflow", [] { return uint_(0x80000000u); }, VT_I4, 0, DISP_E_OVERFLOW, ""},
    {"I2 to I4 keeps sign", [] { return i2(-5); }, VT_I4, 0, S_OK, "i4:-5"},
    {"UI1 to I1 overflow", [] { return ui1(200); }, VT_I1, 0, DISP_E_OVERFLOW, ""},
    {"UI1 to UI2", [] { return ui1(200); }, VT_UI2, 0, S_OK, "ui2:200"},
    {"I4 to INT", [] { return i4(-9); }, VT_INT, 0, S_OK, "int:-9"},
    {"R8 2.5 to I4 rounds to even", [] { return r8(2.5); }, VT_I4, 0, S_OK, "i4:2"},
    {"R8 3.5 to I4 rounds to even", [] { return r8(3.5); }, VT_I4, 0, S_OK, "i4:4"},
    {"R8 -2.5 to I2", [] { return r8(-2.5); }, VT_I2, 0, S_OK, "i2:-2"},
    {"R8 to UI1 overflow", [] { return r8(255.6); }, VT_UI1, 0, DISP_E_OVERFLOW, ""},
    {"R4 to I4", [] { return r4(7.75f); }, VT_I4, 0, S_OK, "i4:8"},
    {"I4 to R4", [] { return i4(3); }, VT_R4, 0, S_OK, "r4:3.000000"},
    {"R8 to R4 overflow", [] { return r8(1e300); }, VT_R4, 0, DISP_E_OVERFLOW, ""},
    {"I4 to R8", [] { return i4(-3); }, VT_R8, 0, S_OK, "r8:-3.000000"},
    {"R8 to DATE", [] { return r8(36526.5); }, VT_DATE, 0, S_OK, "date:36526.500000"},
    {"BOOL true to I4", [] { return boolean(true); }, VT_I4, 0, S_OK, "i4:-1"},
    {"BOOL true to UINT", [] { return boolean(true); }, VT_UINT, 0, S_OK, "uint:4294967295"},
    {"I4 to BOOL", [] { return i4(5); }, VT_BOOL, 0, S_OK, "bool:-1"},
    {"R8 zero to BOOL", [] { return r8(0.0); }, VT_BOOL, 0, S_OK, "bool:0"},
    {"BOOL to BSTR", [] { return boolean(true); }, VT_BSTR, 0, S_OK, "bstr:-1"},
    {"BOOL to BSTR alpha", [] { return boolean(false); }, VT_BSTR, VARIANT_ALPHABOOL, S_OK, "bstr:False"},
    {"BSTR to UINT", [] { return text("8"); }, VT_UINT, 0, S_OK, "uint:8"},
    {"BSTR not a number to UINT", [] { return text("eight"); }, VT_UINT, 0, DISP_E_TYPEMISMATCH, ""},
    {"BSTR empty to I4", [] { return text(""); }, VT_I4, 0, DISP_E_TYPEMISMATCH, ""},
    {"BSTR hex is no number", [] { return text("0x10"); }, VT_I4, 0, DISP_E_TYPEMISMATCH, ""},
    {"BSTR blanks and fraction to I2", [] { return text(" 12.5 "); }, VT_I2, 0, S_OK, "i2:12"},
    {"BSTR to I2 overflow", [] { return text("70000"); }, VT_I2, 0, DISP_E_OVERFLOW, ""},
    {"BSTR to R4", [] { return text("8.5"); }, VT_R4, 0, S_OK, "r4:8.500000"},
    {"BSTR True to BOOL", [] { return text("True"); }, VT_BOOL, 0, S_OK, "bool:-1"},
    {"BSTR false to BOOL", [] { return text("false"); }, VT_BOOL, 0, S_OK, "bool:0"},
    {"BSTR number to BOOL", [] { return text("0"); }, VT_BOOL, 0, S_OK, "bool:0"},
    {"I4 to BSTR", [] { return i4(-42); }, VT_BSTR, 0, S_OK, "bstr:-42"},
    {"R8 to BSTR", [] { return r8(0.1); }, VT_BSTR, 0, S_OK, "bstr:0.1"},
    {"R4 to BSTR", [] { return r4(8.2677f); }, VT_BSTR, 0, S_OK, "bstr:8.2677"},
    {"DATE to BSTR", [] { VARIANT v = make(VT_DATE); v.date = 36526.75; return v; }, VT_BSTR, 0, S_OK,
     "bstr:1/1/2000 6:00:00 PM"},
    {"EMPTY to I4", [] { return make(VT_EMPTY); }, VT_I4, 0, S_OK, "i4:0"},
    {"EMPTY to BSTR", [] { return make(VT_EMPTY); }, VT_BSTR, 0, S_OK, "bstr:"},
    {"NULL to I4", [] { return make(VT_NULL); }, VT_I4, 0, DISP_E_TYPEMISMATCH, ""},
    {"I4 to EMPTY", [] { return i4(1); }, VT_EMPTY, 0, S_OK, "empty"},
    {"I4 to DISPATCH", [] { return i4(1); }, VT_DISPATCH, 0, DISP_E_TYPEMISMATCH, ""},
    {"array type refused", [] { return i4(1); }, VT_I4 | VT_ARRAY, 0, DISP_E_BADVARTYPE, ""},
    {"BYREF I4 to BSTR", [] { static LONG x = 99; VARIANT v = make(VT_I4 | VT_BYREF); v.plVal = &x; return v; },
     VT_BSTR, 0, S_OK, "bstr:99"},
    {"BYREF VARIANT to I2", [] { static VARIANT inner = i4(12); VARIANT v = make(VT_VARIANT | VT_BYREF); v.pvarVal = &inner; return v; },
     VT_I2, 0, S_OK, "i2:12"},
};

TEST(VariantChangeType, ConvertsEveryTypeTheSystemUses) {
  for (const Case& c : kCases) {
    VARIANT src = c.source(), dest;
    // The target must hold a valid tag before the call, since a conversion clears what was there;
    // VT_EMPTY also lets the failure branch show that nothing was written.
    VariantInit(&dest);
    const HRESULT hr = VariantChangeType(&dest, &src, c.flags, c.to);
    EXPECT_EQ(hr, c.hr) << c.what;
    if (hr == S_OK) {
      EXPECT_EQ(show(dest), c.expected) << c.what;
    } else {
      EXPECT_EQ(dest.vt, VT_EMPTY) << c.what << ": a failed conversion leaves the target as it was";
    }
    VariantClear(&dest);
    // By-reference sources point at the lambdas' static variables and own nothing, so there is
    // nothing to free.
    if ((src.vt & VT_BYREF) == 0) VariantClear(&src);
  }
}

TEST(VariantChangeType, InPlaceFreesTheOldValue) {
  VARIANT v = text("123");
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);  // the sanitizer sees a leak or a double free
  EXPECT_EQ(show(v), "i4:123");
  VARIANT keep = text("abc");
  // The conversion must succeed before the old value is dropped: "abc" is no number, so the
  // variant keeps its string and still has to be cleared.
  EXPECT_EQ(VariantChangeType(&keep, &keep, 0, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(show(keep), "bstr:abc");
  VariantClear(&keep);
}

// An object whose default property is 7, and which counts its references.
struct ValueObject : IDispatch {
  // Starts at 1 for the test's own hold on the object. Release just counts down and deletes
  // nothing, because the object lives on the stack.
  ULONG refs = 1;
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IDispatch) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
    // The get flag is tested as a bit, so a caller may combine it with others.
    if (id != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
    result->vt = VT_I4;
    result->lVal = 7;
    return S_OK;
  }
};

TEST(Variant, CopyClearAndObjectsThroughTheirValue) {
  ValueObject object;
  VARIANT v = make(VT_DISPATCH);
  v.pdispVal = &object;
  object.AddRef();
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
  // One reference for the test, one for v and one for the copy.
  EXPECT_EQ(object.refs, 3u);
  VARIANT number;
  VariantInit(&number);
  // The object is read through its default property, which yields the I4 7, and that is then
  // converted to "7".
  EXPECT_EQ(VariantChangeType(&number, &v, 0, VT_BSTR), S_OK);
  EXPECT_EQ(show(number), "bstr:7");
  // VARIANT_NOVALUEPROP forbids reading the default property, so an object has no route to a
  // number.
  EXPECT_EQ(VariantChangeType(&number, &v, VARIANT_NOVALUEPROP, VT_I4), DISP_E_TYPEMISMATCH);
  VARIANT unk;
  VariantInit(&unk);
  EXPECT_EQ(VariantChangeType(&unk, &v, 0, VT_UNKNOWN), S_OK);
  // Converting to VT_UNKNOWN hands out the object itself, with a fourth reference that unk must
  // give back.
  EXPECT_EQ(object.refs, 4u);
  VariantClear(&unk);
  VariantClear(&number);
  VariantClear(&copy);
  VariantClear(&v);
  // Clearing unk, copy and v takes 4 down to the test's own 1.
  EXPECT_EQ(object.refs, 1u);

  VARIANT s = text("x\xB3");
  VARIANT s2;
  VariantInit(&s2);
  ASSERT_EQ(VariantCopy(&s2, &s), S_OK);
  // Strings are copied deeply: the pointers differ, so both variants can be cleared without
  // freeing one block twice.
  EXPECT_NE(s2.bstrVal, s.bstrVal);
  EXPECT_EQ(show(s2), "bstr:x\xB3");
  VariantClear(&s);
  VariantClear(&s2);
  VARIANT bad = make(0x7FF);
  // An unknown tag is reported as an error instead of being treated as empty.
  EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
}

}  // namespace
