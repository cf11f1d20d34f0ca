/*
 * Keeps page records in the order they were added and finds them by key or by a position counted
 * from 1. The collection holds one reference to each record, taken over at creation and given up
 * on removal or destruction. Item and Remove share one lookup, so they accept the same indexes and
 * raise the same errors. An enumerator works on its own copy of the list with its own references,
 * so later changes to the collection do not disturb it.
 */
#include "job_results.h"

#include <algorithm>
#include <cctype>

#include "jobresults_types.h"

namespace zjobresults {
namespace {

// Being noreturn lets position_of end a branch with a call to this. An id other than the two named
// carries the type mismatch text.
[[noreturn]] void raise(WORD id) {
  switch (id) {
    case kSubscriptOutOfRange: throw zwin::com::AutomationError{id, "Subscript out of range", ""};
    case kDuplicateKey:
      throw zwin::com::AutomationError{id, "This key is already associated with an element of this collection", ""};
    default: throw zwin::com::AutomationError{id, "Type mismatch", ""};
  }
}

// Keys compare without regard to case, every byte counted (the page key
// ends in a NUL).
bool same_key(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal reads as many bytes of b as a has. The casts
  // keep tolower defined for bytes above 127.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// IEnumVARIANT over a snapshot of the elements: each one a VT_DISPATCH.
const IID IID_IEnumVARIANT = {0x00020404, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// COM callers reach these methods by their slot in the table, so their order must stay as it is.
struct IEnumVARIANT : IUnknown {
  STDMETHOD(Next)(ULONG count, VARIANT* items, ULONG* fetched) = 0;
  STDMETHOD(Skip)(ULONG count) = 0;
  STDMETHOD(Reset)() = 0;
  STDMETHOD(Clone)(IEnumVARIANT** copy) = 0;

 protected:
  ~IEnumVARIANT() = default;
};

class Enumerator final : public IEnumVARIANT {
 public:
  explicit Enumerator(std::vector<JobResult*> items, size_t at = 0) : items_(std::move(items)), at_(at) {
    // Walks items_, not the parameter, which has already been moved from.
    for (JobResult* r : items_) r->AddRef();
  }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IEnumVARIANT) return E_NOINTERFACE;
    *out = static_cast<IEnumVARIANT*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  // Each element handed out carries a reference that the caller releases by clearing the variant.
  // With 3 elements, position 2 and a count of 5, it gives 1, sets fetched to 1 and returns
  // S_FALSE.
  STDMETHODIMP Next(ULONG count, VARIANT* out, ULONG* fetched) override {
    if (out == nullptr && count != 0) return E_POINTER;
    ULONG given = 0;
    for (; given < count && at_ < items_.size(); ++given, ++at_) {
      VariantInit(&out[given]);
      out[given].vt = VT_DISPATCH;
      out[given].pdispVal = items_[at_];
      items_[at_]->AddRef();
    }
    if (fetched != nullptr) *fetched = given;
    return given == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    at_ = std::min(items_.size(), at_ + count);
    return at_ < items_.size() ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override {
    at_ = 0;
    return S_OK;
  }
  // The copy starts at the current position, takes its own references and then moves
  // independently.
  STDMETHODIMP Clone(IEnumVARIANT** copy) override {
    if (copy == nullptr) return E_POINTER;
    *copy = new Enumerator(items_, at_);
    return S_OK;
  }

 private:
  ~Enumerator() {
    for (JobResult* r : items_) r->Release();
  }
  ULONG refs_ = 1;
  std::vector<JobResult*> items_;
  size_t at_;
};

}  // namespace

JobResults::JobResults() : Dispatchable(library(), results_type()) {}

JobResults::~JobResults() {
  // Gives up only the collection's references; a record the host still holds lives on.
  for (Element& e : items_) e.result->Release();
}

STDMETHODIMP JobResults::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != results_type().guid) return E_NOINTERFACE;
  *out = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) JobResults::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// The key goes into the record, while collection_key serves lookup only. The returned pointer is
// the collection's own reference, so a caller that keeps it must call AddRef.
JobResult* JobResults::Add(const std::string& key, const std::string& collection_key) {
  // Elements without a collection key may repeat. The check comes before Create, so a refused
  // duplicate uses up no serial number.
  if (!collection_key.empty()) {
    for (const Element& e : items_) {
      if (same_key(e.key, collection_key)) raise(kDuplicateKey);
    }
  }
  JobResult* result = JobResult::Create();
  result->record().key = key;
  items_.push_back({result, collection_key});
  return result;
}

// Turns an index into a zero-based place in items_, or raises.
size_t JobResults::position_of(const VARIANT& index) const {
  const VARIANT* v = &index;
  while (v->vt == (VT_VARIANT | VT_BYREF) && v->pvarVal != nullptr) v = v->pvarVal;
  // A string is always a key and never a position: "2" looks for the key "2" and raises if there
  // is none.
  if ((v->vt & ~VT_BYREF) == VT_BSTR) {
    const std::string key = zwin::com::ansi_from_bstr(v->vt & VT_BYREF ? *v->pbstrVal : v->bstrVal);
    for (size_t i = 0; i < items_.size(); ++i) {
      // An empty key matches nothing, or it would find the first element added without one.
      if (!key.empty() && same_key(items_[i].key, key)) return i;
    }
    raise(kSubscriptOutOfRange);
  }
  VARIANT number;
  VariantInit(&number);
  // An empty variant would convert to 0 and be reported as out of range, so it is refused here as
  // a type mismatch.
  if (v->vt == VT_EMPTY || FAILED(VariantChangeType(&number, v, 0, VT_I4))) raise(kTypeMismatch);
  // With 3 elements, 3 gives place 2, while 0 and 4 raise.
  if (number.lVal < 1 || static_cast<size_t>(number.lVal) > items_.size()) raise(kSubscriptOutOfRange);
  return static_cast<size_t>(number.lVal) - 1;
}

JobResult* JobResults::Item(const VARIANT& index) const { return items_[position_of(index)].result; }

void JobResults::Remove(const VARIANT& index) {
  const size_t at = position_of(index);
  // The pointer is saved because the erase destroys its element, and released last, when the list
  // no longer holds the record.
  JobResult* gone = items_[at].result;
  items_.erase(items_.begin() + static_cast<ptrdiff_t>(at));
  gone->Release();
}

// The enumerator starts with one reference, which belongs to the caller.
IUnknown* JobResults::NewEnum() const {
  std::vector<JobResult*> snapshot;
  for (const Element& e : items_) snapshot.push_back(e.result);
  return new Enumerator(std::move(snapshot));
}

}  // namespace zjobresults
