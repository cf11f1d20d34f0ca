#pragma once
// The resource ids of the presets list's two icons (presets_icons.cpp).

#include "windows.h"

namespace zsettings {

constexpr UINT kIconPresetId = 101;    // a preset
constexpr UINT kIconSelectedId = 102;  // the selected preset

}  // namespace zsettings
