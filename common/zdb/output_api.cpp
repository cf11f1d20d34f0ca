// Exports: formatting and the trace, entry, exit, error and dump lines.

#include <cstring>

#include "format.h"
#include "tracer.h"

using zdb::process_tracer;

namespace {

// The exported formatters promise callers ZDB_FORMAT_BUFFER bytes at most.
int format_bounded(LPSTR buffer, LPCSTR format, va_list args) {
  if (buffer == nullptr) return 0;
  // The real size of the buffer is unknown here: the caller must provide room for the text and its
  // NUL, up to ZDB_FORMAT_BUFFER bytes. kformat counts the NUL within that bound.
  return static_cast<int>(zdb::kformat({buffer, ZDB_FORMAT_BUFFER}, format, args));
}

}  // namespace

void WINAPI ZDBDebugOut(LPCSTR text) {
  if (text != nullptr) process_tracer().out(text);
}

int ZDB_printf(LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  // The result is held in a local so that va_end runs before the return, as it must in the
  // function that called va_start.
  int length = process_tracer().print(format, args);
  va_end(args);
  return length;
}

// The argument list stays the caller's, who started it and has to end it.
int WINAPI ZDB_vprintf(LPCSTR format, va_list args) { return process_tracer().print(format, args); }

int ZDB_lsprintf(LPSTR buffer, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int length = format_bounded(buffer, format, args);
  va_end(args);
  return length;
}

int WINAPI ZDB_kformat(LPSTR buffer, LPCSTR format, va_list args) { return format_bounded(buffer, format, args); }

void ZDB_log(LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  // The last argument is the one difference from ZDB_log_no_lf: with true the line feed is added
  // to the text.
  process_tracer().trace(format, args, true);
  va_end(args);
}

void ZDB_log_no_lf(LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  process_tracer().trace(format, args, false);
  va_end(args);
}

int WINAPI ZDB_log_fcn_entry(LPCSTR name) { return process_tracer().enter(name); }

int ZDB_log_fcn_exit(LPCSTR name, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int level = process_tracer().exit(name, format, args);
  va_end(args);
  return level;
}

void ZDB_log_error(int code, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  process_tracer().error(code, format, args);
  va_end(args);
}

void WINAPI ZDB_dump_block(LPCSTR name, LPCVOID address, UINT size) { process_tracer().dump(name, address, size); }

// The address comes back unchanged; just the const is dropped.
LPVOID WINAPI ZDB_ptr_to_addr(LPCVOID pointer) { return const_cast<LPVOID>(pointer); }
