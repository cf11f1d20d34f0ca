// The board as the bus's model "acb": its settings from the slot's keys.

#include <strings.h>

#include <cstdlib>

#include "acbboard/board.h"
#include "acbboard/board_os.h"
#include "acbboard/scanner.h"

namespace acbboard {
namespace {

uint32_t number(const std::map<std::string, std::string>& p, const char* key, uint32_t fallback) {
  for (const auto& [k, v] : p) {
    if (strcasecmp(k.c_str(), key) == 0) return static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 0));
  }
  return fallback;
}

std::string text(const std::map<std::string, std::string>& p, const char* key) {
  for (const auto& [k, v] : p) {
    if (strcasecmp(k.c_str(), key) == 0) return v;
  }
  return {};
}

}  // namespace

BoardSettings settings_from(const std::map<std::string, std::string>& p) {
  BoardSettings s;
  s.prom_kind = static_cast<uint16_t>(number(p, "PromKind", s.prom_kind));
  s.memory_start = number(p, "MemoryStart", s.memory_start);
  s.memory_size = number(p, "MemorySize", s.memory_size);
  s.first_free = number(p, "FirstFree", s.first_free);
  s.prom_version = static_cast<uint16_t>(number(p, "PromVersion", s.prom_version));
  s.dma = number(p, "Dma", 1) != 0;
  s.info_flags = number(p, "InfoFlags", 0);
  s.board_model = static_cast<uint16_t>(number(p, "BoardModel", 0));
  s.still_heartbeat = number(p, "StillHeartbeat", 0) != 0;
  s.prom_hung = number(p, "PromHung", 0) != 0;
  s.bad_prom_mark = number(p, "BadPromMark", 0) != 0;
  s.bad_static_mark = number(p, "BadStaticMark", 0) != 0;
  s.prom_result = number(p, "PromResult", 0);
  s.dma_stalls = number(p, "DmaStalls", 0) != 0;
  s.stuck_bit_address = number(p, "StuckBitAddress", 0);
  // Memory beyond what the window can address is not there.
  if (s.memory_size > 0x8000000u) s.memory_size = 0x8000000u;
  if (s.memory_start > 0x8000000u) s.memory_start = 0x100000;
  return s;
}

void register_board_model() {
  zwin::kernel::pci::register_model("acb", [](zwin::kernel::pci::Slot& slot) {
    auto board = std::make_shared<Board>(slot, settings_from(slot.config().properties));
    // Os=1: the board OS stand-in answers once the host starts an OS, with
    // the scanner the slot's keys name behind it; Primitives=1: it serves
    // the standard primitives once they are loaded.
    // BoardState: the file (a path of this machine) where the board keeps
    // its OS and what the host loaded on it beyond the process that loaded
    // it; a board made while the file holds a started OS comes up running it.
    if (number(slot.config().properties, "Os", 0) == 1) {
      std::shared_ptr<StandInOs> os = slot_os(*board, slot.config().properties);
      board->set_os(os);
      const std::string state = text(slot.config().properties, "BoardState");
      if (!state.empty()) os->keep_loads_in(*board, state);
    }
    return board;
  });
}

namespace {
// Loading the library makes the model known to the bus.
[[maybe_unused]] const bool registered = (register_board_model(), true);
}  // namespace

}  // namespace acbboard
