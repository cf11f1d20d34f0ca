#pragma once
// Failures that tests ask for (win/kernel/testing.h).

#include "win/kernel/testing.h"

namespace zwin::kernel {

// The status the next call of `fault` is to fail with, or 0 when it runs.
NTSTATUS fault_status(testing::Fault fault);

}  // namespace zwin::kernel
