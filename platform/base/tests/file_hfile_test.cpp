/*
 * Checks the HFILE calls (_lcreat, _lopen, _lread, _lwrite, _llseek, _lclose) and OpenFile against
 * a real folder tree. The folder named by ZIVRA_ROOT stands behind the Windows paths: drive C is
 * its "c" subfolder, and names match whatever their case. The plain tests go by return values, the
 * last error and the bytes left on disk. The FileOpenFile tests also depend on the current folder
 * and PATH, which belong to the whole process, so their fixture saves both and puts them back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "test_files.h"
#include "win/error.h"
#include "win/file.h"

namespace {

// ZIVRA_ROOT must be set before a test calls this, since a std::string cannot be built from a null
// pointer.
std::string root() { return std::getenv("ZIVRA_ROOT"); }

TEST(FileHfile, CreateWriteSeekRead) {
  HFILE f = _lcreat("C:\\TEMP\\log.txt", 0);
  // This holds only while the root has no TEMP folder on drive C; _lcreat makes the file but not
  // the folders above it.
  ASSERT_EQ(f, HFILE_ERROR) << "C:\\TEMP does not exist";
  // ".." is taken by name, as on Windows: the missing folder is no matter.
  f = _lcreat("C:\\TEMP\\..\\log.txt", 0);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_GT(f, 0);
  EXPECT_LT(f, 0x10000) << "a small number, not a handle token";
  EXPECT_EQ(_lwrite(f, "line one\r\n", 10), 10u);
  EXPECT_EQ(_lwrite(f, "", 0), 0u);
  // Origin 2 counts from the end, so 10 + 0 = 10. Origin 1 counts from the pointer, so 10 - 4 = 6,
  // which leaves the four bytes "ne\r\n" to read.
  EXPECT_EQ(_llseek(f, 0, 2), 10);
  EXPECT_EQ(_llseek(f, -4, 1), 6);
  char buffer[16] = {};
  EXPECT_EQ(_lread(f, buffer, sizeof buffer), 4u);
  EXPECT_STREQ(buffer, "ne\r\n");
  // At the end of the file a read gives 0, which is distinct from the HFILE_ERROR of a failed
  // read.
  EXPECT_EQ(_lread(f, buffer, sizeof buffer), 0u);
  EXPECT_EQ(_llseek(f, -1, 0), HFILE_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(_llseek(f, 0, 1), 10) << "a failed seek leaves the pointer";
  // Origins are 0, 1 and 2; another value is refused.
  EXPECT_EQ(_llseek(f, 0, 7), HFILE_ERROR);
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_EQ(ztest::read_file("C:\\log.txt"), "line one\r\n") << "a zero-byte write cuts nothing";
  // _lcreat empties an existing file.
  f = _lcreat("c:\\LOG.TXT", 0);
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_EQ(ztest::read_file("C:\\log.txt"), "");
}

// A mode is judged by what the opened file then lets through, not by the open alone.
TEST(FileHfile, OpenModes) {
  ztest::write_file("C:\\m.txt", "abc");
  struct Case {
    int style;
    bool reads;
    bool writes;
  } cases[] = {
      {OF_READ, true, false},
      {OF_WRITE, false, true},
      {OF_READWRITE, true, true},
      {OF_READ | OF_SHARE_DENY_NONE, true, false},
  };
  // Every round leaves the file three bytes long, so the next one has a byte to read: OF_WRITE
  // turns "abc" into "xbc", then OF_READWRITE reads one byte and writes the second, giving "xxc".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    HFILE f = _lopen("C:\\M.TXT", c.style);
    ASSERT_NE(f, HFILE_ERROR);
    char byte;
    // A refused call returns HFILE_ERROR as a UINT, which is not 1, so the comparison comes out
    // false.
    EXPECT_EQ(_lread(f, &byte, 1) == 1, c.reads);
    EXPECT_EQ(_lwrite(f, "x", 1) == 1, c.writes);
    _lclose(f);
  }
  EXPECT_EQ(_lopen("C:\\m.txt", 3), HFILE_ERROR) << "no such access mode";
  // The share modes go up in steps of 0x10 and end with OF_SHARE_DENY_NONE at 0x40, so 0x50 is the
  // first one past them.
  EXPECT_EQ(_lopen("C:\\m.txt", OF_READ | 0x50), HFILE_ERROR) << "no such share mode";
  EXPECT_EQ(_lopen("C:\\missing.txt", OF_READ), HFILE_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(_lopen(nullptr, OF_READ), HFILE_ERROR);
  EXPECT_EQ(_lopen("", OF_READ), HFILE_ERROR);
}

// The first open sets what later opens may do. The second is refused when it asks for an access
// the first one denies, even within one process.
TEST(FileHfile, ShareModes) {
  ztest::write_file("C:\\s.txt", "abc");
  struct Case {
    int first;
    int second;
    bool second_opens;
  } cases[] = {
      {OF_READ, OF_READ, true},  // compatibility mode shares reading and writing
      {OF_READ | OF_SHARE_EXCLUSIVE, OF_READ, false},
      {OF_READ | OF_SHARE_DENY_WRITE, OF_READ | OF_SHARE_DENY_WRITE, true},
      {OF_READ | OF_SHARE_DENY_WRITE, OF_WRITE, false},
      {OF_WRITE | OF_SHARE_DENY_READ, OF_READ, false},
      {OF_WRITE | OF_SHARE_DENY_NONE, OF_READWRITE | OF_SHARE_DENY_NONE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
    HFILE a = _lopen("C:\\s.txt", c.first);
    ASSERT_NE(a, HFILE_ERROR);
    HFILE b = _lopen("C:\\s.txt", c.second);
    EXPECT_EQ(b != HFILE_ERROR, c.second_opens);
    // Both files must be closed before the next round: an exclusive one left open would make the
    // next first open fail.
    if (b == HFILE_ERROR) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    } else {
      _lclose(b);
    }
    _lclose(a);
  }
}

// Attribute 1 makes the file read-only for later opens, yet the HFILE that created it can still
// write.
TEST(FileHfile, ReadOnlyAttribute) {
  HFILE f = _lcreat("C:\\ro.txt", 1);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_lwrite(f, "ok", 2), 2u);
  _lclose(f);
  EXPECT_EQ(GetFileAttributesA("C:\\ro.txt"), FILE_ATTRIBUTE_READONLY);
}

TEST(FileHfile, ClosedAndMadeUpNumbersFail) {
  HFILE f = _lcreat("C:\\c.txt", 0);
  ASSERT_EQ(_lclose(f), 0);
  // Numbers are not reused at once, so a stale HFILE keeps failing.
  std::vector<HFILE> others;
  // Each file is closed again at once, which frees its number, so an early reuse of f would show
  // here.
  for (int i = 0; i < 100; ++i) {
    others.push_back(_lopen("C:\\c.txt", OF_READ));
    EXPECT_NE(others.back(), f);
    _lclose(others.back());
  }
  char byte;
  // The list mixes the stale number, zero, HFILE_ERROR itself (-1), another negative, a number
  // this test never got, and both ends of int.
  for (HFILE bad : {f, HFILE{0}, HFILE{-1}, HFILE{-5}, HFILE{5000}, HFILE{INT_MAX}, HFILE{INT_MIN}}) {
    SCOPED_TRACE(bad);
    // Cleared so that the error checked below comes from this round's _lread and not from the
    // round before.
    SetLastError(0);
    // _lread and _lwrite return UINT, so their failure value is -1 turned into 0xFFFFFFFF and the
    // expected value needs the cast.
    EXPECT_EQ(_lread(bad, &byte, 1), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(_lwrite(bad, "x", 1), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_llseek(bad, 0, 0), HFILE_ERROR);
    EXPECT_EQ(_lclose(bad), HFILE_ERROR);
  }
}

// All 300 files stay open until the last loop, so the numbers are compared while all are in use.
TEST(FileHfile, ManyOpenFilesGetDistinctNumbers) {
  std::set<HFILE> numbers;
  std::vector<HFILE> files;
  for (int i = 0; i < 300; ++i) {
    HFILE f = _lcreat(("C:\\many" + std::to_string(i)).c_str(), 0);
    ASSERT_NE(f, HFILE_ERROR);
    // insert gives false in second when the number is already in the set.
    EXPECT_TRUE(numbers.insert(f).second);
    files.push_back(f);
  }
  for (HFILE f : files) EXPECT_EQ(_lclose(f), 0);
}

// Gives each test its own current folder, "work", and a spare folder, "pathdir", for PATH, both
// directly under the root.
class FileOpenFile : public testing::Test {
 protected:
  void SetUp() override {
    work_ = root() + "/work";
    ::mkdir(work_.c_str(), 0755);
    ::mkdir((root() + "/pathdir").c_str(), 0755);
    char cwd[4096];
    // The old folder and PATH are saved before the assertion below, because TearDown runs even
    // when SetUp fails.
    saved_cwd_ = ::getcwd(cwd, sizeof cwd);
    saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ASSERT_EQ(::chdir(work_.c_str()), 0);
  }
  void TearDown() override {
    (void)::chdir(saved_cwd_.c_str());
    ::setenv("PATH", saved_path_.c_str(), 1);
  }
  std::string work_, saved_cwd_, saved_path_;
};

// The current folder comes first, then SYSTEM32, WINDOWS and PATH. Each case drops the winner of
// the case before, so the next place in the order must win. PATH begins with a missing folder,
// which must be passed over.
TEST_F(FileOpenFile, SearchOrderForABareName) {
  ::setenv("PATH", ("/nonexistent:" + root() + "/pathdir").c_str(), 1);
  struct Case {
    std::vector<std::string> holders;  // folders holding the file
    std::string winner;
  } cases[] = {
      {{"/work", "/c/WINDOWS/SYSTEM32", "/c/WINDOWS", "/pathdir"}, "/work"},
      {{"/c/WINDOWS/SYSTEM32", "/c/WINDOWS", "/pathdir"}, "/c/WINDOWS/SYSTEM32"},
      {{"/c/WINDOWS", "/pathdir"}, "/c/WINDOWS"},
      {{"/pathdir"}, "/pathdir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.winner);
    // Copies from the case before are removed first; otherwise an earlier folder would go on
    // winning.
    for (const char* folder : {"/work", "/c/WINDOWS/SYSTEM32", "/c/WINDOWS", "/pathdir"}) {
      ::unlink((root() + folder + "/zivra200.ini").c_str());
    }
    // The file holds the name of its own folder, so the bytes read tell which copy was opened.
    for (const std::string& folder : c.holders) ztest::write_file(root() + folder + "/zivra200.ini", folder);
    OFSTRUCT info;
    HFILE f = OpenFile("Zivra200.INI", &info, OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    char buffer[64] = {};
    // One byte is held back so that the buffer still ends in a zero.
    _lread(f, buffer, sizeof buffer - 1);
    EXPECT_EQ(buffer, c.winner);
    // The record gets the native path with the name as spelled on disk, not as asked for.
    EXPECT_EQ(std::string(info.szPathName), root() + c.winner + "/zivra200.ini");
    EXPECT_EQ(info.cBytes, sizeof(OFSTRUCT));
    EXPECT_EQ(info.nErrCode, 0);
    _lclose(f);
  }
}

// PATH may also hold Windows folders separated by semicolons. The colon after a drive letter then
// belongs to the folder and does not separate entries.
TEST_F(FileOpenFile, PathInWindowsForm) {
  ztest::write_file("C:\\TOOLS\\BIN\\bpdriver.dat", "found");
  for (const char* path : {"C:\\TOOLS\\BIN", "C:\\NOWHERE;C:\\TOOLS\\BIN", "/nonexistent"}) {
    SCOPED_TRACE(path);
    ::setenv("PATH", path, 1);
    OFSTRUCT info;
    bool reachable = std::strstr(path, "TOOLS") != nullptr;
    // OF_EXIST returns 1 for a found file, not a number to be closed.
    EXPECT_EQ(OpenFile("BPDRIVER.DAT", &info, OF_EXIST), reachable ? 1 : HFILE_ERROR);
  }
}

// Relies on the test program being named platform_base_tests; it is found through its own folder,
// as "work" holds no such file.
TEST_F(FileOpenFile, ExecutableFolderIsSearched) {
  OFSTRUCT info;
  EXPECT_EQ(OpenFile("PLATFORM_BASE_TESTS", &info, OF_EXIST), 1);
  EXPECT_NE(std::string(info.szPathName).find("/platform_base_tests"), std::string::npos);
}

TEST_F(FileOpenFile, ExistDeleteCreateAndParse) {
  OFSTRUCT info;
  ztest::write_file(root() + "/c/WINDOWS/old.dat", "x");
  // OF_DELETE finds the file by the same search as OF_EXIST, here in the WINDOWS folder, and also
  // returns 1.
  EXPECT_EQ(OpenFile("OLD.DAT", &info, OF_EXIST), 1);
  EXPECT_EQ(OpenFile("OLD.DAT", &info, OF_DELETE), 1);
  EXPECT_FALSE(ztest::file_exists(root() + "/c/WINDOWS/old.dat"));
  EXPECT_EQ(OpenFile("OLD.DAT", &info, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(info.nErrCode, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(OpenFile("OLD.DAT", &info, OF_DELETE), HFILE_ERROR);
  // With a folder in the name the error tells a missing folder from a missing file.
  EXPECT_EQ(OpenFile("C:\\NODIR\\X.DAT", &info, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(info.nErrCode, ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(OpenFile("C:\\WINDOWS", &info, OF_EXIST), HFILE_ERROR) << "a folder is not a file";

  // A bare name is created in the current folder, even when found elsewhere.
  ztest::write_file(root() + "/c/WINDOWS/new.dat", "windows copy");
  HFILE f = OpenFile("new.dat", &info, OF_CREATE | OF_READWRITE);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(std::string(info.szPathName), work_ + "/new.dat");
  _lwrite(f, "made", 4);
  _lclose(f);
  EXPECT_EQ(ztest::read_file(work_ + "/new.dat"), "made");
  EXPECT_EQ(ztest::read_file(root() + "/c/WINDOWS/new.dat"), "windows copy");

  // OF_PARSE only fills the record and returns 0. No file exists to take the spelling from, so
  // P.DAT keeps its capitals.
  EXPECT_EQ(OpenFile("C:\\WINDOWS\\P.DAT", &info, OF_PARSE), 0);
  EXPECT_EQ(std::string(info.szPathName), root() + "/c/WINDOWS/P.DAT");
  EXPECT_FALSE(ztest::file_exists(root() + "/c/WINDOWS/P.DAT"));
  // OF_REOPEN is refused even though new.dat is there.
  EXPECT_EQ(OpenFile("new.dat", &info, OF_REOPEN), HFILE_ERROR);
  EXPECT_EQ(OpenFile(nullptr, &info, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(OpenFile("", nullptr, OF_EXIST), HFILE_ERROR);
  // The record may be null; the search still gives its answer.
  EXPECT_EQ(OpenFile("new.dat", nullptr, OF_EXIST), 1);
}

TEST_F(FileOpenFile, LongPathIsCutInTheRecord) {
  std::string folder = "C:\\" + std::string(150, 'd');
  ztest::write_file(folder + "\\f.dat", "x");
  OFSTRUCT info;
  // Filled with a non-zero byte so that strlen can stop at the last place only if the call wrote
  // the ending zero there.
  std::memset(&info, 0x55, sizeof info);
  EXPECT_EQ(OpenFile((folder + "\\F.DAT").c_str(), &info, OF_EXIST), 1);
  EXPECT_EQ(std::strlen(info.szPathName), sizeof info.szPathName - 1);
}

}  // namespace
