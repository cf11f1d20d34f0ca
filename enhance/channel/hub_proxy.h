#pragma once
// OspreyHubProxy: how the enhancement module calls its hub. Each call is a
// command record, carried out at once on the calling thread or handed to
// one worker thread that owns the hub's apartment while the caller keeps
// dispatching its messages. HKLM "Software\Zivra\Osprey\1.0\ComThread"
// chooses the path, by host program, once per proxy.

#include <atomic>

#include "osprey/osprey.h"
#include "zerr.h"

struct OspreyHubCommand {
  DWORD type = 0;  // 0 create and initialise ... 9 quit
  LONG result = 0;
  DWORD initArgument = 0;
  LONG hint = 0;
  SHORT serializeRead = 0;
  eOsprey_SettingID settingId = static_cast<eOsprey_SettingID>(0);
  LONG index = 0;
  LONG field = 0;
  LONG longValue = 0;
  LONG* longOut = nullptr;
  VARIANT* variant = nullptr;
};

// Carries commands out on the hub it creates.
class OspreyHubClient {
 public:
  OspreyHubClient() = default;
  OspreyHubClient(const OspreyHubClient&) = delete;
  OspreyHubClient& operator=(const OspreyHubClient&) = delete;
  ~OspreyHubClient() { release(); }

  LONG Run(OspreyHubCommand& command);

 private:
  LONG create(DWORD argument);
  void release();

  IOspreyAll* hub_ = nullptr;
  BOOL created_ = FALSE;
};

class OspreyHubProxy {
 public:
  OspreyHubProxy() = default;
  OspreyHubProxy(const OspreyHubProxy&) = delete;
  OspreyHubProxy& operator=(const OspreyHubProxy&) = delete;
  // Ends the worker (the hub terminated and released there) and waits for it.
  virtual ~OspreyHubProxy();

  LONG Start(DWORD argument);
  LONG Stop();
  LONG GetLong(eOsprey_SettingID id, LONG index, LONG field, LONG* out);
  LONG SetLong(eOsprey_SettingID id, LONG value, LONG index, LONG field);
  LONG GetVariant(eOsprey_SettingID id, LONG index, LONG field, VARIANT* out);
  LONG SetVariant(eOsprey_SettingID id, VARIANT* value, LONG index, LONG field);
  LONG Show(LONG hint);
  LONG OnUpdate();
  LONG Serialize(SHORT read);

  // The path chosen (deciding it on first use): true for the worker.
  bool UsesComThread();
  // The worker's thread id, 0 without one.
  DWORD WorkerThreadId() const { return workerId_; }

  static constexpr LONG kBusy = static_cast<LONG>(0x80030100);
  static constexpr LONG kNoHub = static_cast<LONG>(0x800401F0);
  static constexpr LONG kNotStarted = -149;  // "Invalid state"

 private:
  LONG run(OspreyHubCommand& command);
  LONG run_on_worker(OspreyHubCommand& command);
  bool start_worker();
  static DWORD WINAPI worker(LPVOID self);

  DWORD reserved_[2] = {0, 0};
  BOOL useComThread_ = FALSE;
  BOOL decided_ = FALSE;
  HANDLE commandEvent_ = 0;
  HANDLE completeEvent_ = 0;
  HANDLE thread_ = 0;
  DWORD workerId_ = 0;
  BOOL started_ = FALSE;
  OspreyHubCommand command_;
  OspreyHubClient client_;  // the calling-thread path's own
};

// The choice of HKLM "Software\Zivra\Osprey\1.0\ComThread" for the program
// `program` (a file name): "UseComThread" 0 or 1 decides, any other value or
// none looks the program up under "AppNames" (without regard to case; the
// worker when its value is the DWORD 1). No key: the calling thread.
bool osprey_use_com_thread(const char* program);
