// Storage objects: filter slots loaded by name, descriptors by slot or
// identifier, files opened by trial.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "copy_files.h"
#include "imglib.h"
#include "stgfilter.h"
#include "storage/memory_filter.h"
#include "win/handles.h"
#include "win/path.h"

namespace {

// Gives each test a storage object of its own, opened once the library is open and closed before
// the library is. No filter is loaded at the start, so a test that opens files or asks for a slot
// calls load() first.
class IplStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    copytest::point_filter_path();
    LONG count = 0;
    ASSERT_EQ(IPLOpen(&count, nullptr), 0);
    ASSERT_EQ(IPLStorageOpen(&storage_), 0);
  }
  // The storage object goes first, while the library is still open. A derived fixture must release
  // what it opened before it calls this.
  void TearDown() override {
    EXPECT_EQ(IPLStorageClose(storage_), 0);
    IPLClose(nullptr, nullptr);
  }
  // The slot count is set before the names, which then fill slots 0, 1, 2 in the order given. A
  // failed ASSERT here returns from load() only, and the test body goes on.
  void load(std::initializer_list<const char*> names) {
    ASSERT_EQ(IPLStorageSet(storage_, IPLST_nNumFilters, 0, names.size(), sizeof(LONG)), 0);
    LONG i = 0;
    for (const char* n : names) ASSERT_EQ(IPLStorageSet(storage_, IPLST_szFltNames, i++, reinterpret_cast<DWORD_PTR>(n), 80), 0);
  }
  HIPLSTORAGE storage_ = 0;
};

TEST_F(IplStorage, SlotsReportTheirFilterIds) {
  // The last name matches no filter, yet load() expects every set to give 0: a filter that cannot
  // be loaded shows only later, as identifier 0 in its slot.
  load({"ZBMP32.FLT", "ztiff32.flt", "NOSUCH.FLT"});
  DWORD id = 0;
  ASSERT_EQ(IPLStorageGet(storage_, IPLST_uFltID, 0, &id, sizeof id), 0);
  EXPECT_EQ(id, STGFLT_ID_PACKEDDIB);
  ASSERT_EQ(IPLStorageGet(storage_, IPLST_uFltID, 1, &id, sizeof id), 0);
  EXPECT_EQ(id, 5u);
  ASSERT_EQ(IPLStorageGet(storage_, IPLST_uFltID, 2, &id, sizeof id), 0);
  EXPECT_EQ(id, 0u);
  char name[80] = {};
  ASSERT_EQ(IPLStorageGet(storage_, IPLST_szFltNames, 1, name, sizeof name), 0);
  // The name comes back in the letter case it was set in.
  EXPECT_STREQ(name, "ztiff32.flt");
}

TEST_F(IplStorage, DescriptorsBySlotOrIdentifier) {
  load({"ZBMP32.FLT", "ZTIFF32.FLT"});
  // With options 0, arg is a slot index; with options 1 it is a filter identifier. Slot 0 holds
  // filter 12 and slot 1 filter 5, so {1, 0} and {5, 1} reach the same filter. Slot 2 lies past
  // the two loaded and 99 belongs to neither filter, and both give -137.
  struct Case {
    DWORD arg, options;
    ZERR status;
    DWORD filter_id;
  };
  const Case cases[] = {
      {1, 0, 0, 5}, {0, 0, 0, 12}, {2, 0, -137, 0}, {5, 1, 0, 5}, {12, 1, 0, 12}, {99, 1, -137, 0},
  };
  for (const Case& c : cases) {
    ImageDesc d = 0;
    EXPECT_EQ(IPLStorageCreateDescrip(storage_, c.arg, &d, c.options), c.status) << c.arg << " " << c.options;
    // The failing cases leave d at 0, so there is nothing to query or delete.
    if (d == 0) continue;
    ZERR s = 0;
    EXPECT_EQ(GetImageAttr(d, IMGATTR_FILTERID, &s), c.filter_id);
    DeleteImageDesc(d);
  }
}

TEST_F(IplStorage, FileOpenByTrial) {
  ImageDesc d = 0;
  // The empty name is turned down before the filters matter: none is loaded yet, and the status
  // still differs from the -136 of the next call.
  EXPECT_EQ(IPLStorageFileOpen(storage_, &d, ""), -134);
  EXPECT_EQ(IPLStorageFileOpen(storage_, &d, "x.tif"), -136);  // no filters
  load({"ZBMP32.FLT", "ZTIFF32.FLT"});
  const std::string path = std::string(std::getenv("TEMP")) + "/page.tif";
  // 64 pixels of one bit take 8 bytes a row, and 8 rows make the 64 bytes of data.
  copytest::Picture p{64, 8, 1, 1, std::vector<uint8_t>(64, 0x0F)};
  copytest::write_tiff(path, p, copytest::Coding::g4);
  ASSERT_EQ(IPLStorageFileOpen(storage_, &d, path.c_str()), 0);
  ZERR s = 0;
  // The TIFF filter sits in slot 1, so the open has to get past the bitmap filter in slot 0 to end
  // with identifier 5.
  EXPECT_EQ(GetImageAttr(d, IMGATTR_FILTERID, &s), 5u);
  EXPECT_EQ(GetImageAttr(d, IMGATTR_COMPFORMAT, &s), ZGCOMPG4);
  EXPECT_EQ(IPLStorageFileClose(d), 0);
  // Closing a zero descriptor counts as success, unlike closing a zero storage object, which gives
  // -16.
  EXPECT_EQ(IPLStorageFileClose(0), 0);
  // A missing file gives the same -136 as an empty filter list, so the status alone does not tell
  // the two apart.
  EXPECT_EQ(IPLStorageFileOpen(storage_, &d, (path + ".none").c_str()), -136);
}

TEST_F(IplStorage, BadHandlesAndValues) {
  EXPECT_EQ(IPLStorageClose(0), -16);
  EXPECT_EQ(IPLStorageSet(0, IPLST_nNumFilters, 0, 1, sizeof(LONG)), -16);
  EXPECT_EQ(IPLStorageSet(storage_, IPLST_nNumFilters, 0, 21, sizeof(LONG)), ZERR_BAD_VALUE);
  ImageDesc d = 0;
  // A lookup by slot needs a storage object, as the slots are its own. The in-memory filter, asked
  // for by identifier, does without one in the tests below.
  EXPECT_EQ(IPLStorageCreateDescrip(0, 0, &d, 0), -16);
}

// A bitonal letter-like page, and the G4 file holding it.
copytest::Picture stripes(unsigned w, unsigned h) {
  copytest::Picture p{w, h, 1, 1, {}};
  p.data.assign(p.row_bytes() * h, 0);
  // Each row repeats 6 set and 9 clear pixels, and each next row moves the pattern 3 pixels to the
  // left. Row 0 sets x = 0 to 5 and then 15 to 20, so with the leftmost pixel in the high bit it
  // begins 0xFC, 0x01.
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x)
      if ((x / 3 + y) % 5 < 2) p.data[y * p.row_bytes() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return p;
}

// The same name gives the same path, so tests that share a name share the file. Each test
// therefore writes its file before it opens it.
std::string temp_file(const char* name) { return std::string(std::getenv("TEMP")) + "/" + name; }

TEST_F(IplStorage, PutImageThenGetItAsAnyKind) {
  ImageDesc memory = 0;
  ASSERT_EQ(IPLStorageCreateDescrip(0, 14, &memory, IPL_STG_BY_ID), 0) << "no storage object needed";
  HIPLIMAGE image = 0;
  ASSERT_EQ(IPLImageOpen(&image), 0);
  for (auto [id, v] : {std::pair{IPLI_nWidth, 20u}, std::pair{IPLI_nHeight, 2u}, std::pair{IPLI_dwCmpFmt, DWORD{ZGCOMPRAW}}}) {
    ASSERT_EQ(IPLImageSet(image, id, 0, v, 4), 0);
  }
  // The rows are 4 bytes apart, but 20 pixels need only 3 bytes, so the fourth byte of each row is
  // padding. It is gone from the picture compared at the end.
  const uint8_t rows[8] = {0xF0, 0, 0, 0, 0x0F, 0xFF, 0xF0, 0};
  ASSERT_EQ(IPLImageDataStore(image, rows, 4, 2, IPL_STORE_LAST), 0);
  // A handle that is no image is refused, and the descriptor stays usable: the next call puts the
  // real image into it.
  EXPECT_EQ(IPLStoragePutImage(memory, 0x4242), -16);
  ASSERT_EQ(IPLStoragePutImage(memory, image), 0);
  ZERR s = 0;
  EXPECT_EQ(GetImageAttr(memory, IMGATTR_MEMKIND, &s), 2u);
  struct Case {
    DWORD format, kind, image_format;
  };
  // The order matters, as each request starts from what the one before left: raw lines become
  // runs, then raw lines again. An image_format of 0 marks the request that must fail; it comes
  // last, so the picture read after the loop also shows that the failure did no harm.
  const Case cases[] = {{ZGCOMPREE, 4, ZGCOMPREE}, {ZGCOMPPACKDIB, 2, ZGCOMPRAW}, {ZGCOMPG4, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    ImageDesc out = 0;
    HIPLIMAGE got = 0;
    // Source and result are the same descriptor here, so the delete option must not take effect;
    // the checks below go on using memory.
    const ZERR status = IPLStorageGetImage(memory, &out, &got, c.format, IPL_STG_DELETE_SOURCE);
    if (c.image_format == 0) {
      EXPECT_NE(status, 0) << "the filter keeps no coded form of an image";
      EXPECT_EQ(out, 0u);
      continue;
    }
    ASSERT_EQ(status, 0);
    EXPECT_EQ(out, memory) << "an in-memory descriptor is its own";
    EXPECT_EQ(got, image) << "converted in place";
    EXPECT_EQ(GetImageAttr(memory, IMGATTR_MEMKIND, &s), c.kind);
    DWORD format = 0;
    IPLImageGet(image, IPLI_dwCmpFmt, 0, &format, sizeof format);
    EXPECT_EQ(format, c.image_format);
  }
  const copytest::Picture back = copytest::memory_picture(memory);
  EXPECT_EQ(back.data, std::vector<uint8_t>({0xF0, 0, 0, 0x0F, 0xFF, 0xF0}));
  EXPECT_EQ(DeleteImageDesc(memory), 0);
}

TEST_F(IplStorage, GetImageOfAFileCopiesIntoMemory) {
  load({"ZTIFF32.FLT"});
  // 203 pixels fill 25 bytes and 3 bits of a 26th, so the page also tests the partial last byte of
  // a row.
  const copytest::Picture page = stripes(203, 40);
  const std::string path = temp_file("page.tif");
  copytest::write_tiff(path, page, copytest::Coding::g4);
  ImageDesc file = 0;
  ASSERT_EQ(IPLStorageFileOpen(storage_, &file, path.c_str()), 0);
  // The shared settings may not exist yet, depending on what ran before. In that case options
  // stays 0, and the check at the end expects the value 4 of newly made settings; otherwise it
  // expects the value read here.
  HIPLSETTINGS shared = imglib::storage::memory_settings();
  DWORD options = 0;
  if (shared != 0) IPLGet(shared, IPLS_dwCopyOptions, 0, &options, sizeof options);

  ImageDesc memory = 0;
  HIPLIMAGE image = 0;
  ASSERT_EQ(IPLStorageGetImage(file, &memory, &image, ZGCOMPRAW, IPL_STG_DELETE_SOURCE | IPL_STG_BITONAL), 0);
  ZERR s = 0;
  // The handle is used once more only to see the query fail, which shows that the successful call
  // deleted its source. That is why this test never closes file.
  GetImageAttr(file, IMGATTR_FILTERID, &s);
  EXPECT_NE(s, 0) << "the file descriptor was deleted";
  EXPECT_EQ(GetImageAttr(memory, IMGATTR_FILTERID, &s), 14u);
  EXPECT_NE(image, 0u);
  EXPECT_TRUE(copytest::memory_picture(memory) == page);
  shared = imglib::storage::memory_settings();
  ASSERT_NE(shared, 0u);
  DWORD after = 0;
  IPLGet(shared, IPLS_dwCopyOptions, 0, &after, sizeof after);
  EXPECT_EQ(after, options == 0 ? 4u : options) << "the shared settings keep their copy options";
  EXPECT_EQ(DeleteImageDesc(memory), 0);
}

// Whatever fails, GetImage leaves nothing behind: no descriptor, no image.
TEST_F(IplStorage, GetImageFailuresLeaveNothing) {
  load({"ZTIFF32.FLT"});
  // 16 by 4 pixels of one 8-bit sample make the 64 bytes.
  copytest::Picture gray{16, 4, 1, 8, std::vector<uint8_t>(64, 0x80)};
  const std::string path = temp_file("gray.tif");
  copytest::write_tiff(path, gray, copytest::Coding::none);
  struct Case {
    DWORD format, options;
    ZERR status;
  };
  // Gray lines have no run-transition form; a bitonal image was asked for.
  const Case cases[] = {{ZGCOMPREE, 0, -147}, {ZGCOMPRAW, IPL_STG_BITONAL, -147}, {ZGCOMPREE, 1, -147}};
  for (const Case& c : cases) {
    ImageDesc file = 0;
    ASSERT_EQ(IPLStorageFileOpen(storage_, &file, path.c_str()), 0);
    ImageDesc memory = 0;
    HIPLIMAGE image = 0;
    // A first call loads the filter and the tables of the objects it makes,
    // so only the second one is counted.
    IPLStorageGetImage(file, &memory, &image, c.format, c.options);
    const DWORD handles = zwin_handle_count();
    EXPECT_EQ(IPLStorageGetImage(file, &memory, &image, c.format, c.options), c.status);
    EXPECT_EQ(memory, 0u);
    EXPECT_EQ(image, 0u);
    EXPECT_EQ(zwin_handle_count(), handles) << "the in-memory copy was deleted";
    ZERR s = 0;
    EXPECT_EQ(GetImageAttr(file, IMGATTR_FILTERID, &s), 5u) << "a failed call deletes no source";
    IPLStorageFileClose(file);
  }
}

// The cache keeps what the copy made of the file: its coded data moved
// as it is, or lines coded again when the width changes. Either way the
// page comes back out of memory into a file.
TEST_F(IplStorage, FileCacheKeepsGoodAndBrokenPages) {
  load({"ZBMP32.FLT", "ZTIFF32.FLT"});
  HIPLSETTINGS settings = 0;
  ASSERT_EQ(IPLSettingsOpen(&settings), 0);
  const copytest::Picture page = stripes(123, 30);
  const std::string good = temp_file("good.tif"), broken = temp_file("broken.tif");
  copytest::write_tiff(good, page, copytest::Coding::g4);
  // The page is written with these bytes in place of its own coded data, so the file opens
  // normally and the fault shows only when lines are decoded.
  const std::vector<uint8_t> garbage(40, 0x00);  // no code of a line
  copytest::write_tiff(broken, page, copytest::Coding::g4, &garbage);
  struct Case {
    std::string path;
    DWORD options;
    ZERR status;
    unsigned width;  // of the cached page; 0: nothing kept
  };
  // Options 0x480 bring the 123 pixels to 128, which forces the lines to be decoded and coded
  // again. The broken page therefore reports bad data, but a descriptor is still handed out; only
  // the missing file and the empty name leave none.
  const Case cases[] = {{good, 4, 0, 123},
                        {good, 0x480, 0, 128},
                        {broken, 0x480, ZERR_BAD_DATA, 128},
                        {good + ".none", 4, -136, 0},
                        {"", 4, -134, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.options));
    ASSERT_EQ(IPLSettingsSet(settings, IPLS_dwCopyOptions, 0, c.options, sizeof(DWORD)), 0);
    // Starting from a value other than 0 shows that a failed call clears the descriptor itself;
    // otherwise the check of memory against 0 would fail for the last two cases.
    ImageDesc memory = 0x77;
    EXPECT_EQ(IPLStorageFileCache(storage_, &memory, c.path.c_str(), settings), c.status);
    EXPECT_EQ(memory != 0, c.width != 0);
    if (memory == 0) continue;
    // The same settings serve the copy back to a file, so they return to 4 first. With 0x480 still
    // set, the second copy would run under the options of the case as well.
    ASSERT_EQ(IPLSettingsSet(settings, IPLS_dwCopyOptions, 0, 4, sizeof(DWORD)), 0);
    const std::string out = temp_file("back.tif") + std::to_string(&c - cases);
    {
      // The block ends the life of back before the file is read again.
      copytest::Desc back;
      ASSERT_EQ(back.create(out, ZGCOMPG4, ZGFMT_CODED_MSB_FIRST), 0);
      EXPECT_EQ(IPLImageCopy(memory, back, settings), 0);
      EXPECT_EQ(CloseImage(back), 0);
    }
    const copytest::Picture got = copytest::read_tiff(out);
    EXPECT_EQ(got.width, c.width);
    EXPECT_EQ(got.height, page.height);
    // Pixels are compared only for the page kept at its own width. The widened and the broken page
    // are checked by their measures alone.
    if (c.status == 0 && c.width == page.width) {
      EXPECT_TRUE(got == page);
    }
    DeleteImageDesc(memory);
  }
  IPLSettingsClose(settings);
}

// A page held coded in memory, as the board's pages are: the descriptor
// has the page's measures and format, and the coded bytes stored into it.
ImageDesc coded_page(const copytest::Picture& page, DWORD format, DWORD flags, const std::vector<uint8_t>& bytes) {
  ImageDesc memory = 0;
  // EXPECT is used all through because gtest's ASSERT macros only work in functions that return
  // void. The caller owns the descriptor and deletes it.
  EXPECT_EQ(IPLStorageCreateDescrip(0, 14, &memory, IPL_STG_BY_ID), 0);
  const std::pair<DWORD, DWORD> attributes[] = {
      {IMGATTR_WIDTH, page.width},   {IMGATTR_HEIGHT, page.height}, {IMGATTR_BITSPERSAMPLE, 1},
      {IMGATTR_SAMPLESPERPIXEL, 1},  {IMGATTR_XRES, 200},           {IMGATTR_YRES, 200},
      {IMGATTR_COMPFORMAT, format},  {IMGATTR_FORMATFLAGS, flags},
  };
  ZERR s = 0;
  for (auto [id, value] : attributes) SetImageAttr(memory, id, static_cast<LPARAM>(value), &s);
  EXPECT_EQ(s, 0);
  // The attributes must be in place before the image is created, and the image must exist before
  // data can be stored into it.
  EXPECT_EQ(CreateImage(memory), 0);
  DWORD written = 0;
  EXPECT_EQ(ImageDataStore(memory, const_cast<uint8_t*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written, 1), 0);
  return memory;
}

// The coded bytes an in-memory descriptor holds, from their start.
std::vector<uint8_t> held_bytes(ImageDesc memory) {
  LONG a = 0, b = 0;
  // Going back to the start makes the result independent of anything read from the descriptor
  // before.
  ImageDataSeek(memory, &a, &b, FALSE, 0);
  std::vector<uint8_t> bytes, chunk(4096);
  for (ZERR status = 0; status != ZERR_END_OF_IMAGE;) {
    DWORD got = 0;
    status = ImageDataRetrieve(memory, chunk.data(), static_cast<DWORD>(chunk.size()), &got);
    // The bytes are added before the status is looked at, since the last piece may arrive together
    // with the end status. A call that succeeds without giving bytes counts as a failure, or the
    // loop would never end.
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    if ((status != 0 && status != ZERR_END_OF_IMAGE) || (status == 0 && got == 0)) {
      ADD_FAILURE() << "retrieve " << status;
      break;
    }
  }
  return bytes;
}

// Adds a fixed 203 by 40 page and two ways to hold it coded in memory: coded by the library itself
// from an uncompressed file, or as the bytes libtiff made. Only the TIFF filter is loaded, and the
// copy options stay at 4 for the whole test.
class IplStorageCoded : public IplStorage {
 protected:
  void SetUp() override {
    // The base comes first, as load() needs the open storage object.
    IplStorage::SetUp();
    load({"ZTIFF32.FLT"});
    ASSERT_EQ(IPLSettingsOpen(&settings_), 0);
    ASSERT_EQ(IPLSettingsSet(settings_, IPLS_dwCopyOptions, 0, 4, sizeof(DWORD)), 0);
    copytest::write_tiff(raw_path_, page_, copytest::Coding::none);
  }
  void TearDown() override {
    IPLSettingsClose(settings_);
    IplStorage::TearDown();
  }
  // The page coded into memory by the library's own coder.
  ImageDesc coded_by_copy(DWORD format) {
    ImageDesc memory = 0;
    EXPECT_EQ(IPLStorageCreateDescrip(0, 14, &memory, IPL_STG_BY_ID), 0);
    ZERR s = 0;
    // Only the coding is set on the target; the width, height and resolution come with the copy.
    // The caller deletes the descriptor.
    SetImageAttr(memory, IMGATTR_COMPFORMAT, static_cast<LPARAM>(format), &s);
    ImageDesc file = 0;
    EXPECT_EQ(IPLStorageFileOpen(storage_, &file, raw_path_.c_str()), 0);
    EXPECT_EQ(IPLImageCopy(file, memory, settings_), 0);
    IPLStorageFileClose(file);
    return memory;
  }
  // libtiff's G4 coding of the page.
  std::vector<uint8_t> libtiff_g4() {
    // Besides returning the bytes, this fills g4_flags_, which is 0 until then. A test must call
    // it before it passes the flags to coded_page(), or the bytes would be described with the
    // wrong order.
    const std::string path = temp_file("coded_g4.tif");
    copytest::write_tiff(path, page_, copytest::Coding::g4);
    ImageDesc memory = 0;
    EXPECT_EQ(IPLStorageFileCache(storage_, &memory, path.c_str(), settings_), 0);
    EXPECT_EQ(GetImageAttr(memory, 223, &status_), 0x1u) << "cached as coded data";
    g4_flags_ = GetImageAttr(memory, IMGATTR_FORMATFLAGS, &status_);
    std::vector<uint8_t> bytes = held_bytes(memory);
    DeleteImageDesc(memory);
    return bytes;
  }

  const copytest::Picture page_ = stripes(203, 40);
  const std::string raw_path_ = temp_file("coded_raw.tif");
  HIPLSETTINGS settings_ = 0;
  DWORD g4_flags_ = 0;  // the order of libtiff's coded bytes as the file filter gives them
  ZERR status_ = 0;
};

// Lines asked of a page held coded in memory: the page is decoded, and the
// descriptor holds the lines from then on, as for any kind it is asked.
TEST_F(IplStorageCoded, GetImageDecodesAPageHeldCoded) {
  struct Case {
    const char* name;
    DWORD held;   // 0: libtiff's G4 bytes stored as the board stores a page
    DWORD asked;
    DWORD kind;
  };
  const Case cases[] = {
      {"libtiff g4 as runs", 0, ZGCOMPREE, 4},  {"libtiff g4 as raw", 0, ZGCOMPRAW, 2},
      {"g4", ZGCOMPG4, ZGCOMPREE, 4},          {"g3 1d", ZGCOMPG31D, ZGCOMPREE, 4},
      {"g3 2d", ZGCOMPG32D, ZGCOMPRAW, 2},     {"packbytes", ZGCOMPPACKBYTES, ZGCOMPPACKDIB, 2},
  };
  const std::vector<uint8_t> g4 = libtiff_g4();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageDesc memory = c.held == 0 ? coded_page(page_, ZGCOMPG4, g4_flags_, g4) : coded_by_copy(c.held);
    ZERR s = 0;
    ASSERT_EQ(GetImageAttr(memory, 223, &s), 0x1u) << "coded data only";
    // Both values are read while the page is still coded, to be compared once it has been decoded.
    const DWORD bytes = GetImageAttr(memory, 133, &s);
    const DWORD dpi = GetImageAttr(memory, IMGATTR_XRES, &s);
    ImageDesc out = 0;
    HIPLIMAGE image = 0;
    ASSERT_EQ(IPLStorageGetImage(memory, &out, &image, c.asked, IPL_STG_DELETE_SOURCE | IPL_STG_BITONAL), 0);
    EXPECT_EQ(out, memory) << "decoded in place";
    ASSERT_NE(image, 0u);
    EXPECT_EQ(GetImageAttr(memory, IMGATTR_MEMKIND, &s), c.kind);
    // A packed bitmap request reports raw lines: the packbytes case asks for ZGCOMPPACKDIB and
    // expects kind 2 with ZGCOMPRAW.
    EXPECT_EQ(GetImageAttr(memory, IMGATTR_COMPFORMAT, &s), c.asked == ZGCOMPREE ? DWORD{ZGCOMPREE} : DWORD{ZGCOMPRAW});
    EXPECT_EQ(GetImageAttr(memory, IMGATTR_WIDTH, &s), page_.width);
    EXPECT_EQ(GetImageAttr(memory, IMGATTR_XRES, &s), dpi);
    EXPECT_EQ(GetImageAttr(memory, 133, &s), bytes) << "the count of what was stored stays";
    EXPECT_TRUE(copytest::memory_picture(memory) == page_);
    // Asked again, the lines are there: nothing is decoded twice.
    HIPLIMAGE again = 0;
    // This always asks for runs, also after a case that asked for raw lines. The handle must stay
    // the same even then, as the held image is converted in place.
    ASSERT_EQ(IPLStorageGetImage(memory, &out, &again, ZGCOMPREE, IPL_STG_BITONAL), 0);
    EXPECT_EQ(again, image);
    EXPECT_EQ(DeleteImageDesc(memory), 0);
  }
}

// A page decoded for a reader keeps its coded data beside the lines: a copy
// into the same coded form then moves the data unchanged (no line is made,
// nothing is coded again), as long as no one changed the page. A page whose
// lines changed, in place or by another image held, is coded from its
// lines, and the copy holds the changed page.
TEST_F(IplStorageCoded, ADecodedPageKeepsItsCodedDataUntilItChanges) {
  // moved tells whether the copy should pass the coded bytes on unchanged. An ASSERT that fails
  // inside a change function leaves only that function.
  struct Case {
    const char* name;
    void (*change)(ImageDesc memory, HIPLIMAGE image);
    bool moved;
  };
  const Case cases[] = {
      {"only read", [](ImageDesc, HIPLIMAGE) {}, true},
      {"read as raw lines too", [](ImageDesc memory, HIPLIMAGE) {
         ZERR s = 0;
         // Asking for kind 2 only turns the lines into another form, so the coded data stays
         // valid. Kind 0x20, used in the last case, counts as a change even though nothing is
         // drawn.
         SetImageAttr(memory, IMGATTR_MEMKIND, 2, &s);
         ASSERT_EQ(s, 0);
       }, true},
      {"a record changed in place", [](ImageDesc, HIPLIMAGE image) {
         uint16_t* record = nullptr;
         // The address points into the image's own line, so the write below changes the page
         // without any call that could report it. In row 7 the first black run covers pixels 9 to
         // 14, so its start goes from 9 to 10, still below its end at 15.
         ASSERT_EQ(IPLImageGet(image, IPLI_LineAddress, 7, &record, sizeof record), 0);
         ASSERT_GE(record[0], 12);
         record[1] = static_cast<uint16_t>(record[1] + 1);  // the first black run starts a pixel later
         ASSERT_LT(record[1], record[2]);
       }, false},
      {"another image held", [](ImageDesc memory, HIPLIMAGE image) {
         HIPLIMAGE copy = 0;
         // The copy shows the same pixels, so this case proves that holding another image is
         // enough to give up the coded data, whatever the image shows.
         ASSERT_EQ(IPLImageCopyToFMT(image, &copy, ZGCOMPRAW), 0);
         ASSERT_EQ(IPLStoragePutImage(memory, copy), 0);
       }, false},
      {"drawn on as a bitmap", [](ImageDesc memory, HIPLIMAGE) {
         ZERR s = 0;
         SetImageAttr(memory, IMGATTR_MEMKIND, 0x20, &s);
         ASSERT_EQ(s, 0);
       }, false},
  };
  const std::vector<uint8_t> g4 = libtiff_g4();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageDesc memory = coded_page(page_, ZGCOMPG4, g4_flags_, g4);
    ImageDesc out = 0;
    HIPLIMAGE image = 0;
    ASSERT_EQ(IPLStorageGetImage(memory, &out, &image, ZGCOMPREE, IPL_STG_BITONAL), 0);
    ZERR s = 0;
    // Only the lowest bit is tested, since the page now has lines beside its coded data; before
    // decoding the whole value was 1.
    EXPECT_EQ(GetImageAttr(memory, 223, &s) & 0x1, 0x1u) << "the coded form is still offered";
    c.change(memory, image);
    copytest::Picture changed;
    if (!c.moved) {
      ImageDesc lines = 0;
      HIPLIMAGE held = 0;
      // The changed page is read before the copy is made, so that the copy has something to be
      // compared with.
      ASSERT_EQ(IPLStorageGetImage(memory, &lines, &held, ZGCOMPRAW, IPL_STG_BITONAL), 0);
      changed = copytest::memory_picture(memory);
      EXPECT_EQ(GetImageAttr(memory, 223, &s) & 0x1, 0u) << "a changed page offers no coded data";
      // Only this case must differ from page_; the image put in by the case after it has the same
      // pixels.
      if (std::string(c.name) == "a record changed in place") {
        EXPECT_FALSE(changed == page_);
      }
    }

    ImageDesc copy = 0;
    ASSERT_EQ(IPLStorageCreateDescrip(0, 14, &copy, IPL_STG_BY_ID), 0);
    // The target gets the same coding and flags as the source, which is what lets the bytes move
    // over as they are.
    SetImageAttr(copy, IMGATTR_COMPFORMAT, ZGCOMPG4, &s);
    SetImageAttr(copy, IMGATTR_FORMATFLAGS, g4_flags_, &s);
    ASSERT_EQ(IPLImageCopy(memory, copy, settings_), 0);
    DWORD lines = 0;
    // The number of lines decompressed tells the two ways apart: 0 when bytes were moved, 40 when
    // the page was coded from its lines. It covers the last copy only, as three changed cases in a
    // row each expect 40.
    IPLSettingsGet(settings_, IPLS_uLinesDecomped, 0, &lines, sizeof lines);
    if (c.moved) {
      EXPECT_EQ(lines, 0u) << "no line made";
      EXPECT_EQ(held_bytes(copy), g4) << "the coded data as they came";
      EXPECT_EQ(GetImageAttr(memory, IMGATTR_COMPFORMAT, &s), DWORD{ZGCOMPG4}) << "the source gave its coded form";
    } else {
      EXPECT_EQ(lines, page_.height) << "coded from its lines";
      ImageDesc decoded = 0;
      HIPLIMAGE again = 0;
      // The recoded bytes are not compared directly; decoding them and comparing the pixels is
      // enough.
      ASSERT_EQ(IPLStorageGetImage(copy, &decoded, &again, ZGCOMPRAW, IPL_STG_BITONAL), 0);
      EXPECT_TRUE(copytest::memory_picture(copy) == changed) << "the page as it is now";
    }
    EXPECT_EQ(DeleteImageDesc(copy), 0);
    EXPECT_EQ(DeleteImageDesc(memory), 0);
  }
}

// Coded data that does not decode into the whole page gives -22 and
// leaves the descriptor as it was: coded, its bytes unchanged, nothing
// handed out, nothing left behind.
TEST_F(IplStorageCoded, BrokenCodedDataGivesAStatusAndStaysCoded) {
  const std::vector<uint8_t> g4 = libtiff_g4();
  // The size keeps the loop below inside the data: with 41 bytes it clears 13 to 24.
  ASSERT_GT(g4.size(), 40u);
  std::vector<uint8_t> scrambled = g4;
  for (size_t i = g4.size() / 3; i < g4.size() / 3 + 12; ++i) scrambled[i] = 0x00;  // a run of zeros: no code
  const std::vector<uint8_t> half(g4.begin(), g4.begin() + static_cast<std::ptrdiff_t>(g4.size() / 2));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {{"zeros", std::vector<uint8_t>(40, 0)}, {"cut in half", half}, {"zeros inside", scrambled},
                        {"one byte", {0xFF}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageDesc memory = coded_page(page_, ZGCOMPG4, g4_flags_, c.bytes);
    ImageDesc out = 0;
    HIPLIMAGE image = 0;
    // The first call loads the tables of the objects a decode makes.
    EXPECT_EQ(IPLStorageGetImage(memory, &out, &image, ZGCOMPREE, IPL_STG_BITONAL), ZERR_BAD_DATA);
    const DWORD handles = zwin_handle_count();
    // The delete option is set on purpose: after a failure the source must survive it, as the
    // queries below show.
    EXPECT_EQ(IPLStorageGetImage(memory, &out, &image, ZGCOMPRAW, IPL_STG_BITONAL | IPL_STG_DELETE_SOURCE),
              ZERR_BAD_DATA);
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(image, 0u);
    EXPECT_EQ(zwin_handle_count(), handles) << "the decoded copy was deleted";
    ZERR s = 0;
    EXPECT_EQ(GetImageAttr(memory, 223, &s), 0x1u) << "still coded";
    EXPECT_EQ(GetImageAttr(memory, IMGATTR_COMPFORMAT, &s), DWORD{ZGCOMPG4});
    EXPECT_EQ(held_bytes(memory), c.bytes);
    EXPECT_EQ(DeleteImageDesc(memory), 0);
  }
}

// A plain TEST, as the conversion needs neither an open library nor a storage object. The coded
// formats give 1, raw and packed bitmaps 2, and runs 4.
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
