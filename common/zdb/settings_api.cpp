// Exports: route, flags, log file name and the start and stop of logging.

#include "tracer.h"

using zdb::process_tracer;

// Every call goes to the one tracer of process_tracer(), so a setting changed here applies to the
// output calls as well, and nothing is kept in this layer.
DWORD WINAPI ZDBGetDebugProfile(void) { return process_tracer().load_profile(); }

UINT WINAPI ZDBGetDebugRoute(void) { return process_tracer().route(); }

UINT WINAPI ZDBSetDebugRoute(UINT route) { return process_tracer().set_route(route); }

DWORD WINAPI ZDBGetDebugFlags(void) { return process_tracer().flags(); }

DWORD WINAPI ZDBSetDebugFlags(DWORD flags) { return process_tracer().set_flags(flags); }

void WINAPI ZDBSetLogFile(LPCSTR name) { process_tracer().set_file_name(name); }

void WINAPI ZDB_start_logging(LPCSTR name) { process_tracer().start_logging(name); }

int WINAPI ZDB_stop_logging(void) {
  // The tracer's call gives no result to pass on; callers get 0 in every case.
  process_tracer().stop_logging();
  return 0;
}
