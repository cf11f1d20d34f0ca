// Failures on demand: per operation, after so many calls, so many times.

#include "faults.h"

#include <array>
#include <mutex>

namespace zwin::kernel {
namespace {

// Makes chosen kernel operations fail on request: fail() arms one plan per operation in a table
// behind a mutex, fault_status() uses that plan up call by call and hands back the status to fail
// with, and clear_faults() disarms the table.
struct Plan {
  bool armed = false;
  uint32_t skip = 0;
  uint32_t count = 0;  // 0: for ever
  NTSTATUS status = 0;
};

constexpr size_t kFaults = static_cast<size_t>(testing::Fault::probe_and_lock) + 1;

struct Plans {
  std::mutex mutex;
  std::array<Plan, kFaults> plans;
};

Plans& plans() {
  static auto* p = new Plans;
  return *p;
}

}  // namespace

NTSTATUS fault_status(testing::Fault fault) {
  Plans& p = plans();
  std::lock_guard<std::mutex> lock(p.mutex);
  Plan& plan = p.plans[static_cast<size_t>(fault)];
  if (!plan.armed) return 0;
  if (plan.skip > 0) {
    --plan.skip;
    return 0;
  }
  // With skip 2 and count 1, two calls run, then the third gets the status and disarms the plan.
  if (plan.count > 0 && --plan.count == 0) plan.armed = false;
  return plan.status;
}

namespace testing {

void fail(Fault fault, uint32_t skip, uint32_t count, NTSTATUS status) {
  Plans& p = plans();
  std::lock_guard<std::mutex> lock(p.mutex);
  p.plans[static_cast<size_t>(fault)] = Plan{true, skip, count, status == 0 ? STATUS_UNSUCCESSFUL : status};
}

void clear_faults() {
  Plans& p = plans();
  std::lock_guard<std::mutex> lock(p.mutex);
  p.plans = {};
}

}  // namespace testing
}  // namespace zwin::kernel
