/*
 * Raises machine faults and C++ exceptions inside zwin::seh_try and checks what the filter is
 * shown, which guard handles them and what becomes of those that no guard takes. Most tests go
 * through guard(), which copies the exception's record and context into a Seen, so that they can
 * be checked once the guard has returned. Tests in which a fault must end the process run it in a
 * child process as death tests. The last groups read the faulting code's stack from within a
 * filter and turn code addresses into a module, section and offset.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "machine_faults.h"
#include "win/seh.h"

namespace {

using ztest::divide;
using ztest::illegal_instruction;
using ztest::read_at;
using ztest::write_at;

// Jumps to an address as if it were a function. When the page is not executable the instruction
// fetch itself faults, so the reported address is the page and not the calling code.
__attribute__((noinline)) void call_at(void* code) { reinterpret_cast<void (*)()>(code)(); }

// One page for each kind of bad access: one that can't be written, one that can't be executed and
// one with no file data behind it. The object owns the mappings, so it must outlive the faults
// made in them.
struct Pages {
  Pages() {
    page = static_cast<size_t>(::getpagesize());
    read_only = ::mmap(nullptr, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    data = ::mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // A page of an empty file: touching it is a bus error.
    std::string path = std::string(std::getenv("TEMP")) + "/empty";
    // O_TRUNC brings the file to length zero even if an earlier run left one behind. The mapping
    // stays valid after the descriptor is closed. TEMP must be set, since the path is built from
    // it.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    past_end = ::mmap(nullptr, page, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
  }
  ~Pages() {
    ::munmap(read_only, page);
    ::munmap(data, page);
    ::munmap(past_end, page);
  }
  size_t page;
  void* read_only;
  void* data;
  void* past_end;
};

// All bits set, which can't be mistaken for the access values 0, 1 and 8 used in the table.
constexpr ULONG_PTR kNoAccess = ~ULONG_PTR{0};

// The lambdas take the pages as an argument because captureless ones convert to plain function
// pointers, and the addresses are known only once a Pages exists.
struct FaultCase {
  const char* name;
  void (*raise)(const Pages&);
  DWORD code;
  // The first exception parameter: 0 for a read, 1 for a write, 8 for an execute.
  ULONG_PTR access;               // the access of an access violation, else kNoAccess
  void* (*address)(const Pages&); // the address it was made at
};

void* no_address(const Pages&) { return nullptr; }

// The null read comes twice on purpose: the second one shows that faults are still caught after
// the handler has been left by a jump several times. The order of the cases therefore matters.
const FaultCase kFaults[] = {
    {"null read", [](const Pages&) { read_at(nullptr); }, EXCEPTION_ACCESS_VIOLATION, 0, no_address},
    {"write to read-only page", [](const Pages& p) { write_at(static_cast<int*>(p.read_only)); },
     EXCEPTION_ACCESS_VIOLATION, 1, [](const Pages& p) { return p.read_only; }},
    {"execute data", [](const Pages& p) { call_at(p.data); }, EXCEPTION_ACCESS_VIOLATION, 8,
     [](const Pages& p) { return p.data; }},
    {"second null read", [](const Pages&) { read_at(nullptr); }, EXCEPTION_ACCESS_VIOLATION, 0, no_address},
    {"integer divide by zero", [](const Pages&) { divide(7, 0); }, EXCEPTION_INT_DIVIDE_BY_ZERO, kNoAccess, no_address},
    {"illegal instruction", [](const Pages&) { illegal_instruction(); }, EXCEPTION_ILLEGAL_INSTRUCTION, kNoAccess,
     no_address},
    {"page past the end of a mapped file", [](const Pages& p) { read_at(static_cast<int*>(p.past_end)); },
     EXCEPTION_IN_PAGE_ERROR, 0, [](const Pages& p) { return p.past_end; }},
};

// Runs the body in a guard whose filter keeps what it saw and answers
// `disposition`; the handler gives -1.
struct Seen {
  // Counts up over every guard that shares this Seen, so a test that expects 1 needs a fresh one.
  int calls = 0;
  EXCEPTION_RECORD record{};
  CONTEXT context{};
  const EXCEPTION_POINTERS* pointers = nullptr;
};

// The body has to return something other than -1 when it ends normally, or its result could not be
// told from the handler's.
template <class Body>
int guard(Seen& seen, int disposition, Body body) {
  return zwin::seh_try(
      body,
      [&](EXCEPTION_POINTERS* info) {
        ++seen.calls;
        seen.record = *info->ExceptionRecord;
        seen.context = *info->ContextRecord;
        seen.pointers = info;
        return disposition;
      },
      [] { return -1; });
}

TEST(SehFault, EachMachineFaultReachesTheFilterWithItsCode) {
  Pages pages;
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.name);
    Seen seen;
    int result = guard(seen, EXCEPTION_EXECUTE_HANDLER, [&] {
      // The 0 after this is reached only if nothing was raised, so a result of -1 proves that the
      // handler ran.
      c.raise(pages);
      return 0;
    });
    EXPECT_EQ(result, -1);
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.record.ExceptionCode, c.code) << std::hex << seen.record.ExceptionCode;
    // Access violations and in-page errors carry two parameters, the kind of access and the
    // address. For the write to the read-only page these are 1 and the start of that page.
    if (c.access != kNoAccess) {
      EXPECT_EQ(seen.record.NumberParameters, 2u);
      EXPECT_EQ(seen.record.ExceptionInformation[0], c.access);
      EXPECT_EQ(seen.record.ExceptionInformation[1], reinterpret_cast<ULONG_PTR>(c.address(pages)));
    }
    // The address is the faulting instruction, and the 32-bit registers are
    // the low halves of the machine's.
    EXPECT_NE(seen.record.ExceptionAddress, nullptr);
    EXPECT_EQ(reinterpret_cast<DWORD64>(seen.record.ExceptionAddress), seen.context.Rip);
    // For example, a Rip of 0x7F1234567890 gives an Eip of 0x34567890.
    EXPECT_EQ(seen.context.Eip, static_cast<DWORD>(seen.context.Rip));
    EXPECT_EQ(seen.context.Esp, static_cast<DWORD>(seen.context.Rsp));
    EXPECT_EQ(seen.context.Ebp, static_cast<DWORD>(seen.context.Rbp));
    EXPECT_EQ(seen.context.ContextFlags, static_cast<DWORD>(CONTEXT_FULL));
    EXPECT_NE(seen.context.SegCs, 0u);
    EXPECT_NE(seen.context.SegSs, 0u);
  }
}

// A signal is normally blocked while its handler runs and unblocked when the handler returns.
// Leaving by a jump skips that return, so the mask has to be restored separately. If the signal
// stayed blocked, the next fault of that kind would end the process instead of reaching a filter.
TEST(SehFault, SignalMaskOfTheFaultingCodeIsBackAfterTheJump) {
  sigset_t before, after;
  ::pthread_sigmask(SIG_SETMASK, nullptr, &before);
  Seen seen;
  guard(seen, EXCEPTION_EXECUTE_HANDLER, [] { return read_at(nullptr); });
  ::pthread_sigmask(SIG_SETMASK, nullptr, &after);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
    EXPECT_EQ(sigismember(&after, sig), sigismember(&before, sig)) << sig;
  }
}

TEST(SehFault, GuardWithoutExceptionReturnsTheBodysValue) {
  Seen seen;
  EXPECT_EQ(guard(seen, EXCEPTION_EXECUTE_HANDLER, [] { return 42; }), 42);
  int calls = 0;
  // A body and handler that return nothing are accepted as well.
  zwin::seh_try([&] { ++calls; }, [](EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }, [] {});
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen.calls, 0);
}

// Continuing execution does not run the faulting instruction again here: like the unknown value 2,
// it counts as passing the fault on. The inner filter is asked once, then the outer guard handles
// the fault.
TEST(SehFault, DispositionsOtherThanExecuteHandlerPassTheFaultOn) {
  for (int disposition : {EXCEPTION_CONTINUE_SEARCH, EXCEPTION_CONTINUE_EXECUTION, 2}) {
    SCOPED_TRACE(disposition);
    Seen inner, outer;
    int result = guard(outer, EXCEPTION_EXECUTE_HANDLER, [&] {
      return guard(inner, disposition, [] { return read_at(nullptr); });
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(inner.calls, 1);
    EXPECT_EQ(outer.calls, 1);
  }
}

TEST(SehCpp, ExceptionInTheBodyReachesTheFilter) {
  Seen seen;
  int result = guard(seen, EXCEPTION_EXECUTE_HANDLER, []() -> int { throw std::runtime_error("bad page"); });
  EXPECT_EQ(result, -1);
  ASSERT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.record.ExceptionCode, EXCEPTION_CPP);
  EXPECT_EQ(seen.record.ExceptionFlags, EXCEPTION_NONCONTINUABLE);
  EXPECT_NE(seen.record.ExceptionAddress, nullptr);
  // For a thrown exception too, the address and the context must describe the same place in the
  // code.
  EXPECT_EQ(reinterpret_cast<DWORD64>(seen.record.ExceptionAddress), seen.context.Rip);
  EXPECT_NE(seen.context.Rbp, 0u);
}

// With no guard further out, a C++ exception carries on as an ordinary one. Its type and message
// must survive the filter, so that a normal catch clause still finds it.
TEST(SehCpp, PassedOnWithoutOuterGuardTheExceptionGoesOn) {
  Seen seen;
  try {
    guard(seen, EXCEPTION_CONTINUE_SEARCH, []() -> int { throw std::runtime_error("bad page"); });
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "bad page");
  }
  EXPECT_EQ(seen.calls, 1);
}

// With glibc, pthread_exit unwinds the stack in a way that a catch-all clause can see. The guard
// must let this pass: running the filter, or going on after the guard, would keep alive a thread
// that is meant to end.
TEST(SehCpp, ThreadCancellationIsNotCaught) {
  std::atomic<bool> filtered{false};
  std::atomic<bool> after{false};
  pthread_t thread;
  struct Args {
    std::atomic<bool>* filtered;
    std::atomic<bool>* after;
  } args{&filtered, &after};
  auto run = [](void* raw) -> void* {
    auto* a = static_cast<Args*>(raw);
    zwin::seh_try([] { ::pthread_exit(nullptr); },
                  [a](EXCEPTION_POINTERS*) {
                    *a->filtered = true;
                    return EXCEPTION_EXECUTE_HANDLER;
                  },
                  [] {});
    *a->after = true;
    return nullptr;
  };
  // The thread works on locals of this test through `args`, so it must be joined before they go
  // away.
  ASSERT_EQ(::pthread_create(&thread, nullptr, run, &args), 0);
  ::pthread_join(thread, nullptr);
  EXPECT_FALSE(filtered);
  EXPECT_FALSE(after);
}

// Passing on must not look like a new exception raised at the inner guard. Both filters therefore
// have to see the same address and registers, for a fault and for a thrown value alike.
TEST(SehNested, ExceptionPassedOnByTheInnerGuardReachesTheOuterOneUnchanged) {
  struct Case {
    const char* name;
    int (*raise)();
    DWORD code;
  } cases[] = {
      {"fault", [] { return divide(1, 0); }, EXCEPTION_INT_DIVIDE_BY_ZERO},
      {"C++ exception", []() -> int { throw 5; }, EXCEPTION_CPP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seen inner, outer;
    bool after_inner = false;
    int result = guard(outer, EXCEPTION_EXECUTE_HANDLER, [&] {
      guard(inner, EXCEPTION_CONTINUE_SEARCH, c.raise);
      // Not reached, because a guard that passes an exception on does not return to its caller.
      after_inner = true;
      return 0;
    });
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(after_inner);
    ASSERT_EQ(inner.calls, 1);
    ASSERT_EQ(outer.calls, 1);
    EXPECT_EQ(outer.record.ExceptionCode, c.code);
    EXPECT_EQ(outer.record.ExceptionAddress, inner.record.ExceptionAddress);
    EXPECT_EQ(outer.context.Rip, inner.context.Rip);
    EXPECT_EQ(outer.context.Rsp, inner.context.Rsp);
    EXPECT_EQ(outer.context.Rbp, inner.context.Rbp);
  }
}

TEST(SehNested, FaultHandledInsideLeavesTheOuterGuardInPlace) {
  Seen inner, outer;
  int steps = 0;
  int result = guard(outer, EXCEPTION_EXECUTE_HANDLER, [&] {
    // Adds 1 when the inner handler ran. With the increment below, `steps` is 2 before the second
    // fault, which shows that the outer body went on after the inner guard.
    steps += guard(inner, EXCEPTION_EXECUTE_HANDLER, [] { return read_at(nullptr); }) == -1;
    ++steps;
    // The outer guard is the innermost again.
    return read_at(nullptr);
  });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(inner.calls, 1);
  EXPECT_EQ(outer.calls, 1);
}

// The inner guard must no longer count as active while its own filter runs. The outer guard then
// sees the division and not the null read that started it. A result of 0 would mean that the inner
// handler had taken the fault.
TEST(SehNested, FaultInTheFilterGoesToTheOuterGuard) {
  Seen outer;
  int result = guard(outer, EXCEPTION_EXECUTE_HANDLER, [] {
    return zwin::seh_try([] { return read_at(nullptr); },
                         [](EXCEPTION_POINTERS*) { return divide(3, 0); }, [] { return 0; });
  });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(outer.record.ExceptionCode, EXCEPTION_INT_DIVIDE_BY_ZERO);
}

// Each death test runs in a new process (the threadsafe style starts the
// program again), where the platform's handlers are not installed yet.
class SehUnguarded : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Must be called before the first guard of the process, so that the platform finds this action as
// the earlier one when it installs its own.
void set_action(int sig, void (*handler)(int)) {
  struct sigaction action{};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
}

// Enters and leaves a guard without an exception. Afterwards the platform's handlers are installed
// but no guard is active, which is the state the tests below need.
void guard_once() {
  Seen seen;
  guard(seen, EXCEPTION_EXECUTE_HANDLER, [] { return 0; });
}

TEST_F(SehUnguarded, FaultOutsideEveryGuardEndsTheProcessByItsSignal) {
  struct Case {
    int signal;
    void (*fault)();
  } cases[] = {
      {SIGSEGV, [] { read_at(nullptr); }},
      {SIGFPE, [] { divide(1, 0); }},
      {SIGILL, [] { illegal_instruction(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    EXPECT_EXIT(
        {
          // The action before the platform's (the sanitizer's otherwise).
          set_action(c.signal, SIG_DFL);
          guard_once();
          c.fault();
        },
        testing::KilledBySignal(c.signal), "");
  }
}

// The exit code 42 tells the earlier handler's run from a death by the signal. The handler leaves
// through _exit because returning would run the faulting read again.
TEST_F(SehUnguarded, FaultOutsideEveryGuardGoesToTheHandlerInstalledBefore) {
  EXPECT_EXIT(
      {
        set_action(SIGSEGV, [](int) { ::_exit(42); });
        guard_once();
        read_at(nullptr);
      },
      testing::ExitedWithCode(42), "");
}

// The main thread is inside a guard while it waits in join, but the faulting thread has none.
// Guards belong to a thread, so the fault goes to the earlier handler, which gives 43.
TEST_F(SehUnguarded, FaultOnAnotherThreadIsNotTheGuardsOwn) {
  EXPECT_EXIT(
      {
        set_action(SIGSEGV, [](int) { ::_exit(43); });
        Seen seen;
        guard(seen, EXCEPTION_EXECUTE_HANDLER, [] {
          std::thread([] { read_at(nullptr); }).join();
          return 0;
        });
      },
      testing::ExitedWithCode(43), "");
}

// Unlike a thrown exception, a fault has nothing to go on as once the last filter declines it, so
// the process must die by the original signal.
TEST(SehPassOn, FaultPassedOnByTheLastGuardEndsTheProcessByItsSignal) {
  struct Case {
    int signal;
    int (*fault)();
  } cases[] = {
      {SIGSEGV, [] { return read_at(nullptr); }},
      {SIGFPE, [] { return divide(1, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    EXPECT_EXIT(
        {
          Seen seen;
          guard(seen, EXCEPTION_CONTINUE_SEARCH, c.fault);
        },
        testing::KilledBySignal(c.signal), "");
  }
}

// Deep enough to run off a small thread stack.
volatile int recursion_limit = 1 << 30;
// The volatile frame is read after the inner call returns, so the call can't become a loop and
// each level keeps at least 512 bytes. A stack of 256 KiB is used up within 512 levels, long
// before the limit of 1 << 30.
__attribute__((noinline)) int recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth > recursion_limit) return 0;
  return recurse(depth + 1) + frame[0];
}

// A handler can't run on a stack with no room left, so this works only if the faulting thread has
// an alternate signal stack. It runs on a thread of its own to get a small stack of known size.
TEST(SehStack, StackOverflowIsTakenOnTheAlternateStack) {
  struct Result {
    Seen seen;
    int first = 0;
    int second = 0;
  } result;
  pthread_attr_t attr;
  ::pthread_attr_init(&attr);
  ::pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  auto run = [](void* raw) -> void* {
    auto* r = static_cast<Result*>(raw);
    r->first = guard(r->seen, EXCEPTION_EXECUTE_HANDLER, [] { return recurse(0); });
    // The thread goes on with its stack after the jump.
    Seen again;
    // A second, ordinary fault shows that the thread can still be guarded after the overflow.
    r->second = guard(again, EXCEPTION_EXECUTE_HANDLER, [] { return read_at(nullptr); });
    return nullptr;
  };
  ASSERT_EQ(::pthread_create(&thread, &attr, run, &result), 0);
  ::pthread_join(thread, nullptr);
  ::pthread_attr_destroy(&attr);
  EXPECT_EQ(result.first, -1);
  EXPECT_EQ(result.seen.record.ExceptionCode, EXCEPTION_STACK_OVERFLOW) << std::hex << result.seen.record.ExceptionCode;
  EXPECT_EQ(result.second, -1);
}

// Neighbouring threads raise different signals at the same moment and swap in the next round: in
// round 0 threads 0 and 2 read null while 1 and 3 divide by zero. State shared between threads
// would show up as a wrong code or count in one of the 200 rounds.
TEST(SehThreads, EachThreadTakesItsOwnFaults) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 50;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < kRounds; ++i) {
        Seen seen;
        bool segv = (t + i) % 2 == 0;
        int result = guard(seen, EXCEPTION_EXECUTE_HANDLER, [segv] { return segv ? read_at(nullptr) : divide(1, 0); });
        DWORD expected = segv ? EXCEPTION_ACCESS_VIOLATION : EXCEPTION_INT_DIVIDE_BY_ZERO;
        if (result != -1 || seen.calls != 1 || seen.record.ExceptionCode != expected) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

// The stack as the fault left it, read after the filter's own calls reused it.
volatile uintptr_t* marker_at = nullptr;
// The lowest address of the big frame. The stack grows downwards, so this end lies next to the
// fault and the other end next to the guard.
volatile char* big_frame_at = nullptr;
constexpr uintptr_t kMarker = 0x5EC0DE5EC0DEull;

// Reading the marker after the fault keeps it in memory at the time of the fault. The address left
// in marker_at is meant for the filter of the same guard only.
__attribute__((noinline)) int fault_with_marker() {
  volatile uintptr_t marker = kMarker;
  marker_at = &marker;
  return read_at(nullptr) + static_cast<int>(marker);
}

// Puts the fault a few KiB below the guard, where the filter's callees
// certainly run.
__attribute__((noinline)) int fault_below_small_frame() {
  volatile char pad[4096];
  pad[0] = 1;
  return fault_with_marker() + pad[0];
}

// Puts at least 128 KiB between the guard and the fault, more than the copy of the stack holds.
__attribute__((noinline)) int fault_below_big_frame() {
  volatile char big[128 * 1024];
  big[0] = 1;
  big_frame_at = big;
  return fault_with_marker() + big[0];
}

// Fills 32 KiB below its caller with 0xAA. The marker lies only a few KiB below the guard, so it
// is overwritten.
__attribute__((noinline)) void reuse_stack() {
  volatile char scratch[32 * 1024];
  for (size_t i = 0; i < sizeof scratch; ++i) scratch[i] = static_cast<char>(0xAA);
}

// Reads from a frame that has already ended, which the address sanitizer would otherwise report.
__attribute__((noinline, no_sanitize("address"))) uintptr_t read_live(const volatile uintptr_t* at) { return *at; }

TEST(SehExceptionRead, GivenBackStackIsReadFromTheCopy) {
  uintptr_t copied = 0, live = 0;
  BOOL read = FALSE;
  zwin::seh_try([] { return fault_below_small_frame(); },
                [&](EXCEPTION_POINTERS* info) {
                  // Has to come before both reads. A read in place would then give the overwritten
                  // bytes, and only a copy taken at the fault still holds the marker.
                  reuse_stack();
                  read = zwin_exception_read(info, const_cast<uintptr_t*>(marker_at), &copied, sizeof copied);
                  live = read_live(marker_at);
                  return EXCEPTION_EXECUTE_HANDLER;
                },
                [] { return 0; });
  EXPECT_TRUE(read);
  EXPECT_EQ(copied, kMarker);
  EXPECT_NE(live, kMarker);  // what a plain read would have given
}

TEST(SehExceptionRead, StackBeyondTheCopyIsNotRead) {
  // Each starts with the opposite of the expected answer, so the test can't pass without the
  // filter having run.
  BOOL near_fault = FALSE, near_guard = TRUE;
  zwin::seh_try([] { return fault_below_big_frame(); },
                [&](EXCEPTION_POINTERS* info) {
                  char byte;
                  near_fault = zwin_exception_read(info, const_cast<char*>(big_frame_at), &byte, 1);
                  // The last byte of the array, at offset 131071, is the one farthest from the
                  // fault.
                  near_guard = zwin_exception_read(info, const_cast<char*>(big_frame_at) + 128 * 1024 - 1, &byte, 1);
                  return EXCEPTION_EXECUTE_HANDLER;
                },
                [] { return 0; });
  EXPECT_TRUE(near_fault);
  EXPECT_FALSE(near_guard);
}

TEST(SehExceptionRead, OtherMemoryIsReadInPlaceWhenReadable) {
  static const uint64_t kValue = 0x1122334455667788ull;
  // A record and context made by hand, with no fault behind them, so the addresses below are
  // judged as ordinary memory.
  EXCEPTION_RECORD record{};
  CONTEXT context{};
  EXCEPTION_POINTERS made{&record, &context};
  size_t page = static_cast<size_t>(::getpagesize());
  // Mapped and given back at once, to get a page-aligned address that has just become unmapped.
  void* unmapped = ::mmap(nullptr, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ::munmap(unmapped, page);
  // The wrapping case starts four bytes before the end of the address space and asks for eight, so
  // its end comes out as address 4. Asking for zero bytes succeeds even at null, since nothing is
  // read.
  struct Case {
    const char* name;
    const void* address;
    SIZE_T bytes;
    BOOL expected;
  } cases[] = {
      {"readable", &kValue, sizeof kValue, TRUE},
      {"null", nullptr, 8, FALSE},
      {"unmapped", unmapped, 8, FALSE},
      {"wraps around", reinterpret_cast<const void*>(~uintptr_t{0} - 3), 8, FALSE},
      {"nothing asked", nullptr, 0, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t out = 0;
    EXPECT_EQ(zwin_exception_read(&made, c.address, &out, c.bytes), c.expected);
    if (c.expected && c.bytes != 0) {
      EXPECT_EQ(out, kValue);
    }
  }
}

__attribute__((noinline)) int some_function(int x) { return x * 3 + 1; }

TEST(SehLogicalAddress, CodeAddressesNameTheirModuleAndSegment) {
  char module[4096];
  DWORD section = 0;
  DWORD_PTR offset = 0;
  auto here = reinterpret_cast<const char*>(&some_function);
  ASSERT_TRUE(zwin_logical_address(here, module, sizeof module, &section, &offset));
  char program[4096];
  // readlink does not end the string, so one byte is kept free for the terminator.
  ssize_t n = ::readlink("/proc/self/exe", program, sizeof program - 1);
  ASSERT_GT(n, 0);
  program[n] = '\0';
  EXPECT_STREQ(module, program);
  EXPECT_GE(section, 1u);
  DWORD section_next = 0;
  DWORD_PTR offset_next = 0;
  // One byte further on must give the same section and an offset greater by one. The module name
  // may be left out with a null buffer of size 0.
  ASSERT_TRUE(zwin_logical_address(here + 1, nullptr, 0, &section_next, &offset_next));
  EXPECT_EQ(section_next, section);
  EXPECT_EQ(offset_next, offset + 1);

  // A function of the platform library lies in that library.
  ASSERT_TRUE(zwin_logical_address(reinterpret_cast<const void*>(&zwin_logical_address), module, sizeof module,
                                   &section, &offset));
  EXPECT_NE(std::string(module).find("libzwinbase.so"), std::string::npos) << module;

  // A name too long for the buffer is cut and still terminated: five bytes hold the first four
  // characters. The section and offset pointers may be null.
  char cut[5];
  ASSERT_TRUE(zwin_logical_address(here, cut, sizeof cut, nullptr, nullptr));
  EXPECT_EQ(std::string(cut), std::string(program).substr(0, 4));
}

TEST(SehLogicalAddress, AddressInNoModuleIsRefused) {
  auto heap = std::make_unique<int>(5);
  for (const void* address : {static_cast<const void*>(heap.get()), static_cast<const void*>(nullptr)}) {
    // Filled beforehand, so that the checks show a refusal clearing all three outputs instead of
    // leaving them as they were.
    char module[16] = "untouched";
    DWORD section = 7;
    DWORD_PTR offset = 7;
    EXPECT_FALSE(zwin_logical_address(address, module, sizeof module, &section, &offset));
    EXPECT_STREQ(module, "");
    EXPECT_EQ(section, 0u);
    EXPECT_EQ(offset, 0u);
  }
}

}  // namespace
