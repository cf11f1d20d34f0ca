// Channels of an apartment: reading and writing frames, the message its
// sockets wake the apartment's message loop with, and the wait of an
// outgoing call.

#include "remote/link.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "apartment.h"
#include "remote/serve.h"
#include "win/ui/input_wait.h"

namespace zwin::com::remote {
namespace {

constexpr UINT kWorkMessage = WM_APP + 0x3C0;
constexpr DWORD kDefaultTimeout = 30000;
// A listener that cannot take a connection for want of descriptors rests
// this long before it is tried again (its socket stays readable meanwhile).
constexpr UINT kRestMilliseconds = 100;
constexpr UINT_PTR kRestTimer = 0x5A0D0000;  // + the listener's descriptor
constexpr UINT_PTR kGraceTimer = 0x5A0C0001;
// A call waiting for its answer wakes at least this often, to look at its
// time-out.
constexpr DWORD kCallWakeMs = 100;
std::atomic<DWORD> g_timeout{0};

struct Link {
  std::vector<ChannelPtr> channels;
  std::vector<int> listeners;
  std::map<int, std::chrono::steady_clock::time_point> resting;  // listener -> when it is tried again
  HWND window = 0;  // the apartment's hidden window, which its sockets' messages go to
  uint32_t next_call = 1;
  std::map<uint32_t, std::string> answers;  // call id -> answer of a call still waited for
  int depth = 0;                            // outgoing calls waiting on this thread
  uint64_t class_objects_asked = 0;         // class objects other processes asked of this apartment
  uint64_t sent = 0, received = 0;          // bytes, for benchmarks
  ~Link() {
    for (int fd : listeners) ::close(fd);
    for (const ChannelPtr& c : channels) {
      if (c->fd >= 0) ::close(c->fd);
      c->fd = -1;
      c->dead = true;
    }
  }
};

Link& link() {
  thread_local Link l;
  return l;
}

void accept_all(int listener);
void drain(const ChannelPtr& c);
void watch(int fd);
void wake_rested(bool all);

// A socket of the apartment has something (wparam: the socket), or a
// resting listener's time is up.
LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER && wparam >= kRestTimer && wparam < kRestTimer + 0x10000) {
    wake_rested(false);
    return 0;
  }
  if (message == WM_TIMER && wparam == kGraceTimer) {
    KillTimer(window, kGraceTimer);
    if (link().class_objects_asked == 0) PostQuitMessage(0);
    return 0;
  }
  if (message != kWorkMessage) return DefWindowProcA(window, message, wparam, lparam);
  Link& l = link();
  const int fd = static_cast<int>(wparam);
  for (int listener : l.listeners) {
    if (listener == fd) {
      accept_all(fd);
      return 0;
    }
  }
  for (const ChannelPtr& c : l.channels) {
    if (c->fd == fd) {
      drain(ChannelPtr(c));
      break;
    }
  }
  return 0;
}

// Lets the apartment's message wait wake for a new socket of the apartment:
// the thread that serves a call is the one that reads it.
void watch(int fd) {
  Link& l = link();
  if (l.window == 0) {
    static const ATOM atom = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = window_proc;
      wc.lpszClassName = "ZwinComApartment";
      return RegisterClassA(&wc);
    }();
    (void)atom;
    l.window = CreateWindowExA(0, "ZwinComApartment", "", 0, 0, 0, 0, 0, HWND_MESSAGE, 0, 0, nullptr);
  }
  zwin_watch_descriptor(fd, l.window, kWorkMessage);
}

void unwatch(int fd) {
  if (link().window != 0) zwin_unwatch_descriptor(fd);
}

IMessageFilter* filter() { return static_cast<IMessageFilter*>(apartment().message_filter); }

// The filter's word on an incoming call.
DWORD verdict(Channel& c, const Reader& in) {
  IMessageFilter* f = filter();
  CallInfo info{};
  if (f == nullptr || !describe_call(c, in, info)) return SERVERCALL_ISHANDLED;
  INTERFACEINFO ii{info.object, info.iid, info.method};
  return f->HandleInComingCall(link().depth > 0 ? CALLTYPE_NESTED : CALLTYPE_TOPLEVEL, 0, 0, &ii);
}

void handle_frame(const ChannelPtr& c, Frame kind, std::string_view payload) {
  Reader in(payload);
  if (kind == Frame::reply) {
    const uint32_t id = in.get<uint32_t>();
    auto it = link().answers.find(id);
    if (!in.failed() && it != link().answers.end()) it->second.assign(payload.substr(sizeof(uint32_t)));
    return;
  }
  if (kind == Frame::release) {
    const uint64_t object = in.get<uint64_t>();
    const uint32_t count = in.get<uint32_t>();
    if (!in.failed()) release_export(*c, object, count);
    return;
  }
  const uint32_t id = in.get<uint32_t>();
  if (in.failed()) return;
  Writer out;
  out.put<uint32_t>(id);
  if (kind == Frame::call) {
    ++c->calls_in;
    const DWORD answer = verdict(*c, in);
    out.put<uint32_t>(answer);
    if (answer == SERVERCALL_ISHANDLED) serve_call(c, in, out);
  } else if (kind == Frame::class_object) {
    ++link().class_objects_asked;
    out.put<uint32_t>(SERVERCALL_ISHANDLED);
    serve_class_object(c, in, out);
  } else if (kind == Frame::release_call) {
    const uint64_t object = in.get<uint64_t>();
    const uint32_t count = in.get<uint32_t>();
    if (!in.failed()) release_export(*c, object, count);
    out.put<uint32_t>(SERVERCALL_ISHANDLED);
  } else {
    return;
  }
  send(*c, Frame::reply, out.bytes());
}

// Reads what the channel has and handles every whole frame. A channel that
// died while we wrote to it (its peer gone before an answer or a release
// went out) is closed here, where its hung-up socket is seen: left watched,
// it would wake the thread's wait for ever.
void drain(const ChannelPtr& c) {
  if (c->dead) {
    close_channel(c);
    return;
  }
  char buffer[65536];
  while (!c->dead) {
    const ssize_t n = ::recv(c->fd, buffer, sizeof buffer, MSG_DONTWAIT);
    const bool short_read = n > 0 && static_cast<size_t>(n) < sizeof buffer;
    if (n > 0) {
      c->inbox.append(buffer, static_cast<size_t>(n));
      link().received += static_cast<uint64_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      close_channel(c);
      return;
    }
    uint32_t kind = 0;
    std::string frame;
    for (Split got; (got = next_frame(c->inbox, kind, frame)) != Split::more;) {
      if (got == Split::bad) {
        close_channel(c);
        return;
      }
      handle_frame(c, static_cast<Frame>(kind), frame);
      if (c->dead) return;
    }
    // Less than a buffer: nothing more was there (poll says when more comes).
    if (short_read) return;
  }
}

// Out of descriptors the waiting connections stay in the listener's queue:
// the listener is left alone for a while instead of being asked again at
// once, which would spin.
void rest(int listener) {
  Link& l = link();
  unwatch(listener);
  l.resting[listener] = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRestMilliseconds);
  if (l.window != 0) SetTimer(l.window, kRestTimer + static_cast<UINT_PTR>(listener), kRestMilliseconds, nullptr);
}

// Listeners whose rest is over (every one with `all`) are watched again.
void wake_rested(bool all) {
  Link& l = link();
  const auto now = std::chrono::steady_clock::now();
  for (auto it = l.resting.begin(); it != l.resting.end();) {
    if (!all && it->second > now) {
      ++it;
      continue;
    }
    if (l.window != 0) KillTimer(l.window, kRestTimer + static_cast<UINT_PTR>(it->first));
    watch(it->first);
    it = l.resting.erase(it);
  }
}

void accept_all(int listener) {
  if (link().resting.count(listener) != 0) return;
  for (;;) {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
      adopt(fd);
      continue;
    }
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) rest(listener);
    return;
  }
}

void drain_all(bool accept_new) {
  Link& l = link();
  if (accept_new) {
    for (int fd : std::vector<int>(l.listeners)) accept_all(fd);
  }
  for (const ChannelPtr& c : std::vector<ChannelPtr>(l.channels)) drain(c);
}

DWORD timeout() {
  const DWORD t = g_timeout.load();
  return t == 0 ? kDefaultTimeout : t;
}

// Messages that wait while the thread waits for an answer: the filter
// decides, or they are dispatched.
bool pump_messages(DWORD elapsed) {
  MSG msg;
  if (!PeekMessageA(&msg, 0, 0, 0, PM_NOREMOVE)) return true;
  if (IMessageFilter* f = filter()) {
    const DWORD answer = f->MessagePending(0, elapsed, link().depth > 1 ? PENDINGTYPE_NESTED : PENDINGTYPE_TOPLEVEL);
    if (answer == PENDINGMSG_CANCELCALL) return false;
    if (answer == PENDINGMSG_WAITNOPROCESS) return true;
  }
  while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return true;
}

// Waits for the answer of call `id` on channel `c`. A callee that calls
// back into us on the same connection is alive and working for the call:
// each such call starts the time-out again, so a long call that reports as
// it goes is never cut off, while a silent one still is.
HRESULT wait_for(const ChannelPtr& c, uint32_t id, std::string& answer) {
  Link& l = link();
  const auto start = std::chrono::steady_clock::now();
  auto heard = start;  // the call went out, or the callee last called back
  uint64_t calls_seen = c->calls_in;
  std::vector<pollfd> p;
  std::vector<int> fds;
  std::vector<SHORT> ready;
  for (;;) {
    auto it = l.answers.find(id);
    if (!it->second.empty()) {
      answer = std::move(it->second);
      return S_OK;
    }
    if (c->dead) return RPC_E_DISCONNECTED;
    const auto now = std::chrono::steady_clock::now();
    if (c->calls_in != calls_seen) {
      calls_seen = c->calls_in;
      heard = now;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
    const auto silent = std::chrono::duration_cast<std::chrono::milliseconds>(now - heard).count();
    if (silent >= timeout()) return RPC_S_SERVER_UNAVAILABLE_HR;
    if (!pump_messages(static_cast<DWORD>(elapsed))) return RPC_E_CALL_CANCELED;
    if (!l.answers.find(id)->second.empty()) continue;
    p.clear();
    fds.clear();
    wake_rested(false);
    // A resting listener is left out (fd -1: poll passes over it).
    for (int fd : l.listeners) p.push_back(pollfd{l.resting.count(fd) != 0 ? -1 : fd, POLLIN, 0});
    for (const ChannelPtr& ch : l.channels) {
      if (!ch->dead) p.push_back(pollfd{ch->fd, POLLIN, 0});
    }
    // Sleeps until a socket has something, a message comes or a timer is
    // due; at least every kCallWakeMs, for the time-out and resting
    // listeners. The wait's own look at the sockets says which have
    // something; only a wait that ended without looking (a message was
    // already there) leaves the look to us.
    for (const pollfd& each : p) fds.push_back(each.fd);
    ready.assign(fds.size(), 0);
    if (zwin_wait_input_or_descriptors(fds.data(), static_cast<DWORD>(fds.size()), kCallWakeMs, ready.data())) {
      for (size_t i = 0; i < p.size(); ++i) p[i].revents = ready[i];
    } else if (::poll(p.data(), p.size(), 0) <= 0) {
      continue;
    }
    bool any = false, listener = false;
    for (size_t i = 0; i < p.size(); ++i) {
      any = any || p[i].revents != 0;
      if (i < l.listeners.size()) listener = listener || p[i].revents != 0;
    }
    if (any) drain_all(listener);
  }
}

}  // namespace

bool send(Channel& c, Frame kind, const std::string& payload) {
  if (c.dead) return false;
  std::string frame(8, '\0');
  const uint32_t length = static_cast<uint32_t>(payload.size()), k = static_cast<uint32_t>(kind);
  std::memcpy(frame.data(), &length, 4);
  std::memcpy(frame.data() + 4, &k, 4);
  frame.append(payload);
  std::string_view rest(frame);
  link().sent += frame.size();
  while (!rest.empty()) {
    const ssize_t n = ::send(c.fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{c.fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) {
      c.dead = true;
      return false;
    }
    rest.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

HRESULT call(const ChannelPtr& c, Frame kind, Writer& payload, std::string& answer) {
  if (c->dead) return RPC_E_DISCONNECTED;
  if (c->thread != GetCurrentThreadId()) return RPC_E_WRONG_THREAD;
  Link& l = link();
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const uint32_t id = l.next_call++;
    std::string frame;
    frame.append(reinterpret_cast<const char*>(&id), 4).append(payload.bytes());
    l.answers[id];
    // A waiting call reads the sockets itself.
    if (l.depth++ == 0) zwin_hold_descriptors(TRUE);
    HRESULT hr = send(*c, kind, frame) ? wait_for(c, id, answer) : RPC_E_DISCONNECTED;
    if (--l.depth == 0) zwin_hold_descriptors(FALSE);
    l.answers.erase(id);
    if (hr == RPC_E_DISCONNECTED) close_channel(c);
    if (FAILED(hr)) return hr;
    // The answer starts with whether the callee took the call.
    Reader head(answer);
    const uint32_t refused = head.get<uint32_t>();
    if (head.failed()) return RPC_E_DISCONNECTED;
    answer.erase(0, 4);
    if (refused == SERVERCALL_ISHANDLED) return S_OK;
    IMessageFilter* f = filter();
    const auto elapsed = static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    const DWORD retry = f != nullptr ? f->RetryRejectedCall(0, elapsed, refused) : DWORD(-1);
    if (retry == DWORD(-1)) return RPC_E_CALL_REJECTED;
    if (retry >= 100) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(retry);
      while (std::chrono::steady_clock::now() < until) {
        drain_all(true);
        pump_messages(elapsed);
        ::poll(nullptr, 0, 5);
      }
    }
  }
}

ChannelPtr adopt(int fd) {
  auto c = std::make_shared<Channel>();
  c->fd = fd;
  c->thread = GetCurrentThreadId();
  link().channels.push_back(c);
  watch(fd);
  return c;
}

void listen_on(int fd) {
  link().listeners.push_back(fd);
  watch(fd);
}

void end_unless_asked(UINT milliseconds) {
  Link& l = link();
  if (l.window != 0 && l.class_objects_asked == 0) SetTimer(l.window, kGraceTimer, milliseconds, nullptr);
}

void stop_listening(int fd) {
  Link& l = link();
  if (l.resting.erase(fd) != 0 && l.window != 0) KillTimer(l.window, kRestTimer + static_cast<UINT_PTR>(fd));
  auto& ls = l.listeners;
  for (auto it = ls.begin(); it != ls.end(); ++it) {
    if (*it == fd) {
      ls.erase(it);
      unwatch(fd);
      ::close(fd);
      break;
    }
  }
}

void close_channel(const ChannelPtr& c) {
  Link& l = link();
  for (auto it = l.channels.begin(); it != l.channels.end(); ++it) {
    if (*it == c) {
      l.channels.erase(it);
      break;
    }
  }
  if (c->fd >= 0) {
    unwatch(c->fd);
    ::close(c->fd);
  }
  c->fd = -1;
  c->dead = true;
  disconnect_proxies(*c);
  // What the peer held goes now: a client that ended holds nothing.
  auto exports = std::move(c->exports);
  c->exports.clear();
  c->export_ids.clear();
  for (auto& [id, e] : exports) e.object->Release();
}

ChannelPtr find(Channel* c) {
  for (const ChannelPtr& p : link().channels) {
    if (p.get() == c) return p;
  }
  return nullptr;
}

}  // namespace zwin::com::remote

extern "C" void zwin_test_com_call_timeout(DWORD milliseconds) { zwin::com::remote::g_timeout = milliseconds; }

extern "C" void zwin_test_com_traffic(ULONGLONG* sent, ULONGLONG* received) {
  const auto& l = zwin::com::remote::link();
  if (sent != nullptr) *sent = l.sent;
  if (received != nullptr) *received = l.received;
}
