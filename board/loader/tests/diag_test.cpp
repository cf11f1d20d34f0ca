// DIAG on the TX3090 stand-in: options, verification, memory figures, the
// host's tests with a stuck bit, the onboard tests through the boot PROM,
// and the line's result.

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "loader_fixture.h"
#include "win/kernel/host.h"

namespace loadertest {
namespace {

class DiagTest : public LoaderTest {
 public:
  // One board with the slot keys; the driver loads afresh for it.
  void board_of(std::map<std::string, std::string> keys = {}) {
    zwin::kernel::unload_service("acb");
    slot_keys_ = std::move(keys);
    boards(1);
  }
  // Runs a DIAG line in output mode 1; the status and what was said.
  std::string diag(const std::string& line, AcbStatus* status = nullptr) {
    LoadAcbOptions options{1, "C:\\diag.txt", nullptr};
    EXPECT_EQ(LoadAcbOpen(&options), 0u);
    const AcbStatus got = run(line + "\n");
    if (status) *status = got;
    LoadAcbClose();
    return read_host_file("diag.txt");
  }
  static void says(const std::string& out, std::initializer_list<const char*> texts) {
    size_t at = 0;
    for (const char* text : texts) {
      const size_t found = out.find(text, at);
      ASSERT_NE(found, std::string::npos) << "missing, in order: " << text << "\n" << out;
      at = found + 1;
    }
  }
  static size_t times(const std::string& out, const std::string& text) {
    size_t n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
    return n;
  }
};

TEST_F(DiagTest, ClearingOnTheDefaultBoard) {
  board_of();
  AcbStatus status = 1;
  const std::string out = diag("DIAG ENGINE1 C", &status);
  EXPECT_EQ(status, 0u);
  says(out, {"\n    Board Type   : TX3090", "\n - Board has been verified of being type TX3090.",
             "\n - Board prom version: 1.2 ", "\n - Memory starts at 0x0100000 for 32Mb.",
             "\n - Onboard diagnostics activated.", "\n - Onboard CPU Test. Passed.",
             "\n - clearing memory. Range 0x0140000 => 0x20fffff.", "\n\nErrors encountered during diagnostics: 0\n"});
  EXPECT_EQ(board().prom_commands(), (std::vector<uint32_t>{3, 4, 2}));
}

TEST_F(DiagTest, OptionsAndBadArguments) {
  board_of();
  struct Case {
    const char* line;
    AcbStatus status;
  } cases[] = {
      {"DIAG", 0x70001008},          {"DIAG ENGINE1 Q", 0x70001008}, {"DIAG ENGINE1 B3", 0x70001008},
      {"DIAG ENGINE1 H", 0x70001008}, {"DIAG ENGINE1 TIME", 0},      {"DIAG ENGINE1 XTRA", 0},
      {"DIAG ENGINE9", 0x40001001},
  };
  for (const Case& c : cases) {
    AcbStatus status = 1;
    diag(c.line, &status);
    EXPECT_EQ(status, c.status) << c.line;
  }
  says(diag("DIAG ENGINE1 T I"), {"\n * Note: time test not available", "\n - Onboard diagnostics activated.",
                                  "\n * Note: interrupt test not available"});
}

TEST_F(DiagTest, AStuckBitFailsTheOnboardAndTheHostTests) {
  board_of({{"MemorySize", "0x60000"}, {"StuckBitAddress", "0x145000"}});
  AcbStatus status = 0;
  std::string out = diag("DIAG ENGINE1 B1", &status);
  EXPECT_EQ(status, 0x7000100Cu);
  // The word at 0x145000 was written as the pattern times 3^0x2800 and
  // reads with bit 8 (bit 0 of its first byte) clear.
  WORD want = 0x5392;
  for (int i = 0; i < 0x2800; ++i) want = static_cast<WORD>(want * 3);
  char line[96];
  std::snprintf(line, sizeof line, "\nERROR : address = %07lx. Expected 0x%lx Got 0x%lx", 0x145000ul,
                static_cast<unsigned long>(want), static_cast<unsigned long>(want & 0xFEFF));
  ASSERT_TRUE(want & 0x100);
  says(out, {"\n - GSP memory test. Range 0x0140000 => 0x015ffff.", line, "Zivra board memory test failure",
             "Errors encountered during diagnostics: 1"});
  diag("DIAG ENGINE1 B1 X", &status);
  EXPECT_EQ(status, 0u);

}

// The host's words hold their bytes low first: bit 8 of the word at
// 0x145000 is bit 0 of the byte at 0x145001.
TEST_F(DiagTest, AStuckBitFailsTheHostTestsOncePerBlock) {
  board_of({{"MemorySize", "0x60000"}, {"StuckBitAddress", "0x145001"}});
  AcbStatus status = 0;
  std::string out = diag("DIAG ENGINE1 H1", &status);
  EXPECT_EQ(status, 0x7000100Cu);
  EXPECT_EQ(times(out, "\nERROR : address = 0145000. Expected 0x"), 1u) << out;
  EXPECT_EQ(times(out, "\nERROR : address = "), 1u) << out;
  diag("DIAG ENGINE1 H1 X", &status);
  EXPECT_EQ(status, 0u);

  // A bit that reads 0 fails its own set test and the clear test of every
  // other bit; " Passed." only before the first error of a half.
  out = diag("DIAG ENGINE1 H2", &status);
  EXPECT_EQ(status, 0x7000100Cu);
  EXPECT_EQ(times(out, "\nERROR : address = 0145000. Expected 0x100 Got 0x0 "), 1u) << out;
  EXPECT_EQ(times(out, "\nERROR : address = 0145000. Expected 0xfeff"), 0u) << out;
  EXPECT_EQ(times(out, "\nERROR : address = "), 16u) << out;
  says(out, {"\n - HOST memory bit test (set). Range 0x0140000 => 0x015ffff.", "\n -   BIT 7  Passed.",
             "\n -   BIT 8\nERROR", "\n - HOST memory bit test (clear).", "\n -   BIT 0\nERROR",
             "Errors encountered during diagnostics: 16"});
  EXPECT_EQ(times(out, "Passed."), 8u) << out;
}

TEST_F(DiagTest, MemoryFiguresAndSmallBanks) {
  struct Case {
    const char* size;
    const char* said;
  } cases[] = {{"0x200000", "for 2Mb."}, {"0x180000", "for 1.5Mb."}, {"0xA0000", "for .6Mb."}};
  for (const Case& c : cases) {
    board_of({{"MemorySize", c.size}});
    says(diag("DIAG ENGINE1"), {c.said});
  }
  // The PROM leaves 0x40000 bytes below the first free address: a bank of
  // fewer than 2048 words past it is neither written nor read.
  board_of({{"MemorySize", "0x40800"}, {"StuckBitAddress", "0x140001"}});
  AcbStatus status = 1;
  says(diag("DIAG ENGINE1 H1", &status), {"\n - HOST memory pattern test. Range 0x0140000 => 0x01407ff. Passed."});
  EXPECT_EQ(status, 0u);
}

TEST_F(DiagTest, PromFailuresAndTheRunsEnd) {
  struct Case {
    const char* key;
    const char* value;
    const char* options;
    AcbStatus status;
  } cases[] = {
      {"PromHung", "1", "C", 0x7000100D},        // the diagnostics never start
      {"BadPromMark", "1", "", 0x4000101A},     // verification reads no PROM
      {"PromKind", "1", "", 0},                 // a TX3095 answering for a TX3090 verifies
  };
  for (const Case& c : cases) {
    board_of({{c.key, c.value}});
    AcbStatus status = 1;
    const std::string out = diag(std::string("DIAG ENGINE1 ") + c.options, &status);
    EXPECT_EQ(status, c.status) << c.key << "\n" << out;
  }
}

// Standard input for the length of a DIAG line: a pipe holding `bytes`, or
// closed.
class StandardInput {
 public:
  explicit StandardInput(const char* bytes) : saved_(dup(0)) {
    if (!bytes) {
      close(0);
      return;
    }
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], bytes, strlen(bytes)), static_cast<ssize_t>(strlen(bytes)));
    dup2(fds[0], 0);
    close(fds[0]);
    writer_ = fds[1];
  }
  ~StandardInput() {
    dup2(saved_, 0);
    close(saved_);
    if (writer_ >= 0) close(writer_);
  }

 private:
  int saved_, writer_ = -1;
};

TEST_F(DiagTest, RepeatsEndAtAByteOnStandardInputOrAFailingPass) {
  struct Case {
    const char* input;
    const char* line;
    AcbStatus status;
  } cases[] = {
      {"k", "DIAG ENGINE1 R", 0},         // a key waits after the first pass
      {nullptr, "DIAG ENGINE1 R", 0},     // no standard input: one pass
      {"", "DIAG ENGINE1 R B1", 0x7000100C},  // nothing waits, but the pass fails
  };
  for (const Case& c : cases) {
    board_of({{"MemorySize", "0x60000"}, {"StuckBitAddress", "0x145000"}});
    AcbStatus status = 1;
    std::string out;
    {
      StandardInput input(c.input);
      out = diag(c.line, &status);
    }
    EXPECT_EQ(status, c.status) << c.line;
    says(out, {"\n*** Diagnostic Loop Count = 1. Errors encountered: 0. (Press any key to exit)"});
    EXPECT_EQ(out.find("Loop Count = 2"), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace loadertest
