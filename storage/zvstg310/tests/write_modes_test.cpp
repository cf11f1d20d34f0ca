// The write modes of STG_CreateDoc as one table: the document before, the
// mode and page, and what the call and the file say afterwards.

#include <gtest/gtest.h>

#include <filesystem>

#include "files_fixture.h"
#include "ipl/formats.h"
#include "win/handles.h"

namespace stgtest {
namespace {

constexpr int kNew = 7;  // the seed of the page each case writes

struct Case {
  const char* what;
  std::vector<int> before;  // pages of the document (none: no file)
  DWORD mode;
  DWORD page;
  ZERR status;
  DWORD count;             // the running count afterwards
  std::vector<int> after;  // the pages afterwards (none: no file)
};

using WriteModes = FilesTest;

TEST_F(WriteModes, TheWriteModesOfCreateDoc) {
  const std::vector<int> kMissing;  // no file
  const Case cases[] = {
      {"overwrite page 1 of a missing file creates it", kMissing, STG_WRITE_OVERWRITE, 1, 0, 1, {kNew}},
      {"overwrite another page of a missing file", kMissing, STG_WRITE_OVERWRITE, 3, STG_ERR_BAD_PAGE, 1, kMissing},
      {"overwrite page count + 1 adds a page", {1, 2, 3}, STG_WRITE_OVERWRITE, 4, 0, 4, {1, 2, 3, kNew}},
      {"overwrite page 2 replaces it", {1, 2, 3}, STG_WRITE_OVERWRITE, 2, 0, 3, {1, kNew, 3}},
      {"overwrite page 1 of a one-page document", {1}, STG_WRITE_OVERWRITE, 1, 0, 1, {kNew}},
      {"overwrite page 1 of three", {1, 2, 3}, STG_WRITE_OVERWRITE, 1, 0, 3, {kNew, 2, 3}},
      {"append to a missing file", kMissing, STG_WRITE_APPEND, 5, 0, 1, {kNew}},
      {"append after the last page", {1, 2, 3}, STG_WRITE_APPEND, 1, 0, 4, {1, 2, 3, kNew}},
      {"insert at page 2", {1, 2, 3}, STG_WRITE_INSERT, 2, 0, 4, {1, kNew, 2, 3}},
      {"insert into a missing file", kMissing, STG_WRITE_INSERT, 1, ZERR_FILE_NOT_FOUND, 1, kMissing},
      {"mode 3", {1, 2, 3}, 3, 1, ZERR_BAD_PARAM, 0, {1, 2, 3}},
      {"only the low byte is the mode", {1, 2}, 0x102, 1, 0, 3, {1, 2, kNew}},
  };
  // The first copy of the process builds the image library's tables.
  DWORD warm = 0;
  ASSERT_EQ(write_page(temp_path("warm.tif"), 1, STG_WRITE_OVERWRITE, 1, &warm), 0);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = temp_path("doc" + std::to_string(++n) + ".tif");
    if (!c.before.empty()) make_document(name, c.before);
    const DWORD handles = zwin_handle_count();
    DWORD count = 0;
    EXPECT_EQ(write_page(name, c.page, c.mode, kNew, &count), c.status);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(zwin_handle_count(), handles) << "nothing left open";
    if (c.after.empty()) {
      EXPECT_FALSE(std::filesystem::exists(name));
    } else {
      EXPECT_EQ(seeds_in(name), c.after);
      EXPECT_EQ(tiffinfo(name), 0);
    }
  }
}

TEST_F(WriteModes, AStorageFilterAlwaysWritesOneImage) {
  const std::string name = temp_path("single.tif");
  make_document(name, {1, 2});
  ASSERT_TRUE(session->activate("TIFF"));
  ASSERT_EQ(session->set(STG_SET_dwfCompression, ZGCOMPG4), 0);
  for (DWORD mode : {DWORD{STG_WRITE_OVERWRITE}, DWORD{STG_WRITE_INSERT}, DWORD{STG_WRITE_APPEND}, DWORD{3}}) {
    DWORD count = 9;
    EXPECT_EQ(write_page(name, 2, mode, kNew, &count), 0) << mode;
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(seeds_in(name), std::vector<int>{kNew});
  }
}

TEST_F(WriteModes, CreateDocNeedsBothOutsAndLeavesThemEmptyOnFailure) {
  DocDesc doc = 0x1234;
  ImageDesc image = 0x5678;
  DWORD count = 0;
  EXPECT_EQ(STG_CreateDoc(*session, "x.tif", 1, 0, nullptr, &image, &count), ZERR_BAD_POINTER);
  EXPECT_EQ(STG_CreateDoc(*session, "x.tif", 1, 0, &doc, nullptr, &count), ZERR_BAD_POINTER);
  // What the outs held before is the caller's and is not closed.
  const std::string name = temp_path("none.tif");
  EXPECT_EQ(STG_CreateDoc(*session, name.c_str(), 2, STG_WRITE_OVERWRITE, &doc, &image, &count), STG_ERR_BAD_PAGE);
  EXPECT_EQ(doc, 0u);
  EXPECT_EQ(image, 0u);
}

}  // namespace
}  // namespace stgtest
