#pragma once
// Statuses of the copy pipeline and the storage objects beyond zerr.h and
// core/status.h, with their texts.

#include "zerr.h"

namespace imglib::copy {

inline constexpr ZERR kQuantizerFailed = -4;        // "Internal data corruption"
inline constexpr ZERR kFileSpec = -134;             // "Bad file specification"
inline constexpr ZERR kUnknownFileFormat = -136;    // "Unknown file format"
inline constexpr ZERR kFilterNotLoaded = -137;      // "Storage filter not loaded"
inline constexpr ZERR kPaletteError = -146;         // "Palette Error"

}  // namespace imglib::copy
