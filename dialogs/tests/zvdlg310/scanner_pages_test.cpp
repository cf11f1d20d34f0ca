// The scanner's advanced pages on the simulated session: dialog 17 for each
// kind of scanner, the generic Advanced Setup page, the Kodak, Panasonic and
// Ricoh table pages, the Dunmore and BellAce pages and the Fujitsu page.

#include "fixture.h"
#include "resources/resources.h"
#include "scanner/scanner_pages.h"
#include "session/session_reads.h"
#include "zrq/session_settings.h"

namespace zvdlgtest {
namespace {

using Slot = std::map<std::string, std::string>;

// `items` is a list of item numbers with their answers, separated by semicolons, such as
// "16=0/0x5;15=7". The key is left out when the list is empty, so the simulated scanner then
// answers with its own defaults.
Slot scanner(const std::string& make, const std::string& model, const std::string& items = "") {
  Slot slot{{"ScannerMake", make}, {"ScannerModel", model}};
  if (!items.empty()) slot["ScannerItems"] = items;
  return slot;
}

// The same scanner answering with its block in place of its attributes, on
// a board of the older model (TX3060) that reads scanners that way.
Slot block_scanner(const std::string& make, const std::string& model) {
  // The "Scanner" key set below also serves as a mark: the test of the page kinds looks for it to
  // choose the matching board name, so the slot and the board have to be changed together.
  Slot slot = scanner(make, model);
  slot["Scanner"] = "block";
  slot["BoardModel"] = "0x030B";
  return slot;
}

// The Kodak scanner with a choice in each of its combos.
const char* kKodakValues = "172=1;173=1;174=1;365=1;369=1;370=1;373=1";

// The helpers read one control of a page, and show() and page_of() present a dialog and insist
// that it came up. The classes for the Kodak, BellAce and Fujitsu pages add only their own way of
// opening the session.
class ScannerPages : public DialogTest {
 protected:
  HWND control(HWND dialog, int id) { return ui::find_control(dialog, id); }
  bool enabled(HWND dialog, int id) { return ui::enabled(control(dialog, id)); }
  std::string selected(HWND dialog, int id) {
    const HWND combo = control(dialog, id);
    const int n = ui::selection(combo);
    // A combo without a selection gives a negative index, which becomes an empty string here and
    // never reaches the list.
    return n < 0 ? "" : ui::items(combo)[static_cast<size_t>(n)];
  }
  bool checked(HWND dialog, int id) { return ui::check(control(dialog, id)) == BST_CHECKED; }
  // The text is empty when nothing differs from the snapshot, so a test can compare it with "" to
  // show that all settings are as they were.
  std::string changed(const zdtest::Snapshot& before) {
    return zdtest::describe(zdtest::changes(before, zdtest::snapshot(session())));
  }
  // Presents the number as zdtest::present does; the page must come up.
  Presentation show(LONG number, std::function<void(HWND)> script = nullptr, const PresentOptions& options = {}) {
    const Presentation p = zdtest::present(session(), number, std::move(script), options);
    // This is an EXPECT because the function returns a value, and the ASSERT macros work only in
    // functions that return void. The test goes on after a failure and the message gives the
    // result that came back.
    EXPECT_TRUE(p.shown) << "dialog " << number << " did not come up: " << p.result;
    return p;
  }
  // Presents the number and gives the resource of the page that came up.
  int page_of(LONG number, const std::string& picture) {
    // The resource stays 0 when the script does not run, so the caller's comparison fails as well
    // and does not pass on an old value.
    int resource = 0;
    show(number, [&](HWND d) {
      resource = ui::dialog_resource_id(d);
      ui::click(control(d, IDCANCEL));
    }, {.picture = picture});
    return resource;
  }
};

// ---- Dialog 17 for each kind of scanner -------------------------------------------

struct Kind {
  // The name becomes part of the test name and of the picture names, so it must be unique and made
  // of letters, digits and underscores only.
  const char* name;
  Slot slot;
  int resource;
};
class AdvancedPageOfAScanner : public ScannerPages, public testing::WithParamInterface<Kind> {};

// Each scanner is presented through dialog 17, which picks the page by make and option, and then
// through two dialogs whose page is the same for every make.
TEST_P(AdvancedPageOfAScanner, IsItsMakesPage) {
  // Only block_scanner() puts the "Scanner" key into a slot. Those scanners need the older board,
  // while all others are opened on the TX3100.
  const bool block = GetParam().slot.count("Scanner") != 0;
  open({.slot = GetParam().slot, .boardName = block ? "TX3060" : "TX3100"});
  EXPECT_EQ(page_of(ZD_DLG_SCANNER_ADVANCED, std::string("advanced-") + GetParam().name), GetParam().resource);
  // The first text is read only when the check fails, and then the list has at least one entry.
  EXPECT_TRUE(boxes_.texts().empty()) << boxes_.texts()[0];
  // Its Scanner Properties and Source Properties too.
  EXPECT_EQ(page_of(ZD_DLG_SCANNER, std::string("scanner-properties-") + GetParam().name), zvdlg::scanner::kDialog);
  EXPECT_EQ(page_of(19, std::string("source-properties-") + GetParam().name), zvdlg::source::kDialog);
}

// Pairs of rows show what decides the page. The same DX-40 gives the Dunmore page, and with item
// 16 offering 0x5 the BellAce page. Setting item 380 or 170 to 0/0 sends the Panasonic or Kodak
// scanner to the generic page. The Ricoh gets its own page only when it answers with its block.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AdvancedPageOfAScanner,
    testing::Values(Kind{"type2", {}, zvdlg::advanced::kDialog},
                    Kind{"fujitsu", scanner("Fujitsu", "M3096G"), zvdlg::fujitsu::kDialog},
                    Kind{"dunmore", scanner("Dunmore", "DX-40"), zvdlg::dunmore::kDialog},
                    Kind{"bellace", scanner("Dunmore", "DX-40", "16=0/0x5"), zvdlg::bellace::kDialog},
                    Kind{"bellace_model7", scanner("Dunmore", "DX-40", "16=0/0x5;15=7"), zvdlg::bellace::kDialog},
                    Kind{"ricoh", scanner("Ricoh", "IS520"), zvdlg::advanced::kDialog},
                    Kind{"panasonic", scanner("Panasonic", "KV-S2055", "369=1;379=1"), zvdlg::panasonic::kDialog},
                    Kind{"panasonic_plain", scanner("Panasonic", "KV-S2055", "380=0/0"), zvdlg::advanced::kDialog},
                    Kind{"kodak", scanner("Kodak", "IL Scanner 900", kKodakValues), zvdlg::kodak::kDialog},
                    Kind{"kodak_plain", scanner("Kodak", "IL Scanner 900", "170=0/0"), zvdlg::advanced::kDialog},
                    Kind{"block_ricoh", block_scanner("Ricoh", "IS520"), zvdlg::ricoh::kDialog},
                    Kind{"block_fujitsu", block_scanner("Fujitsu", "M3096G"), zvdlg::fujitsu::kDialog},
                    Kind{"block_dunmore", block_scanner("Dunmore", "DX-40"), zvdlg::dunmore::kDialog},
                    Kind{"block_type2", block_scanner("Corvid", "CV-20"), zvdlg::advanced::kDialog}),
    [](const testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });


// ---- Advanced Setup (20) ----------------------------------------------------------------

namespace a = zvdlg::advanced;

// A scanner with the dither function switch (function bit 0x2000) and four
// dithers.
Slot with_function_switch() { return {{"ScannerItems", "11=0x4/0x284C;12=0/0xF"}}; }
// Density and contrast with a percentage besides the levels.
const char* kPercentLevels = "8=0x10/0x83FF;9=0x10/0x83FF";

// The function switch is 1 at first, and the combo shows that as "Panel". Choosing "Dither 3" must
// clear the switch and store the dither as a bit, 1 shifted left by 2, which is 4.
TEST_F(ScannerPages, APanelDitherIsTheFunctionSwitch) {
  open({.slot = with_function_switch()});
  ASSERT_EQ(ZVSetSetting(session(), ZVS_srGet_modes_function_2000, 1, 4), ZERR_OK);
  // The snapshot follows the write of the switch, so the comparison shows only what OK stored.
  const zdtest::Snapshot before = zdtest::snapshot(session());
  const Presentation p = show(20, [&](HWND d) {
    EXPECT_EQ(selected(d, a::kDither), "Panel");
    ASSERT_TRUE(ui::select(control(d, a::kDither), "Dither 3"));
    ui::click(control(d, IDOK));
  }, {.picture = "advanced-setup"});
  EXPECT_EQ(p.result, ZERR_OK);
  EXPECT_EQ(p.caption, "Advanced Setup - Corvid Document Systems CV-20 Desktop");
  EXPECT_EQ(number(ZVS_srGet_modes_function_2000), 0u);
  EXPECT_EQ(number(ZVS_srGet_modes_dither), 0x4u);
  const std::string text = changed(before);
  EXPECT_NE(text.find("srGet.modes.dither: 0 -> 4"), std::string::npos) << text;
}

// The number beside the combo has a meaning only for "Percent". The edit and its spin control are
// enabled together by that choice and disabled together by "Auto".
TEST_F(ScannerPages, APercentLevelHasItsNumber) {
  open({.slot = {{"ScannerItems", kPercentLevels}}});
  const Presentation p = show(20, [&](HWND d) {
    ASSERT_TRUE(ui::select(control(d, a::kDensityCombo), "Percent"));
    EXPECT_TRUE(enabled(d, a::kDensityEdit));
    EXPECT_TRUE(enabled(d, a::kDensitySpin));
    ASSERT_TRUE(ui::select(control(d, a::kDensityCombo), "Auto"));
    EXPECT_FALSE(enabled(d, a::kDensityEdit));
    EXPECT_FALSE(enabled(d, a::kDensitySpin));
    ui::click(control(d, IDCANCEL));
  });
  EXPECT_TRUE(p.shown);
}

// ---- Kodak (36) ---------------------------------------------------------------------------

namespace k = zvdlg::kodak;

// The extra items are appended directly to the common ones, so they must begin with a semicolon.
class KodakPage : public ScannerPages {
 protected:
  void open_kodak(const std::string& more = "") {
    open({.slot = scanner("Kodak", "IL Scanner 900", std::string(kKodakValues) + more)});
  }
};

// The page is opened twice, because the kind of scan is read from the session when the page comes
// up. Both visits end with Cancel, so the first one leaves nothing behind for the second.
TEST_F(KodakPage, ABitonalScanTakesTheColourControlsAwayAndAColourScanTheBitonalOnes) {
  open_kodak();
  show(36, [&](HWND d) {
    EXPECT_FALSE(enabled(d, k::kCompression));
    EXPECT_FALSE(enabled(d, k::kColourPatch));
    EXPECT_TRUE(enabled(d, k::kContrastLevel));
    EXPECT_TRUE(enabled(d, k::kReverse));
    ui::click(control(d, IDCANCEL));
  }, {.picture = "kodak-bitonal"});
  // Four bits per sample make the scan a colour scan for this page, and the two groups of controls
  // change places.
  ASSERT_EQ(ZVSetSetting(session(), ZVS_dwScanBitsPerSamp, 4, 4), ZERR_OK);
  show(36, [&](HWND d) {
    EXPECT_TRUE(enabled(d, k::kCompression));
    EXPECT_TRUE(enabled(d, k::kColourPatch));
    EXPECT_FALSE(enabled(d, k::kStartInColour)) << "the colour patch is off";
    // The start in colour depends on the colour patch, so it becomes available only after this
    // click, even in a colour scan.
    ui::click(control(d, k::kColourPatch));
    EXPECT_TRUE(enabled(d, k::kStartInColour));
    EXPECT_FALSE(enabled(d, k::kContrastLevel));
    EXPECT_FALSE(enabled(d, k::kReverse));
    ui::click(control(d, IDCANCEL));
  }, {.picture = "kodak-colour"});
}

// OK is clicked on a page whose calibration list holds nothing but "None". The snapshots show that
// neither the calibration nor the JPEG quality was written for a scanner that lacks them.
TEST_F(KodakPage, WithoutCalibrationOrCompressionTheirSettingsStayUnwritten) {
  // The common items already give 365 and 370 a choice. The entries appended here come later in
  // the list and have to win over them.
  open_kodak(";365=0/0;370=0/0");
  const zdtest::Snapshot before = zdtest::snapshot(session());
  const Presentation p = show(36, [&](HWND d) {
    EXPECT_EQ(ui::items(control(d, k::kCalibration)), std::vector<std::string>{"None"});
    EXPECT_EQ(selected(d, k::kCalibration), "None");
    EXPECT_FALSE(enabled(d, k::kCalibration));
    EXPECT_FALSE(enabled(d, k::kCalibrationGroup));
    ui::click(control(d, IDOK));
  });
  EXPECT_EQ(p.result, ZERR_OK);
  const std::string text = changed(before);
  EXPECT_EQ(text.find("dwfScannerCalibrate"), std::string::npos) << text;
  EXPECT_EQ(text.find("dwfScannerJPEGQuality"), std::string::npos) << text;
}

// The box has the opposite sense of the setting. Mixed mode 1 shows it unchecked, and checking it
// stores 0.
TEST_F(KodakPage, SameSizeDocumentsIsMixedModeOff) {
  open_kodak(";366=1/1");
  ASSERT_EQ(number(ZVS_bScannerMixedMode), 1u);
  const Presentation p = show(36, [&](HWND d) {
    EXPECT_FALSE(checked(d, k::kSameSize));
    ui::click(control(d, k::kSameSize));
    ui::click(control(d, IDOK));
  });
  EXPECT_EQ(p.result, ZERR_OK);
  EXPECT_EQ(number(ZVS_bScannerMixedMode), 0u);
}

// Stopping the scanner makes sense only when a multifeed can be detected, so the box is disabled
// at "Off" and enabled as soon as "On" is selected, before anything is stored.
TEST_F(KodakPage, StopScannerFollowsMultifeedDetection) {
  open_kodak();
  show(36, [&](HWND d) {
    EXPECT_EQ(selected(d, k::kMultifeed), "Off");
    EXPECT_FALSE(enabled(d, k::kStopScanner));
    ASSERT_TRUE(ui::select(control(d, k::kMultifeed), "On"));
    EXPECT_TRUE(enabled(d, k::kStopScanner));
    ui::click(control(d, IDCANCEL));
  });
}

// ---- Panasonic (40) -------------------------------------------------------------------------

TEST_F(ScannerPages, ThePanasonicPageWritesItsMultifeedAndLampColour) {
  open({.slot = scanner("Panasonic", "KV-S2055", "369=1;379=1")});
  const Presentation p = show(40, [&](HWND d) {
    ASSERT_TRUE(ui::select(control(d, zvdlg::panasonic::kMultifeed), "On"));
    ASSERT_TRUE(ui::select(control(d, zvdlg::panasonic::kLampColour), "Red"));
    ui::click(control(d, IDOK));
  }, {.picture = "panasonic"});
  EXPECT_EQ(p.caption, "Advanced Properties - Panasonic KV-S2055 Duplex");
  EXPECT_EQ(p.result, ZERR_OK);
  EXPECT_EQ(number(ZVS_dwfScannerThickMFDetect), 2u);
  EXPECT_EQ(number(ZVS_dwfScannerLampColor), 2u);
}

// ---- Ricoh (14) ------------------------------------------------------------------------------

TEST_F(ScannerPages, TheRicohPageOffersEveryControlAndWritesItsChoices) {
  open({.slot = scanner("Ricoh", "IS520")});
  const Presentation p = show(14, [&](HWND d) {
    // The loop relies on the control ids of the page running without a gap from the front edit to
    // the tracking control. Number 2206 is the one id it does not check, so a new control placed
    // in between is checked as well.
    for (int id = zvdlg::ricoh::kFrontEdit; id <= zvdlg::ricoh::kTracking; ++id) {
      if (id != 2206) {
        EXPECT_TRUE(enabled(d, id)) << id;
      }
    }
    ASSERT_TRUE(ui::select(control(d, zvdlg::ricoh::kGamma), "31- 1:1 inverting curve"));
    ui::click(control(d, IDOK));
  }, {.picture = "ricoh"});
  EXPECT_EQ(p.result, ZERR_OK);
  // The number stored is the one at the start of the chosen entry, "31- 1:1 inverting curve".
  EXPECT_EQ(number(ZVS_wRicohGammaCurve), 31u);
}

// ---- Dunmore (15) ------------------------------------------------------------------------------

namespace du = zvdlg::dunmore;

// A percentage is stored as its number with the bit 0x8000 set, so 30 becomes 0x801E. A level is
// stored as a bit without that mark: "Level 3" is 1 shifted left by 2, which is 4.
TEST_F(ScannerPages, TheDunmorePageWritesLevelsAndTheDither) {
  open({.slot = scanner("Dunmore", "DX-40", kPercentLevels)});
  const Presentation p = show(15, [&](HWND d) {
    ASSERT_TRUE(ui::select(control(d, du::kSensitivityCombo), "Percent"));
    EXPECT_TRUE(enabled(d, du::kSensitivityEdit));
    ui::type(control(d, du::kSensitivityEdit), "30");
    ui::tab_away(control(d, du::kSensitivityEdit));
    ASSERT_TRUE(ui::select(control(d, du::kContrastCombo), "Level 3"));
    // The edit next to the contrast stays disabled, because a fixed level needs no number.
    EXPECT_FALSE(enabled(d, du::kContrastEdit));
    ui::click(control(d, IDOK));
  }, {.picture = "dunmore"});
  EXPECT_EQ(p.caption, "Advanced Properties - Dunmore Imaging DX-40 Duplex");
  EXPECT_EQ(p.result, ZERR_OK);
  EXPECT_EQ(number(ZVS_srGet_modes_density), 0x8000u | 30u);
  EXPECT_EQ(number(ZVS_srGet_modes_contrast), 0x4u);
}

// ---- BellAce (16) --------------------------------------------------------------------------------

namespace ba = zvdlg::bellace;

// Item 16 with 0x5 is what makes the DX-40 come up as a BellAce scanner. The eight sensitivity
// buttons have consecutive ids, so button(3) is the one labelled S3.
class BellAcePage : public ScannerPages {
 protected:
  void open_ace(const std::string& items = "16=0/0x5") { open({.slot = scanner("Dunmore", "DX-40", items)}); }
  int button(int n) { return ba::kFirstSensitivity + n; }
};

// The stored sensitivity 7 is allowed in "Text/Line Art" but not in "Photo". Changing the mode
// must therefore select S2, disable button 7 and beep once. Going back to the first mode enables
// all buttons again but does not bring 7 back, so OK stores 2.
TEST_F(BellAcePage, AModeThatDoesNotAllowTheSensitivityFallsBackToS2WithABeep) {
  open_ace();
  ASSERT_EQ(zvdlg::write_number(session(), ZVS_wBHAceFunction, 2), ZERR_OK);
  ASSERT_EQ(zvdlg::write_number(session(), ZVS_wBHAceSensitivity, 7), ZERR_OK);
  const Presentation p = show(16, [&](HWND d) {
    EXPECT_EQ(selected(d, ba::kMode), "Text/Line Art");
    for (int n = 0; n < 8; ++n) EXPECT_TRUE(enabled(d, button(n))) << n;
    EXPECT_TRUE(checked(d, button(7)));
    // The count is read just before the change of mode, so the check does not depend on beeps from
    // earlier steps.
    const DWORD beeps = zwin_test_message_beeps(nullptr);
    ASSERT_TRUE(ui::select(control(d, ba::kMode), "Photo"));
    EXPECT_EQ(zwin_test_message_beeps(nullptr), beeps + 1);
    EXPECT_TRUE(checked(d, button(2)));
    EXPECT_FALSE(checked(d, button(7)));
    EXPECT_FALSE(enabled(d, button(7)));
    // The text of a button is checked in "Photo", as the mode is part of what the label has to
    // describe.
    EXPECT_EQ(ui::text(control(d, button(3))), "S&3: Hard Contrast, High Sensitivity");
    ASSERT_TRUE(ui::select(control(d, ba::kMode), "Text/Line Art"));
    for (int n = 0; n < 8; ++n) EXPECT_TRUE(enabled(d, button(n))) << n;
    ui::click(control(d, IDOK));
  }, {.picture = "bellace"});
  EXPECT_EQ(p.result, ZERR_OK);
  EXPECT_EQ(p.caption, "Advanced Properties - Dunmore Imaging DX-40 Duplex ACE");
  EXPECT_EQ(number(ZVS_wBHAceFunction), 2u);
  EXPECT_EQ(number(ZVS_wBHAceSensitivity), 2u);
}

// Item 15 with the value 7 makes this the model whose captions end without "ACE", both on its
// advanced page and in Scanner Properties. No script is needed, since only the captions are
// compared.
TEST_F(BellAcePage, ModelSevenCarriesNoAceInItsCaptions) {
  open_ace("16=0/0x5;15=7");
  EXPECT_EQ(show(16).caption, "Advanced Properties - Dunmore Imaging DX-40 Duplex");
  EXPECT_EQ(show(1).caption, "Scanner Properties - Dunmore Imaging DX-40 Duplex");
}

// The same scanner without the entry for item 15 carries the suffix, so that item alone makes the
// difference.
TEST_F(BellAcePage, OtherModelsCarryAceInScannerPropertiesToo) {
  open_ace();
  EXPECT_EQ(show(1).caption, "Scanner Properties - Dunmore Imaging DX-40 Duplex ACE");
}

// The panel box works as a toggle. While it is checked the mode and the sensitivity are left to
// the scanner's panel and cannot be edited, and unchecking it makes the mode available again.
TEST_F(BellAcePage, ThePanelTakesTheModeAndSensitivityAway) {
  open_ace();
  show(16, [&](HWND d) {
    ASSERT_TRUE(enabled(d, ba::kPanel));
    ui::click(control(d, ba::kPanel));
    EXPECT_FALSE(enabled(d, ba::kMode));
    EXPECT_FALSE(enabled(d, button(3)));
    ui::click(control(d, ba::kPanel));
    EXPECT_TRUE(enabled(d, ba::kMode));
    ui::click(control(d, IDCANCEL));
  });
}

// ---- Fujitsu (13) --------------------------------------------------------------------------------

namespace fj = zvdlg::fujitsu;

class FujitsuPage : public ScannerPages {
 protected:
  // Without the third generation of the option (item 129), with the
  // noise-removal matrix.
  void open_fujitsu(const std::string& more = "") {
    // Extra items are appended after the entry for item 129, so they too must begin with a
    // semicolon.
    open({.slot = scanner("Fujitsu", "M3096G", "129=0/0" + more)});
  }
};

// Outline extraction and noise removal exclude each other here. Outline is checked first to show
// that choosing the standard method both clears it and disables it, and at the same time enables
// noise removal and the curve. The variance stays disabled.
TEST_F(FujitsuPage, StandardDtcTakesOutlineExtractionAwayAndOffersNoiseRemoval) {
  open_fujitsu();
  show(13, [&](HWND d) {
    ASSERT_TRUE(enabled(d, fj::kOutline));
    ui::click(control(d, fj::kOutline));
    ASSERT_TRUE(checked(d, fj::kOutline));
    EXPECT_FALSE(enabled(d, fj::kNoiseRemoval));
    ui::click(control(d, fj::kStandard));
    EXPECT_FALSE(checked(d, fj::kOutline));
    EXPECT_FALSE(enabled(d, fj::kOutline));
    EXPECT_TRUE(enabled(d, fj::kNoiseRemoval));
    EXPECT_TRUE(enabled(d, fj::kNoiseGroup));
    EXPECT_TRUE(enabled(d, fj::kCurve));
    EXPECT_FALSE(enabled(d, fj::kVariance));
    ui::click(control(d, IDCANCEL));
  }, {.picture = "fujitsu"});
}

// Choosing a preset writes it to the session during the script, without waiting for OK, and the
// page then reloads its controls from the session. Any later change by hand, here the mirror box,
// must set the combo back to "Custom Settings".
TEST_F(FujitsuPage, APresetIsReloadedAndATouchMakesItCustomAgain) {
  open_fujitsu();
  show(13, [&](HWND d) {
    EXPECT_EQ(selected(d, fj::kPreset), "Custom Settings");
    ASSERT_TRUE(ui::select(control(d, fj::kPreset), "Preset #1: Standard office memos (black on white)"));
    EXPECT_EQ(number(ZVS_wFujitPresetMode), 1u) << "written at once";
    // The session applied the preset: emphasis "Middle" (2), normal
    // thresholding.
    EXPECT_EQ(selected(d, fj::kEmphasis), "Middle");
    EXPECT_TRUE(checked(d, fj::kNormal));
    EXPECT_EQ(selected(d, fj::kPreset), "Preset #1: Standard office memos (black on white)");
    ui::click(control(d, fj::kMirror));
    EXPECT_EQ(selected(d, fj::kPreset), "Custom Settings");
    ui::click(control(d, IDCANCEL));
  });
}

// The page writes to the session while it is open, both when it clears the matrix flags and when a
// preset is chosen. Cancel therefore has to restore the old values actively, and an empty
// comparison at the end shows that it did.
TEST_F(FujitsuPage, CancelPutsBackEverySnapshotValue) {
  open_fujitsu();
  // Noise removal on with the 4 x 4 matrix: the page clears the matrix
  // flags when it opens.
  ASSERT_EQ(zvdlg::write_number(session(), ZVS_wFujitDTCMode, 2), ZERR_OK);
  ASSERT_EQ(ZVSetSetting(session(), ZVS_bFujitNREnable, 1, 4), ZERR_OK);
  ASSERT_EQ(ZVSetSetting(session(), ZVS_bFujitNRMatrix4x4, 1, 4), ZERR_OK);
  // The snapshot has to follow the three writes above. Taken earlier, it would count them as
  // changes and the final comparison could not be empty.
  const zdtest::Snapshot before = zdtest::snapshot(session());
  const Presentation p = show(13, [&](HWND d) {
    EXPECT_TRUE(checked(d, fj::kMatrix4));
    // The flag is already 0 in the session while its button is still checked, so from here on the
    // button holds the choice.
    EXPECT_EQ(number(ZVS_bFujitNRMatrix4x4), 0u);
    ASSERT_TRUE(ui::select(control(d, fj::kPreset), "Preset #4: Invoices with light background and light text print"));
    EXPECT_NE(changed(before), "");
    ui::click(control(d, IDCANCEL));
  });
  EXPECT_EQ(p.result, zvdlg::kCancelled);
  EXPECT_EQ(changed(before), "");
}

// The matrix flags act as one choice. Moving from 2 x 2 to 5 x 5 and clicking OK must set the new
// flag and leave the old one at 0, so that no two matrices are on together.
TEST_F(FujitsuPage, OkGivesTheCheckedMatrixTheNoiseRemovalSwitch) {
  open_fujitsu();
  ASSERT_EQ(zvdlg::write_number(session(), ZVS_wFujitDTCMode, 2), ZERR_OK);
  ASSERT_EQ(ZVSetSetting(session(), ZVS_bFujitNREnable, 1, 4), ZERR_OK);
  ASSERT_EQ(ZVSetSetting(session(), ZVS_bFujitNRMatrix2x2, 1, 4), ZERR_OK);
  const Presentation p = show(13, [&](HWND d) {
    EXPECT_TRUE(checked(d, fj::kMatrix2));
    ui::click(control(d, fj::kMatrix5));
    ui::click(control(d, IDOK));
  });
  EXPECT_EQ(p.result, ZERR_OK);
  EXPECT_EQ(number(ZVS_bFujitNRMatrix5x5), 1u);
  EXPECT_EQ(number(ZVS_bFujitNRMatrix2x2), 0u);
}

// Item 130 with 0/0 takes the option away. The page still opens and the preset combo still shows
// "Custom Settings", but the ten controls listed below are all disabled.
TEST_F(FujitsuPage, WithoutTheOptionTheImageProcessingIsOff) {
  open_fujitsu(";130=0/0");
  show(13, [&](HWND d) {
    EXPECT_EQ(selected(d, fj::kPreset), "Custom Settings");
    for (int id : {fj::kPreset, fj::kNormal, fj::kStandard, fj::kAutoSeparation, fj::kEmphasis, fj::kOutline,
                   fj::kVariance, fj::kCurve, fj::kZoom, fj::kNoiseRemoval}) {
      EXPECT_FALSE(enabled(d, id)) << id;
    }
    ui::click(control(d, IDCANCEL));
  }, {.picture = "fujitsu-without-option"});
}

// The session is opened without the entry for item 129 that open_fujitsu() adds, so the scanner
// keeps the third generation and the page fills the combo with another list.
TEST_F(FujitsuPage, TheThirdGenerationOffersItsOwnPresets) {
  open({.slot = scanner("Fujitsu", "M3096G")});
  show(13, [&](HWND d) {
    const std::vector<std::string> presets = ui::items(control(d, fj::kPreset));
    // The size is asserted first, because the next line reads the entry at index 6 and would go
    // past the end of a shorter list.
    ASSERT_EQ(presets.size(), 7u);
    EXPECT_EQ(presets[6], "6 - Default settings");
    ui::click(control(d, IDCANCEL));
  });
}

}  // namespace
}  // namespace zvdlgtest
