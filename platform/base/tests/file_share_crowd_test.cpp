// Many processes at the share gate of one file at once, none of their opens
// in conflict with another's: each takes its turn, however many they are
// and however little of the machine some of them get.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "processes.h"
#include "test_files.h"
#include "win/error.h"
#include "win/file.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What a member of the crowd does, over and over.
enum class Role { kReader, kWriter, kMover };

// One turn of `role` on the file `name` (the mover's other name `other`):
// false when the platform refused it for sharing.
bool take_turn(Role role, const char* name, const char* other) {
  if (role == Role::kMover) {
    // Renamed away and back; an open of the name meanwhile finds nothing,
    // which is no refusal.
    if (!MoveFileA(name, other)) return GetLastError() != ERROR_SHARING_VIOLATION;
    return MoveFileA(other, name) || GetLastError() != ERROR_SHARING_VIOLATION;
  }
  const DWORD access = role == Role::kWriter ? GENERIC_WRITE : GENERIC_READ;
  HANDLE h = CreateFileA(name, access, kShareAll, nullptr, OPEN_EXISTING, 0, 0);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() != ERROR_SHARING_VIOLATION;
  CloseHandle(h);
  return true;
}

struct Member {
  pid_t pid;
  int report;  // the member's count of refusals comes on it
};

// Starts a member that waits for the pipe `go` to close, then takes
// `turns` turns in `role`, at nice 19 when `idle`, and writes how many were
// refused.
Member start_member(Role role, bool idle, int turns, const int go[2], const std::string& name,
                    const std::string& other) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return {-1, -1};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    ::close(go[1]);
    if (idle) ::setpriority(PRIO_PROCESS, 0, 19);
    char byte;
    while (::read(go[0], &byte, 1) > 0) {
    }
    int refused = 0;
    for (int i = 0; i < turns; ++i) refused += take_turn(role, name.c_str(), other.c_str()) ? 0 : 1;
    const std::string line = std::to_string(refused);
    (void)!::write(report[1], line.data(), line.size());
    ::_exit(0);
  }
  ::close(report[1]);
  return {pid, report[0]};
}

// The refusals a member reports, once it has ended; -1 when it ended
// without a report.
int refusals_of(const Member& member) {
  std::string text;
  char buffer[32];
  for (ssize_t n; (n = ::read(member.report, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  ::close(member.report);
  int status = 0;
  ::waitpid(member.pid, &status, 0);
  return text.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ? -1 : std::stoi(text);
}

TEST(FileShareCrowd, OpensThatConflictWithNoneAreNeverRefused) {
  // Readers and writers that share everything, and one that renames the
  // file away and back (its check needs every open to share deleting);
  // half of them get the processor only when nobody else wants it.
  ztest::write_file("C:\\crowd.txt", "crowded");
  const std::string name = ztest::native("C:\\crowd.txt"), other = name + ".moved";
  int go[2];
  ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
  std::vector<Member> members;
  constexpr int kMembers = 48, kTurns = 150;
  for (int i = 0; i < kMembers; ++i) {
    const Role role = i == 0 ? Role::kMover : i % 4 == 1 ? Role::kWriter : Role::kReader;
    members.push_back(start_member(role, i % 2 == 1, kTurns, go, name, other));
    ASSERT_GT(members.back().pid, 0);
  }
  ::close(go[0]);
  ::close(go[1]);  // all start at once
  int refused = 0;
  for (const Member& member : members) {
    const int count = refusals_of(member);
    EXPECT_GE(count, 0) << "a member of the crowd ended without a report";
    refused += count > 0 ? count : 0;
  }
  EXPECT_EQ(refused, 0) << "opens that conflict with no other were refused for sharing";
}

// A process that holds the share gate (the flock) of a file until told to
// let it go, and lives on until its end; one of the platform's (it has
// opened a file through the platform before) or another program.
class GateHolder {
 public:
  GateHolder(const std::string& native, bool platform) {
    int up[2];
    if (::pipe2(up, O_CLOEXEC) != 0 || ::pipe2(down_, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down_[1]);
      if (platform) CloseHandle(CreateFileA("C:\\elsewhere.txt", GENERIC_READ, kShareAll, nullptr, OPEN_ALWAYS, 0, 0));
      const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
      const char held = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      (void)!::write(up[1], &held, 1);
      char order;
      if (::read(down_[0], &order, 1) == 1) ::close(fd);  // let go
      while (::read(down_[0], &order, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(up[1]);
    ::close(down_[0]);
    char held = 0;
    holds_ = ::read(up[0], &held, 1) == 1 && held == 'y';
    ::close(up[0]);
  }
  ~GateHolder() {
    if (pid_ <= 0) return;
    ::close(down_[1]);
    ::waitpid(pid_, nullptr, 0);
  }
  bool holds() const { return holds_; }
  void let_go() { (void)!::write(down_[1], "r", 1); }

 private:
  pid_t pid_ = -1;
  int down_[2] = {-1, -1};
  bool holds_ = false;
};

TEST(FileShareCrowd, AGateAPlatformProcessHoldsIsWaitedForHoweverLong) {
  // A process of the platform holding the gate and saying nothing of it
  // (caught between taking it and saying so): an open that finds it held
  // asks who holds it (the kernel's list of locks), waits on, and opens
  // once it is let go; another program's hold is a sharing violation after
  // a moment.
  ztest::write_file("C:\\held.txt", "held");
  const std::string native = ztest::native("C:\\held.txt");
  {
    GateHolder holder(native, true);
    ASSERT_TRUE(holder.holds());
    ztest::Process opener({"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", "/usr/bin/strace", "-qq", "-y", "-e",
                           "trace=close", "-o", "/dev/stdout", ztest::replacement_peer(), "open", native});
    ASSERT_TRUE(opener.read_until_printing(R"re(close\(\d+</proc/locks>\))re")) << "the open never asks who holds it";
    holder.let_go();
    EXPECT_EQ(opener.wait(), 0) << opener.output();
    EXPECT_NE(opener.output().find("ok\n"), std::string::npos) << opener.output();
  }
  GateHolder outsider(native, false);
  ASSERT_TRUE(outsider.holds());
  std::string printed;
  EXPECT_EQ(ztest::run_program({ztest::replacement_peer(), "open", native}, &printed), 1);
  EXPECT_EQ(printed, "error " + std::to_string(ERROR_SHARING_VIOLATION) + "\n");
}

}  // namespace
