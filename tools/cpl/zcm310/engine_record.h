#pragma once
// The engine record of the applet's exports and the model table of the
// boards it knows.

#include <cstddef>
#include <iterator>

#include "acb/device_interface.h"
#include "zerr.h"

// One engine: its name, its model name, the configuration record that
// AcbGetCFGRecord fills (bytes 16 to 31) and the host-logging flag.
struct ZcmEngineRecord {
  char name[9];           // "Engine1" .. "Engine4"
  char model[7];          // "TX3080"
  AcbGspDefinition cfg;   // reserved word, I/O base, IRQ (-1: none), board type
  DWORD log;              // 1 when the board's command blocks are logged
};
static_assert(sizeof(ZcmEngineRecord) == 36);
static_assert(offsetof(ZcmEngineRecord, cfg) == 16 && offsetof(ZcmEngineRecord, log) == 32);

namespace zcm {

struct BoardModel {
  WORD code;
  const char* name;
  bool offered;  // in the engine type list when adding an engine
};

// Codes 11 and 12 are fixed engines: listed, never changed, no parameters.
constexpr BoardModel kModels[] = {
    {1, "TX3000", true},  {2, "TX6000", false}, {3, "TX3060", true},   {4, "TX2000", true},
    {5, "TX2050", true},  {6, "TX3080", true},  {7, "TX3010", true},   {8, "TX1200", true},
    {9, "TX1600", true},  {10, "TX6020", false}, {11, "TX5100", false}, {12, "TX5200", false},
};
static_assert(std::size(kModels) == 12);

inline bool is_fixed(WORD code) { return code == 11 || code == 12; }
// The model name of a code; empty when the table lacks it.
const char* model_name(WORD code);

// Statuses of the applet.
inline constexpr ZERR kServiceFailed = -167;  // "Unknown ACB error"
inline constexpr ZERR kBadServiceState = -149;
inline constexpr ZERR kCfgFileFailed = -183;

}  // namespace zcm
