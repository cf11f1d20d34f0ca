// A bounded fuzz run of the attribute-store file reader: mutated files must
// read or fail with a status, never crash, hang or touch memory out of
// bounds (the sanitizers watch).

#include <random>
#include <string>

#include "ini_mutation.h"
#include "store_fixture.h"
#include "test_files.h"

namespace {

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

TEST(StoreFilesFuzz, MutatedFilesReadOrFailCleanly) {
  const std::string seed = seed_file();
  ASSERT_FALSE(seed.empty());
  std::mt19937 rng(4102);
  int read = 0;
  for (int round = 0; round < 400; ++round) {
    ztest::write_file(ztest::native("C:\\WINDOWS\\fuzz.ini"), ztest::mutate_ini(seed, rng));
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
