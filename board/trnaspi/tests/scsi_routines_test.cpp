// The board SCSI request routines that TrnAspi and the ISIS driver share:
// the parameter count each carrier's command 564 declares, the search for
// the target, and the sense a check condition brings back.

#include <numeric>

#include "scsi_request.h"
#include "trnaspi_fixture.h"

namespace trnaspitest {
namespace {

// Calls the shared routines directly on a simulated board whose target answers at id 5. SetUp
// opens the pass-through first, which loads the board, and then takes a board handle of its own
// for the routines; TearDown closes that handle before the base fixture goes. Tests note the
// length of the board's command log beforehand and pass it to counts_from, which leaves out what
// SetUp sent.
class ScsiRoutinesTest : public PassThroughTest {
 public:
  void SetUp() override {
    PassThroughTest::SetUp();
    target_board(5);
    ASSERT_EQ(TrnAspiPTOpen("ENGINE1"), 0);
    ASSERT_EQ(AcbOpen("ENGINE1", &board_), 0u);
  }
  void TearDown() override {
    AcbClose(board_);
    PassThroughTest::TearDown();
  }
  // The parameter counts of the 564 blocks the board took from `from` on.
  std::vector<uint16_t> counts_from(size_t from) {
    std::vector<uint16_t> counts;
    const auto taken = os().taken();
    for (size_t i = from; i < taken.size(); ++i)
      if (taken[i].code == 564) counts.push_back(taken[i].parameter_bytes);
    return counts;
  }
  // The CDB bytes stay zero from the initializer, and operation code 0 is TEST UNIT READY.
  trnaspi::AcbScsiRequest test_unit_ready() {
    trnaspi::AcbScsiRequest r{};
    r.kind = trnaspi::kKindExecute;
    r.direction = 0x18;
    r.target = 5;
    r.senseLength = 14;
    r.cdbLength = 6;
    return r;
  }
  DWORD board_ = 0;
};

TEST_F(ScsiRoutinesTest, EachCarrierDeclaresItsOwnParameterCount) {
  // Taken after SetUp, so only memory kept by the calls below can change the figure.
  const auto allocated = os().allocations();
  for (WORD bytes : {trnaspi::kPassThroughParameterBytes, trnaspi::kDriverParameterBytes}) {
    const size_t from = os().taken().size();
    // 0xEE lies outside ids 0 to 7, so a 5 afterwards must have been written by the search.
    uint8_t id = 0xEE;
    EXPECT_EQ(trnaspi::find_target(board_, bytes, &id), 0);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(trnaspi::run_request(board_, test_unit_ready(), {}, bytes), 0u);
    const auto counts = counts_from(from);
    ASSERT_EQ(counts.size(), 8u) << "the adapter, ids 0 to 5, the command";
    for (uint16_t c : counts) EXPECT_EQ(c, bytes);
  }
  EXPECT_EQ(os().allocations(), allocated) << "board memory left allocated";
}

TEST_F(ScsiRoutinesTest, NoTargetLeavesTheIdAlone) {
  // Eight ids with 41 tries each make at most 328 commands, so 1000 busy answers outlast the
  // search.
  target().fail_next(acbboard::kScsiBusy, 1000);
  uint8_t id = 7;
  EXPECT_EQ(trnaspi::find_target(board_, trnaspi::kDriverParameterBytes, &id), -198);
  EXPECT_EQ(id, 7);
}

TEST_F(ScsiRoutinesTest, SenseIsCutToTheWantedAndToEighteen) {
  // The values 1 to 26 all differ, so sense copied from a wrong offset would show.
  std::vector<uint8_t> sense(26);
  std::iota(sense.begin(), sense.end(), uint8_t{1});
  struct Case {
    size_t wanted, copied;
  } cases[] = {{36, 18}, {18, 18}, {5, 5}, {0, 0}};
  for (const Case& c : cases) {
    // One failure is enough for each case, because a check condition is not retried.
    target().fail_next(acbboard::kScsiCheckCondition, 1, sense);
    std::vector<uint8_t> area(36, 0xEE);
    EXPECT_EQ(trnaspi::run_request(board_, test_unit_ready(), {area.data(), c.wanted}, trnaspi::kDriverParameterBytes),
              trnaspi::kCheckCondition);
    for (size_t i = 0; i < area.size(); ++i) EXPECT_EQ(area[i], i < c.copied ? sense[i] : 0xEE) << c.wanted << " " << i;
  }
}

}  // namespace
}  // namespace trnaspitest
