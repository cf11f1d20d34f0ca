// The download engine on the simulated board: the board script and the
// line's open, the checks before a send, the packets of a send, the retries
// and their waits (on the test clock), a stop between files, the inquiry in
// both forms and parities, a power loss mid-flash and the recovery, and the
// editions table.

#include <gtest/gtest.h>

#include <windows.h>

#include "engine_fixture.h"
#include "oem_table.h"
#include "win/testing.h"

namespace enginetest {
namespace {

using acbboard::SerialParity;
using firmware::Store;
using flashctl::kFirmwareSlot;
using flashctl::kFrontEnd1Slot;

// Drives the download engine over the simulated board and checks what arrives at the far end of
// the line, together with the engine's status text, progress steps and boxes. A typical test sets
// up the board and scanner, opens the engine, inquires, sets files and sends them. Packet and
// write counts are taken just before the step under test, so that earlier traffic does not count.
// The fixture's engine() keeps the first engine it makes, along with its parity, so tests that
// vary the parity build a local engine and close it in each round.
TEST_F(EngineTest, OpenWritesTheScriptAndOpensTheLineWithItsParity) {
  struct Case {
    LONG parity;
    uint16_t word;
  } cases[] = {{1, 7}, {0, 19}};
  for (const Case& c : cases) {
    board_with_scanner();
    flashctl::FirmwareDownloadEngine e(&progress_, c.parity);
    ASSERT_EQ(e.EngineCount(), 1);
    EXPECT_EQ(e.EngineName(0), "engine1");
    EXPECT_EQ(e.EngineName(5), "");
    ASSERT_TRUE(e.OpenBoard()) << e.StatusText();
    EXPECT_EQ(read_host_file("ACB/BIN/FlashLoadCtl.scr"),
              "DIR C:\\ACB\\BIN\r\nDIAG engine1 C\r\nOPEN engine1\r\nLOADOS\r\nSTARTOS\r\nLOADPRIM TIMER\r\n"
              "LOADPRIM CLOCK\r\nLOADPRIM UART LOG\r\n");
    // Only the second word depends on the parity argument: 7 for parity 1 and 19 for parity 0. The
    // other words must be the same in both rounds.
    EXPECT_EQ(line().open_words(), (std::vector<uint16_t>{1, c.word, 7, 17, 0, 11, 0, 255, 2, 0}));
    EXPECT_TRUE(primitives_->is_open(120)) << "the timer shares its numbers with the line";
    e.CloseBoard();
    EXPECT_FALSE(line().is_open());
  }
}

TEST_F(EngineTest, AFailingScriptIsAnExecuteError) {
  board_with_scanner();
  // The script's last step loads the UART primitive, so removing its file makes the script fail at
  // that step, and the line must then stay closed.
  fs::remove(host_path("ACB/BIN/uart.o"));
  auto& e = engine();
  EXPECT_FALSE(e.OpenBoard());
  EXPECT_EQ(e.StatusText(), "ACB execute error");
  EXPECT_FALSE(e.UartOpen());
}

TEST_F(EngineTest, ALoaderInUseCannotBeOpened) {
  board_with_scanner();
  // Opens the loader through the base fixture first, so the engine finds it taken. The failure has
  // its own status text, distinct from that of a script that fails.
  ASSERT_NO_FATAL_FAILURE(open());
  auto& e = engine();
  EXPECT_FALSE(e.OpenBoard());
  EXPECT_EQ(e.StatusText(), "ACB could not be opened");
}

TEST_F(EngineTest, NothingSelectedTouchesNeitherBoardNorFile) {
  board_with_scanner();
  auto& e = opened();
  const std::string path = file("fw.img", image_of(1000));
  // The file itself is good and only the selected flag is false, so the refusal can come from
  // nothing but the selection.
  e.SetFile(kFirmwareSlot, false, path);
  const size_t writes = line().writes().size();
  EXPECT_FALSE(e.SendAll());
  EXPECT_EQ(e.StatusText(), "Nothing to send.");
  EXPECT_EQ(line().writes().size(), writes);
  EXPECT_EQ(read_host_file("ACB/FW/fw.img").size(), 1000u);
}

TEST_F(EngineTest, BadFilesAreRefusedBeforeAnyPacket) {
  std::vector<uint8_t> bad_crc = image_of(1000);
  // Changes the last byte after the image is built. The length stays 1000, so this case differs
  // from the truncated one, where 900 bytes remain of an image built as 1000.
  bad_crc.back() ^= 0x55;
  std::vector<uint8_t> truncated = image_of(1000);
  truncated.resize(900);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* status;
  } cases[] = {
      {"front end in the firmware slot", image_of(1000, Store::kFrontEnd1), "Firmware file contains wrong ID"},
      {"another model", image_of(1000, Store::kFirmware, "3.00", "M4097D"),
       "Firmware file is damaged or for another scanner."},
      {"truncated", truncated, "Firmware file is damaged or for another scanner."},
      {"bad CRC", bad_crc, "Firmware file is damaged or for another scanner."},
  };
  board_with_scanner();
  auto& e = opened();
  ASSERT_TRUE(e.Inquire());
  for (const Case& c : cases) {
    // Taken anew for each case and after the inquiry, so an equal count afterwards means that not
    // even a head packet went out for the refused file.
    const size_t packets = firmware().packets().size();
    e.SetFile(kFirmwareSlot, true, file("bad.img", c.bytes));
    EXPECT_FALSE(e.SendAll()) << c.name;
    EXPECT_EQ(e.StatusText(), c.status) << c.name;
    EXPECT_EQ(firmware().packets().size(), packets) << c.name;
    EXPECT_EQ(firmware().store(Store::kFirmware).version, "1.00") << c.name;
  }
  // A file that cannot be opened gets its own text with the Windows path on a second line, unlike
  // a file that opens but fails the checks.
  e.SetFile(kFirmwareSlot, true, "C:\\ACB\\FW\\none.img");
  EXPECT_FALSE(e.SendAll());
  EXPECT_EQ(e.StatusText(), "Could not open file:\r\nC:\\ACB\\FW\\none.img");
}

TEST_F(EngineTest, FilesGoAsFullBlocksAndALastOne) {
  // Blocks hold 128 bytes of the file and each packet adds 6. 1000 bytes are 7 full blocks and 104
  // left over, giving seven packets of 134 and one of 110, with the limit 1000 / 128 = 7. 256
  // bytes are exactly two blocks, so no short packet follows and the limit is 2.
  struct Case {
    size_t bytes;
    LONG limit;
    std::vector<size_t> packet_lengths;  // after the head
  } cases[] = {{1000, 7, {134, 134, 134, 134, 134, 134, 134, 110}}, {256, 2, {134, 134}}};
  for (const Case& c : cases) {
    // Each round gets a new scanner firmware with its starting versions, while the board and the
    // line are kept from the first round.
    board_with_scanner();
    progress_.steps.clear();
    auto& e = opened();
    ASSERT_TRUE(e.Inquire());
    const size_t before = firmware().packets().size();
    const auto image = image_of(c.bytes, Store::kFirmware, "2.10");
    e.SetFile(kFirmwareSlot, true, file("fw.img", image));
    ASSERT_TRUE(e.SendAll()) << e.StatusText();
    const auto packets = packets_from(before);
    ASSERT_EQ(packets.size(), c.packet_lengths.size() + 1);
    // Bytes 4 and 5 carry the file's size, low byte first: 1000 is 0x03E8 and goes as 0xE8, 0x03,
    // while 256 goes as 0x00, 0x01. The casts cut the size down to one byte each.
    EXPECT_EQ(packets[0], (std::vector<uint8_t>{8, 0xA0, 3, 0, uint8_t(c.bytes), uint8_t(c.bytes >> 8), 0, 0}));
    for (size_t i = 0; i < c.packet_lengths.size(); ++i) EXPECT_EQ(packets[i + 1].size(), c.packet_lengths[i]);
    ASSERT_FALSE(progress_.steps.empty());
    EXPECT_EQ(progress_.steps.back(), std::make_pair(c.limit, c.limit)) << "the count stops at the limit";
    // There is one step for each block, the short one included. With 1000 bytes that makes 8 steps
    // against a limit of 7, so the last count has to be held at 7.
    EXPECT_EQ(progress_.steps.size(), c.packet_lengths.size());
    EXPECT_EQ(firmware().store(Store::kFirmware).version, "2.10");
    EXPECT_EQ(e.StatusText(), "C:\\ACB\\FW\\fw.img");
    // engine() hands out the same object in the next round, so the board is closed here for
    // OpenBoard to open it again.
    e.CloseBoard();
  }
}

TEST_F(EngineTest, AFrontEndGoesWithItsKindAfterTheFirmware) {
  board_with_scanner();
  auto& e = opened();
  ASSERT_TRUE(e.Inquire());
  const size_t before = firmware().packets().size();
  e.SetFile(kFirmwareSlot, true, file("fw.img", image_of(300)));
  e.SetFile(kFrontEnd1Slot, true, file("a1.img", image_of(200, Store::kFrontEnd1, "A1.5")));
  const DWORD start = GetTickCount();
  ASSERT_TRUE(e.SendAll()) << e.StatusText();
  EXPECT_GE(GetTickCount() - start, 10000u) << "the pause between files";
  std::vector<std::vector<uint8_t>> heads;
  // A 3 in byte 2 marks the head packet of a file. Byte 3 then tells the kind: 0 for the firmware
  // and 1 for the first front end, so the order of the heads shows the order of the files.
  for (const auto& p : packets_from(before))
    if (p[2] == 3) heads.push_back(p);
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(heads[0][3], 0);
  EXPECT_EQ(heads[1][3], 1);
  EXPECT_EQ(firmware().store(Store::kFrontEnd1).version, "A1.5");
}

TEST_F(EngineTest, AHeadRefusedElevenTimesFailsAfterItsPauses) {
  board_with_scanner();
  auto& e = opened();
  ASSERT_TRUE(e.Inquire());
  // The first argument is the number of replies to let through and the second the number to spoil.
  // With 0 and 11 every answer to the head is spoiled, so the 11 packets counted below are all
  // heads and no block follows.
  line().garble_replies(0, 11);
  const size_t before = firmware().packets().size();
  e.SetFile(kFirmwareSlot, true, file("fw.img", image_of(1000)));
  const DWORD start = GetTickCount();
  EXPECT_FALSE(e.SendAll());
  EXPECT_EQ(e.StatusText(), "Timeout while waiting for Firmware header ACK.");
  EXPECT_GE(GetTickCount() - start, 20000u);
  EXPECT_EQ(packets_from(before).size(), 11u);
  EXPECT_EQ(firmware().store(Store::kFirmware).version, "1.00");
}

// Stands in for the message box: it records the caption and text in the vector passed as context
// and answers OK at once, so no test waits for a person.
int count_boxes(const char* text, const char* caption, UINT, void* context) {
  auto* seen = static_cast<std::vector<std::string>*>(context);
  seen->push_back(std::string(caption) + ": " + text);
  return IDOK;
}

TEST_F(EngineTest, ABlockRefusedFourTimesShowsTheBoxOnce) {
  board_with_scanner();
  std::vector<std::string> boxes;
  zwin_test_message_box_policy(count_boxes, &boxes);
  auto& e = opened();
  ASSERT_TRUE(e.Inquire());
  // Replies 0 to 2 answer the head and the first two blocks, so replies 3 to 6 all belong to block
  // 2: its first sending and three repeats.
  line().garble_replies(3, 4);  // the head and blocks 0 and 1 pass
  e.SetFile(kFirmwareSlot, true, file("fw.img", image_of(1000)));
  EXPECT_FALSE(e.SendAll());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            "Firmware Loader: Unable to communicate with scanner.  Please power the scanner off and on and try again.");
}

// A timer callback has no argument for user data, so the engine to stop is passed through this
// global, which must be set before the timer starts.
flashctl::FirmwareDownloadEngine* g_stopping = nullptr;
void CALLBACK stop_on_timer(HWND, UINT, UINT_PTR id, DWORD) {
  // Timers repeat until killed. Without a window the system picks the id itself, so the one handed
  // to the callback is used.
  KillTimer(0, id);
  g_stopping->Stop();
}

TEST_F(EngineTest, AStopInThePauseBetweenFilesEndsTheSend) {
  board_with_scanner();
  auto& e = opened();
  ASSERT_TRUE(e.Inquire());
  const std::string first = file("fw.img", image_of(300));
  e.SetFile(kFirmwareSlot, true, first);
  e.SetFile(kFrontEnd1Slot, true, file("a1.img", image_of(200, Store::kFrontEnd1)));
  g_stopping = &e;
  // 5000 ms falls inside the pause of at least 10000 ms between files. The callback runs only if
  // the engine dispatches messages while it waits.
  SetTimer(0, 0, 5000, stop_on_timer);
  EXPECT_FALSE(e.SendAll());
  // The status still names the first file, and the front end's store keeps its old version, so the
  // second file was never begun.
  EXPECT_EQ(e.StatusText(), first);
  EXPECT_EQ(firmware().store(Store::kFrontEnd1).version, "1.00");
}

// Asks for the texts without calling Inquire first, so the getters must do the inquiry themselves.
// An answer comes only when the engine's parity matches the scanner's; a mismatch looks the same
// as an empty line.
TEST_F(EngineTest, InquiryFormsAndParities) {
  struct Case {
    const char* name;
    std::optional<SerialParity> scanner;
    LONG parity;
    const char* model;
    const char* version;
  } cases[] = {
      {"no scanner", std::nullopt, 1, "error", "not available"},
      {"odd line, odd scanner", SerialParity::kOdd, 1, "M4099D", "1.00"},
      {"even line, odd scanner", SerialParity::kOdd, 0, "error", "not available"},
      {"even line, even scanner", SerialParity::kEven, 0, "M4099D", "1.00"},
      {"odd line, even scanner", SerialParity::kEven, 1, "error", "not available"},
  };
  for (const Case& c : cases) {
    board_with_scanner(c.scanner);
    flashctl::FirmwareDownloadEngine e(&progress_, c.parity);
    ASSERT_TRUE(e.OpenBoard()) << c.name;
    EXPECT_EQ(e.ModelText(), c.model) << c.name;
    EXPECT_EQ(e.VersionText(), c.version) << c.name;
    e.CloseBoard();
  }
}

TEST_F(EngineTest, AFailedInquiryIsAskedAgainByTheNextGetter) {
  board_with_scanner(std::nullopt);
  auto& e = opened();
  EXPECT_EQ(e.ModelText(), "error");
  // Counted after the first getter has failed. More writes after the second getter prove that a
  // failed inquiry is not remembered but sent again.
  const size_t writes = line().writes().size();
  EXPECT_EQ(e.VersionText(), "not available");
  EXPECT_GT(line().writes().size(), writes);
}

TEST_F(EngineTest, APowerLossLeavesTheBootLoaderAndASecondFlashRecovers) {
  acbboard::ScannerFirmwareSettings settings;
  settings.power_loss_after = 5;
  board_with_scanner(SerialParity::kOdd, settings);
  std::vector<std::string> boxes;
  zwin_test_message_box_policy(count_boxes, &boxes);
  auto& e = opened();
  ASSERT_TRUE(e.Inquire());
  // 20 * 128 = 2560 bytes, header included, make twenty full blocks, so the power goes long before
  // the image is complete.
  const std::string path = file("fw.img", image_of(20 * 128, Store::kFirmware, "2.20"));
  e.SetFile(kFirmwareSlot, true, path);
  EXPECT_FALSE(e.SendAll());
  EXPECT_FALSE(firmware().valid());
  // The boot loader answers the short form only: a model, no version.
  EXPECT_TRUE(e.Inquire());
  EXPECT_EQ(e.ModelText(), "M4099D");
  EXPECT_EQ(e.VersionText(), "not available");
  // The slot is still selected from the first attempt, so SendAll reads and sends the same file
  // again. Calling board_with_scanner here would replace the damaged firmware with a new one and
  // leave nothing to recover.
  ASSERT_TRUE(e.SendAll()) << e.StatusText();
  EXPECT_TRUE(firmware().valid());
  EXPECT_TRUE(e.Inquire());
  EXPECT_EQ(e.VersionText(), "2.20");
}

TEST_F(EngineTest, EditionsComeFromTheRegistry) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, flashctl::kOemKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  // Each value holds an edition's bit as text, and the size 2 counts the digit and its terminating
  // zero. Bits 1 and 4 combine to the mask 5, and code 2 has no name because no value carries it.
  for (auto [name, value] : {std::pair{"Zivra", "1"}, std::pair{"Clearvane", "4"}})
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), 2);
  RegCloseKey(key);
  flashctl::OemTable table;
  EXPECT_EQ(table.Mask(), 5);
  EXPECT_EQ(table.NameFor(4), "Clearvane");
  EXPECT_EQ(table.NameFor(2), "error: OEM code not found");
}

// The key is not created here, so the mask is 0 and no name is found. One box must cover the
// table's construction and both calls.
TEST_F(EngineTest, NoEditionsKeyShowsItsBoxOnce) {
  std::vector<std::string> boxes;
  zwin_test_message_box_policy(count_boxes, &boxes);
  flashctl::OemTable table;
  EXPECT_EQ(table.Mask(), 0);
  EXPECT_EQ(table.NameFor(0), "error: OEM code not found");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Error: oemFlags.Open failed\n\nKEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS");
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// The slot's keys alone put the scanner on the board's serial line (the
// UART primitive at base 220, as the example driver database has it), with
// the timer at 120 still served beside it.
TEST_F(EngineTest, TheSlotKeysPutTheScannerOnTheLine) {
  // board_with_scanner is not called, so the fixture's line() and firmware() have no object behind
  // them and must not be used in this test. Results are read through the engine alone.
  slot_board_files();
  zwin::kernel::pci::SlotConfig slot;
  slot.properties = {{"PromKind", "0"}, {"Os", "1"}, {"Primitives", "1"}, {"ScannerSerialParity", "even"},
                     {"ScannerFirmwareVersion", "3.10"}};
  zwin::kernel::configure_bus({slot});
  struct Case {
    LONG parity;
    const char* model;
    // The slot sets the scanner to even parity, so parity 1 gets no answer, while parity 0 gets
    // the version given in the slot's keys.
    const char* version;
  } cases[] = {{1, "error", "not available"}, {0, "M4099D", "3.10"}};
  for (const Case& c : cases) {
    flashctl::FirmwareDownloadEngine e(&progress_, c.parity);
    ASSERT_TRUE(e.OpenBoard()) << e.StatusText();
    EXPECT_EQ(e.ModelText(), c.model) << c.parity;
    EXPECT_EQ(e.VersionText(), c.version) << c.parity;
    e.CloseBoard();
  }
}

}  // namespace
}  // namespace enginetest
