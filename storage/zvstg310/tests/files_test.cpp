// Images and documents through a session: opening by trying the file
// filters, creating by label, the document functions, a file as page N and
// the attributes of a file.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "files_fixture.h"
#include "filterhub.h"
#include "ipl/formats.h"
#include "test_files.h"
#include "win/handles.h"

namespace stgtest {
namespace {

using Files = FilesTest;

// A BMP file of the seed's picture, written through the session.
std::string bmp_of(const Session& s, const std::string& from, const std::string& leaf) {
  // ASSERT_* needs a function that returns void, so this helper records failures with EXPECT and
  // goes on. The path comes back whether or not the file was written, and the caller's own open
  // then fails on it.
  const std::string name = temp_path(leaf);
  ImageDesc src = 0, dst = 0;
  EXPECT_EQ(STG_ImageOpen(s, from.c_str(), &src), 0);
  EXPECT_EQ(STG_ImageCreate(s, name.c_str(), "bmp", FALSE, &dst), 0) << "labels match without regard to case";
  // The compression is chosen on the empty target, before the copy stores a page in it.
  // AttributesOfAFile reads this same code back from a file made here.
  SetImageAttr(dst, IMGATTR_COMPFORMAT, ZGCOMPRAW, nullptr);
  EXPECT_EQ(STG_ImageCopy(s, src, dst), 0);
  // Both descriptors are closed and checked here because callers take their handle baseline after
  // this returns: one left open would be part of that baseline and go unnoticed.
  EXPECT_EQ(STG_ImageClose(s, dst), 0);
  EXPECT_EQ(STG_ImageClose(s, src), 0);
  return name;
}

TEST_F(Files, ImageOpenTriesEveryFileFilterInTurn) {
  const std::string bmp = bmp_of(*session, source(1), "one.bmp");
  // Counted after the BMP file is written, so the count at the end covers just the one open and
  // close, including whatever the refusing TIFF filter took up while trying the file.
  const DWORD handles = zwin_handle_count();
  ImageDesc image = 0;
  ASSERT_EQ(STG_ImageOpen(*session, bmp.c_str(), &image), 0) << "the TIFF filter refuses it, the BMP filter takes it";
  EXPECT_EQ(GetImageAttr(image, IMGATTR_FILTERID, nullptr), DWORD{STGFLT_ID_PACKEDDIB});
  // A bitonal row of 100 pixels needs 13 bytes and a BMP file pads it to 16, room for 128 pixels.
  // The width reported has to be the picture's, not the padded row's.
  EXPECT_EQ(GetImageAttr(image, IMGATTR_WIDTH, nullptr), kWidth);
  EXPECT_EQ(STG_ImageClose(*session, image), 0);
  EXPECT_EQ(zwin_handle_count(), handles);
}

TEST_F(Files, ImageOpenRefusals) {
  // The cases name this file as C:\DATA\text.tif and want ZERR_UNKNOWN_FORMAT, not
  // ZERR_FILE_NOT_FOUND, so both paths must lead to the same file. Its extension does not help it:
  // the contents decide.
  ztest::write_file(temp_path("text.tif"), "not an image at all");
  // Nonzero at the start, so a 0 found after a refusal can only have been written by a call.
  ImageDesc image = 0x77;
  struct Case {
    const char* what;
    const char* name;
    ImageDesc* out;
    ZERR want;
  } const cases[] = {
      {"no name", nullptr, &image, ZERR_BAD_POINTER},
      {"no out", "a.tif", nullptr, ZERR_BAD_POINTER},
      {"an empty name", "", &image, ZERR_BAD_FILE_SPEC},
      {"a missing file", "C:\\DATA\\missing.tif", &image, ZERR_FILE_NOT_FOUND},
      {"a file no filter reads", "C:\\DATA\\text.tif", &image, ZERR_UNKNOWN_FORMAT},
  };
  const DWORD handles = zwin_handle_count();
  for (const Case& c : cases) {
    EXPECT_EQ(STG_ImageOpen(*session, c.name, c.out), c.want) << c.what;
    // Without an out pointer the call never sees image, and for a null name the test leaves open
    // what becomes of the descriptor.
    if (c.name != nullptr && c.out != nullptr) {
      EXPECT_EQ(image, 0u) << c.what;
    }
  }
  EXPECT_EQ(zwin_handle_count(), handles);
  // A Session starts with no filters loaded. This test never writes a.tif, yet the status wanted
  // is not ZERR_FILE_NOT_FOUND, so the check for loaded filters has to come before the look for
  // the file.
  Session unloaded;
  EXPECT_EQ(STG_ImageOpen(unloaded, "a.tif", &image), STG_ERR_NOT_LOADED);
}

TEST_F(Files, ImageCreateByLabel) {
  const DWORD handles = zwin_handle_count();
  ImageDesc image = 0;
  // The memory filter takes a null name, since it has no file. The first case below gives it one
  // and is refused.
  ASSERT_EQ(STG_ImageCreate(*session, nullptr, "MEM", FALSE, &image), 0) << "an in-memory image";
  EXPECT_EQ(GetImageAttr(image, IMGATTR_FILTERID, nullptr), DWORD{STGFLT_ID_MEMORY});
  EXPECT_EQ(STG_ImageClose(*session, image), 0);
  EXPECT_EQ(zwin_handle_count(), handles);

  const std::string name = temp_path("made.tif");
  // The old contents are three bytes that are no TIFF file, so one comparison of the whole file
  // shows whether a call has touched it.
  ztest::write_file(name, "old");
  struct Case {
    const char* what;
    const char* name;
    const char* label;
    ZERR want;
  } const cases[] = {
      {"a file name for a filter that is no file filter", "C:\\DATA\\m.img", "MEM", ZERR_UNSUPPORTED},
      {"an existing file without overwrite", name.c_str(), "TIFF", ZERR_EXISTS},
      {"a label no storage filter has", "C:\\DATA\\x.tif", "PDF", ZERR_UNKNOWN_FORMAT},
      {"a document filter's label", "C:\\DATA\\x.tif", "MTIFF", ZERR_UNKNOWN_FORMAT},
      {"an empty label", "C:\\DATA\\x.tif", "", ZERR_BAD_POINTER},
      {"no label", "C:\\DATA\\x.tif", nullptr, ZERR_BAD_POINTER},
      {"an empty name", "", "TIFF", ZERR_BAD_FILE_SPEC},
  };
  for (const Case& c : cases) {
    // Set again in each round, so that a descriptor cleared by one case cannot pass for one
    // cleared by the next.
    image = 0x99;
    EXPECT_EQ(STG_ImageCreate(*session, c.name, c.label, FALSE, &image), c.want) << c.what;
    // A null label is refused before the descriptor is touched, so 0x99 stays. The other refusals
    // clear it to 0, even the empty label, which returns the same ZERR_BAD_POINTER.
    EXPECT_EQ(image, c.label != nullptr ? 0u : 0x99u) << c.what;
    EXPECT_EQ(zwin_handle_count(), handles) << c.what;
  }
  // The ZERR_EXISTS case named this file, so the refusal has to come before the file is opened for
  // writing and cut to nothing.
  EXPECT_EQ(ztest::read_file(name), "old");
  // With overwrite the old file stays until the new image closes whole: one
  // given up leaves it, and no temporary file beside it.
  ASSERT_EQ(STG_ImageCreate(*session, name.c_str(), "TIFF", TRUE, &image), 0);
  EXPECT_EQ(ztest::read_file(name), "old");
  // STG_ImageRemove gives the new image up and its descriptor with it, so no STG_ImageClose is
  // owed afterwards. The handle count below would show one still held.
  EXPECT_EQ(STG_ImageRemove(*session, image), 0);
  EXPECT_EQ(ztest::read_file(name), "old");
  EXPECT_EQ(zwin_handle_count(), handles);
  const auto files_beside = [&] {
    // The {} is a default-constructed directory_iterator, which is the end of any listing.
    // Counting all entries of the folder finds a leftover temporary file without knowing its name.
    return std::distance(std::filesystem::directory_iterator(std::filesystem::path(name).parent_path()), {});
  };
  // One written takes its place.
  const std::string page = source(1);
  // Counted only after source(1) has written its own file into place, which could otherwise add
  // one to the later count.
  const auto files = files_beside();
  ImageDesc source_image = 0;
  ASSERT_EQ(STG_ImageOpen(*session, page.c_str(), &source_image), 0);
  ASSERT_EQ(STG_ImageCreate(*session, name.c_str(), "TIFF", TRUE, &image), 0);
  EXPECT_EQ(STG_ImageCopy(*session, source_image, image), 0);
  // The copy has gone through, yet the name still shows the old contents: stores go elsewhere
  // until the close, and a reader never meets a half-written file under this name.
  EXPECT_EQ(ztest::read_file(name), "old");
  EXPECT_EQ(STG_ImageClose(*session, image), 0);
  EXPECT_NE(ztest::read_file(name), "old");
  EXPECT_EQ(STG_ImageClose(*session, source_image), 0);
  // The new file took over the old one's name and the temporary file is gone, so the number of
  // entries is the same as before.
  EXPECT_EQ(files_beside(), files);
}

// A page written over an old file but given up, even after every store went
// through, leaves the old file; so does one whose writes fail (a file size
// limit stands in for a full disk), and its close says so.
TEST_F(Files, AReplacementGivenUpOrFailingLeavesTheOldFile) {
  const std::string name = temp_path("kept.tif");
  ztest::write_file(name, "old");
  const auto files_beside = [&] {
    return std::distance(std::filesystem::directory_iterator(std::filesystem::path(name).parent_path()), {});
  };
  ImageDesc page = 0, image = 0;
  ASSERT_EQ(STG_ImageOpen(*session, source(1).c_str(), &page), 0);
  // The source file exists by now. Neither the image given up nor the one that fails may change
  // this number.
  const auto files = files_beside();
  ASSERT_EQ(STG_ImageCreate(*session, name.c_str(), "TIFF", TRUE, &image), 0);
  EXPECT_EQ(STG_ImageCopy(*session, page, image), 0);
  // The difference from ImageCreateByLabel is the full copy before it: even a complete page does
  // not replace the old file unless the image is closed.
  EXPECT_EQ(STG_ImageRemove(*session, image), 0);
  EXPECT_EQ(ztest::read_file(name), "old");

  // The limit in force is read first, because it is needed both for the hard limit below and to
  // put things back at the end.
  struct rlimit unlimited {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  // The image is created before the limit is lowered, so that creating it succeeds and the failure
  // falls on the copy or the close.
  ASSERT_EQ(STG_ImageCreate(*session, name.c_str(), "TIFF", TRUE, &image), 0);
  // A write beyond the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored the write returns an error instead, which the filter can turn into a status.
  const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit drops to 1 byte. An unprivileged process cannot raise a hard limit again
  // once lowered, so the hard one keeps its value and the restore below can work.
  const struct rlimit tiny = {1, unlimited.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
  // The status is not checked, because a failed write may show here or only when the image closes.
  // What the test demands is that the close reports it.
  STG_ImageCopy(*session, page, image);
  // Kept for later instead of checked at once: the limit holds for the whole process, so a failure
  // message going to a log file would run into it too.
  const ZERR closed = STG_ImageClose(*session, image);
  ::setrlimit(RLIMIT_FSIZE, &unlimited);
  // The signal's old handling returns only after the limit is lifted. The other way round, a large
  // write in between could end the process.
  std::signal(SIGXFSZ, ignored);
  EXPECT_EQ(closed, ZERR_WRITE);
  EXPECT_EQ(ztest::read_file(name), "old");
  EXPECT_EQ(STG_ImageClose(*session, page), 0);
  EXPECT_EQ(files_beside(), files) << "nothing left beside the old file";
}

// An in-memory image made through the session, its format never set: a copy
// into it holds the page (or fails with a status, holding nothing), and the
// page copied back out of it is the one copied in.
TEST_F(Files, AnInMemoryImageWithoutAFormatHoldsWhatIsCopiedIn) {
  const std::string doc_name = temp_path("memory_source.tif");
  make_document(doc_name, {2});
  struct Case {
    const char* what;
    int seed;
    // Decides how the page is opened and also how it is given back: a document page goes with its
    // document through STG_DocAsImageClose, a plain file through STG_ImageClose.
    bool from_document;
  } const cases[] = {
      {"an uncompressed file", 1, false},
      {"a G4 document page", 2, true},
  };
  const ZVStorageHandle s = *session;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageDesc from = 0;
    DocDesc doc = 0;
    DWORD pages = 0;
    if (c.from_document) {
      ASSERT_EQ(STG_DocAsImageOpen(s, doc_name.c_str(), 1, &pages, &doc, &from), 0);
    } else {
      ASSERT_EQ(STG_ImageOpen(s, source(c.seed).c_str(), &from), 0);
    }
    ImageDesc memory = 0;
    ASSERT_EQ(STG_ImageCreate(s, nullptr, "MEM", FALSE, &memory), 0);
    // The status is held back until the source is closed. From then on the memory image has to
    // stand on its own, so a copy that merely pointed into the open source would show up in the
    // steps below.
    const ZERR copied = STG_ImageCopy(s, from, memory);
    if (c.from_document) {
      EXPECT_EQ(STG_DocAsImageClose(s, doc, from), 0);
    } else {
      EXPECT_EQ(STG_ImageClose(s, from), 0);
    }
    EXPECT_EQ(copied, 0);
    EXPECT_NE(GetImageAttr(memory, IMGATTR_MEMKIND, nullptr), 0u) << "the page is held";
    EXPECT_EQ(GetImageAttr(memory, IMGATTR_WIDTH, nullptr), kWidth);
    EXPECT_EQ(GetImageAttr(memory, IMGATTR_HEIGHT, nullptr), kHeight);
    // The seed is part of the name, so the two rounds write from_memory_1.tif and
    // from_memory_2.tif and neither can read the other's result.
    const std::string out = temp_path(std::string("from_memory_") + std::to_string(c.seed) + ".tif");
    ImageDesc file = 0;
    ASSERT_EQ(STG_ImageCreate(s, out.c_str(), "TIFF", TRUE, &file), 0);
    EXPECT_EQ(STG_ImageCopy(s, memory, file), 0);
    EXPECT_EQ(STG_ImageClose(s, file), 0);
    EXPECT_EQ(STG_ImageClose(s, memory), 0);
    // libtiff decodes the file here, not the filters under test. A picture that came through
    // damaged would read as -1, and a second page would make the list longer.
    EXPECT_EQ(seeds_in(out), (std::vector<int>{c.seed}));
  }
}

TEST_F(Files, DocumentsWrittenThroughTheSessionOpenWithLibtiff) {
  const std::string name = temp_path("three.tif");
  make_document(name, {1, 2, 3});
  EXPECT_EQ(tiffinfo(name), 0);
  EXPECT_EQ(seeds_in(name), (std::vector<int>{1, 2, 3}));
  // 4 is the TIFF compression tag's own value for Group 4, as libtiff reports it. The session has
  // its own code for the same thing, ZGCOMPG4, checked further down.
  EXPECT_EQ(read_page(name, 1).compression, 4) << "G4";
  DWORD pages = 0;
  DocDesc doc = 0;
  ASSERT_EQ(STG_DocOpen(*session, name.c_str(), &pages, &doc), 0);
  EXPECT_EQ(pages, 3u);
  DWORD counted = 0;
  EXPECT_EQ(STG_DocPageCount(*session, doc, &counted), 0);
  EXPECT_EQ(counted, 3u);
  // Pages count from 1, so in this document of three both 0 and 4 lie just outside the range. The
  // nonzero start value shows that a refusal clears the descriptor.
  ImageDesc page = 0x55;
  EXPECT_EQ(STG_DocOpenImage(*session, doc, 0, &page), STG_ERR_BAD_PAGE);
  EXPECT_EQ(page, 0u);
  EXPECT_EQ(STG_DocOpenImage(*session, doc, 4, &page), STG_ERR_BAD_PAGE);
  ASSERT_EQ(STG_DocOpenImage(*session, doc, 2, &page), 0);
  EXPECT_EQ(GetImageAttr(page, IMGATTR_COMPFORMAT, nullptr), DWORD{ZGCOMPG4});
  EXPECT_EQ(STG_DocCloseImage(*session, doc, page), 0);
  EXPECT_EQ(STG_DocClose(*session, doc), 0);
}

// A document named with more ".." than it has folders stays on its drive:
// "C:\\..\\.." is "C:\\", never a folder outside the machine's root.
TEST_F(Files, DotDotPastTheDriveRootStaysOnTheDrive) {
  // The file ends up in the root of the drive, which other runs may share, so the process id keeps
  // their names apart.
  const std::string leaf = "climbed-" + std::to_string(::getpid()) + ".tif";
  // ZIVRA_ROOT has to be set: getenv returns null otherwise, and no path can be built from that.
  // Drive C: is the folder c below it.
  const std::filesystem::path root = std::getenv("ZIVRA_ROOT");
  DWORD pages = 0;
  ASSERT_EQ(write_page("C:\\DATA\\..\\..\\..\\..\\" + leaf, 0, STG_WRITE_APPEND, 1, &pages), 0);
  EXPECT_FALSE(std::filesystem::exists(root.parent_path() / leaf));
  EXPECT_FALSE(std::filesystem::exists(root.parent_path().parent_path() / leaf));
  EXPECT_EQ(seeds_in((root / "c" / leaf).string()), (std::vector<int>{1}));
  // Clears away what a failed run would have put outside the root. Where there is no such file,
  // remove just returns false.
  std::filesystem::remove(root.parent_path() / leaf);
  std::filesystem::remove(root.parent_path().parent_path() / leaf);
}

// A TIFF file whose first directory is empty holds no page a reader finds:
// an append is refused and the file left as it was.
TEST_F(Files, AppendingToAnEmptyFirstDirectoryIsRefused) {
  const std::string name = temp_path("empty-directory.tif");
  // The length is passed because the text contains zero bytes, and a plain C string would end at
  // the first. An 8-byte header, a 2-byte entry count of 0 and a 4-byte link to a next directory
  // make 14.
  const std::string bytes("II*\0\x08\0\0\0\0\0\0\0\0\0", 14);
  ztest::write_file(name, bytes);
  DWORD pages = 0;
  EXPECT_EQ(write_page(name, 0, STG_WRITE_APPEND, 1, &pages), -136);
  EXPECT_EQ(ztest::read_file(name), bytes);
}

TEST_F(Files, RemovingTheLastPageRemovesTheFile) {
  const std::string name = temp_path("two.tif");
  make_document(name, {1, 2});
  const DWORD handles = zwin_handle_count();
  DWORD pages = 0;
  DocDesc doc = 0;
  ImageDesc page = 0;
  ASSERT_EQ(STG_DocOpen(*session, name.c_str(), &pages, &doc), 0);
  ASSERT_EQ(STG_DocOpenImage(*session, doc, 1, &page), 0);
  // Removing a page also uses up its descriptor, so no STG_DocCloseImage follows.
  ASSERT_EQ(STG_DocRemoveImage(*session, doc, page), 0);
  EXPECT_EQ(STG_DocPageCount(*session, doc, &pages), 0);
  EXPECT_EQ(pages, 1u);
  // The pages left are numbered anew at once: what was page 2 is now opened as page 1.
  ASSERT_EQ(STG_DocOpenImage(*session, doc, 1, &page), 0);
  // With no page left, this call deletes the file and frees the document too. The STG_DocClose
  // below is made only to show that its handle is dead.
  ASSERT_EQ(STG_DocRemoveImage(*session, doc, page), 0);
  EXPECT_FALSE(std::filesystem::exists(name));
  EXPECT_EQ(STG_DocClose(*session, doc), ZERR_BAD_HANDLE) << "the document went with its file";
  EXPECT_EQ(zwin_handle_count(), handles);
}

TEST_F(Files, DocumentCreateAndItsRefusals) {
  const std::string name = temp_path("new.tif");
  DWORD pages = 9;
  DocDesc doc = 0;
  ASSERT_EQ(STG_DocCreate(*session, name.c_str(), "mtiff", FALSE, &pages, &doc), 0);
  // A document closed without a page still leaves its file behind, and the first case below needs
  // that file to be refused with ZERR_EXISTS.
  EXPECT_EQ(STG_DocClose(*session, doc), 0);
  const DWORD handles = zwin_handle_count();
  struct Case {
    const char* what;
    const char* label;
    // TRUE for the cases about labels, so that the file already there cannot be the reason for
    // their refusal.
    BOOL overwrite;
    ZERR want;
  } const cases[] = {
      {"an existing file without overwrite", "MTIFF", FALSE, ZERR_EXISTS},
      {"a storage filter's label", "TIFF", TRUE, STG_ERR_NO_FILTER},
      {"a label nobody has", "PDF", TRUE, ZERR_UNKNOWN_FORMAT},
      {"an empty label", "", TRUE, ZERR_BAD_POINTER},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(STG_DocCreate(*session, name.c_str(), c.label, c.overwrite, &pages, &doc), c.want) << c.what;
    EXPECT_EQ(doc, 0u) << c.what;
    // The count reads 1 after these refusals, not 0, so a caller has to go by the status or the
    // cleared descriptor.
    EXPECT_EQ(pages, 1u) << c.what;
  }
  EXPECT_EQ(STG_DocCreate(*session, name.c_str(), "MTIFF", TRUE, &pages, &doc), 0) << "overwrite makes it anew";
  // STG_DocRemove deletes the file and gives the document back in one call, as the file check and
  // the handle count after it confirm.
  EXPECT_EQ(STG_DocRemove(*session, doc), 0);
  EXPECT_FALSE(std::filesystem::exists(name));
  EXPECT_EQ(zwin_handle_count(), handles);
  EXPECT_EQ(STG_DocOpen(*session, name.c_str(), &pages, &doc), ZERR_FILE_NOT_FOUND);
  const std::string folder = temp_path("folder.tif");
  std::filesystem::create_directory(folder);
  EXPECT_EQ(STG_DocOpen(*session, folder.c_str(), &pages, &doc), ZERR_FILE_NOT_FOUND) << "a folder is no document";
  EXPECT_EQ(doc, 0u);
  EXPECT_EQ(STG_DocClose(*session, 0), ZERR_BAD_HANDLE);
  EXPECT_EQ(STG_DocPack(*session, 0), ZERR_BAD_HANDLE);
  EXPECT_EQ(STG_DocPageCount(*session, 0, &pages), ZERR_BAD_HANDLE);
  EXPECT_EQ(STG_DocCloseImage(*session, 0, 0), ZERR_BAD_HANDLE);
  EXPECT_EQ(STG_DocRemoveImage(*session, 0, 0), ZERR_BAD_HANDLE);
}

TEST_F(Files, PackingDropsPagesTakenOut) {
  const std::string name = temp_path("pack.tif");
  make_document(name, {1, 2, 3});
  const auto before = std::filesystem::file_size(name);
  DWORD pages = 0;
  DocDesc doc = 0;
  ImageDesc page = 0;
  ASSERT_EQ(STG_DocOpen(*session, name.c_str(), &pages, &doc), 0);
  // The middle page goes, so a neighbour is left on each side. Reading {1, 3} at the end means
  // both kept their picture and their order.
  ASSERT_EQ(STG_DocOpenImage(*session, doc, 2, &page), 0);
  ASSERT_EQ(STG_DocRemoveImage(*session, doc, page), 0);
  EXPECT_EQ(STG_DocPack(*session, doc), 0);
  EXPECT_EQ(STG_DocClose(*session, doc), 0);
  EXPECT_LT(std::filesystem::file_size(name), before);
  EXPECT_EQ(seeds_in(name), (std::vector<int>{1, 3}));
}

TEST_F(Files, AFileAsPageN) {
  const std::string doc_name = temp_path("doc.tif");
  make_document(doc_name, {1, 2, 3});
  const std::string bmp = bmp_of(*session, source(4), "page.bmp");
  const DWORD handles = zwin_handle_count();
  DWORD pages = 0;
  DocDesc doc = 0x11;
  ImageDesc image = 0x22;
  // The file is a single image, so page 5 is accepted, the count is 1 and the document descriptor
  // is cleared to 0.
  ASSERT_EQ(STG_DocAsImageOpen(*session, bmp.c_str(), 5, &pages, &doc, &image), 0) << "the page is not used";
  EXPECT_EQ(doc, 0u);
  EXPECT_NE(image, 0u);
  EXPECT_EQ(pages, 1u);
  // A document of 0 marks an image opened on its own. Callers can hand back both descriptors as
  // they got them, without knowing which kind of file it was.
  EXPECT_EQ(STG_DocAsImageClose(*session, doc, image), 0);
  ASSERT_EQ(STG_DocAsImageOpen(*session, doc_name.c_str(), 3, &pages, &doc, &image), 0);
  EXPECT_NE(doc, 0u);
  EXPECT_EQ(pages, 3u);
  EXPECT_EQ(STG_DocAsImageClose(*session, doc, image), 0);
  // A page the document does not have leaves nothing open.
  EXPECT_EQ(STG_DocAsImageOpen(*session, doc_name.c_str(), 4, &pages, &doc, &image), STG_ERR_BAD_PAGE);
  EXPECT_EQ(doc, 0u);
  EXPECT_EQ(image, 0u);
  EXPECT_EQ(zwin_handle_count(), handles);

  // A page that cannot be given back still lets its document go.
  ASSERT_EQ(STG_DocAsImageOpen(*session, doc_name.c_str(), 2, &pages, &doc, &image), 0);
  // Closing the page directly makes its descriptor stale, so the page half of STG_DocAsImageClose
  // has to fail while the document half still has work to do.
  ASSERT_EQ(STG_DocCloseImage(*session, doc, image), 0);
  EXPECT_NE(STG_DocAsImageClose(*session, doc, image), 0) << "that page was given back already";
  EXPECT_EQ(zwin_handle_count(), handles);

  EXPECT_EQ(STG_DocAsImageOpen(*session, doc_name.c_str(), 1, nullptr, &doc, &image), ZERR_BAD_POINTER);
  EXPECT_EQ(STG_DocAsImageOpen(*session, "", 1, &pages, &doc, &image), ZERR_BAD_FILE_SPEC);
  EXPECT_EQ(STG_DocAsImageOpen(*session, "C:\\DATA\\gone.tif", 1, &pages, &doc, &image), ZERR_FILE_NOT_FOUND);

  EXPECT_EQ(STG_GetPageCount(*session, doc_name.c_str(), &pages), 0);
  EXPECT_EQ(pages, 3u);
  EXPECT_EQ(STG_GetPageCount(*session, bmp.c_str(), &pages), 0);
  EXPECT_EQ(pages, 1u);
  EXPECT_EQ(STG_GetPageCount(*session, "C:\\DATA\\gone.tif", &pages), ZERR_FILE_NOT_FOUND);
  // A null name counts as a bad file name here, whereas STG_ImageOpen answers it with
  // ZERR_BAD_POINTER.
  EXPECT_EQ(STG_GetPageCount(*session, nullptr, &pages), ZERR_BAD_FILE_SPEC);
  EXPECT_EQ(zwin_handle_count(), handles);
}

TEST_F(Files, AttributesOfAFile) {
  const std::string name = temp_path("attrs.tif");
  make_document(name, {1, 2});
  const std::string bmp = bmp_of(*session, source(4), "attrs.bmp");
  const DWORD handles = zwin_handle_count();
  DWORD value = 0;
  EXPECT_EQ(STG_GetCompressionFormat(*session, name.c_str(), &value), 0);
  EXPECT_EQ(value, DWORD{ZGCOMPG4});
  EXPECT_EQ(STG_GetCompressionFormat(*session, bmp.c_str(), &value), 0);
  EXPECT_EQ(value, DWORD{ZGCOMPRAW});
  // 77 is unlike the codes read before, so finding it again shows that the failed call wrote
  // nothing.
  value = 77;
  EXPECT_EQ(STG_GetCompressionFormat(*session, "C:\\DATA\\gone.tif", &value), ZERR_FILE_NOT_FOUND);
  EXPECT_EQ(value, 77u) << "written only on success";
  EXPECT_EQ(STG_GetImageAttributeEx(*session, name.c_str(), 2, IMGATTR_HEIGHT, &value), 0);
  EXPECT_EQ(value, kHeight);
  // Unlike STG_GetCompressionFormat, this call clears its output when it fails: the height 37 from
  // the line before has become 0.
  EXPECT_EQ(STG_GetImageAttributeEx(*session, name.c_str(), 3, IMGATTR_HEIGHT, &value), STG_ERR_BAD_PAGE);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(STG_GetImageAttributeEx(*session, name.c_str(), 1, IMGATTR_HEIGHT, nullptr), ZERR_BAD_POINTER);
  EXPECT_EQ(STG_GetImageAttributeEx(*session, nullptr, 1, IMGATTR_HEIGHT, &value), ZERR_BAD_FILE_SPEC);
  BOOL flag = TRUE;
  EXPECT_EQ(STG_GetImageAttribute(*session, name.c_str(), ZGFMT_CODED_MSB_FIRST, &flag), 0);
  EXPECT_TRUE(flag);
  // This answer turns the TRUE left by the call above into FALSE, so it was written by the call
  // and not left from the start.
  EXPECT_EQ(STG_GetImageAttribute(*session, name.c_str(), ZGFMT_INVERT_CODED, &flag), 0);
  EXPECT_FALSE(flag);
  EXPECT_EQ(STG_GetImageAttribute(*session, name.c_str(), 1, nullptr), ZERR_BAD_POINTER);
  char text[8] = "xxxxxxx";
  EXPECT_EQ(STG_GetImageStrAttribute(*session, name.c_str(), 1, sizeof text, nullptr), ZERR_BAD_PARAM);
  EXPECT_EQ(STG_GetImageStrAttribute(*session, name.c_str(), 1, 0, text), ZERR_BAD_PARAM);
  // Only the buffer matters here, so the status is not looked at. With a size of 1 the call may
  // write one byte, and the x after it has to survive.
  STG_GetImageStrAttribute(*session, name.c_str(), 1, 1, text);
  EXPECT_EQ(text[0], '\0') << "size 1 leaves room for the terminator alone";
  EXPECT_EQ(text[1], 'x');
  EXPECT_EQ(zwin_handle_count(), handles);
}

TEST(StorageBitSex, DefaultBitOrderAndColourOfACompression) {
  struct Case {
    DWORD code;
    BOOL order, colour;
  } const cases[] = {{ZGCOMPRAW, TRUE, FALSE}, {ZGCOMPPACKBYTES, TRUE, TRUE}, {ZGCOMPG4, FALSE, FALSE},
                     {ZGCOMPJPEG, FALSE, FALSE}};
  for (const Case& c : cases) {
    // 7 is neither TRUE nor FALSE, so an output left unwritten cannot match the expected value.
    BOOL order = 7, colour = 7;
    EXPECT_EQ(STG_GetDefaultBitSexAndColor(c.code, &order, &colour), 0);
    EXPECT_EQ(order, c.order) << c.code;
    EXPECT_EQ(colour, c.colour) << c.code;
  }
  // Both outputs are optional, and the call still succeeds with neither.
  EXPECT_EQ(STG_GetDefaultBitSexAndColor(ZGCOMPRAW, nullptr, nullptr), 0);
}

}  // namespace
}  // namespace stgtest
