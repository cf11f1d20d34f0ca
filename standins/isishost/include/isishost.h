#pragma once
// The ISIS host side, as our tests and example programs use it: a driver
// library loaded by path with its PixMain bound, driver instances made with
// SCAN_DRV_NDRIVER and ended with SCAN_DRV_EDRIVER, drivers chained with
// SCAN_DRV_LOAD and SCAN_DRV_SETNEXT, and a recording next driver that
// answers from a script and keeps every message it is sent.

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "isis/pixdrv.h"

namespace isishost {

// A driver library with its entry. load() gives null and says why in *error.
class DriverLibrary {
 public:
  static std::unique_ptr<DriverLibrary> load(const std::string& path, std::string* error);
  ~DriverLibrary();
  DriverLibrary(const DriverLibrary&) = delete;
  DriverLibrary& operator=(const DriverLibrary&) = delete;
  PixProc entry() const { return entry_; }

 private:
  DriverLibrary(HMODULE module, PixProc entry) : module_(module), entry_(entry) {}
  HMODULE module_;
  PixProc entry_;
};

// One instance of a driver: made by SCAN_DRV_NDRIVER with the host's link
// record, ended by SCAN_DRV_EDRIVER when the object goes (unless ended).
class DriverInstance {
 public:
  explicit DriverInstance(PixProc entry);
  ~DriverInstance();
  DriverInstance(const DriverInstance&) = delete;
  DriverInstance& operator=(const DriverInstance&) = delete;
  // SCAN_DRV_NDRIVER's result (0 when the instance exists).
  LONG created() const { return created_; }
  // The host's link record, as the driver filled it in.
  const PixLink& link() const { return link_; }
  LONG send(DWORD message, DWORD_PTR value = 0, DWORD_PTR pointer = 0);
  template <typename T>
  LONG send(DWORD message, DWORD_PTR value, T* pointer) {
    return send(message, value, reinterpret_cast<DWORD_PTR>(pointer));
  }
  // SCAN_DRV_LOAD, then SCAN_DRV_SETNEXT with the next driver's link.
  LONG chain(const PixLink& next);
  // SCAN_DRV_EDRIVER now.
  LONG end();
  // The text of a result (SCAN_DRV_GET_STRING), empty when none comes.
  std::string text(LONG result);

 private:
  PixLink link_{};
  LONG created_;
  bool ended_ = false;
};

// What the recording driver was sent.
struct Received {
  DWORD message;
  DWORD_PTR value;
  DWORD_PTR pointer;
  LONG words[2];  // the two words at the pointer of SCAN_PARM_SET_RATIONAL
};

// A next driver of the chain. Answers each message from its script (the
// answers given for that code in turn, 0 once used up), records every call
// and, for the stack, page and zone starts, fills its link into the link
// record it is given. A code marked to fault throws when it comes.
class RecordingDriver {
 public:
  RecordingDriver();
  ~RecordingDriver();
  RecordingDriver(const RecordingDriver&) = delete;
  RecordingDriver& operator=(const RecordingDriver&) = delete;
  const PixLink& link() const { return link_; }
  void script(DWORD code, std::vector<LONG> answers) { answers_[code].assign(answers.begin(), answers.end()); }
  void faultOn(DWORD code) { fault_ = code; }
  const std::vector<Received>& received() const { return received_; }
  // The codes received, in order (the message's low 16 bits).
  std::vector<DWORD> codes() const;
  void clear() { received_.clear(); }

 private:
  static LONG WINAPI entry(DWORD_PTR instance, DWORD message, DWORD_PTR value, DWORD_PTR pointer);
  LONG take(DWORD message, DWORD_PTR value, DWORD_PTR pointer);

  PixLink link_{};
  std::map<DWORD, std::deque<LONG>> answers_;
  std::vector<Received> received_;
  DWORD fault_ = 0;
};

}  // namespace isishost
