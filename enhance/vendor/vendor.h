// The branding every program of the enhancement product reads from the
// vendor key, and the two small window and registry routines they share.
#pragma once

#include <string>

#include "windows.h"

namespace osprey {

// HKEY_LOCAL_MACHINE key whose string values brand an OEM edition.
inline constexpr const char* kVendorKey = "SOFTWARE\\Zivra\\Osprey\\Vendor";

// Edition codes of OEMCODE.
inline constexpr const char* kEditionTanager = "TANAGER";
inline constexpr const char* kEditionDunmore = "DUNMORE1";
inline constexpr const char* kEditionLoris = "LORIS";

// A string value of `sub_key` under `root`, or "" when the key cannot be
// opened, the value is missing, is not REG_SZ or does not fit 256 bytes.
// The text is the bytes the registry reports, so a value stored with its
// terminating NUL keeps it; callers treat "" as "absent".
std::string RegGetString(HKEY root, const char* sub_key, const char* value);

// The vendor key's value `name` (RegGetString under HKEY_LOCAL_MACHINE).
std::string vendor_value(const char* name);

// True when `code` is `edition` followed by exactly one NUL, as a normally
// stored OEMCODE reads back; "LORIS" without the NUL, "loris\0" or
// "LORIS \0" do not match.
bool oem_code_matches(const std::string& code, const char* edition);

// Puts `window` in (true) or out of (false) the topmost band and shows it,
// without moving, sizing or activating it.
BOOL SetTopMost(HWND window, bool topmost);

}  // namespace osprey
