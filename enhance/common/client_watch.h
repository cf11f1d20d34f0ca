#pragma once
// The client watch of a plug-in program: a timer of the thread that asks
// every second whether the hub's process still runs, so that a program whose
// hub ended without calling Terminate does not stay behind. The owner says
// what a tick does (it may have a call in progress that still needs its
// windows) and asks ClientGone of its hub there.

#include <functional>
#include <map>
#include <utility>

#include "osprey/osprey.h"
#include "win/com/remote.h"

namespace osprey {

// Whether the process behind `client` has ended. Asked of its identity: the
// platform learns of a peer's end on the object itself, not on each
// interface of it. False when it cannot tell.
inline bool ClientGone(IUnknown* client) {
  if (client == nullptr) return false;
  IUnknown* identity = nullptr;
  if (FAILED(client->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))) || identity == nullptr) {
    return false;
  }
  const bool gone = !CoIsHandlerConnected(identity);
  identity->Release();
  return gone;
}

class ClientWatch {
 public:
  static constexpr UINT kPollMilliseconds = 1000;

  explicit ClientWatch(std::function<void()> tick) : tick_(std::move(tick)) {}
  ~ClientWatch() { Stop(); }
  ClientWatch(const ClientWatch&) = delete;
  ClientWatch& operator=(const ClientWatch&) = delete;

  // Starts the ticks (again from now when they run already).
  void Start() {
    Stop();
    timer_ = SetTimer(0, 0, kPollMilliseconds, &ClientWatch::Tick);
    if (timer_ != 0) watches()[timer_] = this;
  }
  void Stop() {
    if (timer_ == 0) return;
    KillTimer(0, timer_);
    watches().erase(timer_);
    timer_ = 0;
  }
  bool Running() const { return timer_ != 0; }

 private:
  // The watches by their timer: the thread's timers carry no context of
  // their own.
  static std::map<UINT_PTR, ClientWatch*>& watches() {
    static std::map<UINT_PTR, ClientWatch*> all;
    return all;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    auto it = watches().find(id);
    if (it == watches().end() || !it->second->tick_) return;
    // A copy: the tick may end the owner, and the watch with it.
    const std::function<void()> tick = it->second->tick_;
    tick();
  }

  std::function<void()> tick_;
  UINT_PTR timer_ = 0;
};

}  // namespace osprey
