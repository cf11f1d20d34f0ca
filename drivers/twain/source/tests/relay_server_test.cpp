// The source with the real scanning server on the simulated board: opened
// and closed as an application does, Relay_Server runs in a process of its
// own and ends at each close; a second server of the installation refuses
// to start a session.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "processes.h"
#include "source_fixture.h"
#include "test_files.h"
#include "win/testing.h"

namespace twaintest {
namespace {

// The Relay_Server processes of this root.
std::vector<pid_t> server_processes() {
  std::vector<pid_t> found;
  const std::string root = std::string("ZIVRA_ROOT=") + std::getenv("ZIVRA_ROOT");
  DIR* proc = opendir("/proc");
  while (dirent* e = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    if (pid <= 0) continue;
    char exe[4096] = {};
    const std::string dir = std::string("/proc/") + e->d_name;
    const ssize_t n = readlink((dir + "/exe").c_str(), exe, sizeof exe - 1);
    if (n <= 0 || std::string(exe, n).find("/Relay_Server") == std::string::npos) continue;
    std::ifstream env(dir + "/environ");
    const std::string all((std::istreambuf_iterator<char>(env)), {});
    if (all.find(root + '\0') != std::string::npos) found.push_back(pid);
  }
  closedir(proc);
  return found;
}

// The installation's instance lock, as a server takes it.
std::string instance_lock() {
  std::string folder;
  return zwin::com::local_server_folder(folder) ? folder + "/Relay_Server.instance" : std::string();
}

// No server holds the instance (a process that is going may still hold it
// after its program is gone from /proc's view).
bool instance_free() {
  const int fd = ::open(instance_lock().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// Waits up to 10 s for the servers to end; `lock_too`: and to let go of
// the instance.
bool servers_ended(bool lock_too = true) {
  for (int i = 0; i < 50; ++i) {
    if (server_processes().empty() && (!lock_too || instance_free())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

bool maps_hold(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  const std::string all((std::istreambuf_iterator<char>(maps)), {});
  return all.find(name) != std::string::npos;
}

int count_box(const char*, const char*, UINT, void* context) {
  ++*static_cast<int*>(context);
  return IDOK;
}

class RelayServerTest : public SourceTest {
 protected:
  void SetUp() override {
    SourceTest::SetUp();
    const std::string script = std::string(". ") + ZV_EXAMPLES_DIR + "/simulated_board.sh && simulated_board " +
                               ZV_BIN_DIR + " " + ZV_EXAMPLES_DIR + "/sample/board && board_slot " + ZV_EXAMPLES_DIR +
                               "/sample/board && . " + ZV_EXAMPLES_DIR + "/tests/twain_install.sh && install_twain " +
                               ZV_BIN_DIR + " " + ZV_EXAMPLES_DIR + "/sample";
    ASSERT_EQ(ztest::run_program({"/bin/bash", "-c", script}), 0);
    zwin_test_message_box_policy(count_box, &boxes_);
    // The first open makes the scanner's presets file, binding the scan
    // control to its image-processing control by reference; it opens
    // without a box like every later one.
    ASSERT_EQ(open_source(), TWRC_SUCCESS);
    ASSERT_EQ(close_source(), TWRC_SUCCESS);
    ASSERT_TRUE(servers_ended());
    EXPECT_EQ(boxes_, 0);
    boxes_ = 0;
  }
  void TearDown() override {
    zwin_test_message_box_policy(nullptr, nullptr);
    SourceTest::TearDown();
  }

  int boxes_ = 0;
};

TEST_F(RelayServerTest, OpenStartsTheServerInItsOwnProcessAndCloseEndsIt) {
  pid_t first = 0;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(open_source(), TWRC_SUCCESS) << hooks_->ConditionCode();
    EXPECT_EQ(hooks_->State(), 4);
    const std::vector<pid_t> servers = server_processes();
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_NE(servers[0], getpid());
    if (round == 1) {
      EXPECT_NE(servers[0], first) << "a new server for the new session";
    }
    first = servers[0];
    EXPECT_FALSE(maps_hold("ZScan.ocx")) << "the scan control lives in the server's process";
    EXPECT_TRUE(maps_hold("twxcallbk.dll")) << "the callback object lives in the source's";
    EXPECT_STREQ(hooks_->FileSetup().FileName, "C:\\WINDOWS\\ZIVRA");
    ASSERT_EQ(close_source(), TWRC_SUCCESS);
    EXPECT_EQ(hooks_->State(), 3);
    EXPECT_TRUE(servers_ended());
  }
  EXPECT_EQ(boxes_, 0);
}

// Another server of the installation holds the instance: InitializeForm
// answers False, the session is cleaned up and the server ends.
TEST_F(RelayServerTest, ASecondServerRefusesTheSession) {
  const int lock = ::open(instance_lock().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(open_source(), TWRC_FAILURE);
  EXPECT_EQ(hooks_->ConditionCode(), TWCC_BUMMER);
  EXPECT_EQ(hooks_->State(), 3);
  EXPECT_EQ(boxes_, 0) << "a False answer shows nothing";
  EXPECT_TRUE(servers_ended(false)) << "Cleanup_COM_Server let the server end";
  ::close(lock);
  ASSERT_EQ(open_source(), TWRC_SUCCESS) << "once the other server is gone";
  ASSERT_EQ(close_source(), TWRC_SUCCESS);
}

}  // namespace
}  // namespace twaintest
