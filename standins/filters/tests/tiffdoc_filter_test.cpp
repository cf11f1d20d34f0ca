#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "filter_support.h"
#include "win/file.h"
#include "win/testing.h"

namespace {

using ftest::Bytes;
using ftest::Image;

// A document descriptor of the TIFF document filter, with its page filter.
class Doc {
 public:
  Doc(const ftest::Filters& filters, const std::string& path) {
    ZERR status = 0;
    doc_ = CreateDocDesc(filters.document("MTIFF"), &status);
    EXPECT_EQ(status, 0);
    SetDocAttr(doc_, DOCATTR_PAGEPROC, reinterpret_cast<LPARAM>(filters.page("MTIFF")), &status);
    SetDocAttr(doc_, DOCATTR_FILENAME, reinterpret_cast<LPARAM>(path.c_str()), &status);
    EXPECT_EQ(status, 0);
  }
  ~Doc() { DeleteDocDesc(doc_); }
  operator DocDesc() const { return doc_; }
  DWORD pages() const {
    ZERR status = 0;
    const DWORD count = GetDocAttr(doc_, DOCATTR_PAGECOUNT, &status);
    EXPECT_EQ(status, 0);
    return count;
  }
  // Writes page `number` (0: after the last) holding `lines` of a 64 x 16 bitonal picture.
  ZERR add(LPARAM number, const Bytes& lines) const {
    ZERR status = 0;
    ImageDesc page = DocCreateImage(doc_, 1, number, &status);
    if (page == 0) return status;
    Image view(page);
    ftest::set_layout(view, {64, 16, 1, 1, 0x10, 0x2});
    status = ftest::store_all(page, lines);
    view.release();
    const ZERR closed = DocCloseoutImage(doc_, page);
    return status != 0 ? status : closed;
  }
  // The lines of page `number` through the page filter.
  Bytes read(LPARAM number) const {
    ZERR status = 0;
    ImageDesc page = DocOpenImage(doc_, 1, number, &status);
    EXPECT_EQ(status, 0);
    if (page == 0) return {};
    Bytes lines = ftest::retrieve_all(page).bytes;
    EXPECT_EQ(DocCloseoutImage(doc_, page), 0);
    return lines;
  }

 private:
  DocDesc doc_ = 0;
};

// A picture per page, told apart by its first byte.
Bytes page_lines(uint8_t mark) {
  Bytes lines = ftest::bitonal_picture(64, 16);
  lines[0] = mark;
  return lines;
}

// A writer waits for another to let the document go before it is refused:
// on the test clock that wait passes at once.
class TestClock {
 public:
  TestClock() { zwin_test_clock_set(1000); }
  ~TestClock() { zwin_test_clock_release(); }
};

void expect_sound(const std::string& path) {
  std::string output;
  EXPECT_EQ(ftest::tiffinfo(path, &output), 0) << output;
  EXPECT_EQ(output.find("rror"), std::string::npos) << output;
}

class TiffDocument : public testing::Test {
 protected:
  // A document of three pages marked 1, 2 and 3.
  void make_three() {
    Doc doc(filters, path);
    ASSERT_EQ(CreateDoc(doc), 0);
    EXPECT_EQ(doc.pages(), 0u);
    for (uint8_t mark : {1, 2, 3}) ASSERT_EQ(doc.add(0, page_lines(mark)), 0);
    EXPECT_EQ(doc.pages(), 3u);
    EXPECT_EQ(CloseDoc(doc), 0);
  }
  // The marks of the document's pages as libtiff reads them.
  std::vector<int> marks() const {
    std::vector<int> out;
    for (int page = 0; page < ftest::tiff_pages(path); ++page) out.push_back(ftest::read_tiff(path, page).lines[0]);
    return out;
  }

  ftest::Filters filters;
  std::string path = ftest::temp_file("document.tif");
};

TEST_F(TiffDocument, CreatedPagesFormAMultiPageFile) {
  make_three();
  expect_sound(path);
  EXPECT_EQ(marks(), (std::vector<int>{1, 2, 3}));
  for (int page = 0; page < 3; ++page) {
    EXPECT_EQ(ftest::read_tiff(path, page).lines, page_lines(static_cast<uint8_t>(page + 1)));
  }
  Doc doc(filters, path);
  ASSERT_EQ(OpenDoc(doc), 0);
  EXPECT_EQ(doc.pages(), 3u);
  EXPECT_EQ(doc.read(2), page_lines(2));
  ZERR status = 0;
  for (LPARAM bad : {LPARAM{0}, LPARAM{4}, LPARAM{-1}}) {
    EXPECT_EQ(DocOpenImage(doc, 1, bad, &status), 0u);
    EXPECT_EQ(status, -162);
  }
}

TEST_F(TiffDocument, RemovingPagesUpToTheLast) {
  make_three();
  Doc doc(filters, path);
  ASSERT_EQ(OpenDoc(doc), 0);
  ZERR status = 0;
  ImageDesc last = DocOpenImage(doc, 1, 3, &status);
  ASSERT_NE(last, 0u);
  EXPECT_EQ(DocRemoveImage(doc, last), 0);
  EXPECT_EQ(doc.pages(), 2u);
  expect_sound(path);
  EXPECT_EQ(marks(), (std::vector<int>{1, 2}));

  // Two pages open: taking out the first moves the second down.
  ImageDesc first = DocOpenImage(doc, 1, 1, &status);
  ImageDesc second = DocOpenImage(doc, 1, 2, &status);
  EXPECT_EQ(DocRemoveImage(doc, first), 0);
  EXPECT_EQ(marks(), (std::vector<int>{2}));
  EXPECT_EQ(DocRemoveImage(doc, second), 0);
  EXPECT_EQ(doc.pages(), 0u);
  EXPECT_EQ(ftest::tiff_pages(path), -1) << "a file without pages is no image file any more";
  EXPECT_EQ(DocRemoveImage(doc, second), ZERR_BAD_HANDLE) << "a page is given back once";
}

TEST_F(TiffDocument, NewPagesGoToTheirPlace) {
  make_three();
  Doc doc(filters, path);
  ASSERT_EQ(OpenDoc(doc), 0);
  ASSERT_EQ(doc.add(2, page_lines(7)), 0);
  ASSERT_EQ(doc.add(1, page_lines(8)), 0);
  ASSERT_EQ(doc.add(9, page_lines(9)), 0) << "a number past the end adds after the last";
  EXPECT_EQ(doc.pages(), 6u);
  expect_sound(path);
  EXPECT_EQ(marks(), (std::vector<int>{8, 1, 7, 2, 3, 9}));
  EXPECT_EQ(doc.read(3), page_lines(7));
}

// A chain of many small pages is read a stretch of the file at a time;
// directories that cross the end of a stretch are read whole.
TEST_F(TiffDocument, ManyPagesAreCountedAndKeptInOrder) {
  std::vector<int> written;
  {
    Doc doc(filters, path);
    ASSERT_EQ(CreateDoc(doc), 0);
    for (int mark = 1; mark <= 60; ++mark) {
      ASSERT_EQ(doc.add(0, page_lines(static_cast<uint8_t>(mark))), 0);
      written.push_back(mark);
    }
    EXPECT_EQ(CloseDoc(doc), 0);
  }
  Doc doc(filters, path);
  ASSERT_EQ(OpenDoc(doc), 0);
  EXPECT_EQ(doc.pages(), 60u);
  ASSERT_EQ(doc.add(30, page_lines(99)), 0);
  written.insert(written.begin() + 29, 99);
  EXPECT_EQ(doc.pages(), 61u);
  EXPECT_EQ(doc.read(61), page_lines(60));
  expect_sound(path);
  EXPECT_EQ(marks(), written);
}

// One writer at a time: a document open to be written holds its file, so a
// second writer is refused (-3) until the first closes, and no one deletes
// the file meanwhile; readers read on. Pages of both writers are kept.
TEST_F(TiffDocument, OneWriterAtATime) {
  make_three();
  TestClock clock;
  Doc first(filters, path), second(filters, path);
  ASSERT_EQ(OpenDoc(first), 0);
  EXPECT_EQ(OpenDoc(second), -3);
  EXPECT_EQ(CreateDoc(second), ZERR_EXISTS);
  EXPECT_NE(RemoveDoc(second), 0);
  ASSERT_EQ(first.add(0, page_lines(4)), 0);
  ZERR status = 0;
  SetDocAttr(second, DOCATTR_OPENMODE, 0, &status);
  ASSERT_EQ(OpenDoc(second), 0) << "a reader is let in";
  EXPECT_EQ(second.pages(), 4u);
  EXPECT_EQ(second.read(4), page_lines(4));
  EXPECT_EQ(DocCreateImage(second, 1, 0, &status), 0u);
  EXPECT_EQ(status, -3);
  EXPECT_EQ(CloseDoc(second), 0);
  SetDocAttr(second, DOCATTR_OPENMODE, 2, &status);
  ASSERT_EQ(first.add(0, page_lines(5)), 0);
  ASSERT_EQ(CloseDoc(first), 0);
  ASSERT_EQ(OpenDoc(second), 0) << "the first writer let go";
  EXPECT_EQ(OpenDoc(first), -3);
  ASSERT_EQ(second.add(0, page_lines(6)), 0);
  ASSERT_EQ(CloseDoc(second), 0);
  expect_sound(path);
  EXPECT_EQ(marks(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// Another writer, outside this process's document filter, changes the
// document between two appends of one writer here: its change is found,
// and the next page goes after the last page the file really has.
uint32_t le32(const Bytes& b, size_t at) {
  return at + 4 <= b.size() ? b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24 : 0;
}

// Takes the last page out of a little-endian classic TIFF file by zeroing
// its predecessor's link, in place: the file keeps its size.
void unlink_last_page(const std::string& path) {
  const Bytes bytes = ftest::read_bytes(path);
  std::vector<size_t> links{4};
  for (uint32_t ifd = le32(bytes, 4); ifd != 0 && ifd + 2 <= bytes.size() && links.size() < 100;) {
    links.push_back(ifd + 2 + 12 * size_t{uint16_t(bytes[ifd] | bytes[ifd + 1] << 8)});
    ifd = le32(bytes, links.back());
  }
  ASSERT_GE(links.size(), 3u);  // the header's, then one a page
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(links[links.size() - 2]));
  file.write("\0\0\0\0", 4);
}

TEST_F(TiffDocument, AnotherWritersChangeBetweenAppendsIsFound) {
  const std::string other_page = ftest::temp_file("other.tif");
  ftest::write_tiff(other_page, 64, 16, 1, 1, page_lines(9), PHOTOMETRIC_MINISWHITE);
  struct Case {
    const char* change;
    std::function<void()> make;
    std::vector<int> marks;
  };
  const Case cases[] = {
      {"nothing", [] {}, {1, 2, 3, 4}},
      {"a page appended by tiffcp", [&] { ASSERT_EQ(ftest::tiffcp({"-a"}, other_page, path), 0); }, {1, 2, 3, 9, 4}},
      {"the last page taken out, the size kept", [&] { unlink_last_page(path); }, {1, 2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    std::filesystem::remove(path);
    make_three();
    c.make();
    Doc doc(filters, path);
    ASSERT_EQ(OpenDoc(doc), 0);
    EXPECT_EQ(doc.pages(), c.marks.size() - 1);
    ASSERT_EQ(doc.add(0, page_lines(4)), 0);
    ASSERT_EQ(CloseDoc(doc), 0);
    expect_sound(path);
    EXPECT_EQ(marks(), c.marks);
  }
}

TEST_F(TiffDocument, DroppedNewPageLeavesTheDocumentAsItWas) {
  make_three();
  Doc doc(filters, path);
  ASSERT_EQ(OpenDoc(doc), 0);
  ZERR status = 0;
  ImageDesc page = DocCreateImage(doc, 1, 2, &status);
  ASSERT_NE(page, 0u);
  ImageDesc open_page = DocOpenImage(doc, 1, 1, &status);
  ASSERT_NE(open_page, 0u);
  EXPECT_EQ(DocCreateImage(doc, 1, 0, &status), 0u);
  EXPECT_EQ(status, ZERR_ALREADY_OPEN) << "one new page at a time";
  EXPECT_EQ(DocRemoveImage(doc, open_page), ZERR_ALREADY_OPEN) << "no page taken out while one is written";
  EXPECT_EQ(PackDoc(doc), ZERR_ALREADY_OPEN);
  Image view(page);
  ftest::set_layout(view, {64, 16, 1, 1, 0x10, 0x2});
  EXPECT_EQ(ftest::store_all(page, page_lines(5)), 0);
  view.release();
  EXPECT_EQ(DocRemoveImage(doc, page), 0);
  EXPECT_EQ(doc.pages(), 3u);
  EXPECT_EQ(marks(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(DocCloseoutImage(doc, open_page), 0);
}

// G4 pages reach the file while their bytes come. One that is refused (a
// second strip for a page of one) or dropped leaves the pages there were,
// and the next page joins them.
TEST_F(TiffDocument, CodedPagesWrittenAsTheyComeJoinOnlyWhenWhole) {
  const std::string coded = ftest::temp_file("coded.tif");
  ftest::write_tiff(coded, 64, 16, 1, 1, page_lines(7), PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4);
  const Bytes g4 = ftest::read_tiff(coded).strips.front();
  ASSERT_GT(g4.size(), 8u);
  struct Case {
    const char* what;
    std::vector<size_t> strip_ends;
    bool drop;
    ZERR closed;
    std::vector<int> marks;
  };
  const Case cases[] = {
      {"whole, in small blocks", {}, false, 0, {1, 2, 3, 7}},
      {"a second strip", {g4.size() / 2}, false, ZERR_BAD_PARAM, {1, 2, 3}},
      {"an empty strip before the bytes", {0}, false, ZERR_BAD_PARAM, {1, 2, 3}},
      {"dropped", {}, true, 0, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path);
    make_three();
    Doc doc(filters, path);
    ASSERT_EQ(OpenDoc(doc), 0);
    ZERR status = 0;
    ImageDesc page = DocCreateImage(doc, 1, 0, &status);
    ASSERT_NE(page, 0u);
    Image view(page);
    ftest::set_layout(view, {64, 16, 1, 1, 0x8, 0x8});
    view.release();
    EXPECT_EQ(ftest::store_all(page, g4, c.strip_ends, 5), 0);
    EXPECT_EQ(c.drop ? DocRemoveImage(doc, page) : DocCloseoutImage(doc, page), c.closed);
    EXPECT_EQ(doc.pages(), c.marks.size());
    ASSERT_EQ(doc.add(0, page_lines(4)), 0) << "the next page after it";
    ASSERT_EQ(CloseDoc(doc), 0);
    expect_sound(path);
    std::vector<int> after = c.marks;
    after.push_back(4);
    EXPECT_EQ(marks(), after);
  }
}

TEST_F(TiffDocument, PackGivesBackTheRoomOfRemovedPages) {
  make_three();
  Doc doc(filters, path);
  ASSERT_EQ(OpenDoc(doc), 0);
  ZERR status = 0;
  EXPECT_EQ(DocRemoveImage(doc, DocOpenImage(doc, 1, 2, &status)), 0);
  const auto before = std::filesystem::file_size(path);
  EXPECT_EQ(PackDoc(doc), 0);
  EXPECT_LT(std::filesystem::file_size(path), before);
  expect_sound(path);
  EXPECT_EQ(marks(), (std::vector<int>{1, 3}));
  EXPECT_EQ(doc.read(2), page_lines(3));
  ASSERT_EQ(doc.add(0, page_lines(4)), 0) << "a packed document takes new pages";
  EXPECT_EQ(marks(), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(CloseDoc(doc), 0);
  EXPECT_EQ(PackDoc(doc), ZERR_NOT_OPEN);
}

TEST_F(TiffDocument, PackKeepsCodedPagesAsTheyAre) {
  const std::string plain = ftest::temp_file("plain.tif");
  ftest::write_tiff(plain, 200, 50, 8, 3, ftest::colour_picture(200, 50), PHOTOMETRIC_RGB);
  ASSERT_EQ(ftest::tiffcp({"-c", "jpeg", "-r", "16"}, plain, path), 0);
  const ftest::TiffPage before = ftest::read_tiff(path, 0, true);
  Doc doc(filters, path);
  ASSERT_EQ(OpenDoc(doc), 0);
  EXPECT_EQ(PackDoc(doc), 0);
  expect_sound(path);
  const ftest::TiffPage after = ftest::read_tiff(path, 0, true);
  EXPECT_EQ(after.strips, before.strips);
  EXPECT_EQ(after.lines, before.lines);
}

TEST_F(TiffDocument, ExistingFileAndTheOverwriteRoad) {
  make_three();
  Doc doc(filters, path);
  EXPECT_EQ(CreateDoc(doc), ZERR_EXISTS);
  EXPECT_EQ(RemoveDoc(doc), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_EQ(CreateDoc(doc), 0);
  ASSERT_EQ(doc.add(0, page_lines(6)), 0);
  EXPECT_EQ(marks(), (std::vector<int>{6}));
}

TEST_F(TiffDocument, ReadOnlyDocumentsAskForASecondOpen) {
  make_three();
  TestClock clock;
  // Another open that lets no one write keeps the document read-only.
  HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  Doc doc(filters, path);
  EXPECT_EQ(OpenDoc(doc), -3);
  ZERR status = 0;
  SetDocAttr(doc, DOCATTR_OPENMODE, 0, &status);
  ASSERT_EQ(OpenDoc(doc), 0);
  EXPECT_EQ(doc.pages(), 3u);
  EXPECT_EQ(doc.read(1), page_lines(1));
  EXPECT_EQ(DocCreateImage(doc, 1, 0, &status), 0u);
  EXPECT_EQ(status, -3);
  EXPECT_EQ(PackDoc(doc), -3);
  CloseHandle(reader);
}

TEST_F(TiffDocument, FilesThatAreNoDocuments) {
  Doc doc(filters, path);
  EXPECT_EQ(OpenDoc(doc), ZERR_FILE_NOT_FOUND);
  ftest::write_bytes(path, ftest::read_bytes(ftest::fixture("bmp/gray_13x40.bmp")));
  EXPECT_EQ(OpenDoc(doc), -136);
  const struct {
    const char* what;
    Bytes bytes;
  } damaged[] = {
      {"a chain that loops back on itself", {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 8, 0, 0, 0}},
      {"a directory that runs past the end of the file", {'I', 'I', 42, 0, 8, 0, 0, 0, 200, 0, 1, 2}},
      // libtiff reads no page of a file whose first directory is empty.
      {"an empty first directory", {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"an empty directory after the first",
       {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 1, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : damaged) {
    ftest::write_bytes(path, c.bytes);
    for (LPARAM mode : {2, 0}) {
      ZERR status = 0;
      SetDocAttr(doc, DOCATTR_OPENMODE, mode, &status);
      EXPECT_EQ(OpenDoc(doc), -14) << c.what << ", open mode " << mode;
      CloseDoc(doc);
    }
    EXPECT_EQ(ftest::read_bytes(path), c.bytes) << c.what;
  }
}

}  // namespace
