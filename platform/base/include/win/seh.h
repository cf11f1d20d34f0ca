#pragma once
// Structured exceptions: the exception records a filter reads, and a guard
// that runs a body and hands a C++ exception or a hardware fault raised in it
// on this thread to a filter.
//
// Kept: a filter sees the exception before any handler runs; disposition
// EXCEPTION_EXECUTE_HANDLER runs the guard's handler, whose value the guarded
// call returns, and EXCEPTION_CONTINUE_SEARCH passes the exception to the
// next outer guard of the thread. A fault that no guard takes ends the
// process as it would without the platform, and a C++ exception that no
// guard takes goes on as a C++ exception. Hardware faults are SIGSEGV (access
// violation, or stack overflow near the end of the thread's stack), SIGBUS,
// SIGFPE and SIGILL, raised by the machine on the guarding thread.
// Left out: EXCEPTION_CONTINUE_EXECUTION (any disposition other than
// EXCEPTION_EXECUTE_HANDLER passes the exception on), RaiseException,
// unwinding of the frames between the fault and the guard (a fault leaves
// them without running their destructors), breakpoints and single steps
// (SIGTRAP belongs to debuggers), and the debug and floating-point parts of
// the context. One exception is recorded per thread at a time: one raised
// and taken while a filter runs replaces the record that filter reads.

#include <csetjmp>
#include <type_traits>

#include "win/types.h"

typedef uint64_t DWORD64;

// Exception codes.
#define EXCEPTION_GUARD_PAGE 0x80000001u
#define EXCEPTION_DATATYPE_MISALIGNMENT 0x80000002u
#define EXCEPTION_BREAKPOINT 0x80000003u
#define EXCEPTION_SINGLE_STEP 0x80000004u
#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define EXCEPTION_INVALID_HANDLE 0xC0000008u
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_NONCONTINUABLE_EXCEPTION 0xC0000025u
#define EXCEPTION_INVALID_DISPOSITION 0xC0000026u
#define EXCEPTION_ARRAY_BOUNDS_EXCEEDED 0xC000008Cu
#define EXCEPTION_FLT_DENORMAL_OPERAND 0xC000008Du
#define EXCEPTION_FLT_DIVIDE_BY_ZERO 0xC000008Eu
#define EXCEPTION_FLT_INEXACT_RESULT 0xC000008Fu
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090u
#define EXCEPTION_FLT_OVERFLOW 0xC0000091u
#define EXCEPTION_FLT_STACK_CHECK 0xC0000092u
#define EXCEPTION_FLT_UNDERFLOW 0xC0000093u
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_INT_OVERFLOW 0xC0000095u
#define EXCEPTION_PRIV_INSTRUCTION 0xC0000096u
#define EXCEPTION_STACK_OVERFLOW 0xC00000FDu
// A C++ exception (the code C++ compilers for Windows raise for a throw).
#define EXCEPTION_CPP 0xE06D7363u

// Filter dispositions.
#define EXCEPTION_EXECUTE_HANDLER 1
#define EXCEPTION_CONTINUE_SEARCH 0
#define EXCEPTION_CONTINUE_EXECUTION (-1)

// ExceptionFlags.
#define EXCEPTION_NONCONTINUABLE 0x1u

#define EXCEPTION_MAXIMUM_PARAMETERS 15

// For an access violation, ExceptionInformation[0] tells the access (0 read,
// 1 write, 8 execute) and ExceptionInformation[1] the address it was made at.
typedef struct _EXCEPTION_RECORD {
  DWORD ExceptionCode;
  DWORD ExceptionFlags;
  struct _EXCEPTION_RECORD* ExceptionRecord;
  PVOID ExceptionAddress;  // the instruction that faulted
  DWORD NumberParameters;
  ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
} EXCEPTION_RECORD, *PEXCEPTION_RECORD;

// ContextFlags: which groups of the context hold values.
#define CONTEXT_i386 0x00010000u
#define CONTEXT_CONTROL (CONTEXT_i386 | 0x1u)   // Ebp Eip SegCs EFlags Esp SegSs
#define CONTEXT_INTEGER (CONTEXT_i386 | 0x2u)   // Edi Esi Ebx Edx Ecx Eax
#define CONTEXT_SEGMENTS (CONTEXT_i386 | 0x4u)  // SegGs SegFs SegEs SegDs
#define CONTEXT_FULL (CONTEXT_CONTROL | CONTEXT_INTEGER | CONTEXT_SEGMENTS)

// The registers of the thread at the exception, under their 32-bit names.
// The machine is 64-bit: each 32-bit field holds the low half of its 64-bit
// register, and the instruction, stack and frame pointers are also kept
// whole in Rip, Rsp and Rbp, which a stack walk follows.
typedef struct _CONTEXT {
  DWORD ContextFlags;
  DWORD SegGs;
  DWORD SegFs;
  DWORD SegEs;
  DWORD SegDs;
  DWORD Edi;
  DWORD Esi;
  DWORD Ebx;
  DWORD Edx;
  DWORD Ecx;
  DWORD Eax;
  DWORD Ebp;
  DWORD Eip;
  DWORD SegCs;
  DWORD EFlags;
  DWORD Esp;
  DWORD SegSs;
  DWORD64 Rip;
  DWORD64 Rsp;
  DWORD64 Rbp;
} CONTEXT, *PCONTEXT;

typedef struct _EXCEPTION_POINTERS {
  PEXCEPTION_RECORD ExceptionRecord;
  PCONTEXT ContextRecord;
} EXCEPTION_POINTERS, *PEXCEPTION_POINTERS, *LPEXCEPTION_POINTERS;

extern "C" {

// Copies `bytes` bytes at `address` as they stood when the exception of
// `info` was raised. A guard reached by a fault gives back the stack below
// it, which its filter then reuses; the part of it nearest the fault (up to
// 64 KiB) is copied when the fault is taken and read from that copy. Other
// memory is read in place when IsBadReadPtr allows it. FALSE, with nothing
// copied, for memory that cannot be read or was given back without a copy.
// Never faults.
WINBASEAPI BOOL zwin_exception_read(const EXCEPTION_POINTERS* info, LPCVOID address, LPVOID out, SIZE_T bytes);

// The loaded module that holds `address`: its file's native path (cut to
// size - 1 characters, always NUL-terminated when size > 0), the number,
// counted from 1, of its loadable segment that holds the address, and the
// address's offset in that segment. A segment holds the offsets from its
// start up to its start plus the larger of its file and memory sizes. FALSE,
// with the outputs cleared, for an address in no module. Any output may be
// null.
WINBASEAPI BOOL zwin_logical_address(LPCVOID address, LPSTR module, DWORD size, DWORD* section, DWORD_PTR* offset);

}  // extern "C"

namespace zwin {

// One active guard on its thread's chain. Lives in the guard's frame.
struct SehFrame {
  sigjmp_buf jump;
  SehFrame* outer;
  uintptr_t stack;  // the guard's stack pointer: a jump here gives back the stack below it
};

// The guard's steps; seh_try puts them together.
// Puts the frame on the thread's chain (the first guard of a thread gives it
// an alternate signal stack; the first of the process installs the fault
// handlers).
WINBASEAPI void seh_enter(SehFrame* frame);
// Takes the frame off the chain after its body returned or threw.
WINBASEAPI void seh_leave(SehFrame* frame);
// After a fault's jump to the frame (already off the chain): restores the
// signal mask of the faulting code and returns the recorded exception.
WINBASEAPI EXCEPTION_POINTERS* seh_landed(SehFrame* frame);
// Passes the recorded fault on to the next outer guard, or, when there is
// none, ends the process by the fault's own signal with its default action.
[[noreturn]] WINBASEAPI void seh_continue_search();
// Records the C++ exception being handled, caught at `frame_address`; one
// that an inner guard passed on keeps the record made there. Null for an
// unwind that is no C++ exception (thread cancellation and exit), which no
// guard may stop.
WINBASEAPI EXCEPTION_POINTERS* seh_cpp_exception(void* frame_address);
// The C++ exception being handled is passed on (rethrown) or was handled.
WINBASEAPI void seh_cpp_passing();
WINBASEAPI void seh_cpp_handled();

// Runs `body()` under a guard and returns its value. An exception raised in
// it goes to `filter(EXCEPTION_POINTERS*)`, which runs after the faulting
// frames were left, in ordinary context: when it returns
// EXCEPTION_EXECUTE_HANDLER the call returns `handler()`, otherwise the
// exception goes on to the next outer guard (see above).
// Cannot be inlined (it calls sigsetjmp); costs one save of the registers
// and two calls into the platform per call.
template <class Body, class Filter, class Handler>
std::invoke_result_t<Body&> seh_try(Body&& body, Filter&& filter, Handler&& handler) {
  using Result = std::invoke_result_t<Body&>;
  SehFrame frame;
  seh_enter(&frame);
  // Without saving the signal mask: no system call on the way in.
  if (sigsetjmp(frame.jump, 0) != 0) {
    EXCEPTION_POINTERS* info = seh_landed(&frame);
    if (filter(info) == EXCEPTION_EXECUTE_HANDLER) return handler();
    seh_continue_search();
  }
  try {
    if constexpr (std::is_void_v<Result>) {
      body();
      seh_leave(&frame);
    } else {
      Result result = body();
      seh_leave(&frame);
      return result;
    }
  } catch (...) {
    seh_leave(&frame);
    EXCEPTION_POINTERS* info = seh_cpp_exception(__builtin_frame_address(0));
    if (info == nullptr) throw;  // thread cancellation unwinds through
    if (filter(info) == EXCEPTION_EXECUTE_HANDLER) {
      seh_cpp_handled();
      return handler();
    }
    seh_cpp_passing();
    throw;
  }
}

}  // namespace zwin
