#pragma once
// The source selection (dialog SCANNER_CONFIGURE): the scan sources of
// "Zivra200.ini" whose image source is a process module, in a sorted list;
// OK makes the chosen one the driver's "Default Source".

#include <string>
#include <vector>

#include "win/ui/types.h"
#include "zerr.h"

namespace zvrscan {

inline constexpr int kSourceList = 4402;
inline constexpr int kSourceProperties = 4403;
inline constexpr int kSourceAdvanced = 4404;

// The names of [Sources32_200] whose section's "Type" is "Source-Scan"
// (any case) and whose "ImageSource" names a ".zpm" file, in file order.
std::vector<std::string> module_sources();
// Runs the dialog owned by `parent`: 0 (OK) or -52 (Cancel).
ZERR run_source_dialog(HWND parent);

}  // namespace zvrscan
