// A whole script against the board stand-in: the commands the board takes,
// in order and with their parameters, the loader's console output, and the
// status; then each failure road of a line, which ends the run there.

#include <functional>
#include <string>
#include <vector>

#include "loader_fixture.h"

namespace loadertest {
namespace {

// Fifteen lines with CR LF endings, in the order the board needs: the OS is loaded and started
// before primitives, and the task is loaded before it starts. UPDATE 0 and UPDATE 1 enclose a line
// whose echo must not appear.
constexpr char kGoldenScript[] =
    "OPEN ENGINE1\r\n"
    "DIR \\ACB\\BIN\r\n"
    "LOADOS\r\n"
    "STARTOS\r\n"
    "LOADPRIM TIMER\r\n"
    "LOADPRIM SCSI TERM_DEFAULT\r\n"
    "LOADPRIM COMPRESS 1F\r\n"
    "LOADTASK 80500001 TASK.OUT\r\n"
    "STARTTASK 80500001 2 30 4 5\r\n"
    "LOADFONT 70 FONT.FNT\r\n"
    "LOADFILE 71 TABLE.DAT\r\n"
    "UPDATE 0\r\n"
    "REM QUIET\r\n"
    "UPDATE 1\r\n"
    "REM LOUD\r\n";

// A command as the board must take it: its code and leading parameter dwords.
struct Expected {
  // `leading` is compared only as far as it goes: an empty list checks the code alone, and
  // trailing parameters may be left out.
  WORD code;
  std::vector<DWORD> leading;
};

// Gives both tests a board with its files and primitives but no running OS; the script brings that
// up itself.
class GoldenRunTest : public LoaderTest {
 public:
  void SetUp() override {
    // The base goes first: it sets up the access layer and writes the database.
    LoaderTest::SetUp();
    primitive_board();
  }
};

TEST_F(GoldenRunTest, AWholeScriptLoadsTheBoard) {
  open(2);
  const size_t before = os().taken().size();
  testing::internal::CaptureStdout();
  DWORD done = 0;
  const AcbStatus status = run(kGoldenScript, &done);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, 0u) << out;
  // Silenced lines count as done too, so all fifteen are expected.
  EXPECT_EQ(done, 15u);

  // The addresses of objects 0x70 and 0x71 are chosen at run time, so the expected announcements
  // take them from the board's own object list.
  const auto objects = os().objects();
  const DWORD timer = 0x80400001, scsi = 0x80400003, compress = 0x80400010, task = 0x80500001;
  constexpr WORD kAlloc = 1, kAnnounce = 8, kQuery = 10;
  // A primitive takes six commands: base + 2 to ask for it, allocate, announce, open with base,
  // then base + 2 twice. The announcement packs 7 into the high word and the base into the low
  // one, so TIMER gives 0x00070078. COMPRESS adds 198, with its 1F read as hexadecimal.
  const std::vector<Expected> expected{
      {122, {}}, {kAlloc, {}}, {kAnnounce, {timer, 7u << 16 | 120}}, {120, {}}, {122, {}}, {122, {}},
      {562, {}}, {kAlloc, {}}, {kAnnounce, {scsi, 7u << 16 | 560}}, {560, {0}}, {562, {}}, {562, {}},
      {182, {}}, {kAlloc, {}}, {kAnnounce, {compress, 7u << 16 | 180}}, {180, {}}, {182, {}}, {182, {}},
      {198, {0x1F, 0, 0, 0}},
      {kAlloc, {}}, {kAnnounce, {task, 0}}, {kQuery, {task}},
      {16, {task, 2, 30, 4, 5, 0}},
      {kAlloc, {700}}, {kAnnounce, {0x70, 0, objects.at(0x70).address, 0, 700}}, {kQuery, {0x70}},
      {kAlloc, {300}}, {kAnnounce, {0x71, 0, objects.at(0x71).address, 0, 300}}, {kQuery, {0x71}},
  };
  const auto taken = commands_after(before);
  // Fatal on purpose: the loop below indexes `expected` by the position in `taken`.
  ASSERT_EQ(taken.size(), expected.size()) << testing::PrintToString(codes_after(before));
  for (size_t i = 0; i < taken.size(); ++i) {
    EXPECT_EQ(taken[i].pcb_class, 346) << i;
    EXPECT_EQ(taken[i].code, expected[i].code) << i;
    for (size_t v = 0; v < expected[i].leading.size(); ++v)
      EXPECT_EQ(taken[i].parameter(4 * v), expected[i].leading[v]) << "command " << i << " value " << v;
  }
  // Six dwords: the task id, the four numbers of the line and a closing 0.
  EXPECT_EQ(taken[22].parameter_bytes, 24) << "STARTTASK";
  EXPECT_EQ(taken[9].parameter_bytes, 4) << "the SCSI primitive's termination option";
  EXPECT_EQ(taken[18].parameter_bytes, 16);

  // The console: each line echoed, the loads' and keywords' messages in order.
  const char* lines[] = {
      "\n 1 : OPEN ENGINE1\n",
      "\n    Board Type   : TX3090\n    IRQ          : 59\n    IO Base      : 0x0\n",
      "\n 2 : DIR \\ACB\\BIN\n",
      "\n 3 : LOADOS\n",
      "\n   OS version is: 3.5\n",
      "\n 4 : STARTOS\n",
      "\n 5 : LOADPRIM TIMER\n",
      "\n   Driver version is: 1.4\n",
      "\n 6 : LOADPRIM SCSI TERM_DEFAULT\n",
      "\n   Driver version is: 3.1\n",
      "\n 7 : LOADPRIM COMPRESS 1F\n",
      "\n   Driver version is: 1.0\n",
      "\n 8 : LOADTASK 80500001 TASK.OUT\n",
      "\n\tId is: 80500001\n",
      "\n 9 : STARTTASK 80500001 2 30 4 5\n",
      "\n10 : LOADFONT 70 FONT.FNT\n",
      "\n   Font load size = 0x2bc\n",
      "\n11 : LOADFILE 71 TABLE.DAT\n",
      "\n   File load size = 0x12c\n",
      "\n12 : UPDATE 0\n",
      "\n15 : REM LOUD\n",
  };
  // Moving `at` past each match makes this a check of order as well as presence. Sizes print in
  // hexadecimal, so the 700-byte font shows as 0x2bc.
  size_t at = 0;
  for (const char* line : lines) {
    const size_t found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << out;
    at = found + std::string(line).size();
  }
  EXPECT_EQ(out.find("REM QUIET"), std::string::npos) << "UPDATE 0 silences the echo";
  EXPECT_EQ(out.find("UPDATE 1"), std::string::npos);
}

// The failure roads of a line: the status, its text on the console, and
// the run ending at that line.
TEST_F(GoldenRunTest, EachFailureRoadEndsTheRunWithItsStatus) {
  open(2);
  // The rows start from a loaded board, because some of them unload TIMER or COMPRESS first.
  ASSERT_EQ(run(kGoldenScript), 0u);
  // The member pointer picks which status of a primitive fails, open_status or close_status, on a
  // fresh copy of its spec.
  auto with = [&](WORD base, uint32_t acbboard::PrimitiveSpec::*field, uint32_t status) {
    for (auto spec : test_primitives())
      if (spec.base == base) {
        spec.*field = status;
        primitives_->set(spec);
      }
  };
  struct Case {
    const char* what;
    std::string script;  // its last line fails, or every line succeeds
    // Runs just before its row. The change stays for later rows, so TIMER keeps failing to open;
    // no later row loads it.
    std::function<void()> arrange;
    AcbStatus status;
    // Counts the lines finished before the failing one: the unknown primitive row gives 1 for its
    // UNLOADPRIM. The overlong row has 4 + 95 = 99 characters, one above the limit.
    DWORD done;
    const char* text;
  } cases[] = {
      {"missing file", "LOADTASK 80500002 MISSING.OUT\nREM after\n", [] {}, 0x40001010, 0,
       "Host Error: Cannot open file"},
      {"unknown primitive", "UNLOADPRIM TIMER\nLOADPRIM TIMER\nREM after\n",
       [&] { with(120, &acbboard::PrimitiveSpec::open_status, 0x20001002); }, 0x20001002, 1,
       "ACBOS Error: Unknown primitive"},
      {"file exists counts as loaded", "LOADFILE 80500011 X2.LCA\nLOADPRIM SCANNER XEROX 620\nREM after\n",
       [] {}, 0, 3, nullptr},
      {"UNLOADPRIM failing", "UNLOADPRIM COMPRESS\nREM after\n",
       [&] { with(180, &acbboard::PrimitiveSpec::close_status, 0x30001002); }, 0x30001002, 0, nullptr},
      {"bad board slot", "ACTIVE 2\nREM after\n", [] {}, 0x70001008, 0, "Invalid argument"},
      {"line over 98 characters", "REM " + std::string(95, 'X') + "\nREM after\n", [] {}, 0x70001007, 0,
       "Invalid command line"},
      {"family not in the database", "LOADPRIM NOSUCH\nREM after\n", [] {}, 0x70001018, 0, "Bad INI Entry"},
  };
  for (const Case& c : cases) {
    c.arrange();
    testing::internal::CaptureStdout();
    DWORD done = 99;
    EXPECT_EQ(run(c.script, &done), c.status) << c.what;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(done, c.done) << c.what;
    // Rows without a text of their own expect the loader's standard message for the status.
    const std::string text = c.text ? c.text : LoadAcbError(c.status);
    if (c.status) {
      EXPECT_NE(out.find("\n" + text), std::string::npos) << c.what << "\n" << out;
      EXPECT_EQ(out.find("REM AFTER"), std::string::npos) << c.what << ": the run goes on";
    }
  }
}

}  // namespace
}  // namespace loadertest
