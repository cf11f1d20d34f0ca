// Presenting a repainted 1024 x 768 dialog on an X server (the back end's
// conversion and put-image requests, then a round trip), against a peer
// that puts the same pixels, already in the server's format, in one request
// on the same connection. The benchmark starts its own Xvfb.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "display_backend.h"
#include "ratio_report.h"
#include "win/ui/picture.h"
#include "windows.h"
#include "x11_backend.h"

namespace {

using zwin::ui::display::Backend;

// The size is repeated in the Xvfb screen argument, and the fixture rejects a picture of any other
// size, so these change together.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct Server {
  pid_t pid = -1;
  std::string display;
  // Starts Xvfb and learns its display number through a pipe. On failure the display stays empty,
  // which the fixture takes as having no server.
  Server() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      // Silences the server's output; the display number comes through the pipe's own descriptor,
      // which stays open across exec.
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      // Reached only when exec fails. _exit skips the exit handlers and buffered output inherited
      // from the parent.
      _exit(127);
    }
    // Without this close the parent would hold a write end itself, and the read below would never
    // see end of file if Xvfb died early.
    close(fds[1]);
    char ch;
    // Xvfb writes the number and a newline once it is ready for connections, so this read also
    // waits for start-up. "99" becomes ":99".
    std::string number;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    if (!number.empty()) display = ":" + number;
  }
  ~Server() {
    // The pid is -1 when the pipe or fork failed, and kill with -1 would signal every process it
    // may reach.
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

// A dialog full of controls at the screen's size, rendered once.
zwin::ui::Picture repainted_dialog() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = "BenchDialog";
  RegisterClassA(&wc);
  HWND d = CreateWindowExA(0, "BenchDialog", "Bench", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, kWidth, kHeight, 0, 0,
                           0, nullptr);
  // Sixty pairs in 6 columns and 10 rows. The last, i = 59, has x = 835 and y = 660, and its edit
  // field ends at 985 by 707, inside the dialog.
  for (int i = 0; i < 60; ++i) {
    const int x = 10 + (i % 6) * 165, y = 30 + (i / 6) * 70;
    CreateWindowExA(0, "Button", "Option", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, x, y, 150, 20, d, 0, 0, nullptr);
    CreateWindowExA(0, "Edit", "some text", WS_CHILD | WS_VISIBLE | WS_BORDER, x, y + 25, 150, 22, d, 0, 0, nullptr);
  }
  zwin::ui::Picture p;
  zwin::ui::render_window(d, &p);
  DestroyWindow(d);
  return p;
}

// State shared by both benchmarks. A null backend marks a failed set-up. The server is declared
// before the backend, so the backend is destroyed first, while its server still runs.
struct Fixture {
  Server server;
  std::unique_ptr<Backend> backend;
  zwin::ui::Picture picture;
  std::vector<uint8_t> server_format;  // 32-bit pixels, blue first
  static constexpr HWND kWindow = 1;
  Fixture() {
    if (server.display.empty()) return;
    // Static, so the pointer given to the backend outlives this constructor.
    static const zwin::ui::display::Host host{[](const zwin::ui::display::InputEvent&) {}, [](HWND) {},
                                              [](HWND, RECT) {}, [](const char*) {}};
    std::string error;
    backend.reset(zwin_x11_open(server.display.c_str(), &host, &error));
    if (!backend) return;
    zwin::ui::display::TopLevel t;
    t.handle = kWindow;
    t.rect = RECT{0, 0, kWidth, kHeight};
    t.visible = true;
    t.title = "Bench";
    backend->update(t);
    picture = repainted_dialog();
    // The conversion below and the present call both read 1024 x 768 x 3 bytes from the picture,
    // so another size must not get through.
    if (picture.width != kWidth || picture.height != kHeight) {
      backend.reset();
      return;
    }
    // Pixel 2 moves from bytes 6 to 8 to bytes 8 to 10; byte 11 keeps the zero from resize.
    server_format.resize(static_cast<size_t>(kWidth) * kHeight * 4);
    for (size_t i = 0; i < static_cast<size_t>(kWidth) * kHeight; ++i) {
      server_format[i * 4] = picture.bgr[i * 3];
      server_format[i * 4 + 1] = picture.bgr[i * 3 + 1];
      server_format[i * 4 + 2] = picture.bgr[i * 3 + 2];
    }
    // Waits for the server to work through the window set-up, keeping it out of the first timed
    // pass.
    backend->sync();
  }
};

// Built by the first benchmark that runs, so a filter that selects none starts no server.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_PresentRepaintedDialog(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.backend) return state.SkipWithError("no X server");
  const zwin::ui::display::Pixels pixels{f.picture.bgr.data(), kWidth * 3, kWidth, kHeight};
  for (auto _ : state) {
    f.backend->present(Fixture::kWindow, pixels, RECT{0, 0, kWidth, kHeight});
    f.backend->sync();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 3);
}
BENCHMARK(BM_PresentRepaintedDialog)->Name("present_1024x768_dialog/ours")->Unit(benchmark::kMillisecond);

void BM_PeerOnePutImage(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.backend) return state.SkipWithError("no X server");
  xcb_connection_t* c = zwin::ui::display::x11_connection(*f.backend);
  const xcb_window_t window = zwin::ui::display::x11_window(*f.backend, Fixture::kWindow);
  const xcb_gcontext_t gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, window, 0, nullptr);
  for (auto _ : state) {
    // The 3,145,728 bytes exceed the 262,140 of a core X11 request, so this relies on the
    // big-requests extension, which xcb applies by itself.
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, kWidth, kHeight, 0, 0, 0, 24,
                  static_cast<uint32_t>(f.server_format.size()), f.server_format.data());
    // Requests are handled in order, so the reply shows that the image was processed. xcb
    // allocates the reply and the caller frees it.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  }
  xcb_free_gc(c, gc);
  // Counts 3 bytes a pixel although 4 are sent, so that both throughput figures stand for the same
  // picture.
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 3);
}
BENCHMARK(BM_PeerOnePutImage)->Name("present_1024x768_dialog/xcb_put_image")->Unit(benchmark::kMillisecond);

}  // namespace

// The peer's name must equal the part after the slash in the registered name, or the report finds
// no pair and prints no ratio.
int main(int argc, char** argv) { return zbench::run_with_ratios(argc, argv, "xcb_put_image"); }
