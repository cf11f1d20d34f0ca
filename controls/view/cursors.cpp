// The view control's cursors: the hand of a pan (1003), the move cursor
// (1006) and the create cursor (1007) of zone editing.

#include "view_cursors.h"

#include "win/ui/resource.h"

namespace {

// '#' black, 'o' white, '.' transparent, 'x' the screen inverted.
constexpr const char* kHandRows[32] = {
    "......##",
    ".....#oo#",
    ".....#oo#",
    ".....#oo#",
    ".....#oo###",
    ".....#oo#oo###",
    ".##..#oo#oo#oo#",
    "#oo#.#oo#oo#oo##",
    "#ooo##oooooooo#o#",
    ".#oooooooooooo#o#",
    "..#ooooooooooooo#",
    "..#ooooooooooooo#",
    "...#oooooooooooo#",
    "...#ooooooooooo#",
    "....#oooooooooo#",
    "....#ooooooooo#",
    ".....#oooooooo#",
    ".....##########",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

// The cross fills columns 9 to 21 and rows 9 to 21, so its middle is column 15, row 15, the hot
// spot given in kCursors. The inverted 3 by 3 square there keeps the point visible on light and
// dark images.
constexpr const char* kMoveRows[32] = {
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "..............o#o",
    "..............o#o",
    "..............o#o",
    "..............o#o",
    "..............o#o",
    ".........oooooxxxooooo",
    ".........#####xxx#####",
    ".........oooooxxxooooo",
    "..............o#o",
    "..............o#o",
    "..............o#o",
    "..............o#o",
    "..............o#o",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

// The black lines cross at column 8, row 8, the hot spot; the inverted block to the lower right
// spans columns 11 to 18 and rows 11 to 16.
constexpr const char* kCreateRows[32] = {
    ".......o#o",
    ".......o#o",
    ".......o#o",
    ".......o#o",
    ".......o#o",
    ".......o#o",
    ".......o#o",
    "oooooooo#oooooooo",
    "#################",
    "oooooooo#oooooooo",
    ".......o#o",
    ".......o#o.xxxxxxxx",
    ".......o#o.xxxxxxxx",
    ".......o#o.xxxxxxxx",
    ".......o#o.xxxxxxxx",
    ".......o#o.xxxxxxxx",
    ".......o#o.xxxxxxxx",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

// Each entry gives the id, the hot spot and the picture. Moving a picture within its rows means
// changing its hot spot too.
constexpr ZwinCursorResource kCursors[] = {
    {zview::kHandCursor, 8, 8, kHandRows},
    {zview::kMoveCursor, 15, 15, kMoveRows},
    {zview::kCreateCursor, 8, 8, kCreateRows},
};

}  // namespace

ZWIN_CURSORS(kCursors);

namespace zview {

// The module is found from the table's own address, so the lookup goes to the module this code is
// linked into, not to the host program. LoadCursorA returns a shared cursor, which the caller must
// not destroy.
HCURSOR LoadViewCursor(UINT id) {
  return LoadCursorA(zwin_module_of_address(&kCursors), MAKEINTRESOURCEA(id));
}

}  // namespace zview
