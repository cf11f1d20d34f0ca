// The guard of structured exceptions: fault handlers, the per-thread chain
// of guards and the record of the exception a filter reads.
//
// A fault is taken on the thread's alternate signal stack (so a stack
// overflow is taken too). The handler records the exception, copies the
// stack between the fault and the outermost guard (the filter runs after the
// jump and reuses that stack), and jumps to the innermost guard, which runs
// the filter in ordinary context. A fault with no guard on its thread goes
// to whatever handled the signal before, as if the platform were not there.

#include "win/seh.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>

#include "win/system.h"

// The program's first frame, as the dynamic loader records it.
extern "C" void* __libc_stack_end;

namespace {

constexpr std::array<int, 4> kFaultSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL};

constexpr size_t kAltStackBytes = 64 * 1024;
constexpr size_t kStackCopyBytes = 64 * 1024;
// A SIGSEGV counts as a stack overflow when the stack pointer is within this
// much of the stack's end and the faulting address lies just past the end.
constexpr uintptr_t kOverflowSlack = 64 * 1024;
constexpr uintptr_t kOverflowReach = 1024 * 1024;

#ifndef UC_SIGCONTEXT_SS
#define UC_SIGCONTEXT_SS 0x2
#endif

// The exception code of each machine fault the kernel reports; the first row
// of a signal with si_code 0 is its code for any other si_code.
struct FaultCode {
  int signal;
  int si_code;
  DWORD code;
};
constexpr std::array<FaultCode, 15> kFaultCodes{{
    {SIGSEGV, 0, EXCEPTION_ACCESS_VIOLATION},
    {SIGBUS, 0, EXCEPTION_IN_PAGE_ERROR},
    {SIGBUS, BUS_ADRALN, EXCEPTION_DATATYPE_MISALIGNMENT},
    {SIGFPE, 0, EXCEPTION_FLT_INVALID_OPERATION},
    {SIGFPE, FPE_INTDIV, EXCEPTION_INT_DIVIDE_BY_ZERO},  // also INT_MIN / -1: the machine tells no difference
    {SIGFPE, FPE_INTOVF, EXCEPTION_INT_OVERFLOW},
    {SIGFPE, FPE_FLTDIV, EXCEPTION_FLT_DIVIDE_BY_ZERO},
    {SIGFPE, FPE_FLTOVF, EXCEPTION_FLT_OVERFLOW},
    {SIGFPE, FPE_FLTUND, EXCEPTION_FLT_UNDERFLOW},
    {SIGFPE, FPE_FLTRES, EXCEPTION_FLT_INEXACT_RESULT},
    {SIGFPE, FPE_FLTINV, EXCEPTION_FLT_INVALID_OPERATION},
    {SIGFPE, FPE_FLTSUB, EXCEPTION_ARRAY_BOUNDS_EXCEEDED},
    {SIGILL, 0, EXCEPTION_ILLEGAL_INSTRUCTION},
    {SIGILL, ILL_PRVOPC, EXCEPTION_PRIV_INSTRUCTION},
    {SIGILL, ILL_PRVREG, EXCEPTION_PRIV_INSTRUCTION},
}};

// Access kinds of an access violation's first parameter.
constexpr ULONG_PTR kAccessRead = 0;
constexpr ULONG_PTR kAccessWrite = 1;
constexpr ULONG_PTR kAccessExecute = 8;

struct ThreadState {
  // The exception last recorded on the thread.
  EXCEPTION_RECORD record;
  CONTEXT context;
  EXCEPTION_POINTERS pointers;
  int signal;                 // 0 for a C++ exception
  sigset_t mask;              // the signal mask of the faulting code
  bool cpp_record;            // the record is of the C++ exception in `passing`
  std::exception_ptr passing; // a C++ exception an inner guard passed on
  uintptr_t given_back;       // the stack below this was given back by the jump
  uintptr_t copy_low;         // [copy_low, copy_high) of the stack is in `copy`
  uintptr_t copy_high;
  // The thread's stack and the alternate stack this thread got from us.
  uintptr_t stack_low;
  uintptr_t stack_high;
  void* alt_stack;
  size_t alt_bytes;
  alignas(16) uintptr_t copy[kStackCopyBytes / sizeof(uintptr_t)];
};

// Plain data in static TLS, so that the fault handler reads it safely.
struct ThreadGuards {
  zwin::SehFrame* top;
  ThreadState* state;
  bool finished;  // the thread's clean-up has run
};
__attribute__((tls_model("initial-exec"))) thread_local ThreadGuards guards;

struct sigaction previous[kFaultSignals.size()];
std::once_flag handlers_once;

size_t signal_index(int sig) {
  return static_cast<size_t>(std::find(kFaultSignals.begin(), kFaultSignals.end(), sig) - kFaultSignals.begin());
}

DWORD low32(greg_t value) { return static_cast<DWORD>(static_cast<uint64_t>(value)); }

// The data segment registers are not part of the signal context; they are
// the same for all user code of the process.
void current_data_segments(CONTEXT& c) {
#if defined(__x86_64__)
  uint16_t ds, es;
  asm volatile("mov %%ds, %0" : "=r"(ds));
  asm volatile("mov %%es, %0" : "=r"(es));
  c.SegDs = ds;
  c.SegEs = es;
#else
  (void)c;
#endif
}

void fill_context(CONTEXT& c, const ucontext_t& uc) {
  c = CONTEXT{};
#if defined(__x86_64__)
  const greg_t* g = uc.uc_mcontext.gregs;
  c.ContextFlags = CONTEXT_FULL;
  c.Eax = low32(g[REG_RAX]);
  c.Ebx = low32(g[REG_RBX]);
  c.Ecx = low32(g[REG_RCX]);
  c.Edx = low32(g[REG_RDX]);
  c.Esi = low32(g[REG_RSI]);
  c.Edi = low32(g[REG_RDI]);
  c.Ebp = low32(g[REG_RBP]);
  c.Esp = low32(g[REG_RSP]);
  c.Eip = low32(g[REG_RIP]);
  c.EFlags = low32(g[REG_EFL]);
  auto segments = static_cast<uint64_t>(g[REG_CSGSFS]);  // cs, gs, fs, ss: 16 bits each
  c.SegCs = static_cast<DWORD>(segments & 0xFFFF);
  c.SegGs = static_cast<DWORD>((segments >> 16) & 0xFFFF);
  c.SegFs = static_cast<DWORD>((segments >> 32) & 0xFFFF);
  if (uc.uc_flags & UC_SIGCONTEXT_SS) {
    c.SegSs = static_cast<DWORD>(segments >> 48);
  } else {
    uint16_t ss;
    asm volatile("mov %%ss, %0" : "=r"(ss));
    c.SegSs = ss;
  }
  current_data_segments(c);
  c.Rip = static_cast<DWORD64>(g[REG_RIP]);
  c.Rsp = static_cast<DWORD64>(g[REG_RSP]);
  c.Rbp = static_cast<DWORD64>(g[REG_RBP]);
#else
  (void)uc;
#endif
}

ULONG_PTR access_kind(const ucontext_t& uc) {
#if defined(__x86_64__)
  // The page-fault error code: bit 1 a write, bit 4 an instruction fetch.
  auto error = static_cast<uint64_t>(uc.uc_mcontext.gregs[REG_ERR]);
  if (error & 0x10) return kAccessExecute;
  if (error & 0x2) return kAccessWrite;
#else
  (void)uc;
#endif
  return kAccessRead;
}

DWORD fault_code(int sig, const siginfo_t& info, const ThreadState& s, uintptr_t sp) {
  if (sig == SIGSEGV) {
    auto at = reinterpret_cast<uintptr_t>(info.si_addr);
    if (sp < s.stack_low + kOverflowSlack && at < s.stack_low + 4096 && at + kOverflowReach >= s.stack_low) {
      return EXCEPTION_STACK_OVERFLOW;
    }
  }
  DWORD code = 0;
  for (const FaultCode& row : kFaultCodes) {
    if (row.signal != sig) continue;
    if (row.si_code == 0) code = row.code;
    if (row.si_code == info.si_code) return row.code;
  }
  return code;
}

// Copies the stack without the address checks of the sanitizer: the copy
// spans the red zones of the frames it holds.
__attribute__((no_sanitize("address"))) void copy_words(uintptr_t* to, const uintptr_t* from, size_t count) {
  const volatile uintptr_t* source = from;
  for (size_t i = 0; i < count; ++i) to[i] = source[i];
}

__attribute__((no_sanitize("address"))) void copy_bytes(void* to, const void* from, size_t count) {
  const volatile unsigned char* source = static_cast<const unsigned char*>(from);
  auto* target = static_cast<unsigned char*>(to);
  for (size_t i = 0; i < count; ++i) target[i] = source[i];
}

// The stack from the fault up to the outermost guard, as far as the copy
// holds it; guards live in frames on this thread's stack, in ascending order.
void copy_stack(ThreadState& s, uintptr_t sp, const zwin::SehFrame* target) {
  s.copy_low = s.copy_high = 0;
  uintptr_t low = sp & ~(uintptr_t{sizeof(uintptr_t)} - 1);
  uintptr_t high = target->stack;
  for (const zwin::SehFrame* f = target->outer; f != nullptr; f = f->outer) {
    auto at = reinterpret_cast<uintptr_t>(f);
    if (at < s.stack_low || at >= s.stack_high || f->stack < high) break;
    high = f->stack;
  }
  if (low < s.stack_low || low >= high || high > s.stack_high) return;
  size_t words = std::min<uintptr_t>(high - low, kStackCopyBytes) / sizeof(uintptr_t);
  copy_words(s.copy, reinterpret_cast<const uintptr_t*>(low), words);
  s.copy_low = low;
  s.copy_high = low + words * sizeof(uintptr_t);
}

void record_fault(ThreadState& s, int sig, const siginfo_t& info, const ucontext_t& uc,
                  const zwin::SehFrame* target) {
  fill_context(s.context, uc);
  uintptr_t sp = static_cast<uintptr_t>(s.context.Rsp);
  s.record = EXCEPTION_RECORD{};
  s.record.ExceptionCode = fault_code(sig, info, s, sp);
  s.record.ExceptionAddress = reinterpret_cast<PVOID>(static_cast<uintptr_t>(s.context.Rip));
  if (s.record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION || s.record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR) {
    s.record.NumberParameters = 2;
    s.record.ExceptionInformation[0] = access_kind(uc);
    s.record.ExceptionInformation[1] = reinterpret_cast<ULONG_PTR>(info.si_addr);
  }
  s.pointers = EXCEPTION_POINTERS{&s.record, &s.context};
  s.signal = sig;
  s.mask = uc.uc_sigmask;
  s.cpp_record = false;
  s.given_back = 0;
  copy_stack(s, sp, target);
}

void set_default_action(int sig) {
  struct sigaction action{};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
}

// What the signal would have met without the platform.
void pass_to_previous(int sig, siginfo_t* info, void* context) {
  const struct sigaction& before = previous[signal_index(sig)];
  bool sent = info == nullptr || info->si_code <= 0;
  if (before.sa_handler == SIG_IGN && sent) return;
  if (before.sa_handler == SIG_DFL || before.sa_handler == SIG_IGN) {
    // A machine fault cannot be ignored: with the default action back, the
    // instruction faults again on return and the process ends by the signal.
    // A sent signal is sent again and arrives once the handler returns.
    set_default_action(sig);
    if (sent) ::raise(sig);
    return;
  }
  if (before.sa_flags & SA_SIGINFO) {
    before.sa_sigaction(sig, info, context);
  } else {
    before.sa_handler(sig);
  }
}

void on_fault(int sig, siginfo_t* info, void* raw) {
  int saved_errno = errno;
  ThreadGuards& g = guards;
  zwin::SehFrame* target = g.top;
  // Only faults of the machine on this thread; a signal sent by a process
  // (si_code <= 0) is nobody's exception.
  if (target == nullptr || g.state == nullptr || info == nullptr || info->si_code <= 0 || raw == nullptr) {
    pass_to_previous(sig, info, raw);
    errno = saved_errno;
    return;
  }
  record_fault(*g.state, sig, *info, *static_cast<const ucontext_t*>(raw), target);
  g.top = target->outer;
  errno = saved_errno;
  siglongjmp(target->jump, 1);
}

void install_handlers() {
  struct sigaction action{};
  action.sa_sigaction = on_fault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  // A fault inside the handler itself then ends the process at once.
  sigemptyset(&action.sa_mask);
  for (int sig : kFaultSignals) sigaddset(&action.sa_mask, sig);
  for (size_t i = 0; i < kFaultSignals.size(); ++i) {
    ::sigaction(kFaultSignals[i], nullptr, &previous[i]);
    ::sigaction(kFaultSignals[i], &action, nullptr);
  }
}

void release(ThreadState* s) {
  if (s->alt_stack != nullptr) {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == s->alt_stack) {
      stack_t off{};
      off.ss_flags = SS_DISABLE;
      ::sigaltstack(&off, nullptr);
    }
    ::munmap(static_cast<char*>(s->alt_stack) - ::getpagesize(), s->alt_bytes + static_cast<size_t>(::getpagesize()));
  }
  std::unique_ptr<ThreadState> owned(s);
}

struct ThreadCleanup {
  bool armed = false;
  ~ThreadCleanup() {
    ThreadState* s = guards.state;
    guards.state = nullptr;
    guards.top = nullptr;
    guards.finished = true;
    if (s != nullptr) release(s);
  }
};
thread_local ThreadCleanup cleanup;

// The main thread's stack as pthread_getattr_np gives it (from the page
// above the program's first frame down to the stack's limit, or to the
// mapping below it), read from /proc/self/maps in one pass without the
// stdio, sscanf and allocations that call makes; false when it cannot.
bool main_thread_stack(uintptr_t& low, uintptr_t& high) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_STACK, &limit) != 0) return false;
  const auto page = static_cast<uintptr_t>(::getpagesize());
  const auto first_frame = reinterpret_cast<uintptr_t>(__libc_stack_end);
  const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Each line starts "from-to "; only those two numbers are read.
  uintptr_t from = 0, to = 0, last_to = 0;
  int field = 0;  // 0 from, 1 to, 2 the rest of the line
  bool found = false;
  char chunk[4096];
  ssize_t n;
  while (!found && (n = ::read(fd, chunk, sizeof chunk)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (field == 2) {
        // The rest of the line (permissions, offset, file) is skipped whole.
        const void* end = std::memchr(chunk + i, '\n', static_cast<size_t>(n - i));
        if (end == nullptr) break;
        i = static_cast<const char*>(end) - chunk;
      }
      const char c = chunk[i];
      if (c == '\n') {
        found = from <= first_frame && first_frame < to;
        if (found) break;
        last_to = to;
        from = to = 0;
        field = 0;
      } else if (field < 2) {
        uintptr_t& value = field == 0 ? from : to;
        if (c >= '0' && c <= '9')
          value = value * 16 + static_cast<uintptr_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
          value = value * 16 + static_cast<uintptr_t>(c - 'a' + 10);
        else
          ++field;
      }
    }
  }
  ::close(fd);
  if (!found) return false;
  high = (first_frame & ~(page - 1)) + page;
  const uintptr_t below_top = to - high;
  uintptr_t size = limit.rlim_cur > below_top ? (limit.rlim_cur - below_top) & ~(page - 1) : 0;
  if (size > high - last_to) size = high - last_to;
  low = high - size;
  return true;
}

void prepare_thread() {
  std::call_once(handlers_once, install_handlers);
  auto s = std::make_unique_for_overwrite<ThreadState>();
  s->record = EXCEPTION_RECORD{};
  s->context = CONTEXT{};
  s->pointers = EXCEPTION_POINTERS{&s->record, &s->context};
  s->signal = 0;
  sigemptyset(&s->mask);
  s->cpp_record = false;
  s->given_back = s->copy_low = s->copy_high = 0;
  s->stack_low = s->stack_high = 0;
  // Another thread's bounds come from its own record at little cost; for the
  // main thread pthread_getattr_np parses the whole map with stdio and sscanf.
  const bool main_thread = ::getpid() == static_cast<pid_t>(::syscall(SYS_gettid));
  pthread_attr_t attr;
  if (!(main_thread && main_thread_stack(s->stack_low, s->stack_high)) &&
      ::pthread_getattr_np(::pthread_self(), &attr) == 0) {
    void* base = nullptr;
    size_t bytes = 0;
    if (::pthread_attr_getstack(&attr, &base, &bytes) == 0) {
      s->stack_low = reinterpret_cast<uintptr_t>(base);
      s->stack_high = s->stack_low + bytes;
    }
    ::pthread_attr_destroy(&attr);
  }
  // An alternate stack that someone else gave the thread stays; otherwise
  // the thread gets one, with an inaccessible page below it.
  s->alt_stack = nullptr;
  s->alt_bytes = 0;
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    size_t page = static_cast<size_t>(::getpagesize());
    void* block = ::mmap(nullptr, kAltStackBytes + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block != MAP_FAILED) {
      ::mprotect(block, page, PROT_NONE);
      stack_t alt{};
      alt.ss_sp = static_cast<char*>(block) + page;
      alt.ss_size = kAltStackBytes;
      if (::sigaltstack(&alt, nullptr) == 0) {
        s->alt_stack = alt.ss_sp;
        s->alt_bytes = kAltStackBytes;
      } else {
        ::munmap(block, kAltStackBytes + page);
      }
    }
  }
  guards.state = s.release();
  // A guard entered by a destructor after the thread's clean-up keeps its
  // state to the thread's end.
  if (!guards.finished) cleanup.armed = true;
}

}  // namespace

namespace zwin {

void seh_enter(SehFrame* frame) {
  ThreadGuards& g = guards;
  if (g.state == nullptr) [[unlikely]] prepare_thread();
  frame->outer = g.top;
  frame->stack = reinterpret_cast<uintptr_t>(__builtin_dwarf_cfa());
  g.top = frame;
}

void seh_leave(SehFrame* frame) { guards.top = frame->outer; }

EXCEPTION_POINTERS* seh_landed(SehFrame* frame) {
  ThreadState* s = guards.state;
  ::pthread_sigmask(SIG_SETMASK, &s->mask, nullptr);
  s->given_back = frame->stack;
  return &s->pointers;
}

void seh_continue_search() {
  ThreadGuards& g = guards;
  if (SehFrame* outer = g.top) {
    g.top = outer->outer;
    siglongjmp(outer->jump, 1);
  }
  // No guard left: the process ends by its fault, as it would have without
  // any guard.
  int sig = g.state != nullptr && g.state->signal != 0 ? g.state->signal : SIGABRT;
  set_default_action(sig);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);
}

__attribute__((noinline)) EXCEPTION_POINTERS* seh_cpp_exception(void* frame_address) {
  ThreadGuards& g = guards;
  if (g.state == nullptr) prepare_thread();
  ThreadState& s = *g.state;
  std::exception_ptr now = std::current_exception();
  if (now == nullptr) return nullptr;
  bool passed_on = s.cpp_record && s.passing != nullptr && s.passing == now;
  s.passing = nullptr;
  if (passed_on) return &s.pointers;
  // The context of the catching guard: the frames of the throw are gone.
  CONTEXT& c = s.context;
  c = CONTEXT{};
  c.ContextFlags = CONTEXT_CONTROL | CONTEXT_SEGMENTS;
  c.Rip = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  c.Rsp = reinterpret_cast<uintptr_t>(__builtin_dwarf_cfa());
  c.Rbp = reinterpret_cast<uintptr_t>(frame_address);
  c.Eip = static_cast<DWORD>(c.Rip);
  c.Esp = static_cast<DWORD>(c.Rsp);
  c.Ebp = static_cast<DWORD>(c.Rbp);
#if defined(__x86_64__)
  uint16_t cs, ss, fs, gs;
  asm volatile("mov %%cs, %0" : "=r"(cs));
  asm volatile("mov %%ss, %0" : "=r"(ss));
  asm volatile("mov %%fs, %0" : "=r"(fs));
  asm volatile("mov %%gs, %0" : "=r"(gs));
  uint64_t flags;
  asm volatile("pushfq\n\tpopq %0" : "=r"(flags));
  c.SegCs = cs;
  c.SegSs = ss;
  c.SegFs = fs;
  c.SegGs = gs;
  c.EFlags = static_cast<DWORD>(flags);
#endif
  current_data_segments(c);
  s.record = EXCEPTION_RECORD{};
  s.record.ExceptionCode = EXCEPTION_CPP;
  s.record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
  s.record.ExceptionAddress = reinterpret_cast<PVOID>(c.Rip);
  s.pointers = EXCEPTION_POINTERS{&s.record, &s.context};
  s.signal = 0;
  s.cpp_record = true;
  s.given_back = s.copy_low = s.copy_high = 0;
  return &s.pointers;
}

void seh_cpp_passing() {
  if (ThreadState* s = guards.state) s->passing = std::current_exception();
}

void seh_cpp_handled() {
  if (ThreadState* s = guards.state) s->passing = nullptr;
}

}  // namespace zwin

extern "C" {

BOOL zwin_exception_read(const EXCEPTION_POINTERS* info, LPCVOID address, LPVOID out, SIZE_T bytes) {
  if (bytes == 0) return TRUE;
  if (out == nullptr) return FALSE;
  auto at = reinterpret_cast<uintptr_t>(address);
  uintptr_t end;
  if (at == 0 || __builtin_add_overflow(at, bytes, &end)) return FALSE;
  const ThreadState* s = guards.state;
  auto* target = static_cast<unsigned char*>(out);
  if (s != nullptr && info == &s->pointers && s->given_back != 0 && at < s->given_back && end > s->stack_low) {
    // The part in the given-back stack comes from the copy or not at all.
    uintptr_t split = std::min(end, s->given_back);
    if (at < s->stack_low || at < s->copy_low || split > s->copy_high) return FALSE;
    size_t from_copy = split - at;
    if (end > split && IsBadReadPtr(reinterpret_cast<LPCVOID>(split), end - split)) return FALSE;
    copy_bytes(target, reinterpret_cast<const unsigned char*>(s->copy) + (at - s->copy_low), from_copy);
    if (end > split) copy_bytes(target + from_copy, reinterpret_cast<const void*>(split), end - split);
    return TRUE;
  }
  if (IsBadReadPtr(address, bytes)) return FALSE;
  copy_bytes(target, address, bytes);
  return TRUE;
}

}  // extern "C"
