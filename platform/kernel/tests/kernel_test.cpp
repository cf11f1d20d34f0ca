// The kernel host's services without a device: waits on the clock, DPCs,
// request completion, texts, service values, the error log, ports and pool.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "win/clock.h"
#include "win/kernel/host.h"
#include "win/kernel/ntddk.h"
#include "win/kernel/testing.h"
#include "win/path.h"
#include "win/testing.h"

namespace {

namespace kt = zwin::kernel::testing;

// Kernel timeouts count units of 100 ns, and a negative value means relative to now: 10 seconds
// become -100,000,000.
LARGE_INTEGER relative_seconds(LONGLONG seconds) { return LARGE_INTEGER{.QuadPart = -seconds * 10'000'000}; }

TEST(KernelWaits, EventsKeepTheirKind) {
  KEVENT sync, notify;
  KeInitializeEvent(&sync, SynchronizationEvent, TRUE);
  KeInitializeEvent(&notify, NotificationEvent, TRUE);
  // A zero timeout only polls: the wait answers at once with the event's present state.
  LARGE_INTEGER poll{.QuadPart = 0};
  EXPECT_EQ(KeWaitForSingleObject(&sync, Executive, KernelMode, FALSE, &poll), STATUS_SUCCESS);
  EXPECT_EQ(KeWaitForSingleObject(&sync, Executive, KernelMode, FALSE, &poll), STATUS_TIMEOUT);  // reset by the wait
  EXPECT_EQ(KeWaitForSingleObject(&notify, Executive, KernelMode, FALSE, &poll), STATUS_SUCCESS);
  EXPECT_EQ(KeWaitForSingleObject(&notify, Executive, KernelMode, FALSE, &poll), STATUS_SUCCESS);  // stays set
  // KeResetEvent and KeSetEvent return the state before the call: 1 here, as the two waits left
  // the event set, and 0 from the set below, as this reset cleared it.
  EXPECT_EQ(KeResetEvent(&notify), 1);
  EXPECT_EQ(KeReadStateEvent(&notify), 0);
  EXPECT_EQ(KeSetEvent(&notify, 0, FALSE), 0);
}

TEST(KernelWaits, TimeoutsRunOnTheSetClockWithoutRealTime) {
  zwin_test_clock_set(5000);
  KEVENT never;
  KeInitializeEvent(&never, NotificationEvent, FALSE);
  auto real = std::chrono::steady_clock::now();
  for (LONGLONG seconds : {300LL, 600LL, 1LL}) {
    // Each wait is measured as a difference, since the clock keeps what earlier waits added: 300
    // seconds must move it by exactly 300,000,000 us.
    uint64_t before = zwin::clock::now_us();
    LARGE_INTEGER timeout = relative_seconds(seconds);
    EXPECT_EQ(KeWaitForSingleObject(&never, Executive, KernelMode, FALSE, &timeout), STATUS_TIMEOUT);
    EXPECT_EQ(zwin::clock::now_us() - before, static_cast<uint64_t>(seconds) * 1'000'000);
  }
  // The three waits cover 901 seconds of the set clock, so a wait that really slept would fail
  // here.
  EXPECT_LT(std::chrono::steady_clock::now() - real, std::chrono::seconds(1));
  // An absolute deadline (system time) 2 seconds ahead.
  LARGE_INTEGER now{};
  KeQuerySystemTime(&now);
  // A positive value is an absolute time: 20,000,000 units of 100 ns past the system time are the
  // 2,000,000 us expected below.
  LARGE_INTEGER at{.QuadPart = now.QuadPart + 20'000'000};
  uint64_t before = zwin::clock::now_us();
  EXPECT_EQ(KeWaitForSingleObject(&never, Executive, KernelMode, FALSE, &at), STATUS_TIMEOUT);
  EXPECT_EQ(zwin::clock::now_us() - before, 2'000'000u);
}

// Two kernel threads wait with different deadlines: the clock goes to the
// nearer first, and a signal before a deadline wins over it.
TEST(KernelWaits, TheClockJumpsToTheEarliestDeadline) {
  // Starting at zero makes now_us the elapsed time itself.
  zwin_test_clock_set(0);
  KEVENT a, b;
  KeInitializeEvent(&a, SynchronizationEvent, FALSE);
  KeInitializeEvent(&b, SynchronizationEvent, FALSE);
  // Starts as a value that is neither success nor timeout, so only the waiter's own result can
  // pass. It is read after the join.
  NTSTATUS status_b = -1;
  // This thread counts as running from before the waiter starts, so the
  // clock cannot move until both wait.
  zwin::kernel::ThreadScope scope;
  std::thread waiter([&] {
    zwin::kernel::ThreadScope waiter_scope;
    LARGE_INTEGER timeout = relative_seconds(100);
    status_b = KeWaitForSingleObject(&b, Executive, KernelMode, FALSE, &timeout);
  });
  LARGE_INTEGER timeout = relative_seconds(10);
  EXPECT_EQ(KeWaitForSingleObject(&a, Executive, KernelMode, FALSE, &timeout), STATUS_TIMEOUT);
  EXPECT_EQ(zwin::clock::now_us(), 10'000'000u);
  // The clock stands at 10 seconds and this thread counts as running again, so the waiter's
  // deadline at 100 seconds cannot come before this signal.
  KeSetEvent(&b, 0, FALSE);
  waiter.join();
  EXPECT_EQ(status_b, STATUS_SUCCESS);
  // Still 10 seconds: the signal ended the second wait without the clock moving on to its
  // deadline.
  EXPECT_EQ(zwin::clock::now_us(), 10'000'000u);
}

TEST(KernelWaits, ARealWaitSleepsAndEndsBySignal) {
  zwin_test_clock_release();
  KEVENT event;
  KeInitializeEvent(&event, NotificationEvent, FALSE);
  // The signal may come before or after the wait begins. A notification event stays set, so both
  // orders succeed, and the 60 seconds only bound a hang.
  std::thread setter([&] { KeSetEvent(&event, 0, FALSE); });
  LARGE_INTEGER timeout = relative_seconds(60);
  EXPECT_EQ(KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, &timeout), STATUS_SUCCESS);
  setter.join();
}

// Stalls in real time last at least what they ask: one on its own, and a
// run of them at least their sum (lower bounds only; a loaded machine may
// make them longer): long ones, short ones, and runs of either.
TEST(KernelWaits, RealStallsLastAtLeastTheirLength) {
  zwin_test_clock_release();
  using std::chrono::steady_clock;
  struct Case {
    ULONG microseconds;
    int count;
  };
  // The runs ask for between 10 us (one stall of 10) and 20 ms (400 stalls of 50), so an error
  // that repeats with each short stall adds up to something the sum shows.
  for (const Case& c : {Case{700, 1}, Case{50, 400}, Case{10, 1}, Case{40, 1}, Case{10, 500}, Case{1, 2000}}) {
    SCOPED_TRACE(testing::Message() << c.count << " x " << c.microseconds << " us");
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    // Taken after the pause above, so those 3 ms cannot hide a run that ended too early.
    const steady_clock::time_point start = steady_clock::now();
    for (int i = 0; i < c.count; ++i) KeStallExecutionProcessor(c.microseconds);
    EXPECT_GE(steady_clock::now() - start, std::chrono::microseconds(c.microseconds) * c.count);
  }
}

// A sleep costs the host far more than a short stall asks for: a run of
// 10-microsecond stalls (a driver polling a register) sleeps about once
// every 200 us of the run (20 times in its 4 ms), not at nearly every
// stall. The thread's voluntary switches count its sleeps; a loaded machine
// only delays the wake-ups, which leaves more of the run's stalls past.
TEST(KernelWaits, ARunOfShortStallsSleepsRarely) {
  zwin_test_clock_release();
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  // RUSAGE_THREAD counts this thread alone, so switches of other threads in the process do not
  // enter the difference.
  rusage before{};
  ::getrusage(RUSAGE_THREAD, &before);
  for (int i = 0; i < 400; ++i) KeStallExecutionProcessor(10);
  rusage after{};
  ::getrusage(RUSAGE_THREAD, &after);
  // 400 stalls of 10 us make 4 ms, about 20 sleeps at one per 200 us; the bound leaves five to
  // spare. A sleep at every stall would give about 400.
  EXPECT_LE(after.ru_nvcsw - before.ru_nvcsw, 25);
}

// Wakes reach their threads whether or not the thread sleeps yet: a token
// goes round a ring of threads through synchronization events, and a
// notification event wakes more waiters at once than the waker keeps inline.
// A lost wake shows as a timeout.
TEST(KernelWaits, EveryWakeReachesItsThread) {
  zwin_test_clock_release();
  constexpr int kRing = 6;
  constexpr int kRounds = 300;
  KEVENT turn[kRing];
  // Synchronization events let one waiter through per set, so there is a single token: thread i
  // runs only after thread i - 1 has passed it on.
  for (KEVENT& e : turn) KeInitializeEvent(&e, SynchronizationEvent, FALSE);
  std::atomic<int> timeouts{0};
  std::vector<std::thread> ring;
  for (int i = 0; i < kRing; ++i) {
    ring.emplace_back([&, i] {
      for (int round = 0; round < kRounds; ++round) {
        LARGE_INTEGER timeout = relative_seconds(60);
        // A timeout is counted but the token still moves on, so one lost wake does not stop the
        // whole ring.
        if (KeWaitForSingleObject(&turn[i], Executive, KernelMode, FALSE, &timeout) != STATUS_SUCCESS) ++timeouts;
        // The last thread hands over to the first: (5 + 1) % 6 is 0. After the final round turn[0]
        // is left set with nobody waiting for it.
        KeSetEvent(&turn[(i + 1) % kRing], 0, FALSE);
      }
    });
  }
  // Puts the token in. If thread 0 does not wait yet, the event stays set until it does.
  KeSetEvent(&turn[0], 0, FALSE);
  for (std::thread& t : ring) t.join();
  EXPECT_EQ(timeouts.load(), 0);

  KEVENT gate;
  KeInitializeEvent(&gate, NotificationEvent, FALSE);
  constexpr int kWaiters = 12;
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    waiters.emplace_back([&] {
      LARGE_INTEGER timeout = relative_seconds(60);
      if (KeWaitForSingleObject(&gate, Executive, KernelMode, FALSE, &timeout) == STATUS_SUCCESS) ++woken;
    });
  }
  // One set must release all twelve. The event is never reset, so a thread that reaches its wait
  // only after this line passes as well.
  KeSetEvent(&gate, 0, FALSE);
  for (std::thread& t : waiters) t.join();
  EXPECT_EQ(woken.load(), kWaiters);
}

// What the DPC leaves for the test. It lives on the test's stack, so the test may return only once
// every queued run has finished.
struct DpcRecord {
  KEVENT done;
  std::vector<int> order;  // written by the DPC before it counts the run
  std::atomic<int> runs{0};
};

// Appends its first argument as a number. The event is set only by the first run and only at
// DISPATCH_LEVEL, so a wrong level shows up as a timeout of the test's wait.
void record_dpc(PKDPC, PVOID context, PVOID a1, PVOID) {
  auto* r = static_cast<DpcRecord*>(context);
  r->order.push_back(static_cast<int>(reinterpret_cast<intptr_t>(a1)));
  // Read before the run is counted, because the count is what lets the test look at the vector.
  const bool first = r->order.size() == 1;
  const bool at_dispatch = KeGetCurrentIrql() == DISPATCH_LEVEL;
  // The release pairs with the test's acquire load: whoever sees the new count also sees the
  // number pushed above.
  r->runs.fetch_add(1, std::memory_order_release);  // the last touch of the record
  if (at_dispatch && first) KeSetEvent(&r->done, 0, FALSE);
}

TEST(KernelDpc, QueuedOnceRunsOnceAtDispatchLevel) {
  DpcRecord record;
  KeInitializeEvent(&record.done, NotificationEvent, FALSE);
  KDPC dpc;
  KeInitializeDpc(&dpc, record_dpc, &record);
  // Queued twice before it can run: runs once, with the first arguments.
  EXPECT_TRUE(KeInsertQueueDpc(&dpc, reinterpret_cast<PVOID>(7), nullptr));
  // False while the first queueing is still waiting, true when the DPC has already begun. Both are
  // legal, so the expected number of runs follows from this result.
  bool second = KeInsertQueueDpc(&dpc, reinterpret_cast<PVOID>(8), nullptr);
  LARGE_INTEGER timeout = relative_seconds(10);
  ASSERT_EQ(KeWaitForSingleObject(&record.done, Executive, KernelMode, FALSE, &timeout), STATUS_SUCCESS);
  // Queued again after it began to run: it runs again, and the DPC and its
  // record must outlive that run.
  const int expected = second ? 2 : 1;
  // Yields until the expected runs are counted, but a bounded number of times, so a lost run fails
  // the check below instead of hanging.
  for (int i = 0; i < 5'000'000 && record.runs.load(std::memory_order_acquire) < expected; ++i) std::this_thread::yield();
  ASSERT_EQ(record.runs.load(std::memory_order_acquire), expected);
  // The first run has the first arguments in either case: the order is {7}, or {7, 8} when the
  // second queueing was accepted.
  EXPECT_EQ(record.order.front(), 7);
  EXPECT_EQ(record.order.size(), static_cast<size_t>(expected));
}

// A three-driver stack: completion routines run bottom up, the pending mark
// travels up, and STATUS_MORE_PROCESSING_REQUIRED stops the completion.
PDEVICE_OBJECT g_middle = nullptr;

// Shared by the dispatch and completion routines of both drivers. The test replaces it at the
// start of each pass, so steps of the first pass do not leak into the second.
struct StackLog {
  std::vector<std::string> steps;
  bool pend_in_bottom = false;
  // The request that bottom_dispatch left pending; the test completes it later in the driver's
  // place.
  PIRP held = nullptr;
};
StackLog& stack_log() {
  static StackLog log;
  return log;
}

// Sets the result first, then either completes at once or marks the request pending and keeps it.
// Once it has called IofCompleteRequest it no longer touches the request.
NTSTATUS bottom_dispatch(PDEVICE_OBJECT, PIRP irp) {
  stack_log().steps.push_back("bottom");
  irp->IoStatus.Status = STATUS_SUCCESS;
  irp->IoStatus.Information = 42;
  if (stack_log().pend_in_bottom) {
    IoMarkIrpPending(irp);
    stack_log().held = irp;
    return STATUS_PENDING;
  }
  IofCompleteRequest(irp, IO_NO_INCREMENT);
  return STATUS_SUCCESS;
}

NTSTATUS middle_done(PDEVICE_OBJECT device, PIRP irp, PVOID) {
  stack_log().steps.push_back(std::string("middle-done ") + (irp->PendingReturned ? "pending" : "direct") +
                              (device == g_middle ? " dev" : " other"));
  // With a completion routine set, the pending mark does not travel up by itself; the routine has
  // to repeat it for the location above.
  if (irp->PendingReturned) IoMarkIrpPending(irp);
  return STATUS_SUCCESS;
}

PDEVICE_OBJECT g_lower_of_middle = nullptr;

// The copy must come before the completion routine is set, because copying clears the next
// location's control flags, which say when the routine is called. The lower driver's status,
// STATUS_PENDING included, is returned as it is.
NTSTATUS middle_dispatch(PDEVICE_OBJECT, PIRP irp) {
  stack_log().steps.push_back("middle");
  IoCopyCurrentIrpStackLocationToNext(irp);
  IoSetCompletionRoutine(irp, middle_done, nullptr, TRUE, TRUE, TRUE);
  return IofCallDriver(g_lower_of_middle, irp);
}

// Stopping the completion here leaves the request with the test, which still reads its result and
// frees it itself.
NTSTATUS top_done(PDEVICE_OBJECT, PIRP, PVOID context) {
  stack_log().steps.push_back("top-done");
  KeSetEvent(static_cast<PKEVENT>(context), 0, FALSE);
  return STATUS_MORE_PROCESSING_REQUIRED;
}

TEST(KernelRequests, CompletionRunsBottomUp) {
  DRIVER_OBJECT bottom_driver{}, middle_driver{};
  for (auto& d : bottom_driver.MajorFunction) d = bottom_dispatch;
  for (auto& d : middle_driver.MajorFunction) d = middle_dispatch;
  PDEVICE_OBJECT bottom = nullptr, middle = nullptr;
  ASSERT_EQ(IoCreateDevice(&bottom_driver, 0, nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &bottom), STATUS_SUCCESS);
  ASSERT_EQ(IoCreateDevice(&middle_driver, 0, nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &middle), STATUS_SUCCESS);
  g_middle = middle;
  // Attaching returns the device now directly below; middle_dispatch sends its requests there.
  g_lower_of_middle = IoAttachDeviceToDeviceStack(middle, bottom);
  ASSERT_EQ(g_lower_of_middle, bottom);
  // One stack location for the middle device and one for the bottom. The test allocates its
  // request with this size and needs no location of its own.
  EXPECT_EQ(middle->StackSize, 2);
  for (bool pend : {false, true}) {
    stack_log() = {};
    stack_log().pend_in_bottom = pend;
    PIRP irp = IoAllocateIrp(middle->StackSize, FALSE);
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    // From the allocator's view the next location belongs to the first driver called, the middle
    // one, so the function code and top_done go there.
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->MajorFunction = IRP_MJ_DEVICE_CONTROL;
    IoSetCompletionRoutine(irp, top_done, &done, TRUE, TRUE, TRUE);
    NTSTATUS status = IofCallDriver(middle, irp);
    if (pend) {
      EXPECT_EQ(status, STATUS_PENDING);
      // Completing from outside the dispatch call runs middle_done and top_done now, after
      // IofCallDriver has already returned.
      IofCompleteRequest(stack_log().held, IO_NO_INCREMENT);
    }
    LARGE_INTEGER timeout = relative_seconds(5);
    ASSERT_EQ(KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, &timeout), STATUS_SUCCESS);
    EXPECT_EQ(irp->IoStatus.Information, 42u);
    // Both passes give the same order and differ only in the mark that middle_done saw: middle,
    // bottom, middle-done, top-done.
    std::vector<std::string> expected = {"bottom", pend ? "middle-done pending dev" : "middle-done direct dev", "top-done"};
    expected.insert(expected.begin(), "middle");
    EXPECT_EQ(stack_log().steps, expected);
    IoFreeIrp(irp);
  }
  // Takes the device below, not the attached one. It comes before the deletes so that no device
  // goes while another is attached to it.
  IoDetachDevice(bottom);
  IoDeleteDevice(middle);
  IoDeleteDevice(bottom);
}

TEST(KernelTexts, CountedTextsAppendConvertAndNumber) {
  WCHAR buffer[16];
  // Lengths are in bytes: the buffer holds 32. The 11 characters appended next and the two digits
  // of 12 use 26 of them.
  UNICODE_STRING text{0, sizeof buffer, buffer};
  EXPECT_EQ(RtlAppendUnicodeToString(&text, u"\\Driver\\Acb"), STATUS_SUCCESS);
  WCHAR digits[12];
  UNICODE_STRING number{0, sizeof digits, digits};
  EXPECT_EQ(RtlIntegerToUnicodeString(12, 10, &number), STATUS_SUCCESS);
  EXPECT_EQ(RtlAppendUnicodeStringToString(&text, &number), STATUS_SUCCESS);
  EXPECT_EQ(std::u16string(text.Buffer, text.Length / 2), u"\\Driver\\Acb12");
  // Too long for the buffer: refused, the text unchanged.
  EXPECT_EQ(RtlAppendUnicodeToString(&text, u"0123"), STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(text.Length, 26);
  ANSI_STRING ansi{};
  // TRUE makes the call allocate the result's buffer, which is why the matching free follows once
  // the text is compared.
  ASSERT_EQ(RtlUnicodeStringToAnsiString(&ansi, &text, TRUE), STATUS_SUCCESS);
  EXPECT_EQ(std::string(ansi.Buffer, ansi.Length), "\\Driver\\Acb12");
  RtlFreeAnsiString(&ansi);
  ANSI_STRING euro;
  // Bytes above 0x7F tell the Windows code page from Latin-1: 0x80 must become U+20AC, while 0xB3
  // keeps its number.
  RtlInitAnsiString(&euro, "\x80 \xB3");
  UNICODE_STRING wide{};
  ASSERT_EQ(RtlAnsiStringToUnicodeString(&wide, &euro, TRUE), STATUS_SUCCESS);
  EXPECT_EQ(std::u16string(wide.Buffer, wide.Length / 2), u"\u20AC \u00B3");
  RtlFreeUnicodeString(&wide);
  WCHAR small[2];
  UNICODE_STRING tiny{0, sizeof small, small};
  // The two digits of 10 fill all 4 bytes, which leaves no room for the terminator.
  EXPECT_EQ(RtlIntegerToUnicodeString(10, 10, &tiny), STATUS_BUFFER_OVERFLOW);
  // The base is the fault here: 7 is not among the accepted ones (2, 8, 10 and 16).
  EXPECT_EQ(RtlIntegerToUnicodeString(10, 7, &tiny), STATUS_INVALID_PARAMETER);
}

TEST(KernelRegistry, ServiceValuesWithDefaults) {
  // A value set in code is looked up before the registry and the file, so neither can change this
  // result. It stays set after the test.
  zwin::kernel::set_service_value("acb", "BreakOnEntry", 1);
  // The 99s show whether a query wrote its variable; 5 is the default that the table offers.
  ULONG brk = 99, missing = 99, required = 99, fallback = 5;
  RTL_QUERY_REGISTRY_TABLE table[] = {
      {nullptr, RTL_QUERY_REGISTRY_DIRECT, const_cast<PWSTR>(u"BreakOnEntry"), &brk, REG_DWORD, &fallback, 4},
      {nullptr, RTL_QUERY_REGISTRY_DIRECT, const_cast<PWSTR>(u"Missing"), &missing, REG_DWORD, &fallback, 4},
      {},
  };
  EXPECT_EQ(RtlQueryRegistryValues(RTL_REGISTRY_ABSOLUTE, u"\\Registry\\Machine\\System\\CurrentControlSet\\Services\\acb",
                                   table, nullptr, nullptr),
            STATUS_SUCCESS);
  EXPECT_EQ(brk, 1u);
  EXPECT_EQ(missing, 5u);
  // REQUIRED turns a missing value into an error instead of a default, and the variable must keep
  // its 99.
  RTL_QUERY_REGISTRY_TABLE must[] = {
      {nullptr, RTL_QUERY_REGISTRY_DIRECT | RTL_QUERY_REGISTRY_REQUIRED, const_cast<PWSTR>(u"Missing"), &required,
       REG_NONE, nullptr, 0},
      {},
  };
  EXPECT_EQ(RtlQueryRegistryValues(RTL_REGISTRY_SERVICES, u"acb", must, nullptr, nullptr), STATUS_OBJECT_NAME_NOT_FOUND);
  EXPECT_EQ(required, 99u);
}

TEST(KernelRegistry, ServiceValuesFromTheFile) {
  // Must be written before the load, which reads the section into the service's values just before
  // it calls the entry routine.
  std::ofstream(zwin::native_path("C:\\WINDOWS\\kernel.ini")) << "[Services\\filed]\nBreakOnEntry=3\n";
  zwin::kernel::register_service("filed", "", [](PDRIVER_OBJECT, PUNICODE_STRING path) {
    ULONG value = 0;
    RTL_QUERY_REGISTRY_TABLE table[] = {
        {nullptr, RTL_QUERY_REGISTRY_DIRECT, const_cast<PWSTR>(u"BreakOnEntry"), &value, REG_NONE, nullptr, 0}, {}};
    // Buffer is passed on as a terminated text, which works because the loader's path lives in a
    // std::u16string.
    RtlQueryRegistryValues(RTL_REGISTRY_ABSOLUTE, path->Buffer, table, nullptr, nullptr);
    if (value != 0) DbgBreakPoint();
    // Only the 3 from the file lets the load succeed, so the status checked below also proves the
    // value.
    return value == 3 ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL;
  }, "filed");
  EXPECT_EQ(zwin::kernel::load_service("filed"), STATUS_SUCCESS);
  // The entry runs once and found a value, so there is one breakpoint. This counts on no earlier
  // test in the process having left any.
  EXPECT_EQ(kt::breakpoints(), 1u);
}

TEST(KernelErrorLog, EntriesAreKeptAndWrittenAsLines) {
  DRIVER_OBJECT driver{};
  std::u16string name = u"\\Driver\\acb";
  driver.Type = 4;
  driver.DriverName = {static_cast<USHORT>(name.size() * 2), static_cast<USHORT>(name.size() * 2), name.data()};
  const std::u16string text = u"\\Driver\\Acb1";
  // The packet type already holds one dump value; the 4 bytes add the second. The 12 characters
  // and their terminator take 26 more.
  size_t bytes = sizeof(IO_ERROR_LOG_PACKET) + 4 + (text.size() + 1) * 2;
  auto* entry = static_cast<PIO_ERROR_LOG_PACKET>(IoAllocateErrorLogEntry(&driver, static_cast<UCHAR>(bytes)));
  ASSERT_NE(entry, nullptr);
  entry->ErrorCode = static_cast<NTSTATUS>(0xE0170001);
  entry->UniqueErrorValue = 980;
  entry->FinalStatus = STATUS_INVALID_PARAMETER;
  // In bytes: two values of 4 each.
  entry->DumpDataSize = 8;
  entry->DumpData[0] = 0;
  entry->DumpData[1] = 0xFEBF0000;
  entry->NumberOfStrings = 1;
  // Counted from the start of the packet; the text begins right behind the second dump value.
  entry->StringOffset = static_cast<USHORT>(sizeof(IO_ERROR_LOG_PACKET) + 4);
  std::memcpy(reinterpret_cast<char*>(entry) + entry->StringOffset, text.c_str(), (text.size() + 1) * 2);
  // Hands the entry over: the test does not touch or free it afterwards.
  IoWriteErrorLogEntry(entry);
  auto log = kt::error_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].source, "\\Driver\\acb");
  EXPECT_EQ(static_cast<ULONG>(log[0].error_code), 0xE0170001u);
  EXPECT_EQ(log[0].unique_value, 980u);
  EXPECT_EQ(log[0].dump, (std::vector<ULONG>{0, 0xFEBF0000}));
  EXPECT_EQ(log[0].texts, std::vector<std::u16string>{text});
  std::stringstream file;
  file << std::ifstream(zwin::native_path("C:\\WINDOWS\\kernel.log")).rdbuf();
  EXPECT_NE(file.str().find("code 0xE0170001 unique 980 status 0xC000000D dump 0x00000000 dump 0xFEBF0000 \"\\Driver\\Acb1\""),
            std::string::npos);
  // Out of bounds sizes and pool failures give no entry.
  EXPECT_EQ(IoAllocateErrorLogEntry(&driver, 241 > 255 ? 0 : 241), nullptr);
  // Eight bytes are fewer than the packet's fixed part needs.
  EXPECT_EQ(IoAllocateErrorLogEntry(&driver, 8), nullptr);
  // Lets no allocation pass and fails the next one, so a size that worked above now gives null.
  kt::fail(kt::Fault::pool, 0, 1);
  EXPECT_EQ(IoAllocateErrorLogEntry(&driver, static_cast<UCHAR>(bytes)), nullptr);
}

TEST(KernelPorts, UnclaimedPortsReadAllOnesAndClaimsSeeTheirAccesses) {
  // With no claim on a port a read gives all bits set in the width of the access: 0xFF for a byte,
  // 0xFFFF for a word.
  EXPECT_EQ(READ_PORT_UCHAR(reinterpret_cast<PUCHAR>(0x379)), 0xFF);
  EXPECT_EQ(READ_PORT_USHORT(reinterpret_cast<PUSHORT>(0x2A0)), 0xFFFF);
  std::vector<std::pair<uint16_t, uint32_t>> writes;
  // Claims 0x378 to 0x37A. The write handler refers to the local vector, so the claim has to be
  // released before the test returns.
  zwin::kernel::claim_ports(0x378, 3, {[](uint16_t port, int) { return port == 0x379 ? 0x98u : 0u; },
                                       [&](uint16_t port, uint32_t value, int) { writes.emplace_back(port, value); }});
  EXPECT_EQ(READ_PORT_UCHAR(reinterpret_cast<PUCHAR>(0x379)), 0x98);
  WRITE_PORT_UCHAR(reinterpret_cast<PUCHAR>(0x378), 0x41);
  WRITE_PORT_UCHAR(reinterpret_cast<PUCHAR>(0x37B), 0x0D);  // past the claim: dropped
  EXPECT_EQ(writes, (std::vector<std::pair<uint16_t, uint32_t>>{{0x378, 0x41}}));
  // Named by the first port of the claim; the read below shows that 0x379 went with it.
  zwin::kernel::release_ports(0x378);
  EXPECT_EQ(READ_PORT_UCHAR(reinterpret_cast<PUCHAR>(0x379)), 0xFF);
}

TEST(KernelMemory, PoolIsKernelMemoryAndCallerCopiesNeverFault) {
  // Pool memory can be read and written by this process, so the refusals below come from whose
  // memory it is and not from a page fault.
  void* block = ExAllocatePoolWithTag(NonPagedPool, 32, 0x74736554);
  ASSERT_NE(block, nullptr);
  char caller[8] = "caller";
  char kernel[8] = {};
  EXPECT_TRUE(zwin::kernel::copy_from_caller(kernel, caller, sizeof caller));
  EXPECT_STREQ(kernel, "caller");
  EXPECT_FALSE(zwin::kernel::copy_from_caller(kernel, block, 8));  // pool is not the caller's
  // Starts in the last two of the block's 32 bytes and runs past its end.
  EXPECT_FALSE(zwin::kernel::copy_to_caller(static_cast<char*>(block) + 30, kernel, 8));
  EXPECT_FALSE(zwin::kernel::copy_from_caller(kernel, reinterpret_cast<void*>(0x10), 8));  // unmapped
  EXPECT_FALSE(zwin::kernel::copy_to_caller(const_cast<char*>("literal"), kernel, 4));     // read-only
  EXPECT_FALSE(zwin::kernel::is_caller_memory(block, 1, false));
  EXPECT_TRUE(zwin::kernel::is_caller_memory(caller, sizeof caller, true));
  // Compared as a difference, so blocks that other tests still hold do not matter.
  size_t blocks = kt::pool_blocks();
  ExFreePoolWithTag(block, 0x74736554);
  EXPECT_EQ(kt::pool_blocks(), blocks - 1);
  // Lets one allocation pass, then fails one: the first and third below succeed and only the
  // second gives null.
  kt::fail(kt::Fault::pool, 1, 1);
  void* first = ExAllocatePool(NonPagedPool, 4);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(ExAllocatePool(NonPagedPool, 4), nullptr);
  void* third = ExAllocatePool(NonPagedPool, 4);
  EXPECT_NE(third, nullptr);
  ExFreePool(first);
  ExFreePool(third);
}

TEST(KernelDevices, NamesAndLinksIgnoreCaseAndCollide) {
  DRIVER_OBJECT driver{};
  driver.Type = 4;
  UNICODE_STRING name, same, link, device_name;
  RtlInitUnicodeString(&name, u"\\Device\\Thing1");
  RtlInitUnicodeString(&same, u"\\DEVICE\\THING1");
  PDEVICE_OBJECT device = nullptr, other = nullptr;
  ASSERT_EQ(IoCreateDevice(&driver, 8, &name, 0x8011, 0, FALSE, &device), STATUS_SUCCESS);
  // Differs from the first name only in case, and no second device is made.
  EXPECT_EQ(IoCreateDevice(&driver, 8, &same, 0x8011, 0, FALSE, &other), STATUS_OBJECT_NAME_COLLISION);
  EXPECT_EQ(driver.DeviceObject, device);
  RtlInitUnicodeString(&link, u"\\DosDevices\\THING1");
  RtlInitUnicodeString(&device_name, u"\\Device\\Thing1");
  EXPECT_EQ(IoCreateSymbolicLink(&link, &device_name), STATUS_SUCCESS);
  UNICODE_STRING other_form;
  RtlInitUnicodeString(&other_form, u"\\??\\thing1");
  EXPECT_EQ(IoCreateSymbolicLink(&other_form, &device_name), STATUS_OBJECT_NAME_COLLISION);
  // Deleting through the other spelling removes the one link there is, which is why the original
  // spelling is not found next.
  EXPECT_EQ(IoDeleteSymbolicLink(&other_form), STATUS_SUCCESS);
  EXPECT_EQ(IoDeleteSymbolicLink(&link), STATUS_OBJECT_NAME_NOT_FOUND);
  IoDeleteDevice(device);
  // The driver's list of devices starts at this field and is empty again once its only device is
  // deleted.
  EXPECT_EQ(driver.DeviceObject, nullptr);
  // The name is free again.
  ASSERT_EQ(IoCreateDevice(&driver, 0, &same, 0x8011, 0, FALSE, &other), STATUS_SUCCESS);
  IoDeleteDevice(other);
}

}  // namespace
