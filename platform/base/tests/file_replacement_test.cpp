/*
 * Replaces files by way of a temporary file and checks what is left: the bytes, permission bits,
 * owner, links and folder entries. A FileReplacement works out the real target and makes its
 * temporary file when constructed; the caller writes to temporary(), and Commit() puts the result
 * in place. Writers that must die or run as another user are separate peer processes, whose exit
 * status and printed line tell the outcome. An empty hidden_entries() is the sign that no
 * temporary file stayed behind. Several checks run only as the superuser, since they set up other
 * users' files.
 */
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

#include "processes.h"
#include "replacement_helpers.h"
#include "test_files.h"
#include "win/error.h"
#include "win/file.h"

namespace {

using ztest::hidden_entries;
using ztest::kOwner;
using ztest::kShared;
using ztest::kWriter;
using ztest::lstat_of;
using ztest::peer_as;
using ztest::replace;
using ztest::root;
using ztest::stat_of;

TEST(FileReplacement, TheNewFileKeepsTheOldOnesPermissions) {
  const std::string dir = root() + "/modes";
  for (mode_t mode : {0600, 0640, 0755, 0604, 02750}) {
    SCOPED_TRACE(mode);
    // The mode goes into the name in decimal: 0600 gives page-384 and 02750 gives page-1512.
    const std::string path = dir + "/page-" + std::to_string(mode);
    ztest::write_file(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    // The second pass replaces the file the first one left, so the mode has to survive two
    // replacements in a row.
    for (zwin::Sync sync : {zwin::Sync::kDeferred, zwin::Sync::kNow}) {
      ASSERT_TRUE(replace(path, "new", sync));
      EXPECT_EQ(ztest::read_file(path), "new");
      // The mask 07777 takes in the set-id bits, so 02750 has to come back whole and not as 0750.
      EXPECT_EQ(stat_of(path).st_mode & 07777, mode);
    }
  }
  // A first file takes the permissions a new file gets.
  const mode_t mask = ::umask(022);
  // Nothing exists at this name, so there is no mode to copy: 0666 less the mask 022 gives 0644.
  // The mask belongs to the whole process and is put back afterwards.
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
  // Set after the chown, because on Linux a change of owner clears the set-id bits of an
  // executable file, even when the superuser makes it.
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
  // `points_to` is the text stored in the link, so a relative one is read from the link's own
  // folder; `file` is where the new bytes must land.
  struct Case {
    const char* what;
    std::string link, points_to, file;
  } cases[] = {
      {"absolute", here + "/abs.tif", elsewhere + "/real.tif", elsewhere + "/real.tif"},
      {"relative", here + "/rel.tif", "../elsewhere/real.tif", elsewhere + "/real.tif"},
      {"to a link", here + "/chain.tif", here + "/hop.tif", elsewhere + "/deep/chained.tif"},
      {"to nothing yet", here + "/dangling.tif", elsewhere + "/made.tif", elsewhere + "/made.tif"},
  };
  // chain.tif points at this link, so it has to lead on to chained.tif before the loop reaches
  // that case.
  ASSERT_EQ(::symlink((elsewhere + "/deep/chained.tif").c_str(), (here + "/hop.tif").c_str()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(::symlink(c.points_to.c_str(), c.link.c_str()), 0);
    zwin::FileReplacement replacement(c.link.c_str());
    ASSERT_TRUE(replacement.ok());
    // Folders are compared by identity, so two spellings of one folder pass. The files themselves
    // can't be compared this way, as made.tif does not exist until the commit.
    EXPECT_TRUE(std::filesystem::equivalent(replacement.target().substr(0, replacement.target().rfind('/')),
                                            c.file.substr(0, c.file.rfind('/'))));
    ztest::write_file(replacement.temporary(), std::string("new ") + c.what);
    ASSERT_TRUE(replacement.Commit());
    EXPECT_TRUE(S_ISLNK(lstat_of(c.link).st_mode));
    EXPECT_EQ(ztest::read_file(c.file), std::string("new ") + c.what);
  }
  // The link in the middle of the chain must stay a link too: only the file at the end is
  // replaced.
  EXPECT_TRUE(S_ISLNK(lstat_of(here + "/hop.tif").st_mode));
  EXPECT_TRUE(hidden_entries(here).empty());
  EXPECT_TRUE(hidden_entries(elsewhere).empty());
}

TEST(FileReplacement, NothingCommittedLeavesTheOldFile) {
  const std::string path = root() + "/kept/page.tif";
  ztest::write_file(path, "old");
  {
    // Neither committed nor discarded: the destructor alone has to remove the half-written
    // temporary file when the block ends.
    zwin::FileReplacement dropped(path.c_str());
    ztest::write_file(dropped.temporary(), "half");
  }
  {
    zwin::FileReplacement discarded(path.c_str());
    ztest::write_file(discarded.temporary(), "half");
    discarded.Discard();
    // A discarded replacement can't be committed any more; the call reports false and leaves the
    // target alone.
    EXPECT_FALSE(discarded.Commit());
  }
  {
    // A writer that gave up removed what it had begun.
    zwin::FileReplacement removed(path.c_str());
    ASSERT_EQ(::unlink(removed.temporary().c_str()), 0);
    EXPECT_FALSE(removed.Commit());
  }
  EXPECT_EQ(ztest::read_file(path), "old");
  EXPECT_TRUE(hidden_entries(root() + "/kept").empty());

  zwin::FileReplacement twice(path.c_str());
  ztest::write_file(twice.temporary(), "new");
  EXPECT_TRUE(twice.Commit());
  // A commit works once. The second call reports false and must not disturb the bytes the first
  // one put in place.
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
    // Cleared for each case, so that an error left by the case before can't pass for this one's.
    SetLastError(0);
    zwin::FileReplacement replacement(c.name.c_str());
    EXPECT_FALSE(replacement.ok());
    EXPECT_EQ(GetLastError(), c.error);
    // Committing a replacement that was refused at construction has to be harmless and report
    // false.
    EXPECT_FALSE(replacement.Commit());
  }
  EXPECT_FALSE(zwin::FileReplacement((dir + "/loop-a").c_str()).ok());
  // A pipe must be refused, not swapped for a regular file of the same name.
  EXPECT_TRUE(S_ISFIFO(lstat_of(dir + "/fifo").st_mode));
}

TEST(FileReplacement, AWindowsNameAndALongNameAreReplaced) {
  ztest::write_file("C:\\Pages\\Letter.tif", "old");
  // Folder and file are spelled in another case than on disk; the read by the first spelling shows
  // that the existing file was the one replaced.
  ASSERT_TRUE(replace("C:\\PAGES\\letter.tif", "new"));
  EXPECT_EQ(ztest::read_file("C:\\Pages\\Letter.tif"), "new");

  // A name as long as a folder entry may be leaves room for no suffix: its
  // temporary file's name is cut to fit.
  const std::string longest = root() + "/long/" + std::string(NAME_MAX - 4, 'n') + ".tif";
  // With NAME_MAX at 255, the name is 251 letters and ".tif", exactly 255 bytes.
  ztest::write_file(longest, "old");
  ASSERT_TRUE(replace(longest, "new"));
  EXPECT_EQ(ztest::read_file(longest), "new");
  // 250 letters and one two-byte UTF-8 character make 252 bytes. A cut counted in bytes near the
  // end could fall inside that character. Nothing exists at this name, so it is also a first file.
  const std::string accented = root() + "/long/" + std::string(NAME_MAX - 5, 'e') + "\xc3\xa9";
  zwin::FileReplacement replacement(accented.c_str());
  ASSERT_TRUE(replacement.ok());
  ztest::write_file(replacement.temporary(), "new");
  EXPECT_TRUE(replacement.Commit());
  EXPECT_EQ(ztest::read_file(accented), "new");
}

// Text without a line break comes back whole, as find then gives npos.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(FileReplacement, TheSweepRemovesOnlyMarkedFilesOfThisUsersDeadWriters) {
  const std::string dir = root() + "/swept";
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  std::string printed;
  // The peer prints its temporary file's name and ends without cleaning up, which gives the sweep
  // a real file of a dead writer to find.
  ASSERT_EQ(ztest::run_program({ztest::replacement_peer(), "abandon", dir + "/page.tif", "half"}, &printed), -1);
  const std::string dead = first_line(printed);
  ASSERT_TRUE(ztest::file_exists(dead)) << printed;
  // What only looks like a temporary file: a user's own.
  const std::vector<std::string> lookalikes = {dir + "/.notes.2024.01.tmp", dir + "/.backup.20241217.3.tmp",
                                               dir + "/.report.txt.99999.0.tmp"};
  for (const std::string& name : lookalikes) ztest::write_file(name, "mine");
  std::string others;
  // The other user needs to pass through the root folder and create files in this one, hence the
  // two modes. Without the superuser `others` stays empty, which turns off its check further down.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chmod(root().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    ASSERT_EQ(peer_as(kWriter, kWriter, {"abandon", dir + "/theirs.tif", "theirs"}, &printed), -1);
    others = first_line(printed);
    ASSERT_TRUE(ztest::file_exists(others)) << printed;
  }
  // The first replacement of this process in the folder sweeps it.
  zwin::FileReplacement live((dir + "/live.tif").c_str());
  ASSERT_TRUE(live.ok());
  ztest::write_file(live.temporary(), "being written");
  // The file is gone before any commit, so constructing the replacement is enough to sweep the
  // folder.
  EXPECT_FALSE(ztest::file_exists(dead));

  // Another writer sweeps meanwhile, from a PID namespace where this
  // process has no number (a container sharing the folder), and replaces
  // a file whose own name has the temporary files' form.
  const std::string shaped = dir + "/.draft.123.4.tmp";
  ztest::write_file(shaped, "old");
  ASSERT_EQ(::chmod(shaped.c_str(), 0600), 0);
  std::vector<std::string> sweeper = {ztest::replacement_peer(), "replace", shaped, "new"};
  // A new PID namespace takes privileges, so without the superuser the sweeper runs in this
  // process's own namespace.
  if (::geteuid() == 0) sweeper.insert(sweeper.begin(), {"/usr/bin/unshare", "--pid", "--fork", "--mount-proc"});
  ASSERT_EQ(ztest::run_program(sweeper, &printed), 0) << printed;
  EXPECT_EQ(ztest::read_file(shaped), "new");
  EXPECT_EQ(stat_of(shaped).st_mode & 07777, 0600u);

  for (const std::string& name : lookalikes) EXPECT_EQ(ztest::read_file(name), "mine") << name;
  // The other user's writer is dead as well, yet its file stays, even though this process runs as
  // the superuser and could remove it.
  if (!others.empty()) {
    EXPECT_TRUE(ztest::file_exists(others));
  }
  // This succeeds only if the other writer's sweep spared the live temporary file; a commit whose
  // temporary file is gone fails.
  ASSERT_TRUE(live.Commit());
  EXPECT_EQ(ztest::read_file(dir + "/live.tif"), "being written");
}

TEST(FileReplacement, AFileTheWriterMayNotWriteIsRefusedAndItsOwnerNeverChanges) {
  const std::string read_only = root() + "/refused/page.tif";
  ztest::write_file(read_only, "old");
  ASSERT_EQ(::chmod(read_only.c_str(), 0444), 0);
  SetLastError(0);
  // Mode 0444 refuses the superuser too, whom the kernel itself would let write the file.
  EXPECT_FALSE(zwin::FileReplacement(read_only.c_str()).ok());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(zwin::WriteFileReplacing(read_only.c_str(), "new"));
  EXPECT_EQ(ztest::read_file(read_only), "old");
  EXPECT_TRUE(hidden_entries(root() + "/refused").empty());

  if (::geteuid() != 0) GTEST_SKIP() << "the other users' writes need the superuser to set them up";
  ASSERT_EQ(::chmod(root().c_str(), 0755), 0);
  // Each case gives the owner, group and mode of the folder and the page, and the writer's group.
  // In the shared folder the page must keep kOwner although kWriter writes it; the write-only page
  // must be replaceable by a writer who can't read it.
  struct Case {
    const char* what;
    uid_t folder_uid;
    gid_t folder_gid;
    mode_t folder_mode;
    uid_t file_uid;
    gid_t file_gid;
    mode_t file_mode;
    gid_t writer_gid;
    bool replaced;
  } cases[] = {
      {"another owner's page in the writer's folder", kWriter, kWriter, 0755, 0, 0, 0644, kWriter, false},
      {"a member's write in a shared folder", 0, kShared, 02775, kOwner, kShared, 0664, kShared, true},
      {"the writer's own write-only file", kWriter, kWriter, 0755, kWriter, kWriter, 0200, kWriter, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = root() + "/" + std::to_string(&c - cases);
    const std::string path = dir + "/page.tif";
    ztest::write_file(path, "old");
    ASSERT_EQ(::chown(dir.c_str(), c.folder_uid, c.folder_gid), 0);
    ASSERT_EQ(::chmod(dir.c_str(), c.folder_mode), 0);
    ASSERT_EQ(::chown(path.c_str(), c.file_uid, c.file_gid), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.file_mode), 0);
    std::string printed;
    // The peer ends with 0 once the page is replaced, and with 1 and a printed error number when
    // it is refused.
    EXPECT_EQ(peer_as(kWriter, c.writer_gid, {"replace", path, "new"}, &printed), c.replaced ? 0 : 1) << printed;
    if (!c.replaced) {
      EXPECT_EQ(printed, "error " + std::to_string(ERROR_ACCESS_DENIED) + "\n");
    }
    EXPECT_EQ(ztest::read_file(path), c.replaced ? "new" : "old");
    // Owner, group and mode must match the setup in every case, replaced or refused.
    const struct stat st = stat_of(path);
    EXPECT_EQ(st.st_uid, c.file_uid);
    EXPECT_EQ(st.st_gid, c.file_gid);
    EXPECT_EQ(st.st_mode & 07777, c.file_mode);
    EXPECT_TRUE(hidden_entries(dir).empty());
  }
}

TEST(FileReplacement, TheNewBytesAreNeverMoreOpenThanTheOldFile) {
  const mode_t mask = ::umask(022);
  // `old_mode` counts only where there is an old file; a first file ends at 0666 less the mask
  // 022, which is 0644.
  struct Case {
    const char* what;
    bool old_file;
    mode_t old_mode, committed;
  } cases[] = {
      {"a private file", true, 0600, 0600},
      {"a file all may read", true, 0644, 0644},
      {"a first file", false, 0, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = root() + "/private/" + std::to_string(&c - cases) + ".tif";
    if (c.old_file) {
      ztest::write_file(path, "old");
      ASSERT_EQ(::chmod(path.c_str(), c.old_mode), 0);
    }
    ::mkdir((root() + "/private").c_str(), 0755);
    zwin::FileReplacement replacement(path.c_str());
    ASSERT_TRUE(replacement.ok());
    // There before the writer's first byte, open to its owner alone.
    const struct stat made = lstat_of(replacement.temporary());
    EXPECT_TRUE(S_ISREG(made.st_mode));
    EXPECT_EQ(made.st_mode & 07777, 0600u);
    // A writer creating it by name opens that file, once.
    HANDLE file = CreateFileA(replacement.temporary().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 0);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, "new", 3, &written, nullptr));
    EXPECT_TRUE(CloseHandle(file));
    // The first handle is closed by now, so this refusal can't come from sharing: the one creation
    // by name has been used up.
    EXPECT_EQ(CreateFileA(replacement.temporary().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 0),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    ASSERT_TRUE(replacement.Commit());
    EXPECT_EQ(ztest::read_file(path), "new");
    // The final mode comes only with the commit: the page all may read is 0600 while being written
    // and 0644 here.
    EXPECT_EQ(stat_of(path).st_mode & 07777, c.committed);
  }
  ::umask(mask);
  // Any other file is not taken for one.
  ztest::write_file(root() + "/private/other", "x");
  EXPECT_EQ(CreateFileA((root() + "/private/other").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 0),
            INVALID_HANDLE_VALUE);
  EXPECT_TRUE(hidden_entries(root() + "/private").empty());
}

}  // namespace
