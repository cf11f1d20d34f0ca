/*
 * Runs the Win32 system calls inside a Linux process and checks both what they return and what
 * they leave in the last error. Where a native counterpart exists, such as getenv, getpid, gettid
 * or stat, it supplies the state or the expected result. Environment variables, the Windows
 * setting, the debug output sink and the message box policy belong to the whole process, and the
 * hooks that point at a test's locals are removed before it returns. The pointer checks share a
 * fixture of neighbouring pages with different rights, and several tests change those rights
 * between checks to show that an old answer is not reused.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "win/error.h"
#include "win/system.h"
#include "win/testing.h"

namespace {

// ZIVRA_ROOT must be set before the tests run, since a std::string cannot be made from a null
// pointer. Drive C: is the directory c below it, which the folder test deletes.
std::string root() { return std::getenv("ZIVRA_ROOT"); }

bool is_dir(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A new thread starts with last error 0, and what it sets stays its own. seen_by_other begins as 1
// so that the 0 must have come from the thread; the join makes it ready to read.
TEST(SystemLastError, KeptPerThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  DWORD seen_by_other = 1;
  std::thread([&] {
    seen_by_other = GetLastError();
    SetLastError(ERROR_FILE_NOT_FOUND);
  }).join();
  EXPECT_EQ(seen_by_other, 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// For "abc", 3 characters, success returns 3 without the NUL and a lack of room returns 4 with it.
// Size 3 is therefore too small and size 4 just enough. A null buffer counts as no room whatever
// size is claimed.
TEST(SystemEnvironment, ReturnRulesByBufferSize) {
  ASSERT_TRUE(SetEnvironmentVariableA("ZV_TEST_VALUE", "abc"));
  struct Case {
    DWORD size;
    bool null_buffer;
    DWORD expected;
    const char* expected_text;  // null: buffer untouched
  } cases[] = {
      {0, false, 4, nullptr}, {0, true, 4, nullptr}, {3, false, 4, nullptr},
      {4, false, 3, "abc"},   {64, false, 3, "abc"}, {64, true, 4, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << (c.null_buffer ? " null" : ""));
    char buffer[64];
    // Filled with a mark so that a call that fails for lack of room can be shown to have written
    // nothing.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetEnvironmentVariableA("ZV_TEST_VALUE", c.null_buffer ? nullptr : buffer, c.size), c.expected);
    if (c.expected_text != nullptr) {
      EXPECT_STREQ(buffer, c.expected_text);
    } else {
      EXPECT_EQ(buffer[0], '#');
    }
  }
}

TEST(SystemEnvironment, UnsetEmptyAndBadNames) {
  char buffer[16] = "x";
  SetLastError(0);
  EXPECT_EQ(GetEnvironmentVariableA("ZV_TEST_NEVER_SET", buffer, sizeof buffer), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));

  ASSERT_TRUE(SetEnvironmentVariableA("ZV_TEST_EMPTY", ""));
  // An empty value and a missing one both return 0, so only the last error tells them apart. It
  // starts as 99 to prove that the call itself sets NO_ERROR.
  SetLastError(99);
  EXPECT_EQ(GetEnvironmentVariableA("ZV_TEST_EMPTY", buffer, sizeof buffer), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR)) << "set but empty is not 'not found'";
  EXPECT_STREQ(buffer, "");

  // The cast gives the list one element type; a bare nullptr beside string literals would not
  // compile. "A=B" is bad because the first '=' ends a name in the environment.
  for (const char* bad : {static_cast<const char*>(nullptr), "", "A=B"}) {
    SetLastError(0);
    EXPECT_FALSE(SetEnvironmentVariableA(bad, "v"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetEnvironmentVariableA(bad, buffer, sizeof buffer), 0u);
  }
}

// Starts from a variable made natively, in a spelling no Win32 call chose. Lookup, replacement and
// removal must all find it whatever the case, since getenv is strict about case and a second
// spelling would give native and Win32 code different values.
TEST(SystemEnvironment, NamesMatchWithoutCase) {
  ::setenv("ZvTestMixed", "one", 1);
  char buffer[16];
  EXPECT_EQ(GetEnvironmentVariableA("ZVTESTMIXED", buffer, sizeof buffer), 3u);
  EXPECT_STREQ(buffer, "one");
  ASSERT_TRUE(SetEnvironmentVariableA("zvtestmixed", "two"));
  EXPECT_STREQ(std::getenv("ZvTestMixed"), "two") << "the existing spelling is replaced, not doubled";
  EXPECT_EQ(std::getenv("zvtestmixed"), nullptr);
  // A null value removes the variable, unlike "", which leaves it set but empty.
  ASSERT_TRUE(SetEnvironmentVariableA("ZVTESTMIXED", nullptr));
  EXPECT_EQ(std::getenv("ZvTestMixed"), nullptr);
  EXPECT_EQ(GetEnvironmentVariableA("ZvTestMixed", buffer, sizeof buffer), 0u);
}

TEST(SystemDirectories, WindowsAndSystemFolders) {
  struct Case {
    UINT (*get)(LPSTR, UINT);
    const char* text;
    const char* native;
  } cases[] = {
      {GetWindowsDirectoryA, "C:\\WINDOWS", "/c/WINDOWS"},
      {GetSystemDirectoryA, "C:\\WINDOWS\\SYSTEM32", "/c/WINDOWS/SYSTEM32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ::system(("rm -rf '" + root() + "/c'").c_str());
    // "C:\\WINDOWS" has 10 characters. A buffer of 10 gives 11, the size needed with the NUL, and
    // stays untouched; a buffer of 11 gives 10, the length copied.
    UINT length = static_cast<UINT>(std::strlen(c.text));
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(c.get(buffer, length), length + 1) << "no room for the NUL";
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(c.get(nullptr, 0), length + 1);
    EXPECT_EQ(c.get(buffer, length + 1), length);
    EXPECT_STREQ(buffer, c.text);
    // The drive was removed at the start of this round, so the folder can only be there because
    // the call made it, parents included.
    EXPECT_TRUE(is_dir(root() + c.native)) << "made when missing";
  }
}

// Holds for the default machine, so it needs ZIVRA_WINDOWS to name neither 95 nor 98.
TEST(SystemVersion, ReportsWindowsNt50) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwMajorVersion, 5u);
  EXPECT_EQ(info.dwMinorVersion, 0u);
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  OSVERSIONINFOEXA ex{};
  // The size field tells the call which of the two structures it was given. The longer one goes
  // through the same pointer type, and its size must come back unchanged.
  ex.dwOSVersionInfoSize = sizeof ex;
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));
  EXPECT_EQ(ex.dwOSVersionInfoSize, sizeof ex);
  EXPECT_EQ(ex.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  OSVERSIONINFOA wrong{};
  // 100 matches neither structure, so the call has to refuse it without filling anything in.
  wrong.dwOSVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionExA(&wrong));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_FALSE(GetVersionExA(nullptr));
}

// The machine's Windows, from ZIVRA_WINDOWS or a test's setting, which
// wins over the environment.
TEST(SystemVersion, TheWindowsTheMachineIsSetToBe) {
  struct Case {
    const char* environment;
    const char* test_setting;
    DWORD major, minor, build, platform;
  };
  // On the Windows 95 line the build number also carries the version in its high word. 0x040A07CE
  // is 4, 10 and build 0x07CE, 1998; 0x040003B6 is 4, 0 and build 0x03B6, 950. On NT it is the
  // plain build number.
  const Case cases[] = {
      {"98", nullptr, 4, 10, 0x040A07CE, VER_PLATFORM_WIN32_WINDOWS},
      {"95", nullptr, 4, 0, 0x040003B6, VER_PLATFORM_WIN32_WINDOWS},
      {"NT", nullptr, 5, 0, 2195, VER_PLATFORM_WIN32_NT},
      {"2000", nullptr, 5, 0, 2195, VER_PLATFORM_WIN32_NT},  // anything else is NT
      {"NT", "98", 4, 10, 0x040A07CE, VER_PLATFORM_WIN32_WINDOWS},
      {"98", "NT", 5, 0, 2195, VER_PLATFORM_WIN32_NT},
  };
  for (const Case& c : cases) {
    ::setenv("ZIVRA_WINDOWS", c.environment, 1);
    // Set in every round, also to null, which drops the setting of the round before and lets the
    // environment decide again.
    zwin_test_windows(c.test_setting);
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwMajorVersion, c.major) << c.environment;
    EXPECT_EQ(info.dwMinorVersion, c.minor) << c.environment;
    EXPECT_EQ(info.dwBuildNumber, c.build) << c.environment;
    EXPECT_EQ(info.dwPlatformId, c.platform) << c.environment;
  }
  // Both sources are cleared, since later tests in this process would otherwise see the last row's
  // machine.
  zwin_test_windows(nullptr);
  ::unsetenv("ZIVRA_WINDOWS");
}

TEST(SystemIds, ProcessAndThreads) {
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(::getpid()));
  // A forked child has an id of its own, though its parent asked before.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child reports through its exit code and leaves with _exit, so it runs none of the parent's
  // exit handlers and no further tests.
  if (child == 0) _exit(GetCurrentProcessId() == static_cast<DWORD>(::getpid()) ? 0 : 1);
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's id";
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(::getpid()));
  DWORD main_id = GetCurrentThreadId();
  DWORD other_id = 0;
  std::thread([&] { other_id = GetCurrentThreadId(); }).join();
  EXPECT_NE(main_id, 0u);
  EXPECT_NE(other_id, main_id);
  EXPECT_EQ(main_id, static_cast<DWORD>(::gettid()));
  // The thread that forks has asked for its id already: in the child it has
  // the child's own, from the main thread and from another one.
  const pid_t thread_child = ::fork();
  ASSERT_GE(thread_child, 0);
  if (thread_child == 0) {
    DWORD inner = 0;
    std::thread([&] { inner = GetCurrentThreadId(); }).join();
    // Comparing with main_id catches an id remembered from before the fork. The inner thread must
    // have one too, different from that of the thread that forked.
    const bool own = GetCurrentThreadId() == static_cast<DWORD>(::gettid()) && GetCurrentThreadId() != main_id &&
                     inner != 0 && inner != GetCurrentThreadId();
    _exit(own ? 0 : 1);
  }
  ASSERT_EQ(::waitpid(thread_child, &status, 0), thread_child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's thread ids";
  // The fork must not disturb the parent's own id either.
  EXPECT_EQ(GetCurrentThreadId(), main_id);
}

TEST(SystemDebugOutput, CapturedAndSentToStderrOnRequest) {
  std::vector<std::string> lines;
  // The sink gets lines back as its context pointer. It must be detached before lines goes out of
  // scope.
  zwin_test_debug_output_sink([](const char* text, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->push_back(text); },
                              &lines);
  ::unsetenv("ZIVRA_DEBUG_OUTPUT");
  testing::internal::CaptureStderr();
  OutputDebugStringA("quiet\n");
  // A null text is accepted and leaves no entry: the final list holds just the two real lines.
  OutputDebugStringA(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ::setenv("ZIVRA_DEBUG_OUTPUT", "1", 1);
  // The variable was set after the first output, so it has to be looked up at each call and not
  // once at the start. The sink receives the text in both cases.
  testing::internal::CaptureStderr();
  OutputDebugStringA("0000001234 : loud\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "0000001234 : loud\n");
  zwin_test_debug_output_sink(nullptr, nullptr);
  OutputDebugStringA("not captured");
  EXPECT_EQ(lines, (std::vector<std::string>{"quiet\n", "0000001234 : loud\n"}));
}

// With no queued answer and no policy, MB_DEFBUTTON picks the button by position in the set: the
// second of yes, no and cancel is IDNO. The icon and modality bits do not change the answer.
TEST(SystemMessageBox, DefaultAnswerIsTheDefaultButton) {
  struct Case {
    UINT type;
    int answer;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_ICONHAND | MB_SYSTEMMODAL, IDABORT},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
      {MB_YESNO | MB_DEFBUTTON4, IDYES},  // no fourth button: the first
      {MB_RETRYCANCEL, IDRETRY},
      {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(0, "Text", "Title", c.type), c.answer) << c.type;
    // The box is never shown, so its caption and text have to appear on stderr instead.
    std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("Title"), std::string::npos);
    EXPECT_NE(logged.find("Text"), std::string::npos);
  }
  SetLastError(0);
  // The button sets end at MB_CANCELTRYCONTINUE, 6. Type 7 has no buttons to choose from and gives
  // 0, the value for a box that failed.
  EXPECT_EQ(MessageBoxA(0, "x", "y", 7), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(0, nullptr, nullptr, MB_OK), IDOK);
  testing::internal::GetCapturedStderr();
}

// Queued answers are used first, in order, then the policy is asked, and without one the default
// button answers. A queued 0 is an answer like the others and does not fall through to the policy.
TEST(SystemMessageBox, QueuedAnswersThenPolicy) {
  struct Seen {
    std::vector<std::string> texts;
    std::vector<UINT> types;
  } seen;
  zwin_test_message_box_policy(
      [](const char* text, const char* caption, UINT type, void* ctx) {
        auto* s = static_cast<Seen*>(ctx);
        s->texts.push_back(std::string(caption) + "|" + text);
        s->types.push_back(type);
        return IDRETRY;
      },
      &seen);
  const int answers[] = {IDIGNORE, 0};  // 0: as if the box could not be shown
  zwin_test_message_box_answers(answers, 2);
  UINT type = MB_ABORTRETRYIGNORE | MB_SYSTEMMODAL;
  EXPECT_EQ(MessageBoxA(0, "a", "Zivra Detected Unhandled Exception", type), IDIGNORE);
  EXPECT_EQ(MessageBoxA(0, "b", "t", type), 0);
  EXPECT_EQ(MessageBoxA(0, "c", "ASSERTION FAILED!", type), IDRETRY);
  // Only the third box reached the policy; the two with queued answers never did.
  EXPECT_EQ(seen.texts, (std::vector<std::string>{"ASSERTION FAILED!|c"}));
  EXPECT_EQ(seen.types, (std::vector<UINT>{type}));
  zwin_test_message_box_policy(nullptr, nullptr);
  testing::internal::CaptureStderr();
  // The queue is empty and the policy gone, so the answer is the default button of the set again,
  // IDABORT.
  EXPECT_EQ(MessageBoxA(0, "d", "t", type), IDABORT);
  testing::internal::GetCapturedStderr();
}

TEST(SystemMessageBox, BeepsAreCounted) {
  UINT last = 0;
  // Expects a count of 0, so nothing earlier in the same process may have beeped.
  EXPECT_EQ(zwin_test_message_beeps(&last), 0u);
  EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
  EXPECT_TRUE(MessageBeep(MB_ICONHAND));
  EXPECT_EQ(zwin_test_message_beeps(&last), 2u);
  EXPECT_EQ(last, MB_ICONHAND);
  // Reading does not reset the count, and the pointer for the last type may be null.
  EXPECT_EQ(zwin_test_message_beeps(nullptr), 2u);
}

// Four pages: read-write, read-only, no access, and one given back.
class SystemPointers : public testing::Test {
 protected:
  void SetUp() override {
    page_ = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    // The first write check of a thread gives it the fault guard's signal
    // stack, a mapping of its own: made now, it cannot land in the hole
    // left below as the unmapped page.
    int warm = 0;
    ASSERT_FALSE(IsBadWritePtr(&warm, sizeof warm));
    void* p = ::mmap(nullptr, page_ * 4, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(p, MAP_FAILED);
    base_ = static_cast<char*>(p);
    // Both pages are filled while still writable and hold no NUL. The string checks rely on that
    // for the first page, and ReadAndWriteChecks looks for the 'x' in the second.
    std::memset(base_, 'x', page_ * 2);
    ASSERT_EQ(::mprotect(base_ + page_, page_, PROT_READ), 0);
    ASSERT_EQ(::mprotect(base_ + 2 * page_, page_, PROT_NONE), 0);
    ASSERT_EQ(::munmap(base_ + 3 * page_, page_), 0);
  }
  // Unmaps three pages only. The fourth was given back in SetUp, and its address may belong to
  // another mapping by now.
  void TearDown() override { ::munmap(base_, page_ * 3); }
  char* rw() const { return base_; }
  char* ro() const { return base_ + page_; }
  char* none() const { return base_ + 2 * page_; }
  // Only an address to hand to the checks: nothing is mapped there, so it must not be read or
  // written directly.
  char* gone() const { return base_ + 3 * page_; }
  size_t page_ = 0;
  char* base_ = nullptr;
};

// One bad byte makes the whole range bad: 2 bytes from the last byte of the writable page touch
// the read-only page and fail the write check. Zero bytes are good everywhere, even at null. The
// wrapping case starts 11 below the top of the address space, so adding 100 comes out at 89, and
// an end computed without an overflow check would look small.
TEST_F(SystemPointers, ReadAndWriteChecks) {
  struct Case {
    const char* name;
    const void* p;
    size_t bytes;
    BOOL bad_read;
    BOOL bad_write;
  } cases[] = {
      {"read-write page", rw(), page_, FALSE, FALSE},
      {"read-only page", ro(), page_, FALSE, TRUE},
      {"across read-write into read-only", rw() + page_ - 1, 2, FALSE, TRUE},
      {"read-only last byte", ro() + page_ - 1, 1, FALSE, TRUE},
      {"into no-access page", ro() + page_ - 1, 2, TRUE, TRUE},
      {"no-access page", none(), 1, TRUE, TRUE},
      {"unmapped page", gone(), 1, TRUE, TRUE},
      {"whole span", rw(), page_ * 4, TRUE, TRUE},
      {"zero bytes anywhere", none(), 0, FALSE, FALSE},
      {"null", nullptr, 1, TRUE, TRUE},
      {"null zero bytes", nullptr, 0, FALSE, FALSE},
      {"wraps the address space", reinterpret_cast<void*>(~uintptr_t{0} - 10), 100, TRUE, TRUE},
      {"kernel address", reinterpret_cast<void*>(uintptr_t{0xFFFF800000000000}), 8, TRUE, TRUE},
      {"low address", reinterpret_cast<void*>(uintptr_t{0x10}), 4, TRUE, TRUE},
      {"stack", &page_, sizeof page_, FALSE, FALSE},
      {"code", reinterpret_cast<const void*>(&IsBadReadPtr), 16, FALSE, TRUE},
      {"string literal", "literal", 8, FALSE, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsBadReadPtr(c.p, c.bytes), c.bad_read);
    // The cast only satisfies the parameter type. A write check on read-only memory must answer
    // without changing it or ending the process.
    EXPECT_EQ(IsBadWritePtr(const_cast<void*>(c.p), c.bytes), c.bad_write);
  }
  EXPECT_EQ(ro()[0], 'x') << "nothing written by the checks";
}

TEST_F(SystemPointers, LargeRangesNeedManyPages) {
  size_t bytes = 64 << 20;  // more pages than one system call asks for
  void* big = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(big, MAP_FAILED);
  EXPECT_FALSE(IsBadReadPtr(big, bytes));
  EXPECT_FALSE(IsBadWritePtr(big, bytes));
  // Only the last page loses its rights. The full range must turn bad while the range one page
  // shorter stays good, which shows that the check neither stops early nor looks too far.
  ASSERT_EQ(::mprotect(static_cast<char*>(big) + bytes - page_, page_, PROT_NONE), 0);
  EXPECT_TRUE(IsBadReadPtr(big, bytes)) << "the last page is checked too";
  EXPECT_FALSE(IsBadReadPtr(big, bytes - page_));
  ::munmap(big, bytes);
}

// A bad answer must not be remembered: the same address turns good once mprotect allows writing,
// and a new mapping counts at once.
TEST_F(SystemPointers, RightsGainedLaterAreSeen) {
  EXPECT_TRUE(IsBadWritePtr(ro(), 1));
  ASSERT_EQ(::mprotect(ro(), page_, PROT_READ | PROT_WRITE), 0);
  EXPECT_FALSE(IsBadWritePtr(ro(), 1));
  void* fresh = ::mmap(nullptr, page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  EXPECT_FALSE(IsBadWritePtr(fresh, page_)) << "a mapping made after the table was read";
  ::munmap(fresh, page_);
  EXPECT_TRUE(IsBadWritePtr(fresh, page_)) << "and one given back";
}

// A right taken away after an earlier check is seen at once, so a caller
// never writes into a page that turned read-only.
TEST_F(SystemPointers, RightsTakenAwayLaterAreSeen) {
  EXPECT_FALSE(IsBadWritePtr(rw(), page_));
  ASSERT_EQ(::mprotect(rw(), page_, PROT_READ), 0);
  EXPECT_TRUE(IsBadWritePtr(rw(), 1));
  EXPECT_TRUE(IsBadWritePtr(rw() + page_ - 1, 1));
  EXPECT_FALSE(IsBadReadPtr(rw(), page_));
  // MAP_FIXED replaces the page in place, so the address stays the same while the mapping behind
  // it is a new one.
  void* again = ::mmap(rw(), page_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  ASSERT_EQ(again, static_cast<void*>(rw()));
  EXPECT_TRUE(IsBadWritePtr(rw(), 1)) << "a read-only mapping made where a writable one was";
}

// The check writes each page it tries, but leaves every value as it was,
// also while another thread writes the same bytes.
TEST_F(SystemPointers, WriteChecksLoseNoConcurrentWrite) {
  auto* counter = reinterpret_cast<std::atomic<uint32_t>*>(rw());
  counter->store(0);
  // Each add must survive for the total to match. A check that read a value and stored it back in
  // two steps would undo an add that fell in between. Relaxed order is enough, as only the sum
  // counts and the join comes before the final load.
  constexpr uint32_t kAdds = 200000;
  std::thread adder([counter] {
    for (uint32_t i = 0; i < kAdds; ++i) counter->fetch_add(1, std::memory_order_relaxed);
  });
  for (int i = 0; i < 20000; ++i) ASSERT_FALSE(IsBadWritePtr(rw(), sizeof(uint32_t)));
  adder.join();
  EXPECT_EQ(counter->load(), kAdds);
}

TEST_F(SystemPointers, StringChecks) {
  char* end_of_ro = ro() + page_;
  ASSERT_EQ(::mprotect(ro(), page_, PROT_READ | PROT_WRITE), 0);
  std::memset(ro(), 'y', page_);
  // The page now ends in 'y', 'y', NUL, 'y', 'y'. From end_of_ro - 5 the NUL is met in time; from
  // end_of_ro - 2 there is none, so a max of 2 stops at the page's end and a max of 3 reaches the
  // no-access page.
  end_of_ro[-3] = '\0';  // "yy" ends two bytes before the no-access page
  ASSERT_EQ(::mprotect(ro(), page_, PROT_READ), 0);
  auto heap_text = std::make_unique<char[]>(8);
  // The check goes by page rights, not by heap blocks, so running past these 8 bytes into readable
  // memory is not bad.
  std::memset(heap_text.get(), 'h', 8);  // no NUL in the block
  struct Case {
    const char* name;
    const char* p;
    UINT_PTR max;
    BOOL bad;
  } cases[] = {
      {"ends before no-access page", end_of_ro - 5, 100, FALSE},
      {"runs into no-access page", end_of_ro - 2, 100, TRUE},
      {"max stops before the page", end_of_ro - 2, 2, FALSE},
      {"max reaches into the page", end_of_ro - 2, 3, TRUE},
      {"long string without NUL within max", rw(), page_, FALSE},
      {"long run crosses pages to its NUL", rw() + 10, page_ + 100, FALSE},
      {"max zero on no-access page", none(), 0, FALSE},
      {"null", nullptr, 10, TRUE},
      {"literal", "short", ~UINT_PTR{0}, FALSE},
      {"unmapped", gone(), 1, TRUE},
      {"string running off a heap block", heap_text.get(), 64, FALSE},
  };
  // Neither case that starts in the writable page meets a NUL. From rw() + 10, a max of page_ +
  // 100 ends 110 bytes into the read-only page, well before its NUL, so max is what ends the scan.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsBadStringPtrA(c.p, c.max), c.bad);
  }
}

// Two casts are needed: reinterpret_cast may not drop const, so const_cast goes first.
FARPROC as_code(const void* p) { return reinterpret_cast<FARPROC>(const_cast<void*>(p)); }

TEST_F(SystemPointers, CodeChecks) {
  // Static, so its address lies in the program's writable data and not on the stack: a third kind
  // of memory that can be read but not run.
  static int data_word = 0;
  EXPECT_FALSE(IsBadCodePtr(as_code(reinterpret_cast<const void*>(&IsBadCodePtr))));
  EXPECT_FALSE(IsBadCodePtr(as_code(reinterpret_cast<const void*>(&::getpid))));
  EXPECT_TRUE(IsBadCodePtr(nullptr));
  // Readable and writable is not enough, the page must be executable. The same address turns good
  // below once mprotect adds PROT_EXEC.
  EXPECT_TRUE(IsBadCodePtr(as_code(rw())));
  EXPECT_TRUE(IsBadCodePtr(as_code(&data_word)));
  EXPECT_TRUE(IsBadCodePtr(as_code(gone())));
  ASSERT_EQ(::mprotect(rw(), page_, PROT_READ | PROT_EXEC), 0);
  EXPECT_FALSE(IsBadCodePtr(as_code(rw()))) << "made executable after the table was read";
}

}  // namespace
