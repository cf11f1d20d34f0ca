#pragma once
// The statuses the dispatcher reports beyond the common ones of zerr.h.

#include "zerr.h"

namespace filterhub {

inline constexpr ZERR kMemoryManagement = -10;        // "System memory management error"
inline constexpr ZERR kReadOnly = ZERR_READ_ONLY;
inline constexpr ZERR kBadDescriptor = -17;           // "Bad image descriptor, corruption detected"
inline constexpr ZERR kUnsupportedCompression = ZERR_UNSUPPORTED_FORMAT;
inline constexpr ZERR kBadPitch = -32491;             // "Bad data pitch"

}  // namespace filterhub
