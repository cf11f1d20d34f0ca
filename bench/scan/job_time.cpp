// Runs one command and prints what it cost, as the kernel counted it for
// that process alone:
//
//   job_time [--all] OUTPUT COMMAND [ARG...]
//
// writes "<wall s> <user s> <system s> <peak kB>" (microseconds) into
// OUTPUT; the command's own output goes where job_time's goes. Exit status:
// the command's, 127 when it does not start. Started with posix_spawn and
// waited for with wait4, so neither a shell's fork nor a timing program's
// own start lands in the figures. With --all, job_time also takes in every
// process the command starts, even one that leaves it (a server started for
// it that outlives it): it waits for them all after the command and adds
// "<user s> <system s> <wall s>" of the command and all of them together,
// the wall time until the last has ended.

#include <errno.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdio>
#include <cstring>

extern char** environ;

namespace {

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const bool all = argc > 1 && std::strcmp(argv[1], "--all") == 0;
  if (all) {
    --argc;
    ++argv;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: job_time [--all] OUTPUT COMMAND [ARG...]\n");
    return 2;
  }
  // Orphans of the command come to this process, which waits for them.
  if (all && prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
    std::perror("prctl");
    return 127;
  }
  const double start = now();
  pid_t child = 0;
  if (posix_spawn(&child, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
    std::perror(argv[2]);
    return 127;
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) {
    std::perror("wait4");
    return 127;
  }
  const double wall = now() - start;
  double user = seconds(usage.ru_utime), system = seconds(usage.ru_stime);
  if (all) {
    rusage more{};
    int ignored = 0;
    for (;;) {
      if (wait4(-1, &ignored, 0, &more) > 0) {
        user += seconds(more.ru_utime);
        system += seconds(more.ru_stime);
      } else if (errno != EINTR) {
        break;  // ECHILD: none left
      }
    }
  }
  const double all_wall = now() - start;
  FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 127;
  }
  std::fprintf(out, "%.6f %.6f %.6f %ld", wall, seconds(usage.ru_utime), seconds(usage.ru_stime), usage.ru_maxrss);
  if (all) std::fprintf(out, " %.6f %.6f %.6f", user, system, all_wall);
  std::fprintf(out, "\n");
  std::fclose(out);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
