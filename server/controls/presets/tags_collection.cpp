// The tags collection.

#include "tags_collection.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "late_bound.h"
#include "win/com/automation.h"
#include "win/com/typeinfo.h"

namespace zsettings {
namespace {

using zwin::com::AutomationError;
using zwin::com::Invocation;

// Implements a small automation collection: an ordered vector of values, each with an optional
// key, reached through IDispatch. The member table at the end names the functions that
// Dispatchable calls for each id; those functions turn an index or key into a position with find
// and report failures by throwing AutomationError. An entry has no destructor, so its VARIANT is
// owned by the vector by convention and must be cleared by hand wherever an entry goes away.
struct Entry {
  std::string key;
  VARIANT value{};
};

class Tags final : public zwin::com::Dispatchable<Tags, IDispatch> {
 public:
  Tags();
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  std::vector<Entry> entries;

  // Returns a position counted from 0 for an index counted from 1 or for a key. A string is taken
  // as a key even when it holds digits, so "2" does not mean the second entry. Other types are
  // converted to a LONG, and with three entries 0 and 4 both raise error 5.
  size_t find(const VARIANT& index) const {
    const VARIANT* v = (index.vt == (VT_VARIANT | VT_BYREF)) ? index.pvarVal : &index;
    if (v->vt == VT_BSTR) {
      const std::string key = zwin::com::ansi_from_bstr(v->bstrVal);
      for (size_t i = 0; i < entries.size(); ++i)
        if (!key.empty() && entries[i].key == key) return i;
    } else {
      VARIANT n;
      VariantInit(&n);
      if (SUCCEEDED(VariantChangeType(&n, v, 0, VT_I4)) && n.lVal >= 1 && static_cast<size_t>(n.lVal) <= entries.size())
        return static_cast<size_t>(n.lVal) - 1;
    }
    throw AutomationError{5, "Invalid procedure call or argument", ""};
  }

 private:
  // Private, so the object can only be destroyed through Release.
  ~Tags() {
    for (Entry& e : entries) VariantClear(&e.value);
  }
  // Starts at 1: the creator holds the first reference and must release it.
  std::atomic<ULONG> refs_{1};
};

Tags& self(void* o) { return *static_cast<Tags*>(o); }

void tags_add(void* o, Invocation& c) {
  Entry entry;
  const VARIANT& key = c.arg(1);
  if (c.present(1) && key.vt == VT_BSTR) entry.key = zwin::com::ansi_from_bstr(key.bstrVal);
  // Entries without a key may repeat. The test comes before the value is copied, so a refused key
  // leaves nothing to free.
  for (const Entry& e : self(o).entries)
    if (!entry.key.empty() && e.key == entry.key)
      throw AutomationError{457, "This key is already associated with an element of this collection", ""};
  VariantCopyInd(&entry.value, &c.arg(0));
  // Copies the VARIANT bit by bit, which hands its ownership to the vector; the local entry must
  // not be cleared as well.
  self(o).entries.push_back(entry);
}
// The caller gets a copy of its own, which stays valid after the entry is removed.
void tags_item(void* o, Invocation& c) { VariantCopy(&c.result(), &self(o).entries[self(o).find(c.arg(0))].value); }
void tags_count(void* o, Invocation& c) {
  c.result().vt = VT_I4;
  c.result().lVal = static_cast<LONG>(self(o).entries.size());
}
void tags_remove(void* o, Invocation& c) {
  Tags& t = self(o);
  const size_t i = t.find(c.arg(0));
  // Must precede the erase, which would drop the value without freeing it. Later entries move down
  // by one: after removing 1, the old 2 answers to 1.
  VariantClear(&t.entries[i].value);
  t.entries.erase(t.entries.begin() + static_cast<std::ptrdiff_t>(i));
}

constexpr zwin::com::ParamInfo kAddArgs[] = {{"Item", VT_VARIANT}, {"Key", VT_VARIANT, true}};
constexpr zwin::com::ParamInfo kIndex[] = {{"Index", VT_VARIANT}};
// Item appears twice under id 0, as a method and as a property get, so a caller may use either
// form.
constexpr zwin::com::MemberInfo kMembers[] = {
    {0, "Item", DISPATCH_METHOD, VT_VARIANT, kIndex, tags_item},
    {0, "Item", DISPATCH_PROPERTYGET, VT_VARIANT, kIndex, tags_item},
    {1, "Add", DISPATCH_METHOD, VT_EMPTY, kAddArgs, tags_add},
    {2, "Count", DISPATCH_PROPERTYGET, VT_I4, {}, tags_count},
    {3, "Remove", DISPATCH_METHOD, VT_EMPTY, kIndex, tags_remove},
};
constexpr IID kTagsId = {0x3E51A7C0, 0x2D44, 0x4F0B, {0x9E, 0x13, 0x66, 0x02, 0x5B, 0x71, 0x30, 0x01}};
const zwin::com::TypeDescription kTagsType = {TKIND_DISPATCH, kTagsId, "Collection", "Tags of the presets", 0, kMembers};
const zwin::com::TypeDescription* const kTypes[] = {&kTagsType};
const zwin::com::LibraryDescription kTagsLibrary = {kTagsId, "ZSettingsTags", "Tags of the presets", 1, 0, kTypes};

Tags::Tags() : Dispatchable(kTagsLibrary, kTagsType) {}

}  // namespace

IDispatch* new_tags_collection() { return new Tags(); }

}  // namespace zsettings
