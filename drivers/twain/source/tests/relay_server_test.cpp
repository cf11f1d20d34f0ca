// The source with the real scanning server on the simulated board: opened
// and closed as an application does, Relay_Server runs in a process of its
// own and ends at each close; a second server of the installation refuses
// to start a session.

#include <signal.h>
#include <sys/file.h>

#include "relay_fixture.h"

namespace twaintest {
namespace {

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

// The server's process killed while the application waits in MSG_ENDXFER
// for the next page (one was announced and taken): for 2 s no page comes
// and the thread sleeps; then the wait sees the link gone and ends the
// transfers within a second; disabling and closing then end the session
// without a hang.
pid_t doomed_server = 0;
DWORD killed_at = 0;
void kill_server(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(0, id);
  killed_at = GetTickCount();
  ::kill(doomed_server, SIGKILL);
}

TEST_F(RelayServerTest, TheServerKilledWhileTheApplicationWaitsForAPageEndsTheTransfers) {
  ASSERT_EQ(open_source(), TWRC_SUCCESS) << hooks_->ConditionCode();
  const std::vector<pid_t> servers = server_processes();
  ASSERT_EQ(servers.size(), 1u);
  doomed_server = servers[0];
  killed_at = 0;
  hooks_->SetState(6);
  ASSERT_NE(SetTimer(0, 0, 2000, kill_server), 0u);
  const DWORD waiting = GetTickCount();
  const double cpu = thread_cpu_seconds();
  TW_PENDINGXFERS pending{0xEEEE, {0}};
  EXPECT_EQ(from_app(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
  const DWORD ended = GetTickCount();
  ASSERT_NE(killed_at, 0u) << "the wait dispatched the timer";
  EXPECT_LT(thread_cpu_seconds() - cpu, 0.05 * (ended - waiting) / 1000.0)
      << "under 5 % of a core while no page came from the server";
  EXPECT_LT(ended - killed_at, 1000u);
  EXPECT_EQ(pending.Count, 0);
  EXPECT_EQ(hooks_->State(), 5);
  TW_USERINTERFACE ui{0, 0, 0};
  const DWORD start = GetTickCount();
  from_app(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  EXPECT_EQ(hooks_->State(), 4);
  close_source();
  EXPECT_EQ(hooks_->State(), 3);
  EXPECT_LT(GetTickCount() - start, 5000u);
  EXPECT_TRUE(servers_ended());
}

}  // namespace
}  // namespace twaintest
