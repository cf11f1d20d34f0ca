/*
 * Faulting bodies run under zcl::guarded, and the checks cover what comes out: the returned
 * status, the message box and the text of C:\zexcept.log. The ZclExceptionGuard fixture installs a
 * callback that answers each box from a list and records it, so no test waits for a user. The
 * answer steers what follows: Ignore makes the guard return ZERR_EXCEPTION, Retry hands the fault
 * to the next guard out, Abort ends the process. A test that needs another answer must therefore
 * set the list before the fault. Later tests call the filter and the handler directly, with
 * exception records built by hand.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine_faults.h"
#include "test_files.h"
#include "win/testing.h"
#include "zcl310.h"

namespace {

constexpr char kTitle[] = "Zivra Detected Unhandled Exception";
constexpr char kChoice[] =
    "Choose:\n\tAbort to end the program\n\tRetry to pass exception on to another handler\n\tIgnore to "
    "ignore the exception\n\nDetails on exception available in C:\\zexcept.log";
// The leading line break closes the time stamp's line, so in the log this text starts right after
// the space behind the time.
constexpr char kBegin[] = "\r\n==================== Begin Exception Report ====================\r\n";
constexpr char kEnd[] = "==================== End Exception Report ====================\r\n\r\n";

struct Box {
  std::string text;
  std::string caption;
  UINT type;
};

// Message boxes answered from a list; the last answer repeats.
struct Boxes {
  // Must not be empty: answer() caps its index at size() - 1, which would wrap for an empty list.
  // Ignore as the default lets a test go on after its fault.
  std::vector<int> answers{IDIGNORE};
  std::vector<Box> shown;

  static int answer(const char* text, const char* caption, UINT type, void* context) {
    auto* self = static_cast<Boxes*>(context);
    // Taken before the box is recorded, so it starts from the number of boxes shown earlier. With
    // {IDRETRY, IDIGNORE} the first box gets index 0, the second min(1, 1) = 1 and a third min(2,
    // 1) = 1 again.
    size_t i = std::min(self->shown.size(), self->answers.size() - 1);
    self->shown.push_back({text, caption, type});
    return self->answers[i];
  }
};

size_t count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

std::string program_path() {
  char path[PATH_MAX];
  // readlink writes no terminating zero, so the length it returns is what bounds the string; on
  // failure it returns -1 and the result is empty.
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return std::string(path, n > 0 ? static_cast<size_t>(n) : 0);
}

class ZclExceptionGuard : public testing::Test {
 protected:
  void SetUp() override { zwin_test_message_box_policy(&Boxes::answer, &boxes_); }
  // The policy holds a pointer to boxes_, which dies with the fixture, so it must be taken out
  // after each test.
  void TearDown() override { zwin_test_message_box_policy(nullptr, nullptr); }

  static std::string log() { return ztest::read_file("C:\\zexcept.log"); }

  Boxes boxes_;
};

TEST_F(ZclExceptionGuard, IgnoredAccessViolationReturnsTheStatusAndIsReported) {
  int line = __LINE__ + 1;
  ZERR status = zcl::guarded("IMGSTORE", line, [] { return static_cast<ZERR>(ztest::read_at(nullptr)); });
  EXPECT_EQ(status, ZERR_EXCEPTION);

  ASSERT_EQ(boxes_.shown.size(), 1u);
  const Box& box = boxes_.shown[0];
  EXPECT_EQ(box.caption, kTitle);
  EXPECT_EQ(box.type & MB_TYPEMASK, MB_ABORTRETRYIGNORE);
  std::string head = "Exception ACCESS_VIOLATION occurred:\nFile:\tIMGSTORE\nLine:\t" + std::to_string(line) + "\nAddress:\t";
  ASSERT_EQ(box.text.substr(0, head.size()), head);
  EXPECT_EQ(box.text.substr(box.text.size() - (sizeof kChoice - 1)), kChoice);
  std::string address = box.text.substr(head.size(), box.text.find('\n', head.size()) - head.size());
  EXPECT_GE(address.size(), 8u);

  std::string report = log();
  fprintf(stderr, "%s", report.c_str());
  EXPECT_EQ(count(report, kBegin), 1u);
  EXPECT_NE(report.find("Exception code: C0000005 ACCESS_VIOLATION\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("File: IMGSTORE:" + std::to_string(line) + "\r\n"), std::string::npos);
  // The address the box shows is the report's, in the faulting function.
  EXPECT_NE(report.find("Exception address:  " + address + " "), std::string::npos);
  EXPECT_NE(report.find(program_path() + "\r\n\r\nRegisters:"), std::string::npos) << report;
  EXPECT_NE(report.find(kEnd), std::string::npos);
  // One time-stamped line: "year-month-day h:m:s " before the report.
  EXPECT_EQ(report.find(kBegin), report.find(' ', report.find(' ') + 1) + 1);
}

TEST_F(ZclExceptionGuard, IntegerDivideByZeroIsNamed) {
  EXPECT_EQ(zcl::guarded(__FILE__, __LINE__, [] { return static_cast<ZERR>(ztest::divide(1, 0)); }),
            ZERR_EXCEPTION);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test; the line number
  // and address that follow are left open.
  EXPECT_EQ(boxes_.shown[0].text.rfind("Exception INT_DIVIDE_BY_ZERO occurred:\nFile:\t" __FILE__ "\nLine:\t", 0), 0u);
  EXPECT_NE(log().find("Exception code: C0000094 INT_DIVIDE_BY_ZERO\r\n"), std::string::npos);
}

TEST_F(ZclExceptionGuard, CppExceptionInTheBodyIsReportedAndIgnored) {
  // The return type is spelled out because a body that only throws would deduce void. E06D7363,
  // expected below, is the code that Visual C++ raises for a throw; the report calls it Unknown
  // Exception.
  ZERR status = zcl::guarded("STORAGE", 12, []() -> ZERR { throw std::runtime_error("no page"); });
  EXPECT_EQ(status, ZERR_EXCEPTION);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text.rfind("Exception Unknown Exception occurred:\nFile:\tSTORAGE\nLine:\t12\n", 0), 0u);
  std::string report = log();
  EXPECT_NE(report.find("Exception code: E06D7363 Unknown Exception\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("File: STORAGE:12\r\n"), std::string::npos);
}

TEST_F(ZclExceptionGuard, BodyWithoutExceptionShowsNothing) {
  EXPECT_EQ(zcl::guarded("DISPLAY", 1, [] { return static_cast<ZERR>(-7); }), -7);
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_FALSE(ztest::file_exists("C:\\zexcept.log"));
}

TEST_F(ZclExceptionGuard, AbortEndsTheProcessWithAFailureStatus) {
  boxes_.answers = {IDABORT};
  // EXPECT_EXIT runs the call in a child process. Boxes recorded there are lost to this process,
  // but the log is a file, so the report can still be read afterwards.
  EXPECT_EXIT(zcl::guarded("PRINTER", 7, [] { return static_cast<ZERR>(ztest::read_at(nullptr)); }),
              testing::ExitedWithCode(3), "");
  // The report was written before the end.
  EXPECT_NE(log().find("File: PRINTER:7\r\n"), std::string::npos);
}

TEST_F(ZclExceptionGuard, RetryPassesTheFaultToTheOuterGuard) {
  boxes_.answers = {IDRETRY, IDIGNORE};
  bool after_inner = false;
  ZERR status = zcl::guarded("outer", 1, [&] {
    zcl::guarded("inner", 2, [] { return static_cast<ZERR>(ztest::read_at(nullptr)); });
    // Not reached: Retry makes the inner guard decline the fault, and the outer guard then takes
    // it and abandons this whole body.
    after_inner = true;
    return ZERR_OK;
  });
  EXPECT_EQ(status, ZERR_EXCEPTION);
  EXPECT_FALSE(after_inner);
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_NE(boxes_.shown[0].text.find("File:\tinner\n"), std::string::npos);
  EXPECT_NE(boxes_.shown[1].text.find("File:\touter\n"), std::string::npos);
  std::string report = log();
  // Each filter run writes its own report, the inner guard's first because the search goes from
  // the inside out.
  EXPECT_EQ(count(report, kBegin), 2u);
  EXPECT_LT(report.find("File: inner:2\r\n"), report.find("File: outer:1\r\n"));
}

TEST_F(ZclExceptionGuard, RetryWithoutOuterGuardEndsTheProcessByTheFault) {
  boxes_.answers = {IDRETRY};
  // With no guard left to take it, the fault gets its default treatment, so the process dies by
  // the signal and not with an exit code.
  EXPECT_EXIT(zcl::guarded("zvrstg", 165, [] { return static_cast<ZERR>(ztest::read_at(nullptr)); }),
              testing::KilledBySignal(SIGSEGV), "");
}

TEST_F(ZclExceptionGuard, BoxThatCannotBeShownPassesTheFaultOn) {
  // 0 is what MessageBox returns when it fails, and the filter treats it like Retry. The final
  // status would be ZERR_EXCEPTION even if the inner guard had handled the fault, so the count of
  // two boxes is what proves that the outer one was asked.
  boxes_.answers = {0, IDIGNORE};
  ZERR status = zcl::guarded("outer", 1, [] {
    return zcl::guarded("inner", 2, [] { return static_cast<ZERR>(ztest::read_at(nullptr)); });
  });
  EXPECT_EQ(status, ZERR_EXCEPTION);
  EXPECT_EQ(boxes_.shown.size(), 2u);
}

TEST_F(ZclExceptionGuard, FaultIgnoredInsideLetsTheOuterBodyGoOn) {
  ZERR inner = ZERR_OK;
  ZERR status = zcl::guarded("outer", 1, [&] {
    inner = zcl::guarded("inner", 2, [] { return static_cast<ZERR>(ztest::read_at(nullptr)); });
    return static_cast<ZERR>(5);
  });
  EXPECT_EQ(inner, ZERR_EXCEPTION);
  EXPECT_EQ(status, 5);
  EXPECT_EQ(boxes_.shown.size(), 1u);
}

// Three frames between the guard and the fault; the filter's own buffers
// reuse their stack before the report walks it.
// Each uses its callee's result after the call, so that none is a tail call,
// and the null pointer is one the optimizer cannot see.
int* volatile nowhere = nullptr;
__attribute__((noinline)) int fault_level3() {
  volatile int r = ztest::read_at(nowhere);
  return r + 3;
}
__attribute__((noinline)) int fault_level2() {
  volatile int r = fault_level3();
  return r + 2;
}
__attribute__((noinline)) int fault_level1() {
  volatile int r = fault_level2();
  return r + 1;
}

TEST_F(ZclExceptionGuard, CallStackShowsTheFramesOfTheFault) {
  zcl::guarded("IMGSTORE", 3, [] { return static_cast<ZERR>(fault_level1()); });
  std::string report = log();
  size_t at = report.find("Address   Frame     Logical addr  Module\r\n");
  ASSERT_NE(at, std::string::npos) << report;
  std::string stack = report.substr(at);
  // The faulting function, the three levels and the guard: all in the
  // program, each frame above the one before.
  size_t line_start = stack.find("\r\n") + 2;
  unsigned long long previous_frame = 0;
  for (int i = 0; i < 5; ++i) {
    size_t line_end = stack.find("\r\n", line_start);
    ASSERT_NE(line_end, std::string::npos) << stack;
    std::string line = stack.substr(line_start, line_end - line_start);
    SCOPED_TRACE(line);
    unsigned long long code = 0, frame = 0;
    unsigned section = 0;
    // The third field is section:offset, of which only the section number is read; sections count
    // from 1.
    ASSERT_EQ(std::sscanf(line.c_str(), "%llX %llX %X:", &code, &frame, &section), 3);
    EXPECT_GE(section, 1u);
    EXPECT_EQ(line.substr(line.size() - program_path().size()), program_path());
    // The stack grows downward, so each caller's frame lies at a higher address; an equal value
    // would mean that the walk stood still.
    EXPECT_GT(frame, previous_frame);
    previous_frame = frame;
    line_start = line_end + 2;
  }
}

// Calls of the filter itself.
class ZclExceptionFilter : public ZclExceptionGuard {};

TEST_F(ZclExceptionFilter, AnswersGiveStatusAndDisposition) {
  EXCEPTION_RECORD record{};
  record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
  record.ExceptionAddress = reinterpret_cast<PVOID>(&ZCLGetTickCount);
  CONTEXT context{};
  EXCEPTION_POINTERS info{&record, &context};
  // Abort and Ignore share a disposition, so the status, -53 against -289, is what tells them
  // apart. An answer that is not one of the box's buttons has the same effect as Retry.
  struct Case {
    int answer;
    ZERR status;
    LONG disposition;
  } cases[] = {
      {IDABORT, -53, EXCEPTION_EXECUTE_HANDLER},
      {IDRETRY, -289, EXCEPTION_CONTINUE_SEARCH},
      {IDIGNORE, -289, EXCEPTION_EXECUTE_HANDLER},
      {0, -289, EXCEPTION_CONTINUE_SEARCH},     // no box
      {IDOK, -289, EXCEPTION_CONTINUE_SEARCH},  // not one of its buttons
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    boxes_.answers = {c.answer};
    ZERR status = 1;
    EXPECT_EQ(ZCLGenericExceptionFilter(&info, "zvrstg", 165, &status), c.disposition);
    EXPECT_EQ(status, c.status);
    // Without a status variable only the disposition tells the answer.
    EXPECT_EQ(ZCLGenericExceptionFilter(&info, "zvrstg", 165, nullptr), c.disposition);
  }
  // The filter runs twice per case, yet the call without a status variable writes no report: five
  // reports for ten calls.
  EXPECT_EQ(count(log(), kBegin), std::size(cases));
}

TEST_F(ZclExceptionFilter, WithoutFullInformationNothingIsLogged) {
  EXCEPTION_RECORD record{};
  record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
  record.ExceptionAddress = reinterpret_cast<PVOID>(&ZCLGetTickCount);
  EXCEPTION_RECORD no_address = record;
  no_address.ExceptionAddress = nullptr;
  CONTEXT context{};
  EXCEPTION_POINTERS full{&record, &context};
  EXCEPTION_POINTERS without_record{nullptr, &context};
  EXCEPTION_POINTERS without_address{&no_address, &context};
  // Address 16 is not null but lies in a page that is normally unmapped, so the filter has to
  // probe the memory; a comparison with null would not catch it.
  EXCEPTION_POINTERS unreadable_record{reinterpret_cast<PEXCEPTION_RECORD>(16), &context};
  ZERR status = 0;
  struct Case {
    const char* name;
    EXCEPTION_POINTERS* info;
    const char* file;
    ZERR* status;
  } cases[] = {
      {"no information", nullptr, "f", &status},
      {"no record", &without_record, "f", &status},
      {"unreadable record", &unreadable_record, "f", &status},
      {"unreadable information", reinterpret_cast<EXCEPTION_POINTERS*>(16), "f", &status},
      {"no address", &without_address, "f", &status},
      {"no file name", &full, nullptr, &status},
      {"no status variable", &full, "f", nullptr},
  };
  boxes_.answers = {IDIGNORE};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.shown.clear();
    status = 0;
    EXPECT_EQ(ZCLGenericExceptionFilter(c.info, c.file, 9, c.status), EXCEPTION_EXECUTE_HANDLER);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    // Compared in full: the file name and line passed in do not appear, even in the cases where
    // both are given.
    EXPECT_EQ(boxes_.shown[0].text,
              std::string("Exception occurred, but no information was available.\n\n") + kChoice);
    EXPECT_EQ(boxes_.shown[0].caption, kTitle);
    if (c.status != nullptr) {
      EXPECT_EQ(status, ZERR_EXCEPTION);
    }
    EXPECT_FALSE(ztest::file_exists("C:\\zexcept.log"));
  }
}

TEST_F(ZclExceptionFilter, LogThatCannotBeWrittenStillShowsTheMessage) {
  // A folder where the log file would be.
  ztest::write_file("C:\\zexcept.log\\blocker", "");
  EXCEPTION_RECORD record{};
  record.ExceptionCode = EXCEPTION_INT_DIVIDE_BY_ZERO;
  record.ExceptionAddress = reinterpret_cast<PVOID>(&ZCLGetTickCount);
  // A null context does not count as missing information: the message still names the exception,
  // the file and the line.
  EXCEPTION_POINTERS info{&record, nullptr};
  ZERR status = 0;
  EXPECT_EQ(ZCLGenericExceptionFilter(&info, "f", 1, &status), EXCEPTION_EXECUTE_HANDLER);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text.rfind("Exception INT_DIVIDE_BY_ZERO occurred:\nFile:\tf\nLine:\t1\n", 0), 0u);
}

TEST(ZclExceptionHandler, OnlyAbortEndsTheProcess) {
  for (ZERR status : {ZERR{ZERR_EXCEPTION}, ZERR{ZERR_OK}, ZERR{-52}}) {
    // A status other than the abort one must pass through unchanged; -52 is right next to the -53
    // that the filter stores for Abort.
    EXPECT_EQ(ZCLGenericExceptionHandler(status), status);
  }
  EXPECT_EXIT(ZCLGenericExceptionHandler(ZCL_STATUS_ABORTED), testing::ExitedWithCode(3), "");
}

}  // namespace
