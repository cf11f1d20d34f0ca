#pragma once
// The notice that the scanner cannot be used: its text from the trap
// settings server (the trap's error name and how to resolve it), else
// "Unable to retrieve message for error <status>", shown in the dialog
// SCANNER_INCOMMUNICADO with the caption of string 129.

#include <string>

#include "win/types.h"
#include "win/ui/types.h"
#include "zerr.h"

namespace zvrscan {

inline constexpr UINT kNoticeCaptionString = 129;
inline constexpr int kNoticeText = 150;

// The notice's text for a toolkit status.
std::string notice_text(ZERR status);
// Runs the notice, owned by `owner`, until OK closes it.
void show_notice(HWND owner, ZERR status);

}  // namespace zvrscan
