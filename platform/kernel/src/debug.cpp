// Debugger calls: no kernel debugger is attached, so a break is counted and
// reported on the debug output, and DbgPrint writes there.

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "win/kernel/rtl.h"
#include "win/kernel/testing.h"
#include "win/system.h"

namespace zwin::kernel {
namespace {
std::atomic<uint32_t> break_count{0};
}
namespace testing {
uint32_t breakpoints() { return break_count.load(); }
}  // namespace testing
}  // namespace zwin::kernel

extern "C" {

void DbgBreakPoint(void) {
  zwin::kernel::break_count.fetch_add(1);
  OutputDebugStringA("DbgBreakPoint: no kernel debugger attached, going on\n");
}

ULONG DbgPrint(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  OutputDebugStringA(text);
  return 0;
}

}  // extern "C"
