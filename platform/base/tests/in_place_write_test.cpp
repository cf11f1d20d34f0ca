// A group's member (uid 4321 of group 777) replacing uid 1234's 0664 page in
// a 2775 folder of group 777: a rename would give the page away, so the new
// bytes go into the page itself. The member is the replacement peer, run
// under strace to fail its calls one at a time.

#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "replacement_helpers.h"
#include "test_files.h"
#include "win/error.h"
#include "win/file.h"

namespace {

using ztest::hidden_entries;
using ztest::kOwner;
using ztest::kShared;
using ztest::kWriter;
using ztest::root;
using ztest::stat_of;

// Bytes that tell every 64 KB stretch of a file from the others.
std::string pattern(size_t size, char first) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(first + (i / 1000) % 26);
  return bytes;
}

class InPlaceWrite : public testing::Test {
 public:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "the member's write needs the superuser to set it up";
    ASSERT_EQ(::chmod(root().c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir_.c_str(), 0755), 0);
    ASSERT_EQ(::chown(dir_.c_str(), 0, kShared), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), 02775), 0);
  }

  void put_old_page() {
    ztest::write_file(page_, old_);
    ASSERT_EQ(::chown(page_.c_str(), kOwner, kShared), 0);
    ASSERT_EQ(::chmod(page_.c_str(), 0664), 0);
  }

  // The member replaces the page with new_ (synced unless `sync` is
  // false), under strace with `injections` ("CALL:error=E:when=N",
  // "CALL:signal=KILL:when=N"); fallocate says it is not supported unless
  // an injection says otherwise. The trace (the calls on files, with the
  // paths of their descriptors) goes to *trace.
  int member_writes(const std::vector<std::string>& injections, std::string* printed, std::string* trace,
                    bool sync = true) {
    const std::string trace_file = root() + "/trace";
    std::vector<std::string> argv = {"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", "/usr/bin/strace", "-f", "-qq",
                                     "-y", "-o", trace_file, "-e", "trace=" + std::string(kTraced)};
    bool fallocate_injected = false;
    for (const std::string& injection : injections) {
      argv.insert(argv.end(), {"-e", "inject=" + injection});
      fallocate_injected |= injection.starts_with("fallocate");
    }
    if (!fallocate_injected) argv.insert(argv.end(), {"-e", "inject=fallocate:error=EOPNOTSUPP"});
    std::vector<std::string> args = {"replace", page_, new_};
    if (sync) args.push_back("now");
    for (const std::string& arg : ztest::peer_as_command(kWriter, kShared, args)) argv.push_back(arg);
    const int status = ztest::run_program(argv, printed);
    *trace = ztest::read_file(trace_file);
    ::unlink(trace_file.c_str());
    return status;
  }
  int member_writes(const std::vector<std::string>& injections, std::string* printed, bool* injected) {
    std::string trace;
    const int status = member_writes(injections, printed, &trace);
    *injected = trace.find("(INJECTED)") != std::string::npos;
    return status;
  }

  // The copies of the page's old bytes beside it, by name.
  std::vector<std::string> kept_copies() {
    std::vector<std::string> copies;
    for (const std::string& name : hidden_entries(dir_)) {
      if (name.starts_with(".page.tif.") && name.ends_with(".old")) copies.push_back(dir_ + "/" + name);
    }
    return copies;
  }

  // The page is `bytes`, and still its owner's, with its group and mode.
  void expect_page(const std::string& bytes) {
    EXPECT_TRUE(ztest::read_file(page_) == bytes) << "the page is neither old nor new where it should be whole";
    const struct stat st = stat_of(page_);
    EXPECT_EQ(st.st_uid, kOwner);
    EXPECT_EQ(st.st_gid, kShared);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
  }

  static constexpr char kTraced[] =
      "copy_file_range,pwrite64,ftruncate,fsync,fdatasync,fallocate,renameat2,linkat,unlink";
  const std::string dir_ = root() + "/shared";
  const std::string page_ = dir_ + "/page.tif";
  const std::string old_ = pattern(150'000, 'a'), new_ = pattern(70'000, 'A');
};

// A call of the write, and what else the run is told: the kernel's copy
// between files refused sends the bytes through the writer; the rename's
// flag refused (a network or user-space file system) names the copy of the
// old bytes through a second link.
struct Step {
  const char* call;
  std::vector<std::string> also;
};
const char kNoRenameFlags[] = "renameat2:error=EINVAL";
const std::vector<Step> kSteps = {
    {"copy_file_range", {}},
    {"ftruncate", {}},
    {"fsync", {}},
    {"renameat2", {}},
    {"pwrite64", {"copy_file_range:error=EXDEV"}},
    {"linkat", {kNoRenameFlags}},
    {"ftruncate", {kNoRenameFlags}},
};
// Where a kill comes between the second link and the temporary name's
// removal, both name the copy; a failure there is no failure of the write.
const std::vector<Step> kKillSteps = {{"unlink", {kNoRenameFlags}}};

// Runs the member's write over the old page with `what` ("error=ENOSPC",
// "signal=KILL") at each call of every step in turn, until a run meets no
// such call (`met`, a text of its trace, says one came), which must write
// the page whole; `check(status, printed)` looks at each run that met it.
template <class Check>
void at_each_point(InPlaceWrite& test, const std::vector<Step>& steps, const std::string& what,
                   const std::string& met, Check check) {
  for (const Step& step : steps) {
    int points = 0;
    for (int n = 1; n < 100; ++n) {
      SCOPED_TRACE(std::string(step.call) + " " + std::to_string(n));
      test.put_old_page();
      std::vector<std::string> injections = step.also;
      injections.push_back(std::string(step.call) + ":" + what + ":when=" + std::to_string(n));
      std::string printed, trace;
      const int status = test.member_writes(injections, &printed, &trace);
      if (trace.find(met) == std::string::npos) {
        EXPECT_EQ(status, 0) << printed;
        test.expect_page(test.new_);
        break;
      }
      ++points;
      check(status, printed);
    }
    EXPECT_GE(points, 1) << step.call;
  }
}

TEST_F(InPlaceWrite, AStepThatFailsPutsTheOldBytesBackAndIsTold) {
  // Each copy, write, truncate and sync of the copy of the old bytes and of
  // the new bytes fails in turn, as on a full disk of a file system without
  // fallocate.
  at_each_point(*this, kSteps, "error=ENOSPC", "ENOSPC (No space left on device) (INJECTED)",
                [this](int status, const std::string& printed) {
                  EXPECT_EQ(status, 1);
                  EXPECT_EQ(printed, "error " + std::to_string(ERROR_DISK_FULL) + "\n");
                  expect_page(old_);
                  EXPECT_TRUE(hidden_entries(dir_).empty());
                });
}

TEST_F(InPlaceWrite, AWriterKilledAtAnyStepLeavesTheOldBytesWholeBesideThePage) {
  // Killed at each step, the page is old or new, whole, or neither with its
  // old bytes whole beside it; a copy of the old bytes by its name is
  // whole wherever the kill came, and what a kill leaves at a temporary
  // name goes with the next write.
  std::vector<Step> steps = kSteps;
  steps.insert(steps.end(), kKillSteps.begin(), kKillSteps.end());
  at_each_point(*this, steps, "signal=KILL", "killed by SIGKILL", [this](int, const std::string&) {
    const std::string page = ztest::read_file(page_);
    const std::vector<std::string> copies = kept_copies();
    for (const std::string& copy : copies) EXPECT_TRUE(ztest::read_file(copy) == old_) << copy << " is not whole";
    if (page != old_ && page != new_) {
      EXPECT_EQ(copies.size(), 1u) << "the page is neither and no copy is beside it";
    }
    for (const std::string& copy : copies) ::unlink(copy.c_str());
    std::string printed, trace;
    EXPECT_EQ(member_writes({}, &printed, &trace), 0) << printed;
    expect_page(new_);
    EXPECT_TRUE(hidden_entries(dir_).empty()) << "a killed writer's temporary file stays";
  });
}

TEST_F(InPlaceWrite, NoRoomForTheOldBytesRefusesTheWriteBeforeThePageIsTouched) {
  put_old_page();
  const struct stat before = stat_of(page_);
  std::string printed;
  bool injected = false;
  EXPECT_EQ(member_writes({"copy_file_range:error=ENOSPC:when=1"}, &printed, &injected), 1);
  EXPECT_TRUE(injected);
  EXPECT_EQ(printed, "error " + std::to_string(ERROR_DISK_FULL) + "\n");
  expect_page(old_);
  EXPECT_EQ(stat_of(page_).st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(stat_of(page_).st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_TRUE(hidden_entries(dir_).empty());
}

TEST_F(InPlaceWrite, WhereRenameTakesNoFlagsTheCopyIsNamedThroughASecondLink) {
  // A network or user-space file system refuses the no-replace rename's
  // flag (EINVAL), an older kernel the call (ENOSYS): the whole copy gets
  // its name as a second link; where links are refused too, by a rename to
  // a name looked for first. The page is written either way.
  struct Case {
    const char* what;
    std::vector<std::string> injections;
    bool linked;
  };
  const Case cases[] = {
      {"the flag refused", {"renameat2:error=EINVAL"}, true},
      {"the call unknown", {"renameat2:error=ENOSYS"}, true},
      {"links refused too", {"renameat2:error=EINVAL", "linkat:error=EPERM"}, false},
  };
  const std::regex linked(R"re(linkat\(AT_FDCWD[^,]*, "[^"]*\.tmp", AT_FDCWD[^,]*, "[^"]*\.old", 0\) = 0)re");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_old_page();
    std::string printed, trace;
    EXPECT_EQ(member_writes(c.injections, &printed, &trace), 0) << printed;
    expect_page(new_);
    EXPECT_EQ(std::regex_search(trace, linked), c.linked) << trace;
    EXPECT_TRUE(hidden_entries(dir_).empty());
  }
}

// The line of the trace where a call first matches `pattern` (its first
// group, when it has one, equal to `path`); npos when none does.
size_t line_of(const std::string& trace, const std::string& pattern, const std::string& path = "") {
  const std::regex re(pattern);
  std::istringstream lines(trace);
  std::string line;
  for (size_t n = 0; std::getline(lines, line); ++n) {
    std::smatch match;
    if (std::regex_search(line, match, re) && (path.empty() || match[1] == path)) return n;
  }
  return std::string::npos;
}

TEST_F(InPlaceWrite, ItSyncsWhatARenameOfTheSameKindSyncs) {
  // Deferred, nothing is synced; synced, the copy of the old bytes is on
  // the disk before the page is touched, and the page before the copy
  // goes.
  put_old_page();
  std::string printed, trace;
  ASSERT_EQ(member_writes({}, &printed, &trace, false), 0) << printed;
  expect_page(new_);
  EXPECT_EQ(line_of(trace, R"re(\b(fsync|fdatasync)\()re"), std::string::npos) << trace;

  put_old_page();
  ASSERT_EQ(member_writes({}, &printed, &trace, true), 0) << printed;
  expect_page(new_);
  const std::string page = std::filesystem::canonical(page_).string();
  std::smatch named;
  ASSERT_TRUE(std::regex_search(trace, named, std::regex(R"re(renameat2\(AT_FDCWD[^,]*, "([^"]*\.tmp)", AT_FDCWD[^,]*, "([^"]*\.old)")re")))
      << trace;
  const size_t copy_synced = line_of(trace, R"re(fsync\(\d+<([^>]*)>\))re", named[1]);
  const size_t page_touched = line_of(trace, R"re(copy_file_range\(\d+<[^>]*>, [^<]*<([^>]*)>)re", page);
  const size_t page_synced = line_of(trace, R"re(fsync\(\d+<([^>]*)>\))re", page);
  const size_t copy_gone = line_of(trace, R"re(unlink\("([^"]*)"\))re", named[2]);
  ASSERT_NE(copy_synced, std::string::npos) << trace;
  ASSERT_NE(copy_gone, std::string::npos) << trace;
  EXPECT_LT(copy_synced, page_touched) << trace;
  EXPECT_LT(page_touched, page_synced) << trace;
  EXPECT_LT(page_synced, copy_gone) << trace;
}

// Another open of the page, and whether the member's write goes on beside
// it: the writer in place lets others read, as a Windows writer does.
struct OtherOpen {
  const char* what;
  DWORD access, share;
  bool member_writes;
};
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr OtherOpen kOtherOpens[] = {
    {"a viewer, sharing everything", GENERIC_READ, kShareAll, true},
    {"a reader that shares reading and writing", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
    {"a reader that shares only reading", GENERIC_READ, FILE_SHARE_READ, false},
    {"a writer that shares reading and writing", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
    {"a writer that shares nothing", GENERIC_READ | GENERIC_WRITE, 0, false},
};

TEST_F(InPlaceWrite, ItSharesAsAWriterThatLetsOthersRead) {
  for (const OtherOpen& other : kOtherOpens) {
    SCOPED_TRACE(other.what);
    put_old_page();
    HANDLE held = CreateFileA(page_.c_str(), other.access, other.share, nullptr, OPEN_EXISTING, 0, 0);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::string printed;
    bool injected = false;
    const int status = member_writes({}, &printed, &injected);
    if (other.member_writes) {
      EXPECT_EQ(status, 0) << printed;
      expect_page(new_);
    } else {
      // Told of the sharing violation, the page as it was.
      EXPECT_EQ(status, 1);
      EXPECT_EQ(printed, "error " + std::to_string(ERROR_SHARING_VIOLATION) + "\n");
      expect_page(old_);
    }
    EXPECT_TRUE(hidden_entries(dir_).empty());
    // Its turn comes once the other is done.
    ASSERT_TRUE(CloseHandle(held));
    put_old_page();
    EXPECT_EQ(member_writes({}, &printed, &injected), 0) << printed;
    expect_page(new_);
  }
}

TEST_F(InPlaceWrite, OpensThatShareWritingComeAndGoDuringTheWrite) {
  // The member is stopped in the middle of its write into the page (its
  // trace, on its output, says when): a viewer opens the page and closes
  // it again, and a reader that does not share writing is refused.
  put_old_page();
  std::vector<std::string> argv = {"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", "/usr/bin/strace", "-f", "-qq",
                                   "-o", "/dev/stdout", "-e", "trace=ftruncate", "-e",
                                   "inject=ftruncate:signal=SIGSTOP:when=1"};
  for (const std::string& arg : ztest::peer_as_command(kWriter, kShared, {"replace", page_, new_})) argv.push_back(arg);
  ztest::Process member(argv);
  std::string line;
  while (member.read_line(&line) && line.find("stopped by SIGSTOP") == std::string::npos) {
  }
  ASSERT_NE(line.find("stopped by SIGSTOP"), std::string::npos) << "the member ended before its write";
  HANDLE viewer = CreateFileA(page_.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, 0);
  EXPECT_NE(viewer, INVALID_HANDLE_VALUE) << "a viewer is refused during the write";
  EXPECT_TRUE(CloseHandle(viewer));
  HANDLE reader = CreateFileA(page_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
  EXPECT_EQ(reader, INVALID_HANDLE_VALUE) << "a reader that shares no writing opens during the write";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
  ASSERT_EQ(::kill(std::stoi(line), SIGCONT), 0);
  EXPECT_EQ(member.wait(), 0);
  expect_page(new_);
  EXPECT_TRUE(hidden_entries(dir_).empty());
}

}  // namespace
