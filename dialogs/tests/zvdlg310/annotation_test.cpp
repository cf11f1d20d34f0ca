// Annotation Properties (dialog 6): the font file name it reads and writes,
// the direction and rotation rules, and its sample, held against golden
// pictures (set ZV_UPDATE_GOLDEN=1 to write them again after a deliberate
// change).

#include <cstdlib>
#include <cstring>

#include <win/ui/picture.h>

#include "fixture.h"
#include "image_pages/annotation_page.h"
#include "png_pages.h"
#include "zrq/session_settings.h"

namespace zvdlgtest {
namespace {

using namespace zvdlg::annotation;

// Fills a session with a font file name and a direction, opens the annotation page on it, and lets
// a script read and work the controls while the dialog is up. What the script cannot see is
// checked after the dialog has closed: the font, direction and background settings, and the result
// of the presentation. open_with comes first in each test, because the page loads its controls
// from the session. For the drawn sample, the box is cut out of a picture of the dialog and
// compared with a stored PNG.
class Annotation : public DialogTest {
 protected:
  // The board's tasks open and a scanner without data types of its own, so
  // the annotation can go on the board.
  void open_with(const char* font, DWORD direction) {
    open({.slot = {{"ScannerItems", "10=0/0"}}});
    ASSERT_EQ(ZVTasksOpen(session()), ZERR_OK);
    // The string travels as a pointer in the value argument and its length includes the
    // terminating null: 13 for the 12 characters of "HELV3P10.BFF".
    ASSERT_EQ(ZVSetSetting(session(), ZVS_szFont, reinterpret_cast<DWORD_PTR>(font),
                           static_cast<DWORD>(std::strlen(font) + 1)),
              ZERR_OK);
    ASSERT_EQ(ZVSetSetting(session(), ZVS_uAnnotDirection, direction, 4), ZERR_OK);
    ASSERT_EQ(ZVSetSetting(session(), ZVS_bAnnotEnable, 1, 4), ZERR_OK);
  }
  HWND control(HWND dialog, int id) { return ui::find_control(dialog, id); }
  bool enabled(HWND dialog, int id) { return ui::enabled(control(dialog, id)); }
  bool checked(HWND dialog, int id) { return ui::check(control(dialog, id)) == BST_CHECKED; }
  std::string selected(HWND dialog, int id) {
    const int n = ui::selection(control(dialog, id));
    // A negative index means no selection; it becomes an empty string here, so the list is not
    // indexed with it and the comparison in the test fails readably.
    return n < 0 ? "" : ui::items(control(dialog, id))[static_cast<size_t>(n)];
  }
  std::string font() {
    // Starting from an empty buffer makes a read that writes nothing come back as "".
    char name[80] = "";
    ZVGetSetting(session(), ZVS_szFont, name, sizeof name);
    return name;
  }
  // The sample box, cut from a picture of the whole dialog (the dialog
  // paints the sample after its own painting).
  static zwin::ui::Picture sample(HWND dialog) {
    zwin::ui::Picture whole, box;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
    // function that returns a picture.
    EXPECT_TRUE(zwin::ui::render_window(dialog, &whole));
    RECT outer{}, inner{};
    GetWindowRect(dialog, &outer);
    GetWindowRect(ui::find_control(dialog, kSample), &inner);
    box.width = inner.right - inner.left;
    box.height = inner.bottom - inner.top;
    for (int y = 0; y < box.height; ++y) {
      for (int x = 0; x < box.width; ++x) {
        // Both rectangles are in screen coordinates, so subtracting the dialog's corner gives the
        // place in the picture: a box at 130 in a dialog at 100 starts at column 30.
        const COLORREF c = whole.pixel(inner.left - outer.left + x, inner.top - outer.top + y);
        // Three bytes for each pixel in the order blue, green, red, row by row from the top, with
        // no padding at the end of a row.
        box.bgr.insert(box.bgr.end(), {GetBValue(c), GetGValue(c), GetRValue(c)});
      }
    }
    return box;
  }
  // The sample box must equal its golden picture pixel for pixel.
  static void golden(HWND dialog, const std::string& name) {
    const zwin::ui::Picture p = sample(dialog);
    // Saved before anything is compared, so that a failing test still leaves the actual picture to
    // look at.
    zwin::ui::save_png(p, zdtest::picture_dir() + "/" + name + ".png");
    const std::string path = std::string(ZV_GOLDEN_DIR) + "/" + name + ".png";
    // The variable's presence counts, not its value, so setting it to 0 also rewrites the
    // pictures. The new file is then read back and compared like any other.
    if (std::getenv("ZV_UPDATE_GOLDEN") != nullptr) {
      ASSERT_TRUE(zwin::ui::save_png(p, path));
    }
    zwin::ui::Picture expected;
    ASSERT_TRUE(spooltest::read_png(path, &expected)) << path;
    // The sizes are compared before the bytes, since 20 by 30 and 30 by 20 pixels both take 1800
    // bytes.
    ASSERT_EQ(p.width, expected.width);
    ASSERT_EQ(p.height, expected.height);
    EXPECT_TRUE(p.bgr == expected.bgr) << name << " differs from its golden picture";
  }
};

TEST_F(Annotation, AVerticalSerifFontOpensAsItsParts) {
  open_with("TMRM3P12.BFF", 1);
  zdtest::present(session(), 6, [&](HWND d) {
    // The name is split into its parts: TMRM gives Serif, the 3 gives 300 and the 12 gives the
    // size. The direction comes from its own setting, where 1 is vertical.
    EXPECT_EQ(selected(d, kFont), "Serif");
    EXPECT_EQ(selected(d, kResolution), "300");
    EXPECT_EQ(selected(d, kSize), "12");
    EXPECT_TRUE(checked(d, kVertical));
    EXPECT_TRUE(checked(d, kRotate0));
    EXPECT_TRUE(enabled(d, kRotate90));
    EXPECT_TRUE(enabled(d, kRotate270));
    EXPECT_FALSE(enabled(d, kRotate180)) << "never offered";
    ui::click(control(d, kRotate90));
    ASSERT_TRUE(ui::select(control(d, kBackground), "Transparent"));
    golden(d, "annotation_serif_12_vertical_90");
    ui::click(control(d, IDCANCEL));
  }, {.picture = "annotation"});
}

TEST_F(Annotation, HorizontalTextTurnsOnlyWithThePage) {
  // It opens vertical, because 90 degrees has to be selectable before the change to horizontal can
  // take it away.
  open_with("HELV3P10.BFF", 1);
  zdtest::present(session(), 6, [&](HWND d) {
    ui::click(control(d, kRotate90));
    ASSERT_TRUE(checked(d, kRotate90));
    ui::click(control(d, kHorizontal));
    // The choice must move back to 0 degrees, or a button that is now disabled would stay checked.
    EXPECT_TRUE(checked(d, kRotate0));
    for (int id : {kRotate90, kRotate180, kRotate270}) EXPECT_FALSE(enabled(d, id)) << id;
    ui::click(control(d, IDCANCEL));
  });
}

TEST_F(Annotation, TheSampleOfSansSerif10Horizontal) {
  open_with("HELV3P10.BFF", 0);
  zdtest::present(session(), 6, [&](HWND d) {
    EXPECT_EQ(selected(d, kFont), "Sans Serif");
    EXPECT_TRUE(checked(d, kHorizontal));
    golden(d, "annotation_sans_10_horizontal");
    ui::click(control(d, IDCANCEL));
  });
}

TEST_F(Annotation, OkWritesTheFontFileAndItsDirection) {
  open_with("TMRM3P12.BFF", 1);
  // A start value other than 0 lets the last check show that choosing "Opaque" was really written.
  ASSERT_EQ(ZVSetSetting(session(), ZVS_uAnnotROP, 8, 4), ZERR_OK);
  const Presentation p = zdtest::present(session(), 6, [&](HWND d) {
    ASSERT_TRUE(ui::select(control(d, kFont), "Sans Serif"));
    ASSERT_TRUE(ui::select(control(d, kResolution), "200"));
    ASSERT_TRUE(ui::select(control(d, kSize), "8"));
    ASSERT_TRUE(ui::select(control(d, kBackground), "Opaque"));
    ui::click(control(d, kHorizontal));
    ui::click(control(d, IDOK));
  });
  EXPECT_EQ(p.result, ZERR_OK);
  // The file name is put together again from the three lists, with the size padded to two digits:
  // 200 becomes the 2 and 8 becomes 08.
  EXPECT_EQ(font(), "HELV2P08.BFF");
  EXPECT_EQ(number(ZVS_uAnnotDirection), 0u);
  EXPECT_EQ(number(ZVS_uAnnotROP), 0u);
}

TEST_F(Annotation, WithoutTheSwitchNothingOfTheFontCanBeChosen) {
  open_with("HELV3P10.BFF", 0);
  zdtest::present(session(), 6, [&](HWND d) {
    // open_with has switched annotation on, so this click turns it off.
    ui::click(control(d, kEnable));
    for (int id : {kFont, kSize, kResolution, kBackground, kHorizontal, kVertical, kRotate0, kRotate90, kRotate270}) {
      EXPECT_FALSE(enabled(d, id)) << id;
    }
    ui::click(control(d, IDCANCEL));
  });
}

TEST_F(Annotation, AFontNameThatDoesNotSplitStopsTheDialog) {
  open_with("NOTAFONT.BFF", 0);
  // No script is given, as the load must fail before there is a dialog to drive.
  const Presentation p = zdtest::present(session(), 6);
  EXPECT_FALSE(p.shown);
  EXPECT_EQ(p.result, ZERR_BAD_PARAM);
}

}  // namespace
}  // namespace zvdlgtest
