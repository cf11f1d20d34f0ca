/*
 * Creates the page records and counts their references. Each takes its serial from one counter
 * shared by the library, starts with a single reference that belongs to its creator, and deletes
 * itself when the last is released.
 */
#include "job_result.h"

#include <limits>

#include "jobresults_types.h"

namespace zjobresults {

LONG& serial_counter() {
  static LONG counter = 0;
  return counter;
}

JobResult* JobResult::Create() {
  LONG& counter = serial_counter();
  // Tested before the increment, so the counter stays at its maximum and later calls fail too.
  if (counter == std::numeric_limits<LONG>::max()) throw zwin::com::AutomationError{kOverflow, "Overflow", ""};
  return new JobResult(++counter);
}

JobResult::JobResult(LONG serial) : Dispatchable(library(), result_type()) { record_.class_debug_id = serial; }

STDMETHODIMP JobResult::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != result_type().guid) return E_NOINTERFACE;
  *out = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) JobResult::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

}  // namespace zjobresults
