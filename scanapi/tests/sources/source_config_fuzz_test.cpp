// A bounded fuzz run of the image-source configuration: mutated copies of
// the main INI file must give an answer or a status from every get, never a
// crash, a hang or a write out of bounds (the sanitizers watch).

#include <gtest/gtest.h>

#include <random>

#include "ini_mutation.h"
#include "source_config_fixture.h"

namespace zrqtest {
namespace {

using SourceConfigFuzz = SourceConfigTest;

TEST_F(SourceConfigFuzz, MutatedFilesAnswerOrFailCleanly) {
  std::mt19937 rng(1213);
  const std::string original = fixture_text("Zivra200.ini");
  for (int round = 0; round < 25; ++round) {
    install(ztest::mutate_ini(original, rng));
    for (DWORD id = 0x100F0001; id <= 0x100F0028; ++id) {
      if (id == ZRQ_SET_szSOURCEMOD) continue;  // a get of it deletes
      for (LONG index : {-1, 0, 3, 7}) {
        char buffer[300];
        for (DWORD size : {1u, 2u, 4u, 80u, 300u}) {
          EXPECT_LE(ZVSourceConfigGet(object_, id, index, size, buffer), 0);
        }
      }
    }
  }
}

}  // namespace
}  // namespace zrqtest
