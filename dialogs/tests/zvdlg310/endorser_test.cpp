// Automatic Endorser/Annotation Properties (dialog 37) on the simulated
// scanner's endorser, with the patch code module of the test support.

#include "fixture.h"
#include "image_pages/endorser_page.h"
#include "zrq/session_settings.h"

namespace zvdlgtest {
namespace {

using namespace zvdlg::endorser;

// The endorser on, counting from 1 with 5 digits; a text of at most 8
// characters; font types up to 2; horizontal text; both patch choices on
// "Patch Level III".
const char* kEndorser = "60=1/1;201=5/0;61=0/40/1/8;62=1/3/1/2;63=1/0xF;210=1/0x3F;211=1/0x3F";

// Each test opens the session through open_endorser, then drives dialog 37 from a script that runs
// while the page is up and has to end it with OK or Cancel.
class Endorser : public DialogTest {
 protected:
  // The text in more follows kEndorser, so a test can add an item, or give one a second time and
  // rely on the later entry counting: ";210=0x40/0x3F" replaces the 210 item above.
  void open_endorser(const std::string& more = "", LONG patchOffset = 0) {
    open({.chain = {"ZDTPATCH.ZPM"}, .slot = {{"ScannerItems", std::string(kEndorser) + more}}});
    // Patch detection starts off and the offset starts at patchOffset, within 0 to 1100, so a test
    // can tell from both rows whether the dialog wrote them.
    ASSERT_EQ(SimulatedSession::set_rows(module(hPatchcode), {{bPatchEnable, 5, 0, 1, 1, 0, ""},
                                                             {ZVS_uPatchXOffset, 2, 0, 1100, 0, patchOffset, ""}}),
              ZERR_OK);
  }
  HWND control(HWND dialog, int id) { return ui::find_control(dialog, id); }
  bool enabled(HWND dialog, int id) { return ui::enabled(control(dialog, id)); }
  // A combo without a selection reports a negative index, which must not reach the vector; it
  // gives an empty string instead.
  std::string selected(HWND dialog, int id) {
    const int n = ui::selection(control(dialog, id));
    return n < 0 ? "" : ui::items(control(dialog, id))[static_cast<size_t>(n)];
  }
};

// The limit counts prefix and digits together: "ABCD" and 5 digits make 9, one over the 8 allowed,
// while "ABC" makes exactly 8 and passes.
TEST_F(Endorser, APrefixAndCounterLongerThanTheScannerPrintsWarnAndStay) {
  open_endorser();
  bool stillOpen = false;
  const Presentation p = zdtest::present(session(), 37, [&](HWND d) {
    ui::type(control(d, kPrefix), "ABCD");
    EXPECT_EQ(ui::text(control(d, kDigitEdit)), "5");
    ui::click(control(d, IDOK));
    // Read inside the script, since the second OK ends the dialog and nothing could be asked of it
    // afterwards.
    stillOpen = ui::visible(d);
    ui::type(control(d, kPrefix), "ABC");
    ui::click(control(d, IDOK));
  }, {.picture = "endorser"});
  EXPECT_TRUE(stillOpen);
  // Comparing the whole list also proves that the second OK showed no box.
  EXPECT_EQ(boxes_.texts(),
            std::vector<std::string>{"Text prefix + counter digit exceeds 8 characters; the maximum the scanner supports."});
  EXPECT_EQ(p.caption, "Automatic Endorser/Annotation Properties");
  EXPECT_EQ(p.result, ZERR_OK);
}

// Both combos start on "Patch Level III". The increment combo moves to II first; choosing II for
// the reset then pushes the increment back to III, so the choice made last wins.
TEST_F(Endorser, TheTwoPatchChoicesNeverMeet) {
  open_endorser();
  zdtest::present(session(), 37, [&](HWND d) {
    ui::click(control(d, kIncOnPatch));
    ui::click(control(d, kResetOnPatch));
    ASSERT_TRUE(ui::select(control(d, kIncPatch), "Patch Level II"));
    ASSERT_TRUE(ui::select(control(d, kResetPatch), "Patch Level II"));
    EXPECT_EQ(selected(d, kIncPatch), "Patch Level III");
    EXPECT_EQ(selected(d, kResetPatch), "Patch Level II");
    ui::click(control(d, IDCANCEL));
  });
}

// Off must disable the dependent controls even after a reset choice has been made, so the script
// first turns the page reset on.
TEST_F(Endorser, IncrementOffTakesTheCounterAndEveryResetControlAway) {
  open_endorser();
  zdtest::present(session(), 37, [&](HWND d) {
    EXPECT_TRUE(ui::check(control(d, kIncOff)) == BST_CHECKED) << "the scanner's counter is off";
    EXPECT_FALSE(enabled(d, kResetOnPage));
    ui::click(control(d, kIncOnPage));
    ui::click(control(d, kResetOnPage));
    EXPECT_TRUE(enabled(d, kResetPageEdit));
    ui::click(control(d, kIncOff));
    for (int id : {kResetOnPage, kResetOnPatch, kResetOff, kResetValueEdit, kResetPageEdit, kResetPatch,
                   kIncValueEdit, kStartEdit, kDigitEdit, kSkipFirst}) {
      EXPECT_FALSE(enabled(d, id)) << id;
    }
    // Counting again brings the reset page field back without another click on kResetOnPage: the
    // reset choice outlives the time the counter was off. The patch combo stays disabled because
    // pages are counted.
    ui::click(control(d, kIncOnPage));
    EXPECT_TRUE(enabled(d, kIncPageEdit));
    EXPECT_FALSE(enabled(d, kIncPatch));
    EXPECT_TRUE(enabled(d, kResetPageEdit));
    ui::click(control(d, IDCANCEL));
  });
}

TEST_F(Endorser, OffersTheFontTypesTheScannerHas) {
  open_endorser();
  zdtest::present(session(), 37, [&](HWND d) {
    EXPECT_EQ(ui::items(control(d, kFontType)), (std::vector<std::string>{"Small", "Medium"}));
    // The endorser starts on, so this click turns it off.
    ui::click(control(d, kEndorse));
    EXPECT_FALSE(enabled(d, kFontType)) << "neither endorser nor annotation";
    EXPECT_FALSE(enabled(d, kPrefix));
    EXPECT_TRUE(enabled(d, kAnnotate));
    ui::click(control(d, IDCANCEL));
  });
}

// An increment on patch codes needs the patch module, so OK has to write that module's rows as
// well as the endorser's settings.
TEST_F(Endorser, CountingOnPatchCodesTurnsPatchDetectionOn) {
  open_endorser(";212=0/1");
  const Presentation p = zdtest::present(session(), 37, [&](HWND d) {
    // Two characters and 5 digits make 7, below the limit of 8, so no warning gets in the way of
    // OK.
    ui::type(control(d, kPrefix), "AB");
    ui::click(control(d, kAnnotate));
    ui::click(control(d, kIncOnPatch));
    ASSERT_TRUE(ui::select(control(d, kFontType), "Medium"));
    ui::click(control(d, IDOK));
  });
  EXPECT_EQ(p.result, ZERR_OK);
  // Prints the text of each unexpected box, which tells more than a failed count.
  for (const std::string& box : boxes_.texts()) ADD_FAILURE() << box;
  EXPECT_EQ(number(bPatchEnable), 1u);
  // The row started at 0, so the 600 comes from the save.
  EXPECT_EQ(number(ZVS_uPatchXOffset), 600u);
  EXPECT_EQ(number(ZVS_dwfCounterIncMode), 0x4u);
  // "Medium" is the second font type in the list, hence 2.
  EXPECT_EQ(number(ZVS_dwAutoEAFontType), 2u);
  char font[80] = "";
  ASSERT_EQ(ZVGetSetting(session(), 0x10010029, font, sizeof font), ZERR_OK);
  EXPECT_STREQ(font, "HELV3P10.BFF");
}

// The patch combos offer only what the scanner can: a scanner value outside
// its capability stops the page from opening.
TEST_F(Endorser, AScannerValueOutsideItsCapabilityStopsThePage) {
  // Both items use 0x40, the first bit above the mask 0x3F.
  const struct {
    const char* items;
    const char* what;
  } cases[] = {
      {";210=0x40/0x3F", "increment patch code outside the scanner's capability"},
      {";211=0x40/0x3F", "reset patch code outside the scanner's capability"},
  };
  for (const auto& c : cases) {
    open_endorser(c.items);
    const Presentation p = zdtest::present(session(), 37);
    EXPECT_FALSE(p.shown) << c.what;
    EXPECT_EQ(p.result, zvdlg::kCorrupt) << c.what;
    // Closes the session and unloads the board driver, so the next case opens afresh. The
    // framework calls it again after the last case, when the session pointer is already empty.
    TearDown();
  }
}

}  // namespace
}  // namespace zvdlgtest
