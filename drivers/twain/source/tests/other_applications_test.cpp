// Other TWAIN applications of their own processes beside the real scanning
// server: a second application while this one has the source is refused
// and leaves this one's session alone; an application killed in the middle
// of a session takes its server with it, and the next application opens the
// source at once.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "relay_fixture.h"
#include "test_files.h"

namespace twaintest {
namespace {

// A twain_session_app process driven to a TWAIN state, its output read line
// by line. It is killed when the test gives up on it.
class SessionApp {
 public:
  explicit SessionApp(int state) {
    const std::string arg = std::to_string(state);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      execl(ZV_SESSION_APP, ZV_SESSION_APP, arg.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(out[1]);
    fd_ = out[0];
  }
  ~SessionApp() {
    kill();
    if (fd_ >= 0) ::close(fd_);
  }
  // The lines it prints until one starts with `prefix`, which is answered
  // ("" when its output ends first); the lines before it go to `before`.
  std::string until(const std::string& prefix, std::vector<std::string>* before = nullptr) {
    for (std::string line; next(line);) {
      if (line.rfind(prefix, 0) == 0) return line;
      if (before != nullptr) before->push_back(line);
    }
    return "";
  }
  // Its exit status once it has ended by itself (-1: killed or not started).
  int wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  bool next(std::string& line) {
    line.clear();
    char c;
    while (fd_ >= 0 && ::read(fd_, &c, 1) == 1) {
      if (c == '\n') return true;
      line += c;
    }
    return false;
  }
  pid_t pid_ = -1;
  int fd_ = -1;
};

// Waits until the process has ended: its pidfd turns readable. The test's
// own time-out is the only bound.
void wait_for_exit(pid_t pid) {
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return;  // gone already
  pollfd ended{fd, POLLIN, 0};
  while (poll(&ended, 1, -1) < 0 && errno == EINTR) {
  }
  ::close(fd);
}

// Serves this thread's messages (the server's calls into the source come
// as messages) until the source is in `state`.
void serve_until(zivrads::TestHooks* hooks, TW_UINT16 state) {
  MSG msg;
  while (hooks->State() < state && GetMessageA(&msg, 0, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// While this application has the source, another one is refused, with a
// box that says why; its refusal releases only what it made in the server,
// so this application scans on and gets its page.
TEST_F(RelayServerTest, ASecondApplicationIsRefusedAndTheFirstScansOn) {
  load_feeder(2);
  ASSERT_EQ(open_source(), TWRC_SUCCESS) << hooks_->ConditionCode();
  const std::vector<pid_t> servers = server_processes();
  ASSERT_EQ(servers.size(), 1u);
  std::vector<std::string> shown;
  {
    SessionApp second(4);
    EXPECT_EQ(second.until("refused ", &shown), "refused " + std::to_string(TWCC_BUMMER));
    EXPECT_EQ(second.wait(), 1);
  }
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0].rfind("box Zivra Critical Error: The scanner is in use by another application.|", 0), 0u)
      << shown[0];
  EXPECT_EQ(server_processes(), servers) << "the one server serves on";

  TW_USERINTERFACE ui{0, 0, 0};
  ASSERT_EQ(from_app(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << hooks_->ConditionCode();
  serve_until(hooks_, 6);
  TW_UINT32 dib = 0;
  ASSERT_EQ(from_app(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE) << hooks_->ConditionCode();
  EXPECT_GT(GlobalSize(static_cast<HGLOBAL>(dib)), 1700u / 8 * 2200) << "a letter page";
  GlobalFree(static_cast<HGLOBAL>(dib));
  TW_PENDINGXFERS pending{0, {0}};
  ASSERT_EQ(from_app(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
  if (hooks_->State() == 6) {
    ASSERT_EQ(from_app(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
  }
  ASSERT_EQ(from_app(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
  ASSERT_EQ(close_source(), TWRC_SUCCESS);
  EXPECT_EQ(boxes_, 0);
  wait_for_exit(servers[0]);
}

// An application killed in each state of its session: its server ends
// (also with presets whose client poll is off, an enhancement scanner's
// "CVN" presets file) and the next application opens the source at once.
TEST_F(RelayServerTest, AServerWhoseApplicationIsKilledEndsAndTheNextOpens) {
  const struct {
    int state;
    bool poll_off;
  } cases[] = {{4, true}, {5, true}, {6, true}, {7, true}, {6, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state) + (c.poll_off ? ", no client poll" : ", client poll"));
    load_feeder(3);
    // The presets file's folder names "CVN" when the poll is off.
    ztest::write_file("C:\\ZIVRACVN\\Bin\\keep", "");
    WritePrivateProfileStringA("General", "InstallDir", c.poll_off ? "C:\\ZIVRACVN" : "C:\\ZIVRA",
                               "C:\\WINDOWS\\Relay.INI");
    std::vector<pid_t> servers;
    {
      SessionApp app(c.state);
      std::vector<std::string> said;
      ASSERT_EQ(app.until("state ", &said), "state " + std::to_string(c.state)) << testing::PrintToString(said);
      servers = server_processes();
      app.kill();
    }
    ASSERT_EQ(servers.size(), 1u);
    wait_for_exit(servers[0]);

    ASSERT_EQ(open_source(), TWRC_SUCCESS) << "the next application, at once: " << hooks_->ConditionCode();
    servers = server_processes();
    ASSERT_EQ(close_source(), TWRC_SUCCESS);
    for (pid_t pid : servers) wait_for_exit(pid);
  }
  EXPECT_EQ(boxes_, 0);
}

}  // namespace
}  // namespace twaintest
