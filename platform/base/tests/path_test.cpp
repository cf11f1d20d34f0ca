#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "test_files.h"
#include "win/file.h"
#include "win/path.h"

namespace {

std::string root() { return std::getenv("ZIVRA_ROOT"); }

TEST(Path, DriveLettersMapUnderTheRoot) {
  EXPECT_EQ(zwin::native_path("D:\\DATA\\X.TIF"), root() + "/d/DATA/X.TIF");
  EXPECT_EQ(zwin::native_path("d:/DATA/X.TIF"), root() + "/d/DATA/X.TIF");
  EXPECT_EQ(zwin::native_path("\\DATA"), root() + "/c/DATA");
}

TEST(Path, EveryComponentMatchesWithoutRegardToCase) {
  ztest::write_file(root() + "/c/Zivra/Bin/bpdriver.dat", "x");
  EXPECT_EQ(zwin::native_path("C:\\ZIVRA\\BIN\\BPDRIVER.DAT"), root() + "/c/Zivra/Bin/bpdriver.dat");
  EXPECT_EQ(zwin::native_path("c:/zivra\\bin/Bpdriver.Dat"), root() + "/c/Zivra/Bin/bpdriver.dat");
  // A missing last component keeps the spelling given.
  EXPECT_EQ(zwin::native_path("C:\\ZIVRA\\BIN\\NEW.INI"), root() + "/c/Zivra/Bin/NEW.INI");
  // The exact spelling wins when both exist.
  std::ofstream(root() + "/c/Zivra/Bin/BPDRIVER.DAT") << "y";
  EXPECT_EQ(zwin::native_path("C:\\ZIVRA\\BIN\\BPDRIVER.DAT"), root() + "/c/Zivra/Bin/BPDRIVER.DAT");
}

// What a folder scan learnt is kept while the folder stays as it was, and
// the platform's own creations, moves and deletions keep it true; a change
// by anyone else is seen once it moves the folder's modification time.
TEST(Path, FolderScansStayTrue) {
  const std::string dir = root() + "/c/Out";
  ztest::write_file(dir + "/Page1.TIF", "x");
  EXPECT_EQ(zwin::native_path("C:\\OUT\\PAGE1.tif"), dir + "/Page1.TIF");

  HANDLE h = CreateFileA("C:\\Out\\NEW.TIF", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_EQ(zwin::native_path("C:\\Out\\new.tif"), dir + "/NEW.TIF");

  ASSERT_TRUE(MoveFileA("C:\\Out\\new.tif", "C:\\Out\\Moved.tif"));
  EXPECT_EQ(zwin::native_path("C:\\Out\\NEW.TIF"), dir + "/NEW.TIF") << "gone: the spelling given";
  EXPECT_EQ(zwin::native_path("C:\\Out\\MOVED.TIF"), dir + "/Moved.tif");

  ASSERT_TRUE(DeleteFileA("C:\\Out\\moved.TIF"));
  EXPECT_EQ(zwin::native_path("C:\\Out\\MOVED.TIF"), dir + "/MOVED.TIF");

  // Another writer, and the folder's time moves on.
  std::ofstream(dir + "/Other.TIF") << "y";
  const timespec later[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 100, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), later, 0), 0);
  EXPECT_EQ(zwin::native_path("C:\\Out\\OTHER.tif"), dir + "/Other.TIF");
}

// ".." is taken by name and stops at the drive's root, as on Windows, so
// no Windows name leads outside its drive, however many it holds.
TEST(Path, DotDotStopsAtTheDriveRoot) {
  ztest::write_file(root() + "/c/Zivra/Acb/x", "x");
  const struct {
    const char* name;
    std::string native;
  } cases[] = {
      {"C:\\..\\..\\..\\..\\ETC\\HOSTNAME", root() + "/c/ETC/HOSTNAME"},
      {"C:\\ZIVRA\\ACB\\..\\..\\..\\..\\..\\WINDOWS", root() + "/c/WINDOWS"},
      {"C:\\ZIVRA\\.\\NEW\\..\\ACB\\X", root() + "/c/Zivra/Acb/x"},
      {"C:/zivra/acb/../../..", root() + "/c"},
      {"\\..\\..\\DATA", root() + "/c/DATA"},
      {"D:..\\..\\DATA", root() + "/d/DATA"},
  };
  for (const auto& c : cases) EXPECT_EQ(zwin::native_path(c.name), c.native) << c.name;
}

// A relative name from a folder of a drive climbs no higher than that
// drive's root either; from anywhere else it is the file system's.
TEST(Path, RelativeDotDotStaysOnTheCurrentDrive) {
  ztest::write_file(root() + "/c/Zivra/Acb/x", "x");
  char saved[4096];
  ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(::chdir((root() + "/c/Zivra/Acb").c_str()), 0);
  char here[4096];
  ASSERT_NE(::getcwd(here, sizeof here), nullptr);
  const std::string drive = std::string(here).substr(0, std::string(here).size() - std::string("/Zivra/Acb").size());
  EXPECT_EQ(zwin::native_path("..\\..\\..\\..\\etc\\hostname"), drive + "/etc/hostname");
  EXPECT_EQ(zwin::native_path("..\\ACB\\X"), drive + "/Zivra/Acb/x");
  ASSERT_EQ(::chdir("/tmp"), 0);
  EXPECT_EQ(zwin::native_path("../etc"), std::string(::getcwd(here, sizeof here)) + "/../etc");
  ASSERT_EQ(::chdir(saved), 0);
}

// Names from scripts and configuration files reach only what lies inside
// the root, however they are spelt: ".." of a native name, a link that
// points out, a host folder named natively. A name not made yet counts by
// the folder it would be made in.
TEST(Path, InsideTheRootOnlyWhatResolvesThere) {
  const std::string outside = root() + "-beside";
  std::filesystem::create_directories(outside);
  ztest::write_file(root() + "/c/Zivra/Acb/x", "x");
  std::filesystem::create_directory_symlink(outside, root() + "/c/Out");
  std::filesystem::create_directory_symlink(root() + "/c/Zivra", root() + "/c/Here");
  ztest::write_file(outside + "/f", "f");
  std::filesystem::create_symlink(outside + "/f", root() + "/c/Zivra/lnk");
  std::filesystem::create_symlink(outside + "/none", root() + "/c/Zivra/dangling");
  const std::string beside_name = std::filesystem::path(outside).filename().string();
  const struct {
    const char* name;
    std::string path;
    std::string inside;  // native_path_inside_root's answer
  } cases[] = {
      {"a Windows name", "C:\\ZIVRA\\ACB\\X", root() + "/c/Zivra/Acb/x"},
      {"a name not made yet", "C:\\ZIVRA\\NEW\\F.TIF", root() + "/c/Zivra/NEW/F.TIF"},
      {"Windows .. stops at the drive", "C:\\ZIVRA\\..\\..\\..\\X", root() + "/c/X"},
      {"a link inside to inside", "C:\\HERE\\ACB\\X", root() + "/c/Here/Acb/x"},
      {"a native name inside", root() + "/c/Zivra", root() + "/c/Zivra"},
      {"a native name beside the root", outside, ""},
      {"native .. out of the root", root() + "/c/../../" + beside_name, ""},
      {"a folder link out", "C:\\OUT\\F", ""},
      {"a file link out", "C:\\ZIVRA\\LNK", ""},
      {"a link out to nothing yet", "C:\\ZIVRA\\DANGLING", ""},
      {"the host's own files", "/etc/hostname", ""},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(zwin::native_path_inside_root(c.path.c_str()), c.inside) << c.name;
  EXPECT_EQ(zwin::native_path_inside_root(nullptr), "");
  std::filesystem::remove_all(outside);
}

TEST(Path, NativeAbsolutePathsPassUnchanged) {
  EXPECT_EQ(zwin::native_path("/usr/share"), "/usr/share");
  EXPECT_EQ(zwin::native_path(root().c_str()), root());
}

// The current folder's path as the file system spells it, for names
// relative to it.
std::string current_folder() {
  char here[4096];
  return ::getcwd(here, sizeof here) != nullptr ? here : "";
}

// What a case asks a name to be mapped for, for its message.
const char* as(zwin::Wanted wanted) {
  if (wanted == zwin::Wanted::kFolder) return " as a folder";
  return wanted == zwin::Wanted::kFileToRead ? " as a file to read" : "";
}

// A backslash is a lawful character of a native name: a native name whose
// head is a folder spelt so is taken as it is, and only the rest is a
// Windows name. A file of that spelling is no such head: the folder the
// Windows reading names is meant. The whole name is taken as it is where it
// is spelt so as the kind wanted, anything there, a folder, or a file to
// read, and never where it is of the other kind. A Windows name on a drive
// is always mapped.
TEST(Path, NativeNamesKeepTheirBackslashesWhereWhatIsWantedIsSpeltSo) {
  const std::string top = root() + "/native-names";
  std::filesystem::create_directories(top + "/a\\b");
  std::filesystem::create_directories(top + "/a/b");
  std::filesystem::create_directories(top + "/c/d");
  std::filesystem::create_directories(top + "/g/h");
  std::ofstream(top + "/e\\f.ini") << "x";
  std::ofstream(top + "/g\\h") << "x";
  std::filesystem::create_directories(root() + "/c/native-names/a\\b");
  constexpr auto kFolder = zwin::Wanted::kFolder;
  constexpr auto kFile = zwin::Wanted::kFileToRead;
  const struct {
    std::string name;
    std::string native;
    zwin::Wanted wanted = zwin::Wanted::kAnything;
  } cases[] = {
      {top + "/a\\b", top + "/a\\b"},
      {top + "/a\\b/page.tif", top + "/a\\b/page.tif"},
      {top + "/A\\B/page.tif", top + "/a/b/page.tif"},
      {top + "/c\\d/page.tif", top + "/c/d/page.tif"},
      {top + "/c\\D\\page.tif", top + "/c/d/page.tif"},
      {top + "\\e\\f.ini", top + "/e/f.ini"},
      {top + "/e\\f.ini", top + "/e\\f.ini"},
      {top + "/g\\h", top + "/g\\h"},
      {top + "/g\\h/page.tif", top + "/g/h/page.tif"},
      {top + "\\x.ini", top + "/x.ini"},
      {"C:\\native-names\\a\\b", root() + "/c/native-names/a/b"},
      {top + "/a\\b", top + "/a\\b", kFolder},
      {top + "/e\\f.ini", top + "/e/f.ini", kFolder},
      {top + "/g\\h", top + "/g/h", kFolder},
      {top + "/e\\f.ini", top + "/e\\f.ini", kFile},
      {top + "/g\\h", top + "/g\\h", kFile},
      {top + "/a\\b", top + "/a/b", kFile},
      {top + "/a\\b/page.tif", top + "/a\\b/page.tif", kFile},
      {top + "/c\\d\\page.tif", top + "/c/d/page.tif", kFile},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zwin::native_path(c.name.c_str(), c.wanted), c.native) << c.name << as(c.wanted);
}

// A relative name: from a folder outside the drives as above, where a
// folder or file spelt as a drive name ("C:\scans5", or "C:" holding
// "scans3") captures no Windows name; from a folder of a drive a Windows
// name on that drive, whatever folder or file of the native spelling is
// there too.
TEST(Path, RelativeNamesFromTheFolderTheyAreIn) {
  const std::string top = root() + "/native-names";
  const std::string drive_folder = root() + "/c/native-names";
  for (const char* folder : {"a\\b", "a/b", "c/d", "g/h", "C:\\scans5", "C:/scans3"})
    std::filesystem::create_directories(top + "/" + folder);
  std::ofstream(top + "/e\\f.ini") << "x";
  std::ofstream(top + "/g\\h") << "x";
  std::ofstream(top + "/C:\\page.tif") << "x";
  std::filesystem::create_directories(drive_folder + "/a\\b");
  std::filesystem::create_directories(drive_folder + "/a/b");
  std::ofstream(drive_folder + "/e\\f.ini") << "x";
  char saved[4096];
  ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);

  ASSERT_EQ(::chdir(top.c_str()), 0);
  const std::string cwd = current_folder();
  constexpr auto kFolder = zwin::Wanted::kFolder;
  constexpr auto kFile = zwin::Wanted::kFileToRead;
  const struct {
    const char* name;
    std::string native;
    zwin::Wanted wanted = zwin::Wanted::kAnything;
  } outside[] = {
      {"a\\b/page.tif", cwd + "/a\\b/page.tif"},
      {"a\\b\\page.tif", cwd + "/a/b/page.tif"},  // no such native name
      {"c\\d/page.tif", cwd + "/c/d/page.tif"},
      {"e\\f.ini", cwd + "/e\\f.ini"},
      {"g\\h", cwd + "/g\\h"},
      {"e\\f.ini", cwd + "/e/f.ini", kFolder},
      {"g\\h", cwd + "/g/h", kFolder},
      {"g\\h/page.tif", cwd + "/g/h/page.tif"},
      {"C:\\scans5", root() + "/c/scans5"},
      {"C:\\scans5/page.tif", root() + "/c/scans5/page.tif"},
      {"C:/scans3", root() + "/c/scans3"},
      {"e\\f.ini", cwd + "/e\\f.ini", kFile},
      {"g\\h", cwd + "/g\\h", kFile},
      {"a\\b\\page.tif", cwd + "/a/b/page.tif", kFile},  // no such native name
      {"C:\\page.tif", root() + "/c/page.tif", kFile},
  };
  for (const auto& c : outside) {
    EXPECT_EQ(zwin::native_path(c.name, c.wanted), c.native) << c.name << as(c.wanted) << " from " << cwd;
  }

  ASSERT_EQ(::chdir(drive_folder.c_str()), 0);
  const std::string on_drive = current_folder();
  EXPECT_EQ(zwin::native_path("a\\b"), on_drive + "/a/b");
  EXPECT_EQ(zwin::native_path("a\\b/page.tif"), on_drive + "/a/b/page.tif");
  EXPECT_EQ(zwin::native_path("e\\f.ini", kFile), on_drive + "/e/f.ini");
  ASSERT_EQ(::chdir(saved), 0);
}

// A name a program maps for a folder or for a file to read, and hands on
// to the platform, reaches the same place again in every call of the
// platform, which maps it for anything there: what is spelt so in the
// whole of it is there as the kind it was mapped for.
TEST(Path, NamesMappedForAKindMapToTheSamePlaceAgain) {
  const std::string top = root() + "/native-names";
  for (const char* folder : {"a\\b", "a/b", "g/h", "k\\l.tif", "k"})
    std::filesystem::create_directories(top + "/" + folder);
  for (const char* file : {"e\\f.ini", "g\\h", "k/l.tif"}) std::ofstream(top + "/" + file) << "x";
  for (const char* name : {"a\\b", "e\\f.ini", "g\\h", "k\\l.tif", "a\\b\\page.tif", "a\\b/page.tif"}) {
    for (const zwin::Wanted wanted : {zwin::Wanted::kFolder, zwin::Wanted::kFileToRead}) {
      const std::string mapped = zwin::native_path((top + "/" + name).c_str(), wanted);
      EXPECT_EQ(zwin::native_path(mapped.c_str()), mapped) << name << as(wanted);
    }
  }
}

TEST(Path, WindowsDirectory) {
  EXPECT_EQ(zwin::windows_directory_native(), root() + "/c/WINDOWS");
  EXPECT_FALSE(zwin::has_directory("Zivra200.ini"));
  EXPECT_TRUE(zwin::has_directory("C:Zivra200.ini"));
  EXPECT_TRUE(zwin::has_directory("bin\\a.dll"));
}

// Under a root of its own: a folder spelt otherwise is found without regard
// to case, a missing one is made with its system folder.
TEST(Path, WindowsDirectoryOfAnotherRoot) {
  const std::string saved = root();
  char scratch[] = "/tmp/zwin-windows-XXXXXX";
  ASSERT_NE(::mkdtemp(scratch), nullptr);
  const std::string other = scratch;
  ::setenv("ZIVRA_ROOT", other.c_str(), 1);
  EXPECT_EQ(zwin::windows_directory_native(), other + "/c/WINDOWS");
  struct stat st;
  EXPECT_EQ(::stat((other + "/c/WINDOWS/SYSTEM32").c_str(), &st), 0) << "made when missing";
  std::filesystem::rename(other + "/c/WINDOWS", other + "/c/Windows");
  EXPECT_EQ(zwin::windows_directory_native(), other + "/c/Windows");
  ::setenv("ZIVRA_ROOT", saved.c_str(), 1);
  std::filesystem::remove_all(other);
}

TEST(Path, DefaultRootWhenUnset) {
  std::string saved = root();
  ::unsetenv("ZIVRA_ROOT");
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(zwin::root(), "/home/someone/.local/share/zivra");
  ::setenv("ZIVRA_ROOT", saved.c_str(), 1);
}

}  // namespace
