#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "test_files.h"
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

TEST(Path, NativeAbsolutePathsPassUnchanged) {
  EXPECT_EQ(zwin::native_path("/usr/share"), "/usr/share");
  EXPECT_EQ(zwin::native_path(root().c_str()), root());
}

TEST(Path, WindowsDirectory) {
  EXPECT_EQ(zwin::windows_directory_native(), root() + "/c/WINDOWS");
  EXPECT_FALSE(zwin::has_directory("Zivra200.ini"));
  EXPECT_TRUE(zwin::has_directory("C:Zivra200.ini"));
  EXPECT_TRUE(zwin::has_directory("bin\\a.dll"));
}

TEST(Path, DefaultRootWhenUnset) {
  std::string saved = root();
  ::unsetenv("ZIVRA_ROOT");
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(zwin::root(), "/home/someone/.local/share/zivra");
  ::setenv("ZIVRA_ROOT", saved.c_str(), 1);
}

}  // namespace
