// Local servers: the per-user folder of their sockets, starting a server
// program, and connecting to the class object it registered.
//
// One server per class and user: a client starts a server only while it
// holds the class's start lock (its ".start" file), so clients that come at
// once wait for the one server the first of them starts; a server takes
// the class's socket only while it holds the ".bind" lock. A program
// started for a client that then never asks for the class object ends
// after a grace period. A server that is ending may still take a
// connection and then drop it unanswered; the client then tries again, for
// a short while, and reaches (or starts) the server that follows it.

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "activation.h"
#include "registry_text.h"
#include "remote/link.h"
#include "remote/marshal.h"

namespace zwin::com {
namespace {

// How long a started server has to register its class object.
constexpr auto kStartTime = std::chrono::seconds(20);
// How long a started server waits for its first client.
constexpr UINT kGraceMilliseconds = 5000;
// How long a client keeps trying when the server it reached went away
// without answering, and its first pause between tries.
constexpr auto kDroppedRetryTime = std::chrono::seconds(2);
constexpr auto kFirstRetryPause = std::chrono::milliseconds(5);
// Set in the environment of a program activation starts.
constexpr char kStartedMark[] = "ZWIN_COM_ACTIVATED";

// The folder of this user's sockets for this ZIVRA_ROOT (each root is a
// machine of its own). Made with mode 0700 and used only when it is a real
// folder of this user that nobody else may enter.
bool socket_folder(std::string& out) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string base = runtime != nullptr && runtime[0] == '/' ? runtime : "/tmp";
  const size_t root_hash = std::hash<std::string>{}(zwin::root());
  char name[96];
  std::snprintf(name, sizeof name, "/zivra-com-%u-%016zx", static_cast<unsigned>(::getuid()), root_hash);
  out = base + name;
  ::mkdir(out.c_str(), 0700);
  struct stat st;
  if (::lstat(out.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
    return false;
  return out.size() + 48 < sizeof(sockaddr_un::sun_path);
}

// The class's files in the folder, without their extension.
bool class_files(REFCLSID clsid, std::string& base) {
  std::string folder;
  if (!socket_folder(folder)) return false;
  base = folder + "/" + guid_text(clsid);
  return true;
}

bool socket_address(const std::string& base, sockaddr_un& address) {
  const std::string path = base + ".sock";
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  return true;
}

// An exclusive lock on a file of the folder, held for the object's life
// (and given up by the system when the process ends).
class FileLock {
 public:
  explicit FileLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

int connect_to(const sockaddr_un& address) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Starts the program detached (its parent ends at once, so nothing waits
// for it), marked as started for a client; false when it cannot be started.
bool start_program(const std::string& program) {
  if (::access(program.c_str(), X_OK) != 0) return false;
  // The environment is made before the fork: the child calls nothing that
  // allocates.
  std::vector<std::string> kept;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, kStartedMark, sizeof kStartedMark - 1) != 0) kept.emplace_back(*e);
  }
  kept.push_back(std::string(kStartedMark) + "=1");
  std::vector<char*> envp;
  for (std::string& e : kept) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("-Embedding"), nullptr};
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    if (::fork() == 0) ::execve(program.c_str(), argv, envp.data());
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return true;
}

// A connection to the server of a class, starting it when none answers.
int reach_server(REFCLSID clsid, HRESULT& hr) {
  std::string base;
  sockaddr_un address;
  if (!class_files(clsid, base) || !socket_address(base, address)) {
    hr = E_ACCESSDENIED;
    return -1;
  }
  int fd = connect_to(address);
  if (fd >= 0) return fd;
  const std::optional<std::string> program =
      read_text(HKEY_CLASSES_ROOT, "CLSID\\" + guid_text(clsid) + "\\LocalServer32");
  if (!program || program->empty()) {
    hr = REGDB_E_CLASSNOTREG;
    return -1;
  }
  // Whoever held the lock before may have started the server meanwhile.
  const FileLock starting(base + ".start");
  if (!starting.held()) {
    hr = E_ACCESSDENIED;
    return -1;
  }
  fd = connect_to(address);
  if (fd >= 0) return fd;
  const std::string native = zwin::native_path(program->c_str());
  if (!start_program(native)) {
    hr = CO_E_SERVER_EXEC_FAILURE;
    return -1;
  }
  const auto until = std::chrono::steady_clock::now() + kStartTime;
  while (std::chrono::steady_clock::now() < until) {
    fd = connect_to(address);
    if (fd >= 0) return fd;
    ::usleep(5000);
  }
  hr = CO_E_SERVER_EXEC_FAILURE;
  return -1;
}

struct Served {
  int fd;
  std::string path;
};

std::mutex g_served_mutex;
std::map<DWORD, Served> g_served;

// Asks a server of the class for its class object; the answer in `answer`
// and the channel it came on in `channel`. RPC_E_DISCONNECTED when the
// server went away before answering.
HRESULT ask_class_object(REFCLSID clsid, REFIID iid, remote::ChannelPtr& channel, std::string& answer) {
  HRESULT hr = S_OK;
  const int fd = reach_server(clsid, hr);
  if (fd < 0) return hr;
  channel = remote::adopt(fd);
  remote::Writer request;
  request.put<CLSID>(clsid);
  request.put<IID>(iid);
  return remote::call(channel, remote::Frame::class_object, request, answer);
}

}  // namespace

HRESULT local_class_object(REFCLSID clsid, REFIID iid, void** object) {
  *object = nullptr;
  remote::ChannelPtr channel;
  std::string answer;
  HRESULT hr = ask_class_object(clsid, iid, channel, answer);
  // A server that was ending when it took the connection: once it has gone,
  // the next try starts or reaches the one after it.
  const auto until = std::chrono::steady_clock::now() + kDroppedRetryTime;
  auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(kFirstRetryPause);
  while (hr == RPC_E_DISCONNECTED && std::chrono::steady_clock::now() < until) {
    ::usleep(static_cast<useconds_t>(pause.count() * 1000));
    pause = std::min(pause * 2, std::chrono::milliseconds(100));
    hr = ask_class_object(clsid, iid, channel, answer);
  }
  if (FAILED(hr)) return hr;
  remote::Reader in(answer);
  hr = in.get<HRESULT>();
  if (in.failed()) return RPC_E_DISCONNECTED;
  if (FAILED(hr)) return hr;
  return remote::read_interface(channel, in, iid, object);
}

HRESULT serve_class(REFCLSID clsid, DWORD cookie) {
  std::string base;
  sockaddr_un address;
  if (!class_files(clsid, base) || !socket_address(base, address)) return E_ACCESSDENIED;
  const FileLock binding(base + ".bind");
  if (!binding.held()) return E_ACCESSDENIED;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return E_OUTOFMEMORY;
  // A socket left by a server that ended without revoking is taken over;
  // a live server keeps it (its connect succeeds).
  const int probe = connect_to(address);
  if (probe >= 0) {
    ::close(probe);
    ::close(fd);
    return CO_E_SERVER_EXEC_FAILURE;
  }
  ::unlink(address.sun_path);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    return CO_E_SERVER_EXEC_FAILURE;
  }
  ::chmod(address.sun_path, 0600);
  remote::listen_on(fd);
  if (const char* started = std::getenv(kStartedMark); started != nullptr && started[0] == '1') {
    ::unsetenv(kStartedMark);  // programs this one starts are not
    remote::end_unless_asked(kGraceMilliseconds);
  }
  std::lock_guard<std::mutex> lock(g_served_mutex);
  g_served[cookie] = Served{fd, address.sun_path};
  return S_OK;
}

void stop_serving_class(DWORD cookie) {
  Served served;
  {
    std::lock_guard<std::mutex> lock(g_served_mutex);
    auto it = g_served.find(cookie);
    if (it == g_served.end()) return;
    served = it->second;
    g_served.erase(it);
  }
  ::unlink(served.path.c_str());
  remote::stop_listening(served.fd);
}

bool local_server_folder(std::string& folder) { return socket_folder(folder); }

}  // namespace zwin::com
