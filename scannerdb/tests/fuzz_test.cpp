// A bounded fuzz run of the scanner database: mutated copies of the fixture
// must give an answer or a status from every look-up, never a crash, a hang
// or a write out of bounds (the sanitizers watch).

#include <gtest/gtest.h>

#include <random>

#include "ini_mutation.h"
#include "tilda_fixture.h"
#include "tilda_lookups.h"

namespace tildatest {
namespace {

using TildaFuzz = TildaTest;

TEST_F(TildaFuzz, MutatedDatabasesAnswerOrFailCleanly) {
  std::mt19937 rng(20261213);
  const std::string original = fixture_text();
  const std::vector<Lookup> calls = lookups();
  for (int round = 0; round < 120; ++round) {
    install(ztest::mutate_ini(original, rng));
    for (const Lookup& lookup : calls) {
      const ZERR status = lookup.call(handle_);
      EXPECT_LE(status, 0) << lookup.name;
    }
    // The legacy interface opens its own handle on the same file.
    char text[32];
    EXPECT_LE(TILGetNthIniItem("Scanner Makes", 1, text, sizeof text), 0);
    EXPECT_LE(TILGetScanModelByIndex(0, "Basalt Imaging", text, sizeof text), 0);
  }
}

}  // namespace
}  // namespace tildatest
