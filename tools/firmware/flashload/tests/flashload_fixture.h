#pragma once
// FlashLoad.zpm created through the frame as its caller does, over the real
// pass-through (TrnAspi.Dll, loaded by the module by name), the board access
// library, the driver and a TX3090 on the simulated bus whose SCSI target has
// the scanner's firmware and loader behind it. The description file lies in
// "Zivra200.ini" [Defaults] Directory (C:\ACB\BIN), beside the board's files.

#include <memory>
#include <string>
#include <vector>

#include "acbboard/scanner_firmware.h"
#include "firmware/image.h"
#include "test_files.h"
#include "trnaspi_fixture.h"
#include "zpm310.h"
#include "zpm_messages.h"

namespace flashtest {

using namespace trnaspitest;

// Two models: the first with all of its files, the second with a model and
// a boot loader, then an empty Firmware that ends the reading (its section 3
// is never read).
inline constexpr char kDescriptions[] =
    "[CVNFlashWizard]\r\nFormat=1\r\n"
    "[Scanner 1]\r\nModel=fi-4099D\r\nInternal=M4099D\r\nParity=Odd\r\nBootcode=boot1.img\r\n"
    "Firmware=fw1.img\r\nASIC1=a1.img\r\nASIC2=a2.img\r\nASIC3=a3.img\r\n"
    "[Scanner 2]\r\nModel=fi-4097D\r\nBootcode=boot2.img\r\nFirmware=;\r\nASIC1=a21.img\r\n"
    "[Scanner 3]\r\nModel=never read\r\nBootcode=boot3.img\r\n";

class FlashLoadTest : public PassThroughTest {
 public:
  void SetUp() override {
    PassThroughTest::SetUp();
    write_host_file("ACB/BIN/FLASH.INI", kDescriptions);
  }
  void TearDown() override {
    if (module_ != 0) ZPM_ProcessDestroy(module_);
    module_ = 0;
    PassThroughTest::TearDown();
  }

  // The board with its target at id 3 and the scanner's firmware behind it
  // (a new firmware on the same board after the first call).
  void scanner(acbboard::ScannerFirmwareSettings settings = {}) {
    if (!board_made_) target_board(3);
    board_made_ = true;
    firmware_ = std::make_shared<acbboard::ScannerFirmware>(std::move(settings));
    target().set_firmware(firmware_);
  }
  acbboard::ScannerFirmware& firmware() { return *firmware_; }
  std::shared_ptr<acbboard::ScannerFirmware> firmware_shared() { return firmware_; }

  ZERR create() { return ZPM_ProcessCreate((ztest::output_dir() + "/FlashLoad.zpm").c_str(), nullptr, &module_); }
  void created() { ASSERT_EQ(create(), 0); }
  ZERR call(DWORD message, DWORD id, DWORD_PTR value = 0, DWORD size = 0, LONG index = 0) {
    return ZPM_CallProcessProc(module_, message, id, index, value, size);
  }
  ZERR set(DWORD id, DWORD value) { return call(ZPM_MSG_SET, id, value, sizeof(DWORD)); }
  ZERR set_text(DWORD id, const std::string& text) {
    return call(ZPM_MSG_SET, id, reinterpret_cast<DWORD_PTR>(text.c_str()), static_cast<DWORD>(text.size()));
  }
  ZERR cmd(DWORD number) { return call(ZPM_MSG_COMMAND, number); }
  // A number setting; its status through `status`.
  DWORD number(DWORD id, ZERR* status = nullptr) {
    DWORD value = 0xDEADBEEF;
    const ZERR s = call(ZPM_MSG_GET, id, reinterpret_cast<DWORD_PTR>(&value), sizeof value);
    if (status != nullptr) *status = s;
    return value;
  }
  std::string text(DWORD id, ZERR* status = nullptr, DWORD size = 300) {
    std::vector<char> buffer(size + 1, '#');
    const ZERR s = call(ZPM_MSG_GET, id, reinterpret_cast<DWORD_PTR>(buffer.data()), size);
    if (status != nullptr) *status = s;
    return s == 0 ? std::string(buffer.data()) : "";
  }

  // A file under C:\ACB\FW and its Windows path.
  std::string file(const std::string& name, const std::vector<uint8_t>& bytes) {
    write_host_file("ACB/FW/" + name, std::string(bytes.begin(), bytes.end()));
    return "C:\\ACB\\FW\\" + name;
  }
  // The module opened on the scanner and a file named to it.
  void ready_to_send(const std::vector<uint8_t>& bytes) {
    ASSERT_NO_FATAL_FAILURE(created());
    ASSERT_EQ(set(1025, 0), 0);
    ASSERT_EQ(cmd(51), 0);
    ASSERT_EQ(set(1028, 2), 0);
    ASSERT_EQ(set_text(1027, file("send.bin", bytes)), 0);
  }
  // The packets the loader took after the first `from`.
  std::vector<std::vector<uint8_t>> packets_from(size_t from) {
    auto all = firmware().packets();
    return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
  }

  ZPMHandle module_ = 0;

 private:
  std::shared_ptr<acbboard::ScannerFirmware> firmware_;
  bool board_made_ = false;
};

// A firmware image of `blocks` blocks of 128 bytes for the stand-in's model.
inline std::vector<uint8_t> image_of_blocks(size_t blocks, const char* version = "2.05",
                                            const char* model = "M4099D") {
  std::vector<uint8_t> payload(blocks * 128 - firmware::kImageHeaderBytes);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 13);
  return firmware::make_image(firmware::Store::kFirmware, model, version, payload);
}

// A settings file of 300 bytes: section 1 with 40 records of width 2 and 5
// of width 4, then the closing block.
inline std::vector<uint8_t> settings_300() {
  std::vector<uint8_t> f{'.', 'i', 'n', 'i', 0, 0, 0, 1, 0, 1, 0, 0, 0x01, 0x1E};  // block length 286
  for (uint8_t key = 1; key <= 40; ++key) f.insert(f.end(), {0, key, 0, 2, 0, key});
  for (uint8_t key = 41; key <= 45; ++key) f.insert(f.end(), {0, key, 0, 4, 0, 0, 1, key});
  f.insert(f.end(), {0, 0, 0, 0, 0, 6});
  return f;
}

}  // namespace flashtest
