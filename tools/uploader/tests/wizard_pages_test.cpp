// The settings pages driven as a person drives them: typed numbers cleaned
// by the page timer, sliders and text boxes in step, the tripled length
// sliders, the lists and options, the navigation and the pictures of every
// page.

#include <gtest/gtest.h>

#include "number_box.h"
#include "settings_file.h"
#include "uploader_fixture.h"

namespace uploadertest {
namespace {

using uploader::SanitizeNumberText;

// Each call makes one cleaning pass, not a full clean-up: "1.2.3" loses one dot and gives "12.3",
// and "007" loses one leading zero and gives "07", which a second call turns into "7". The page
// timer reaches the final text by calling again on later ticks.
TEST(SanitizeNumberText, CleansAndHoldsInRange) {
  struct Case {
    const char* text;
    long min, max;
    const char* cleaned;
  };
  // The range applies to the cleaned number, so "0" in 50 to 600 becomes "50". Digit strings too
  // long for a long must end at the nearer limit instead of wrapping. An empty text stays empty,
  // while "x" and "-", which hold no digits, become "0".
  const Case cases[] = {
      {"12.5", 0, 255, "125"}, {"300", 0, 255, "255"},   {"abc", 0, 255, "0"},     {"-05", -100, 100, "0"},
      {"0-", -100, 100, "0"},  {"007", 0, 255, "07"},    {"07", 0, 255, "7"},      {"-", 0, 255, "0"},
      {"", 0, 255, ""},        {"0", 50, 600, "50"},     {"-300", -100, 100, "-100"}, {"1a2", 0, 255, "12"},
      {"4-2", 0, 255, "42"},   {"-7x", -100, 100, "-7"}, {"1.2.3", 0, 255, "12.3"},  {"72001", 0, 72000, "72000"},
      {"99999999999999999999999", 0, 255, "255"},        {"-99999999999999999999999", -100, 100, "-100"},
      {" 5", 0, 255, "5"},     {"x", 0, 255, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(SanitizeNumberText(c.text, c.min, c.max), c.cleaned) << c.text;
}

// The 12 counts the seven letters, the embedded zero and the four letters after it, so the call is
// given the junk and has to stop by itself. With no zero inside the length the result is empty,
// not the whole text.
TEST(TrimNull, TheTextBeforeTheFirstZero) {
  EXPECT_EQ(uploader::TrimNull("Fujitsu\0junk", 12), "Fujitsu");
  EXPECT_EQ(uploader::TrimNull("no zero", 7), "") << "a text without a zero";
}

// Typed text is cleaned within two ticks of the page timer, and the slider
// follows through the text box's change.
TEST_F(WizardTest, TypedNumbersAreCleanedByThePageTimer) {
  to_first_page();
  struct Case {
    const char* key;
    const char* typed;
    const char* after_one_tick;
    const char* after_two;
    int slider;
  };
  // Only "007" needs both ticks: "07" after the first, "7" after the second. The other rows list
  // the same text twice to show that a second pass leaves a cleaned number alone.
  const Case cases[] = {
      {"SPP_INI_GSL_BRIGHTNESS_FRONT", "12.5", "125", "125", 125},
      {"SPP_INI_GSL_BRIGHTNESS_BACK", "300", "255", "255", 255},
      {"SPP_INI_GSL_CONTRAST_FRONT", "abc", "0", "0", 0},
      {"SPP_INI_GSL_GAMMA_FRONT", "-05", "0", "0", 0},
      {"SPP_INI_GSL_CONTRAST_BACK", "007", "07", "7", 7},
      {"SPP_INI_GSL_GAMMA_BACK", "-", "0", "0", 0},
  };
  for (const Case& c : cases) {
    const auto& r = row(0, c.key);
    retype(r.edit, c.typed);
    // The fixture holds the clock, so no timer can fire between the typing and this check; only
    // tick() lets one run.
    EXPECT_EQ(automation::text(r.edit), c.typed) << "left as typed until the timer";
    tick();
    EXPECT_EQ(automation::text(r.edit), c.after_one_tick) << c.typed;
    tick();
    EXPECT_EQ(automation::text(r.edit), c.after_two) << c.typed;
    EXPECT_EQ(automation::position(r.slider), c.slider) << c.typed;
  }
}

TEST_F(WizardTest, ASliderMoveWritesItsTextBox) {
  to_first_page();
  const auto& r = row(0, "SPP_INI_GSL_BRIGHTNESS_FRONT");
  automation::drag_trackbar(r.slider, 200);
  EXPECT_EQ(automation::text(r.edit), "200");
  const auto& gamma = row(0, "SPP_INI_GSL_GAMMA_BACK");
  automation::drag_trackbar(gamma.slider, -40);
  // The drag need not land on exactly -40, so the test asks only for a negative position and then
  // compares the text with the position really reached.
  EXPECT_LT(automation::position(gamma.slider), 0);
  EXPECT_EQ(automation::text(gamma.edit), std::to_string(automation::position(gamma.slider)));
}

// A length slider stands for a third of its text box's number.
TEST_F(WizardTest, TheTripledLengthSliders) {
  to_first_page();
  click(page(0), "Next >");
  const auto& r = row(1, "SPP_INI_GSL_MIN_LENGTH");
  automation::click(r.slider);  // right of the thumb: one page step, 100
  ASSERT_EQ(automation::position(r.slider), 100);
  EXPECT_EQ(automation::text(r.edit), "300");
  // The slider takes the whole part of the division: 301 / 3 is 100, so it stays put.
  retype(r.edit, "301");
  EXPECT_EQ(automation::position(r.slider), 100) << "301 is still a third of 300 and one";
  // No tick follows, so the limit is applied by the text box's change itself and not by the page
  // timer. The slider then stands at 72000 / 3 = 24000.
  retype(r.edit, "72001");
  EXPECT_EQ(automation::text(r.edit), "72000") << "written back at once";
  EXPECT_EQ(automation::position(r.slider), 24000);
  // The width rows hold their text at the slider's tag, 24000.
  const auto& width = row(1, "SPP_INI_GSL_MAX_WIDTH");
  // Unlike the length row, this one needs a tick before 30000 is cut to 24000, and its slider
  // holds the same number as the text, not a third of it.
  retype(width.edit, "30000");
  tick();
  EXPECT_EQ(automation::text(width.edit), "24000");
  EXPECT_EQ(automation::position(width.slider), 24000);
}

TEST_F(WizardTest, NavigationShowsOnePageWithItsTimer) {
  to_first_page();
  EXPECT_FALSE(automation::visible(intro()));
  EXPECT_TRUE(automation::visible(page(0)));
  click(page(0), "Next >");
  EXPECT_TRUE(automation::visible(page(1)));
  EXPECT_FALSE(automation::visible(page(0)));
  click(page(1), "Advanced");
  // Pages count from 0: "Advanced" on page 1 opens page 2, and three "Next >" clicks lead on to
  // page 5.
  for (size_t p = 2; p < 5; ++p) {
    ASSERT_TRUE(automation::visible(page(p))) << p;
    click(page(p), "Next >");
  }
  ASSERT_TRUE(automation::visible(page(5)));
  // The sixth page's timer runs now, and only it cleans what is typed.
  const auto& scale = row(5, "SPP_INI_GSL_SCALEX_FRONT");
  retype(scale.edit, "0");
  tick(2);
  EXPECT_EQ(automation::text(scale.edit), "50");
  for (size_t p = 5; p > 0; --p) {
    click(page(p), "< Back");
    if (p == 3) {
      EXPECT_TRUE(automation::visible(page(2)));
    }
  }
  EXPECT_TRUE(automation::visible(page(0)));
  const auto& hidden = row(5, "SPP_INI_GSL_SCALEY_BACK");
  // The text is set directly because a hidden box can't be typed into.
  SetWindowTextA(hidden.edit, "7");
  tick(2);
  EXPECT_EQ(automation::text(hidden.edit), "7") << "a hidden page's timer is stopped";
  click(page(0), "< Back");
  EXPECT_TRUE(automation::visible(intro()));
}

// What a person sets on the pages is what the settings file holds.
TEST_F(WizardTest, ListsChecksAndOptionsReachTheFile) {
  to_first_page();
  automation::click(row(0, "SPP_INI_GSL_AUTO_CROP_BACK").check);
  click(page(0), "Next >");
  automation::click(automation::find_by_text(page(1), "Never stop"));
  ASSERT_TRUE(automation::select(row(1, "SPP_INI_GSL_PAGE_ROTATION_BACK").list, "270 degrees"));
  click(page(1), "Advanced");
  click(page(2), "Next >");
  ASSERT_TRUE(automation::select(row(3, "SPP_INI_GSL_DROPOUT_COLOR_FRONT").list, "Green"));
  ASSERT_TRUE(automation::select(row(3, "SPP_INI_GSL_DITHER_BACK").list, "Dither table 6"));
  // The collecting has to come first: the file text is built from the key table, which takes the
  // choices made on the pages only here.
  program().CollectPageValues();
  const std::string text = uploader::SettingsFileText(uploader::key_table());
  // Each expected line includes its line end, so "=1" can't match the start of a longer value such
  // as "=10". The front rotation was never touched and must still be 0.
  for (const char* line : {"SPP_INI_GSL_AUTO_CROP_BACK=1\r\n", "SPP_INI_GSL_WARNINGMODE=1\r\n",
                           "SPP_INI_GSL_PAGE_ROTATION_BACK=3\r\n", "SPP_INI_GSL_DROPOUT_COLOR_FRONT=2\r\n",
                           "SPP_INI_GSL_DITHER_BACK=7\r\n", "SPP_INI_GSL_PAGE_ROTATION_FRONT=0\r\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

TEST_F(WizardTest, PicturesOfEveryPage) {
  start();
  EXPECT_EQ(caption(intro()), "Fujitsu 4099 Settings Options");
  picture(intro(), "intro");
  const char* captions[] = {"Basic Settings (pg 1 of 2)",    "Basic Settings (pg 2 of 2)",
                            "Advanced Settins (pg 1 of 4)",  "Advanced Settings (pg 2 of 4)",
                            "Advanced Settings (pg 3 of 4)", "Advanced Settings (pg 4 of 4)"};
  click(intro(), "Next >");
  for (size_t p = 0; p < 6; ++p) {
    EXPECT_EQ(caption(page(p)), captions[p]);
    RECT r{};
    GetWindowRect(page(p), &r);
    // At 96 dots per inch a pixel is 15 twips: 9705 / 15 = 647 and 6990 / 15 = 466. The rectangle
    // is that of the whole window, frame included.
    EXPECT_EQ(r.right - r.left, 647) << "9705 twips";
    EXPECT_EQ(r.bottom - r.top, 466) << "6990 twips";
    picture(page(p), "page" + std::to_string(p + 1));
    // Page 1 goes on through "Advanced", and the last page gets no click, so page 5 is still the
    // one shown after the loop.
    if (p == 1) click(page(1), "Advanced");
    else if (p < 5) click(page(p), "Next >");
  }
  EXPECT_NE(automation::find_by_text(page(3), "Mirror_image output:"), HWND{0}) << "the back row's caption";
  EXPECT_NE(automation::find_by_text(page(1), "Maximum lenght:"), HWND{0});
}

}  // namespace
}  // namespace uploadertest
