// Storage objects: filter slots loaded by name, descriptors by slot or
// identifier, files opened by trial.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "copy_files.h"
#include "imglib.h"
#include "stgfilter.h"
#include "win/path.h"

namespace {

// Runs each test against a freshly opened library and one storage handle. Tests that need filters
// call load, which sizes the slot table and names each slot; they then query slots, create
// descriptors or open files through the same handle.
class IplStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The filters come from the build's output folder.
    std::ofstream(zwin::windows_directory_native() + "/Zivra200.ini")
        << "[Defaults]\nFilterPath=" << zwin::module_directory_native() << "\n";
    // The ini file has to be in place before any filter is loaded by name, since it carries the
    // folder to look in.
    LONG count = 0;
    ASSERT_EQ(IPLOpen(&count, nullptr), 0);
    ASSERT_EQ(IPLStorageOpen(&storage_), 0);
  }
  void TearDown() override {
    EXPECT_EQ(IPLStorageClose(storage_), 0);
    IPLClose(nullptr, nullptr);
  }
  // The slot count goes in first, then each name by index; the same argument carries a plain
  // number for the count and a pointer for a name.
  void load(std::initializer_list<const char*> names) {
    ASSERT_EQ(IPLStorageSet(storage_, IPLST_nNumFilters, 0, names.size(), sizeof(LONG)), 0);
    LONG i = 0;
    for (const char* n : names) ASSERT_EQ(IPLStorageSet(storage_, IPLST_szFltNames, i++, reinterpret_cast<DWORD_PTR>(n), 80), 0);
  }
  HIPLSTORAGE storage_ = 0;
};

TEST_F(IplStorage, SlotsReportTheirFilterIds) {
  load({"ZBMP32.FLT", "ztiff32.flt", "NOSUCH.FLT"});
  DWORD id = 0;
  ASSERT_EQ(IPLStorageGet(storage_, IPLST_uFltID, 0, &id, sizeof id), 0);
  EXPECT_EQ(id, STGFLT_ID_PACKEDDIB);
  ASSERT_EQ(IPLStorageGet(storage_, IPLST_uFltID, 1, &id, sizeof id), 0);
  EXPECT_EQ(id, 5u);
  // Naming a filter that cannot be found still succeeds in load; the slot shows it only by
  // reporting identifier 0.
  ASSERT_EQ(IPLStorageGet(storage_, IPLST_uFltID, 2, &id, sizeof id), 0);
  EXPECT_EQ(id, 0u);
  char name[80] = {};
  ASSERT_EQ(IPLStorageGet(storage_, IPLST_szFltNames, 1, name, sizeof name), 0);
  EXPECT_STREQ(name, "ztiff32.flt");
}

TEST_F(IplStorage, DescriptorsBySlotOrIdentifier) {
  load({"ZBMP32.FLT", "ZTIFF32.FLT"});
  struct Case {
    DWORD arg, options;
    ZERR status;
    DWORD filter_id;
  };
  // Option 0 takes the argument as a slot, so 1 gives the TIFF filter, 5, and 2 is past the two
  // loaded; option 1 takes it as an identifier, so 5 finds that same filter.
  const Case cases[] = {
      {1, 0, 0, 5}, {0, 0, 0, 12}, {2, 0, -137, 0}, {5, 1, 0, 5}, {12, 1, 0, 12}, {99, 1, -137, 0},
  };
  for (const Case& c : cases) {
    ImageDesc d = 0;
    EXPECT_EQ(IPLStorageCreateDescrip(storage_, c.arg, &d, c.options), c.status) << c.arg << " " << c.options;
    // Refused cases must leave no descriptor, so there is nothing to query or delete.
    if (d == 0) continue;
    ZERR s = 0;
    EXPECT_EQ(GetImageAttr(d, IMGATTR_FILTERID, &s), c.filter_id);
    DeleteImageDesc(d);
  }
}

TEST_F(IplStorage, FileOpenByTrial) {
  ImageDesc d = 0;
  EXPECT_EQ(IPLStorageFileOpen(storage_, &d, ""), -134);
  EXPECT_EQ(IPLStorageFileOpen(storage_, &d, "x.tif"), -136);  // no filters
  load({"ZBMP32.FLT", "ZTIFF32.FLT"});
  const std::string path = std::string(std::getenv("TEMP")) + "/page.tif";
  copytest::Picture p{64, 8, 1, 1, std::vector<uint8_t>(64, 0x0F)};
  copytest::write_tiff(path, p, copytest::Coding::g4);
  // The TIFF filter sits in slot 1, so the open has to get beyond the bitmap filter in slot 0.
  ASSERT_EQ(IPLStorageFileOpen(storage_, &d, path.c_str()), 0);
  ZERR s = 0;
  EXPECT_EQ(GetImageAttr(d, IMGATTR_FILTERID, &s), 5u);
  EXPECT_EQ(GetImageAttr(d, IMGATTR_COMPFORMAT, &s), ZGCOMPG4);
  EXPECT_EQ(IPLStorageFileClose(d), 0);
  EXPECT_EQ(IPLStorageFileClose(0), 0);
  // A missing file gives the same status as having no filters at all.
  EXPECT_EQ(IPLStorageFileOpen(storage_, &d, (path + ".none").c_str()), -136);
}

TEST_F(IplStorage, BadHandlesAndValues) {
  EXPECT_EQ(IPLStorageClose(0), -16);
  EXPECT_EQ(IPLStorageSet(0, IPLST_nNumFilters, 0, 1, sizeof(LONG)), -16);
  // The handle is valid here, so the refusal is about the count of 21 alone.
  EXPECT_EQ(IPLStorageSet(storage_, IPLST_nNumFilters, 0, 21, sizeof(LONG)), ZERR_BAD_VALUE);
  ImageDesc d = 0;
  EXPECT_EQ(IPLStorageCreateDescrip(0, 0, &d, 0), -16);
}

// Needs no fixture: the conversion is called without opening the library or a storage.
TEST(IplStorageKinds, CompressionToMemoryKind) {
  const std::pair<DWORD, DWORD> cases[] = {{ZGCOMPRAW, 2}, {ZGCOMPPACKDIB, 2}, {ZGCOMPREE, 4},
                                           {ZGCOMPPACKBYTES, 1}, {ZGCOMPG4, 1}, {ZGCOMPJPEG, 1}};
  for (auto [format, kind] : cases) {
    DWORD got = 0;
    EXPECT_EQ(IPLConvertZCFToZIF(format, &got), 0);
    EXPECT_EQ(got, kind) << format;
  }
}

}  // namespace
