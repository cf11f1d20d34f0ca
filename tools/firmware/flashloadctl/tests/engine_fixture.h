#pragma once
// The download engine against a TX3090 on the simulated bus: the driver
// database and the board's files in C:\ACB\BIN ("Zivra200.ini" [Defaults]
// Directory), the board OS serving the primitives of the engine's script,
// and the board's serial line with the scanner's firmware on its far end.

#include <memory>
#include <string>
#include <vector>

#include "acbboard/scanner_firmware.h"
#include "acbboard/uart.h"
#include "download_engine.h"
#include "firmware/image.h"
#include "loader_fixture.h"

namespace enginetest {

using namespace loadertest;

inline constexpr char kFamilies[] = R"(
[CLOCK_1]
Primitive=125
PrimitiveId=0x80400004
Engines=0x0400
DriverFile=clock.o
[UART_2]
Primitive=230
PrimitiveId=0x80400002
Engines=0x0400
DriverFile=uart.o
)";
inline constexpr uint16_t kUartBase = 230;

struct Progress : flashctl::EngineHost {
  void progress(LONG limit, LONG count) override { steps.push_back({limit, count}); }
  std::vector<std::pair<LONG, LONG>> steps;
};

class EngineTest : public LoaderTest {
 public:
  void SetUp() override {
    LoaderTest::SetUp();
    write_host_file("ACB/BIN/bpdriver.dat", std::string(kDatabase) + kFamilies);
    write_host_file("WINDOWS/Zivra200.ini", "[Defaults]\r\nDirectory=C:\\ACB\\BIN\r\n");
  }
  void TearDown() override {
    if (engine_) engine_->CloseBoard();
    engine_.reset();
    line_.reset();
    zwin_test_message_box_policy(nullptr, nullptr);
    LoaderTest::TearDown();
  }

  // The board, its primitives and the line (made once a test: the driver
  // keeps the board it found), with the scanner at that parity (none:
  // nothing on the line).
  void board_with_scanner(std::optional<acbboard::SerialParity> parity = acbboard::SerialParity::kOdd,
                          acbboard::ScannerFirmwareSettings settings = {}) {
    if (!line_) {
      auto specs = test_primitives();
      specs.push_back({125, 0x0100, "CLOCK", {}, false, 0, 0, {}});
      specs.push_back({kUartBase, 0x0100, "UART", {}, false, 0, 0, {}});
      primitive_board(std::move(specs));
      save("clock.o", object_file(40));
      line_ = std::make_unique<acbboard::UartStandIn>(nullptr, acbboard::SerialParity::kOdd);
      line_->attach(board(), os(), [this] { return primitives_->is_open(kUartBase); });
    }
    firmware_ = std::make_shared<acbboard::ScannerFirmware>(std::move(settings));
    line_->set_scanner(parity ? firmware_ : nullptr, parity.value_or(acbboard::SerialParity::kOdd));
  }

  flashctl::FirmwareDownloadEngine& engine(LONG parity = 1) {
    if (!engine_) engine_ = std::make_unique<flashctl::FirmwareDownloadEngine>(&progress_, parity);
    return *engine_;
  }
  // The engine with its board open.
  flashctl::FirmwareDownloadEngine& opened(LONG parity = 1) {
    auto& e = engine(parity);
    EXPECT_TRUE(e.OpenBoard()) << e.StatusText();
    return e;
  }

  // A file under C:\ACB\FW and its Windows path.
  std::string file(const std::string& name, const std::vector<uint8_t>& bytes) {
    write_host_file("ACB/FW/" + name, std::string(bytes.begin(), bytes.end()));
    return "C:\\ACB\\FW\\" + name;
  }
  // The packets the scanner took after the first `from`.
  std::vector<std::vector<uint8_t>> packets_from(size_t from) {
    auto all = firmware_->packets();
    return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
  }

  // The driver database with the UART family at 220, as the example's, and
  // the board's files, for a bus made from slot keys.
  void slot_board_files() {
    write_host_file("ACB/BIN/bpdriver.dat",
                    std::string(kDatabase) + "[CLOCK_1]\nPrimitive=125\nPrimitiveId=0x80400004\nEngines=0x0400\n"
                                             "DriverFile=clock.o\n[UART_2]\nPrimitive=220\nPrimitiveId=0x80400002\n"
                                             "Engines=0x0400\nDriverFile=uart.o\n");
    save("acbos.out", coffwrite::write_object(coffwrite::os_image(0x0305)));
    uint8_t seed = 1;
    for (const char* name : {"timer.o", "clock.o", "uart.o", "bplog.o"}) save(name, object_file(seed++));
  }

  acbboard::ScannerFirmware& firmware() { return *firmware_; }
  acbboard::UartStandIn& line() { return *line_; }
  Progress progress_;

 private:
  std::shared_ptr<acbboard::ScannerFirmware> firmware_;
  std::unique_ptr<acbboard::UartStandIn> line_;
  std::unique_ptr<flashctl::FirmwareDownloadEngine> engine_;
};

// An image of `bytes` bytes in all of a store.
inline std::vector<uint8_t> image_of(size_t bytes, firmware::Store store = firmware::Store::kFirmware,
                                     const char* version = "2.05", const char* model = "M4099D") {
  std::vector<uint8_t> payload(bytes - firmware::kImageHeaderBytes);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 7 + 3);
  return firmware::make_image(store, model, version, payload);
}

}  // namespace enginetest
