// Scanner Properties (dialog 1) on the simulated session: the combos the
// capabilities allow, the rules between paper size, orientation and colour
// mode, the sides, Cancel's restorer and OK's saver.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "resources/resources.h"
#include "scanner/scanner_properties.h"
#include "zrq/session_settings.h"

namespace zvdlgtest {
namespace {

namespace s = zvdlg::scanner;

// A scanner that measures its paper, can turn it across (direction 0x7),
// knows "Maximum" (12 x 14 in) and "Minimum" besides the usual sizes, and
// can feed continuous sheets (function bit 0x20000).
std::map<std::string, std::string> measuring_scanner(const std::string& more = "") {
  return {{"ScannerMeasures", "1"},
          {"ScannerItems", "7=1/0x7;2=0x80/0x24FFFFF;11=0x4/0x2084C" + more}};
}

std::string isis_file() {
  const char* root = std::getenv("ZIVRA_ROOT");
  return std::string(root != nullptr ? root : ".") + "/c/WINDOWS/zvrisis.ini";
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ScannerProperties : public DialogTest {
 protected:
  HWND control(HWND dialog, int id) { return ui::find_control(dialog, id); }
  std::vector<std::string> items(HWND dialog, int id) { return ui::items(control(dialog, id)); }
  std::string selected(HWND dialog, int id) {
    const int n = ui::selection(control(dialog, id));
    return n < 0 ? "" : items(dialog, id)[static_cast<size_t>(n)];
  }
  bool offers(HWND dialog, int id, const std::string& text) {
    const auto all = items(dialog, id);
    return std::find(all.begin(), all.end(), text) != all.end();
  }
};

TEST_F(ScannerProperties, OffersWhatTheScannerCanAndShowsItsMakeAndModel) {
  // A scanner that scans one side only (no function bit 0x40).
  open({.slot = {{"ScannerItems", "11=0x4/0x80C"}}});
  const Presentation p = zdtest::present(session(), 1, [&](HWND d) {
    EXPECT_EQ(items(d, s::kSource), (std::vector<std::string>{"Panel", "ADF", "Flatbed"}));
    EXPECT_EQ(selected(d, s::kSource), "Flatbed");
    EXPECT_EQ(items(d, s::kResolution), (std::vector<std::string>{"75", "100", "150", "200", "240", "300"}));
    EXPECT_EQ(selected(d, s::kResolution), "300");
    // A simplex scanner: Duplex is there but cannot be chosen.
    EXPECT_FALSE(ui::enabled(control(d, s::kDuplex)));
    EXPECT_EQ(ui::check(control(d, s::kSimplex)), BST_CHECKED);
    EXPECT_EQ(selected(d, s::kColour), "Black & White");
    EXPECT_EQ(ui::text(control(d, s::kTimeoutEdit)), "15");
    ui::click(control(d, IDCANCEL));
  }, {.picture = "scanner-properties"});
  EXPECT_TRUE(p.shown);
  EXPECT_EQ(p.caption, "Scanner Properties - Corvid Document Systems CV-20 Desktop");
  EXPECT_EQ(p.result, zvdlg::kCancelled);
  EXPECT_TRUE(boxes_.texts().empty());
}

TEST_F(ScannerProperties, LandscapeKeepsOnlyThePapersThatFitAcrossTheScanner) {
  open({.slot = measuring_scanner()});
  zdtest::present(session(), 1, [&](HWND d) {
    EXPECT_TRUE(offers(d, s::kPaper, "Legal Size"));
    EXPECT_TRUE(offers(d, s::kOrientation, "Landscape"));
    ASSERT_TRUE(ui::select(control(d, s::kOrientation), "Landscape"));
    // "Maximum" is 12 in wide: letter (11 in) and A4 (11.69 in) fit across,
    // legal (14 in) and A3 (16.54 in) do not.
    EXPECT_TRUE(offers(d, s::kPaper, "Letter Size"));
    EXPECT_TRUE(offers(d, s::kPaper, "A4 Size"));
    EXPECT_FALSE(offers(d, s::kPaper, "Legal Size"));
    EXPECT_FALSE(offers(d, s::kPaper, "A3 Size"));
    EXPECT_EQ(selected(d, s::kPaper), "Letter Size");
    ASSERT_TRUE(ui::select(control(d, s::kOrientation), "Portrait"));
    EXPECT_TRUE(offers(d, s::kPaper, "Legal Size"));
    ui::click(control(d, IDCANCEL));
  });
}

TEST_F(ScannerProperties, MinimumTakesLandscapeAwayAndTurnsThePagePortrait) {
  open({.slot = measuring_scanner()});
  zdtest::present(session(), 1, [&](HWND d) {
    // Legal is too long to lie across: choosing it takes landscape away.
    ASSERT_TRUE(ui::select(control(d, s::kPaper), "Legal Size"));
    EXPECT_FALSE(offers(d, s::kOrientation, "Landscape"));
    ASSERT_TRUE(ui::select(control(d, s::kPaper), "Letter Size"));
    EXPECT_TRUE(offers(d, s::kOrientation, "Landscape"));
    ASSERT_TRUE(ui::select(control(d, s::kOrientation), "Landscape"));
    ASSERT_TRUE(ui::select(control(d, s::kPaper), "Minimum"));
    EXPECT_FALSE(offers(d, s::kOrientation, "Landscape"));
    EXPECT_EQ(selected(d, s::kOrientation), "Portrait");
    ui::click(control(d, IDCANCEL));
  });
}

// A landscape page on a paper that cannot lie across is turned when the
// dialog opens, with a warning.
TEST_F(ScannerProperties, AnImpossibleOrientationAtOpeningIsTurnedPortraitWithAWarning) {
  open({.slot = measuring_scanner(";7=2/0x7;2=0x8000")});
  zdtest::present(session(), 1, [&](HWND d) {
    EXPECT_EQ(selected(d, s::kOrientation), "Portrait");
    EXPECT_EQ(selected(d, s::kPaper), "Legal Size");
    ui::click(control(d, IDOK));
  });
  ASSERT_EQ(boxes_.texts().size(), 1u);
  EXPECT_EQ(boxes_.texts()[0], "Invalid paper size/orientation combination.\nOrientation changed to portrait.");
  EXPECT_EQ(number(ZVS_srGet_modes_direction), 1u);
}

TEST_F(ScannerProperties, ContinuousSheetsFollowTheCapabilityThenTheFeeder) {
  open({.slot = measuring_scanner()});
  zdtest::present(session(), 1, [&](HWND d) {
    EXPECT_EQ(selected(d, s::kSource), "Flatbed");
    EXPECT_TRUE(ui::enabled(control(d, s::kContinuous))) << "capable, whatever the source, at opening";
    ASSERT_TRUE(ui::select(control(d, s::kSource), "Panel"));
    EXPECT_FALSE(ui::enabled(control(d, s::kContinuous)));
    ASSERT_TRUE(ui::select(control(d, s::kSource), "ADF"));
    EXPECT_TRUE(ui::enabled(control(d, s::kContinuous)));
    ui::click(control(d, IDCANCEL));
  });
}

// Sides and colour mode are written as they are chosen; Cancel puts back
// what the dialog found.
TEST_F(ScannerProperties, CancelPutsBackTheSidesAndTheSampleSettings) {
  open({.slot = {{"ScannerBackSide", "1"}}});
  const zdtest::Snapshot before = zdtest::snapshot(session());
  const Presentation p = zdtest::present(session(), 1, [&](HWND d) {
    ASSERT_TRUE(ui::enabled(control(d, s::kDuplex)));
    ui::click(control(d, s::kDuplex));
    EXPECT_EQ(number(ZVS_bDuplex), 1u) << "written at once";
    ASSERT_TRUE(ui::select(control(d, s::kColour), "Grayscale"));
    EXPECT_EQ(number(ZVS_dwScanBitsPerSamp), 4u);
    ui::click(control(d, IDCANCEL));
  });
  EXPECT_EQ(p.result, zvdlg::kCancelled);
  EXPECT_EQ(zdtest::describe(zdtest::changes(before, zdtest::snapshot(session()))), "");
}

TEST_F(ScannerProperties, OkWritesTheChoices) {
  open({.slot = {{"ScannerBackSide", "1"}}});
  const zdtest::Snapshot before = zdtest::snapshot(session());
  const Presentation p = zdtest::present(session(), 1, [&](HWND d) {
    ui::click(control(d, s::kDuplex));
    ASSERT_TRUE(ui::select(control(d, s::kColour), "Grayscale (low quality)"));
    ASSERT_TRUE(ui::select(control(d, s::kResolution), "200"));
    ASSERT_TRUE(ui::select(control(d, s::kSource), "ADF"));
    ui::click(control(d, s::kAutoLength));
    ui::type(control(d, s::kTimeoutEdit), "30");
    ui::click(control(d, IDOK));
  });
  EXPECT_EQ(p.result, ZERR_OK);
  const std::string changed = zdtest::describe(zdtest::changes(before, zdtest::snapshot(session())));
  for (const char* line : {"bDuplex: 0 -> 1", "dwScanBitsPerSamp: 1 -> 2", "srGet.modes.dpi: 32 -> 8",
                           "srGet.modes.source: 1 -> 2", "bScanPad: 0 -> 1", "wScanTimeout: 15 -> 30"}) {
    EXPECT_NE(changed.find(line), std::string::npos) << line << "\nin\n" << changed;
  }
}

// The ISIS driver's INI file follows 300 and 200 dpi where it has the
// scanner's section.
TEST_F(ScannerProperties, ThreeHundredDpiIsWrittenToTheIsisDriversFile) {
  open();
  std::ofstream(isis_file()) << "[CANON_DR-DR-3020]\r\nXResolution=100/1\r\nYResolution=100/1\r\n";
  EXPECT_EQ(zdtest::present(session(), 1, [&](HWND d) { ui::click(control(d, IDOK)); }).result, ZERR_OK);
  const std::string text = read_file(isis_file());
  EXPECT_NE(text.find("XResolution=300/1"), std::string::npos) << text;
  EXPECT_NE(text.find("YResolution=300/1"), std::string::npos) << text;
  std::filesystem::remove(isis_file());
  // Without the driver's file nothing is made.
  EXPECT_EQ(zdtest::present(session(), 1, [&](HWND d) { ui::click(control(d, IDOK)); }).result, ZERR_OK);
  EXPECT_FALSE(std::filesystem::exists(isis_file()));
}

// "Ad&vanced..." and "O&ptions..." present the make's page and Source
// Properties; the timeout that "O&ptions..." writes stays after Cancel.
TEST_F(ScannerProperties, ItsButtonsPresentTheAdvancedPageAndSourceProperties) {
  open();
  int advanced = 0, options = 0;
  const Presentation p = zdtest::present(session(), 1, [&](HWND d) {
    ui::on_dialog([&](HWND nested) {
      advanced = ui::dialog_resource_id(nested);
      ui::click(control(nested, IDCANCEL));
    });
    ui::click(control(d, s::kAdvanced));
    ui::type(control(d, s::kTimeoutEdit), "42");
    ui::on_dialog([&](HWND nested) {
      options = ui::dialog_resource_id(nested);
      ui::click(control(nested, IDCANCEL));
    });
    ui::click(control(d, s::kOptions));
    EXPECT_EQ(number(ZVS_wScanTimeout), 42u);
    ui::click(control(d, IDCANCEL));
  });
  EXPECT_EQ(p.result, zvdlg::kCancelled);
  EXPECT_EQ(advanced, zvdlg::advanced::kDialog) << "the sample's scanner is of type 7";
  EXPECT_EQ(options, zvdlg::source::kDialog);
  EXPECT_EQ(number(ZVS_wScanTimeout), 42u);
  EXPECT_TRUE(boxes_.texts().empty());
}

// A nested dialog that cannot start is reported; its Cancel is not.
TEST_F(ScannerProperties, ANestedDialogThatCannotStartIsShown) {
  open();
  zdtest::present(session(), 1, [&](HWND d) {
    ASSERT_EQ(ZVScannerClose(session()), ZERR_OK);
    ui::click(control(d, s::kOptions));
    ui::click(control(d, IDCANCEL));
  });
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Resource not reserved"});
}

// What stops the dialog from opening.
TEST_F(ScannerProperties, AnUnreservedSessionIsRefused) {
  open({.reserve = false});
  const Presentation p = zdtest::present(session(), 1);
  EXPECT_FALSE(p.shown);
  EXPECT_EQ(p.result, zvdlg::kNotReserved);
}

TEST(ImageTypes, StandForTheirSampleSettings) {
  const zvdlg::ImageType* grey = zvdlg::image_type(8);
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->bits, 4u);
  EXPECT_EQ(grey->samples, 1u);
  EXPECT_EQ(grey->colourMode, 2u);
  EXPECT_EQ(zvdlg::image_type(3), nullptr);
  EXPECT_EQ(zvdlg::write_image_type(0, 32), ZERR_BAD_PARAM);
}

}  // namespace
}  // namespace zvdlgtest
