// The path tests, the blank test and the preset name rule.

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "path_tests.h"
#include "preset_name.h"
#include "test_files.h"
#include "win/testing.h"

namespace zsettings {
namespace {

// Checks the rules for paths, blanks, file searches and preset names, mostly as tables whose rows
// hold an input and the result wanted. The path tests compare plain strings, while the search
// tests work on real files made by a fixture that also catches message boxes. The name rule runs
// against a small in-memory list of groups, so it needs neither a presets file nor the engine.
struct PathCase {
  const char* path;
  const char* directory;
  const char* file_name;
};

TEST(PresetPaths, PartsOfAPath) {
  // In the padded row the trimmed path is C:\A\b.ini, whose directory part is 5 characters long;
  // the first 5 of the path as passed are two blanks and C:\. A path without a backslash gives its
  // first character as directory, hence "S".
  const PathCase cases[] = {
      {"C:\\Presets\\Scanner.INI", "C:\\Presets\\", "Scanner.INI"},
      {"Scanner.INI", "S", "Scanner.INI"},
      // The cut is counted on the trimmed path and taken from the path as passed.
      {"  C:\\A\\b.ini  ", "  C:\\", "b.ini"},
      {"C:\\Presets\\", "C:\\Presets\\", ""},
      {"", "", ""},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(DirectoryPart(c.path), c.directory) << c.path;
    EXPECT_EQ(FileNamePart(c.path), c.file_name) << c.path;
  }
}

TEST(PresetPaths, RemoveBackslash) {
  // Only the very last character counts, and one backslash at most is removed.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Presets\\", "C:\\Presets"},
      {"C:\\Presets\\ ", "C:\\Presets\\"},  // one trailing blank keeps the backslash
      {"C:\\Presets", "C:\\Presets"},
      {"\\", ""},
      {"", ""},
  };
  for (const auto& [path, wanted] : cases) EXPECT_EQ(RemoveBackslash(path), wanted) << "'" << path << "'";
}

TEST(PresetPaths, InvalidFileCharacters) {
  // The backslash and the colon are refused too, so a full path does not pass as a file name. The
  // empty name does pass this test and has to be refused elsewhere if it is not wanted.
  for (const char* bad : {"a;b.ini", "C:x.ini", "a?", "a,b", "a/b", "a<b", "a>b", "a*b", "a|b", "a\\b"})
    EXPECT_TRUE(HasInvalidFileChars(bad)) << bad;
  for (const char* good : {"Scanner01.INI", "", "Module ini", "a-b_c.d"}) EXPECT_FALSE(HasInvalidFileChars(good)) << good;
}

TEST(PresetPaths, AllBlank) {
  // The count says how many leading characters are looked at: "  x" is blank for 2 and not for 3.
  // Zero and negative counts look at nothing and give true. A tab is blank, a line feed is not.
  EXPECT_TRUE(IsAllBlank("   \t", 4));
  EXPECT_TRUE(IsAllBlank("x", 0));
  EXPECT_TRUE(IsAllBlank("x", -3));
  EXPECT_TRUE(IsAllBlank("  x", 2));
  EXPECT_FALSE(IsAllBlank("  x", 3));
  EXPECT_FALSE(IsAllBlank(" ", 2)) << "a count beyond the text finds no blank there";
  EXPECT_FALSE(IsAllBlank("\n", 1));
}

// Lays out one file or folder for each attribute the search tells apart: plain, read-only, hidden
// by its leading dot, and a directory.
class FileSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    ::mkdir(ztest::native("C:\\Presets").c_str(), 0755);
    ::mkdir(ztest::native("C:\\Presets\\Folder").c_str(), 0755);
    ztest::write_file("C:\\Presets\\plain.ini", "x");
    ztest::write_file("C:\\Presets\\locked.ini", "x");
    ::chmod(ztest::native("C:\\Presets\\locked.ini").c_str(), 0444);
    ztest::write_file("C:\\Presets\\.hidden.ini", "x");
    // Routes message boxes to count_box, with this fixture as its context, so a test neither waits
    // for a user nor misses a box.
    zwin_test_message_box_policy(&count_box, this);
  }
  // The policy holds a pointer to the fixture, so it must be taken back before the fixture is
  // destroyed.
  void TearDown() override { zwin_test_message_box_policy(nullptr, nullptr); }
  static int count_box(const char* text, const char*, UINT, void* self) {
    static_cast<FileSearch*>(self)->boxes.push_back(text);
    return IDOK;
  }
  std::vector<std::string> boxes;
};

TEST_F(FileSearch, MaskDecidesWhatMatches) {
  struct Case {
    const char* path;
    bool mask0, mask1, mask16;
  };
  // The mask adds to what is found instead of narrowing it: with the directory bit the plain files
  // still match. A read-only file matches even with mask 0, whereas directories and hidden files
  // need their own bit. LOCKED.INI also shows that case does not matter.
  const Case cases[] = {
      {"C:\\Presets\\plain.ini", true, true, true},
      {"C:\\Presets\\LOCKED.INI", true, true, true},
      {"C:\\Presets\\.hidden.ini", false, false, false},
      {"C:\\Presets\\Folder", false, false, true},
      {"C:\\Presets", false, false, true},
      {"C:\\Presets\\missing.ini", false, false, false},
      {"C:\\Missing\\plain.ini", false, false, false},
  };
  for (const Case& c : cases) {
    LONG m0 = 0, m1 = kAttrReadOnly, m16 = kAttrDirectory;
    EXPECT_EQ(ZFileExists(c.path, m0), c.mask0) << c.path;
    EXPECT_EQ(ZFileExists(c.path, m1), c.mask1) << c.path;
    EXPECT_EQ(ZFileExists(c.path, m16), c.mask16) << c.path;
  }
  LONG hidden = kAttrHidden;
  EXPECT_TRUE(ZFileExists("C:\\Presets\\.hidden.ini", hidden));
  // A missing file or folder is an ordinary false and must not bring up a box.
  EXPECT_TRUE(boxes.empty());
}

TEST_F(FileSearch, AMalformedNameShowsTheBoxAndGivesFalse) {
  LONG mask = 0;
  // 300 characters exceed the Windows path limit of 260, so the name itself is the error, unlike a
  // file that is merely missing.
  EXPECT_FALSE(ZFileExists(std::string(300, 'a'), mask));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Error in ZFileExists\r\nError # 52\r\nBad file name or number");
}

// Descriptions of groups 0 to n, one selected.
struct Groups : PresetGroups {
  std::vector<std::string> descriptions;
  SHORT selected = 0;
  // Gives the highest index, not the number of entries: three descriptions give 2, and Default
  // alone gives 0.
  SHORT GroupCount() const override { return static_cast<SHORT>(descriptions.size()) - 1; }
  SHORT GroupSelected() const override { return selected; }
  // An index outside the list throws through at, so a rule that runs past the last group fails the
  // test.
  std::string GroupDescription(SHORT n) const override { return descriptions.at(static_cast<size_t>(n)); }
};

TEST(PresetNameRule, Table) {
  Groups groups;
  groups.descriptions = {"Default", "Letters", " Spaced"};
  struct Case {
    const char* name;
    SHORT mode;
    SHORT selected;
    bool valid;
  };
  // The mode and the selected group matter together: renaming to "Default" is valid while group 0
  // is selected, because it is then the group's own name, and invalid while group 1 is selected.
  const Case cases[] = {
      {"", kNameNew, 0, false},
      {"", kNameRename, 0, false},
      {"   \t", kNameNew, 0, false},
      {"   \t", kNameRename, 1, false},
      {"Default", kNameNew, 0, false},
      {"Default", kNameRename, 0, true},  // the selected group takes no part
      {"Default", kNameRename, 1, false},
      {"default", kNameNew, 0, true},  // case counts
      {"Spaced", kNameNew, 0, true},   // so do leading blanks
      {" Spaced", kNameNew, 0, false},
      {"Letters", 7, 1, false},  // another mode acts as a new name
      {"Night shift", kNameNew, 0, true},
  };
  for (const Case& c : cases) {
    groups.selected = c.selected;
    EXPECT_EQ(IsValidPresetName(c.name, groups, c.mode), c.valid) << "'" << c.name << "' mode " << c.mode;
  }
  // With only group 0 left the count is 0, the smallest list the rule has to walk.
  groups.descriptions.clear();
  groups.descriptions.push_back("Default");
  EXPECT_TRUE(IsValidPresetName("Other", groups, kNameNew));
}

TEST(PresetNameRule, AMissingDescriptionPassesItsFailureOn) {
  struct Broken : Groups {
    std::string GroupDescription(SHORT) const override { throw std::out_of_range("no description"); }
  } broken;
  broken.descriptions = {"Default"};
  // The exception must reach the caller instead of being turned into a valid or invalid answer.
  // The new-name mode is used because a rename would leave out group 0, which is the selected one
  // here.
  EXPECT_THROW(IsValidPresetName("x", broken, kNameNew), std::out_of_range);
}

}  // namespace
}  // namespace zsettings
