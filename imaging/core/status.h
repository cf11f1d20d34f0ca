#pragma once
// Statuses of the image library's objects beyond zerr.h, with their texts.

#include "zerr.h"

namespace imglib {

inline constexpr ZERR kBadPosition = -15;         // "Bad image position requested"
inline constexpr ZERR kNotCapable = -33;          // "Not capable of handling request."
inline constexpr ZERR kBadSize = -95;             // "Bad width and/or length specified"
inline constexpr ZERR kBadBits = -147;            // "Unsupported bits per sample"
inline constexpr ZERR kBadSamples = -148;         // "Unsupported samples per pixel"
inline constexpr ZERR kBadOutputRect = -32391;    // "Bad context value: OutputRect"
inline constexpr ZERR kBadFormat = -32395;        // "Unsupported compression format"
inline constexpr ZERR kBadRotation = -32398;      // "Invalid rotation"

}  // namespace imglib
