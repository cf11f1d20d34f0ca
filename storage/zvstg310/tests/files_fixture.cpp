/*
 * Sets up a loaded session on a test INI file and gives the tests helpers to write and recognise
 * pages. Each page is a bitonal picture drawn from a seed number. write_page sends it through the
 * storage API into a document, and seeds_in reads the file back and tells which seeds it holds, in
 * page order.
 */
#include "files_fixture.h"

#include "filterhub.h"
#include "ipl/formats.h"
#include "test_files.h"

namespace stgtest {

FilesTest::FilesTest() {
  ztest::write_file("C:\\DATA\\.keep", "");  // the folder of the test's files
  write_ini(kStorageList, kDocumentList);
  session = std::make_unique<Session>();
  EXPECT_EQ(session->refresh(), 0);
  EXPECT_TRUE(session->activate("MTIFF"));
  // Set after the filter is activated, because select_filter replaces both values with those of
  // the filter's record.
  EXPECT_EQ(session->set(STG_SET_dwfCompression, ZGCOMPG4), 0);
  EXPECT_EQ(session->set(STG_SET_dwfCompFormat, ZGFMT_CODED_MSB_FIRST), 0);
}

std::string FilesTest::source(int seed) {
  const std::string path = temp_path("source" + std::to_string(seed) + ".tif");
  write_bitonal_tiff(path, kWidth, kHeight, bitonal_lines(kWidth, kHeight, seed));
  return path;
}

ZERR FilesTest::write_page(const std::string& name, DWORD page, DWORD mode, int seed, DWORD* pages) {
  const ZVStorageHandle s = *session;
  ImageDesc from = 0;
  if (ZERR status = STG_ImageOpen(s, source(seed).c_str(), &from)) return status;
  DocDesc doc = 0;
  ImageDesc to = 0;
  ZERR status = STG_CreateDoc(s, name.c_str(), page, mode, &doc, &to, pages);
  if (status == 0) {
    SetImageAttr(to, IMGATTR_COMPFORMAT, session->number(STG_SET_dwfCompression), &status);
    SetImageAttr(to, IMGATTR_FORMATFLAGS, session->number(STG_SET_dwfCompFormat), &status);
    status = STG_ImageCopy(s, from, to);
    const ZERR closed = STG_DocAsImageClose(s, doc, to);
    // The document is closed even after a failed copy, and the earlier error wins.
    if (status == 0) status = closed;
  }
  STG_ImageClose(s, from);
  return status;
}

void FilesTest::make_document(const std::string& name, const std::vector<int>& seeds) {
  DWORD pages = 0;
  for (int seed : seeds) ASSERT_EQ(write_page(name, 0, STG_WRITE_APPEND, seed, &pages), 0);
  ASSERT_EQ(pages, seeds.size());
}

std::vector<int> FilesTest::seeds_in(const std::string& name) {
  std::vector<int> seeds;
  const int count = tiff_pages(name);
  for (int i = 0; i < count; ++i) {
    const Page page = read_page(name, i);
    // A page that matches none of the seeds 0 to 9 is reported as -1.
    int found = -1;
    for (int seed = 0; seed < 10 && found < 0; ++seed) {
      if (page.width == kWidth && page.height == kHeight && page.lines == bitonal_lines(kWidth, kHeight, seed)) {
        found = seed;
      }
    }
    seeds.push_back(found);
  }
  return seeds;
}

}  // namespace stgtest
