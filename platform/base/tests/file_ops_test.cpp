/*
 * Checks the calls that delete, move, copy, list and name files, comparing their results and last
 * errors with the state of the real folder tree under ZIVRA_ROOT. Files are set up through the
 * ztest helpers or directly with POSIX calls, then acted on through the Windows calls and
 * inspected again. Many steps build on the files left by the steps before them, so their order
 * matters within a test. The FileFind fixture fills one folder for the search tests, and the
 * FileTemp tests depend on TEMP, which one of them changes and restores.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "test_files.h"
#include "win/error.h"
#include "win/file.h"
#include "win/system.h"

namespace {

// Needs ZIVRA_ROOT to be set, as a std::string cannot be made from null.
std::string root() { return std::getenv("ZIVRA_ROOT"); }

// Takes a native path and leaves out the two dot entries. The names come in the order readdir
// gives, which is not sorted, and a folder that cannot be opened gives an empty list.
std::vector<std::string> folder_entries(const std::string& native) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(native.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    }
    ::closedir(d);
  }
  return names;
}

// With no write bit left in the mode, the file counts as FILE_ATTRIBUTE_READONLY.
void make_read_only(const std::string& name) { ::chmod(ztest::native(name).c_str(), 0444); }

// A POSIX unlink does not look at the file's own mode, so the refusal for ro.txt has to come from
// the call's own check. The mkdir makes only Sub itself and needs C:\D to exist from the writes
// before it.
TEST(FileDelete, Outcomes) {
  ztest::write_file("C:\\D\\plain.txt", "x");
  ztest::write_file("C:\\D\\ro.txt", "x");
  make_read_only("C:\\D\\ro.txt");
  ::mkdir((root() + "/c/D/Sub").c_str(), 0755);
  // The order of the cases matters: the first deletes plain.txt, and the second expects it to be
  // gone.
  struct Case {
    const char* name;
    BOOL deleted;
    DWORD error;
  } cases[] = {
      {"C:\\d\\PLAIN.TXT", TRUE, 0},
      {"C:\\D\\plain.txt", FALSE, ERROR_FILE_NOT_FOUND},
      {"C:\\NODIR\\plain.txt", FALSE, ERROR_PATH_NOT_FOUND},
      {"C:\\D\\ro.txt", FALSE, ERROR_ACCESS_DENIED},
      {"C:\\D\\Sub", FALSE, ERROR_ACCESS_DENIED},
      {"", FALSE, ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Successful cases expect 0, so a delete that works must leave the last error as it was.
    SetLastError(0);
    EXPECT_EQ(DeleteFileA(c.name), c.deleted);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_TRUE(ztest::file_exists("C:\\D\\ro.txt"));
  EXPECT_FALSE(DeleteFileA(nullptr));
}

TEST(FileMove, Outcomes) {
  ztest::write_file("C:\\M\\a.txt", "a");
  ztest::write_file("C:\\M\\b.txt", "b");
  ::mkdir((root() + "/c/M/Dir").c_str(), 0755);
  // B.TXT names the existing b.txt, so the move is refused although the spelling differs.
  EXPECT_FALSE(MoveFileA("C:\\M\\a.txt", "C:\\M\\B.TXT"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(ztest::read_file("C:\\M\\b.txt"), "b") << "never replaced";
  EXPECT_FALSE(MoveFileA("C:\\M\\none.txt", "C:\\M\\c.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(MoveFileA("C:\\M\\a.txt", "C:\\NODIR\\c.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  EXPECT_TRUE(MoveFileA("c:\\m\\A.TXT", "C:\\M\\Dir\\c.txt"));
  EXPECT_EQ(ztest::read_file("C:\\M\\Dir\\c.txt"), "a");
  EXPECT_FALSE(ztest::file_exists("C:\\M\\a.txt"));
  EXPECT_TRUE(MoveFileA("C:\\M\\Dir", "C:\\M\\Renamed")) << "folders move too";
  EXPECT_EQ(ztest::read_file("C:\\M\\Renamed\\c.txt"), "a");

  // The new name finds the source itself, which must not count as an existing target.
  EXPECT_TRUE(MoveFileA("C:\\M\\b.txt", "C:\\M\\B.TXT")) << "a change of case only";
  // What remains is the file b.txt, now B.TXT, and the folder Renamed. A copy left under the old
  // spelling would make it three.
  EXPECT_EQ(folder_entries(root() + "/c/M").size(), 2u);
  // The native path is used here so that the new spelling on disk is checked as well.
  EXPECT_EQ(ztest::read_file(root() + "/c/M/B.TXT"), "b");
}

TEST(FileMove, ExReplacesAndReportsOtherFileSystems) {
  ztest::write_file("C:\\X\\a.txt", "new");
  ztest::write_file("C:\\X\\b.txt", "old");
  EXPECT_TRUE(MoveFileExA("C:\\X\\a.txt", "C:\\X\\b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ztest::read_file("C:\\X\\b.txt"), "new");
  EXPECT_FALSE(ztest::file_exists("C:\\X\\a.txt"));
  // The source is missing, so the target must survive; b.txt is used again below.
  EXPECT_FALSE(MoveFileExA("C:\\X\\none.txt", "C:\\X\\b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // /dev/shm is another file system than the test's root where it exists.
  struct stat shm, here;
  // Equal st_dev values mean one file system, where a plain rename would work and the error below
  // could not arise.
  if (::stat("/dev/shm", &shm) != 0 || ::stat(root().c_str(), &here) != 0 || shm.st_dev == here.st_dev) {
    GTEST_SKIP() << "no second file system";
  }
  // The process number keeps test runs at the same time from sharing a file.
  std::string away = "/dev/shm/zivra-move-" + std::to_string(::getpid());
  // A rename cannot cross file systems. Without MOVEFILE_COPY_ALLOWED that is an error and the
  // source stays; with it, the file is copied and the source is then removed.
  EXPECT_FALSE(MoveFileExA("C:\\X\\b.txt", away.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));
  EXPECT_TRUE(MoveFileExA("C:\\X\\b.txt", away.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED));
  EXPECT_EQ(ztest::read_file(away), "new");
  EXPECT_FALSE(ztest::file_exists("C:\\X\\b.txt"));
  ::unlink(away.c_str());
}

TEST(FileCopy, Outcomes) {
  ztest::write_file("C:\\C\\src.bin", std::string(100000, 's'));
  // The first entry is the access time and the second the write time. A moment long past cannot be
  // confused with the time of the copy.
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ::utimensat(AT_FDCWD, ztest::native("C:\\C\\src.bin").c_str(), times, 0);

  // The last argument TRUE means that an existing target makes the copy fail; FALSE lets it be
  // replaced.
  ASSERT_TRUE(CopyFileA("C:\\C\\SRC.BIN", "C:\\C\\copy.bin", TRUE));
  EXPECT_EQ(ztest::read_file("C:\\C\\copy.bin"), std::string(100000, 's'));
  struct stat st;
  ASSERT_EQ(::stat(ztest::native("C:\\C\\copy.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000) << "the last write time is kept";

  ztest::write_file("C:\\C\\other.bin", "other");
  EXPECT_FALSE(CopyFileA("C:\\C\\other.bin", "C:\\C\\copy.bin", TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  // The old size shows that the refused copy did not touch the target.
  EXPECT_EQ(ztest::read_file("C:\\C\\copy.bin").size(), 100000u);
  EXPECT_TRUE(CopyFileA("C:\\C\\other.bin", "C:\\C\\copy.bin", FALSE));
  EXPECT_EQ(ztest::read_file("C:\\C\\copy.bin"), "other");

  EXPECT_FALSE(CopyFileA("C:\\C\\none.bin", "C:\\C\\x.bin", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(CopyFileA("C:\\C\\other.bin", "C:\\NODIR\\x.bin", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  make_read_only("C:\\C\\copy.bin");
  // FALSE allows replacing a file, but not a read-only one, which keeps both its bytes and its
  // attribute.
  EXPECT_FALSE(CopyFileA("C:\\C\\src.bin", "C:\\C\\copy.bin", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(ztest::read_file("C:\\C\\copy.bin"), "other");
  EXPECT_EQ(GetFileAttributesA("C:\\C\\copy.bin"), FILE_ATTRIBUTE_READONLY);
  // Both names lead to one file. Emptying the target before reading the source would lose the
  // data, so the size is checked afterwards.
  EXPECT_FALSE(CopyFileA("C:\\C\\src.bin", "C:\\c\\SRC.BIN", FALSE)) << "not onto itself";
  EXPECT_EQ(ztest::read_file("C:\\C\\src.bin").size(), 100000u);

  // The set puts the names in a fixed order for comparing. The failed copy to x.bin must not show
  // up, nor any working file.
  std::set<std::string> names;
  for (const std::string& n : folder_entries(root() + "/c/C")) names.insert(n);
  EXPECT_EQ(names, (std::set<std::string>{"src.bin", "copy.bin", "other.bin"})) << "no partial copies left behind";
}

TEST(FileCopy, SourceOpenForWritingWithoutShare) {
  ztest::write_file("C:\\busy.bin", "b");
  // Share mode 0 lets nobody else open the file, so the copy cannot read its source until h is
  // closed.
  HANDLE h = CreateFileA("C:\\busy.bin", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
  EXPECT_FALSE(CopyFileA("C:\\busy.bin", "C:\\copy.bin", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(h);
  EXPECT_TRUE(CopyFileA("C:\\busy.bin", "C:\\copy.bin", FALSE));
}

TEST(FileFolders, CreateAndAttributes) {
  EXPECT_TRUE(CreateDirectoryA("C:\\NEWDIR", nullptr));
  EXPECT_FALSE(CreateDirectoryA("c:\\newdir", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Only the last folder of a path is created; a missing parent is an error.
  EXPECT_FALSE(CreateDirectoryA("C:\\NOPARENT\\CHILD", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  ztest::write_file("C:\\NEWDIR\\plain.txt", "p");
  ztest::write_file("C:\\NEWDIR\\ro.txt", "r");
  make_read_only("C:\\NEWDIR\\ro.txt");
  // FILE_ATTRIBUTE_NORMAL stands alone, for a file with no other attribute; a read-only file or a
  // folder does not carry it.
  struct Case {
    const char* name;
    DWORD attributes;
    DWORD error;
  } cases[] = {
      {"C:\\NEWDIR", FILE_ATTRIBUTE_DIRECTORY, 0},
      {"C:\\newdir\\PLAIN.TXT", FILE_ATTRIBUTE_NORMAL, 0},
      {"C:\\NEWDIR\\ro.txt", FILE_ATTRIBUTE_READONLY, 0},
      {"C:\\NEWDIR\\none.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
      {"C:\\NODIR\\none.txt", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
      {"", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesA(c.name), c.attributes);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

// Fills C:\SCANS with names that differ in case, ending and length, plus one folder. Each file
// holds its own name, so its size is the length of that name.
class FileFind : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"A.TIF", "b.tif", "c.TIFF", "readme", "page1.txt", "page10.txt", "x.tif.bak"}) {
      ztest::write_file(std::string("C:\\SCANS\\") + name, name);
    }
    ::mkdir((root() + "/c/SCANS/Sub").c_str(), 0755);
  }

  // Every name a search gives, or the error that ended it at once.
  static std::vector<std::string> find_all(const char* pattern, DWORD* error) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    SetLastError(0);
    HANDLE h = FindFirstFileA(pattern, &data);
    *error = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (h == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already filled in the first entry, so the name is stored before the next
    // one is asked for.
    do {
      names.push_back(data.cFileName);
    } while (FindNextFileA(h, &data));
    // The loop also ends on a failure, so the error must show that the entries really ran out.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
  }
};

TEST_F(FileFind, WildcardsAndOrder) {
  using Names = std::vector<std::string>;
  // Order ignores case, so readme comes before Sub. page1.txt comes before page10.txt because a
  // dot sorts before the digit 0.
  const Names all = {".", "..", "A.TIF", "b.tif", "c.TIFF", "page1.txt", "page10.txt", "readme", "Sub", "x.tif.bak"};
  // A "?" stands for one character: "page?.txt" leaves out page10.txt, and "?" alone finds "." but
  // not "..". An ending of ".*" also fits a name without a dot, so "*.*" gives everything and
  // "readme.*" gives readme. "*.tif" must match to the end and so leaves out c.TIFF.
  struct Case {
    const char* pattern;
    Names names;
    DWORD error;
  } cases[] = {
      {"C:\\SCANS\\*.tif", {"A.TIF", "b.tif"}, 0},
      {"c:/scans/*.TIF*", {"A.TIF", "b.tif", "c.TIFF", "x.tif.bak"}, 0},
      {"C:\\SCANS\\page?.txt", {"page1.txt"}, 0},
      {"C:\\SCANS\\page*.txt", {"page1.txt", "page10.txt"}, 0},
      {"C:\\SCANS\\*", all, 0},
      {"C:\\SCANS\\*.*", all, 0},
      {"C:\\SCANS\\readme.*", {"readme"}, 0},
      {"C:\\SCANS\\README", {"readme"}, 0},
      {"C:\\SCANS\\*.tif.*", {"x.tif.bak"}, 0},
      {"C:\\SCANS\\?", {"."}, 0},
      {"C:\\SCANS\\nothing*", {}, ERROR_FILE_NOT_FOUND},
      {"C:\\SCANS\\", {}, ERROR_FILE_NOT_FOUND},
      {"C:\\NODIR\\*", {}, ERROR_PATH_NOT_FOUND},
      {"", {}, ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    DWORD error = 0;
    EXPECT_EQ(find_all(c.pattern, &error), c.names);
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(FileFind, DriveRootHasNoDotEntries) {
  DWORD error = 0;
  std::vector<std::string> names = find_all("C:\\*", &error);
  // Only these two names are counted, since other tests may leave files in the drive root.
  EXPECT_EQ(std::count(names.begin(), names.end(), "."), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "SCANS"), 1);
}

TEST_F(FileFind, FindDataAndHandleLifetime) {
  struct timespec times[2] = {{1200000000, 0}, {1200000000, 0}};
  ::utimensat(AT_FDCWD, ztest::native("C:\\SCANS\\A.TIF").c_str(), times, 0);
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA("C:\\SCANS\\*.tif", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "A.TIF");
  // The file holds its own name, "A.TIF", which is 5 bytes.
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  // A FILETIME is a 64-bit count of 100-nanosecond steps since 1601, kept in two halves. 1970 is
  // 11644473600 seconds later, so the sum is 12844473600 seconds, times 10000000 steps.
  uint64_t write_time = (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
  EXPECT_EQ(write_time, (1200000000ull + 11644473600ull) * 10000000ull);
  EXPECT_FALSE(CloseHandle(h)) << "searches end with FindClose only";
  // The refused CloseHandle must leave the search usable, at the place where it was.
  ASSERT_TRUE(FindNextFileA(h, &data));
  EXPECT_STREQ(data.cFileName, "b.tif");
  EXPECT_TRUE(FindClose(h));
  EXPECT_FALSE(FindNextFileA(h, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FindClose(h));

  // Sub is the only name here that starts with S in either case.
  h = FindFirstFileA("C:\\SCANS\\S*", &data);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);
  // A dot name is hidden, as listings hide it.
  ztest::write_file("C:\\SCANS\\.hidden", "x");
  h = FindFirstFileA("C:\\SCANS\\.hidden", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_HIDDEN);
  FindClose(h);
  EXPECT_EQ(FindFirstFileA("C:\\SCANS\\*", nullptr), INVALID_HANDLE_VALUE);
}

// b.tif is the only match after A.TIF. Once it is gone, the search must end rather than report a
// file that no longer exists.
TEST_F(FileFind, FileRemovedDuringASearchIsSkipped) {
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA("C:\\SCANS\\*.tif", &data);
  ASSERT_TRUE(DeleteFileA("C:\\SCANS\\b.tif"));
  EXPECT_FALSE(FindNextFileA(h, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  FindClose(h);
}

TEST(FileTemp, TempPath) {
  // Copied into a string because the loop changes TEMP, and the pointer from getenv need not stay
  // valid after that.
  std::string temp = std::getenv("TEMP");
  // A separator is added only when missing, in the style of the path: a slash for a native one, a
  // backslash for a Windows one. Without TEMP the answer is /tmp/.
  struct Case {
    const char* value;  // null: TEMP unset
    std::string expected;
  } cases[] = {
      {temp.c_str(), temp + "/"},
      {"C:\\TEMP", "C:\\TEMP\\"},
      {"/var/tmp/", "/var/tmp/"},
      {nullptr, "/tmp/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    if (c.value) {
      ::setenv("TEMP", c.value, 1);
    } else {
      ::unsetenv("TEMP");
    }
    char buffer[MAX_PATH];
    DWORD length = static_cast<DWORD>(c.expected.size());
    // A buffer of length bytes has no room for the ending zero, so the call returns the size
    // needed. For "/tmp/" a size of 5 gives 6, while a large enough buffer gives 5, the length
    // without the zero.
    EXPECT_EQ(GetTempPathA(length, buffer), length + 1);
    EXPECT_EQ(GetTempPathA(sizeof buffer, buffer), length);
    EXPECT_EQ(buffer, c.expected);
  }
  ::setenv("TEMP", temp.c_str(), 1);
}

TEST(FileTemp, UniqueNamesAreCreatedExclusively) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    char name[MAX_PATH];
    // Number 0 asks the call to choose one and to create the file. Just three letters of the
    // prefix are used, so "ZVRX" gives names starting with ZVR.
    UINT number = GetTempFileNameA(folder, "ZVRX", 0, name);
    ASSERT_NE(number, 0u);
    char expected_tail[16];
    std::snprintf(expected_tail, sizeof expected_tail, "ZVR%04X.TMP", number);
    EXPECT_EQ(std::string(name), std::string(folder) + expected_tail);
    EXPECT_TRUE(ztest::file_exists(name));
    EXPECT_EQ(ztest::read_file(name), "");
    // The files are left in place, so a number already taken must not be given again.
    EXPECT_TRUE(names.insert(name).second);
  }
}

TEST(FileTemp, GivenNumbersAndFailures) {
  char name[MAX_PATH];
  // The name takes the low 16 bits, 0x2ABC out of 0x12ABC, but the number is returned whole.
  EXPECT_EQ(GetTempFileNameA("C:\\WINDOWS", "zvr", 0x12ABC, name), 0x12ABCu);
  EXPECT_STREQ(name, "C:\\WINDOWS\\zvr2ABC.TMP");
  EXPECT_FALSE(ztest::file_exists(name)) << "a given number only forms the name";
  // A null prefix adds no letters, and the backslash at the end of the folder is not doubled.
  EXPECT_EQ(GetTempFileNameA("C:\\WINDOWS\\", nullptr, 1, name), 1u);
  EXPECT_STREQ(name, "C:\\WINDOWS\\0001.TMP");

  // The filling lets the last check see whether the failed calls wrote to the buffer.
  std::memset(name, '#', sizeof name);
  EXPECT_EQ(GetTempFileNameA("C:\\NODIR", "zvr", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  std::string deep = root();
  // Every level is really created, 21 characters at a time, so the call below fails for the length
  // of the path and not for a missing folder.
  while (deep.size() < MAX_PATH) {
    deep += "/dddddddddddddddddddd";
    ::mkdir(deep.c_str(), 0755);
  }
  EXPECT_EQ(GetTempFileNameA(deep.c_str(), "zvr", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(name[0], '#') << "nothing written past what fits";
  EXPECT_EQ(GetTempFileNameA(nullptr, "zvr", 0, name), 0u);
}

}  // namespace
