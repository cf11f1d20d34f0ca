#pragma once
// Which engine kind a board is, as the bits the driver database's "Engines"
// masks use, from the board type code; and the board models by type code.

#include <functional>
#include <string_view>

#include "win/types.h"

namespace acbloader {

inline constexpr WORD kTypeTx3080 = 6;
inline constexpr WORD kTypeTx3090 = 11;
inline constexpr WORD kTypeTx3095 = 12;
inline constexpr WORD kBitsTx3080 = 0x0200;

// Reads a board word; false when it cannot be read.
using WordReader = std::function<bool(DWORD address, WORD* value)>;

// The engine bits of a board type; a TX3080 adds the bits of the I/O
// modules it finds in its two module positions.
WORD engine_bits(WORD type, const WordReader& read);
std::string_view model_name(WORD type);
inline bool is_tx309x(WORD type) { return type == kTypeTx3090 || type == kTypeTx3095; }

}  // namespace acbloader
