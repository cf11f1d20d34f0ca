#pragma once
// The settings dialog's controls, for the template "ZDBDebugDlg".

#include <array>

#include "debug_profile.h"

namespace zdb::dialog {

inline constexpr char kTemplate[] = "ZDBDebugDlg";
// Mode 1 of ZDBDebugDlg2 sets this title and the flag captions below.
inline constexpr char kTitle[] = "Quillcraft Debug Settings";

// What the dialog calls return when it cannot be shown, and for Cancel.
inline constexpr int kFailed = -1;
inline constexpr int kCancelled = -52;

// Check boxes 100 to 131 hold flag bits 0 to 31.
inline constexpr int kFirstFlagBox = 100;
inline constexpr std::array<const char*, 32> kFlagCaptions{
    "&FuncTrace", "&Properties",   "&Task",        "&Help",         // bits 0-3
    "&ImDesc",    "&Memory",       "&Rotation",    "&Read/Write",   // 4-7
    "&Display",   "&Print",        "&Scan",        "&Event",        // 8-11
    "V&B",        "&S/W Engine",   "bit 14",       "bit 15",        // 12-15
    "&Scale",     "bit 17",        "bit 18",       "bit 19",        // 16-19
    "&StgFilterIO", "&Timing",     "&Application", "Timer Output",  // 20-23
    "&Errors",    "&Warnings",     "&Verbose",     "&Engine",       // 24-27
    "&Demo",      "bit 29",        "&Cmd Pass Thru", "&DorkMode",   // 28-31
};

// Check boxes 210 to 215 hold the route bits in the order of kRouteKeys
// (Mono, Comm, Printer, File, Flush, Assert).
inline constexpr int kFirstRouteBox = 210;

inline constexpr int kReloadButton = 200;    // route and flags again from [ZDB]
inline constexpr int kClearButton = 201;     // clears every check box
inline constexpr int kSaveBox = 202;         // OK also writes [ZDB]; cleared on opening
inline constexpr int kAppendButton = 216;    // opens the named log file for appending
inline constexpr int kCreateButton = 217;    // creates the named log file anew
inline constexpr int kFileNameEdit = 218;    // the log file name
inline constexpr int kFileNameLimit = ZDB_MAX_FILE_NAME;

static_assert(kFirstFlagBox + static_cast<int>(kFlagCaptions.size()) - 1 == 131);
static_assert(kFirstRouteBox + static_cast<int>(kRouteKeys.size()) - 1 == 215);

}  // namespace zdb::dialog
