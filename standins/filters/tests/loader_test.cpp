/*
 * Checks how filters are found and what they answer before any image is open. Filters supplies the
 * entry procedures; the tests call these directly with a null private pointer, then again through
 * descriptors made by the storage API, and expect the same constants both ways. The INI list
 * parser is tested on its own with a separate list.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "filter_support.h"
#include "test_files.h"
#include "tiff_page.h"
#include "win/module.h"

namespace {

using ftest::Filters;

TEST(FilterLoading, FoundByFilterPathAndTheLists) {
  Filters filters;
  for (const auto& [label, problem] : filters.problems) EXPECT_EQ(problem, "") << label;
  EXPECT_NE(filters.storage("TIFF"), nullptr);
  EXPECT_NE(filters.storage("BMP"), nullptr);
  EXPECT_NE(filters.storage("EMS"), nullptr);
  EXPECT_NE(filters.storage("MEM"), nullptr);
  EXPECT_NE(filters.document("MTIFF"), nullptr);
  // Both labels name ZTIFF32.FLT, and loading a library twice gives the same module, hence the
  // same address.
  EXPECT_EQ(filters.page("MTIFF"), filters.storage("TIFF")) << "the page library is the TIFF filter itself";
}

TEST(FilterLoading, ListsEndAtTheFirstEmptyKey) {
  // No Filters object here, as its constructor would write its own lists over this file. StgFlt3
  // is absent, so reading stops after two entries and StgFlt4 is not reached.
  ztest::write_file("C:\\WINDOWS\\Zivra200.ini",
                    "[WIN32 Storage Filters]\r\nStgFlt1=A,ONE.FLT\r\nStgFlt2=B,  TWO.FLT\r\nStgFlt4=D,FOUR.FLT\r\n");
  const auto entries = ftest::filter_list("WIN32 Storage Filters", "StgFlt");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1], (std::vector<std::string>{"B", "TWO.FLT"}));
}

TEST(FilterLoading, ConstantsWithoutPrivateData) {
  Filters filters;
  struct Case {
    const char* label;
    DWORD id;
    DWORD caps;
    DWORD writable;
    const char* extension;
  } cases[] = {
      {"BMP", STGFLT_ID_PACKEDDIB, STGCAPS_DISK, 0x10, "BMP"},
      {"TIFF", ZTIFF_FILTER_ID, STGCAPS_DISK, 0x20BF, "TIF"},
      {"EMS", 2, 0, 0x7FFF, ""},
      {"MEM", STGFLT_ID_MEMORY, 0, 0x7FFF, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    STORAGEPROC proc = filters.storage(c.label);
    ASSERT_NE(proc, nullptr);
    // The private size is asked with a null private pointer and no status.
    EXPECT_EQ(proc(nullptr, STGMSG_GETDATASIZE, 0, 0, nullptr), sizeof(void*));
    // Starts at a value other than 0, so the check below proves that the filter wrote it.
    ZERR status = 5;
    EXPECT_EQ(proc(nullptr, STGMSG_GETATTR, IMGATTR_FILTERID, 0, &status), c.id);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(proc(nullptr, STGMSG_GETATTR, IMGATTR_VERSION, 0, &status), 0x0100u);
    EXPECT_EQ(proc(nullptr, STGMSG_GETATTR, IMGATTR_FILTERCAPS, 0, &status), c.caps);
    EXPECT_EQ(proc(nullptr, STGMSG_GETATTR, IMGATTR_WRITECOMP, 0, &status), c.writable);
    char extension[4] = "xxx";
    // For this attribute the status carries the buffer size in, 4 here, and must come back as 0.
    status = sizeof extension;
    EXPECT_EQ(proc(nullptr, STGMSG_GETATTR, IMGATTR_DEFEXT, reinterpret_cast<LPARAM>(extension), &status),
              std::strlen(c.extension));
    EXPECT_EQ(status, 0);
    EXPECT_STREQ(extension, c.extension);
    status = 0;
    proc(nullptr, STGMSG_GETATTR, IMGATTR_WIDTH, 0, &status);
    EXPECT_EQ(status, -17) << "anything else needs private data";
    status = 0;
    // The filter's constants can be read but not set.
    proc(nullptr, STGMSG_SETATTR, IMGATTR_FILTERID, 9, &status);
    EXPECT_EQ(status, -11);

    // Through a descriptor the same answers come.
    ftest::Image image(proc);
    EXPECT_EQ(image.get(IMGATTR_FILTERID), c.id);
    EXPECT_EQ(image.get(IMGATTR_FILTERCAPS), c.caps);
    char small[2] = "";
    GetImageAttrString(image, IMGATTR_DEFEXT, small, sizeof small, &status);
    // "BMP" and "TIF" need 4 bytes with their terminator and overflow the 2 given; the empty
    // extension fits.
    EXPECT_EQ(status, std::strlen(c.extension) < 2 ? 0 : ZERR_BUFFER_SMALL);
  }
}

TEST(FilterLoading, DocumentFilterConstants) {
  Filters filters;
  ZERR status = 1;
  DocDesc doc = CreateDocDesc(filters.document("MTIFF"), &status);
  ASSERT_NE(doc, 0u);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(filters.document("MTIFF")(nullptr, DOCMSG_GETDATASIZE, 0, 0, &status), sizeof(void*));
  EXPECT_EQ(GetDocAttr(doc, DOCATTR_VERSION, &status), 0x0100u);
  char extension[4] = "";
  EXPECT_EQ(GetDocAttrString(doc, DOCATTR_DEFEXT, extension, sizeof extension, &status), 3u);
  EXPECT_STREQ(extension, "TIF");
  // A page count exists only for an open document, whereas the version and extension above are
  // answered without one.
  GetDocAttr(doc, DOCATTR_PAGECOUNT, &status);
  EXPECT_EQ(status, ZERR_NOT_OPEN);
  SetDocAttr(doc, DOCATTR_PAGECOUNT, 3, &status);
  EXPECT_EQ(status, -11);
  EXPECT_EQ(GetDocAttr(doc, DOCATTR_OPENMODE, &status), 2u);
  // Deleted by hand while the library is still loaded, since no holder like Image exists for
  // document descriptors.
  EXPECT_EQ(DeleteDocDesc(doc), 0);
}

}  // namespace
