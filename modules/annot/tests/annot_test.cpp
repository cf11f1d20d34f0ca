// annotmod.zpm through the process-module protocol: the banner stamped on
// bitonal pages through the in-memory filter's device bitmap, where and how
// large, and the pages it leaves alone.

#include <algorithm>

#include "module_fixture.h"
#include "win/module.h"
#include "win/ui/gdi.h"
#include "win/ui/text.h"

namespace {

using namespace modtest;

constexpr char kBanner[] = "***** Torrent Image Processing Engine - Beta *****";

// Where two pages differ: the box around every changed pixel.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom inclusive
  bool empty() const { return right < 0; }
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};
Box changes(const Page& before, const Page& after) {
  Box box;
  EXPECT_EQ(after.w, before.w);
  EXPECT_EQ(after.h, before.h);
  for (int y = 0; y < std::min(before.h, after.h); ++y) {
    for (int x = 0; x < std::min(before.w, after.w); ++x) {
      if (before.at(x, y) == after.at(x, y)) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// The banner's extent in the module's font at that height, as the
// platform measures it: cy is the font's cell height.
SIZE text_extent(int height) {
  const HDC dc = CreateCompatibleDC(0);
  const HFONT font = CreateFontA(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_ROMAN, "Roman");
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  EXPECT_TRUE(GetTextExtentPoint32A(dc, kBanner, int(sizeof kBanner - 1), &size));
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return size;
}

class AnnotModule : public ModuleTest {
 protected:
  AnnotModule() : ModuleTest("annotmod.zpm") {}
  // Command 1 on the page; the page afterwards.
  Page stamped(const Page& page, DWORD dpi = 300) {
    hold(descriptor_of(page, dpi));
    EXPECT_EQ(run(), 0);
    return held_page();
  }
};

TEST_F(AnnotModule, SettingsAndInstance) {
  EXPECT_EQ(text_of(ZPM_SET_DESCRIPTION), "Zivra Annotation Process Module DLL");
  EXPECT_EQ(value_of(ZPM_SET_MAX_SETTINGS), 11u);
  EXPECT_EQ(value_of(ZPM_SET_TYPE), 4u);
  EXPECT_EQ(value_of(1, 0), 1u);
  EXPECT_EQ(value_of(1, 1), 1u) << "both elements stamp by default";
  EXPECT_EQ(value_of(3), 0u);
  EXPECT_EQ(set(3, 5), ZERR_READ_ONLY) << "dwAnnotateTime";
  EXPECT_EQ(set(ZPM_SET_VERSION, 5), ZERR_READ_ONLY);
  ASSERT_EQ(set(1, 0, 1), 0);
  EXPECT_EQ(value_of(1, 1), 0u);
  ASSERT_EQ(command(ZPM_CMD_DEFAULTS), 0);
  EXPECT_EQ(value_of(1, 1), 1u);

  using Proc = ZERR(WINAPI*)(void*, DWORD, DWORD, LONG, DWORD_PTR, DWORD);
  HMODULE library = LoadLibraryA((ztest::output_dir() + "/annotmod.zpm").c_str());
  ASSERT_NE(library, 0u);
  const auto proc = reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(library, "ZPM_ProcessProc")));
  DWORD size = 0;
  EXPECT_EQ(proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, ptr(&size), 4), 0);
  EXPECT_EQ(size, 736u);
  char other[736] = {'O', 'N', 'A', '.'};
  EXPECT_EQ(proc(other, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0), ZERR_BAD_HANDLE) << "tagged, not live";
  FreeLibrary(library);
}

TEST_F(AnnotModule, TheBannerLiesInItsBandAtAQuarterInch) {
  // A speckled page: every pixel the stamp changes lies in the band from
  // (100, 100) as high as the font's cell, a quarter of an inch (the
  // platform's text cell for a height of 75 is 76 lines: its ascent and
  // descent are rounded each).
  const int cell = text_extent(75).cy;
  EXPECT_NEAR(cell, 75, 1);
  const Page speckles = speckled(2700, 300);
  const Box box = changes(speckles, stamped(speckles));
  ASSERT_FALSE(box.empty());
  EXPECT_GE(box.left, 100);
  EXPECT_GE(box.top, 100);
  EXPECT_LE(box.bottom, 100 + cell - 1);
  EXPECT_GE(box.bottom, 100 + cell - 1) << "the cell's background is painted";
  EXPECT_EQ(attribute(value_of(ZPM_SET_IMAGE), IMGATTR_MEMKIND), 4u) << "read back as lines";

  // On a white page the black added is about as wide as the text.
  const Box ink = changes(Page(2700, 300), stamped(Page(2700, 300)));
  const SIZE extent = text_extent(75);
  EXPECT_NEAR(ink.width(), extent.cx, extent.cx / 20) << "extent " << extent.cx;
  EXPECT_GE(ink.left, 100);
  EXPECT_LE(ink.left, 100 + 10);
  EXPECT_GE(ink.height(), 75 / 3) << "the asterisks and capitals stand tall";
}

TEST_F(AnnotModule, APageWithoutVerticalResolutionGetsFiftyLines) {
  const ImageDesc desc = descriptor_of(Page(2700, 300), 300);
  ZERR status = 0;
  SetImageAttr(desc, IMGATTR_YRES, 0, &status);
  ASSERT_EQ(status, 0);
  hold(desc);
  ASSERT_EQ(run(), 0);
  const Box ink = changes(Page(2700, 300), held_page());
  ASSERT_FALSE(ink.empty());
  EXPECT_LE(ink.bottom, 100 + 50 - 1);
  EXPECT_EQ(text_extent(50).cy, 50);
  EXPECT_NEAR(ink.width(), text_extent(50).cx, text_extent(50).cx / 20);
}

TEST_F(AnnotModule, EitherElementOfEnableStamps) {
  const Page white(1800, 200);
  struct Case {
    DWORD first, second;
    bool stamps;
  };
  for (Case c : {Case{1, 1, true}, Case{0, 1, true}, Case{1, 0, true}, Case{0, 0, false}}) {
    ASSERT_EQ(set(1, c.first, 0), 0);
    ASSERT_EQ(set(1, c.second, 1), 0);
    EXPECT_EQ(changes(white, stamped(white)).empty(), !c.stamps) << c.first << c.second;
  }
}

TEST_F(AnnotModule, PagesItLeavesAlone) {
  // An 8-bit page: success, untouched.
  const HIPLIMAGE gray = gray_image();
  const ImageDesc desc = descriptor_of(gray);
  hold(desc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(value_of(ZPM_SET_IMAGE), desc);
  EXPECT_EQ(static_cast<HIPLIMAGE>(attribute(desc, IMGATTR_MEMIMAGE)), gray);
  // Narrower than 100 pixels, or not as high: the text falls outside.
  for (const Page& page : {speckled(90, 300), speckled(600, 90), Page(1, 1)}) {
    EXPECT_EQ(stamped(page), page) << page.w << " x " << page.h;
  }
  hold(0);
  EXPECT_LT(run(), 0) << "no page";
}

}  // namespace
