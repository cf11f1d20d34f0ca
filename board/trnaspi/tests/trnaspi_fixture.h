#pragma once
// The pass-through against a TX3090 on the simulated bus: the driver
// database and the board's files in C:\ACB\BIN, which "Zivra200.ini"
// [Defaults] Directory names; the board OS serves the primitives of the
// load script, and a SCSI target sits behind the SCSI primitive.

#include <memory>
#include <string>
#include <vector>

#include "acb/trnaspi.h"
#include "acbboard/scsi_target.h"
#include "loader_fixture.h"
#include "win/handles.h"

namespace trnaspitest {

using namespace loadertest;

inline constexpr char kClockFamily[] = R"(
[CLOCK_1]
Primitive=125
PrimitiveId=0x80400004
Engines=0x0400
DriverFile=clock.o
)";

class PassThroughTest : public LoaderTest {
 public:
  void SetUp() override {
    LoaderTest::SetUp();
    write_host_file("ACB/BIN/bpdriver.dat", std::string(kDatabase) + kClockFamily);
    write_host_file("WINDOWS/Zivra200.ini", "[Defaults]\r\nDirectory=C:\\ACB\\BIN\r\n");
  }
  void TearDown() override {
    zwin_test_message_box_policy(nullptr, nullptr);
    LoaderTest::TearDown();
  }

  // The board with its files, and a target at `id` (none when negative).
  void target_board(int id = 3, acbboard::ScsiTargetProfile profile = {}) {
    target_.reset();  // before the OS it serves goes
    auto specs = test_primitives();
    specs.push_back({125, 0x0100, "CLOCK", {}, false, 0, 0, {}});
    primitive_board(std::move(specs));
    save("clock.o", object_file(40));
    if (id < 0) return;
    profile.id = static_cast<uint8_t>(id);
    target_ = std::make_unique<acbboard::ScsiTargetStandIn>(profile);
    target_->attach(board(), os(), [this] { return primitives_->is_open(560); });
  }
  acbboard::ScsiTargetStandIn& target() { return *target_; }

  // An opened pass-through with a target at id 3.
  void opened(acbboard::ScsiTargetProfile profile = {}) {
    target_board(3, std::move(profile));
    ASSERT_EQ(TrnAspiPTOpen("ENGINE1"), 0);
  }

  // A request block whose data is `data` (registered while the test runs).
  TrnAspiRequest request(std::vector<uint8_t> cdb, BYTE flags, std::vector<uint8_t>* data) {
    TrnAspiRequest r{};
    r.flags = flags;
    r.cdbLength = static_cast<BYTE>(cdb.size());
    std::copy(cdb.begin(), cdb.end(), r.cdb);
    r.senseLength = 14;
    if (data != nullptr) {
      r.dataLength = static_cast<DWORD>(data->size());
      r.data = token(data->data());
    }
    return r;
  }
  DWORD token(void* pointer) {
    tokens_.push_back(zwin_handle_register(ZWIN_KIND_POINTER, pointer));
    return tokens_.back();
  }
  ~PassThroughTest() override {
    for (DWORD t : tokens_) zwin_handle_unregister(t, ZWIN_KIND_POINTER);
  }

 private:
  std::unique_ptr<acbboard::ScsiTargetStandIn> target_;
  std::vector<DWORD> tokens_;
};

// READ(10) of data type 0 for `bytes` bytes.
inline std::vector<uint8_t> read10(uint32_t bytes) {
  return {0x28, 0, 0, 0, 0, 0, static_cast<uint8_t>(bytes >> 16), static_cast<uint8_t>(bytes >> 8),
          static_cast<uint8_t>(bytes), 0};
}

}  // namespace trnaspitest
