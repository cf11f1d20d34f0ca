// The load keywords through the board: the board OS, tasks, fonts, data
// files and primitives found in the driver database, with the commands each
// primitive answers and the log driver.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "loader_fixture.h"

namespace loadertest {
namespace {

using Codes = std::vector<WORD>;

class LoadKeywordsTest : public LoaderTest {
 public:
  void SetUp() override {
    LoaderTest::SetUp();
    primitive_board();
  }
  bool holds(DWORD id) { return os().objects().count(id) == 1; }
  // The commands a script sent, after the board was brought up.
  Codes codes_of(const std::string& script, AcbStatus expected = 0) {
    // The status check does not stop the test, so a script with an unexpected status still returns
    // its codes and both mismatches are reported.
    const size_t before = os().taken().size();
    EXPECT_EQ(run(script), expected) << script;
    return codes_after(before);
  }
};

TEST_F(LoadKeywordsTest, OsTasksFontsAndFilesAreLoadedAndEchoed) {
  LoadAcbOptions options{1, "C:\\out.txt", nullptr};
  ASSERT_EQ(LoadAcbOpen(&options), 0u);
  DWORD done = 0;
  ASSERT_EQ(run(std::string(kBringUp) + "LOADTASK 80500001 TASK.OUT\nLOADFONT 70 FONT.FNT\nLOADFILE 71 TABLE.DAT\n", &done),
            0u);
  // Three lines of bring-up and the three loads.
  EXPECT_EQ(done, 6u);
  for (DWORD id : {0x80500001u, 0x70u, 0x71u}) EXPECT_TRUE(holds(id)) << std::hex << id;
  EXPECT_EQ(os().objects()[0x70].size, 700u);
  // The display file is read after the close, when its output is complete. The load size 0x12c it
  // reports for TABLE.DAT is 300 bytes.
  LoadAcbClose();
  const std::string out = read_host_file("out.txt");
  for (const char* said : {"\n   OS version is: 3.5\n", "\n\tId is: 80500001\n", "\n   Font load address = 0x",
                           "\n   File load size = 0x12c\n"})
    EXPECT_NE(out.find(said), std::string::npos) << said << "\n" << out;
}

TEST_F(LoadKeywordsTest, LoadFailures) {
  open();
  ASSERT_EQ(run(kBringUp), 0u);
  struct Case {
    const char* script;
    AcbStatus status;
  } cases[] = {
      {"LOADTASK 1 NOSUCH.OUT\n", 0x40001010},
      {"LOADFONT 70 TABLE.DAT\n", 0x40001016},                         // not a font
      {"LOADFILE 72\n", 0x70001008},
      {"LOADTASK 80500002 TASK.OUT\nLOADTASK 80500002 TASK.OUT\n", 0x20001003},  // the id is taken
      {"LOADPRIM\n", 0x70001008},
      {"LOADPRIM NOSUCH\n", 0x70001018},
      {"LOADPRIM NOFILE\n", 0x70001017},
      {"LOADPRIM UART\n", 0x70001018},                                 // no TX3080 here
      {"LOADPRIM SCSI\n", 0x70001008},                                 // the termination option is missing
      {"LOADPRIM SPECIFIC 80400099 120 NOSUCH.O\n", 0x40001010},
      {"LOADPRIM SPECIFIC 80400099 120\n", 0x70001008},
      {"LOADPRIM LOG 3 BOGUS\n", 0x70001008},
      {"UNLOADPRIM NOSUCH\n", 0x70001018},
      {"ACTIVE 3\n", 0x70001008},
  };
  // The cases share one session, since a failed line leaves the loader open and usable. An object
  // loaded by one case is still there for the next: 80500002 stays taken, so a new case needs an
  // id of its own.
  for (const Case& c : cases) EXPECT_EQ(run(c.script), c.status) << c.script;
}

// A line's file must lie inside the machine root: a name that climbs out
// of it, a host path and a link that points out each fail as a file that
// does not open, and nothing is loaded from them.
TEST_F(LoadKeywordsTest, FilesOutsideTheMachineRootAreNotLoaded) {
  open();
  ASSERT_EQ(run(kBringUp), 0u);
  // The file lies beside the machine root and carries the root's folder name, so runs with
  // different roots do not share it.
  const fs::path outside = fs::path(std::getenv("ZIVRA_ROOT")).parent_path() /
                           ("outside-" + fs::path(std::getenv("ZIVRA_ROOT")).filename().string() + ".dat");
  {
    std::ofstream(outside) << std::string(300, 'x');
  }
  std::string climb;
  for (int i = 0; i < 10; ++i) climb += "..\\";  // to the host's "/" from the folder the tests run in
  fs::create_symlink(outside, host_path("ACB/BIN/LINKED.DAT"));
  // relative_path drops the leading slash so that the path can follow the climb. A script line
  // holds 98 characters at most: "LOADFILE 73 " takes 12 and the climb 30, which leaves 56 for the
  // host path in the first name.
  const std::string names[] = {climb + outside.relative_path().string(), outside.string(), "LINKED.DAT"};
  for (const std::string& name : names) {
    EXPECT_EQ(run("LOADFILE 73 " + name + "\n"), 0x40001010u) << name;
    EXPECT_FALSE(holds(0x73)) << name;
  }
  // The same id and keyword now succeed, so the refusals above came from where the files lie.
  EXPECT_EQ(run("LOADFILE 73 TABLE.DAT\n"), 0u);  // a file of the root loads
  fs::remove(outside);
}

TEST_F(LoadKeywordsTest, TheOsMustBeInTheDatabaseAndItsFileMustOpen) {
  struct Case {
    const char* database;
    AcbStatus status;
  } cases[] = {
      {"[Engine1]\nProcessor=TX3090\nId=0x0400\n", 0x70001018},
      {"[Engine1]\nProcessor=TX3090\nId=0x0400\n[ACBOS_1]\nEngines=0x400\nDriverFile=missing.out\n", 0x40001010},
      {"[Engine1]\nProcessor=TX3090\n", 0x70001017},  // OPEN itself fails: no engine id
  };
  for (const Case& c : cases) {
    // Written before the open so that both OPEN and LOADOS meet this case's database. The first
    // lacks a section for the board OS, the second names a file that is not there.
    write_host_file("ACB/BIN/bpdriver.dat", c.database);
    open(2);
    testing::internal::CaptureStdout();
    EXPECT_EQ(run("OPEN ENGINE1\nLOADOS\n"), c.status) << c.database;
    const std::string out = testing::internal::GetCapturedStdout();
    if (c.status == 0x40001010) {
      // The message shows the path the loader built: the DriverFile name from the database behind
      // the folder \ACB\BIN.
      EXPECT_NE(out.find("\nCannot open file \\ACB\\BIN\\missing.out"), std::string::npos) << out;
    }
    LoadAcbClose();
  }
}

TEST_F(LoadKeywordsTest, EachPrimitiveIsAskedLoadedOpenedAndAskedAgain) {
  open();
  ASSERT_EQ(run(kBringUp), 0u);
  // The other codes are counted from a primitive's base: the base opens it, base + 1 closes it and
  // base + 2 asks for it. TIMER has base 120, so 122 asks first, 1 and 8 load the object, 120
  // opens it and 122 asks again. COMPRESS, with base 180, adds 198 to carry its parameter.
  constexpr WORD kAlloc = 1, kAnnounce = 8, kDelete = 9;
  struct Case {
    const char* script;
    Codes codes;
  } cases[] = {
      {"LOADPRIM TIMER\n", {122, kAlloc, kAnnounce, 120, 122, 122}},
      {"LOADPRIM TIMER\n", {122}},  // already loaded: nothing more
      {"LOADPRIM SCSI TERM_DISABLE\n", {562, kAlloc, kAnnounce, 560, 562, 562}},
      {"LOADPRIM COMPRESS 1F\n", {182, kAlloc, kAnnounce, 180, 182, 182, 198}},
      {"UNLOADPRIM TIMER\n", {121, kDelete}},
      {"UNLOADPRIM SPECIFIC 80400010 180\n", {181, kDelete}},
      {"LOADPRIM SPECIFIC 80400001 120 TIMER.O\n", {122, kAlloc, kAnnounce, 120, 122, 122}},
  };
  // The table runs in order on one board: the second TIMER line finds the first one's object, and
  // the UNLOADPRIM TIMER line is what lets the last case load the same id again.
  for (const Case& c : cases) EXPECT_EQ(codes_of(c.script), c.codes) << c.script;
  const auto taken = os().taken();
  // Searches from the end, so it returns the newest command of a code. The code must have been
  // sent, because the result is dereferenced without a check.
  auto last = [&](WORD code) {
    return *std::find_if(taken.rbegin(), taken.rend(), [&](const auto& t) { return t.code == code; });
  };
  EXPECT_EQ(last(560).parameter_bytes, 4);
  EXPECT_EQ(last(560).parameter(0), 1u) << "TERM_DISABLE";
  EXPECT_EQ(last(198).parameter_bytes, 16);
  EXPECT_EQ(last(198).parameter(0), 0x1Fu);
  const acbboard::LoadedObject timer = os().objects()[0x80400001];
  EXPECT_EQ(timer.first, 120);
  EXPECT_EQ(timer.second, 7);
  EXPECT_FALSE(holds(0x80400010)) << "unloaded";
}

// What a script sets on the board, the board keeps: the tasks it started
// with their values (until the task goes), the border and the general
// memory kept free, which cannot be more than the board holds.
TEST_F(LoadKeywordsTest, TheBoardKeepsWhatTheScriptSets) {
  open();
  ASSERT_EQ(run(std::string(kBringUp) + "LOADTASK 80500001 TASK.OUT\nSTARTTASK 80500001 2 30 4 5\nSETBORDER 1F\n"
                "MINGEN 64\n"),
            0u);
  const auto started = os().started_tasks();
  ASSERT_EQ(started.count(0x80500001), 1u);
  EXPECT_EQ(started.at(0x80500001), (acbboard::StartedTask{{2, 30, 4, 5}}));
  EXPECT_EQ(os().border(), 0x1Fu);
  EXPECT_EQ(os().general_minimum(), 65536u);
  // 4000000 * 1024 is 4096000000, which still fits in 32 bits, so the board sees the true size and
  // refuses it. The minimum set before stays in force.
  EXPECT_EQ(run("MINGEN 4000000\n"), acbboard::kOsBadParameter) << "4 GB of a board of 16 MB";
  EXPECT_EQ(os().general_minimum(), 65536u);
  ASSERT_EQ(run("UNLOADTASK 80500001\n"), 0u);
  EXPECT_TRUE(os().started_tasks().empty());
  // The file is still on disk, but the board starts a task by its loaded object, which is gone.
  EXPECT_EQ(run("STARTTASK 80500001 2 30 4 5\n"), acbboard::kOsNoMemoryFile);
}

// A primitive the board has no spec of is served once loaded: opened,
// asked, closed, as version 1.0 named by its object id.
TEST_F(LoadKeywordsTest, APrimitiveOfAnyBaseAnswersOnceLoaded) {
  testing::internal::CaptureStdout();
  open(2);
  ASSERT_EQ(run(std::string(kBringUp) + "LOADPRIM SPECIFIC 80400077 420 TIMER.O\n"), 0u);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\n   Driver version is: 1.0\n"), std::string::npos) << out;
  EXPECT_EQ(codes_of("UNLOADPRIM SPECIFIC 80400077 420\n"), (Codes{421, 9}));
  // The primitive is asked for before its file is opened. The missing file then ends the line
  // before any memory is allocated, so 432 is the one command sent.
  EXPECT_EQ(codes_of("LOADPRIM SPECIFIC 80400078 430 NOSUCH.O\n", 0x40001010), Codes{432});
}

TEST_F(LoadKeywordsTest, SpecificNeedsNoDatabase) {
  open();
  ASSERT_EQ(run(kBringUp), 0u);
  // Removed after the bring-up, because OPEN and LOADOS need the database themselves.
  fs::remove(host_path("ACB/BIN/bpdriver.dat"));
  EXPECT_EQ(run("LOADPRIM SPECIFIC 80400001 120 TIMER.O\n"), 0u);
  EXPECT_TRUE(holds(0x80400001));
  EXPECT_EQ(run("LOADPRIM TIMER\n"), 0x70001018u) << "a family needs the database";
}

TEST_F(LoadKeywordsTest, APrimitiveTheBoardAlreadyAnswersIsLeftAlone) {
  auto specs = test_primitives();
  for (auto& spec : specs)
    if (spec.base == 120) spec.built_in = true;
  // Attached before the bring-up, so the board answers 122 from the start. That first answer ends
  // the line: nothing is allocated and no object appears in the table.
  primitives_ = std::make_unique<acbboard::PrimitiveStandIn>(specs);
  primitives_->attach(os());
  open();
  ASSERT_EQ(run(kBringUp), 0u);
  EXPECT_EQ(codes_of("LOADPRIM TIMER\n"), Codes{122});
  EXPECT_FALSE(holds(0x80400001));
}

TEST_F(LoadKeywordsTest, FailedOpensUnloadAndFailedClosesStopTheRun) {
  open();
  ASSERT_EQ(run(kBringUp), 0u);
  // The last spec is just a starting value; the loop replaces it with the one of base 120.
  auto timer = test_primitives().back();
  for (auto& spec : test_primitives())
    if (spec.base == 120) timer = spec;
  timer.open_status = acbboard::kOsUnknownPrimitive;
  primitives_->set(timer);
  // The failed open is followed by the delete command 9 without the close 121, since there is
  // nothing open to close.
  EXPECT_EQ(codes_of("LOADPRIM TIMER\n", 0x20001002), (Codes{122, 1, 8, 120, 9}));
  EXPECT_FALSE(holds(0x80400001)) << "a primitive that did not open is unloaded";

  timer.open_status = 0;
  timer.close_status = 0x30001002;
  primitives_->set(timer);
  ASSERT_EQ(run("LOADPRIM TIMER\n"), 0u);
  DWORD done = 9;
  // The close comes before the delete, so when it fails the delete is not sent and the object
  // remains. The failed line is not counted, hence 0 done.
  EXPECT_EQ(run("UNLOADPRIM TIMER\nREM never\n", &done), 0x30001002u);
  EXPECT_EQ(done, 0u);
  EXPECT_TRUE(holds(0x80400001)) << "a failed close keeps the object";
}

TEST_F(LoadKeywordsTest, LoggingLoadsTheLogDriverOnceAndSetsLevels) {
  open(2);
  ASSERT_EQ(run(kBringUp), 0u);
  testing::internal::CaptureStdout();
  const Codes timer = codes_of("LOADPRIM TIMER X,LOG2\n");
  // 902 asks for the log driver, which is loaded and opened between the first question to the
  // timer and the timer's own load. The level goes out as 903 after the timer is loaded but before
  // 120 opens it, so logging is set up by the time the primitive starts.
  EXPECT_EQ(timer, (Codes{122, 902, 1, 8, 900, 902, 1, 8, 10, 903, 120, 122, 122}));
  // The log driver now answers 902, so its load and the open 900 are not repeated.
  EXPECT_EQ(codes_of("LOADTASK 80400005 TASK.OUT LOG\n"), (Codes{902, 1, 8, 10, 903, 10}));
  EXPECT_EQ(codes_of("LOADPRIM LOG 3 0 ZDB MICRO\n"), (Codes{902}));  // the log driver is there: nothing to load
  const std::string out = testing::internal::GetCapturedStdout();
  for (const char* said : {"\n   **Logging enabled**\n", "\n\tDriver version is: 1.2\n\n", "** Log Level = 2 **\n",
                           "** Log Level = 1 **\n", "\n Load log driver for application \n"})
    EXPECT_NE(out.find(said), std::string::npos) << said << "\n" << out;
  EXPECT_EQ(os().objects()[0x80300021].first, 900);
  std::vector<acbboard::OsCommand> levels;
  for (const auto& c : os().taken())
    if (c.code == 903) levels.push_back(c);
  // One level command for each of the two lines that asked for logging; the LOADPRIM LOG line
  // sends none.
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0].parameter_bytes, 144);
  // The block starts with the object's load address, then the two masks at bytes 4 and 8, then the
  // file's path as zero-terminated text from byte 12.
  EXPECT_EQ(levels[0].parameter(0), os().objects()[0x80400001].address);
  EXPECT_EQ(levels[0].parameter(4), 0x0010u);
  EXPECT_EQ(levels[0].parameter(8), 0x0010u) << "LOG2: both masks";
  EXPECT_EQ(levels[1].parameter(4), 0x0040u);
  EXPECT_EQ(levels[1].parameter(8), 0u) << "LOG: the first mask only";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(levels[0].parameters.data() + 12)), "\\ACB\\BIN\\timer.o");
}

TEST_F(LoadKeywordsTest, LogKindsGoToTheLogDriver) {
  open();
  ASSERT_EQ(run(kBringUp), 0u);
  EXPECT_EQ(codes_of("LOADPRIM LOG 3 0 ZDB MICRO\n"), (Codes{902, 1, 8, 900, 902, 902, 904, 904, 904}));
  std::vector<std::vector<uint32_t>> sent;
  // Each command is three dwords. In the first, the low half is 2 and the high half the kind, so
  // 0x80002 is kind 8 and 0x100002 is kind 0x10.
  for (const auto& c : os().taken())
    if (c.code == 904) sent.push_back({c.parameter(0), c.parameter(4), c.parameter(8)});
  // u16 2 and the kind in the first dword, then the value and 0.
  EXPECT_EQ(sent, (std::vector<std::vector<uint32_t>>{{0x10002, 3, 0}, {0x80002, 1, 0}, {0x100002, 1, 0}}));
}

TEST_F(LoadKeywordsTest, AMissingLogDriverFailsTheLine) {
  fs::remove(host_path("ACB/BIN/bplog.o"));
  open();
  ASSERT_EQ(run(kBringUp), 0u);
  // The log driver is looked for before the timer is allocated, so this failure leaves no timer on
  // the board.
  EXPECT_EQ(run("LOADPRIM TIMER LOG\n"), 0x70001006u);
  EXPECT_FALSE(holds(0x80400001));
}

}  // namespace
}  // namespace loadertest
