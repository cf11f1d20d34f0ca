/*
 * Checks the file calls of the common library against real files: tests lay out bytes under C:
 * with ztest::write_file, call the library with DOS paths and then compare both the status and
 * what is on disk. Covered are path splitting, line reading and writing, renaming, searching,
 * temporary files, library loading and pointer checks. The line-reading table goes through
 * read_lines, which turns a whole file into one string ending in the status that stopped it.
 * Expected error numbers are written out as literals.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "test_files.h"
#include "zcl310.h"

namespace {

TEST(ZclFiles, SeparateFile) {
  // The cut falls after the last backslash, slash or colon. The directory part keeps its
  // separator, so dir followed by file gives the path back.
  struct Case {
    const char* path;
    const char* dir;
    const char* file;
  } cases[] = {
      {"C:\\ZIVRA\\BIN\\SCHEDMOD.ZPM", "C:\\ZIVRA\\BIN\\", "SCHEDMOD.ZPM"},
      {"SCHEDMOD.ZPM", "", "SCHEDMOD.ZPM"},
      {"dir/sub/file.txt", "dir/sub/", "file.txt"},
      {"C:file", "C:", "file"},
      {"C:\\", "C:\\", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    char dir[64], file[64];
    EXPECT_EQ(ZCLSeparateFile(dir, file, c.path), 0);
    EXPECT_STREQ(dir, c.dir) << c.path;
    EXPECT_STREQ(file, c.file) << c.path;
  }
  char file[64];
  EXPECT_EQ(ZCLSeparateFile(nullptr, file, "a\\b"), 0);
  EXPECT_STREQ(file, "b");
}

// Reads every line of a file with ZCLGetLine into "line|line|...|<status>".
std::string read_lines(const std::string& bytes, INT size) {
  ztest::write_file("C:\\lines.txt", bytes);
  HFILE f = ZCLOpen("C:\\lines.txt", OF_READ);
  EXPECT_NE(f, HFILE_ERROR);
  std::string out;
  std::string buffer(static_cast<size_t>(size), '\0');
  // The cap stops a reader that never reports an end; the result then lacks its closing status and
  // the comparison fails.
  for (int i = 0; i < 10; ++i) {
    ZERR status = ZCLGetLine(f, buffer.data(), size);
    if (status != 0) {
      out += std::to_string(status);
      break;
    }
    out += buffer.c_str();
    out += '|';
  }
  ZCLClose(f);
  return out;
}

TEST(ZclFiles, GetLine) {
  // Blank lines are skipped, and \r or \n alone ends a line. The size counts the terminating zero:
  // with 3, "abc" comes back as "ab" and its rest is dropped. Byte 0x1A is skipped ahead of a
  // line, but inside one it ends the file, and the "ab" before it is not delivered.
  struct Case {
    std::string bytes;
    INT size;
    std::string expected;
  } cases[] = {
      {"\r\n\r\nabc\r\n", 64, "abc|-83"},
      {"\r\n\r\nabc\r\n", 3, "ab|-83"},
      {"abc", 64, "abc|-83"},  // a last line without line end is delivered
      {"one\ntwo\rthree\r\n", 64, "one|two|three|-83"},
      {"ab\x1A" "cd\r\n", 64, "-83"},
      {"\x1A\x1Axy\n", 64, "xy|-83"},
      {"", 64, "-83"},
      {"abc\n", 1, "|-83"},
      {std::string(10000, 'x') + "\r\nnext\r\n", 64, std::string(63, 'x') + "|next|-83"},  // past a read block
  };
  for (const Case& c : cases) EXPECT_EQ(read_lines(c.bytes, c.size), c.expected) << c.bytes;
  char b[4];
  EXPECT_EQ(ZCLGetLine(HFILE_ERROR, nullptr, 4), -24);
  EXPECT_EQ(ZCLGetLine(HFILE_ERROR, b, 0), -24);
}

// A line read leaves the file just past it, for the caller's own reads.
TEST(ZclFiles, GetLineLeavesTheFileAfterTheLine) {
  ztest::write_file("C:\\lines.txt", "first\r\nsecond");
  HFILE f = ZCLOpen("C:\\lines.txt", OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  char line[16];
  ASSERT_EQ(ZCLGetLine(f, line, sizeof line), 0);
  EXPECT_STREQ(line, "first");
  char rest[16] = {};
  // Reading stopped right after \r, so the \n is still there, which makes 7 bytes. Another
  // ZCLGetLine would skip it as a blank line.
  EXPECT_EQ(_lread(f, rest, sizeof rest), 7u);
  EXPECT_STREQ(rest, "\nsecond");
  ZCLClose(f);
}

TEST(ZclFiles, PutLineAndExistence) {
  HFILE f = ZCLCreate("C:\\out.txt", 0);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(ZCLPutLine(f, "hello"), 0);
  ZCLClose(f);
  EXPECT_EQ(ztest::read_file("C:\\out.txt"), "hello\r\n");
  // The file was created in lower case; the lookup ignores case.
  EXPECT_TRUE(ZCLFileExists("C:\\OUT.TXT"));
  EXPECT_FALSE(ZCLFileExists("C:\\none.txt"));
  EXPECT_FALSE(ZCLFileExists(""));
  EXPECT_FALSE(ZCLFileExists(nullptr));
  EXPECT_EQ(ZCLDeletePathName("C:\\out.txt"), 0);
  EXPECT_EQ(ZCLDeletePathName("C:\\out.txt"), -1);
  EXPECT_EQ(ZCLOpenPathName("C:\\x", 0), -1);
}

TEST(ZclFiles, RenameReplacesAndMoves) {
  std::string content(2048, 'q');
  ztest::write_file("C:\\a.bin", content);
  ztest::write_file("C:\\b.bin", "old");
  EXPECT_EQ(ZCLRenameFile("C:\\a.bin", "C:\\b.bin"), 0);
  EXPECT_FALSE(ztest::file_exists("C:\\a.bin"));
  EXPECT_EQ(ztest::read_file("C:\\b.bin"), content);
  EXPECT_EQ(ZCLRenameFile("C:\\missing.bin", "C:\\c.bin"), -7);
}

TEST(ZclFiles, RenameAcrossFileSystemsCopies) {
  // Needs a target on another device, where a plain rename cannot work and the data must be copied
  // and the source deleted. Without one, the test is skipped.
  struct stat shm, here;
  if (::stat("/dev/shm", &shm) != 0 || ::stat(ztest::native("C:\\").c_str(), &here) != 0 ||
      shm.st_dev == here.st_dev) {
    GTEST_SKIP() << "no second file system";
  }
  std::string content(2048, 'z');  // exactly two blocks: the last read is empty
  ztest::write_file("C:\\far.bin", content);
  // The process id keeps parallel runs apart.
  std::string away = "/dev/shm/zivra-rename-" + std::to_string(::getpid());
  EXPECT_EQ(ZCLRenameFile("C:\\far.bin", away.c_str()), 0);
  EXPECT_EQ(ztest::read_file(away), content);
  EXPECT_FALSE(ztest::file_exists("C:\\far.bin"));
  ::unlink(away.c_str());
}

TEST(ZclFiles, FindFiles) {
  ztest::write_file("C:\\find\\one.tif", "1");
  ztest::write_file("C:\\find\\TWO.TIF", "2");
  ztest::write_file("C:\\find\\three.bmp", "3");
  HANDLE find = 0;
  WIN32_FIND_DATAA data;
  ASSERT_EQ(ZCLFileFindFirst("C:\\find\\*.tif", &find, &data), 0);
  // Starts at 1, as ZCLFileFindFirst has already delivered a match.
  int found = 1;
  while (ZCLFileFindNext(find, &data) == 0) ++found;
  EXPECT_EQ(found, 2);
  EXPECT_EQ(ZCLFileFindClose(find), 0);
  EXPECT_EQ(ZCLFileFindFirst("C:\\find\\*.jpg", &find, &data), -135);
}

TEST(ZclFiles, TemporaryFileIsNewAndPrivate) {
  char first[MAX_PATH], second[MAX_PATH];
  ASSERT_EQ(ZCLCreateTmpFile(first), 0);
  ASSERT_EQ(ZCLCreateTmpFile(second), 0);
  EXPECT_STRNE(first, second);
  std::string name = first;
  EXPECT_NE(name.find("ZVR"), std::string::npos);
  struct stat st;
  ASSERT_EQ(::stat(ztest::native(first).c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(ZclFiles, LoadLibraryFromPathChecksLengths) {
  HMODULE module = 0;
  std::string dir(200, 'd'), file(60, 'f');
  // 200 + 60 characters already fill the 260 of MAX_PATH before any separator or terminating zero,
  // so the lengths alone fail the call.
  EXPECT_EQ(ZCLLoadLibraryFromPath(dir.c_str(), file.c_str(), &module), -32506);
  EXPECT_EQ(ZCLLoadLibraryFromPath(nullptr, "x", &module), -108);
  EXPECT_EQ(ZCLLoadLibraryFromPath("C:\\nowhere", "none.dll", &module), -31738);
  ztest::write_file("C:\\bad\\junk.dll", "this is not a library");
  // Found despite the different case, then refused as not loadable: a different status from the
  // -31738 of a missing file.
  EXPECT_EQ(ZCLLoadLibraryFromPath("C:\\bad", "JUNK.DLL", &module), -31736);
}

TEST(ZclFiles, LoadDllFindsLibrariesByPath) {
  HMODULE module = 0;
  std::string path = ztest::output_dir() + "/ZCL310.dll";
  ASSERT_EQ(ZCLLoadDll(path.c_str(), &module), 0);
  EXPECT_NE(module, 0u);
  FreeLibrary(module);
}

TEST(ZclPointers, DataAndCodeChecks) {
  char buffer[16] = "text";
  EXPECT_TRUE(ZCLIsValidDataPtr(buffer, sizeof buffer, ZCL_PTR_READ | ZCL_PTR_WRITE));
  EXPECT_TRUE(ZCLIsValidDataPtr(buffer, 16, ZCL_PTR_STRING));
  EXPECT_FALSE(ZCLIsValidDataPtr(nullptr, 1, ZCL_PTR_READ));
  EXPECT_FALSE(ZCLIsValidDataPtr(reinterpret_cast<void*>(16), 4, ZCL_PTR_READ));
  static const char constant[] = "constant";
  EXPECT_TRUE(ZCLIsValidDataPtr(constant, sizeof constant, ZCL_PTR_READ));
  // Constant data lies in a read-only section, so the check for reading passes and the one for
  // writing fails.
  EXPECT_FALSE(ZCLIsValidDataPtr(constant, sizeof constant, ZCL_PTR_WRITE));
  EXPECT_TRUE(ZCLIsValidCodePtr(reinterpret_cast<const void*>(&ZCLGetCpuType)));
  EXPECT_FALSE(ZCLIsValidCodePtr(buffer));
  EXPECT_FALSE(ZCLIsValidCodePtr(nullptr));
}

}  // namespace
