#include "win/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"
#include "win/error.h"

namespace {

std::string root() { return std::getenv("ZIVRA_ROOT"); }

struct stat stat_of(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st;
}

struct stat lstat_of(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

// Writes `bytes` through a replacement of `name` and commits it.
BOOL replace(const std::string& name, const std::string& bytes, zwin::Sync sync = zwin::Sync::kDeferred) {
  zwin::FileReplacement replacement(name.c_str());
  if (!replacement.ok()) return FALSE;
  ztest::write_file(replacement.temporary(), bytes);
  return replacement.Commit(sync);
}

std::vector<std::string> hidden_entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.' && std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        names.push_back(e->d_name);
    }
    ::closedir(d);
  }
  return names;
}

TEST(FileReplacement, TheNewFileKeepsTheOldOnesPermissions) {
  const std::string dir = root() + "/modes";
  for (mode_t mode : {0600, 0640, 0755, 0444, 02750}) {
    SCOPED_TRACE(mode);
    const std::string path = dir + "/page-" + std::to_string(mode);
    ztest::write_file(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    for (zwin::Sync sync : {zwin::Sync::kDeferred, zwin::Sync::kNow}) {
      ASSERT_TRUE(replace(path, "new", sync));
      EXPECT_EQ(ztest::read_file(path), "new");
      EXPECT_EQ(stat_of(path).st_mode & 07777, mode);
    }
  }
  // A first file takes the permissions a new file gets.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(replace(dir + "/fresh", "new"));
  EXPECT_EQ(stat_of(dir + "/fresh").st_mode & 0777, 0644u);
  ::umask(mask);
  EXPECT_TRUE(hidden_entries(dir).empty());
}

TEST(FileReplacement, TheNewFileKeepsTheOldOnesOwnerWhereThisProcessMaySetIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser gives a file away";
  const std::string path = root() + "/owned/page";
  ztest::write_file(path, "old");
  ASSERT_EQ(::chown(path.c_str(), 4321, 8765), 0);
  ASSERT_EQ(::chmod(path.c_str(), 04750), 0);
  ASSERT_TRUE(replace(path, "new"));
  const struct stat st = stat_of(path);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 8765u);
  EXPECT_EQ(st.st_mode & 07777, 04750u);  // the set-id bit the change of owner cleared is back
}

TEST(FileReplacement, ALinkStaysALinkAndItsFileIsReplacedBesideItself) {
  const std::string here = root() + "/links", elsewhere = root() + "/elsewhere";
  ztest::write_file(elsewhere + "/real.tif", "old");
  ztest::write_file(elsewhere + "/deep/chained.tif", "old");
  ::mkdir(here.c_str(), 0755);
  struct Case {
    const char* what;
    std::string link, points_to, file;
  } cases[] = {
      {"absolute", here + "/abs.tif", elsewhere + "/real.tif", elsewhere + "/real.tif"},
      {"relative", here + "/rel.tif", "../elsewhere/real.tif", elsewhere + "/real.tif"},
      {"to a link", here + "/chain.tif", here + "/hop.tif", elsewhere + "/deep/chained.tif"},
      {"to nothing yet", here + "/dangling.tif", elsewhere + "/made.tif", elsewhere + "/made.tif"},
  };
  ASSERT_EQ(::symlink((elsewhere + "/deep/chained.tif").c_str(), (here + "/hop.tif").c_str()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(::symlink(c.points_to.c_str(), c.link.c_str()), 0);
    zwin::FileReplacement replacement(c.link.c_str());
    ASSERT_TRUE(replacement.ok());
    EXPECT_TRUE(std::filesystem::equivalent(replacement.target().substr(0, replacement.target().rfind('/')),
                                            c.file.substr(0, c.file.rfind('/'))));
    ztest::write_file(replacement.temporary(), std::string("new ") + c.what);
    ASSERT_TRUE(replacement.Commit());
    EXPECT_TRUE(S_ISLNK(lstat_of(c.link).st_mode));
    EXPECT_EQ(ztest::read_file(c.file), std::string("new ") + c.what);
  }
  EXPECT_TRUE(S_ISLNK(lstat_of(here + "/hop.tif").st_mode));
  EXPECT_TRUE(hidden_entries(here).empty());
  EXPECT_TRUE(hidden_entries(elsewhere).empty());
}

TEST(FileReplacement, NothingCommittedLeavesTheOldFile) {
  const std::string path = root() + "/kept/page.tif";
  ztest::write_file(path, "old");
  {
    zwin::FileReplacement dropped(path.c_str());
    ztest::write_file(dropped.temporary(), "half");
  }
  {
    zwin::FileReplacement discarded(path.c_str());
    ztest::write_file(discarded.temporary(), "half");
    discarded.Discard();
    EXPECT_FALSE(discarded.Commit());
  }
  {
    zwin::FileReplacement never_written(path.c_str());
    EXPECT_FALSE(never_written.Commit());
  }
  EXPECT_EQ(ztest::read_file(path), "old");
  EXPECT_TRUE(hidden_entries(root() + "/kept").empty());

  zwin::FileReplacement twice(path.c_str());
  ztest::write_file(twice.temporary(), "new");
  EXPECT_TRUE(twice.Commit());
  EXPECT_FALSE(twice.Commit());
  EXPECT_EQ(ztest::read_file(path), "new");
}

TEST(FileReplacement, NamesThatCannotBeReplaced) {
  const std::string dir = root() + "/refused";
  ::mkdir(dir.c_str(), 0755);
  ::mkdir((dir + "/folder").c_str(), 0755);
  ::mkfifo((dir + "/fifo").c_str(), 0644);
  ::symlink("loop-b", (dir + "/loop-a").c_str());
  ::symlink("loop-a", (dir + "/loop-b").c_str());
  struct Case {
    std::string name;
    DWORD error;
  } cases[] = {
      {dir + "/missing/page.tif", ERROR_PATH_NOT_FOUND},
      {dir + "/folder", ERROR_ACCESS_DENIED},
      {dir + "/fifo", ERROR_ACCESS_DENIED},
      {"", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    zwin::FileReplacement replacement(c.name.c_str());
    EXPECT_FALSE(replacement.ok());
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_FALSE(replacement.Commit());
  }
  EXPECT_FALSE(zwin::FileReplacement((dir + "/loop-a").c_str()).ok());
  EXPECT_TRUE(S_ISFIFO(lstat_of(dir + "/fifo").st_mode));
}

TEST(FileReplacement, AWindowsNameAndALongNameAreReplaced) {
  ztest::write_file("C:\\Pages\\Letter.tif", "old");
  ASSERT_TRUE(replace("C:\\PAGES\\letter.tif", "new"));
  EXPECT_EQ(ztest::read_file("C:\\Pages\\Letter.tif"), "new");

  // A name as long as a folder entry may be leaves room for no suffix: its
  // temporary file's name is cut to fit.
  const std::string longest = root() + "/long/" + std::string(NAME_MAX - 4, 'n') + ".tif";
  ztest::write_file(longest, "old");
  ASSERT_TRUE(replace(longest, "new"));
  EXPECT_EQ(ztest::read_file(longest), "new");
  const std::string accented = root() + "/long/" + std::string(NAME_MAX - 5, 'e') + "\xc3\xa9";
  zwin::FileReplacement replacement(accented.c_str());
  ASSERT_TRUE(replacement.ok());
  ztest::write_file(replacement.temporary(), "new");
  EXPECT_TRUE(replacement.Commit());
  EXPECT_EQ(ztest::read_file(accented), "new");
}

TEST(FileReplacement, TemporaryFilesOfDeadWritersGoAtTheFirstReplacementInTheirFolder) {
  const pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  const std::string dir = root() + "/swept";
  const std::string left = dir + "/.page.tif." + std::to_string(dead) + ".3.tmp";
  const std::string live = dir + "/.page.tif." + std::to_string(::getpid()) + ".999.tmp";
  ztest::write_file(left, "partial");
  ztest::write_file(live, "being written");
  ASSERT_TRUE(replace(dir + "/page.tif", "new"));
  EXPECT_FALSE(ztest::file_exists(left));
  EXPECT_TRUE(ztest::file_exists(live));
}

}  // namespace
