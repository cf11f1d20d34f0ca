// Storage Properties (dialog 11) on a storage session of the sample's main
// INI file: its TIFF filters and the standard ones, among them two that keep
// images in memory; Display Properties (dialog 9) on a display handle.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "resources/resources_sources.h"
#include "zrq/display.h"
#include "zrq/settings.h"
#include "zrq/storage.h"

namespace zvdlgtest {
namespace {

namespace t = zvdlg::storage;
namespace v = zvdlg::display;

// The status of the read is dropped and the value starts at 0, so a read that fails without
// writing gives 0. A failure therefore shows up only as a wrong number in the caller's
// expectation.
DWORD setting(HANDLE h, DWORD id) {
  DWORD value = 0;
  ZVGetSetting(h, id, &value, sizeof value);
  return value;
}

// The label belongs to whichever filter is active, so the function switches to the asked filter,
// reads, and switches back to the one it found. Without the last step the loop in SetUp would
// leave filter 4 active for the test that follows.
std::string label_of(HANDLE storage, DWORD filter) {
  const DWORD kept = setting(storage, STG_SET_uActiveFilter);
  ZVSetSetting(storage, STG_SET_uActiveFilter, filter, 4);
  char label[80] = "";
  // The read is given 12 bytes of an 80-byte buffer that starts zero-filled, so the text stays
  // terminated even when all 12 are used.
  ZVGetSetting(storage, STG_SET_szLabel, label, 12);
  ZVSetSetting(storage, STG_SET_uActiveFilter, kept, 4);
  return label;
}

class StorageDialog : public DialogTest {
 protected:
  // The simulated root has to be written before the session is opened. A failed assertion here
  // skips the test body, but TearDown still runs, which is why it checks the handle for 0.
  void SetUp() override {
    zdtest::write_simulated_root(zdtest::output_dir(), zdtest::sample_dir(), {}, false);
    ASSERT_EQ(ZVStorageOpen(&storage_), ZERR_OK);
    const DWORD count = setting(storage_, STG_SET_uActiveFilterMax);
    for (DWORD filter = 0; filter < count; ++filter) labels_.push_back(label_of(storage_, filter));
    // This order fixes the filter numbers the tests use: 0 MTIFF, 1 TIFF, 2 MEM, 3 BMP, 4 EMS. A
    // sample with another order stops here and not in a less obvious expectation later.
    ASSERT_EQ(labels_, std::vector<std::string>({"MTIFF", "TIFF", "MEM", "BMP", "EMS"}));
  }
  void TearDown() override {
    if (storage_ != 0) ZVStorageClose(storage_);
    DialogTest::TearDown();
  }
  HWND control(HWND dialog, int id) { return ui::find_control(dialog, id); }
  std::vector<LONG> item_data(HWND combo) {
    std::vector<LONG> data;
    // CB_ERR is -1, so a failed count skips the loop and gives an empty vector.
    const auto count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) data.push_back(static_cast<LONG>(SendMessageA(combo, CB_GETITEMDATA, i, 0)));
    return data;
  }

  ZVStorageHandle storage_ = 0;
  std::vector<std::string> labels_;
};

TEST_F(StorageDialog, ListsTheDiskFiltersWithTheirOwnIndexes) {
  ASSERT_EQ(ZVSetSetting(storage_, STG_SET_uActiveFilter, 3, 4), ZERR_OK);
  const Presentation p = zdtest::present(storage_, 11, [&](HWND dlg) {
    HWND types = control(dlg, t::kFileType);
    EXPECT_EQ(ui::items(types), std::vector<std::string>({"MTIFF", "TIFF", "BMP"}));
    // The item data is the filter's index in the session, not its place in the list. BMP is the
    // third item but carries 3, because the in-memory filter 2 is left out; code that used the
    // list position would activate MEM.
    EXPECT_EQ(item_data(types), std::vector<LONG>({0, 1, 3}));
    EXPECT_EQ(ui::text(types), "BMP");
    EXPECT_EQ(setting(storage_, STG_SET_uActiveFilter), 3u);
    ui::click(control(dlg, IDCANCEL));
  }, {.caption = "Save Pages", .picture = "storage-properties"});
  EXPECT_EQ(p.caption, "Save Pages");
  EXPECT_EQ(p.result, zvdlg::kCancelled);
}

// Each file type offers its filter's compressions; the filter becomes
// active at once and stays so after Cancel.
TEST_F(StorageDialog, AFileTypeBringsItsCompressionsAndStaysAfterCancel) {
  // Starting on TIFF makes the first list read in the dialog TIFF's own.
  ASSERT_EQ(ZVSetSetting(storage_, STG_SET_uActiveFilter, 1, 4), ZERR_OK);
  std::vector<std::string> tiff, bmp;
  const Presentation p = zdtest::present(storage_, 11, [&](HWND dlg) {
    tiff = ui::items(control(dlg, t::kCompression));
    // An ASSERT inside the lambda returns from the lambda only, so the checks after the
    // presentation are not skipped by it.
    ASSERT_TRUE(ui::select(control(dlg, t::kFileType), "BMP"));
    EXPECT_EQ(setting(storage_, STG_SET_uActiveFilter), 3u);
    bmp = ui::items(control(dlg, t::kCompression));
    ui::click(control(dlg, IDCANCEL));
  });
  EXPECT_EQ(p.result, zvdlg::kCancelled);
  EXPECT_EQ(setting(storage_, STG_SET_uActiveFilter), 3u);
  EXPECT_NE(tiff, bmp);
  // Group 4 must be offered for TIFF and missing for BMP, which is stricter than the two lists
  // merely being different.
  EXPECT_NE(std::find(tiff.begin(), tiff.end(), "CCITT Group 4"), tiff.end());
  EXPECT_EQ(std::find(bmp.begin(), bmp.end(), "CCITT Group 4"), bmp.end());
}

TEST_F(StorageDialog, OkWritesTheFileTypeAndCompression) {
  struct Case {
    const char* type;
    const char* compression;
    DWORD filter;
    DWORD value;
  };
  // The two TIFF rows share filter 1 and differ only in the value, 0x2 against 0x10, so the
  // compression itself has to be written. The TIFF and BMP rows with 0x10 differ only in the
  // filter.
  const Case cases[] = {{"TIFF", "CCITT Group 3/2D", 1, 0x2}, {"TIFF", "Uncompressed", 1, 0x10}, {"BMP", "Uncompressed", 3, 0x10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.compression);
    // Filter 0 is the expected result of no case, so a filter left over from the previous case
    // cannot satisfy the check below.
    ASSERT_EQ(ZVSetSetting(storage_, STG_SET_uActiveFilter, 0, 4), ZERR_OK);
    const Presentation p = zdtest::present(storage_, 11, [&](HWND dlg) {
      ASSERT_TRUE(ui::select(control(dlg, t::kFileType), c.type));
      HWND compression = control(dlg, t::kCompression);
      // A filter with a single compression shows it in a disabled combo.
      if (ui::enabled(compression)) {
        ASSERT_TRUE(ui::select(compression, c.compression));
      }
      EXPECT_EQ(ui::text(compression), c.compression);
      ui::click(control(dlg, IDOK));
    });
    EXPECT_EQ(p.result, ZERR_OK);
    EXPECT_EQ(setting(storage_, STG_SET_uActiveFilter), c.filter);
    // The compression is read after the active filter has been checked, while the filter chosen in
    // the dialog is the active one.
    EXPECT_EQ(setting(storage_, STG_SET_dwfCompression), c.value);
  }
}

// ---- Display Properties -----------------------------------------------------

class DisplayDialog : public DialogTest {
 protected:
  void SetUp() override { ASSERT_EQ(ZVDisplayOpen(&display_), ZERR_OK); }
  void TearDown() override {
    if (display_ != 0) ZVDisplayClose(display_);
    DialogTest::TearDown();
  }
  HWND control(HWND dialog, int id) { return ui::find_control(dialog, id); }
  bool enabled(HWND dialog, int id) { return ui::enabled(control(dialog, id)); }
  // Fatal assertions need a function that returns void. A failure here is recorded but leaves only
  // this helper, and the calling test goes on.
  void set(DWORD id, DWORD value) { ASSERT_EQ(ZVSetSetting(display_, id, value, 4), ZERR_OK); }
  // The order must match the scale member of the cases in OkWritesTheChosenScaling, since the
  // vectors are compared element by element.
  std::vector<DWORD> scale() {
    return {setting(display_, ZVD_nHorzScaleN), setting(display_, ZVD_nHorzScaleM), setting(display_, ZVD_nVertScaleN),
            setting(display_, ZVD_nVertScaleM), setting(display_, ZVD_bFitWidth), setting(display_, ZVD_bFitHeight)};
  }

  HANDLE display_ = 0;
};

// Custom and Fit To are left out because they choose the mode: the first unlocks these buttons,
// the second locks them.
constexpr int kFixedRatios[] = {v::kEighth, v::kSixth, v::kQuarter, v::kThird, v::kHalf, v::kActual, v::kDouble,
                                v::kQuadruple};

TEST_F(DisplayDialog, AStoredRatioOpensAsCustomAndFitToLocksTheFixedRatios) {
  set(ZVD_nHorzScaleN, 2);
  set(ZVD_nHorzScaleM, 1);
  const Presentation p = zdtest::present(display_, 9, [&](HWND dlg) {
    // The stored 2 to 1 is the very ratio that the 50 % button writes, yet the dialog opens on
    // Custom with the pair in its edits and Half unchecked. N is shown as the source and M as the
    // destination.
    EXPECT_EQ(ui::check(control(dlg, v::kCustom)), BST_CHECKED);
    EXPECT_EQ(ui::text(control(dlg, v::kSourceEdit)), "2");
    EXPECT_EQ(ui::text(control(dlg, v::kDestinationEdit)), "1");
    EXPECT_EQ(ui::check(control(dlg, v::kHalf)), BST_UNCHECKED);
    EXPECT_FALSE(enabled(dlg, v::kFitWidth));
    ui::click(control(dlg, v::kFitTo));
    for (int id : kFixedRatios) EXPECT_FALSE(enabled(dlg, id)) << id;
    for (int id : {v::kSourceEdit, v::kDestinationSpin, v::kSourceLabel}) EXPECT_FALSE(enabled(dlg, id)) << id;
    EXPECT_TRUE(enabled(dlg, v::kFitWidth));
    EXPECT_TRUE(enabled(dlg, v::kFitHeight));
    // Going back to Custom has to undo the locking in both directions: ratios and edits on, the
    // fit buttons off.
    ui::click(control(dlg, v::kCustom));
    for (int id : kFixedRatios) EXPECT_TRUE(enabled(dlg, id)) << id;
    EXPECT_TRUE(enabled(dlg, v::kSourceEdit));
    EXPECT_FALSE(enabled(dlg, v::kFitWidth));
    ui::click(control(dlg, IDCANCEL));
  }, {.picture = "display-properties"});
  EXPECT_EQ(p.caption, "Display Properties");
  EXPECT_EQ(p.result, zvdlg::kCancelled);
}

TEST_F(DisplayDialog, OkWritesTheChosenScaling) {
  struct Case {
    const char* name;
    std::function<void(HWND)> choose;
    std::vector<DWORD> scale;  // horizontal N, M, vertical N, M, fit width, fit height
  };
  const Case cases[] = {
      {"50 %",
       [&](HWND dlg) {
         // The dialog opens in Fit To, where the fixed ratios are disabled, so Custom must be
         // clicked before a ratio can be.
         ui::click(control(dlg, v::kCustom));
         ui::click(control(dlg, v::kHalf));
       },
       {2, 1, 2, 1, 0, 0}},
      {"400%",
       [&](HWND dlg) {
         ui::click(control(dlg, v::kCustom));
         ui::click(control(dlg, v::kQuadruple));
       },
       {1, 4, 1, 4, 0, 0}},
      {"fit to width",
       [&](HWND dlg) {
         // No ratio is chosen here, so the horizontal 3 to 2 is kept and also replaces the
         // vertical 1 to 1.
         ui::click(control(dlg, v::kFitTo));
         ui::click(control(dlg, v::kFitWidth));
       },
       {3, 2, 3, 2, 1, 0}},
      {"custom",
       [&](HWND dlg) {
         ui::click(control(dlg, v::kCustom));
         ui::type(control(dlg, v::kSourceEdit), "5");
         ui::type(control(dlg, v::kDestinationEdit), "7");
       },
       {5, 7, 5, 7, 0, 0}},
  };
  // The start values give the two directions different ratios, 3 to 2 and 1 to 1, while each
  // expected result has equal pairs. The vertical pair must therefore be rewritten in each case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set(ZVD_nHorzScaleN, 3);
    set(ZVD_nHorzScaleM, 2);
    set(ZVD_nVertScaleN, 1);
    set(ZVD_nVertScaleM, 1);
    set(ZVD_bFitHeight, 1);
    const Presentation p = zdtest::present(display_, 9, [&](HWND dlg) {
      // The stored fit to height is what makes the dialog open in this mode.
      EXPECT_EQ(ui::check(control(dlg, v::kFitTo)), BST_CHECKED);
      c.choose(dlg);
      ui::click(control(dlg, IDOK));
    });
    EXPECT_EQ(p.result, ZERR_OK);
    EXPECT_EQ(scale(), c.scale);
  }
}

TEST_F(DisplayDialog, OkWritesTheRotationAndAttributes) {
  set(ZVD_uRotation, 1);
  set(ZVD_bScaleToGray, 0);
  set(ZVD_bHorzEmphasis, 1);
  const Presentation p = zdtest::present(display_, 9, [&](HWND dlg) {
    EXPECT_EQ(ui::check(control(dlg, v::kRotate0)), BST_CHECKED);
    EXPECT_EQ(ui::check(control(dlg, v::kHorzEmphasis)), BST_CHECKED);
    ui::click(control(dlg, v::kRotate270));
    // The two boxes start opposite, gray off and emphasis on, so one click on each covers both
    // setting and clearing.
    ui::click(control(dlg, v::kScaleToGray));
    ui::click(control(dlg, v::kHorzEmphasis));
    ui::click(control(dlg, IDOK));
  });
  EXPECT_EQ(p.result, ZERR_OK);
  // The setting holds codes and not degrees: 1 opened as Rotate 0, and Rotate 270 is written as 8.
  EXPECT_EQ(setting(display_, ZVD_uRotation), 8u);
  EXPECT_EQ(setting(display_, ZVD_bScaleToGray), 1u);
  EXPECT_EQ(setting(display_, ZVD_bHorzEmphasis), 0u);
}

TEST_F(DisplayDialog, CancelWritesNothing) {
  set(ZVD_nHorzScaleN, 3);
  // The snapshot is taken after the 3 is stored, so it holds the state the dialog opens with.
  const std::vector<DWORD> before = scale();
  zdtest::present(display_, 9, [&](HWND dlg) {
    ui::click(control(dlg, v::kCustom));
    ui::click(control(dlg, v::kHalf));
    ui::click(control(dlg, v::kRotate90));
    ui::click(control(dlg, IDCANCEL));
  });
  EXPECT_EQ(scale(), before);
  // The test does not set the rotation beforehand, so it only checks that 2, the code for the
  // clicked Rotate 90, was not stored.
  EXPECT_NE(setting(display_, ZVD_uRotation), 2u);
}

}  // namespace
}  // namespace zvdlgtest
