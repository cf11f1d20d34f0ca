// The module's properties and test dialogs, shown through the module's
// dialog message as a host shows them, on small TIFF forms written here with
// libtiff and chosen through the file dialog.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "dialog_ids.h"
#include "instance.h"
#include "test_files.h"
#include "win/testing.h"
#include "win/ui/automation.h"
#include "win/ui/picture.h"
#include "zdhelpers.h"
#include "zpm310.h"

namespace {

namespace ui = zwin::automation;
namespace c = frm::ids;

// Drives the module's properties and test dialogs as a host would and checks both the controls and
// the settings left behind. For each test the fixture writes a filter configuration and small
// forms, loads the module and switches the front side on. A test then adds forms directly with
// add_forms or prepares the file dialog with choose, and show runs a script inside the open
// dialog. Message boxes are collected in boxes_ instead of being shown. The file dialog, script
// and message box hooks are global, so TearDown resets them before the fixture goes away.
DWORD_PTR ptr(const void* p) { return reinterpret_cast<DWORD_PTR>(p); }

// Pictures of the dialogs go to <build>/pictures/forms.
void save_picture(HWND dialog, const std::string& name) {
  // Steps up from the output directory, which has to lie directly in the build folder for the
  // pictures to land there.
  const std::filesystem::path folder = std::filesystem::path(ztest::output_dir()).parent_path() / "pictures/forms";
  std::filesystem::create_directories(folder);
  zwin::ui::save_window_png(dialog, (folder / (name + ".png")).string());
}

// Pixels from the top left corner, with the far edges excluded: {20, 20, 280, 30} covers columns
// 20 to 299 and rows 20 to 49.
struct Box {
  int x, y, w, h;
};

// A bitonal TIFF of 320 x 400 pixels a page, each page with its boxes.
void write_tiff(const std::string& path, const std::vector<std::vector<Box>>& pages) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  // A fatal assertion returns from this function alone and needs it to be void.
  ASSERT_NE(tiff, nullptr) << path;
  constexpr int kWidth = 320, kHeight = 400;
  for (const std::vector<Box>& boxes : pages) {
    // Writing a directory resets the fields, so they are set again for each page.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    // With this setting 0 is white, so a cleared row is blank paper and a set bit is ink.
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // The whole page is one strip.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kHeight);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 100.0);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 100.0);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (pages.size() > 1) TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    // 320 pixels at 8 to a byte make 40 bytes a row.
    std::vector<uint8_t> row(kWidth / 8);
    for (int y = 0; y < kHeight; ++y) {
      std::fill(row.begin(), row.end(), 0);
      for (const Box& b : boxes) {
        if (y < b.y || y >= b.y + b.h) continue;
        // The leftmost pixel is the high bit: x = 10 falls in byte 1 with mask 0x80 >> 2 = 0x20.
        // Columns past the right edge are cut off, but a box must not start left of 0.
        for (int x = b.x; x < b.x + b.w && x < kWidth; ++x) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0), 1);
    }
    // Ends the page; the next pass of the loop fills a new one.
    TIFFWriteDirectory(tiff);
  }
  TIFFClose(tiff);
}

// The three layouts place their boxes quite differently, so that the matcher has something to tell
// them apart by.
const std::vector<Box> kInvoice = {{20, 20, 280, 30}, {20, 100, 120, 60}, {180, 100, 120, 200}, {20, 340, 280, 20}};
const std::vector<Box> kLetter = {{40, 30, 100, 20}, {40, 80, 240, 8}, {40, 120, 240, 8}, {40, 160, 240, 8},
                                  {40, 200, 240, 8}};
const std::vector<Box> kOrder = {{10, 10, 300, 80}, {10, 150, 60, 230}, {100, 150, 200, 40}};

class FormDialogs : public testing::Test {
 protected:
  void SetUp() override {
    // Names the TIFF filters by file and points the filter path at the build's output, so that the
    // module finds the ones built with it.
    ztest::write_file(ztest::native("C:\\WINDOWS\\Zivra200.ini"),
                      "[Defaults]\r\nFilterPath=" + ztest::output_dir() +
                          "\r\n\r\n[WIN32 Storage Filters]\r\nStgFlt1=TIFF,ZTIFF32.FLT\r\n"
                          "\r\n[WIN32 Document Filters]\r\nDocFlt1=MTIFF,ZTIFD32.FLT,ZTIFF32.FLT\r\n");
    // Starts with the mark of a little-endian TIFF but holds no image, so the tests can count on
    // it failing.
    ztest::write_file(ztest::native("C:\\FORMS\\broken.tif"), "II*\0 this is no TIFF");
    write_tiff(ztest::native("C:\\FORMS\\invoice.tif"), {kInvoice});
    write_tiff(ztest::native("C:\\FORMS\\letter.tif"), {kLetter});
    // The only form of two pages; the page count and page control tests depend on that.
    write_tiff(ztest::native("C:\\FORMS\\order.tif"), {kOrder, kLetter});
    // Set before the module is created, so that a box raised while it loads is recorded too.
    zwin_test_message_box_policy(&FormDialogs::record_box, this);
    ASSERT_EQ(ZPM_ProcessCreate((ztest::output_dir() + "/formmod.zpm").c_str(), nullptr, &module_), 0);
    // Both sides are off by default.
    ASSERT_EQ(set(frm::kEnable, 1), 0);
  }
  void TearDown() override {
    ui::set_file_dialog_policy(nullptr);
    ui::clear_scripts();
    zwin_test_message_box_policy(nullptr, nullptr);
    // Still 0 when the creation in SetUp failed, and then there is nothing to destroy.
    if (module_ != 0) {
      EXPECT_EQ(ZPM_ProcessDestroy(module_), 0);
    }
  }
  // Static because the hook takes a plain function; self is the fixture handed over in SetUp.
  // Answering IDOK lets the module go on without a user.
  static int record_box(const char* text, const char*, UINT, void* self) {
    static_cast<FormDialogs*>(self)->boxes_.push_back(text);
    return IDOK;
  }

  ZERR set(DWORD id, DWORD value, LONG index = 0) {
    return ZPM_CallProcessProc(module_, ZPM_MSG_SET, id, index, value, 4);
  }
  DWORD value_of(DWORD id, LONG index = 0) {
    // A failed read returns this odd value rather than a plausible 0, so the comparison that
    // follows fails too.
    DWORD v = 0xDEADBEEF;
    EXPECT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_GET, id, index, ptr(&v), 4), 0) << id << "[" << index << "]";
    return v;
  }
  // The files the next file dialogs choose, from the folder C:\FORMS.
  void choose(std::vector<std::string> files) {
    // The list is captured by value because the policy outlives this call. It gives the same
    // answer to each file dialog until it is replaced.
    ui::set_file_dialog_policy([files](const ui::FileDialogRequest&) {
      ui::FileDialogAnswer answer;
      answer.cancel = false;
      answer.folder = "C:\\FORMS";
      answer.files = files;
      return answer;
    });
  }
  // Forms added directly, trained.
  void add_forms(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      const DWORD count = value_of(frm::kFormListCount);
      // The index is a position counted from 1, so count + 1 appends. The file name below goes by
      // slot, counted from 0: with one form present, position 2 and then slot 1.
      ASSERT_EQ(set(frm::kFormListMod, 0, static_cast<LONG>(count + 1)), 0);
      // The setting is a binary block of fixed size, so the path is sent in a zeroed buffer, which
      // also ends the name.
      char block[frm::kNameSize] = {};
      const std::string path = std::string("C:\\FORMS\\") + n;
      std::memcpy(block, path.data(), path.size());
      ASSERT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_SET, frm::kFormFileName, static_cast<LONG>(count), ptr(block),
                                    sizeof block),
                0);
    }
    ZPM_CallProcessProc(module_, ZPM_MSG_COMMAND, frm::kTrainMissing, 0, 0, 0);
  }
  // Shows dialog 1 (properties) or 2 (test) with the script.
  ZERR show(DWORD dialog, std::function<void(HWND)> script, const std::string& picture = "") {
    EXPECT_EQ(set(ZPM_SET_ACTIVE_DIALOG, dialog), 0);
    // Capturing by reference works because the dialog message returns only after the dialog has
    // closed. A script therefore has to end by clicking OK or Cancel. The picture is taken before
    // the script and shows the dialog as it opens.
    ui::on_dialog([&](HWND d) {
      if (!picture.empty()) save_picture(d, picture);
      script(d);
    });
    return ZPM_CallProcessProc(module_, ZPM_MSG_DIALOG, 0, 0, 0, 0);
  }
  static HWND control(HWND dialog, int id) { return ui::find_control(dialog, id); }
  static bool enabled(HWND dialog, int id) { return ui::enabled(control(dialog, id)); }
  // Gives range and position as one string, such as "0..4 at 1", so that a single comparison
  // checks all three.
  static std::string spin_range(HWND dialog, int id) {
    HWND spin = control(dialog, id);
    return std::to_string(SendMessageA(spin, ZDS_GETMIN, 0, 0)) + ".." +
           std::to_string(SendMessageA(spin, ZDS_GETMAX, 0, 0)) + " at " +
           std::to_string(SendMessageA(spin, ZDS_GETPOS, 0, 0));
  }

  ZPMHandle module_ = 0;
  std::vector<std::string> boxes_;
};

TEST_F(FormDialogs, ScaleCompensateAndHorizontalRegistrationExcludeEachOther) {
  ASSERT_EQ(value_of(frm::kCalcHorzRegister), 1u);
  const ZERR result = show(1, [](HWND d) {
    EXPECT_EQ(ui::check(control(d, c::kHorzRegister)), BST_CHECKED);
    ui::click(control(d, c::kScaleCompensate));
    EXPECT_EQ(ui::check(control(d, c::kScaleCompensate)), BST_CHECKED);
    EXPECT_EQ(ui::check(control(d, c::kHorzRegister)), BST_UNCHECKED);
    ui::click(control(d, c::kHorzRegister));
    EXPECT_EQ(ui::check(control(d, c::kScaleCompensate)), BST_UNCHECKED);
    // Switched on once more so that OK stores 1 and 0, the reverse of the defaults for these two
    // settings.
    ui::click(control(d, c::kScaleCompensate));
    ui::click(control(d, c::kHigh));
    ui::click(control(d, IDOK));
  }, "forms-properties");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(value_of(frm::kScaleCompensate), 1u);
  EXPECT_EQ(value_of(frm::kCalcHorzRegister), 0u);
  EXPECT_EQ(value_of(frm::kRecQuality), 4u);
}

TEST_F(FormDialogs, ThreeFilesBecomeThreeFormsAtTheEnd) {
  add_forms({"letter.tif"});
  choose({"invoice.tif", "order.tif", "letter.tif"});
  const ZERR result = show(1, [](HWND d) {
    // The upper end is the number of forms, here 1, and the position is the default of 0
    // candidates.
    EXPECT_EQ(spin_range(d, c::kCandidateSpin), "0..1 at 0");
    ui::click(control(d, c::kAdd));
    EXPECT_EQ(ui::items(control(d, c::kForms)),
              std::vector<std::string>({"1\tC:\\FORMS\\letter.tif", "1\tC:\\FORMS\\invoice.tif",
                                        "1\tC:\\FORMS\\order.tif", "1\tC:\\FORMS\\letter.tif"}));
    // The form added last is selected: index 3 of four.
    EXPECT_EQ(ui::selection(control(d, c::kForms)), 3);
    // The range has grown with the list, and adding forms has raised the candidates from 0 to 1.
    EXPECT_EQ(spin_range(d, c::kCandidateSpin), "0..4 at 1");
    ui::click(control(d, IDCANCEL));
  });
  // The code for a cancelled dialog.
  EXPECT_EQ(result, -52);
  EXPECT_EQ(value_of(frm::kFormListCount), 4u) << "added forms stay after Cancel";
  // Slot 0 holds the form added before the dialog opened, so the check starts at 1.
  for (LONG slot = 1; slot < 4; ++slot) EXPECT_EQ(value_of(frm::kFormPageNumber, slot), 1u) << slot;
  EXPECT_EQ(value_of(frm::kFormPageCount, 2), 2u) << "the order form has two pages";
  EXPECT_TRUE(boxes_.empty());
}

// The list shows the forms added before the failing file at once; the
// failing one is gone and the files after it are not added.
TEST_F(FormDialogs, AFormThatCannotBeTrainedIsTakenOutAndEndsTheAdding) {
  choose({"invoice.tif", "broken.tif", "letter.tif"});
  show(1, [](HWND d) {
    ui::click(control(d, c::kAdd));
    // Checked while the dialog is still open, since the list has to be right without reopening it.
    EXPECT_EQ(ui::items(control(d, c::kForms)), std::vector<std::string>{"1\tC:\\FORMS\\invoice.tif"});
    ui::click(control(d, IDCANCEL));
  });
  EXPECT_EQ(value_of(frm::kFormListCount), 1u);
  // One box for the broken file and none for the letter after it, which is not tried.
  ASSERT_EQ(boxes_.size(), 1u);
}

TEST_F(FormDialogs, WithoutASideOnlyTheCandidatesStay) {
  add_forms({"invoice.tif"});
  show(1, [](HWND d) {
    EXPECT_TRUE(enabled(d, c::kForms));
    // Switches the front side off; the back is off by default, so now neither is on.
    ui::click(control(d, c::kEnableFront));
    EXPECT_EQ(ui::check(control(d, c::kEnableBack)), BST_UNCHECKED);
    for (int id : {c::kHorzRegister, c::kScaleCompensate, c::kForms, c::kLow, c::kNormal, c::kHigh, c::kQualityGroup,
                   c::kOptionsGroup, c::kFormsGroup, c::kAdd, c::kRemove, c::kRemoveAll}) {
      EXPECT_FALSE(enabled(d, id)) << id;
    }
    for (int id : {c::kCandidateSpin, c::kCandidateEdit, c::kCandidateLabel}) EXPECT_TRUE(enabled(d, id)) << id;
    // One side is enough to bring the controls back, and it need not be the front.
    ui::click(control(d, c::kEnableBack));
    EXPECT_TRUE(enabled(d, c::kAdd));
    ui::click(control(d, IDOK));
  });
  EXPECT_EQ(value_of(frm::kEnable), 0u);
  EXPECT_EQ(value_of(frm::kEnableBack), 1u);
}

TEST_F(FormDialogs, ThePageControlsFollowTheSelectedForm) {
  add_forms({"invoice.tif", "order.tif"});
  ASSERT_EQ(set(frm::kFormPageNumber, 5, 0), 0);  // beyond the invoice's one page
  show(1, [](HWND d) {
    EXPECT_EQ(ui::items(control(d, c::kForms))[0], "1\tC:\\FORMS\\invoice.tif");
    // A form of one page leaves nothing to choose, so its page controls are off.
    for (int id : {c::kPageSpin, c::kPageEdit, c::kPageLabel}) EXPECT_FALSE(enabled(d, id)) << id;
    ui::select_index(control(d, c::kForms), 1);
    EXPECT_TRUE(enabled(d, c::kPageSpin));
    // The upper end is the page count stored when the form was trained.
    EXPECT_EQ(spin_range(d, c::kPageSpin), "1..2 at 1");
    ui::type(control(d, c::kPageEdit), "2");
    // The typed page is taken over when the edit field loses the focus.
    ui::tab_away(control(d, c::kPageEdit));
    EXPECT_EQ(ui::items(control(d, c::kForms))[1], "2\tC:\\FORMS\\order.tif");
    ui::click(control(d, IDCANCEL));
  });
  // The 5 set above has become 1, although the dialog was cancelled.
  EXPECT_EQ(value_of(frm::kFormPageNumber, 0), 1u);
  EXPECT_EQ(value_of(frm::kFormPageNumber, 1), 2u) << "a page changes at once";
}

TEST_F(FormDialogs, RemovingTheLastFormEmptiesTheCandidates) {
  add_forms({"invoice.tif", "letter.tif"});
  ASSERT_EQ(set(frm::kNumReturnCandidates, 2), 0);
  show(1, [](HWND d) {
    EXPECT_EQ(spin_range(d, c::kCandidateSpin), "0..2 at 2");
    ui::select_index(control(d, c::kForms), 1);
    ui::click(control(d, c::kRemove));
    EXPECT_EQ(ui::items(control(d, c::kForms)), std::vector<std::string>{"1\tC:\\FORMS\\invoice.tif"});
    // Both the upper end and the chosen number drop from 2 to 1 with the form.
    EXPECT_EQ(spin_range(d, c::kCandidateSpin), "0..1 at 1");
    // Clicked without selecting again, so the remaining form must have become the selected one.
    ui::click(control(d, c::kRemove));
    EXPECT_TRUE(ui::items(control(d, c::kForms)).empty());
    // With no forms left the range collapses to 0 and the candidate controls go off, as do both
    // remove buttons.
    EXPECT_EQ(spin_range(d, c::kCandidateSpin), "0..0 at 0");
    for (int id : {c::kCandidateSpin, c::kCandidateEdit, c::kCandidateLabel, c::kRemove, c::kRemoveAll}) {
      EXPECT_FALSE(enabled(d, id)) << id;
    }
    ui::click(control(d, IDCANCEL));
  });
  EXPECT_EQ(value_of(frm::kFormListCount), 0u);
}

TEST_F(FormDialogs, RemoveAllEmptiesTheList) {
  add_forms({"invoice.tif", "letter.tif"});
  show(1, [](HWND d) {
    ui::click(control(d, c::kRemoveAll));
    EXPECT_TRUE(ui::items(control(d, c::kForms)).empty());
    EXPECT_EQ(spin_range(d, c::kCandidateSpin), "0..0 at 0");
    // Closed with OK here, where the test above cancels; the list ends up empty either way.
    ui::click(control(d, IDOK));
  });
  EXPECT_EQ(value_of(frm::kFormListCount), 0u);
}

TEST_F(FormDialogs, TheTestDialogListsWhatAPageIsRecognisedAs) {
  add_forms({"invoice.tif", "letter.tif"});
  ASSERT_EQ(set(frm::kEnableBack, 1), 0);
  // The default is 0, so the test asks for as many candidates as there are forms.
  ASSERT_EQ(set(frm::kNumReturnCandidates, 2), 0);
  choose({"letter.tif"});
  const ZERR result = show(2, [](HWND d) {
    // Nothing has been recognised yet, so the dialog opens with the default time.
    EXPECT_EQ(ui::text(control(d, c::kTime)), "0 (ms)");
    ui::click(control(d, c::kRecognize));
    const std::vector<std::string> lines = ui::items(control(d, c::kResults));
    ASSERT_FALSE(lines.empty());
    // The letter has to rank first. Its confidence and shifts are matched only by form, as digits
    // with an optional minus for the registration, so that tuning the matcher does not break the
    // test.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(C:\\FORMS\\letter\.tif \(\d+\) H\(-?\d+\[-?\d+\]\) V\(-?\d+\[-?\d+\]\))")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(ui::text(control(d, c::kTime)), std::regex(R"(\d+ \(ms\))")));
    ui::click(control(d, IDOK));
  }, "forms-test");
  EXPECT_EQ(result, 0);
  // The dialog closes the page it recognised and clears the setting, so no descriptor is left for
  // the host.
  EXPECT_EQ(value_of(ZPM_SET_IMAGE), 0u);
  EXPECT_EQ(boxes_, std::vector<std::string>{});
}

TEST_F(FormDialogs, TheTestDialogTellsWhenAFileCannotBeRecognised) {
  add_forms({"invoice.tif"});
  // The file fails while its first page is being read, before anything is put into hID, which is
  // why the last check expects 0.
  choose({"broken.tif"});
  show(2, [](HWND d) {
    ui::click(control(d, c::kRecognize));
    ui::click(control(d, IDCANCEL));
  });
  ASSERT_EQ(boxes_.size(), 1u);
  // The number is the status, and the pattern requires it to be negative, as an error code is.
  EXPECT_TRUE(std::regex_match(boxes_[0], std::regex(R"(Can't add form \(-\d+\))"))) << boxes_[0];
  EXPECT_EQ(value_of(ZPM_SET_IMAGE), 0u);
}

}  // namespace
