#pragma once
// Board primitives as the board OS stand-in serves them. A primitive with
// base command P is known to the OS once an object announced with P as its
// first value is held (or from the start, when built in):
//   P      opens it (its parameters are kept),
//   P + 1  closes it,
//   P + 2  answers its state: u16 version (high byte major), then its name
//          (12 characters);
// and any further command of the primitive answers once it is open. A
// primitive that is not known, or not open, answers 0x20001002 to all of
// them but P. A primitive the host loads at a base of no spec (announced
// with second value 7) is served the same way, as version 1.0 named by its
// object id. Tests set the answers of the failure roads: an open or close
// that fails with a status, a further command that fails.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "acbboard/board_os.h"

namespace acbboard {

inline constexpr uint32_t kOsUnknownPrimitive = 0x20001002;

struct PrimitiveSpec {
  uint16_t base = 0;
  uint16_t version = 0x0100;
  std::string name;
  std::vector<uint16_t> further;  // commands besides P, P + 1, P + 2
  bool built_in = false;          // known and open from the start
  uint32_t open_status = 0;       // the answer to P
  uint32_t close_status = 0;      // the answer to P + 1
  std::map<uint16_t, uint32_t> further_status;
};

// The primitives the loader's scripts meet, with the versions the board
// reports of them: scanner 140 (156 aligns), printer 160, 180 (198 sets its
// value), imaging 200, deskew 250, annotation 330, barcode 460, patch code
// 540, SCSI 560, log driver 900 (903 log level, 904 log kinds).
std::vector<PrimitiveSpec> standard_primitives();

// The standard primitives served on an OS for as long as it lives.
void serve_standard_primitives(StandInOs& os);

class PrimitiveStandIn {
 public:
  explicit PrimitiveStandIn(std::vector<PrimitiveSpec> specs = standard_primitives());

  // Serves the primitives' commands on that OS (replacing its handlers of
  // those codes). The handlers keep `owner` (this stand-in) alive when given.
  void attach(StandInOs& os, std::shared_ptr<PrimitiveStandIn> owner = nullptr);
  // Changes a primitive's answers (effective at once).
  void set(const PrimitiveSpec& spec);
  // Called with the command of every open of the primitive that succeeds.
  void when_opened(uint16_t base, std::function<void(const OsCommand&)> hook);
  bool is_open(uint16_t base);

 private:
  struct State {
    PrimitiveSpec spec;
    bool open = false;
    std::function<void(const OsCommand&)> opened;
  };
  std::optional<OsAnswer> serve(StandInOs& os, uint16_t base, const OsCommand& command);
  std::optional<OsAnswer> serve_loaded(StandInOs& os, const OsCommand& command);

  std::mutex mutex_;
  std::map<uint16_t, State> states_;
};

}  // namespace acbboard
