#pragma once
// Hooks of the kernel host for tests: failures on demand, the error log's
// entries, breakpoints. Production code never calls these.

#include <cstdint>
#include <string>
#include <vector>

#include "win/kernel/ntdef.h"

namespace zwin::kernel::testing {

// Operations that can be made to fail.
enum class Fault {
  pool,               // ExAllocatePool(WithTag), IoAllocateErrorLogEntry: null
  map_io_space,       // MmMapIoSpace: null
  connect_interrupt,  // IoConnectInterrupt: the status given
  symbolic_link,      // IoCreateSymbolicLink: the status given
  create_device,      // IoCreateDevice: the status given
  probe_and_lock,     // MmProbeAndLockPages: raises the status given
};

// The calls of `fault` after the next `skip` ones fail, `count` of them
// (0: every one), with `status` where the call reports one.
ZWINAPI_EXPORT void fail(Fault fault, uint32_t skip, uint32_t count, NTSTATUS status = STATUS_INSUFFICIENT_RESOURCES);
ZWINAPI_EXPORT void clear_faults();

// An entry written by IoWriteErrorLogEntry.
struct ErrorLogEntry {
  std::string source;  // the device's or the driver's name
  NTSTATUS error_code = 0;
  ULONG unique_value = 0;
  NTSTATUS final_status = 0;
  uint8_t major_function = 0;
  uint8_t retry_count = 0;
  ULONG sequence = 0;
  std::vector<ULONG> dump;
  std::vector<std::u16string> texts;
};
ZWINAPI_EXPORT std::vector<ErrorLogEntry> error_log();
// Forgets the entries kept so far ("kernel.log" keeps its lines).
ZWINAPI_EXPORT void clear_error_log();

// DbgBreakPoint calls so far.
ZWINAPI_EXPORT uint32_t breakpoints();

// Pool blocks not yet freed.
ZWINAPI_EXPORT size_t pool_blocks();

// Forgets a bus configuration set in code: the next need reads "kernel.ini"
// again (held devices stay on their slots, as with configure_bus).
ZWINAPI_EXPORT void forget_bus_configuration();

}  // namespace zwin::kernel::testing
