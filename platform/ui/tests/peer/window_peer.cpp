// The other process of the tests that reach windows across processes.
//
//   window_peer serve CLASS TITLE   a hidden top-level window; exits with
//                                   wParam + lParam of the first WM_USER + 5
//   window_peer count CLASS TITLE MESSAGE
//                                   the same window; exits at the first
//                                   WM_USER + 5 with the number of MESSAGEs
//                                   that came with wParam 0 and lParam 0,
//                                   plus 100 for each that came otherwise
//   window_peer post CLASS TITLE MESSAGE [FILE TEXT]
//                                   writes TEXT to FILE (a Windows path) when
//                                   given, then posts MESSAGE to the window
//                                   found; 0 when posted, 1 when not found, 2
//                                   when the post failed

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "windows.h"

namespace {

int serve(const char* class_name, const char* title, UINT counted = 0) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = class_name;
  if (RegisterClassA(&wc) == 0) return 90;
  if (CreateWindowA(class_name, title, WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr) == 0) return 91;
  std::printf("ready\n");
  std::fflush(stdout);
  MSG msg;
  int count = 0;
  while (GetMessageA(&msg, 0, 0, 0) > 0) {
    if (counted != 0 && msg.message == WM_USER + 5) return count;
    if (msg.message == WM_USER + 5) return static_cast<int>(msg.wParam + static_cast<WPARAM>(msg.lParam));
    if (counted != 0 && msg.message == counted) count += msg.wParam == 0 && msg.lParam == 0 ? 1 : 100;
    DispatchMessageA(&msg);
  }
  return 92;
}

int post(const char* class_name, const char* title, const char* message, const char* file, const char* text) {
  if (file != nullptr) {
    FILE* f = std::fopen(zwin::native_path(file).c_str(), "wb");
    if (f == nullptr) return 3;
    std::fputs(text, f);
    std::fclose(f);
  }
  const HWND window = FindWindowA(class_name, title);
  if (window == 0) return 1;
  return PostMessageA(window, static_cast<UINT>(std::strtoul(message, nullptr, 0)), 7, 9) ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "serve") == 0) return serve(argv[2], argv[3]);
  if (argc == 5 && std::strcmp(argv[1], "count") == 0) {
    return serve(argv[2], argv[3], static_cast<UINT>(std::strtoul(argv[4], nullptr, 0)));
  }
  if ((argc == 5 || argc == 7) && std::strcmp(argv[1], "post") == 0) {
    return post(argv[2], argv[3], argv[4], argc == 7 ? argv[5] : nullptr, argc == 7 ? argv[6] : nullptr);
  }
  std::fprintf(stderr, "usage: window_peer serve CLASS TITLE | count CLASS TITLE MESSAGE | post CLASS TITLE MESSAGE [FILE TEXT]\n");
  return 64;
}
