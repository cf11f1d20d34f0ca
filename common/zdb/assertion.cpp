// Export: the report of a failed assertion.

#include <cstdlib>

#include "format.h"
#include "tracer.h"

namespace {
// What the C runtime's abort leaves as the exit status.
constexpr int kAbortExitStatus = 3;
}  // namespace

int WINAPI ZDBAssertFailedLine(LPCSTR file, LPCSTR expression, int line) {
  char text[ZDB_FORMAT_BUFFER];
  size_t length = zdb::kformat_args(text, "%s[%d]: <%s>", file, line, expression);
  if (!zdb::process_tracer().assertion({text, length})) return 0;
  // The box is asked without the library's lock, so whatever answers it may
  // trace.
  MessageBeep(MB_ICONEXCLAMATION);
  switch (MessageBoxA(0, text, "ASSERTION FAILED!", MB_SYSTEMMODAL | MB_ICONHAND | MB_ABORTRETRYIGNORE)) {
    case IDABORT:
      // At once, as the runtime's abort: no clean-up of a process whose state
      // is known to be wrong.
      std::_Exit(kAbortExitStatus);
    case IDRETRY:
      return -1;
    default:
      return 0;
  }
}
