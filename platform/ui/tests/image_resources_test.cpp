// Bitmap and icon resources of a module: loading by id, transparency of
// icons, and the icon and bitmap statics that name them.

#include <gtest/gtest.h>

#include "win/ui/picture.h"
#include "windows.h"

namespace {

// Registers one icon, id 5, and one bitmap, id 7, drawn as text in a shared palette, then loads
// them back from the running module through Win32 calls. Results are judged by pixels: a bitmap or
// window is rendered into a Picture, whose colours are compared with the letters of the rows.
// Icons and bitmaps are looked up apart, so id 5 names no bitmap.
constexpr ZwinPaletteEntry kInk[] = {
    {'.', ZWIN_TRANSPARENT}, {'#', RGB(0, 0, 128)}, {'r', RGB(200, 0, 0)}, {'w', RGB(255, 255, 255)}};
constexpr const char* kArrow[] = {"#...", "##..", "#r#.", "####"};
constexpr const char* kPanel[] = {"wr", "#"};  // the second row is short
constexpr ZwinBitmapResource kIcons[] = {{5, 4, 4, kInk, 4, kArrow}};
constexpr ZwinBitmapResource kBitmaps[] = {{7, 2, 2, kInk, 4, kPanel}};
ZWIN_ICONS(kIcons);
ZWIN_BITMAPS(kBitmaps);

HINSTANCE self() { return GetModuleHandleA(nullptr); }

TEST(ImageResources, BitmapIsMadeFromItsRows) {
  HBITMAP b = LoadBitmapA(self(), MAKEINTRESOURCEA(7));
  ASSERT_NE(b, 0u);
  zwin::ui::Picture p;
  ASSERT_TRUE(zwin::ui::render_bitmap(b, &p));
  EXPECT_EQ(p.width, 2);
  EXPECT_EQ(p.height, 2);
  EXPECT_EQ(p.pixel(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(p.pixel(1, 0), RGB(200, 0, 0));
  EXPECT_EQ(p.pixel(0, 1), RGB(0, 0, 128));
  EXPECT_EQ(p.pixel(1, 1), RGB(255, 255, 255)) << "past a short row's end";
  DeleteObject(b);
  HBITMAP by_name = LoadBitmapA(self(), "#7");
  EXPECT_NE(by_name, 0u);
  DeleteObject(by_name);
  EXPECT_EQ(LoadBitmapA(self(), MAKEINTRESOURCEA(8)), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(LoadBitmapA(self(), MAKEINTRESOURCEA(5)), 0u) << "an icon is no bitmap";
}

TEST(ImageResources, IconDrawsOnlyItsOpaquePixels) {
  // LoadIconA gives out a shared handle, so unlike the bitmaps above this icon is not destroyed at
  // the end.
  HICON icon = LoadIconA(self(), MAKEINTRESOURCEA(5));
  ASSERT_NE(icon, 0u);
  EXPECT_EQ(LoadIconA(self(), "#5"), icon) << "one handle per icon";
  EXPECT_EQ(LoadIconA(self(), MAKEINTRESOURCEA(6)), 0u);
  HDC dc = CreateCompatibleDC(0);
  HBITMAP canvas = CreateBitmap(6, 6, 1, 24, nullptr);
  HGDIOBJ old = SelectObject(dc, canvas);
  RECT all{0, 0, 6, 6};
  HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
  // The green ground tells a transparent pixel from a drawn one. With the icon at (1, 1), canvas
  // pixel (2, 1) is column 1 of "#...", a '.', and stays green, while (2, 3) is the 'r' of "#r#.".
  FillRect(dc, &all, green);
  ASSERT_TRUE(DrawIcon(dc, 1, 1, icon));
  // A bitmap still selected into a device context cannot be deleted, so the canvas is taken out
  // before DeleteObject.
  SelectObject(dc, old);
  zwin::ui::Picture p;
  ASSERT_TRUE(zwin::ui::render_bitmap(canvas, &p));
  EXPECT_EQ(p.pixel(1, 1), RGB(0, 0, 128));
  EXPECT_EQ(p.pixel(2, 1), RGB(0, 160, 0)) << "transparent";
  EXPECT_EQ(p.pixel(2, 3), RGB(200, 0, 0));
  EXPECT_EQ(p.pixel(4, 4), RGB(0, 0, 128));
  EXPECT_EQ(p.pixel(0, 0), RGB(0, 160, 0));
  EXPECT_EQ(p.pixel(5, 5), RGB(0, 160, 0));
  EXPECT_TRUE(DrawIcon(dc, 0, 0, LoadIconA(0, MAKEINTRESOURCEA(32512)))) << "the platform's icons draw nothing";
  EXPECT_FALSE(DrawIcon(dc, 0, 0, 0x12345));
  DeleteObject(green);
  DeleteObject(canvas);
  DeleteDC(dc);
}

TEST(ImageResources, StaticsShowTheIconAndBitmapTheyName) {
  // A popup without a frame, so child positions are also picture positions: the icon at (2, 2)
  // puts the 'r' of its column 1, row 2 at (3, 4), and the bitmap at (10, 2) puts its own at (11,
  // 2).
  HWND parent = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 20, 10, 0, 0, 0, nullptr);
  ASSERT_NE(parent, 0u);
  HWND icon = CreateWindowExA(0, "Static", "#5", WS_CHILD | WS_VISIBLE | SS_ICON, 2, 2, 4, 4, parent, 0, self(), nullptr);
  HWND bitmap =
      CreateWindowExA(0, "Static", "#7", WS_CHILD | WS_VISIBLE | SS_BITMAP, 10, 2, 2, 2, parent, 0, self(), nullptr);
  ASSERT_NE(icon, 0u);
  ASSERT_NE(bitmap, 0u);
  zwin::ui::Picture p;
  ASSERT_TRUE(zwin::ui::render_window(parent, &p));
  EXPECT_EQ(p.pixel(2, 2), RGB(0, 0, 128));
  EXPECT_EQ(p.pixel(3, 4), RGB(200, 0, 0));
  EXPECT_EQ(p.pixel(11, 2), RGB(200, 0, 0));
  EXPECT_EQ(p.pixel(10, 3), RGB(0, 0, 128));
  DestroyWindow(parent);
}

}  // namespace
