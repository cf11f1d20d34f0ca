// Attribute-store files: what a store writes, what reads back, and files
// that lie about their values.

#include <cstring>
#include <string>
#include <vector>

#include "fake_images.h"
#include "store_fixture.h"
#include "test_files.h"
#include "win/profile.h"

namespace {

using zastest::joined;
using zastest::StoreTest;

// Checks the file format from both ends: what ZAS_Serialize writes is inspected through the
// profile API or read back, and hand-written text goes straight to ZAS_Deserialize. A section is
// named by the store's path, the group and the attribute, joined by 0xB3; a held store's path is
// its holder's path plus the key that holds it. The tests share one file name, so each writes the
// file before it reads. The bare name and the full path under C:\WINDOWS mean the same file, since
// the profile functions look there for names without a directory.
class StoreFiles : public StoreTest {
 protected:
  // An absent key gives the default text, which keeps it apart from a key whose value is empty.
  static std::string key_of(const std::string& section, const char* key) {
    char text[256] = "";
    GetPrivateProfileStringA(section.c_str(), key, "<none>", text, sizeof text, kFile);
    return text;
  }
  // The store written to the file and read back into a new store.
  ZASStore round_trip(ZASStore store) {
    // EXPECT is used because ASSERT only compiles in functions returning void; after a failure the
    // caller still gets a token to work with.
    EXPECT_EQ(ZAS_Serialize(store, kFile), 0);
    ZASStore back = make();
    EXPECT_EQ(ZAS_Deserialize(back, kFile), 0);
    return back;
  }
  static constexpr const char* kFile = "zas.ini";
};

TEST_F(StoreFiles, OneDwordMakesOneSection) {
  ZASStore store = make();
  ASSERT_EQ(ZAS_SetSettingDword(store, "g", "a", 5), 0);
  ASSERT_EQ(ZAS_Serialize(store, kFile), 0);

  char names[256] = {};
  DWORD length = GetPrivateProfileSectionNamesA(names, sizeof names, kFile);
  // The returned length leaves out the NUL that ends the whole list, so one section of 8
  // characters gives 9: the name and its own NUL. A second section would make the text longer and
  // fail here.
  EXPECT_EQ(std::string(names, length), joined({"Root", "g", "a"}) + '\0');
  const std::string section = joined({"Root", "g", "a"});
  EXPECT_EQ(key_of(section, "Size"), "4");
  EXPECT_EQ(key_of(section, "Type"), "DWORD");
  EXPECT_EQ(key_of(section, "Value"), "5");
}

TEST_F(StoreFiles, EveryTypeReadsBackEqual) {
  ZASStore store = make(), held = make();
  // Contains a NUL and the separator byte, neither of which may end or split the value on its way
  // through a text file.
  const BYTE bytes[] = {0x00, 0xB3, 0xFF, 0x10, 0x7F};
  ASSERT_EQ(ZAS_SetSettingDword(store, "Image", "Attribute.Width", 0xFFFFFFFE), 0);
  ASSERT_EQ(ZAS_SetSettingDouble(store, "Image", "Attribute.Scale", -1.25e-3), 0);
  ASSERT_EQ(ZAS_SetSettingString(store, "scanner_name", "Attribute.Value", "Model \xB3 9"), 0);
  ASSERT_EQ(ZAS_SetSettingBuffer(store, "raw", "Attribute.Value", bytes, sizeof bytes), 0);
  ASSERT_EQ(ZAS_SetSettingString(store, "empty", "Attribute.Value", ""), 0);
  ASSERT_EQ(ZAS_SetSettingAttrStore(store, "bag", "Attribute.Value", held), 0);
  // held already sits under bag here, so this value's section is Root, bag, Attribute.Value,
  // inner, Attribute.Value.
  ASSERT_EQ(ZAS_SetSettingDword(held, "inner", "Attribute.Value", 42), 0);
  ZASStore back = round_trip(store);
  DWORD number = 0;
  EXPECT_EQ(ZAS_GetSettingDword(back, "Image", "Attribute.Width", &number), ZAS_FOUND);
  EXPECT_EQ(number, 0xFFFFFFFEu);
  double real = 0;
  EXPECT_EQ(ZAS_GetSettingDouble(back, "Image", "Attribute.Scale", &real), ZAS_FOUND);
  // Compared exactly: -1.25e-3 has no exact binary form, so the text in the file must carry enough
  // digits to convert back to the same double.
  EXPECT_EQ(real, -1.25e-3);
  char text[32] = "";
  EXPECT_EQ(ZAS_GetSettingString(back, "scanner_name", "Attribute.Value", text, sizeof text), ZAS_FOUND);
  EXPECT_STREQ(text, "Model \xB3 9");
  BYTE read[8] = {};
  // Goes in as the room in the buffer, 8 bytes, and comes out as the size of the value, 5.
  DWORD size = sizeof read;
  EXPECT_EQ(ZAS_GetSettingBuffer(back, "raw", "Attribute.Value", read, &size), ZAS_FOUND);
  EXPECT_EQ(size, sizeof bytes);
  EXPECT_EQ(std::memcmp(read, bytes, sizeof bytes), 0);
  EXPECT_EQ(ZAS_GetSettingSize(back, "empty", "Attribute.Value", &size), ZAS_FOUND);
  // The NUL counts towards a string's size, so the empty string takes 1 byte; a STRING of size 0
  // is a bad entry.
  EXPECT_EQ(size, 1u);

  ZASStore inner = 0;
  ASSERT_EQ(ZAS_GetSettingAttrStore(back, "bag", "Attribute.Value", &inner), ZAS_FOUND);
  EXPECT_NE(inner, held);
  EXPECT_EQ(zastest::parent_of(inner), 0u);  // held stores come back unlinked
  EXPECT_EQ(ZAS_GetSettingDword(inner, "inner", "Attribute.Value", &number), ZAS_FOUND);
  EXPECT_EQ(number, 42u);
  // The walk also finds the file's groups in key order.
  char group[32] = "";
  std::vector<std::string> groups;
  while (ZAS_IterateSetting(back, group, sizeof group) == 0 && group[0] != '\0') groups.emplace_back(group);
  // Image sorts first because upper case I (0x49) is below b (0x62), and it appears once despite
  // its two attributes. The group inner is absent because it belongs to the held store.
  EXPECT_EQ(groups, (std::vector<std::string>{"Image", "bag", "empty", "raw", "scanner_name"}));
}

TEST_F(StoreFiles, AKeyTheStoreHoldsKeepsItsValue) {
  ZASStore store = make();
  ASSERT_EQ(ZAS_SetSettingDword(store, "g", "a", 5), 0);
  ASSERT_EQ(ZAS_SetSettingDword(store, "g", "b", 6), 0);
  ASSERT_EQ(ZAS_Serialize(store, kFile), 0);

  ZASStore other = make();
  // The file has the DWORD 5 under this key. The value already in the store wins even though its
  // type differs, and reading still goes on to add b.
  ASSERT_EQ(ZAS_SetSettingString(other, "g", "a", "mine"), 0);
  ASSERT_EQ(ZAS_Deserialize(other, kFile), 0);
  char text[8] = "";
  EXPECT_EQ(ZAS_GetSettingString(other, "g", "a", text, sizeof text), ZAS_FOUND);
  EXPECT_STREQ(text, "mine");
  DWORD number = 0;
  EXPECT_EQ(ZAS_GetSettingDword(other, "g", "b", &number), ZAS_FOUND);
  EXPECT_EQ(number, 6u);
}

TEST_F(StoreFiles, SectionsBelongToTheStoreWithTheirPath) {
  ZASStore root = make(), held = make();
  ASSERT_EQ(ZAS_SetSettingAttrStore(root, "bag", "v", held), 0);
  ASSERT_EQ(ZAS_SetSettingDword(held, "g", "a", 7), 0);
  ASSERT_EQ(ZAS_Serialize(held, kFile), 0);  // sections of the held store only

  // This store's path is just Root, while the section is Root, bag, v, g, a. A section for a store
  // that is not there is passed over with status 0.
  ZASStore fresh = make();
  ASSERT_EQ(ZAS_Deserialize(fresh, kFile), 0);
  DWORD number = 0;
  EXPECT_EQ(ZAS_GetSettingDword(fresh, "g", "a", &number), ZAS_NOT_FOUND);

  ZASStore again = make();
  // Must come before the read: being set under bag and v gives the store the path that the section
  // name is matched against.
  ASSERT_EQ(ZAS_SetSettingAttrStore(fresh, "bag", "v", again), 0);  // same path as held
  ASSERT_EQ(ZAS_Deserialize(again, kFile), 0);
  EXPECT_EQ(ZAS_GetSettingDword(again, "g", "a", &number), ZAS_FOUND);
  EXPECT_EQ(number, 7u);
}

TEST_F(StoreFiles, ImagesReadFromAFileAreNeverDeleted) {
  zastest::FakeImages images;
  const std::vector<HANDLE>& deleted = images.deleted();
  ZASStore store = make();
  ASSERT_EQ(ZAS_SetSettingImage(store, "Image", "Attribute.Value", 0x1234), 0);
  ZASStore back = round_trip(store);
  HANDLE image = 0;
  EXPECT_EQ(ZAS_GetSettingImage(back, "Image", "Attribute.Value", &image), ZAS_FOUND);
  EXPECT_EQ(image, 0x1234u);
  // Covers dropping the value by its key; the release that follows must not delete the image
  // either. Only the store that was given the descriptor by a caller deletes it, at the end.
  EXPECT_EQ(ZAS_DeleteSetting(back, "Image", "Attribute.Value"), 0);
  ASSERT_EQ(ZAS_Release(back), 0);
  EXPECT_TRUE(deleted.empty());
  ASSERT_EQ(ZAS_Release(store), 0);
  EXPECT_EQ(deleted, std::vector<HANDLE>{0x1234});
}

// A hand-written file and what reading it gives.
struct FileCase {
  const char* name;
  std::string text;
  ZERR result;
};

// The keys need their own closing line break, because the results are concatenated to make files
// of several sections.
std::string section(const std::string& name, const std::string& keys) { return "[" + name + "]\r\n" + keys; }

TEST_F(StoreFiles, FilesThatLieGiveAnError) {
  const std::string ga = joined({"Root", "g", "a"});
  // A section name that does not split into holder, group and attribute gives -180, a missing Type
  // -182, and a size that does not fit the type or the value -181. 4294967296 is 2 to the power
  // 32, so its low 32 bits are 0 and it must not pass as a small size. An unknown type is no
  // error, even with an odd size. The nested case shows that a failure inside a held store reaches
  // the outer call.
  const FileCase cases[] = {
      {"good dword", section(ga, "Size=4\r\nType=DWORD\r\nValue=3\r\n"), 0},
      {"unknown type", section(ga, "Size=99\r\nType=PICTURE\r\n"), 0},
      {"empty file", "", 0},
      {"section without separator", section("x", "Size=4\r\n"), -180},
      {"empty attribute", section(joined({"Root", "g", ""}), "Size=4\r\nType=DWORD\r\n"), -180},
      {"empty group", section(joined({"Root", "", "a"}), "Size=4\r\nType=DWORD\r\n"), -180},
      {"empty holder", section(joined({"", "g", "a"}), "Size=4\r\nType=DWORD\r\n"), -180},
      {"missing type", section(ga, "Size=4\r\nValue=3\r\n"), -182},
      {"dword of 1000 bytes", section(ga, "Size=1000\r\nType=DWORD\r\nValue=3\r\n"), -181},
      {"double of 4 bytes", section(ga, "Size=4\r\nType=DOUBLE\r\nValue=1.0\r\n"), -181},
      {"store of 0 bytes", section(ga, "Size=0\r\nType=ATTRIBUTESTORE\r\n"), -181},
      {"string longer than its size", section(ga, "Size=3\r\nType=STRING\r\nValue=hello\r\n"), -181},
      {"string of 2 GB", section(ga, "Size=2147483647\r\nType=STRING\r\nValue=x\r\n"), -181},
      {"string of -1 bytes", section(ga, "Size=-1\r\nType=STRING\r\nValue=x\r\n"), -181},
      {"string of 0 bytes", section(ga, "Size=0\r\nType=STRING\r\nValue=\r\n"), -181},
      {"size that wraps to 0", section(ga, "Size=4294967296\r\nType=STRING\r\nValue=\r\n"), -181},
      {"buffer longer than its bytes", section(ga, "Size=1000\r\nType=BUFFER\r\nValue=0102\r\n"), -181},
      {"buffer with a bad checksum", section(ga, "Size=2\r\nType=BUFFER\r\nValue=010200\r\n"), -181},
      {"buffer of -5 bytes", section(ga, "Size=-5\r\nType=BUFFER\r\nValue=01\r\n"), -181},
      {"held store with a bad value", section(ga, "Size=4\r\nType=ATTRIBUTESTORE\r\n") +
           section(joined({"Root", "g", "a", "h", "b"}), "Size=8\r\nType=DWORD\r\n"), -181},
      {"foreign section after a good one", section(ga, "Size=4\r\nType=DWORD\r\nValue=3\r\n") +
           section("Defaults", "Directory=C:\\\r\n"), -180},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    ztest::write_file(ztest::native("C:\\WINDOWS\\zas.ini"), c.text);
    ZASStore store = make();
    EXPECT_EQ(ZAS_Deserialize(store, kFile), c.result);
    // Reading is not all or nothing, so sections before the failing one keep their effect. The
    // case is picked by its name; renaming it in the table alone would silently skip this check.
    if (std::string(c.name) == "foreign section after a good one") {
      DWORD number = 0;  // the values before the bad section stay
      EXPECT_EQ(ZAS_GetSettingDword(store, "g", "a", &number), ZAS_FOUND);
      EXPECT_EQ(number, 3u);
    }
    // A failed read must still leave a store that can be destroyed, with no child left referenced.
    ASSERT_EQ(ZAS_Release(store), 0);
  }
}

TEST_F(StoreFiles, DeeplyNestedStoresAreRefused) {
  std::string text, path = "Root";
  // Each level adds 4 characters to the path, so the innermost section name has 4 + 300 * 4 =
  // 1204. The reader has to answer with a status instead of following the nesting all the way
  // down.
  for (int depth = 0; depth < 300; ++depth) {
    path = joined({path, "g", "a"});
    text += section(path, "Size=4\r\nType=ATTRIBUTESTORE\r\n");
  }
  ztest::write_file(ztest::native("C:\\WINDOWS\\zas.ini"), text);
  ZASStore store = make();
  EXPECT_EQ(ZAS_Deserialize(store, kFile), -180);
}

// Each store holds the other, so a writer that followed every held store would never finish.
// Returning 0 shows that the walk ends and that the cycle is not reported as an error.
TEST_F(StoreFiles, AStoreHoldingItselfIsWrittenOnce) {
  ZASStore a = make(), b = make();
  ASSERT_EQ(ZAS_SetSettingAttrStore(a, "g", "b", b), 0);
  ASSERT_EQ(ZAS_SetSettingAttrStore(b, "g", "a", a), 0);
  EXPECT_EQ(ZAS_Serialize(a, kFile), 0);
}

}  // namespace
