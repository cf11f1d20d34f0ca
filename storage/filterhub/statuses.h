#pragma once
// The statuses the dispatcher reports beyond the common ones of zerr.h.

#include "zerr.h"

namespace filterhub {

inline constexpr ZERR kMemoryManagement = -10;        // "System memory management error"
inline constexpr ZERR kReadOnly = -11;                // "Attempted to set read-only attribute"
inline constexpr ZERR kBadDescriptor = -17;           // "Bad image descriptor, corruption detected"
inline constexpr ZERR kUnsupportedCompression = -32395;  // "Unsupported compression format"
inline constexpr ZERR kBadPitch = -32491;             // "Bad data pitch"

}  // namespace filterhub
