// bordermod.zpm through the process-module protocol, loaded by name as a
// scheduler loads it: settings by id, command 1 with and without an
// attribute store, and hostile pages.

#include <cstring>

#include "border_pages.h"
#include "ipl/rotate.h"
#include "test_files.h"
#include "win/module.h"
#include "zas.h"
#include "zpm310.h"

namespace {

using namespace bordertest;

DWORD_PTR ptr(const void* p) { return reinterpret_cast<DWORD_PTR>(p); }

// Each test gets a fresh module instance; the helpers send it messages through module_, and
// derived fixtures add their own cleanup through release().
class BorderModule : public testing::Test {
 protected:
  void SetUp() override {
    // The in-memory filter is loaded from [Defaults] FilterPath.
    ztest::write_file(ztest::native("C:\\WINDOWS\\Zivra200.ini"), "[Defaults]\r\nFilterPath=" + ztest::output_dir() + "\r\n");
    LONG count = 0;
    // The ini file is written before the library is opened or the module created, so the filter's
    // path is in place whenever it is looked up.
    ASSERT_EQ(IPLOpen(&count, nullptr), 0);
    ASSERT_EQ(ZPM_ProcessCreate((ztest::output_dir() + "/bordermod.zpm").c_str(), nullptr, &module_), 0);
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when there may be no instance to destroy.
    if (module_ != 0) {
      EXPECT_EQ(ZPM_ProcessDestroy(module_), 0);
    }
    release();
    IPLClose(nullptr, nullptr);  // after the last descriptor of its in-memory filter
  }
  // Called between the module's end and IPLClose, so that a derived fixture can drop whatever
  // still holds images while the library is open.
  virtual void release() {}

  // The fifth argument carries an address when getting a setting, but the value itself in set().
  ZERR get(DWORD id, DWORD* value) { return ZPM_CallProcessProc(module_, ZPM_MSG_GET, id, 0, ptr(value), 4); }
  DWORD value_of(DWORD id) {
    // A start value other than 0 keeps a call that writes nothing from passing as a setting of 0.
    DWORD v = 0xDEADBEEF;
    EXPECT_EQ(get(id, &v), 0) << std::hex << id;
    return v;
  }
  ZERR set(DWORD id, DWORD value) { return ZPM_CallProcessProc(module_, ZPM_MSG_SET, id, 0, value, 4); }
  ZERR run() { return ZPM_CallProcessProc(module_, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0); }

  // Runs command 1 on a page drawn as rows; the page afterwards.
  ZERR run_on(const Rows& rows, Rows* after) {
    ImageDesc desc = descriptor_of(rows);
    EXPECT_EQ(set(ZPM_SET_IMAGE, desc), 0);
    const ZERR status = run();
    // The image is read back rather than taken from desc, because a run may leave another
    // descriptor, or 0, in the setting.
    const DWORD out = value_of(ZPM_SET_IMAGE);
    if (after != nullptr && out != 0) *after = rows_of_descriptor(out);
    // The descriptor ends here, so callers get only the rows; when it is 0, after keeps its old
    // contents.
    if (out != 0) DeleteImageDesc(out);
    return status;
  }

  ZPMHandle module_ = 0;
};

// A page framed on all sides, and one whose left border slants (which
// fails the full-frame test), 40 x 30.
Rows framed() {
  Rows rows(30, std::string(40, '.'));
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      if (y < 4 || y >= 26 || x < 5 || x >= 35) rows[y][x] = '#';
    }
  }
  for (int y = 10; y < 13; ++y) rows[y].replace(12, 6, "##.###");
  return rows;
}
Rows slanted() {
  Rows rows = framed();
  for (int y = 4; y < 26; ++y) rows[y].replace(0, 12, std::string(1 + (y * 4) % 11, '#') + std::string(11 - (y * 4) % 11, '.'));
  return rows;
}

TEST_F(BorderModule, SettingsByTheirIds) {
  char text[80] = {};
  ASSERT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_GET, ZPM_SET_DESCRIPTION, 0, ptr(text), sizeof text), 0);
  EXPECT_STREQ(text, "Border Removal Zivra Process Module DLL");
  EXPECT_EQ(value_of(ZPM_SET_MAX_SETTINGS), 15u);
  EXPECT_EQ(value_of(ZPM_SET_PRIVATE_SET_BASE), 0x5555u);
  EXPECT_EQ(value_of(ZPM_SET_VERSION), 0x3001Eu);
  EXPECT_EQ(value_of(ZPM_SET_TYPE), 2u);
  // Ids 1 to 5 are 0x5556 to 0x555A.
  const DWORD values[] = {1, 7, 1, 1, 21};
  for (DWORD id = 1; id <= 5; ++id) ASSERT_EQ(set(id, values[id - 1]), 0) << id;
  // Written by short id, each setting must read back the same through the base plus the id and
  // through the short id.
  for (DWORD id = 1; id <= 5; ++id) EXPECT_EQ(value_of(0x5555 + id), values[id - 1]) << id;
  for (DWORD id = 1; id <= 5; ++id) EXPECT_EQ(value_of(id), values[id - 1]) << id;
  DWORD v = 0;
  // Id 0 would land on the base itself, so both getting and setting it are refused.
  EXPECT_EQ(get(0, &v), ZERR_BAD_ID) << "0x5555 is no setting";
  EXPECT_EQ(set(0, 1), ZERR_BAD_ID);
  EXPECT_EQ(set(2, 11), ZERR_BAD_VALUE) << "the gap's range";
  EXPECT_EQ(set(5, 22), ZERR_BAD_VALUE) << "the quality's range";
  // The defaults command must undo the values set above: the gap returns from 7 to 3 and setting 1
  // from 1 to 0.
  EXPECT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_COMMAND, ZPM_CMD_DEFAULTS, 0, 0, 0), 0);
  EXPECT_EQ(value_of(2), 3u);
  EXPECT_EQ(value_of(1), 0u);
}

TEST_F(BorderModule, TheInstanceIsChecked) {
  // The block is 800 bytes, more than the 472 of an instance, so a check that reads its fields
  // stays inside it.
  char other[sizeof(DWORD) * 200] = {};
  std::memcpy(other, ".bdr", 4);
  EXPECT_EQ(ZPM_DefProcessProc(other, ZPM_MSG_GET, 0, 0, 0, 0), ZERR_BAD_HANDLE) << "the frame knows it not";
  DWORD size = 0;
  using Proc = ZERR(WINAPI*)(void*, DWORD, DWORD, LONG, DWORD_PTR, DWORD);
  HMODULE library = LoadLibraryA((ztest::output_dir() + "/bordermod.zpm").c_str());
  ASSERT_NE(library, 0u);
  const auto proc = reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(library, "ZPM_ProcessProc")));
  ASSERT_NE(proc, nullptr);
  // The size request is answered without an instance; the other two requests show that it still
  // needs a result address and room for 4 bytes.
  EXPECT_EQ(proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, ptr(&size), 4), 0);
  EXPECT_EQ(size, 4u * 8 + 80 + 80 + 256 + 4 * 6) << "the fields in order";
  EXPECT_EQ(proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, 0, 4), ZERR_NULL);
  EXPECT_EQ(proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, ptr(&size), 2), ZERR_PARAM_SIZE);
  // The right tag at the start of a block is not enough: the module must also know the instance as
  // live.
  EXPECT_EQ(proc(other, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0), ZERR_BAD_HANDLE) << "tagged, not live";
  FreeLibrary(library);
}

TEST_F(BorderModule, ANewInstanceLeavesThePageAlone) {
  Rows after;
  // Setting 1 is left at its default of 0, so the command succeeds without touching the page.
  ASSERT_EQ(run_on(framed(), &after), 0);
  EXPECT_EQ(after, framed());
}

TEST_F(BorderModule, EveryQualityCleansAFramedPage) {
  ASSERT_EQ(set(1, 1), 0);
  Rows text(30, std::string(40, '.'));
  for (int y = 10; y < 13; ++y) text[y].replace(12, 6, "##.###");
  for (DWORD quality : {0u, 1u, 2u, 21u}) {
    SCOPED_TRACE(quality);
    ASSERT_EQ(set(5, quality), 0);
    Rows after;
    ASSERT_EQ(run_on(framed(), &after), 0);
    // The erosion alone eats only from the sides: the bands stay, cut
    // along a slope where a line order met them.
    const size_t from = quality <= 1 ? 4 : 0, to = quality <= 1 ? 26 : 30;
    ASSERT_EQ(after.size(), 30u);
    for (size_t y = from; y < to; ++y) EXPECT_EQ(after[y], text[y]) << y;
  }
}

TEST_F(BorderModule, QualitiesThreeToTwentyAreTwo) {
  ASSERT_EQ(set(1, 1), 0);
  // The two pages take different sides of the full-frame test, so the qualities must agree
  // whichever way it turns out.
  for (const Rows& page : {framed(), slanted()}) {
    ASSERT_EQ(set(5, 2), 0);
    Rows two;
    ASSERT_EQ(run_on(page, &two), 0);
    // Without this, a module that did nothing would pass the comparisons below.
    EXPECT_NE(two, page);
    for (DWORD quality = 3; quality <= 20; ++quality) {
      ASSERT_EQ(set(5, quality), 0);
      Rows after;
      ASSERT_EQ(run_on(page, &after), 0);
      EXPECT_EQ(after, two) << quality;
    }
  }
}

TEST_F(BorderModule, CropCutsThePageToTheFrame) {
  ASSERT_EQ(set(1, 1), 0);
  ASSERT_EQ(set(3, 1), 0);
  ASSERT_EQ(set(5, 21), 0);
  ImageDesc desc = descriptor_of(framed());
  ASSERT_EQ(set(ZPM_SET_IMAGE, desc), 0);
  ASSERT_EQ(run(), 0);
  const DWORD out = value_of(ZPM_SET_IMAGE);
  ASSERT_NE(out, 0u);
  ZERR status = 0;
  // The frame takes 5 columns from each side and 4 lines from top and bottom: 40 - 10 is 30 and 30
  // - 8 is 22.
  EXPECT_EQ(GetImageAttr(out, IMGATTR_WIDTH, &status), 30u);
  EXPECT_EQ(GetImageAttr(out, IMGATTR_HEIGHT, &status), 22u);
  const Rows after = rows_of_descriptor(out);
  ASSERT_EQ(after.size(), 22u);
  EXPECT_EQ(after[6], std::string(7, '.') + "##.###" + std::string(17, '.'));
  EXPECT_EQ(after[0], std::string(30, '.'));
  DeleteImageDesc(out);
}

// An 8-bit page of 8 x 2 pixels, and its second line.
constexpr uint8_t kGray[16] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150};
HIPLIMAGE gray_image() {
  HIPLIMAGE image = 0;
  EXPECT_EQ(IPLImageOpen(&image), 0);
  // The cast gives all the pairs one type, which the braced list needs in order to be deduced.
  // Size, depth and format are set before the pixels are stored.
  for (auto [id, v] : {std::pair{IPLI_nWidth, 8u}, std::pair{IPLI_nHeight, 2u}, std::pair{IPLI_uBitsPerSample, 8u},
                       std::pair{IPLI_dwCmpFmt, DWORD{ZGCOMPRAW}}}) {
    EXPECT_EQ(IPLImageSet(image, id, 0, v, 4), 0);
  }
  EXPECT_EQ(IPLImageDataStore(image, kGray, 8, 2, IPL_STORE_LAST), 0);
  return image;
}

TEST_F(BorderModule, AnEightBitPageSucceedsUntouched) {
  ASSERT_EQ(set(1, 1), 0);
  const HIPLIMAGE image = gray_image();
  const ImageDesc desc = descriptor_of(image);
  ASSERT_EQ(set(ZPM_SET_IMAGE, desc), 0);
  EXPECT_EQ(run(), 0);
  // The same descriptor, the same image handle behind it and the same bytes in its second line
  // together show that nothing was replaced or rewritten.
  EXPECT_EQ(value_of(ZPM_SET_IMAGE), desc);
  ZERR status = 0;
  EXPECT_EQ(static_cast<HIPLIMAGE>(GetImageAttr(desc, IMGATTR_MEMIMAGE, &status)), image);
  uint8_t* line = nullptr;
  ASSERT_EQ(IPLImageGet(image, IPLI_LineAddress, 1, &line, sizeof line), 0);
  EXPECT_EQ(std::memcmp(line, kGray + 8, 8), 0);
  DeleteImageDesc(desc);
}

// A store whose current image store holds the page.
class BorderStore : public BorderModule {
 protected:
  void SetUp() override {
    BorderModule::SetUp();
    ASSERT_EQ(ZAS_Create(&root_), 0);
    ZASStore ui = 0;
    ASSERT_EQ(ZAS_Create(&ui), 0);
    ASSERT_EQ(ZAS_SetSettingAttrStoreChild(root_, "ui.bag", "Attribute.Value", ui), 0);
    // Only root_ is kept by the fixture; its own reference to the child is dropped once the child
    // is set in the root.
    ASSERT_EQ(ZAS_Release(ui), 0);
    ASSERT_EQ(ZAS_UtilReInitImageTree(root_), 0);
  }
  void release() override {
    // Releases until the call no longer returns 0, so references that a test left behind go as
    // well.
    while (root_ != 0 && ZAS_Release(root_) == 0) {
    }
  }
  // Hands the frame a reference of its own.
  void hand_over() {
    ASSERT_EQ(ZAS_AddRef(root_), 0);
    ASSERT_EQ(set(ZPM_SET_ATTRIBUTE_STORE, root_), 0);
  }
  void page(const Rows& rows) { ASSERT_EQ(ZAS_UtilUpdateStoredImages(root_, descriptor_of(rows), FALSE), 0); }
  DWORD stored(ZASStore store, const char* group) {
    DWORD v = 0xDEADBEEF;
    // Any status that is not negative counts as success here.
    EXPECT_GE(ZAS_GetSettingDword(store, group, "Attribute.Value", &v), 0) << group;
    return v;
  }
  // The caller releases the bag it gets.
  ZASStore current() {
    ZASStore bag = 0;
    EXPECT_EQ(ZAS_UtilGetCurrentBag(root_, TRUE, &bag), 0);
    return bag;
  }

  ZASStore root_ = 0;
};

TEST_F(BorderStore, HandingOverAStoreWritesTheDefaults) {
  // No command is run: the defaults must be in the store as soon as it is set.
  hand_over();
  EXPECT_EQ(stored(root_, "BlackBorder.SaveImage"), 0u);
  EXPECT_EQ(stored(root_, "BlackBorder.white_noise_gap"), 3u);
  EXPECT_EQ(stored(root_, "BlackBorder.img_crop_enable"), 0u);
}

TEST_F(BorderStore, TheStoreGetsTheProcessedPage) {
  page(framed());
  hand_over();
  ASSERT_EQ(ZAS_SetSettingDword(root_, "BlackBorder.enable", "Attribute.Value", 1), 0);
  ASSERT_EQ(ZAS_SetSettingDword(root_, "BlackBorder.SaveImage", "Attribute.Value", 1), 0);
  // Set by id, a gap of 11 is already refused, so the store is the way to bring in 20.
  ASSERT_EQ(ZAS_SetSettingDword(root_, "BlackBorder.white_noise_gap", "Attribute.Value", 20), 0);
  ASSERT_EQ(set(5, 21), 0);
  // Holding the old bag through the run lets its handle be compared with the new one.
  ZASStore before = current();
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(value_of(ZPM_SET_IMAGE), 0u) << "the store owns the page";
  EXPECT_EQ(value_of(2), 20u) << "a gap from the store is taken as it is";
  ZASStore bag = current();
  EXPECT_NE(bag, before);
  ImageDesc image = 0;
  ASSERT_EQ(ZAS_GetSettingImage(bag, "Image", "Attribute.Value", &image), 0);
  Rows text(30, std::string(40, '.'));
  for (int y = 10; y < 13; ++y) text[y].replace(12, 6, "##.###");
  // Gap 20: half 10, so the bands reach line 14 and 15 on: the word goes too.
  EXPECT_EQ(rows_of_descriptor(image), Rows(30, std::string(40, '.')));
  EXPECT_EQ(stored(bag, "BlackBorder.time"), 0u);
  DWORD cached = 0;
  EXPECT_EQ(ZAS_GetSettingDword(bag, "Image", "Attribute.Image_Cached", &cached), 0);
  EXPECT_EQ(cached, 1u);
  ZAS_Release(bag);
  ZAS_Release(before);
}

TEST_F(BorderStore, AnEightBitPageIsLeftToTheStore) {
  ASSERT_EQ(ZAS_UtilUpdateStoredImages(root_, descriptor_of(gray_image()), FALSE), 0);
  hand_over();
  ASSERT_EQ(ZAS_SetSettingDword(root_, "BlackBorder.enable", "Attribute.Value", 1), 0);
  ZASStore before = current();
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(value_of(ZPM_SET_IMAGE), 0u) << "the module's copy is gone";
  ZASStore after = current();
  // The page cannot be processed, so the run succeeds but the current bag must remain the very
  // same store.
  EXPECT_EQ(after, before) << "no new page in the store";
  ZAS_Release(after);
  ZAS_Release(before);
}

TEST_F(BorderStore, DisabledByTheStoreTheCopyStaysInHid) {
  page(framed());
  hand_over();
  ASSERT_EQ(set(1, 1), 0);
  // Setting 1 was switched on by id just before, so the result shows that the store's value wins.
  ASSERT_EQ(ZAS_SetSettingDword(root_, "BlackBorder.enable", "Attribute.Value", 0), 0);
  ASSERT_EQ(run(), 0);
  const DWORD copy = value_of(ZPM_SET_IMAGE);
  // Unlike after an enabled run, the image setting is not empty: it holds an unchanged copy of the
  // page.
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(rows_of_descriptor(copy), framed());
  ASSERT_EQ(run(), 0) << "the next command replaces the copy";
  EXPECT_NE(value_of(ZPM_SET_IMAGE), 0u);
}

TEST_F(BorderStore, TheLargestGapGivesAStatusOnly) {
  page(framed());
  hand_over();
  ASSERT_EQ(ZAS_SetSettingDword(root_, "BlackBorder.enable", "Attribute.Value", 1), 0);
  // The gap is at the top of the 32-bit range, where adding to it would wrap; only the status is
  // checked, for each quality in turn.
  ASSERT_EQ(ZAS_SetSettingDword(root_, "BlackBorder.white_noise_gap", "Attribute.Value", 0xFFFFFFFF), 0);
  for (DWORD quality : {0u, 1u, 2u, 21u}) {
    ASSERT_EQ(set(5, quality), 0);
    ASSERT_EQ(run(), 0) << quality;
  }
}

// A page whose line 1 is a record of columns that fall.
ImageDesc malformed_page() {
  HIPLIMAGE image = image_of({"##....##..", "...#.#....", "#........."});
  // The first word is the record's length in bytes, 7 x 2 = 14; the columns then go from 6 back to
  // 3, which breaks their rising order.
  const uint16_t bad[] = {14, 6, 3, 8, 10, 10, 10};
  uint16_t** table = nullptr;
  EXPECT_EQ(IPLImageGet(image, IPLI_LineTable, 0, &table, sizeof table), 0);
  EXPECT_GE(table[1][0], sizeof bad);  // the line's own room takes it
  // The table points at the image's own lines, so this copy changes the page in place; the check
  // above makes sure that the record fits.
  std::memcpy(table[1], bad, sizeof bad);
  return descriptor_of(image);
}

TEST_F(BorderModule, HostilePagesGiveStatusesOnly) {
  ASSERT_EQ(set(1, 1), 0);
  ASSERT_EQ(set(3, 1), 0);
  for (DWORD quality : {0u, 1u, 2u, 21u}) {
    SCOPED_TRACE(quality);
    ASSERT_EQ(set(5, quality), 0);
    const ImageDesc desc = malformed_page();
    ASSERT_EQ(set(ZPM_SET_IMAGE, desc), 0);
    // The bad record must be reported as a status at every quality, with cropping on as well.
    EXPECT_EQ(run(), ZERR_BAD_DATA);
    ZERR status = 0;
    const auto image = static_cast<HIPLIMAGE>(GetImageAttr(desc, IMGATTR_MEMIMAGE, &status));
    uint16_t** table = nullptr;
    ASSERT_EQ(IPLImageGet(image, IPLI_LineTable, 0, &table, sizeof table), 0);
    EXPECT_EQ(table[0][1], 0) << "unchanged";
    EXPECT_EQ(table[0][2], 2);
    DeleteImageDesc(desc);
    // The widest lines the library holds are 65504 pixels (pitch 8188).
    for (const Rows& rows : {Rows{"#"}, Rows{"."}, Rows(3, std::string(65504, '#')),
                             Rows{std::string(65504, '.'), "#" + std::string(65502, '.') + "#"}}) {
      // Pages of one pixel and of the widest lines need only succeed, so no rows are asked for.
      EXPECT_EQ(run_on(rows, nullptr), 0) << rows[0].size();
    }
  }
}

}  // namespace
