// The exception filter and handler of guarded entry points.
//
// They run after a fault, when the heap may be damaged: the report and the
// message live in fixed buffers on the stack.

#include <cstdio>
#include <cstdlib>

#include "status/exception_names.h"
#include "zcl/exception.h"
#include "zcl/system.h"

namespace {

constexpr char kLogFile[] = "C:\\zexcept.log";
constexpr char kTitle[] = "Zivra Detected Unhandled Exception";
constexpr char kChoice[] =
    "Choose:\n\tAbort to end the program\n\tRetry to pass exception on to another handler\n\tIgnore to "
    "ignore the exception\n\nDetails on exception available in C:\\zexcept.log";

// The report is built in 2047 characters.
constexpr DWORD kReportBuffer = 2048;
constexpr size_t kMessageBuffer = 4096;

// An aborted program must not end as if it had succeeded.
constexpr int kAbortExitStatus = 3;

// The record, when the information holds one that can be read.
const EXCEPTION_RECORD* readable_record(const EXCEPTION_POINTERS* info) {
  if (info == nullptr || IsBadReadPtr(info, sizeof *info)) return nullptr;
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  return record != nullptr && !IsBadReadPtr(record, sizeof *record) ? record : nullptr;
}

}  // namespace

LONG WINAPI ZCLGenericExceptionFilter(LPEXCEPTION_POINTERS info, LPCSTR fileName, INT line, ZERR* status) {
  ZERR own = ZERR_OK;
  if (status != nullptr && IsBadWritePtr(status, sizeof *status)) status = nullptr;
  ZERR* answer = status != nullptr ? status : &own;
  const EXCEPTION_RECORD* record = readable_record(info);
  bool named_file = fileName != nullptr && !IsBadStringPtrA(fileName, ~UINT_PTR{0});

  char message[kMessageBuffer];
  if (record != nullptr && named_file && record->ExceptionAddress != nullptr && status != nullptr) {
    char report[kReportBuffer];
    if (ZCLExceptionReport(info, fileName, line, report, sizeof report) != ZERR_BAD_POINTER) {
      ZCLLogMsgToFile(report, kLogFile);
    }
    std::snprintf(message, sizeof message, "Exception %s occurred:\nFile:\t%s\nLine:\t%d\nAddress:\t%08llX\n\n%s",
                  zcl::exception_name(record->ExceptionCode), fileName, line,
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(record->ExceptionAddress)), kChoice);
  } else {
    std::snprintf(message, sizeof message, "Exception occurred, but no information was available.\n\n%s", kChoice);
  }

  switch (MessageBoxA(0, message, kTitle, MB_ABORTRETRYIGNORE)) {
    case IDABORT:
      *answer = ZCL_STATUS_ABORTED;
      return EXCEPTION_EXECUTE_HANDLER;
    case IDIGNORE:
      *answer = ZERR_EXCEPTION;
      return EXCEPTION_EXECUTE_HANDLER;
    default:  // Retry, or no box at all
      *answer = ZERR_EXCEPTION;
      return EXCEPTION_CONTINUE_SEARCH;
  }
}

ZERR WINAPI ZCLGenericExceptionHandler(ZERR status) {
  if (status == ZCL_STATUS_ABORTED) {
    std::fflush(nullptr);
    std::_Exit(kAbortExitStatus);
  }
  return status;
}
