// Top-level windows of another process of the same user: found by class
// and title, and reached by a posted message.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "processes.h"
#include "windows.h"

namespace {

HWND wait_for_window(const char* class_name, const char* title) {
  for (int i = 0; i < 500; ++i) {
    if (HWND w = FindWindowA(class_name, title)) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

TEST(OtherProcesses, AWindowIsFoundByClassAndTitleAndGetsThePost) {
  const std::string cls = "PeerClass" + std::to_string(::getpid());
  auto peer = std::async(std::launch::async, [&] { return ztest::run_program({ZV_WINDOW_PEER, "serve", cls, "Peer Window"}); });
  const HWND window = wait_for_window(cls.c_str(), "Peer Window");
  ASSERT_NE(window, 0u);
  EXPECT_EQ(FindWindowA(cls.c_str(), "Other Title"), 0u);
  EXPECT_EQ(FindWindowA(cls.c_str(), nullptr), window);  // the same handle for the same window
  EXPECT_TRUE(PostMessageA(window, WM_USER + 5, 30, 12));
  EXPECT_EQ(peer.get(), 42);
  // The process has ended: its window is gone and a post fails.
  EXPECT_EQ(FindWindowA(cls.c_str(), nullptr), 0u);
  EXPECT_FALSE(PostMessageA(window, WM_USER + 5, 0, 0));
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
