// A bounded fuzz run of the attribute-store file reader: mutated files must
// read or fail with a status, never crash, hang or touch memory out of
// bounds (the sanitizers watch).

#include <random>
#include <string>

#include "store_fixture.h"
#include "test_files.h"

namespace {

using zastest::joined;

std::string seed_file() {
  ZASStore store = 0, held = 0;
  ZAS_Create(&store);
  ZAS_Create(&held);
  const BYTE bytes[] = {1, 2, 3, 0xB3};
  ZAS_SetSettingDword(store, "Image", "Attribute.Value", 7);
  ZAS_SetSettingDouble(store, "scale", "Attribute.Value", 1.5);
  ZAS_SetSettingString(store, "name", "Attribute.Value", "Scanner 9");
  ZAS_SetSettingBuffer(store, "raw", "Attribute.Value", bytes, sizeof bytes);
  ZAS_SetSettingImage(store, "Image", "Attribute.Image", 0x55);
  ZAS_SetSettingAttrStore(store, "bag", "Attribute.Value", held);
  ZAS_SetSettingDword(held, "inner", "Attribute.Value", 9);
  ZAS_Serialize(store, "seed.ini");
  return ztest::read_file(ztest::native("C:\\WINDOWS\\seed.ini"));
}

std::string mutate(std::string text, std::mt19937& rng) {
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  static const char* const kPieces[] = {"\xB3", "=", "\r\n", "[", "]", "Size=", "Type=STRING", "Type=BUFFER",
                                        "Type=ATTRIBUTESTORE", "-1", "4294967295", "99999999", "FF", "0"};
  const int edits = 1 + static_cast<int>(pick(4));
  for (int e = 0; e < edits && !text.empty(); ++e) {
    switch (pick(4)) {
      case 0:
        text[pick(text.size())] = static_cast<char>(rng());
        break;
      case 1:
        text.insert(pick(text.size()), kPieces[pick(std::size(kPieces))]);
        break;
      case 2: {
        size_t at = pick(text.size());
        text.erase(at, 1 + pick(16));
        break;
      }
      default: {  // repeat a stretch: more sections, deeper paths
        size_t at = pick(text.size());
        std::string copy = text.substr(at, 1 + pick(80));
        text.insert(pick(text.size()), copy);
        break;
      }
    }
  }
  return text;
}

TEST(StoreFilesFuzz, MutatedFilesReadOrFailCleanly) {
  const std::string seed = seed_file();
  ASSERT_FALSE(seed.empty());
  std::mt19937 rng(4102);
  int read = 0;
  for (int round = 0; round < 400; ++round) {
    ztest::write_file(ztest::native("C:\\WINDOWS\\fuzz.ini"), mutate(seed, rng));
    ZASStore store = 0;
    ASSERT_EQ(ZAS_Create(&store), 0);
    ZERR status = ZAS_Deserialize(store, "fuzz.ini");
    ASSERT_TRUE(status == 0 || status == -180 || status == -181 || status == -182 || status == -27) << status;
    read += status == 0;
    // Whatever was read can be walked and written again.
    char group[64] = "";
    for (int guard = 0; guard < 64 && ZAS_IterateSetting(store, group, sizeof group) == 0 && group[0]; ++guard) {
    }
    ZAS_Serialize(store, "again.ini");
    ASSERT_EQ(ZAS_Release(store), 0);
  }
  EXPECT_GT(read, 0);
}

}  // namespace
