// The ListItems collection and ListItem objects of the list view control.

#include <atomic>

#include "list_items.h"
#include "type_library.h"
#include "win/com/automation.h"

namespace comctl {
namespace {

using zwin::com::Invocation;
using zwin::com::MemberInfo;
using zwin::com::ParamInfo;

// Answered by the ListItem objects made here, so the control knows its own.
constexpr IID kItemObjectId = {0x7C0A1E30, 0x4B12, 0x4C61, {0x8D, 0x05, 0x31, 0x6A, 0x0E, 0x52, 0x77, 0x10}};

// Gives hosts automation objects over a shared ListCore: one kind for the collection, one for a
// single item. The member tables near the end tie each dispatch id to a plain function, which gets
// the object as o and its arguments and result through an Invocation. These functions convert the
// variants, call the core and fill the result; errors leave as AutomationError. The class here
// supplies reference counting and QueryInterface for both kinds, and its answer to kItemObjectId
// lets item_of get from an IDispatch back to the item data.
template <class Derived>
class RefCounted : public zwin::com::Dispatchable<Derived, IDispatch> {
 public:
  using zwin::com::Dispatchable<Derived, IDispatch>::Dispatchable;
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || (iid == kItemObjectId && Derived::kIsItem)) {
      *out = static_cast<IDispatch*>(this);
      this->AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

 protected:
  virtual ~RefCounted() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

class ItemObject final : public RefCounted<ItemObject> {
 public:
  static constexpr bool kIsItem = true;
  // The initialisers move from the parameters, which hide the members of the same names. Holding
  // item as well as core keeps the data alive after the core has dropped it from its list.
  ItemObject(std::shared_ptr<ListCore> core, std::shared_ptr<ItemData> item)
      : RefCounted(library(), list_item_type()), core(std::move(core)), item(std::move(item)) {}
  std::shared_ptr<ListCore> core;
  std::shared_ptr<ItemData> item;
};

class ItemsObject final : public RefCounted<ItemsObject> {
 public:
  static constexpr bool kIsItem = false;
  explicit ItemsObject(std::shared_ptr<ListCore> core) : RefCounted(library(), list_items_type()), core(std::move(core)) {}
  std::shared_ptr<ListCore> core;
};

// These casts are unchecked, so a function that uses item_at belongs only in kItemMembers, and one
// that uses items_at only in kItemsMembers.
ItemObject& item_at(void* o) { return *static_cast<ItemObject*>(o); }
ItemsObject& items_at(void* o) { return *static_cast<ItemsObject*>(o); }

void set_text(VARIANT& out, const std::string& text) {
  out.vt = VT_BSTR;
  out.bstrVal = zwin::com::bstr_from_ansi(text);
}

// Converts into a local variant, so the argument stays untouched; the number 5 gives "5". A value
// with no text form gives an empty string and no error, unlike short_of.
std::string text_of(const VARIANT& v) {
  VARIANT s;
  VariantInit(&s);
  std::string text;
  if (SUCCEEDED(VariantChangeType(&s, &v, 0, VT_BSTR))) text = zwin::com::ansi_from_bstr(s.bstrVal);
  VariantClear(&s);
  return text;
}

SHORT short_of(const VARIANT& v) {
  VARIANT s;
  VariantInit(&s);
  // Any failed conversion ends here, also a number out of range: 40000 does not fit 16 bits and is
  // reported as a type mismatch. A VT_I2 owns no memory, so s needs no clearing.
  if (FAILED(VariantChangeType(&s, &v, 0, VT_I2))) throw zwin::com::AutomationError{13, "Type mismatch", ""};
  return s.iVal;
}

// An optional argument can be missing in three ways: not passed, passed as the "parameter not
// found" error that automation uses for a skipped one, or an empty variant. An empty string counts
// as given.
bool given(const Invocation& c, size_t i) {
  const VARIANT& v = c.arg(i);
  return c.present(i) && !(v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND) && v.vt != VT_EMPTY;
}

// --- ListItems ----------------------------------------------------------
void items_item(void* o, Invocation& c) {
  ItemsObject& self = items_at(o);
  c.result().vt = VT_DISPATCH;
  // Each call makes a new object, so two requests for the same item give different pointers over
  // one ItemData. Compare items through item_of, not by pointer.
  c.result().pdispVal = new_list_item(self.core, self.core->find(c.arg(0)));
}
void items_count(void* o, Invocation& c) {
  c.result().vt = VT_I4;
  c.result().lVal = static_cast<LONG>(items_at(o).core->items.size());
}
void items_add(void* o, Invocation& c) {
  ItemsObject& self = items_at(o);
  const int at = given(c, 0) ? short_of(c.arg(0)) : 0;
  // All arguments are converted before add runs, so a bad icon number throws with the list
  // unchanged. A missing index becomes 0, which is the end or the sorted place.
  auto item = self.core->add(at, given(c, 1) ? text_of(c.arg(1)) : "", given(c, 2) ? text_of(c.arg(2)) : "",
                             given(c, 3) ? short_of(c.arg(3)) : 0, given(c, 4) ? short_of(c.arg(4)) : 0);
  c.result().vt = VT_DISPATCH;
  c.result().pdispVal = new_list_item(self.core, item);
}
void items_remove(void* o, Invocation& c) {
  ItemsObject& self = items_at(o);
  // find returns its own shared pointer, which keeps the item alive while remove takes it out of
  // the vector.
  self.core->remove(self.core->find(c.arg(0)));
}
void items_clear(void* o, Invocation&) { items_at(o).core->clear(); }

// --- ListItem -------------------------------------------------------------
void item_text(void* o, Invocation& c) { set_text(c.result(), item_at(o).item->text); }
void item_set_text(void* o, Invocation& c) {
  ItemObject& self = item_at(o);
  self.item->text = text_of(c.arg(0));
  // Must follow the assignment, as show reads the text from the item. It does nothing when the
  // item has no row.
  self.core->show(*self.item);
}
void item_key(void* o, Invocation& c) { set_text(c.result(), item_at(o).item->key); }
void item_set_key(void* o, Invocation& c) {
  ItemObject& self = item_at(o);
  const std::string key = text_of(c.arg(0));
  auto other = self.core->find_key(key);
  // Finding the item itself is no clash, so putting back its present key succeeds. An empty key is
  // never found and so is always accepted.
  if (other && other != self.item)
    throw zwin::com::AutomationError{kErrorKeyNotUnique, "Key is not unique in collection", ""};
  self.item->key = key;
}
// The field is a template argument, so each instance is a plain function that fits the member
// table, and Icon and SmallIcon share one body.
template <SHORT ItemData::*Field>
void item_short(void* o, Invocation& c) {
  c.result().vt = VT_I2;
  // The raw pointer is needed because shared_ptr has no ->* operator.
  c.result().iVal = item_at(o).item.get()->*Field;
}
template <SHORT ItemData::*Field>
void item_set_short(void* o, Invocation& c) {
  ItemObject& self = item_at(o);
  self.item.get()->*Field = short_of(c.arg(0));
  self.core->show(*self.item);
}
void item_tag(void* o, Invocation& c) { VariantCopy(&c.result(), &item_at(o).item->tag); }
void item_set_tag(void* o, Invocation& c) {
  VARIANT& tag = item_at(o).item->tag;
  VariantClear(&tag);
  // Follows a by-reference argument, so the tag holds the value itself and not a pointer into the
  // caller's variable.
  VariantCopyInd(&tag, &c.arg(0));
}
void item_selected(void* o, Invocation& c) {
  ItemObject& self = item_at(o);
  // The selection can change in the window without passing through the core, so the flags are
  // refreshed before one is read.
  self.core->read_back();
  c.result().vt = VT_BOOL;
  c.result().boolVal = self.item->selected ? VARIANT_TRUE : VARIANT_FALSE;
}
void item_set_selected(void* o, Invocation& c) {
  ItemObject& self = item_at(o);
  // Reads boolVal without converting, which relies on kBool declaring the argument as VT_BOOL.
  self.core->set_selected(*self.item, c.arg(0).boolVal != VARIANT_FALSE);
}
void item_ensure_visible(void* o, Invocation& c) {
  ItemObject& self = item_at(o);
  self.core->ensure_visible(*self.item);
  c.result().vt = VT_BOOL;
  c.result().boolVal = VARIANT_TRUE;
}
void item_index(void* o, Invocation& c) {
  ItemObject& self = item_at(o);
  // Without this test a removed item would report 0, as index_of gives -1 for it.
  if (self.item->removed) throw zwin::com::AutomationError{kErrorElementNotFound, "Element not found", ""};
  c.result().vt = VT_I2;
  c.result().iVal = static_cast<SHORT>(self.core->index_of(*self.item) + 1);
}

constexpr ParamInfo kIndex[] = {{"Index", VT_VARIANT}};
// The order fixes the argument numbers items_add uses, from 0 for Index to 4 for SmallIcon; a
// change here needs the same change there.
constexpr ParamInfo kAddArgs[] = {{"Index", VT_VARIANT, true},
                                  {"Key", VT_VARIANT, true},
                                  {"Text", VT_VARIANT, true},
                                  {"Icon", VT_VARIANT, true},
                                  {"SmallIcon", VT_VARIANT, true}};
constexpr ParamInfo kText[] = {{"value", VT_BSTR}};
constexpr ParamInfo kAny[] = {{"value", VT_VARIANT}};
constexpr ParamInfo kBool[] = {{"value", VT_BOOL}};

// Item stands twice under one id, as method and as property, so either way of calling it reaches
// items_item.
constexpr MemberInfo kItemsMembers[] = {
    {kItemsItem, "Item", DISPATCH_METHOD, VT_DISPATCH, kIndex, items_item},
    {kItemsItem, "Item", DISPATCH_PROPERTYGET, VT_DISPATCH, kIndex, items_item},
    {kItemsCount, "Count", DISPATCH_PROPERTYGET, VT_I4, {}, items_count},
    {kItemsAdd, "Add", DISPATCH_METHOD, VT_DISPATCH, kAddArgs, items_add},
    {kItemsRemove, "Remove", DISPATCH_METHOD, VT_EMPTY, kIndex, items_remove},
    {kItemsClear, "Clear", DISPATCH_METHOD, VT_EMPTY, {}, items_clear},
};

// A property that can be written has a get and a put entry with the same id. Index has only a get,
// so it is read-only.
constexpr MemberInfo kItemMembers[] = {
    {kItemText, "Text", DISPATCH_PROPERTYGET, VT_BSTR, {}, item_text},
    {kItemText, "Text", DISPATCH_PROPERTYPUT, VT_EMPTY, kText, item_set_text},
    {kItemKey, "Key", DISPATCH_PROPERTYGET, VT_BSTR, {}, item_key},
    {kItemKey, "Key", DISPATCH_PROPERTYPUT, VT_EMPTY, kText, item_set_key},
    {kItemIcon, "Icon", DISPATCH_PROPERTYGET, VT_I2, {}, item_short<&ItemData::icon>},
    {kItemIcon, "Icon", DISPATCH_PROPERTYPUT, VT_EMPTY, kAny, item_set_short<&ItemData::icon>},
    {kItemSmallIcon, "SmallIcon", DISPATCH_PROPERTYGET, VT_I2, {}, item_short<&ItemData::small_icon>},
    {kItemSmallIcon, "SmallIcon", DISPATCH_PROPERTYPUT, VT_EMPTY, kAny, item_set_short<&ItemData::small_icon>},
    {kItemTag, "Tag", DISPATCH_PROPERTYGET, VT_VARIANT, {}, item_tag},
    {kItemTag, "Tag", DISPATCH_PROPERTYPUT, VT_EMPTY, kAny, item_set_tag},
    {kItemSelected, "Selected", DISPATCH_PROPERTYGET, VT_BOOL, {}, item_selected},
    {kItemSelected, "Selected", DISPATCH_PROPERTYPUT, VT_EMPTY, kBool, item_set_selected},
    {kItemEnsureVisible, "EnsureVisible", DISPATCH_METHOD, VT_BOOL, {}, item_ensure_visible},
    {kItemIndex, "Index", DISPATCH_PROPERTYGET, VT_I2, {}, item_index},
};

constexpr IID kItemsId = {0x7C0A1E31, 0x4B12, 0x4C61, {0x8D, 0x05, 0x31, 0x6A, 0x0E, 0x52, 0x77, 0x11}};
constexpr IID kItemId = {0x7C0A1E32, 0x4B12, 0x4C61, {0x8D, 0x05, 0x31, 0x6A, 0x0E, 0x52, 0x77, 0x12}};
const zwin::com::TypeDescription kItemsType = {TKIND_DISPATCH, kItemsId, "IListItems", "The items of a list view", 0,
                                               kItemsMembers};
const zwin::com::TypeDescription kItemType = {TKIND_DISPATCH, kItemId, "IListItem", "An item of a list view", 0,
                                              kItemMembers};

}  // namespace

const zwin::com::TypeDescription& list_items_type() { return kItemsType; }
const zwin::com::TypeDescription& list_item_type() { return kItemType; }

// The new object starts with a count of 1, and that reference belongs to the caller, who must
// release it.
IDispatch* new_list_items(std::shared_ptr<ListCore> core) { return new ItemsObject(std::move(core)); }
IDispatch* new_list_item(std::shared_ptr<ListCore> core, std::shared_ptr<ItemData> item) {
  return new ItemObject(std::move(core), std::move(item));
}

std::shared_ptr<ItemData> item_of(IDispatch* object) {
  if (object == nullptr) return nullptr;
  void* found = nullptr;
  if (FAILED(object->QueryInterface(kItemObjectId, &found)) || found == nullptr) return nullptr;
  // Goes back through IDispatch because QueryInterface stored that pointer in the void; casting
  // straight to ItemObject could give a wrong address.
  auto* item = static_cast<ItemObject*>(static_cast<IDispatch*>(found));
  // Copied before Release, after which item must not be used. Release gives back the reference
  // QueryInterface added.
  std::shared_ptr<ItemData> data = item->item;
  item->Release();
  return data;
}

}  // namespace comctl
