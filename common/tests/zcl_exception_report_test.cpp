/*
 * Checks the text and status of ZCLExceptionReport against an exception record, a register context
 * and a chain of stack frames that are all made by hand, so the text can be predicted. The report
 * follows the frame pointers through real memory, which is why the fixture maps a page for the
 * frames with a read-only page and a hole next to it. arrange() sets up one good baseline; a test
 * changes what it is about, calls report_of() and compares the string. Other tests cut the buffer
 * short or pass bad arguments.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "zcl310.h"

namespace {

// An array, not a pointer, so that sizeof gives its length plus the terminator; the truncation
// test relies on that.
constexpr char kBegin[] = "\r\n==================== Begin Exception Report ====================\r\n";
constexpr char kEnd[] = "==================== End Exception Report ====================\r\n\r\n";

// Addresses in no module: page 0 is never mapped.
constexpr DWORD64 kFaultAt = 0x1234;
constexpr uintptr_t kReturnA = 0x2000;
constexpr uintptr_t kReturnB = 0x3000;

// Declared apart from its definition because GCC does not take the attribute on a definition in
// this place. With it the compiler checks the arguments against the pattern.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
  // Longer text would be cut here without notice, so this is for single lines, not for whole
  // reports.
  char text[512];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(text, sizeof text, pattern, args);
  va_end(args);
  return text;
}

// Gives the report as a string, after checking that the byte just past the stated size is still
// the # put there. The string is read up to its first zero byte, so size must be at least 1 and
// the call must terminate what it writes, also when it cuts the text.
std::string report_of(EXCEPTION_POINTERS* info, const char* file, int line, DWORD size, ZERR* status = nullptr) {
  std::vector<char> buffer(size + 1, '#');
  ZERR result = ZCLExceptionReport(info, file, line, buffer.data(), size);
  if (status != nullptr) *status = result;
  EXPECT_EQ(buffer[size], '#') << "wrote past the size";
  return buffer.data();
}

// A stack of made-up frames (saved frame pointer, return address) in a
// writable page, with a read-only page right above it and a hole above that.
class ZclExceptionReport : public testing::Test {
 public:
  void SetUp() override {
    page_ = static_cast<size_t>(::getpagesize());
    // The first write check of a thread gives it the fault guard's signal
    // stack, a mapping of its own: made now, it cannot land in the hole.
    int warm = 0;
    ASSERT_FALSE(IsBadWritePtr(&warm, sizeof warm));
    // One mapping of three pages makes them neighbours; the second is then made read-only and the
    // third given back. Nothing may be mapped between that and the test, or the hole could be
    // filled.
    void* block = ::mmap(nullptr, 3 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    frames_ = static_cast<uintptr_t*>(block);
    read_only_ = reinterpret_cast<uintptr_t>(block) + page_;
    unmapped_ = read_only_ + page_;
    ::mprotect(reinterpret_cast<void*>(read_only_), page_, PROT_READ);
    ::munmap(reinterpret_cast<void*>(unmapped_), page_);
    arrange();
  }
  // Two pages only: the third was given back in SetUp, and its addresses may belong to another
  // mapping by now.
  void TearDown() override { ::munmap(frames_, 2 * page_); }

  // Restores the baseline: an access violation at kFaultAt, a distinct value in each printed
  // register so that a mix-up shows, and three linked frames. A test that goes through several
  // cases calls it before each one, so changes do not carry over.
  void arrange() {
    record_ = EXCEPTION_RECORD{};
    context_ = CONTEXT{};
    // Points at the fixture's own record and context, so a test can change those in place after
    // this.
    info_ = EXCEPTION_POINTERS{&record_, &context_};
    record_.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    record_.ExceptionAddress = reinterpret_cast<PVOID>(kFaultAt);
    context_.ContextFlags = CONTEXT_FULL;
    context_.Eax = 0x11111111;
    context_.Ebx = 0x22222222;
    context_.Ecx = 0x33333333;
    context_.Edx = 0x44444444;
    context_.Esi = 0x55555555;
    context_.Edi = 0x66666666;
    context_.SegCs = 0x33;
    context_.SegSs = 0x2B;
    context_.SegDs = 0x1;
    context_.SegEs = 0x2;
    context_.SegFs = 0x3;
    context_.SegGs = 0x4;
    context_.EFlags = 0x10246;
    context_.Rip = kFaultAt;
    // The registers are printed in 32 bits but the call stack shows whole addresses, so both
    // widths of the instruction and frame pointers are filled and have to agree.
    context_.Eip = static_cast<DWORD>(kFaultAt);
    context_.Esp = 0x0BADF00D;
    // Three frames, the last one returning to nowhere.
    link(0, 1, kReturnA);
    link(1, 2, kReturnB);
    // The zero return address ends the walk here, so the fourth frame named as the next one gets
    // no line.
    link(2, 3, 0);
    set_first_frame(frame(0));
  }

  // A frame is two words, so frame(i + 1) lies above frame(i), as a caller's frame does on a stack
  // that grows down.
  uintptr_t frame(int i) const { return reinterpret_cast<uintptr_t>(frames_ + 2 * i); }
  void link(int i, int next, uintptr_t return_address) { link_to(i, frame(next), return_address); }
  // Takes any address as the next frame, for the cases that leave the chain; link() can only name
  // a frame by its number.
  void link_to(int i, uintptr_t next, uintptr_t return_address) {
    frames_[2 * i] = next;
    frames_[2 * i + 1] = return_address;
  }
  void set_first_frame(uintptr_t at) {
    context_.Rbp = at;
    context_.Ebp = static_cast<DWORD>(at);
  }

  // The zeros are the section and offset of an address in no module, and the module name after
  // them is empty. Eight digits are a minimum: a longer frame address is printed whole.
  std::string frame_line(uintptr_t code, uintptr_t at) const {
    return format("%08llX  %08llX  0000:00000000 \r\n", static_cast<unsigned long long>(code),
                  static_cast<unsigned long long>(at));
  }

  size_t page_ = 0;
  uintptr_t* frames_ = nullptr;
  uintptr_t read_only_ = 0;
  uintptr_t unmapped_ = 0;
  EXCEPTION_RECORD record_{};
  CONTEXT context_{};
  EXCEPTION_POINTERS info_{&record_, &context_};
};

// Compares the whole report, so order, spacing and line ends all count. In the call stack a return
// address stands beside the caller's frame: kReturnA is stored in frame 0 but listed with
// frame(1).
TEST_F(ZclExceptionReport, PiecesInTheirOrderAndForm) {
  ZERR status = 1;
  std::string report = report_of(&info_, "zvrstg", 165, 4096, &status);
  EXPECT_EQ(status, 0);
  std::string expected = std::string(kBegin) +
                         "Exception code: C0000005 ACCESS_VIOLATION\r\n"
                         "File: zvrstg:165\r\n"
                         "Exception address:  00001234 00:00000000 \r\n"
                         "\r\nRegisters:\r\n"
                         "EAX:11111111\r\nEBX:22222222\r\nECX:33333333\r\nEDX:44444444\r\nESI:55555555\r\nEDI:66666666\r\n"
                         "CS:EIP:0033:00001234\r\n"
                         "SS:ESP:002B:0BADF00D  EBP:" +
                         format("%08X", context_.Ebp) +
                         "\r\n"
                         "DS:0001  ES:0002  FS:0003  GS:0004\r\n"
                         "Flags:00010246\r\n"
                         "\r\nCall stack:\r\n"
                         "Address   Frame     Logical addr  Module\r\n" +
                         frame_line(kFaultAt, frame(0)) + frame_line(kReturnA, frame(1)) +
                         frame_line(kReturnB, frame(2)) + kEnd;
  EXPECT_EQ(report, expected);
}

// The last three codes have no name of their own. 0xC0000007 lies between two named codes, so it
// must not borrow a neighbour's name.
TEST_F(ZclExceptionReport, CodesAreNamed) {
  struct Case {
    DWORD code;
    const char* name;
  } cases[] = {
      {0x80000001, "GUARD_PAGE"},
      {0x80000002, "DATATYPE_MISALIGNMENT"},
      {0x80000003, "BREAKPOINT"},
      {0x80000004, "SINGLE_STEP"},
      {0xC0000005, "ACCESS_VIOLATION"},
      {0xC0000006, "IN_PAGE_ERROR"},
      {0xC0000008, "INVALID_HANDLE"},
      {0xC000001D, "ILLEGAL_INSTRUCTION"},
      {0xC0000025, "NONCONTINUABLE_EXCEPTION"},
      {0xC0000026, "INVALID_DISPOSITION"},
      {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"},
      {0xC000008D, "FLT_DENORMAL_OPERAND"},
      {0xC000008E, "FLT_DIVIDE_BY_ZERO"},
      {0xC000008F, "FLT_INEXACT_RESULT"},
      {0xC0000090, "FLT_INVALID_OPERATION"},
      {0xC0000091, "FLT_OVERFLOW"},
      {0xC0000092, "FLT_STACK_CHECK"},
      {0xC0000093, "FLT_UNDERFLOW"},
      {0xC0000094, "INT_DIVIDE_BY_ZERO"},
      {0xC0000095, "INT_OVERFLOW"},
      {0xC0000096, "PRIV_INSTRUCTION"},
      {0xC00000FD, "STACK_OVERFLOW"},
      {0xE06D7363, "Unknown Exception"},
      {0xC0000007, "Unknown Exception"},
      {0, "Unknown Exception"},
  };
  for (const Case& c : cases) {
    record_.ExceptionCode = c.code;
    std::string report = report_of(&info_, "f", 1, 4096);
    // The line end is part of the search, so a name with anything added after it does not pass.
    EXPECT_NE(report.find(format("Exception code: %08X %s\r\n", c.code, c.name)), std::string::npos) << report;
  }
}

// A next frame must be aligned, higher than the current one and writable, or the walk ends before
// listing it. The cases that spoil frame 1's link therefore keep two lines, the fault and
// kReturnA, and lose kReturnB. A bad first frame leaves the fault's line alone and also drops the
// end banner, yet the status is still 0.
TEST_F(ZclExceptionReport, WalkEndsWhereTheChainStops) {
  enum Ending { kNormal, kMissingFrame };
  struct Case {
    const char* name;
    // Lambdas without captures, handed the fixture. They reach its members through a base class
    // reference, which needs those members to be public.
    void (*arrange)(ZclExceptionReport&);
    size_t lines;
    Ending ending;
  } cases[] = {
      {"zero return address", [](ZclExceptionReport&) {}, 3, kNormal},
      {"next frame misaligned", [](ZclExceptionReport& t) { t.link_to(1, t.frame(2) + 4, kReturnB); }, 2, kNormal},
      {"next frame below", [](ZclExceptionReport& t) { t.link(1, 0, kReturnB); }, 2, kNormal},
      {"next frame the same", [](ZclExceptionReport& t) { t.link(1, 1, kReturnB); }, 2, kNormal},
      {"next frame read-only", [](ZclExceptionReport& t) { t.link_to(1, t.read_only_, kReturnB); }, 2, kNormal},
      {"next frame unmapped", [](ZclExceptionReport& t) { t.link_to(1, t.unmapped_, kReturnB); }, 2, kNormal},
      {"first frame null", [](ZclExceptionReport& t) { t.set_first_frame(0); }, 1, kMissingFrame},
      {"first frame unreadable", [](ZclExceptionReport& t) { t.set_first_frame(8); }, 1, kMissingFrame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    arrange();
    c.arrange(*this);
    ZERR status = 1;
    std::string report = report_of(&info_, "f", 1, 4096, &status);
    EXPECT_EQ(status, 0);
    // 42 is the length of the heading with its line end, so the text starts at the first frame
    // line.
    std::string stack = report.substr(report.find("Address   Frame     Logical addr  Module\r\n") + 42);
    size_t lines = 0;
    // No made-up address is in a module, so each frame line ends in this same text and counting it
    // counts the lines.
    for (size_t at = 0; (at = stack.find("  0000:00000000 \r\n", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, c.lines) << report;
    EXPECT_EQ(report.find(kEnd) != std::string::npos, c.ending == kNormal) << report;
  }
}

TEST_F(ZclExceptionReport, AddressInAModuleNamesItsSegmentAndFile) {
  // A function of the library under test is an address sure to lie in a loaded module.
  record_.ExceptionAddress = reinterpret_cast<PVOID>(&ZCLGetTickCount);
  std::string report = report_of(&info_, "f", 1, 4096);
  size_t at = report.find("Exception address:  ");
  ASSERT_NE(at, std::string::npos);
  std::string line = report.substr(at, report.find("\r\n", at) - at);
  unsigned long long address = 0;
  unsigned section = 0, offset = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "Exception address:  %llX %X:%X", &address, &section, &offset), 3) << line;
  EXPECT_EQ(address, reinterpret_cast<uintptr_t>(&ZCLGetTickCount));
  // Sections count from 1 here; 0 is what an address in no module shows. The offset depends on the
  // build, so it only has to parse.
  EXPECT_GE(section, 1u);
  // Only the last 11 characters are compared, since the directory depends on where the library was
  // loaded from.
  EXPECT_EQ(line.substr(line.size() - 11), "/ZCL310.dll");
}

TEST_F(ZclExceptionReport, PieceThatDoesNotFitIsCutAndEndsTheReport) {
  std::string full = report_of(&info_, "zvrstg", 165, 4096);
  ASSERT_GT(full.size(), 400u);
  // Sizes that cut inside the first piece, at a piece's edge, inside the
  // registers, inside the call stack, and that just fit.
  size_t begin = sizeof kBegin - 1;
  size_t registers = full.find("EAX:");
  size_t stack = full.find("Address   Frame");
  // A size of begin loses the banner's last character to the terminator, begin + 1 holds the
  // banner exactly, and begin + 2 lets in one character of the next piece. Likewise full.size() is
  // one byte short and full.size() + 1 is the smallest size that succeeds.
  for (size_t size : {size_t{1}, size_t{2}, size_t{10}, begin, begin + 1, begin + 2, registers + 5, stack + 3,
                      full.size(), full.size() + 1}) {
    SCOPED_TRACE(size);
    ZERR status = 1;
    std::string cut = report_of(&info_, "zvrstg", 165, static_cast<DWORD>(size), &status);
    // One byte of the size goes to the terminator, so size 10 keeps 9 characters of the full
    // report.
    size_t kept = std::min(size - 1, full.size());
    EXPECT_EQ(cut, full.substr(0, kept));
    EXPECT_EQ(status, kept < full.size() ? ZERR_BUFFER_SMALL : ZERR_OK);
  }
}

TEST_F(ZclExceptionReport, BadArgumentsWriteNothing) {
  char buffer[64] = "untouched";
  EXCEPTION_POINTERS no_record{nullptr, &context_};
  EXPECT_EQ(ZCLExceptionReport(&info_, "f", 1, nullptr, 64), ZERR_BAD_POINTER);
  // This page can be read but not written, so the buffer has to be checked for writing.
  EXPECT_EQ(ZCLExceptionReport(&info_, "f", 1, reinterpret_cast<LPSTR>(read_only_), 64), ZERR_BAD_POINTER);
  EXPECT_EQ(ZCLExceptionReport(nullptr, "f", 1, buffer, sizeof buffer), ZERR_BAD_POINTER);
  EXPECT_EQ(ZCLExceptionReport(&no_record, "f", 1, buffer, sizeof buffer), ZERR_BAD_POINTER);
  EXPECT_STREQ(buffer, "untouched");
  // With size 0 there is no room even for the terminator, so the buffer must stay as it is.
  EXPECT_EQ(ZCLExceptionReport(&info_, "f", 1, buffer, 0), ZERR_BUFFER_SMALL);
  EXPECT_STREQ(buffer, "untouched");
}

// A null context takes away both the registers and the call stack, but the end banner stays,
// unlike with a bad first frame. A null file name prints as nothing before the colon.
TEST_F(ZclExceptionReport, WithoutContextOrFileTheOtherPiecesStand) {
  info_.ContextRecord = nullptr;
  std::string report = report_of(&info_, nullptr, 4, 4096);
  EXPECT_EQ(report, std::string(kBegin) +
                        "Exception code: C0000005 ACCESS_VIOLATION\r\n"
                        "File: :4\r\n"
                        "Exception address:  00001234 00:00000000 \r\n" +
                        kEnd);
}

}  // namespace
