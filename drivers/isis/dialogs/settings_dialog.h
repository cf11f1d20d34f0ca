#pragma once
// The driver's own scanner settings (dialog SETSCANPARAM): mode,
// resolution, page size and orientation, read and written only through the
// instance's own link with the parameter messages, so every change takes
// the driver's own road (applied to the module, passed down the chain).

#include "isis/pixdrv.h"
#include "win/ui/types.h"

namespace zvrscan {

inline constexpr int kModeList = 101;
inline constexpr int kResolutionList = 103;
inline constexpr int kPageSizeList = 107;
inline constexpr int kOrientationList = 108;
inline constexpr int kVersionText = 402;
inline constexpr int kMoreButton = 401;

// Flags of the host: offer black and white only; give the dialog's result.
inline constexpr DWORD kBlackAndWhiteOnly = 1;
inline constexpr DWORD kReturnResult = 4;

// Runs the dialog owned by `parent`: 0 (OK) or -4526 (Cancel). Every
// parameter is as it was at the opening after Cancel.
SHORT run_settings_dialog(const PixLink& link, HWND parent, DWORD flags);

}  // namespace zvrscan
