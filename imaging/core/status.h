#pragma once
// Statuses of the image library's objects beyond zerr.h, with their texts.

#include "zerr.h"

namespace imglib {

inline constexpr ZERR kBadPosition = ZERR_BAD_POSITION;
inline constexpr ZERR kNotCapable = ZERR_NOT_CAPABLE;
inline constexpr ZERR kBadSize = -95;             // "Bad width and/or length specified"
inline constexpr ZERR kBadBits = ZERR_BAD_BITS;
inline constexpr ZERR kBadSamples = ZERR_BAD_SAMPLES;
inline constexpr ZERR kBadOutputRect = -32391;    // "Bad context value: OutputRect"
inline constexpr ZERR kBadFormat = ZERR_UNSUPPORTED_FORMAT;
inline constexpr ZERR kBadRotation = -32398;      // "Invalid rotation"

}  // namespace imglib
