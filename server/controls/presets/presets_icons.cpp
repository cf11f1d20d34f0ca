// The two pictures of the presets list: a settings sheet with three rows of
// a box and dashes (a preset), and the same sheet crossed by a large red
// check mark (the selected preset). 32 by 32 in 16 colours; '.' is
// transparent.

#include "presets_icons.h"

#include "windows.h"

namespace {

// Draws the two list icons as text: one character is one pixel, and kInk gives each character its
// colour. Two tables of 32 strings hold the pictures, and kIcons joins each to the palette, its
// size and a resource id. ZWIN_ICONS takes that table, and the presets control loads the icons by
// those ids when it builds its face.
constexpr ZwinPaletteEntry kInk[] = {{'.', ZWIN_TRANSPARENT}, {'k', RGB(0, 0, 0)},     {'w', RGB(255, 255, 255)},
                                     {'g', RGB(128, 128, 128)}, {'b', RGB(0, 0, 128)}, {'r', RGB(255, 0, 0)}};

// The grey 'g' edge is a shadow one pixel wide, right of the sheet from its third row and below it
// from two columns in, so a change to the outline has to move the shadow too.
constexpr const char* kPreset[] = {
    "................................",
    "................................",
    ".....kkkkkkkkkkkkkkkkkkkk.......",
    ".....kwwwwwwwwwwwwwwwwwwk.......",
    ".....kwwwwwwwwwwwwwwwwwwkg......",
    ".....kwwwwwwwwwwwwwwwwwwkg......",
    ".....kwwwwwwwwwwwwwwwwwwkg......",
    ".....kwwkkkkwwwwwwwwwwwwkg......",
    ".....kwwkwwkwwbbwbbwbbwwkg......",
    ".....kwwkwwkwwbbwbbwbbwwkg......",
    ".....kwwkkkkwwwwwwwwwwwwkg......",
    ".....kwwwwwwwwwwwwwwwwwwkg......",
    ".....kwwwwwwwwwwwwwwwwwwkg......",
    ".....kwwwwwwwwwwwwwwwwwwkg......",
    ".....kwwkkkkwwwwwwwwwwwwkg......",
    ".....kwwkwwkwwbbwbbwbbwwkg......",
    ".....kwwkwwkwwbbwbbwbbwwkg......",
    ".....kwwkkkkwwwwwwwwwwwwkg......",
    ".....kwwwwwwwwwwwwwwwwwwkg......",
    ".....kwwwwwwwwwwwwwwwwwwkg......",
    ".....kwwwwwwwwwwwwwwwwwwkg......",
    ".....kwwkkkkwwwwwwwwwwwwkg......",
    ".....kwwkwwkwwbbwbbwbbwwkg......",
    ".....kwwkwwkwwbbwbbwbbwwkg......",
    ".....kwwkkkkwwwwwwwwwwwwkg......",
    ".....kwwwwwwwwwwwwwwwwwwkg......",
    ".....kwwwwwwwwwwwwwwwwwwkg......",
    ".....kwwwwwwwwwwwwwwwwwwkg......",
    ".....kwwwwwwwwwwwwwwwwwwkg......",
    ".....kkkkkkkkkkkkkkkkkkkkg......",
    ".......ggggggggggggggggggg......",
    "................................",
};
// Checks the number of rows only; keeping each row 32 characters wide is up to whoever edits it.
static_assert(sizeof kPreset / sizeof kPreset[0] == 32);

// The red pixels replace those of the sheet. Counting from 0, the short arm starts at column 3,
// outside the sheet, and the long arm ends at column 31, the last one.
constexpr const char* kSelected[] = {
    "................................",
    "................................",
    ".....kkkkkkkkkkkkkkkkkkkk.......",
    ".....kwwwwwwwwwwwwwwwwwwk.......",
    ".....kwwwwwwwwwwwwwwwwwwkg......",
    ".....kwwwwwwwwwwwwwwwwwwkg......",
    ".....kwwwwwwwwwwwwwwwwwwkg......",
    ".....kwwkkkkwwwwwwwwwwwwkg....rr",
    ".....kwwkwwkwwbbwbbwbbwwkg...rrr",
    ".....kwwkwwkwwbbwbbwbbwwkg..rrrr",
    ".....kwwkkkkwwwwwwwwwwwwkg.rrrr.",
    ".....kwwwwwwwwwwwwwwwwwwkgrrrr..",
    ".....kwwwwwwwwwwwwwwwwwwkrrrr...",
    ".....kwwwwwwwwwwwwwwwwwwrrrr....",
    ".....kwwkkkkwwwwwwwwwwwrrrr.....",
    ".....kwwkwwkwwbbwbbwbbrrrr......",
    ".....kwwkwwkwwbbwbbwbrrrrg......",
    "...rrrwwkkkkwwwwwwwwrrrrkg......",
    "...rrrrwwwwwwwwwwwwrrrrwkg......",
    "....rrrrwwwwwwwwwwrrrrwwkg......",
    ".....rrrrwwwwwwwwrrrrwwwkg......",
    ".....krrrrkkwwwwrrrrwwwwkg......",
    ".....kwrrrrkwwbrrrrwbbwwkg......",
    ".....kwwrrrrwwrrrrbwbbwwkg......",
    ".....kwwkrrrrrrrrwwwwwwwkg......",
    ".....kwwwwrrrrrrwwwwwwwwkg......",
    ".....kwwwwwrrrrwwwwwwwwwkg......",
    ".....kwwwwwrrrwwwwwwwwwwkg......",
    ".....kwwwwwwwwwwwwwwwwwwkg......",
    ".....kkkkkkkkkkkkkkkkkkkkg......",
    ".......ggggggggggggggggggg......",
    "................................",
};
static_assert(sizeof kSelected / sizeof kSelected[0] == 32);

// The 6 is the number of entries in kInk, written by hand, so a new colour means raising it in
// both rows.
constexpr ZwinBitmapResource kIcons[] = {{zsettings::kIconPresetId, 32, 32, kInk, 6, kPreset},
                                         {zsettings::kIconSelectedId, 32, 32, kInk, 6, kSelected}};

}  // namespace

ZWIN_ICONS(kIcons)
