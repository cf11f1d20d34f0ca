// The dialog's program when the process of its client, the hub's, is
// killed during a showing: nobody is left to decide or to call Terminate,
// and the program ends rather than run on.

#include <dirent.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tabdlg_fixture.h"

namespace {

// The dialog program's processes of this test (its own root), by id.
std::vector<pid_t> dialog_processes() {
  std::vector<pid_t> found;
  char program[PATH_MAX];
  if (::realpath(ZV_TABDLG, program) == nullptr) return found;
  const char* root_value = std::getenv("ZIVRA_ROOT");
  const std::string root = std::string("ZIVRA_ROOT=") + (root_value != nullptr ? root_value : "");
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return found;
  while (const dirent* entry = ::readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    const std::string dir = std::string("/proc/") + entry->d_name;
    char exe[PATH_MAX] = {};
    const ssize_t length = ::readlink((dir + "/exe").c_str(), exe, sizeof exe - 1);
    if (length <= 0 || std::string(exe, static_cast<size_t>(length)) != program) continue;
    std::ifstream environ(dir + "/environ", std::ios::binary);
    for (std::string variable; std::getline(environ, variable, '\0');) {
      if (variable == root) found.push_back(pid);
    }
  }
  ::closedir(proc);
  return found;
}

// Ended: gone, or a zombie that nobody has reaped yet.
bool process_ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z' || line[close + 2] == 'X';
}

using TabDlgProgram = tabdlgtest::TabDlgTest;

TEST_F(TabDlgProgram, EndsWhenItsClientIsKilledDuringAShowing) {
  std::string output;
  // The hub's type library carries IOspreyAll across processes.
  ASSERT_EQ(ztest::run_program({ZV_REGSVR32, "/s", ztest::output_dir() + "/OspreyHub.dll"}, &output), 0) << output;
  ASSERT_EQ(ztest::run_program({ZV_OSPREY_PLUGINS, "-RegServer"}, &output), 0) << output;
  ASSERT_EQ(ztest::run_program({ZV_TABDLG, "-RegServer"}, &output), 0) << output;
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t client = ::fork();
  ASSERT_GE(client, 0);
  if (client == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execl(ZV_TABDLG_CLIENT, ZV_TABDLG_CLIENT, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string said;
  for (int waits = 0; waits < 600 && said.find('\n') == std::string::npos; ++waits) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char chunk[64];
    const ssize_t got = ::read(out[0], chunk, sizeof chunk);
    if (got <= 0) break;
    said.append(chunk, static_cast<size_t>(got));
  }
  ::close(out[0]);
  // The client calls Show right after it speaks; the showing waits for the
  // operator from then on.
  ::usleep(1500 * 1000);
  const std::vector<pid_t> dialogs = dialog_processes();
  ::kill(client, SIGKILL);
  ::waitpid(client, nullptr, 0);
  ASSERT_EQ(said, "ready\n") << "the client did not get its dialog";
  ASSERT_EQ(dialogs.size(), 1u);

  bool ended = false;
  for (int waits = 0; waits < 200 && !ended; ++waits) {
    ended = process_ended(dialogs[0]);
    if (!ended) ::usleep(100 * 1000);
  }
  if (!ended) ::kill(dialogs[0], SIGKILL);
  EXPECT_TRUE(ended) << "the dialog runs on without its client";
  EXPECT_EQ(ztest::run_program({ZV_TABDLG, "-UnregServer"}, &output), 0) << output;
}

}  // namespace
