// What a replaced or new file is given besides its bytes: its old ACL and
// extended attributes, or what a plain create in its folder gives.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "replacement_helpers.h"
#include "test_files.h"
#include "win/file_replacement.h"

namespace {

using ztest::hidden_entries;
using ztest::kOwner;
using ztest::kShared;
using ztest::kWriter;
using ztest::replace;
using ztest::root;
using ztest::stat_of;

// What getfacl says of a file, without its header.
std::string acl_of(const std::string& path) {
  std::string printed;
  // The -n prints numeric ids, so the text does not depend on which users the machine knows.
  // EXPECT is used because ASSERT cannot stand in a function that returns a value.
  EXPECT_EQ(ztest::run_program({"/usr/bin/getfacl", "-c", "-n", path}, &printed), 0);
  return printed;
}

void set_acl(const std::string& path, const std::string& entries, bool default_acl = false) {
  std::vector<std::string> argv = {"/usr/bin/setfacl"};
  // With -d the entries go into the folder's default ACL, which files made in it later inherit;
  // its own access is not changed.
  if (default_acl) argv.push_back("-d");
  argv.insert(argv.end(), {"-m", entries, path});
  // A failed ASSERT leaves only this helper; the calling test runs on.
  ASSERT_EQ(ztest::run_program(argv), 0) << path;
}

std::string attribute_of(const std::string& path, const char* name) {
  char value[256];
  const ssize_t n = ::lgetxattr(path.c_str(), name, value, sizeof value);
  // The value comes without a closing NUL, so its length is taken from the call. A missing
  // attribute reads as "(none)", and so does any other failure, such as a value longer than 256
  // bytes.
  return n < 0 ? "(none)" : std::string(value, static_cast<size_t>(n));
}

// A page of group 777 that uid 4321 may read and write through its ACL and
// the group's members may not (its mode is 0660, the group's bits showing
// the ACL's mask); with a user attribute.
void make_private_page(const std::string& path, uid_t owner) {
  ztest::write_file(path, "old");
  ASSERT_EQ(::chown(path.c_str(), owner, kShared), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  // The ACL has to come after the chmod: once a mask exists, the mode's group bits set that mask,
  // and 0600 would then take away what the user entry grants.
  set_acl(path, "u:" + std::to_string(kWriter) + ":rw-,g::---,m::rw-");
  ASSERT_EQ(::setxattr(path.c_str(), "user.scanned.by", "desk 2", 6, 0), 0);
}

TEST(ReplacedFile, KeepsItsAclAndExtendedAttributes) {
  if (::geteuid() != 0) GTEST_SKIP() << "the ACL's users and group need the superuser to set them up";
  // The peer runs under another uid and needs search permission on the root to reach the folders
  // below it.
  ASSERT_EQ(::chmod(root().c_str(), 0755), 0);
  struct Case {
    const char* what;
    bool by_member;
  } cases[] = {
      {"renamed over by the superuser's writer", false},
      {"written in place by the user the ACL lets write", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The pointer difference is the case's index, so the folders are acl-0 and acl-1 and no case
    // sees another's files.
    const std::string dir = root() + "/acl-" + std::to_string(&c - cases);
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    ASSERT_EQ(::chown(dir.c_str(), 0, kShared), 0);
    // The umask can strip group write from a mode given to mkdir, but not from one given to chmod.
    ASSERT_EQ(::chmod(dir.c_str(), 0775), 0);
    const std::string page = dir + "/page.tif";
    make_private_page(page, kOwner);
    // Taken before the replacement, so the comparison is with what this page really had.
    const std::string acl = acl_of(page);
    if (c.by_member) {
      std::string printed;
      EXPECT_EQ(ztest::peer_as(kWriter, kShared, {"replace", page, "new"}, &printed), 0) << printed;
    } else {
      EXPECT_TRUE(replace(page, "new"));
    }
    EXPECT_EQ(ztest::read_file(page), "new");
    EXPECT_EQ(acl_of(page), acl);
    EXPECT_EQ(attribute_of(page, "user.scanned.by"), "desk 2");
    // This attribute must not be left on the finished page, while the user's own attribute above
    // must survive.
    EXPECT_EQ(attribute_of(page, "user.zivra.replacement"), "(none)");
    EXPECT_EQ(stat_of(page).st_mode & 07777, 0660u);  // the ACL's mask in the group's bits
    // In the first case the superuser does the writing, yet the page must still belong to its
    // former owner.
    EXPECT_EQ(stat_of(page).st_uid, kOwner);
    EXPECT_TRUE(hidden_entries(dir).empty());
  }
}

TEST(ReplacedFile, AFileWithoutAclLosesTheOneItsFolderGivesNewFiles) {
  const std::string dir = root() + "/inheriting";
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  const std::string page = dir + "/page.tif";
  ztest::write_file(page, "old");
  ASSERT_EQ(::chmod(page.c_str(), 0640), 0);
  // The page is made and its ACL noted before the folder gets a default ACL, so the page has no
  // entry for the user. A file newly made in the folder would inherit one, and the replacement
  // must not keep it.
  const std::string acl = acl_of(page);
  set_acl(dir, "u:" + std::to_string(kWriter) + ":rwx", true);
  ASSERT_TRUE(replace(page, "new"));
  EXPECT_EQ(acl_of(page), acl);
  EXPECT_EQ(stat_of(page).st_mode & 07777, 0640u);
}

TEST(NewFile, GetsWhatAPlainCreateInItsFolderGives) {
  // The umask makes the cases differ: without a default ACL it cuts 0666 to 0640, whereas with one
  // the kernel uses the folder's entries in its place. The old mask is put back at the end, as it
  // belongs to the whole process.
  const mode_t mask = ::umask(027);
  struct Case {
    const char* what;
    const char* default_acl;
  } cases[] = {
      {"a folder with a default ACL", "u:4321:rwx,m::rwx"},
      {"a folder with a default ACL whose mask is narrow", "u:4321:rwx,g::r-x,m::r--,o::---"},
      {"a folder without one", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = root() + "/new-" + std::to_string(&c - cases);
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    if (c.default_acl != nullptr) set_acl(dir, c.default_acl, true);
    const std::string plain = dir + "/plain.tif", made = dir + "/made.tif";
    // This plain create is the yardstick: asking for 0666 leaves the limits to the umask or the
    // default ACL.
    const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    ::close(fd);
    zwin::FileReplacement replacement(made.c_str());
    ASSERT_TRUE(replacement.ok());
    // While it is written it is its owner's alone.
    EXPECT_EQ(stat_of(replacement.temporary()).st_mode & 0077, 0u);
    ztest::write_file(replacement.temporary(), "new");
    ASSERT_TRUE(replacement.Commit());
    // Comparing with the neighbour, not with fixed numbers, lets one check serve every kind of
    // folder.
    EXPECT_EQ(acl_of(made), acl_of(plain));
    EXPECT_EQ(stat_of(made).st_mode & 07777, stat_of(plain).st_mode & 07777);
  }
  ::umask(mask);
}

TEST(ReplacedFile, AnotherNameOfTheOldFileIsLeftWithoutAMark) {
  const std::string dir = root() + "/linked";
  const std::string page = dir + "/page.tif", other = dir + "/other-name.tif";
  ztest::write_file(page, "old");
  // Both names now lead to one inode. Replacing page must give that name a new file, while the
  // other name keeps the old bytes and shows any mark left on them.
  ASSERT_EQ(::link(page.c_str(), other.c_str()), 0);
  for (zwin::Sync sync : {zwin::Sync::kDeferred, zwin::Sync::kNow}) {
    zwin::FileReplacement replacement(page.c_str());
    ASSERT_TRUE(replacement.ok());
    ztest::write_file(replacement.temporary(), "new");
    ASSERT_TRUE(replacement.Commit(sync));
    EXPECT_EQ(ztest::read_file(page), "new");
    EXPECT_EQ(ztest::read_file(other), "old");
    EXPECT_EQ(attribute_of(other, "user.zivra.replacement"), "(none)");
    EXPECT_EQ(attribute_of(page, "user.zivra.replacement"), "(none)");
    EXPECT_TRUE(hidden_entries(dir).empty());
    // Makes page a second name of the old file again, so the next sync mode starts from the same
    // state.
    ASSERT_EQ(::unlink(page.c_str()), 0);
    ASSERT_EQ(::link(other.c_str(), page.c_str()), 0);
  }
}

}  // namespace
