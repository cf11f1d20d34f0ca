#pragma once
// Statuses of the copy pipeline and the storage objects beyond zerr.h and
// core/status.h, with their texts.

#include "zerr.h"

namespace imglib::copy {

inline constexpr ZERR kQuantizerFailed = ZERR_CORRUPT;
inline constexpr ZERR kFileSpec = ZERR_BAD_FILE_SPEC;
inline constexpr ZERR kUnknownFileFormat = ZERR_UNKNOWN_FORMAT;
inline constexpr ZERR kFilterNotLoaded = -137;      // "Storage filter not loaded"
inline constexpr ZERR kPaletteError = -146;         // "Palette Error"

}  // namespace imglib::copy
