// A property get through IDispatch::Invoke into a local server process,
// beside a plain request and answer over a Unix-domain socket between the
// same two processes, in the same run.
//
//   com_bench [round trips]
//
// Prints "com_invoke_property_get ours_us=<x> peer_us=<y> ratio=<x/y>":
// the median over rounds of the mean time of one round trip. The peer
// sends and answers as many bytes as one property get does (as the apartment
// counts them).

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "local_classes.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int run(const char* program, const char* argument) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(program, program, argument, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

HRESULT get_value(IDispatch* d, LONG& out) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VARIANT r;
  VariantInit(&r);
  const HRESULT hr = d->Invoke(kEchoValue, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &r, nullptr, nullptr);
  out = r.lVal;
  return hr;
}

// Bytes the apartment has sent and read so far.
struct Traffic {
  ULONGLONG written = 0, read = 0;
};
Traffic traffic() {
  Traffic t;
  zwin_test_com_traffic(&t.written, &t.read);
  return t;
}

// The plain peer's socket: the server connects to it and answers each
// request of `request` bytes with `answer` bytes.
int peer_socket(IDispatch* d, const std::string& path, LONG request, LONG answer) {
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  path.copy(a.sun_path, sizeof a.sun_path - 1);
  if (::bind(listener, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0) return -1;
  VARIANT args[3];
  for (VARIANT& v : args) VariantInit(&v);
  args[2].vt = VT_BSTR;  // reversed order
  args[2].bstrVal = zwin::com::bstr_from_ansi(path);
  args[1].vt = VT_I4;
  args[1].lVal = request;
  args[0].vt = VT_I4;
  args[0].lVal = answer;
  DISPPARAMS dp{args, nullptr, 3, 0};
  const HRESULT hr = d->Invoke(kEchoPeer, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr);
  VariantClear(&args[2]);
  if (FAILED(hr)) {
    std::fprintf(stderr, "the server refused the peer (%08X, %d and %d bytes)\n", static_cast<unsigned>(hr),
                 static_cast<int>(request), static_cast<int>(answer));
  }
  const int fd = SUCCEEDED(hr) ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
  ::close(listener);
  return fd;
}

bool whole_read(int fd, char* b, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::read(fd, b + done, size - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
  char pattern[] = "/tmp/zivra-com-bench-XXXXXX";
  const std::string root = ::mkdtemp(pattern);
  std::filesystem::create_directories(root + "/c/WINDOWS/SYSTEM32");
  ::setenv("ZIVRA_ROOT", root.c_str(), 1);
  if (run(ZV_LOCAL_SERVER, "-RegServer") != 0) return 1;

  CoInitialize(nullptr);
  IDispatch* d = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ZwLocalEcho, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(&d)))) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
  LONG value = 0;
  constexpr int kWarm = 1000;
  const Traffic before = traffic();
  for (int i = 0; i < kWarm; ++i) get_value(d, value);  // warm, and count the bytes of one call
  const Traffic after = traffic();
  const LONG request = static_cast<LONG>((after.written - before.written) / kWarm);
  const LONG answer = static_cast<LONG>((after.read - before.read) / kWarm);
  const int fd = peer_socket(d, root + "/peer.sock", request, answer);
  if (fd < 0) return 1;

  constexpr int kRounds = 7;
  std::vector<double> ours, peer;
  char b[4096] = {};
  for (int round = 0; round < kRounds; ++round) {
    auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
      if (FAILED(get_value(d, value))) return 2;
    }
    ours.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count);
    start = Clock::now();
    for (int i = 0; i < count; ++i) {
      if (::write(fd, b, static_cast<size_t>(request)) != request || !whole_read(fd, b, static_cast<size_t>(answer)))
        return 2;
    }
    peer.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count);
  }
  const double x = median(ours), y = median(peer);
  std::printf("com_invoke_property_get ours_us=%.2f peer_us=%.2f ratio=%.2f\n", x, y, x / y);
  std::printf("round trips per second: ours %.0f, peer %.0f; bytes each way %d and %d\n", 1e6 / x, 1e6 / y,
              static_cast<int>(request), static_cast<int>(answer));
  ::close(fd);
  d->Release();
  CoUninitialize();
  std::filesystem::remove_all(root);
  return 0;
}
