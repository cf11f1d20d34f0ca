// Top-level windows of another process of the same user: found by class
// and title, and reached by a posted message.

#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <string>

#include "processes.h"
#include "windows.h"

namespace {

TEST(OtherProcesses, AWindowIsFoundByClassAndTitleAndGetsThePost) {
  const std::string cls = "PeerClass" + std::to_string(::getpid());
  // The peer says "ready" once its window stands; a peer left serving when
  // the test gives up is ended with it.
  ztest::Process peer({ZV_WINDOW_PEER, "serve", cls, "Peer Window"});
  std::string line;
  ASSERT_TRUE(peer.read_line(&line)) << "the peer ended before its window stood";
  ASSERT_EQ(line, "ready");
  const HWND window = FindWindowA(cls.c_str(), "Peer Window");
  ASSERT_NE(window, 0u);
  EXPECT_EQ(FindWindowA(cls.c_str(), "Other Title"), 0u);
  EXPECT_EQ(FindWindowA(cls.c_str(), nullptr), window);  // the same handle for the same window
  EXPECT_TRUE(PostMessageA(window, WM_USER + 5, 30, 12));
  EXPECT_EQ(peer.wait(), 42);
  // The process has ended: its window is gone and a post fails.
  EXPECT_EQ(FindWindowA(cls.c_str(), nullptr), 0u);
  EXPECT_FALSE(PostMessageA(window, WM_USER + 5, 0, 0));
}

// A post that ends the peer's message loop is answered as delivered: the
// peer does not go before its answer does.
TEST(OtherProcesses, APostThatEndsThePeerIsAnsweredAsDelivered) {
  const std::string cls = "EndingPeer" + std::to_string(::getpid());
  for (int round = 0; round < 20; ++round) {
    ztest::Process peer({ZV_WINDOW_PEER, "count", cls, "Ending", "1025"});
    std::string line;
    ASSERT_TRUE(peer.read_line(&line));
    ASSERT_EQ(ztest::run_program({ZV_WINDOW_PEER, "post", cls, "Ending", "1029"}), 0) << "round " << round;
    EXPECT_EQ(peer.wait(), 0);
  }
}

TEST(OtherProcesses, AnotherProcessFindsAndPostsToOurWindow) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "OurPeerClass";
  ASSERT_NE(RegisterClassA(&wc), 0);
  const HWND window = CreateWindowA("OurPeerClass", "Ours", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_NE(window, 0u);
  const auto post = [](const char* title) {
    return std::async(std::launch::async, [title] {
      return ztest::run_program({ZV_WINDOW_PEER, "post", "OurPeerClass", title, "0x401"});
    });
  };
  EXPECT_EQ(post("Not Ours").get(), 1);
  EXPECT_EQ(post("Ours").get(), 0);
  MSG msg{};
  ASSERT_TRUE(PeekMessageA(&msg, window, 0x401, 0x401, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_EQ(msg.lParam, 9);
  DestroyWindow(window);
  UnregisterClassA("OurPeerClass", 0);
}

}  // namespace
