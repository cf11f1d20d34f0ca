#pragma once
// The exception filter and handler that guard the libraries' entry points,
// and the exception report they append to "C:\zexcept.log".

#include <windows.h>

#include "win/seh.h"
#include "zcl/export.h"
#include "zerr.h"

// The status of an exception the user chose to abort on.
enum : ZERR { ZCL_STATUS_ABORTED = -53 };  // "Operation/action aborted"

// The filter of a guarded entry point. With exception information that holds
// a record with an address, a source file name and a status variable, it
// appends a report of the exception (ZCLExceptionReport) to
// "C:\zexcept.log" and shows the exception's name, file, line and address;
// otherwise it logs nothing and shows that no information was available. The
// message box "Zivra Detected Unhandled Exception" asks to abort, retry or
// ignore: Abort sets the status to -53 and returns 1 (run the handler, which
// ends the process); Retry sets -289 and returns 0 (pass the exception on to
// outer handlers); Ignore sets -289 and returns 1. A box that cannot be
// shown counts as Retry, so a process that nobody answers ends by its fault.
// A null status writes the answer to a variable of the filter's own. Never
// fails: when the report cannot be built or written the box is still shown.
ZCLAPI LONG WINAPI ZCLGenericExceptionFilter(LPEXCEPTION_POINTERS info, LPCSTR fileName, INT line, ZERR* status);

// The handler body of a guarded entry point: for -53 (Abort) the process
// ends at once with exit status 3, without running the program's exit
// handlers or destructors; any other status is returned.
ZCLAPI ZERR WINAPI ZCLGenericExceptionHandler(ZERR status);

// Writes the report of an exception into the buffer (`size` bytes with the
// NUL): its begin line, the code and its name, "File: name:line", the
// exception address with its logical address and module, the registers, the
// call stack (a walk of the frame-pointer chain through memory as it stood at
// the exception, ended at a zero return address or at a next frame that is
// misaligned, not above the current one or not writable; a first frame that
// cannot be read ends the report without its end line), and the end line.
// Addresses print with at least eight hexadecimal digits. A piece that does
// not fit is cut and ends the report. Returns 0 when the whole report fits,
// -27 when it was cut, -108 for a null or unwritable buffer or exception
// information without a readable record (nothing written then).
ZCLAPI ZERR WINAPI ZCLExceptionReport(LPEXCEPTION_POINTERS info, LPCSTR fileName, INT line, LPSTR buffer,
                                      DWORD size);

#ifdef __cplusplus
namespace zcl {

// Runs an entry point's body, which returns a ZERR, under the common filter
// and handler: an exception raised in it is reported with `source` and `line`
// and, when the user ignores it, the call returns -289 (Abort ends the
// process, Retry passes the exception on). Use as
//   return zcl::guarded(__FILE__, __LINE__, [&] { ...; return status; });
template <class Body>
ZERR guarded(LPCSTR source, INT line, Body&& body) {
  ZERR status = ZERR_EXCEPTION;
  return zwin::seh_try(
      [&]() -> ZERR { return body(); },
      [&](EXCEPTION_POINTERS* info) -> LONG { return ZCLGenericExceptionFilter(info, source, line, &status); },
      [&]() -> ZERR { return ZCLGenericExceptionHandler(status); });
}

}  // namespace zcl
#endif
