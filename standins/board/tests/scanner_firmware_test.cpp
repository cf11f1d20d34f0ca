// The scanner's firmware stores and loader: inquiries, flashing, the checks
// that refuse a transfer, power loss and recovery, the settings store, and
// stores that outlive the process in their folder.

#include "acbboard/scanner_firmware.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>

#include "firmware/image.h"
#include "firmware/store_folder.h"
#include "firmware/loader_packets.h"

namespace {

using acbboard::ScannerFirmware;
using acbboard::ScannerFirmwareSettings;
using firmware::ScannerLoaderPacket;
using firmware::Store;

namespace fs = std::filesystem;

// Drives a software scanner loader the way a load module would, packet by packet, and checks its
// replies, its stores and the files it keeps in a folder. The small builders make firmware images
// and settings files, and the fixture turns a file into a head packet and 128-byte blocks,
// gathering the reply to each. Tests that must get through a transfer intact go through the
// fixture's send; those that need a broken or repeated packet build and exchange it themselves.
// The later tests take the settings walker, the folder readers, the reply parser and the slot keys
// on their own, without a loader.
std::vector<uint8_t> payload(size_t bytes, uint8_t seed = 1) {
  std::vector<uint8_t> p(bytes);
  std::iota(p.begin(), p.end(), seed);
  return p;
}

// A firmware image of `blocks` 128-byte blocks.
std::vector<uint8_t> image_of_blocks(size_t blocks, const char* version = "2.05", const char* model = "M4099D") {
  // The payload is shortened by the header's size so that the whole file fills its blocks exactly:
  // 20 blocks make 2560 bytes. A count too small to hold the header would wrap the unsigned
  // subtraction, so keep `blocks` large enough.
  return firmware::make_image(Store::kFirmware, model, version, payload(blocks * 128 - firmware::kImageHeaderBytes));
}

class FirmwareTest : public testing::Test {
 public:
  // One packet in, one reply out. The reply is fetched right after the packet because a second
  // read gives only zeros, so a test that needs a reply twice must keep the vector.
  std::vector<uint8_t> exchange(ScannerFirmware& fw, const ScannerLoaderPacket& p, size_t reply = 4) {
    fw.take_packet(p.bytes);
    return fw.read_reply(reply);
  }
  // Sends a file as the load module does; the replies of the head and of
  // each block, up to the first that does not ask for more.
  std::vector<std::vector<uint8_t>> send(ScannerFirmware& fw, const std::vector<uint8_t>& file) {
    // The head goes first and announces the file's length; its reply alone decides whether a block
    // follows.
    std::vector<std::vector<uint8_t>> replies{exchange(fw, ScannerLoaderPacket::header(0, uint32_t(file.size())))};
    // Byte 3 of the latest reply is the loader's request for more. A refusal, a declined head, the
    // final acceptance and the all-zero reply of a dead loader each have 0 there and end the loop,
    // so the last entry is the outcome of the transfer.
    for (uint16_t n = 0; replies.back()[3] == 1; ++n) {
      const size_t at = size_t{n} * 128;
      // Clamping the start keeps the subspan valid if the loader asks for more than the file
      // holds; it is then sent an empty block, not bytes from past the vector. A last part under
      // 128 bytes goes out at its own size.
      const auto part = std::span<const uint8_t>(file).subspan(std::min(at, file.size()));
      replies.push_back(exchange(fw, ScannerLoaderPacket::block(n, part.first(std::min<size_t>(128, part.size())))));
    }
    return replies;
  }
  std::vector<uint8_t> inquiry(ScannerFirmware& fw, bool short_form = false) {
    // Asks for 64 bytes in both forms, so a test can also look at what lies after a shorter
    // reply's end.
    return exchange(fw, short_form ? ScannerLoaderPacket::short_inquiry() : ScannerLoaderPacket::inquiry(), 64);
  }
  static std::string text(const std::vector<uint8_t>& reply, size_t at, size_t chars) {
    firmware::ScannerLoaderReply r;
    // The copy is bounded by both sizes, so a 4-byte reply leaves the rest of the parser's buffer
    // as it was constructed.
    std::copy_n(reply.begin(), std::min(reply.size(), r.bytes.size()), r.bytes.begin());
    return r.text(at, chars);
  }
  // Gives the path without creating the folder. The process id and test name keep parallel runs
  // apart, and the path is remembered, so later calls in the same test return the same one.
  fs::path folder() {
    if (folder_.empty()) {
      folder_ = fs::temp_directory_path() /
                ("scanner-firmware-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
      // A folder left by an earlier run that had the same process id would otherwise be read as
      // stored firmware.
      fs::remove_all(folder_);
    }
    return folder_;
  }
  void TearDown() override {
    // Tests that never asked for a folder have an empty path here and nothing to delete.
    if (!folder_.empty()) fs::remove_all(folder_);
  }

  // Byte 0 is the reply's length, 4. The third byte tells acceptance from refusal, 2 against 0x82,
  // and the last byte is 1 only while more blocks are wanted.
  const std::vector<uint8_t> accepted_more{4, 0xA1, 2, 1}, accepted_last{4, 0xA1, 2, 0}, rejected{4, 0xA1, 0x82, 0};

 private:
  fs::path folder_;
};

TEST_F(FirmwareTest, InquiryAnswersTheFactoryState) {
  ScannerFirmwareSettings s;
  s.maker_code = 1;
  s.model_code = 0x10;
  s.model_text = "M4097D";
  s.version = "0300";
  ScannerFirmware fw(s);
  const auto full = inquiry(fw);
  // 0x40 is the length of the full reply, 64 bytes, which is what lets the maker and model codes
  // at 56 and 57 be part of it.
  EXPECT_EQ(std::vector<uint8_t>(full.begin(), full.begin() + 4), (std::vector<uint8_t>{0x40, 0xA1, 1, 0}));
  EXPECT_EQ(text(full, 16, 16), "M4097D");
  EXPECT_EQ(text(full, 32, 10), "0300");
  EXPECT_EQ(full[56], 1);
  EXPECT_EQ(full[57], 0x10);
  const auto brief = inquiry(fw, true);
  EXPECT_EQ(brief[0], 0x30);
  EXPECT_EQ(text(brief, 16, 16), "M4097D");
  EXPECT_EQ(text(brief, 32, 10), "0300");
  // The full inquiry had 1 at this place, so a zero shows that the short answer doesn't carry over
  // bytes from the reply before it.
  EXPECT_EQ(brief[56], 0) << "the short form ends at 48";
  EXPECT_EQ(fw.read_reply(4), std::vector<uint8_t>(4, 0)) << "a reply is read once";
}

TEST_F(FirmwareTest, AWholeImageBecomesCurrentWithItsVersion) {
  ScannerFirmware fw(ScannerFirmwareSettings{});
  const auto image = image_of_blocks(20);
  const auto replies = send(fw, image);
  // One reply for the head and one for each of the 20 blocks. The assertion stops the test here
  // because the loop below relies on the list not being empty.
  ASSERT_EQ(replies.size(), 21u);
  for (size_t i = 0; i + 1 < replies.size(); ++i) EXPECT_EQ(replies[i], accepted_more) << i;
  EXPECT_EQ(replies.back(), accepted_last);
  EXPECT_TRUE(fw.valid());
  EXPECT_EQ(text(inquiry(fw), 32, 10), "2.05");
  // The store keeps the file byte for byte, header included, not just the payload.
  EXPECT_EQ(fw.store(Store::kFirmware).image, image);
  EXPECT_EQ(fw.store(Store::kBootLoader).version, "1.00") << "other stores untouched";
}

// Each of these is refused with {4, 0xA1, 0x82, 0} and changes nothing.
TEST_F(FirmwareTest, RefusedTransfersChangeNothing) {
  auto image = image_of_blocks(4);
  auto bad_tag = image;
  // Damages the first byte of the file, which belongs to the tag in the image header.
  bad_tag[0] = 'X';
  struct Case {
    const char* name;
    std::function<std::vector<uint8_t>(FirmwareTest&, ScannerFirmware&)> run;
  } cases[] = {
      {"bad checksum",
       [&](FirmwareTest& t, ScannerFirmware& fw) {
         t.exchange(fw, ScannerLoaderPacket::header(0, uint32_t(image.size())));
         auto p = ScannerLoaderPacket::block(0, std::span(image).first(128));
         // The bit is flipped after the packet was built, so its checksum still describes the old
         // contents.
         p.bytes[10] ^= 1;
         return t.exchange(fw, p);
       }},
      {"block out of sequence",
       [&](FirmwareTest& t, ScannerFirmware& fw) {
         t.exchange(fw, ScannerLoaderPacket::header(0, uint32_t(image.size())));
         return t.exchange(fw, ScannerLoaderPacket::block(1, std::span(image).first(128)));
       }},
      {"length past every store",
       [&](FirmwareTest& t, ScannerFirmware& fw) {
         return t.exchange(fw, ScannerLoaderPacket::header(0, firmware::kMostLoaderFile + 1));
       }},
      {"block without a head",
       [&](FirmwareTest& t, ScannerFirmware& fw) {
         return t.exchange(fw, ScannerLoaderPacket::block(0, std::span(image).first(128)));
       }},
      {"data past the head's length",
       [&](FirmwareTest& t, ScannerFirmware& fw) {
         // The head promises 100 bytes and block 0 brings 128, 28 too many.
         t.exchange(fw, ScannerLoaderPacket::header(0, 100));
         return t.exchange(fw, ScannerLoaderPacket::block(0, std::span(image).first(128)));
       }},
      {"wrong tag", [&](FirmwareTest& t, ScannerFirmware& fw) { return t.send(fw, bad_tag).back(); }},
      {"another model",
       [&](FirmwareTest& t, ScannerFirmware& fw) { return t.send(fw, image_of_blocks(4, "9.99", "M4097D")).back(); }},
      {"payload past its store",
       [&](FirmwareTest& t, ScannerFirmware& fw) {
         // 0x10001 is 65537 bytes of payload, one more than 64 KiB. The file as a whole passes the
         // length check of the head, so only the image's own store can refuse it.
         return t.send(fw, firmware::make_image(Store::kBootLoader, "M4099D", "1", payload(0x10001))).back();
       }},
      {"image with no payload",
       [&](FirmwareTest& t, ScannerFirmware& fw) {
         return t.send(fw, firmware::make_image(Store::kFirmware, "M4099D", "2.00", {})).back();
       }},
      {"settings file cut short",
       [&](FirmwareTest& t, ScannerFirmware& fw) {
         // After the 8-byte header the block claims 40 bytes, but only 11 follow: its 6-byte
         // header and a record of width 2 with a single value byte.
         return t.send(fw, {'.', 'i', 'n', 'i', 0, 0, 0, 1, 0, 1, 0, 0, 0, 40, 0, 7, 0, 2, 0x12}).back();
       }},
      {"unknown packet",
       [&](FirmwareTest& t, ScannerFirmware& fw) {
         ScannerLoaderPacket p;
         p.bytes = {4, 0xA0, 9, 0};
         return t.exchange(fw, p);
       }},
  };
  for (const Case& c : cases) {
    // A new loader for each case keeps a half-finished transfer of one case from causing the
    // refusal in the next.
    ScannerFirmware fw(ScannerFirmwareSettings{});
    // Only the last reply is compared, since several cases are refused after a head that was
    // accepted.
    EXPECT_EQ(c.run(*this, fw), rejected) << c.name;
    EXPECT_TRUE(fw.valid()) << c.name;
    EXPECT_EQ(fw.store(Store::kFirmware).version, "1.00") << c.name;
    // The factory state is valid with a version but no image bytes, so an empty image here means
    // that nothing was written.
    EXPECT_TRUE(fw.store(Store::kFirmware).image.empty()) << c.name;
    EXPECT_TRUE(fw.settings().empty()) << c.name;
  }
}

TEST_F(FirmwareTest, AFailedFinalCheckLeavesTheBootLoaderRunningUntilAGoodImageComes) {
  ScannerFirmware fw(ScannerFirmwareSettings{});
  auto image = image_of_blocks(3);
  auto bad_crc = image;
  // Only the last byte of the file is changed, so the header passes and the blocks are taken. The
  // fault shows at the final check, when the old firmware is already gone; this is why the loader
  // ends up invalid here, unlike after the refusals above.
  bad_crc.back() ^= 0x55;
  EXPECT_EQ(send(fw, bad_crc).back(), rejected);
  EXPECT_FALSE(fw.valid());
  EXPECT_FALSE(fw.store(Store::kFirmware).valid);
  auto reply = inquiry(fw);
  // The full inquiry was sent, yet the answer is the 48-byte one. Its first byte therefore tells a
  // host which program is running.
  EXPECT_EQ(reply[0], 0x30) << "only the short inquiry";
  EXPECT_EQ(text(reply, 16, 16), "M4099D");
  EXPECT_EQ(text(reply, 32, 10), "") << "no version from the boot loader";
  // The same loader object takes the good image, so recovery needs no restart and no new object.
  EXPECT_EQ(send(fw, image).back(), accepted_last);
  EXPECT_TRUE(fw.valid());
  EXPECT_EQ(inquiry(fw)[0], 0x40);
}

TEST_F(FirmwareTest, PowerLossMidFlashAndRecovery) {
  ScannerFirmwareSettings s;
  // Blocks 0 to 4 are answered and block 5 gets no reply, so the count is of blocks taken before
  // the power goes.
  s.power_loss_after = 5;
  ScannerFirmware fw(s);
  const auto image = image_of_blocks(20);
  const auto replies = send(fw, image);
  ASSERT_EQ(replies.size(), 7u) << "the head and blocks 0 to 5";
  // The zeros also end the loop in send, as byte 3 no longer asks for more.
  EXPECT_EQ(replies.back(), std::vector<uint8_t>(4, 0)) << "no reply after the power went";
  EXPECT_TRUE(fw.take_power_loss());
  // Asking about the power loss clears it, so the second call must say no.
  EXPECT_FALSE(fw.take_power_loss());
  EXPECT_FALSE(fw.valid());
  EXPECT_EQ(inquiry(fw)[0], 0x30);
  // The setting still says 5 here, but it has been used up, so all 20 blocks go through.
  EXPECT_EQ(send(fw, image).back(), accepted_last) << "the power fails once";
  EXPECT_TRUE(fw.valid());
  EXPECT_EQ(text(inquiry(fw), 32, 10), "2.05");
}

TEST_F(FirmwareTest, ABlockRejectedOnceIsTakenWhenSentAgain) {
  ScannerFirmware fw(ScannerFirmwareSettings{});
  // Blocks are numbered from 0, so this names the fourth one. The packets are sent by hand below
  // because send stops at the first refusal and would never repeat a block.
  fw.reject_once(3);
  const auto image = image_of_blocks(5);
  exchange(fw, ScannerLoaderPacket::header(0, uint32_t(image.size())));
  for (uint16_t n = 0; n < 3; ++n) {
    EXPECT_EQ(exchange(fw, ScannerLoaderPacket::block(n, std::span(image).subspan(n * 128u, 128))), accepted_more);
  }
  const auto block3 = ScannerLoaderPacket::block(3, std::span(image).subspan(384, 128));
  EXPECT_EQ(exchange(fw, block3), rejected);
  // Blocks 0, 1 and 2 count and the refused one does not. The loader still expects number 3, which
  // is why the identical packet is accepted next.
  EXPECT_EQ(fw.blocks_taken(), 3u);
  EXPECT_EQ(exchange(fw, block3), accepted_more);
  EXPECT_EQ(exchange(fw, ScannerLoaderPacket::block(4, std::span(image).subspan(512, 128))), accepted_last);
  EXPECT_TRUE(fw.valid());
}

TEST_F(FirmwareTest, AHeadOfNothingOrADeclinedHeadTakesNothing) {
  ScannerFirmware fw(ScannerFirmwareSettings{});
  // A head that takes nothing is answered with 3 in byte 0 and 0 in byte 2, which is neither the
  // acceptance nor the refusal of the other tests.
  EXPECT_EQ(exchange(fw, ScannerLoaderPacket::header(0, 0)), (std::vector<uint8_t>{3, 0xA1, 0, 0}));
  fw.decline_next_head();
  EXPECT_EQ(exchange(fw, ScannerLoaderPacket::header(0, 300)), (std::vector<uint8_t>{3, 0xA1, 0, 0}));
  // The same head is accepted the second time, so declining applies to one head only.
  EXPECT_EQ(exchange(fw, ScannerLoaderPacket::header(0, 300)), accepted_more);
}

// ".ini", 1, a block of section 1 with two records, the closing block.
std::vector<uint8_t> settings_file() {
  // Numbers are stored high byte first, and a block's length counts its own 6-byte header: 6 + 6 +
  // 8 = 20 for section 1. The closing block is section 0 with length 6, a header and no records.
  // With the 8 bytes in front the file has 34 bytes, and other tests cut and patch it by these
  // offsets.
  return {'.', 'i', 'n', 'i', 0, 0, 0, 1,                        //
          0, 1, 0, 0, 0, 20,                                     // section 1, length 20
          0, 0x46, 0, 2, 0, 0x80,                                // key 0x46, width 2, 128
          0, 0x07, 0, 4, 0xFF, 0xFF, 0xFF, 0xFB,                 // key 7, width 4, -5
          0, 0, 0, 0, 0, 6};
}

TEST_F(FirmwareTest, SettingsReplaceTheStoreOnlyWhenTheWholeFileWalks) {
  ScannerFirmware fw(ScannerFirmwareSettings{});
  EXPECT_EQ(send(fw, settings_file()).back(), accepted_last);
  // Each record holds section, key, width and value. The value is kept as raw unsigned bits, so -5
  // appears as 0xFFFFFFFB.
  const std::vector<firmware::SettingsRecord> records{{1, 0x46, 2, 0x80}, {1, 7, 4, 0xFFFFFFFB}};
  EXPECT_EQ(fw.settings(), records);
  auto runs_past = settings_file();
  // Byte 13 is the low byte of the first block's length, 8 + 5. It becomes 64 while only 26 bytes
  // are left from the start of that block.
  runs_past[13] = 0x40;  // the block's length runs past the end
  EXPECT_EQ(send(fw, runs_past).back(), rejected);
  EXPECT_EQ(fw.settings(), records);
  // The header alone, as a file cut before its first block: no block to
  // walk, so it would empty the store.
  const auto whole = settings_file();
  EXPECT_EQ(send(fw, std::vector<uint8_t>(whole.begin(), whole.begin() + 8)).back(), rejected);
  EXPECT_EQ(fw.settings(), records);
  EXPECT_EQ(fw.settings_file(), settings_file());
  EXPECT_TRUE(fw.valid()) << "settings never touch the code";
}

// A settings file cut between blocks walks as well as a whole one; only its
// closing block tells them apart, so without it, last, the loader refuses
// the file and the store keeps what it had.
TEST_F(FirmwareTest, SettingsWithoutTheirClosingBlockLastLeaveTheStore) {
  std::vector<uint8_t> whole = settings_file();                            // 34 bytes, the closing block last
  const std::vector<uint8_t> i2c_block{0, 7, 0, 0, 0, 11, 0, 2, 0, 1, 7};  // section 7, key 2, width 1, 7
  // The insertion goes before the last 6 bytes, so the closing block stays last and the file grows
  // from 34 to 45 bytes.
  whole.insert(whole.end() - 6, i2c_block.begin(), i2c_block.end());
  ASSERT_EQ(whole.size(), 45u);
  // 28 bytes are the 8-byte header and the 20-byte block of section 1. The closing block and then
  // section 7 are appended, giving the same 45 bytes as the whole file in another order.
  std::vector<uint8_t> closing_first(whole.begin(), whole.begin() + 28);
  closing_first.insert(closing_first.end(), {0, 0, 0, 0, 0, 6});
  closing_first.insert(closing_first.end(), i2c_block.begin(), i2c_block.end());
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"cut after its first block", std::vector<uint8_t>(whole.begin(), whole.begin() + 28)},
      {"cut before its closing block", std::vector<uint8_t>(whole.begin(), whole.end() - 6)},
      {"a block after the closing one", closing_first},
  };
  ScannerFirmware fw(ScannerFirmwareSettings{});
  ASSERT_EQ(send(fw, whole).back(), accepted_last);
  const auto before = fw.settings();
  ASSERT_EQ(before.size(), 3u);
  for (const Case& c : cases) {
    // The walker accepts these files, so the refusal below can only come from the separate demand
    // for a closing block at the end.
    ASSERT_TRUE(firmware::walk_settings(c.bytes, nullptr)) << c.name << ": its blocks and records are whole";
    EXPECT_EQ(send(fw, c.bytes).back(), rejected) << c.name;
    EXPECT_EQ(fw.settings(), before) << c.name;
    EXPECT_EQ(fw.settings_file(), whole) << c.name;
  }
}

TEST(SettingsWalk, BlocksAndRecords) {
  const std::vector<uint8_t> good = settings_file();
  // A block whose length counts a line that gave no record (6 more than its
  // bytes) still walks, as long as its length stays inside the file.
  std::vector<uint8_t> overcounted = good;
  // The block starts at byte 8, and 8 + 26 = 34 is exactly the file's end, the largest length that
  // still stays inside.
  overcounted[13] = 26;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool walks;
  } cases[] = {
      {"good", good, true},
      {"header only", {'.', 'i', 'n', 'i', 0, 0, 0, 1}, false},
      {"a line counted without its record", overcounted, true},
      {"wrong magic", {'.', 'i', 'n', 'x', 0, 0, 0, 1}, false},
      {"wrong version", {'.', 'i', 'n', 'i', 0, 0, 0, 2}, false},
      {"block header cut", {'.', 'i', 'n', 'i', 0, 0, 0, 1, 0, 1, 0}, false},
      {"record cut", {'.', 'i', 'n', 'i', 0, 0, 0, 1, 0, 1, 0, 0, 0, 12, 0, 1, 0, 2, 7}, false},
      {"width 6", {'.', 'i', 'n', 'i', 0, 0, 0, 1, 0, 1, 0, 0, 0, 16, 0, 1, 0, 6, 1, 2, 3, 4, 5, 6}, false},
      {"length under 6", {'.', 'i', 'n', 'i', 0, 0, 0, 1, 0, 1, 0, 0, 0, 5}, false},
      {"length under its records", {'.', 'i', 'n', 'i', 0, 0, 0, 1, 0, 1, 0, 0, 0, 6, 0, 1, 0, 1, 9}, false},
  };
  // The width 6 case has a consistent length, 6 + 4 + 6 = 16, so only the width can fail it. In
  // the last case a length of 6 leaves no room for the record that follows.
  for (const Case& c : cases) EXPECT_EQ(firmware::walk_settings(c.bytes, nullptr), c.walks) << c.name;
}

TEST_F(FirmwareTest, StoresOutliveTheProcessInTheirFolder) {
  ScannerFirmwareSettings s;
  s.folder = folder().string();
  const auto image = image_of_blocks(3, "7.1");
  {
    // The inner scopes destroy each loader before the next is built, so the folder is the only
    // thing that passes from one to the other.
    ScannerFirmware fw(s);
    ASSERT_EQ(send(fw, image).back(), accepted_last);
    ASSERT_EQ(send(fw, settings_file()).back(), accepted_last);
  }
  {
    ScannerFirmware fw(s);
    EXPECT_EQ(fw.store(Store::kFirmware).version, "7.1");
    EXPECT_EQ(fw.settings().size(), 2u);
    auto bad = image_of_blocks(3, "7.2");
    // One wrong bit at the end fails the final check, leaving a store whose failure the next
    // loader must learn from the folder.
    bad.back() ^= 1;
    EXPECT_EQ(send(fw, bad).back(), rejected);
  }
  ScannerFirmware fw(s);
  EXPECT_FALSE(fw.valid()) << "a failed flash is remembered";
  EXPECT_EQ(inquiry(fw)[0], 0x30);
  EXPECT_TRUE(fs::exists(folder() / "firmware.invalid"));
  ASSERT_EQ(send(fw, image).back(), accepted_last);
  EXPECT_FALSE(fs::exists(folder() / "firmware.invalid"));
  // A further loader is built from the folder, since the one that took the image would be valid
  // even if nothing had been saved.
  EXPECT_TRUE(ScannerFirmware(s).valid());
  for (const auto& entry : fs::directory_iterator(folder()))
    EXPECT_NE(entry.path().extension(), ".new") << "no half-written file left";
}

// What a folder holds in a store's or the settings' place is read only when
// it is a regular file of a size a store can hold: a link to /dev/zero, a
// FIFO or an oversized file reads as no store, at once.
TEST_F(FirmwareTest, AFolderFileThatIsNoBoundedRegularFileIsNoStore) {
  const fs::path f = folder();
  fs::create_directories(f);
  // Reading this link to its end would never finish, and opening the FIFO below for reading would
  // wait for a writer, so a reader without the check would hang the test.
  fs::create_symlink("/dev/zero", f / firmware::image_file_name(Store::kFirmware));
  ASSERT_EQ(::mkfifo((f / firmware::kSettingsFileName).c_str(), 0600), 0);
  std::filesystem::resize_file(
      [&] {
        // The stream is a temporary and is closed at the end of this statement, so the one-byte
        // file exists before it is stretched to one byte over the limit.
        std::ofstream(f / firmware::image_file_name(Store::kBootLoader), std::ios::binary) << 'C';
        return f / firmware::image_file_name(Store::kBootLoader);
      }(),
      firmware::kMostFolderFileBytes + 1);
  EXPECT_FALSE(firmware::read_folder_store(f, Store::kFirmware).has_image);
  EXPECT_FALSE(firmware::read_folder_store(f, Store::kBootLoader).has_image);
  std::vector<uint8_t> file;
  std::vector<firmware::SettingsRecord> records;
  EXPECT_FALSE(firmware::read_folder_settings(f, &file, &records));
}

// A reply's texts and codes never come from past the reply's own length.
TEST(LoaderReply, TextsStopAtTheReplysEnd) {
  firmware::ScannerLoaderReply r;
  r.bytes.fill('A');
  // The model field starts at byte 16, so a length of 20 leaves bytes 16 to 19. The version at 32
  // and the maker code at 56 lie past the end and read as empty and 0, although the buffer is full
  // of letters.
  r.bytes[0] = 20;  // a reply of 20 bytes: 4 characters of the model field
  EXPECT_EQ(r.model_text(), "AAAA");
  EXPECT_EQ(r.version_text(), "");
  EXPECT_EQ(r.maker_code(), 0);
  r.bytes[0] = 64;
  EXPECT_EQ(r.model_text(), std::string(16, 'A')) << "never past the field";
  EXPECT_EQ(r.maker_code(), 'A');
  r.bytes[0] = 200;
  EXPECT_EQ(r.version_text(), std::string(10, 'A')) << "a length past the buffer reads the buffer only";
}

TEST(ScannerFirmwareKeys, FromTheSlot) {
  // Numbers are read in decimal or with a 0x prefix. A value that is not a number leaves its
  // optional setting unset and does not spoil the other keys.
  const auto s = acbboard::scanner_firmware_from({{"scannerfirmware", "/tmp/x"},
                                                  {"ScannerMakerCode", "2"},
                                                  {"ScannerModelCode", "0x10"},
                                                  {"ScannerModelText", "M4097D"},
                                                  {"ScannerFirmwareVersion", "0305"},
                                                  {"ScannerPowerLoss", "5"},
                                                  {"ScannerLoaderReject", "nine"}});
  EXPECT_EQ(s.folder, "/tmp/x");
  EXPECT_EQ(s.maker_code, 2);
  EXPECT_EQ(s.model_code, 0x10);
  EXPECT_EQ(s.model_text, "M4097D");
  EXPECT_EQ(s.version, "0305");
  EXPECT_EQ(s.power_loss_after, 5u);
  EXPECT_FALSE(s.reject_block.has_value()) << "no number: ignored";
  // No keys at all gives the defaults, so a slot needs to name only what differs.
  const auto factory = acbboard::scanner_firmware_from({});
  EXPECT_EQ(factory.model_text, "M4099D");
  EXPECT_FALSE(factory.power_loss_after.has_value());
}

}  // namespace
