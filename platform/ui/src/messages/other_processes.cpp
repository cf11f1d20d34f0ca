// Windows of other processes: a listening socket per process in a per-user
// folder (mode 0700, checked to be the user's own), one request and one
// answer per connection.

#include "other_processes.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>

#include "win/error.h"
#include "win/handles.h"
#include "win/path.h"
#include "win/ui/queue.h"
#include "win/ui/window.h"

namespace zwin::ui {
namespace {

constexpr uint32_t kFind = 1;
constexpr uint32_t kPost = 2;

struct Request {
  uint32_t kind = 0;
  uint32_t window = 0;
  uint32_t message = 0;
  uint32_t flags = 0;  // 1: a class is given, 2: a title is given
  uint64_t wparam = 0;
  int64_t lparam = 0;
  char class_name[256] = {};
  char title[256] = {};
};

struct Answer {
  uint32_t window = 0;
  uint32_t ok = 0;
};

struct RemoteWindow {
  std::string folder;
  pid_t pid;
  HWND window;
};

bool private_folder(const std::string& path) {
  ::mkdir(path.c_str(), 0700);
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

// The folder of this user and Windows root (processes of one root see each
// other's windows); empty when it is not safely the user's.
std::string folder() {
  const std::string user = "/tmp/zivra-" + std::to_string(::getuid());
  if (!private_folder(user)) return std::string();
  const std::string session = user + "/" + std::to_string(std::hash<std::string>{}(zwin::root()) & 0xFFFFFFFFu);
  return private_folder(session) ? session : std::string();
}

bool address_of(const std::string& in, pid_t pid, sockaddr_un* address) {
  const std::string path = in + "/" + std::to_string(pid);
  if (in.empty() || path.size() >= sizeof address->sun_path) return false;
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool full(int fd, void* data, size_t size, bool write) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = write ? ::send(fd, p, size, MSG_NOSIGNAL) : ::recv(fd, p, size, 0);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool same_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

Answer handle(Request& r) {
  r.class_name[sizeof r.class_name - 1] = '\0';
  r.title[sizeof r.title - 1] = '\0';
  Answer a;
  if (r.kind == kFind) {
    a.window = FindWindowExA(0, 0, (r.flags & 1) ? r.class_name : nullptr, (r.flags & 2) ? r.title : nullptr);
    a.ok = a.window != 0;
  } else if (r.kind == kPost) {
    a.ok = PostMessageA(r.window, r.message, static_cast<WPARAM>(r.wparam), static_cast<LPARAM>(r.lparam));
  }
  return a;
}

// Held while a request is handled and answered, and by the exit handler:
// a post that wakes this process's main thread to its end is answered
// before the process goes, so the poster never takes a delivered message
// for a lost one.
std::mutex& answering() {
  static std::mutex* m = new std::mutex;
  return *m;
}

// Answers until the listener is shut down (the process moved to another
// root).
void serve(int listener) {
  for (;;) {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      ::close(listener);
      return;
    }
    timeval wait{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    Request r;
    if (same_user(fd) && full(fd, &r, sizeof r, false)) {
      std::lock_guard hold(answering());
      Answer a = handle(r);
      full(fd, &a, sizeof a, true);
    }
    ::close(fd);
  }
}

struct Published {
  std::mutex mutex;
  pid_t pid = 0;
  std::string path;  // of the socket
  int listener = -1;
};

Published& published() {
  static Published* p = new Published;
  return *p;
}

// At exit: the socket, and the root's folder when nobody else is in it.
void remove_socket() {
  std::lock_guard answered(answering());
  Published& p = published();
  std::lock_guard hold(p.mutex);
  if (p.pid != ::getpid() || p.path.empty()) return;
  ::unlink(p.path.c_str());
  ::rmdir(p.path.substr(0, p.path.rfind('/')).c_str());
}

// One request to the process `pid`; false when it does not answer (a
// socket left by a process that ended is removed).
bool ask(const std::string& in, pid_t pid, Request& r, Answer* a) {
  sockaddr_un address{};
  if (!address_of(in, pid, &address)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (errno == ECONNREFUSED) ::unlink(address.sun_path);
    ::close(fd);
    return false;
  }
  timeval wait{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  const bool done = full(fd, &r, sizeof r, true) && full(fd, a, sizeof *a, false);
  ::close(fd);
  return done;
}

// One token for each window of another process.
HWND remote_handle(const std::string& in, pid_t pid, HWND window) {
  static std::mutex mutex;
  static std::map<std::tuple<std::string, pid_t, HWND>, HWND> tokens;
  std::lock_guard hold(mutex);
  HWND& token = tokens[{in, pid, window}];
  if (token == 0 || zwin_handle_resolve(token, ZWIN_KIND_REMOTE_WINDOW) == nullptr) {
    token = zwin_handle_register(ZWIN_KIND_REMOTE_WINDOW, new RemoteWindow{in, pid, window});
  }
  return token;
}

}  // namespace

void publish_windows() {
  const std::string in = folder();
  sockaddr_un address{};
  if (!address_of(in, ::getpid(), &address)) return;
  Published& p = published();
  std::lock_guard hold(p.mutex);
  if (p.pid == ::getpid()) {
    if (p.path == address.sun_path) return;
    ::unlink(p.path.c_str());
    ::shutdown(p.listener, SHUT_RDWR);  // its thread ends
  } else if (p.pid == 0) {
    std::atexit(remove_socket);
  }
  p.pid = ::getpid();
  p.path.clear();
  ::unlink(address.sun_path);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return;
  // Another process of the root may have just removed the empty folder.
  bool bound = ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (!bound && errno == ENOENT && folder() == in) {
    bound = ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  if (!bound || ::listen(listener, 8) != 0) {
    ::close(listener);
    return;
  }
  ::chmod(address.sun_path, 0600);
  p.path = address.sun_path;
  p.listener = listener;
  std::thread(serve, listener).detach();
}

HWND find_in_other_processes(LPCSTR class_name, LPCSTR title) {
  const std::string in = folder();
  if ((class_name != nullptr && IS_INTRESOURCE(class_name)) || in.empty()) return 0;
  Request r;
  r.kind = kFind;
  if (class_name != nullptr) {
    r.flags |= 1;
    std::strncpy(r.class_name, class_name, sizeof r.class_name - 1);
  }
  if (title != nullptr) {
    r.flags |= 2;
    std::strncpy(r.title, title, sizeof r.title - 1);
  }
  DIR* dir = ::opendir(in.c_str());
  if (dir == nullptr) return 0;
  HWND found = 0;
  while (dirent* e = ::readdir(dir)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    if (end == e->d_name || *end != '\0' || pid <= 0 || pid == ::getpid()) continue;
    Answer a;
    if (ask(in, static_cast<pid_t>(pid), r, &a) && a.ok && a.window != 0) {
      found = remote_handle(in, static_cast<pid_t>(pid), a.window);
      break;
    }
  }
  ::closedir(dir);
  return found;
}

bool post_to_other_process(HWND window, UINT message, WPARAM wparam, LPARAM lparam, BOOL* posted) {
  auto* remote = static_cast<RemoteWindow*>(zwin_handle_resolve(window, ZWIN_KIND_REMOTE_WINDOW));
  if (remote == nullptr) return false;
  Request r;
  r.kind = kPost;
  r.window = remote->window;
  r.message = message;
  r.wparam = wparam;
  r.lparam = lparam;
  Answer a;
  *posted = ask(remote->folder, remote->pid, r, &a) && a.ok ? TRUE : zwin::fail(ERROR_INVALID_WINDOW_HANDLE);
  return true;
}

}  // namespace zwin::ui
