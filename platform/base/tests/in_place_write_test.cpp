// A group's member (uid 4321 of group 777) replacing uid 1234's 0664 page in
// a 2775 folder of group 777: a rename would give the page away, so the new
// bytes go into the page itself. The member is the replacement peer, run
// under strace to fail its calls one at a time.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
 protected:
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

  // The member replaces the page with new_ (synced), under strace with
  // `injections` ("CALL:error=E:when=N"); fallocate says it is not
  // supported unless an injection says otherwise. Whether strace injected
  // anything goes to *injected.
  int member_writes(const std::vector<std::string>& injections, std::string* printed, bool* injected) {
    const std::string trace = root() + "/trace";
    std::vector<std::string> argv = {"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", "/usr/bin/strace",
                                     "-f", "-qq", "-o", trace, "-e", "trace=pwrite64,ftruncate,fsync,fallocate"};
    bool fallocate_injected = false;
    for (const std::string& injection : injections) {
      argv.insert(argv.end(), {"-e", "inject=" + injection});
      fallocate_injected |= injection.starts_with("fallocate");
    }
    if (!fallocate_injected) argv.insert(argv.end(), {"-e", "inject=fallocate:error=EOPNOTSUPP"});
    for (const std::string& arg : ztest::peer_as_command(kWriter, kShared, {"replace", page_, new_, "now"}))
      argv.push_back(arg);
    const int status = ztest::run_program(argv, printed);
    *injected = ztest::read_file(trace).find("ENOSPC") != std::string::npos;
    ::unlink(trace.c_str());
    return status;
  }

  // The page is `bytes`, and still its owner's, with its group and mode.
  void expect_page(const std::string& bytes) {
    EXPECT_TRUE(ztest::read_file(page_) == bytes) << "the page is neither old nor new where it should be whole";
    const struct stat st = stat_of(page_);
    EXPECT_EQ(st.st_uid, kOwner);
    EXPECT_EQ(st.st_gid, kShared);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
  }

  const std::string dir_ = root() + "/shared";
  const std::string page_ = dir_ + "/page.tif";
  const std::string old_ = pattern(150'000, 'a'), new_ = pattern(70'000, 'A');
};

TEST_F(InPlaceWrite, AStepThatFailsPutsTheOldBytesBackAndIsTold) {
  // Each write, truncate and sync of the copy of the old bytes and of the
  // new bytes fails in turn, as on a full disk of a file system without
  // fallocate.
  for (const char* call : {"pwrite64", "ftruncate", "fsync"}) {
    int points = 0;
    for (int n = 1; n < 100; ++n) {
      SCOPED_TRACE(std::string(call) + " " + std::to_string(n));
      put_old_page();
      std::string printed;
      bool injected = false;
      const int status =
          member_writes({std::string(call) + ":error=ENOSPC:when=" + std::to_string(n)}, &printed, &injected);
      if (!injected) {
        EXPECT_EQ(status, 0) << printed;
        expect_page(new_);
        break;
      }
      ++points;
      EXPECT_EQ(status, 1);
      EXPECT_EQ(printed, "error " + std::to_string(ERROR_DISK_FULL) + "\n");
      expect_page(old_);
      EXPECT_TRUE(hidden_entries(dir_).empty());
    }
    EXPECT_GE(points, 2) << call;
  }
}

TEST_F(InPlaceWrite, NoRoomForTheOldBytesRefusesTheWriteBeforeThePageIsTouched) {
  put_old_page();
  const struct stat before = stat_of(page_);
  std::string printed;
  bool injected = false;
  EXPECT_EQ(member_writes({"fallocate:error=ENOSPC:when=1"}, &printed, &injected), 1);
  EXPECT_TRUE(injected);
  EXPECT_EQ(printed, "error " + std::to_string(ERROR_DISK_FULL) + "\n");
  expect_page(old_);
  EXPECT_EQ(stat_of(page_).st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(stat_of(page_).st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_TRUE(hidden_entries(dir_).empty());
}

TEST_F(InPlaceWrite, WritersInPlaceTakeTurns) {
  put_old_page();
  // Another writer holds the page, as one in the middle of its own copy
  // does: the member is told of the sharing violation and the page stays.
  HANDLE held = CreateFileA(page_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::string printed;
  bool injected = false;
  EXPECT_EQ(member_writes({}, &printed, &injected), 1);
  EXPECT_EQ(printed, "error " + std::to_string(ERROR_SHARING_VIOLATION) + "\n");
  expect_page(old_);
  EXPECT_TRUE(hidden_entries(dir_).empty());
  // Its turn comes once the other is done.
  ASSERT_TRUE(CloseHandle(held));
  EXPECT_EQ(member_writes({}, &printed, &injected), 0) << printed;
  expect_page(new_);
  EXPECT_TRUE(hidden_entries(dir_).empty());
}

}  // namespace
