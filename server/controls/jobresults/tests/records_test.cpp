// The page records and their collection through their dispatch interfaces,
// as the control's host reaches them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_calls.h"
#include "windows.h"


// The enumerator's interface as a client sees it. Declared outside any
// unnamed scope: an interface the compiler can see has no implementation in
// this file would otherwise have its calls bound to the pure function.
namespace jobresults_test {
// Next has to stay the first member declared after IUnknown, because a call goes by position in
// the method table and Next follows the three IUnknown methods there. The later methods of
// IEnumVARIANT are left out since the test calls none of them.
struct EnumVariant : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Next(ULONG, VARIANT*, ULONG*) = 0;
};
}  // namespace jobresults_test

namespace {

using zctltest::Answer;
using zctltest::invoke;
using zctltest::long_value;
using zctltest::text_value;

// Each test gets a fresh collection straight from the library's export, without a form or a scan
// control. The record methods are then reached by name through IDispatch.
class Records : public testing::Test {
 protected:
  void SetUp() override {
    library_ = LoadLibraryA(ZV_JOBRESULTS);
    ASSERT_NE(library_, 0u);
    auto make = reinterpret_cast<IDispatch* (*)()>(
        reinterpret_cast<void*>(GetProcAddress(library_, "ZJobResultColNewResults")));
    ASSERT_NE(make, nullptr);
    results_ = make();
  }
  // The collection goes before the library, since its Release runs code inside that library. The
  // null check covers a SetUp that stopped at a failed assertion, after which TearDown still runs.
  void TearDown() override {
    if (results_ != nullptr) results_->Release();
    FreeLibrary(library_);
  }
  // Add: the new record (a new reference), or null with the error number in
  // *error.
  IDispatch* add(const char* key, const char* collection_key, LONG* error = nullptr) {
    Answer a;
    std::vector<VARIANT> args = {text_value(key)};
    // A null collection_key leaves the argument out of the call altogether, while "" sends an
    // empty string.
    if (collection_key != nullptr) args.push_back(text_value(collection_key));
    invoke(a, results_, u"Add", DISPATCH_METHOD, std::move(args));
    if (error != nullptr) *error = a.number();
    if (a.result.vt != VT_DISPATCH) return nullptr;
    IDispatch* d = a.result.pdispVal;
    // The caller gets a reference of its own beside the one in the answer, so each record returned
    // here needs one Release.
    d->AddRef();
    return d;
  }
  LONG count() {
    Answer a;
    invoke(a, results_, u"Count", DISPATCH_PROPERTYGET);
    return a.result.lVal;
  }
  // The Key of the element at a position or key; "error N" when refused.
  std::string key_at(VARIANT index) {
    Answer item;
    invoke(item, results_, u"Item", DISPATCH_PROPERTYGET, {index});
    // A refused Item has no object to ask for its Key, so this returns first. Error 9 becomes
    // "error 9", which lets one string comparison cover both outcomes.
    if (item.hr == DISP_E_EXCEPTION) return "error " + std::to_string(item.number());
    Answer key;
    invoke(key, item.result.pdispVal, u"Key", DISPATCH_PROPERTYGET);
    return key.str();
  }
  LONG debug_id(IDispatch* record) {
    Answer a;
    invoke(a, record, u"ClassDebugID", DISPATCH_PROPERTYGET);
    EXPECT_EQ(a.result.vt, VT_I4);
    return a.result.lVal;
  }

  HMODULE library_ = 0;
  IDispatch* results_ = nullptr;
};

// Only the difference between the two numbers is checked, so the test does not depend on where the
// count starts. Both records are added with an empty collection key, which does not count as a
// duplicate.
TEST_F(Records, SerialNumbersCountUp) {
  IDispatch* first = add("1", "");
  IDispatch* second = add("2", "");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(debug_id(second), debug_id(first) + 1);
  first->Release();
  second->Release();
}

// Every property reads back what was written; a new record holds empties
// and zeros, hDIB always 0.
TEST_F(Records, PropertiesKeepTheirValues) {
  IDispatch* record = add("7", "");
  ASSERT_NE(record, nullptr);
  struct Row {
    const char16_t* name;
    VARIANT value;
    LONG back;  // the number read back
  } rows[] = {
      {u"ImageIndex", zctltest::short_value(3), 3},   {u"FileCompression", long_value(8), 8},
      {u"ImageWidth", long_value(2550), 2550},        {u"ImageHeight", long_value(3300), 3300},
      {u"ImageHorzDpi", zctltest::short_value(300), 300}, {u"ImageVertDpi", zctltest::short_value(150), 150},
      {u"DibMapHandle", long_value(0x1234), 0x1234},  {u"DibMapDIBSize", long_value(1056), 1056},
  };
  for (Row& row : rows) {
    // The trace shows the length of the UTF-16 name, not its text: 10 for ImageIndex, but also 10
    // for ImageWidth.
    SCOPED_TRACE(std::u16string(row.name).size());
    Answer before;
    invoke(before, record, row.name, DISPATCH_PROPERTYGET);
    // A VT_I2 result fills only the low 16 bits of the union, so the mask keeps the upper half out
    // of the comparison.
    EXPECT_EQ(before.result.lVal & 0xFFFF, 0);
    Answer put;
    invoke(put, record, row.name, DISPATCH_PROPERTYPUT, {row.value});
    EXPECT_EQ(put.hr, S_OK);
    Answer after;
    invoke(after, record, row.name, DISPATCH_PROPERTYGET);
    EXPECT_EQ(after.result.vt == VT_I2 ? after.result.iVal : after.result.lVal, row.back);
  }
  Answer name;
  invoke(name, record, u"FileName", DISPATCH_PROPERTYPUT, {text_value("")});
  VARIANT nine{};
  nine.vt = VT_BSTR;
  // The explicit length of 9 takes in the eight letters and the NUL after them. A BSTR carries its
  // own length, so the NUL can survive the round trip.
  nine.bstrVal = zwin::com::bstr_from_ansi(std::string("ZIVRAXXX\0", 9));
  Answer put_name;
  invoke(put_name, record, u"FileName", DISPATCH_PROPERTYPUT, {nine});
  Answer got_name;
  invoke(got_name, record, u"FileName", DISPATCH_PROPERTYGET);
  EXPECT_EQ(got_name.str(), std::string("ZIVRAXXX\0", 9)) << "the NUL is kept";
  Answer hdib;
  invoke(hdib, record, u"hDIB", DISPATCH_PROPERTYGET);
  EXPECT_EQ(hdib.result.lVal, 0);
  Answer put_hdib;
  invoke(put_hdib, record, u"hDIB", DISPATCH_PROPERTYPUT, {long_value(5)});
  EXPECT_NE(put_hdib.hr, S_OK) << "read only";
  record->Release();
}

TEST_F(Records, KeysPositionsAndRemoval) {
  for (const char* key : {"1", "2", "3"}) {
    // The second record gets an empty collection key, the others "k1" and "k3". The temporary
    // string lives until the whole statement ends, so its c_str is still valid inside add.
    IDispatch* r = add(key, key[0] == '2' ? "" : (std::string("k") + key).c_str());
    ASSERT_NE(r, nullptr);
    r->Release();
  }
  EXPECT_EQ(count(), 3);
  EXPECT_EQ(key_at(text_value("K3")), "3") << "keys without regard to case";
  EXPECT_EQ(key_at(text_value("")), "error 9") << "the second has no key";
  LONG error = 0;
  // "k1" belongs to the first record. The refusal gives no object, so there is nothing to release.
  EXPECT_EQ(add("4", "k1", &error), nullptr);
  EXPECT_EQ(error, 457);
  EXPECT_EQ(count(), 3) << "a duplicate key adds nothing";

  Answer removed;
  invoke(removed, results_, u"Remove", DISPATCH_METHOD, {long_value(1)});
  EXPECT_EQ(removed.hr, S_OK);
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(key_at(long_value(1)), "2") << "the second moved up";
  EXPECT_EQ(key_at(text_value("k1")), "error 9");
  // Two records are left, so positions 1 and 2 are valid and 0 and 3 lie just outside. An empty
  // VARIANT is neither a position nor a key and gives 13 instead of 9.
  struct Refused {
    VARIANT index;
    LONG error;
  } refused[] = {{long_value(0), 9}, {long_value(3), 9}, {text_value("nope"), 9}, {VARIANT{}, 13}};
  for (Refused& r : refused) {
    Answer a;
    invoke(a, results_, u"Remove", DISPATCH_METHOD, {r.index});
    EXPECT_EQ(a.number(), r.error);
  }
  EXPECT_EQ(count(), 2);
}

// NewEnum (-4) walks the elements in position order.
TEST_F(Records, EnumeratorWalksInOrder) {
  // The test drops its own reference at once; the collection's reference keeps each record alive
  // for the walk.
  for (const char* key : {"a", "b", "c"}) add(key, "")->Release();
  DISPPARAMS none{};
  VARIANT got;
  VariantInit(&got);
  ASSERT_EQ(results_->Invoke(DISPID_NEWENUM, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &got, nullptr, nullptr), S_OK);
  ASSERT_EQ(got.vt, VT_UNKNOWN);
  const IID enum_variant = {0x00020404, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  jobresults_test::EnumVariant* walk = nullptr;
  ASSERT_EQ(got.punkVal->QueryInterface(enum_variant, reinterpret_cast<void**>(&walk)), S_OK);
  std::string keys;
  VARIANT item;
  ULONG fetched = 0;
  // Next returns something other than S_OK once no element is left, which ends the loop. Each item
  // fetched holds a reference that VariantClear gives back before the variable is filled again.
  while (walk->Next(1, &item, &fetched) == S_OK && fetched == 1) {
    Answer key;
    invoke(key, item.pdispVal, u"Key", DISPATCH_PROPERTYGET);
    keys += key.str();
    VariantClear(&item);
  }
  EXPECT_EQ(keys, "abc");
  // QueryInterface added a reference for walk, separate from the one in got, so both have to be
  // given back.
  walk->Release();
  VariantClear(&got);
}

}  // namespace
