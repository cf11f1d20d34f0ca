// A crowd at the share gate of one file: PROCESSES processes open and close
// FILE over and over for SECONDS, each with GENERIC_READ and
// FILE_SHARE_READ | FILE_SHARE_WRITE (no open conflicts with another), the
// last IDLE of them at nice 19. Prints
//   share_crowd processes=<n> idle=<k> seconds=<s> opens=<n> refused=<n> opens_a_second=<x>
// where refused counts the opens answered with a sharing violation.
// Usage: share_crowd FILE PROCESSES SECONDS [IDLE]

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "win/error.h"
#include "win/file.h"

namespace {

struct Counts {
  long opens = 0, refused = 0;
};

// One member: waits for `go` to close, then opens and closes `file` until
// `seconds` have passed, and writes its counts to `report`.
[[noreturn]] void member(const char* file, double seconds, bool idle, int go, int report) {
  if (idle) ::setpriority(PRIO_PROCESS, 0, 19);
  char byte;
  while (::read(go, &byte, 1) > 0) {
  }
  Counts counts;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    HANDLE h = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, 0);
    if (h != INVALID_HANDLE_VALUE) {
      ++counts.opens;
      CloseHandle(h);
    } else if (GetLastError() == ERROR_SHARING_VIOLATION) {
      ++counts.refused;
    }
  }
  (void)!::write(report, &counts, sizeof counts);
  ::_exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: share_crowd FILE PROCESSES SECONDS [IDLE]\n");
    return 2;
  }
  const char* file = argv[1];
  const int processes = std::atoi(argv[2]);
  const double seconds = std::atof(argv[3]);
  const int idle = argc > 4 ? std::atoi(argv[4]) : 0;
  int go[2], report[2];
  if (processes < 1 || ::pipe(go) != 0 || ::pipe(report) != 0) return 1;
  std::vector<pid_t> members;
  for (int i = 0; i < processes; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(go[1]);
      ::close(report[0]);
      member(file, seconds, i >= processes - idle, go[0], report[1]);
    }
    if (pid < 0) return 1;
    members.push_back(pid);
  }
  ::close(go[0]);
  ::close(report[1]);
  ::close(go[1]);  // all start at once
  Counts total;
  for (Counts counts; ::read(report[0], &counts, sizeof counts) == sizeof counts;) {
    total.opens += counts.opens;
    total.refused += counts.refused;
  }
  for (pid_t pid : members) ::waitpid(pid, nullptr, 0);
  std::printf("share_crowd processes=%d idle=%d seconds=%g opens=%ld refused=%ld opens_a_second=%.0f\n", processes,
              idle, seconds, total.opens, total.refused, static_cast<double>(total.opens) / seconds);
  return 0;
}
