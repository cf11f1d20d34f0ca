#pragma once
// The source with the real scanning server on the simulated board, as
// zvtwain's tests install it: each test starts from an installation whose
// scanner's presets were made by a first open and close.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "processes.h"
#include "source_fixture.h"
#include "win/testing.h"

namespace twaintest {

// The Relay_Server processes of this root.
inline std::vector<pid_t> server_processes() {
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
inline std::string instance_lock() {
  std::string folder;
  return zwin::com::local_server_folder(folder) ? folder + "/Relay_Server.instance" : std::string();
}

// No server holds the instance (a process that is going may still hold it
// after its program is gone from /proc's view).
inline bool instance_free() {
  const int fd = ::open(instance_lock().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// Waits up to 10 s for the servers to end; `lock_too`: and to let go of
// the instance.
inline bool servers_ended(bool lock_too = true) {
  for (int i = 0; i < 50; ++i) {
    if (server_processes().empty() && (!lock_too || instance_free())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

inline bool maps_hold(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  const std::string all((std::istreambuf_iterator<char>(maps)), {});
  return all.find(name) != std::string::npos;
}

inline int count_box(const char*, const char*, UINT, void* context) {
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
  // Puts `sheets` letter sheets in the scanner's feeder (the next server
  // finds them) and lets a scan without the server's window go on without
  // asking the person.
  void load_feeder(int sheets) {
    const std::string root = std::getenv("ZIVRA_ROOT");
    const std::string script = std::string("bash ") + ZV_EXAMPLES_DIR + "/make_scan_pages.sh " + root + "/paper " +
                               std::to_string(sheets) + " bitonal >/dev/null 2>&1 && . " + ZV_EXAMPLES_DIR +
                               "/simulated_board.sh && board_slot " + ZV_EXAMPLES_DIR + "/sample/board ScannerPages=" +
                               root + "/paper";
    ASSERT_EQ(ztest::run_program({"/bin/bash", "-c", script}), 0);
    WritePrivateProfileStringA("General", "ShowNonUI", "False", "C:\\WINDOWS\\Relay.INI");
    WritePrivateProfileStringA("General", "AlwaysBatch", "True", "C:\\WINDOWS\\Relay.INI");
  }
  void TearDown() override {
    zwin_test_message_box_policy(nullptr, nullptr);
    SourceTest::TearDown();
  }

  int boxes_ = 0;
};

}  // namespace twaintest
