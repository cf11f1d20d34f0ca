#pragma once
// The correction dialog's own pictures: its window icon, the rotor's
// pointer while the bar is dragged, the pointer over the About links, and
// the edition logos of the About frames.

#include <string>

#include "windows.h"

namespace osprey {

inline constexpr UINT kDialogIconId = 1;
inline constexpr UINT kSkewPointerId = 101;
inline constexpr UINT kLinkPointerId = 102;

HICON DialogIcon();
HCURSOR SkewPointerCursor();
HCURSOR LinkPointerCursor();
// A new picture of a cursor (the caller owns it) as it shows over the
// dialog's face; 0 for a cursor without a picture of its own.
HBITMAP CursorPicture(HCURSOR cursor);
// A new logo picture (the caller owns it): a square `pixels` wide in the
// edition's colour with the maker's name and the edition's word.
HBITMAP MakeLogo(int pixels, COLORREF colour, const std::string& word);

}  // namespace osprey
