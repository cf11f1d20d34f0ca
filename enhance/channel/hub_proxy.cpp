// The proxy's operations, the wait of the calling thread and the worker.

#include "hub_proxy.h"

#include <chrono>
#include <cstdio>

namespace {

// Refuses a request made while another one waits on a worker (a message
// dispatched during that wait); one mark for every proxy of the library.
std::atomic<bool> g_busy{false};

// This is only the threshold for a debug message; the destructor goes on waiting past it without a
// limit.
constexpr DWORD kJoinWarningMs = 5000;

// Dispatches every message waiting for the thread; what a handler throws
// is not the wait's concern.
void drain_messages() {
  MSG msg;
  // Both message filters are 0, so window and thread messages of any number are taken. Each is
  // removed before its dispatch, so one whose handler throws does not come round again.
  while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
    try {
      DispatchMessageA(&msg);
    } catch (...) {
    }
  }
}

}  // namespace

OspreyHubProxy::~OspreyHubProxy() {
  if (thread_ != 0) {
    if (commandEvent_ != 0) {
      OspreyHubCommand quit;
      quit.type = 9;
      // The record must be in place before the event is set, because the worker reads it as soon
      // as it wakes.
      command_ = quit;
      SetEvent(commandEvent_);
    }
    const auto start = std::chrono::steady_clock::now();
    if (WaitForSingleObject(thread_, kJoinWarningMs) == WAIT_TIMEOUT) {
      // The worker holds a bare pointer to this proxy, so the members must not go while it still
      // runs.
      WaitForSingleObject(thread_, INFINITE);
      char text[96];
      std::snprintf(text, sizeof text, "OspreyHubProxy: the worker took %lld ms to end\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - start)
                                               .count()));
      OutputDebugStringA(text);
    }
    CloseHandle(thread_);
  }
  if (commandEvent_ != 0) CloseHandle(commandEvent_);
  if (completeEvent_ != 0) CloseHandle(completeEvent_);
}

bool OspreyHubProxy::start_worker() {
  if (thread_ != 0) return true;
  // Both events reset themselves and start unset, so one SetEvent releases one wait. An event left
  // from a failed attempt is used again.
  if (commandEvent_ == 0) commandEvent_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (completeEvent_ == 0) completeEvent_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (commandEvent_ == 0 || completeEvent_ == 0) return false;
  thread_ = CreateThread(nullptr, 0, worker, this, 0, &workerId_);
  return thread_ != 0;
}

LONG OspreyHubProxy::Start(DWORD argument) {
  if (!started_ && UsesComThread() && !start_worker()) return E_OUTOFMEMORY;
  // A new record has type 0, create and initialise, so only the argument is filled in.
  OspreyHubCommand c;
  c.initArgument = argument;
  const LONG result = run(c);
  if (SUCCEEDED(result)) started_ = TRUE;
  return result;
}

LONG OspreyHubProxy::Stop() {
  if (started_) {
    OspreyHubCommand c;
    c.type = 1;
    run(c);
  }
  return 0;
}

namespace {

OspreyHubCommand setting_command(DWORD type, eOsprey_SettingID id, LONG index, LONG field) {
  OspreyHubCommand c;
  c.type = type;
  c.settingId = id;
  c.index = index;
  c.field = field;
  return c;
}

}  // namespace

LONG OspreyHubProxy::GetLong(eOsprey_SettingID id, LONG index, LONG field, LONG* out) {
  OspreyHubCommand c = setting_command(2, id, index, field);
  // Only the pointer travels in the record, so the caller's variable has to stay valid until run
  // returns.
  c.longOut = out;
  return run(c);
}

LONG OspreyHubProxy::SetLong(eOsprey_SettingID id, LONG value, LONG index, LONG field) {
  OspreyHubCommand c = setting_command(3, id, index, field);
  c.longValue = value;
  return run(c);
}

LONG OspreyHubProxy::GetVariant(eOsprey_SettingID id, LONG index, LONG field, VARIANT* out) {
  OspreyHubCommand c = setting_command(4, id, index, field);
  c.variant = out;
  return run(c);
}

LONG OspreyHubProxy::SetVariant(eOsprey_SettingID id, VARIANT* value, LONG index, LONG field) {
  OspreyHubCommand c = setting_command(5, id, index, field);
  c.variant = value;
  return run(c);
}

LONG OspreyHubProxy::Show(LONG hint) {
  if (!started_) return -1;
  OspreyHubCommand c;
  c.type = 6;
  c.hint = hint;
  return run(c);
}

LONG OspreyHubProxy::OnUpdate() {
  if (!started_) return kNotStarted;
  OspreyHubCommand c;
  c.type = 7;
  return run(c);
}

LONG OspreyHubProxy::Serialize(SHORT read) {
  if (!started_) return kNotStarted;
  OspreyHubCommand c;
  c.type = 8;
  c.serializeRead = read;
  return run(c);
}

LONG OspreyHubProxy::run(OspreyHubCommand& c) {
  if (!UsesComThread()) return client_.Run(c);
  return run_on_worker(c);
}

// The worker carries the record out while this thread waits for it,
// dispatching its own messages.
LONG OspreyHubProxy::run_on_worker(OspreyHubCommand& c) {
  if (thread_ == 0) return c.result = kNoHub;  // no worker before the first Start
  // The exchange tests and sets the mark in one step. A refused call returns before it touches
  // command_, which the waiting call still needs.
  if (g_busy.exchange(true)) return kBusy;
  command_ = c;
  SetEvent(commandEvent_);
  for (;;) {
    // With one handle, WAIT_OBJECT_0 means the worker is done and WAIT_OBJECT_0 + 1 means messages
    // have arrived. The queue is then emptied completely, since this wait does not wake again for
    // old messages already seen.
    const DWORD woke = MsgWaitForMultipleObjects(1, &completeEvent_, FALSE, INFINITE, QS_ALLINPUT);
    drain_messages();
    if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED) break;
  }
  drain_messages();
  // The record is copied back before the mark is cleared, as the next call overwrites command_.
  c = command_;
  g_busy = false;
  return c.result;
}

DWORD WINAPI OspreyHubProxy::worker(LPVOID self) {
  auto* proxy = static_cast<OspreyHubProxy*>(self);
  CoInitialize(nullptr);
  {
    // The client lives in an inner block so that its destructor releases the hub before
    // CoUninitialize, on the thread that created it.
    OspreyHubClient client;
    for (;;) {
      if (WaitForSingleObject(proxy->commandEvent_, INFINITE) != WAIT_OBJECT_0) break;
      // Read before Run, which receives the record by reference and may change it. A quit sets no
      // completion event: the destructor waits for the thread itself.
      const bool quit = proxy->command_.type == 9;
      client.Run(proxy->command_);  // quit: the hub terminated and released
      if (quit) break;
      SetEvent(proxy->completeEvent_);
    }
  }
  CoUninitialize();
  return 0;
}
