// FlashLoad.zpm as its caller drives it: the frame's messages, the
// description file, the inquiry, sending settings files and firmware images
// to the scanner on the board's SCSI bus, files that must never start a
// transfer, a flash that fails and one that recovers, and the stop from a
// timer while the blocks go.

#include <windows.h>

#include "acbboard/scanner.h"
#include "board_command.h"
#include "firmware/loader_packets.h"
#include "flashload_fixture.h"

namespace flashtest {
namespace {

// Goes straight to the library's exported procedure with a null first argument, so no instance is
// involved. The calls vary the size given, the buffer pointer and the private data in turn.
TEST_F(FlashLoadTest, PrivateSizeIsAskedWithRoomForOneDword) {
  HMODULE library = LoadLibraryA((ztest::output_dir() + "/FlashLoad.zpm").c_str());
  ASSERT_NE(library, HMODULE{0});
  using Entry = ZERR(WINAPI*)(void*, DWORD, DWORD, LONG, DWORD_PTR, DWORD);
  auto proc = reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(library, "ZPM_ProcessProc")));
  ASSERT_NE(proc, nullptr);
  // Both words start at 7, far below the size expected at the end, so a buffer the library left
  // alone can be told from one it filled.
  DWORD size[2] = {7, 7};
  EXPECT_EQ(proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, reinterpret_cast<DWORD_PTR>(size), 8), -32506);
  EXPECT_EQ(size[0], 7u) << "nothing written";
  // The right size with a null buffer answers -32502, a different code from the -32506 for a wrong
  // size, so a caller can tell the two mistakes apart.
  EXPECT_EQ(proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, 0, 4), -32502);
  EXPECT_EQ(proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, reinterpret_cast<DWORD_PTR>(size), 4), 0);
  EXPECT_GT(size[0], 1000u);
  // A zeroed block that no create ever filled is passed as the private data. The get answers -16,
  // the same code a released instance gives after a stopped send.
  char stranger[64] = {};
  EXPECT_EQ(proc(stranger, ZPM_MSG_GET, 1033, 0, reinterpret_cast<DWORD_PTR>(size), 4), -16);
  FreeLibrary(library);
}

TEST_F(FlashLoadTest, TheTableAndItsDefaults) {
  created();
  EXPECT_EQ(text(0x8003), "Firmware Loader ZPM");
  EXPECT_EQ(text(0x8005), "Version 1.0");
  EXPECT_EQ(number(0x8004), 0x10000u);
  EXPECT_EQ(number(0x8008), 14u);
  EXPECT_EQ(number(0x8007), 1u);
  EXPECT_EQ(number(1028), 1u);
  EXPECT_EQ(set(0x8003, 0), -11) << "read-only";
  // The kinds used in these tests are the flags 1, 2, 4 and 16. 0x20 lies above them and is
  // refused, and the test holds the refusal without fixing its code.
  EXPECT_NE(set(1028, 0x20), 0);
  EXPECT_EQ(set(1028, 4), 0);
  EXPECT_EQ(set(0x800A, 3), 0);
}

TEST_F(FlashLoadTest, ADescriptionFolderWithoutIniFilesFailsTheCreate) {
  std::filesystem::remove(host_path("ACB/BIN/FLASH.INI"));
  EXPECT_EQ(create(), -1);
  EXPECT_EQ(module_, ZPMHandle{0});
}

TEST_F(FlashLoadTest, DescriptionsAreReadUntilTheFirstEmptyValue) {
  created();
  EXPECT_EQ(number(1026), 2u) << "Scanner 2 has no firmware, so Scanner 3 is not read";
  struct Case {
    DWORD index, kind;
    ZERR status;
    const char* path;
  } cases[] = {
      {1, 2, 0, "C:\\ACB\\BIN\\fw1.img"}, {1, 1, 0, "C:\\ACB\\BIN\\boot1.img"}, {1, 16, 0, "C:\\ACB\\BIN\\a3.img"},
      {0, 2, 0, ""},                       {2, 1, 0, "C:\\ACB\\BIN\\boot2.img"}, {2, 2, 0, ""},
      {2, 4, 0, ""},                       {3, 2, -26, ""},
  };
  // The path belongs to the pair of index (1025) and kind (1028), so both are set before 1027 is
  // read. The setter takes index 3 although two descriptions were read; the -26 comes at the read.
  // Index 0 is valid with an empty path.
  for (const Case& c : cases) {
    ASSERT_EQ(set(1025, c.index), 0);
    ASSERT_EQ(set(1028, c.kind), 0);
    ZERR status = 0;
    EXPECT_EQ(text(1027, &status), c.path) << c.index << " " << c.kind;
    EXPECT_EQ(status, c.status) << c.index << " " << c.kind;
  }
  ASSERT_EQ(set(1025, 1), 0);
  ASSERT_EQ(set(1028, 3), 0) << "a flag set takes two kinds at once";
  // Index 1 has a path for kind 1 and for kind 2, as the table above shows, so -26 here comes from
  // asking for both together and not from a missing entry.
  ZERR status = 0;
  text(1027, &status);
  EXPECT_EQ(status, -26) << "but the path is of one kind";
  // A count set past the tables cannot reach past them.
  ASSERT_EQ(set(1026, 500), 0);
  // 400 lies under the 500 just given as the count, so a test of the index against that count
  // alone would let it through. The read must still answer -26.
  ASSERT_EQ(set(1025, 400), 0);
  text(1029, &status);
  EXPECT_EQ(status, -26);
}

TEST_F(FlashLoadTest, GettersBeforeAnyDescription) {
  // The file is there but describes no scanner. Unlike a folder without the file, this lets the
  // create succeed, and the lack shows only when a text is asked for.
  write_host_file("ACB/BIN/FLASH.INI", "[CVNFlashWizard]\r\nFormat=1\r\n");
  created();
  for (DWORD id : {1027u, 1029u, 1030u, 1034u}) {
    ZERR status = 0;
    text(id, &status);
    EXPECT_EQ(status, -110) << id;
    // The same ids answer -110 when they are given a buffer, so the null pointer is reported ahead
    // of the missing description.
    EXPECT_EQ(call(ZPM_MSG_GET, id, 0, 80), -32502) << id;
  }
  // Room for 5 bytes holds four characters and the closing zero: a short buffer cuts the text
  // instead of failing the get.
  EXPECT_EQ(text(1031, nullptr, 5), "****");
  EXPECT_EQ(text(1031), "**** Unknown Error");
}

TEST_F(FlashLoadTest, AnIndexPastTheDescriptionsOpensNothing) {
  scanner();
  created();
  // The fixture's description file yields two descriptions, so 3 is the first index past them.
  // Both the request list and the script file are checked, because opening the pass-through would
  // leave a trace in either.
  ASSERT_EQ(set(1025, 3), 0);
  EXPECT_EQ(cmd(51), -26);
  EXPECT_TRUE(target().requests().empty());
  EXPECT_FALSE(std::filesystem::exists(host_path("ACB/BIN/TrnAspi.scr")));
  ASSERT_EQ(set(1025, 2), 0);
  EXPECT_EQ(cmd(51), 0) << "a description's index opens nothing either";
  EXPECT_TRUE(target().requests().empty());
}

TEST_F(FlashLoadTest, TheInquiryNamesTheScanner) {
  struct Case {
    uint8_t maker, model;
    const char* name;
    const char* model_name;
  } cases[] = {{1, 0x11, "Fujitsu", "M4099D"}, {1, 0x10, "Fujitsu", "M4097D"}, {2, 0x11, "", ""}, {1, 0x33, "Fujitsu", ""}};
  // A maker that is not known empties both names, even with a model code that is known under maker
  // 1. An unknown model leaves the maker's name in place.
  for (const Case& c : cases) {
    acbboard::ScannerFirmwareSettings s;
    s.maker_code = c.maker;
    s.model_code = c.model;
    s.version = "3.10";
    scanner(s);
    created();
    ASSERT_EQ(set(1025, 0), 0);
    ASSERT_EQ(cmd(51), 0);
    EXPECT_EQ(text(1029), c.name);
    EXPECT_EQ(text(1034), c.model_name);
    EXPECT_EQ(text(1030), "3.10");
    // The first byte equals the packet's length, 4. The inquiry is still the last packet after
    // three texts were read, so the texts come from the reply already held.
    EXPECT_EQ(firmware().packets().back(), (std::vector<uint8_t>{4, 0xA0, 2, 0}));
    EXPECT_EQ(cmd(52), 0);
    EXPECT_EQ(cmd(52), -6) << "the second close finds no library";
    // Each case makes its own instance, so this one is destroyed and its handle cleared before the
    // next create.
    EXPECT_EQ(ZPM_ProcessDestroy(module_), 0);
    module_ = 0;
  }
  EXPECT_NE(read_host_file("ACB/BIN/TrnAspi.scr").find("DIAG ENGINE1 C"), std::string::npos);
}

TEST_F(FlashLoadTest, ASettingsFileGoesInBlocksOf128) {
  scanner();
  const auto settings = settings_300();
  ASSERT_EQ(settings.size(), 300u);
  ready_to_send(settings);
  // 300 bytes split as 128 + 128 + 44, which makes three blocks.
  EXPECT_EQ(number(1032), 3u);
  // Packets sent while getting ready are left out by remembering the count here; packets_from then
  // gives just what the send added.
  const size_t before = firmware().packets().size();
  EXPECT_EQ(cmd(1), 0);
  EXPECT_EQ(number(1033), 3u);
  const auto packets = packets_from(before);
  ASSERT_EQ(packets.size(), 4u);
  // The length follows low byte first: 0x2C, 1 is 0x012C, which is 300.
  EXPECT_EQ(packets[0], (std::vector<uint8_t>{8, 0xA0, 3, 0, 0x2C, 1, 0, 0}));
  // Six bytes of framing go round the data of each block: 128 + 6 = 134 twice, then 44 + 6 = 50.
  const size_t lengths[] = {134, 134, 50};
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(packets[i].size(), lengths[i - 1]);
    EXPECT_EQ(packets[i][3], i - 1) << "block number";
    EXPECT_TRUE(firmware::sums_to_ff(packets[i])) << i;
  }
  const auto records = firmware().settings();
  ASSERT_EQ(records.size(), 45u);
  // The first and the last record are compared; the last lies in the third block, so it comes out
  // right only if the blocks were joined in order.
  EXPECT_EQ(records[0], (firmware::SettingsRecord{1, 1, 2, 1}));
  EXPECT_EQ(records[44], (firmware::SettingsRecord{1, 45, 4, 0x12D}));
  EXPECT_EQ(text(1031), "**** Unknown Error");
}

TEST_F(FlashLoadTest, AScannerThatTakesNothingEndsTheSendAtOnce) {
  scanner();
  ready_to_send(settings_300());
  firmware().decline_next_head();
  const size_t before = firmware().packets().size();
  // A declined head is no error to the caller: the command answers 0 just as a full send does, and
  // the block count of 0 is what tells them apart.
  EXPECT_EQ(cmd(1), 0);
  EXPECT_EQ(number(1033), 0u);
  EXPECT_EQ(packets_from(before).size(), 1u) << "the head alone";
}

// Files that must never start a transfer: -13 before any packet, the
// scanner's stores as they were.
TEST_F(FlashLoadTest, HostileFilesSendNothing) {
  // The wrong tag, the wrong CRC and the truncated image are each made from this good one by a
  // single change, so that a refusal can be put down to that change.
  const auto good = image_of_blocks(4);
  auto wrong_tag = good;
  std::memcpy(wrong_tag.data(), "Cade", 4);
  auto wrong_crc = good;
  wrong_crc[200] ^= 1;
  // Byte 13 is the low byte of the first block's length. With 0x40 there the length reads 0x140,
  // or 320, so the block would run from offset 8 to 328 in a file of 300 bytes.
  auto past_end = settings_300();
  past_end[13] = 0x40;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"wrong tag", wrong_tag},
      {"truncated image", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"wrong CRC", wrong_crc},
      {"another model", image_of_blocks(4, "2.05", "M4097D")},
      {"length 0", {}},
      {"settings block past its end", past_end},
      {"image with no payload", firmware::make_image(firmware::Store::kFirmware, "M4099D", "2.06", {})},
      {"front end of another model",
       firmware::make_image(firmware::Store::kFrontEnd1, "M1234", "1", std::vector<uint8_t>(10, 1))},
  };
  for (const Case& c : cases) {
    scanner();
    ready_to_send(c.bytes);
    const size_t before = firmware().packets().size();
    // -13 is also the answer when a block is rejected halfway through a send, so the code alone
    // does not prove an early refusal; the empty packet list does.
    EXPECT_EQ(cmd(1), -13) << c.name;
    EXPECT_TRUE(packets_from(before).empty()) << c.name;
    EXPECT_TRUE(firmware().valid()) << c.name;
    EXPECT_EQ(firmware().store(firmware::Store::kFirmware).version, "1.00") << c.name;
    EXPECT_TRUE(firmware().settings().empty()) << c.name;
    EXPECT_EQ(ZPM_ProcessDestroy(module_), 0);
    module_ = 0;
  }
}

// A settings file that is not whole never reaches the loader: the store
// keeps the settings it had.
TEST_F(FlashLoadTest, SettingsFilesThatAreNotWholeLeaveTheStoreAsItWas) {
  const auto whole = settings_300();
  // The first block's length is 0x11E, 286 bytes: the 300 less 8 of header and 6 of closing block.
  // Byte 13 lowers it to 0x11D, so the last record sticks out by one byte.
  auto short_block = whole;
  short_block[13] = 0x1D;  // one under its records
  // 45 bytes: section 1 with two records, section 7 with one, the closing
  // block; its first 28 bytes end where the first block ends.
  std::vector<uint8_t> two_blocks{'.', 'i', 'n', 'i', 0, 0, 0, 1, 0, 1, 0, 0, 0, 20};
  // Two records of 6 and 8 bytes, each an id, a width and a value of that width. With the block's
  // own 6 bytes of section and length they make the 20 written above.
  two_blocks.insert(two_blocks.end(), {0, 0x46, 0, 2, 0, 0x80, 0, 7, 0, 4, 0xFF, 0xFF, 0xFF, 0xFB});
  // Section 7 has length 11: 6 bytes of section and length and one 5-byte record. The sum of the
  // parts is 14 + 14 + 11 + 6 = 45.
  two_blocks.insert(two_blocks.end(), {0, 7, 0, 0, 0, 11, 0, 2, 0, 1, 7});
  two_blocks.insert(two_blocks.end(), {0, 0, 0, 0, 0, 6});
  ASSERT_EQ(two_blocks.size(), 45u);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"its header alone", std::vector<uint8_t>(whole.begin(), whole.begin() + 8)},
      {"cut inside its first block", std::vector<uint8_t>(whole.begin(), whole.begin() + 200)},
      {"cut inside its closing block", std::vector<uint8_t>(whole.begin(), whole.end() - 2)},
      {"cut before its closing block", std::vector<uint8_t>(whole.begin(), whole.end() - 6)},
      {"cut between blocks", std::vector<uint8_t>(two_blocks.begin(), two_blocks.begin() + 28)},
      {"a block shorter than its records", short_block},
  };
  // The scanner is set up once, outside the loop, and first given a good file. With 45 records in
  // its store, a bad file that erased or replaced them would show, which an empty store could not
  // reveal.
  scanner();
  ready_to_send(whole);
  ASSERT_EQ(cmd(1), 0);
  const auto before = firmware().settings();
  ASSERT_EQ(before.size(), 45u);
  ASSERT_EQ(ZPM_ProcessDestroy(module_), 0);
  module_ = 0;
  for (const Case& c : cases) {
    ready_to_send(c.bytes);
    const size_t sent = firmware().packets().size();
    EXPECT_EQ(cmd(1), -13) << c.name;
    EXPECT_TRUE(packets_from(sent).empty()) << c.name;
    EXPECT_EQ(firmware().settings(), before) << c.name;
    EXPECT_EQ(ZPM_ProcessDestroy(module_), 0);
    module_ = 0;
  }
}

TEST_F(FlashLoadTest, AFileThatDoesNotOpen) {
  scanner();
  ready_to_send(settings_300());
  // The path is replaced after everything else was made ready, so the missing file is the one
  // thing wrong.
  ASSERT_EQ(set_text(1027, "C:\\ACB\\FW\\missing.bin"), 0);
  ZERR status = 0;
  // The block count is worked out from the file, so asking for it fails with the same -134 as the
  // send.
  number(1032, &status);
  EXPECT_EQ(status, -134);
  EXPECT_EQ(cmd(1), -134);
}

TEST_F(FlashLoadTest, AnImageFlashedBecomesCurrent) {
  scanner();
  ready_to_send(image_of_blocks(20));
  EXPECT_EQ(number(1032), 20u);
  EXPECT_EQ(cmd(1), 0);
  EXPECT_EQ(number(1033), 20u);
  // The scanner is asked again after the flash, and the version text then gives that of the new
  // image.
  EXPECT_EQ(cmd(54), 0);
  EXPECT_EQ(text(1030), "2.05");
  EXPECT_EQ(firmware().store(firmware::Store::kFirmware).image, image_of_blocks(20));
}

TEST_F(FlashLoadTest, ABlockRejectedEndsTheSendWithOnlyTheAcceptedCounted) {
  scanner();
  ready_to_send(image_of_blocks(20));
  // Blocks are numbered from 0, so rejecting number 3 leaves 0, 1 and 2 accepted and the count at
  // 3. One rejection is enough to end the send: the block is not tried again.
  firmware().reject_once(3);
  EXPECT_EQ(cmd(1), -13);
  EXPECT_EQ(number(1033), 3u);
  EXPECT_FALSE(firmware().valid()) << "the flash stopped short";
}

// Power fails after block 5: the scanner runs its boot loader, answers the
// short inquiry and refuses the scanner commands until the image is sent
// whole again.
TEST_F(FlashLoadTest, PowerLossMidFlashAndRecovery) {
  scanner();
  acbboard::ScannerStandIn board_scanner(acbboard::ScannerProfile{});
  board_scanner.attach(board(), os());
  DWORD index = 0;
  // A second session on the board, next to the module's own, sends scanner commands directly to
  // see whether the scanner obeys them.
  ASSERT_EQ(AcbOpen("ENGINE1", &index), 0u);
  const auto image = image_of_blocks(20);
  ready_to_send(image);
  board_scanner.follow_firmware(firmware_shared());
  // Reserve works before the power loss, so its later refusal is caused by the broken flash. The
  // release undoes it before the send starts.
  EXPECT_EQ(acbloader::send(index, acbboard::kCmdScannerReserve, {0}), 0u);
  ASSERT_EQ(acbloader::send(index, acbboard::kCmdScannerRelease, {0}), 0u);

  firmware().lose_power_after(5);
  EXPECT_EQ(static_cast<DWORD>(cmd(1)), 0x300A1009u) << "the reply to block 5 never came";
  // Blocks 0 to 4 were answered and make 5; block 5 got no reply and is not counted.
  EXPECT_EQ(number(1033), 5u);
  EXPECT_FALSE(firmware().valid());
  EXPECT_EQ(cmd(54), -13) << "only the short inquiry";
  EXPECT_EQ(acbloader::send(index, acbboard::kCmdScannerReserve, {0}), acbboard::kScannerNotReady);

  EXPECT_EQ(cmd(1), 0) << "the scanner's model came with the short inquiry";
  EXPECT_EQ(number(1033), 20u);
  EXPECT_TRUE(firmware().valid());
  EXPECT_EQ(cmd(54), 0);
  EXPECT_EQ(text(1030), "2.05");
  EXPECT_EQ(acbloader::send(index, acbboard::kCmdScannerReserve, {0}), 0u);
  board_scanner.follow_firmware(nullptr);
  AcbClose(index);
}

// The caller's timer sends command 2 while the blocks go: the loop ends
// after the block in flight, and the pass-through closes once the send has
// unwound; the caller's close after it has nothing left to do.
ZPMHandle timer_module = 0;
// Starts at 1 so that the 0 checked after the send can come only from the callback having run.
ZERR timer_status = 1;
// The timer is killed first so that it fires once, even if messages are pumped during the call
// below. A timer without a window gets its id from the system, hence the one passed in is used.
void CALLBACK stop_from_timer(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(0, id);
  timer_status = ZPM_CallProcessProc(timer_module, ZPM_MSG_COMMAND, 2, 0, 0, 0);
}

TEST_F(FlashLoadTest, CommandTwoFromATimerStopsTheSend) {
  scanner();
  ready_to_send(image_of_blocks(20));
  timer_module = module_;
  timer_status = 1;
  ASSERT_NE(SetTimer(0, 0, 10, stop_from_timer), UINT_PTR{0});
  // The 10 ms timer is already due when the send begins, so the callback runs at the first pump of
  // messages, which is why exactly one block is taken.
  zwin_test_clock_advance(50);
  // Removing the script makes its presence afterwards proof that it was written again by the
  // close.
  std::filesystem::remove(host_path("ACB/BIN/TrnAspi.scr"));
  EXPECT_EQ(cmd(1), 0);
  EXPECT_EQ(timer_status, 0);
  EXPECT_EQ(firmware().blocks_taken(), 1u) << "the loop ended after the first block";
  EXPECT_EQ(read_host_file("ACB/BIN/TrnAspi.scr"), "DIAG ENGINE1 C\r\n") << "the pass-through was closed";
  ZERR status = 0;
  number(1033, &status);
  EXPECT_EQ(status, -16) << "the instance is released";
  EXPECT_EQ(cmd(52), 0);
  // Command 2 has released the instance, so the destroy has nothing to act on and answers -16,
  // while the close before it still answers 0.
  EXPECT_EQ(ZPM_ProcessDestroy(module_), -16);
  module_ = 0;
}

TEST_F(FlashLoadTest, CommandTwoClosesThePassThroughAtOnce) {
  scanner();
  created();
  ASSERT_EQ(set(1025, 0), 0);
  ASSERT_EQ(cmd(51), 0);
  std::filesystem::remove(host_path("ACB/BIN/TrnAspi.scr"));
  // With no send running, the pass-through closes inside this call. The instance goes with it: a
  // later close answers 0, but a new inquiry answers -16.
  EXPECT_EQ(cmd(2), 0);
  EXPECT_EQ(read_host_file("ACB/BIN/TrnAspi.scr"), "DIAG ENGINE1 C\r\n");
  EXPECT_EQ(cmd(52), 0);
  EXPECT_EQ(cmd(54), -16);
}

}  // namespace
}  // namespace flashtest
