// The correction dialog's pictures, kept as text rows: the icon (a page
// with the red skew bar across it), the rotor's pointer (a turning arrow)
// and the link pointer (a pointing hand); the logos are drawn when needed.

#include "tabdlg_pictures.h"

#include <cstring>
#include <iterator>

#include "win/ui/resource.h"

namespace osprey {
namespace {

// Pictures are written as rows of characters, tabled under numeric ids and then loaded from this
// module like ordinary Windows resources. The icon's characters are turned into colours by the
// palette here, with '.' as transparent. CursorPicture and MakeLogo instead draw into a memory
// device context and hand the caller a new bitmap. Both put the context's old objects back before
// deleting anything, as GDI does not free an object that is still selected.
constexpr ZwinPaletteEntry kInk[] = {{'.', ZWIN_TRANSPARENT}, {'k', RGB(0, 0, 0)},   {'w', RGB(255, 255, 255)},
                                     {'g', RGB(128, 128, 128)}, {'r', RGB(128, 0, 0)}, {'b', RGB(0, 0, 128)}};

constexpr const char* kIconRows[] = {
    "................................", "................................", "......kkkkkkkkkkkkkkkkkk........",
    "......kwwwwwwwwwwwwwwwwkk.......", "......kwwwwwwwwwwwwwwwwkwk......", "......kwwbbbbbbbbwwwwwwkwwk.....",
    "......kwwwwwwwwwwwwwwwwkkkkk....", "......kwwbbbbbbbbbbbbwwwwwwk....", "......kwwwwwwwwwwwwwwwwwwwrk....",
    "......kwwbbbbbbbbbbbbwwwwrrk....", "......kwwwwwwwwwwwwwwwwwrrwk....", "......kwwbbbbbbbbbbbbwwrrwwk....",
    "......kwwwwwwwwwwwwwwwrrwwwk....", "......kwwbbbbbbbbbbbbrrwwwwk....", "......kwwwwwwwwwwwwwrrwwwwwk....",
    "......kwwbbbbbbbbbbrrbbwwwwk....", "......kwwwwwwwwwwwrrwwwwwwwk....", "......kwwbbbbbbbbrrbbbbwwwwk....",
    "......kwwwwwwwwwrrwwwwwwwwwk....", "......kwwbbbbbbrrbbbbbbwwwwk....", "......kwwwwwwwrrwwwwwwwwwwwk....",
    "......kwwbbbbrrbbbbbbbbwwwwk....", "......kwwwwwrrwwwwwwwwwwwwwk....", "......kwwbbrrbbbbbbbbbbwwwwk....",
    "......kwwwrrwwwwwwwwwwwwwwwk....", "......kwwwwwwwwwwwwwwwwwwwwk....", "......kwwwwwwwwwwwwwwwwwwwwk....",
    "......kkkkkkkkkkkkkkkkkkkkkk....", "................................", "................................",
    "................................", "................................",
};
// The array takes its length from the strings, so a lost or doubled row would no longer fit the 32
// by 32 given in kIcons; this stops the build instead.
static_assert(std::size(kIconRows) == 32);

constexpr ZwinBitmapResource kIcons[] = {{kDialogIconId, 32, 32, kInk, std::size(kInk), kIconRows}};

// A circular arrow round a dot: the bar turns about the centre.
constexpr const char* kSkewRows[32] = {
    "...........#######..............", ".........##ooooooo##............", "........#oo#######oo#...........",
    ".......#o##.......##o#..........", "......#o#...........#o#.........", "......#o#............#o#...#....",
    ".....#o#.............#o#.#o#...", ".....#o#..............#o#o#....", ".....#o#...............#oo#....",
    ".....#o#......###.....#ooo#.....", ".....#o#......#o#....#oooo#.....", ".....#o#......###...#######.....",
    "......#o#.......................", "......#o#.......................", ".......#o##......................",
    "........#oo##...................", ".........##o#...................", "...........#....................",
};
// A pointing hand, the tip of the finger the hot spot.
constexpr const char* kHandRows[32] = {
    ".....##.........................", "....#oo#........................", "....#oo#........................",
    "....#oo#........................", "....#oo#........................", "....#oo###......................",
    "....#oo#oo###...................", "....#oo#oo#oo##.................", "....#oo#oo#oo#o#................",
    ".##.#oo#oo#oo#o#................", "#oo##ooooooooo#o#...............", "#ooo#oooooooooo#o#..............",
    ".#oo#ooooooooooo#...............", "..#oooooooooooooo#..............", "..#oooooooooooooo#..............",
    "...#ooooooooooooo#..............", "...#oooooooooooo#...............", "....#ooooooooooo#...............",
    "....#oooooooooo#................", ".....#ooooooooo#................", ".....#ooooooooo#................",
    ".....###########................",
};
// The two numbers after the id are the hot spot's column and row: 5, 0 is the first '#' in the
// hand's top row. The row arrays have 32 places but list 18 and 22 strings, so their remaining
// entries are null pointers.
constexpr ZwinCursorResource kCursors[] = {{kSkewPointerId, 14, 10, kSkewRows}, {kLinkPointerId, 5, 0, kHandRows}};

// Finds the module from the address of a table inside it. The pictures are thus looked up where
// they were registered, even when the program that loaded this code is another module.
HINSTANCE self() { return zwin_module_of_address(&kCursors); }

}  // namespace

ZWIN_ICONS(kIcons)
ZWIN_CURSORS(kCursors)

HICON DialogIcon() { return LoadIconA(self(), MAKEINTRESOURCEA(kDialogIconId)); }
// LoadCursor gives a shared cursor, so callers must not destroy it.
HCURSOR SkewPointerCursor() { return LoadCursorA(self(), MAKEINTRESOURCEA(kSkewPointerId)); }
HCURSOR LinkPointerCursor() { return LoadCursorA(self(), MAKEINTRESOURCEA(kLinkPointerId)); }

HBITMAP CursorPicture(HCURSOR cursor) {
  ICONINFO info{};
  // Nothing has been created yet at this point, so returning 0 leaves nothing to free.
  if (!GetIconInfo(cursor, &info)) return 0;
  BITMAP masks{};
  GetObjectA(info.hbmMask, sizeof masks, &masks);
  // A monochrome cursor keeps both masks in one bitmap twice as high as it is wide. For a 32 by 64
  // bitmap the side is 32, so the width is used and not the height.
  const int side = masks.bmWidth;  // the AND mask above the XOR mask
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  HDC source = CreateCompatibleDC(screen);
  // Made to match the screen and not `dc`: a new memory context holds a monochrome bitmap, and one
  // made to match it would have no colours.
  HBITMAP picture = CreateCompatibleBitmap(screen, side, side);
  ReleaseDC(0, screen);
  const HGDIOBJ old_picture = SelectObject(dc, picture);
  const HGDIOBJ old_masks = SelectObject(source, info.hbmMask);
  RECT all{0, 0, side, side};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  // As the pointer is drawn: the AND mask cuts its shape out, the XOR mask
  // lights its white.
  BitBlt(dc, 0, 0, side, side, source, 0, 0, SRCAND);
  // Starting at row `side` reads the lower half, the XOR mask. A pixel with AND 1 and XOR 0 keeps
  // the face colour, 0 and 0 gives black, 0 and 1 gives white.
  BitBlt(dc, 0, 0, side, side, source, 0, side, SRCINVERT);
  SelectObject(source, old_masks);
  SelectObject(dc, old_picture);
  DeleteDC(source);
  DeleteDC(dc);
  // GetIconInfo makes new bitmaps that the caller has to delete. hbmColor is null for a monochrome
  // cursor.
  DeleteObject(info.hbmMask);
  if (info.hbmColor != 0) DeleteObject(info.hbmColor);
  return picture;
}

// Draws a filled, framed square with two centred lines of white text. Sizes follow from `pixels`,
// so the logo keeps its proportions at any size.
HBITMAP MakeLogo(int pixels, COLORREF colour, const std::string& word) {
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, pixels, pixels);
  ReleaseDC(0, screen);
  const HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
  RECT all{0, 0, pixels, pixels};
  HBRUSH fill = CreateSolidBrush(colour);
  FillRect(dc, &all, fill);
  DeleteObject(fill);
  // A stock brush belongs to the system, so it is not deleted as `fill` is.
  FrameRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  struct Line {
    const char* text;
    int height;
    int top;
  };
  // Integer division sets the layout: for 90 pixels the first line is 22 high at 18, the second 10
  // high at 54. The second text points into `word`, which outlives the loop.
  const Line lines[] = {{"Zivra", pixels / 4, pixels / 5}, {word.c_str(), pixels / 9, pixels * 3 / 5}};
  for (const Line& line : lines) {
    LOGFONTA font{};
    // A negative height asks for the height of the characters, without the internal leading a
    // positive one would include.
    font.lfHeight = -line.height;
    font.lfWeight = FW_BOLD;
    // Copies at most one byte less than the field holds; the zeroed structure supplies the ending
    // null.
    std::strncpy(font.lfFaceName, "Arial", sizeof font.lfFaceName - 1);
    HFONT hfont = CreateFontIndirectA(&font);
    const HGDIOBJ old_font = SelectObject(dc, hfont);
    SIZE size{};
    const int length = static_cast<int>(std::strlen(line.text));
    GetTextExtentPoint32A(dc, line.text, length, &size);
    // Centres by the measured width. A text wider than the logo starts at a negative position and
    // is cut at both sides.
    TextOutA(dc, (pixels - size.cx) / 2, line.top, line.text, length);
    SelectObject(dc, old_font);
    DeleteObject(hfont);
  }
  // A bitmap can be selected into only one context at a time, so it is released here before the
  // caller gets it.
  SelectObject(dc, old_bitmap);
  DeleteDC(dc);
  return bitmap;
}

}  // namespace osprey
