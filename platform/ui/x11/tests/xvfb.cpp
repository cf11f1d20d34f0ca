/*
 * Starts a throwaway X server as a child process and inspects its windows over a separate xcb
 * connection. The constructor of Xvfb forks, reads the display number the server writes to a pipe,
 * and stores it as a string such as ":99", which a Viewer can then connect to. Viewer's queries
 * block until the server replies, and each reply is freed here after its data has been copied out.
 * The two free functions at the end supply the other half of a comparison: the platform's own
 * rendering of a window, and a count of differing pixels.
 */
#include "xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace x11test {

Xvfb::Xvfb() {
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the server, so only the duplicate made below
  // survives the exec. On failure pid_ stays -1 and ok() is false.
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // The server writes its display number on the pipe's descriptor.
    int out = dup(fds[1]);  // without close-on-exec
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    std::string fd = std::to_string(out);
    // Without key repeat: a busy machine must not turn one press into two.
    // Without the reset when the last client leaves: a client connecting
    // while the server resets is refused.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-r",
           "-noreset", static_cast<char*>(nullptr));
    // Reached only when exec failed. _exit skips the exit handlers and stdio buffers inherited
    // from the test process.
    _exit(127);
  }
  // The parent must drop its write end, or read() would never see end of file when the child dies
  // without writing a number.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return;
  }
  std::string number;
  // The 15 seconds apply to each byte, not to the whole number. A newline, a timeout or end of
  // file ends the loop.
  pollfd p{fds[0], POLLIN, 0};
  char ch;
  while (poll(&p, 1, 15000) == 1 && read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
  close(fds[0]);
  if (number.empty()) {
    stop();
    return;
  }
  display_ = ":" + number;
}

Xvfb::~Xvfb() { stop(); }

void Xvfb::stop() {
  // Makes a repeated call harmless, and keeps a pid of -1 from kill(), which would signal every
  // process it may.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

Viewer::Viewer(const std::string& display) {
  c_ = xcb_connect(display.c_str(), nullptr);
  root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
}

Viewer::~Viewer() { xcb_disconnect(c_); }

std::vector<xcb_window_t> Viewer::windows() {
  std::vector<xcb_window_t> out;
  xcb_query_tree_reply_t* r = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
  if (r == nullptr) return out;
  xcb_window_t* kids = xcb_query_tree_children(r);
  // The children lie inside the reply, so they are copied before it is freed.
  out.assign(kids, kids + xcb_query_tree_children_length(r));
  free(r);
  return out;
}

std::string Viewer::name(xcb_window_t window) {
  // The length counts 32-bit units, so up to 4096 bytes of the title are read.
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c_, xcb_get_property(c_, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 1024), nullptr);
  if (r == nullptr) return "";
  std::string s(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
  free(r);
  return s;
}

xcb_window_t Viewer::find(const std::string& wanted) {
  for (xcb_window_t w : windows()) {
    if (name(w) == wanted) return w;
  }
  return 0;
}

Geometry Viewer::geometry(xcb_window_t window) {
  xcb_get_geometry_reply_t* r = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
  if (r == nullptr) return {};
  Geometry g{r->x, r->y, r->width, r->height};
  free(r);
  return g;
}

bool Viewer::mapped(xcb_window_t window) {
  xcb_get_window_attributes_reply_t* r =
      xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
  bool m = r != nullptr && r->map_state == XCB_MAP_STATE_VIEWABLE;
  free(r);
  return m;
}

bool Viewer::override_redirect(xcb_window_t window) {
  xcb_get_window_attributes_reply_t* r =
      xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
  bool o = r != nullptr && r->override_redirect;
  free(r);
  return o;
}

bool Viewer::exists(xcb_window_t window) {
  xcb_get_window_attributes_reply_t* r =
      xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
  free(r);
  return r != nullptr;
}

zwin::ui::Picture Viewer::image(xcb_window_t window) {
  zwin::ui::Picture p;
  Geometry g = geometry(window);
  xcb_get_image_reply_t* r = xcb_get_image_reply(
      c_,
      xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, static_cast<uint16_t>(g.width),
                    static_cast<uint16_t>(g.height), ~0u),
      nullptr);
  if (r == nullptr) return p;
  // Xvfb's 24-bit screen keeps 32-bit pixels, blue first.
  const uint8_t* data = xcb_get_image_data(r);
  p.width = g.width;
  p.height = g.height;
  p.bgr.resize(static_cast<size_t>(g.width) * g.height * 3);
  // Pixel 2 is read from bytes 8 to 10 and written to bytes 6 to 8; the fourth source byte is
  // dropped.
  for (size_t i = 0; i < static_cast<size_t>(g.width) * g.height; ++i) {
    p.bgr[i * 3] = data[i * 4];
    p.bgr[i * 3 + 1] = data[i * 4 + 1];
    p.bgr[i * 3 + 2] = data[i * 4 + 2];
  }
  free(r);
  return p;
}

zwin::ui::Picture rendered(HWND window) {
  zwin::ui::Picture p;
  zwin::ui::render_window(window, &p);
  return p;
}

size_t differing_pixels(const zwin::ui::Picture& a, const zwin::ui::Picture& b) {
  // The larger area counts as different: 10x10 against 20x10 gives 200.
  if (a.width != b.width || a.height != b.height) return static_cast<size_t>(std::max(a.width * a.height, b.width * b.height));
  size_t n = 0;
  for (size_t i = 0; i < a.bgr.size(); i += 3) {
    if (std::memcmp(&a.bgr[i], &b.bgr[i], 3) != 0) ++n;
  }
  return n;
}

}  // namespace x11test
