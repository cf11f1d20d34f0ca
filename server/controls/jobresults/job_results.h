#pragma once
// ZJobResults: the ordered collection of page records, positions from 1 in
// the order of adding; an element may carry a key (compared without regard
// to case) under which it is found as well.

#include <string>
#include <vector>

#include "job_result.h"

namespace zjobresults {

class JobResults final : public zwin::com::Dispatchable<JobResults, IDispatch> {
 public:
  static JobResults* Create() { return new JobResults(); }

  // A new record with `key` as its Key, appended under `collection_key`
  // (without a key when empty). A key already in use fails with 457 and
  // nothing is added. The collection keeps its reference; the result is
  // borrowed.
  JobResult* Add(const std::string& key, const std::string& collection_key);
  // The element at a position (a number) or under a key (a string); 9 when
  // the collection holds none, 13 for a value that is neither. Borrowed.
  JobResult* Item(const VARIANT& index) const;
  LONG Count() const { return static_cast<LONG>(items_.size()); }
  // Removes the element; the later ones move up. Errors as Item's.
  void Remove(const VARIANT& index);
  // A new enumerator over the elements in position order (IEnumVARIANT).
  IUnknown* NewEnum() const;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override;

 private:
  struct Element {
    JobResult* result;
    std::string key;
  };
  JobResults();
  ~JobResults();
  size_t position_of(const VARIANT& index) const;

  ULONG refs_ = 1;
  std::vector<Element> items_;
};

}  // namespace zjobresults
