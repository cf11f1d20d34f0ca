// The scanner stand-in behind the board, reached as the scanning API reaches
// it: command blocks through CreateFileA and DeviceIoControl, the driver,
// the board's control blocks and the board OS stand-in.

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "acbboard/board_os.h"
#include "acbboard/scanner.h"
#include "driver_fixture.h"
#include "pcb_block.h"
#include "win/testing.h"

namespace acbtest {
namespace {

using acbboard::AttributeCall;
using acbboard::ScannerKind;
using acbboard::ScannerProfile;
using acbboard::ScannerStandIn;

// The parameters of command 158: handle, operation and item (16 bits each), value.
std::vector<uint8_t> attribute(uint32_t handle, uint16_t op, uint16_t item, uint32_t value = 0) {
  // The operation takes the low half of the second dword and the item the high half, so operation
  // 5 on item 8 packs to 0x00080005. The fourth dword goes out as zero.
  return dwords({handle, static_cast<uint32_t>(op) | (static_cast<uint32_t>(item) << 16), value, 0});
}

// A failed lookup is recorded but does not stop the test, so the caller goes on with the profile
// as the lookup left it; the make and model in the message tell which one failed.
ScannerProfile profile(const char* make, const char* model, ScannerKind kind) {
  ScannerProfile p;
  EXPECT_TRUE(acbboard::profile_from_database(ACB_SCANNER_DB, make, model, kind, &p)) << make << " " << model;
  return p;
}

class ScannerTest : public DriverTest {
 public:
  void TearDown() override {
    DriverTest::TearDown();
    zwin_test_clock_release();
  }
  void start(const ScannerProfile& p) {
    boards({board_slot()});
    acbboard::Board& b = board();
    os_ = std::make_shared<acbboard::StandInOs>(b.settings());
    b.set_os(os_);
    scanner_ = std::make_unique<ScannerStandIn>(p);
    scanner_->attach(b, *os_);
    h_ = open("acb1");
    ASSERT_NE(h_, INVALID_HANDLE_VALUE);
    DWORD status = kUntouched;
    ASSERT_TRUE(control(h_, IOCTL_ACB_RESET_ACBOS, status));
    ASSERT_EQ(status, 0u);
    ASSERT_TRUE(control(h_, IOCTL_ACB_INIT_ACBOS, status));
    ASSERT_EQ(status, 0u);
  }
  // Puts another scanner behind the running board.
  void use(const ScannerProfile& p) {
    // The new scanner attaches before the assignment destroys the old one, so the old one's
    // teardown has to leave its successor in place.
    auto next = std::make_unique<ScannerStandIn>(p);
    next->attach(board(), *os_);
    scanner_ = std::move(next);
  }
  // Two results are kept apart: the driver call itself is expected to succeed even when the board
  // refuses the command, and the refusal comes back as the returned status. The answer lands in
  // the caller's block.
  DWORD run(Pcb& pcb) {
    DWORD status = kUntouched;
    AcbPcbBlock block{&status, pcb.bytes, 20};
    EXPECT_TRUE(control(h_, IOCTL_ACB_EXECUTE_PCB, block));
    return status;
  }
  // One attribute call: the status and the block with its answer.
  std::pair<DWORD, Pcb> attr(uint32_t handle, uint16_t op, uint16_t item, uint32_t value = 0) {
    // The block is returned by value together with the status, so a caller can read several answer
    // offsets from one call.
    Pcb pcb(acbboard::kCmdScannerAttribute, attribute(handle, op, item, value));
    DWORD status = run(pcb);
    return {status, pcb};
  }
  uint32_t open_master() {
    // Operation 7 on handle 0 opens the scanner and the new handle comes back at offset 56, the
    // same place where operation 8 puts the back side's handle.
    auto [status, pcb] = attr(0, 7, 0);
    EXPECT_EQ(status, 0u);
    return pcb.dword(56);
  }

  // Shared with the board, which got its own reference in start; use needs this one to attach the
  // next scanner.
  std::shared_ptr<acbboard::StandInOs> os_;
  // Owned here alone, so resetting it takes the scanner away from the running board, as
  // ReserveAndRelease does.
  std::unique_ptr<ScannerStandIn> scanner_;
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

// Checks the lookup by itself first, then that the same identity comes out of a running board
// through the status and detect commands.
TEST_F(ScannerTest, IdentificationComesFromTheDatabase) {
  struct Case {
    const char* make;
    const char* model;
    uint16_t loaderMake, loaderModel;
    const char* makeText;
    const char* modelText;
    const char* productText;  // what the scanner says it is
  };
  // The fujitsu row is spelled in lower case on purpose of the check: the lookup has to match
  // without regard to case. It also shows that the model text (3096G) and the product text
  // (M3096G) can differ.
  const Case cases[] = {
      {"Corvid", "CV-20", 7, 20, "CORVID", "CV20", "CV20"},
      {"fujitsu", "m3096g", 1, 10, "FUJITSU", "3096G", "M3096G"},
      {"Kodak", "IL Scanner 900", 4, 90, "KODAK", "900", "IL Scanner 900"},
      {"Ricoh", "IS520", 5, 52, "RICOH", "IS520", "IS520"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.make);
    ScannerProfile p = profile(c.make, c.model, ScannerKind::kBlock);
    EXPECT_EQ(p.loader_make, c.loaderMake);
    EXPECT_EQ(p.loader_model, c.loaderModel);
    EXPECT_EQ(p.make_text, c.makeText);
    EXPECT_EQ(p.model_text, c.modelText);
    EXPECT_EQ(p.vendor_text, c.makeText);
    EXPECT_EQ(p.product_text, c.productText);
  }
  ScannerProfile missing;
  EXPECT_FALSE(acbboard::profile_from_database(ACB_SCANNER_DB, "Corvid", "CV-99", ScannerKind::kBlock, &missing));

  start(profile("Corvid", "CV-20", ScannerKind::kAttribute));
  Pcb status(acbboard::kCmdScannerStatus);
  EXPECT_EQ(run(status), 0u);
  // The loader make and model of the Corvid row above, 7 and 20, now read from the board's answer.
  EXPECT_EQ(status.word(40), 7);
  EXPECT_EQ(status.word(54), 20);
  EXPECT_EQ(status.head().answerBytes, 96);
  Pcb detect(acbboard::kCmdScannerDetect);
  EXPECT_EQ(run(detect), 0u);
  // Blank-padded, as a scanner's inquiry data is.
  EXPECT_EQ(detect.text(40), "CORVID  ");
  // The make fills 8 characters and the product 16, so CV20 is followed by twelve blanks.
  EXPECT_EQ(detect.text(60), "CV20            ");
}

// A database saved by an editor with a UTF-8 byte-order mark keeps its first
// scanner.
TEST(ScannerDatabase, AByteOrderMarkHidesNoScanner) {
  // mkdtemp replaces the X characters in place, so the template has to be a writable array and not
  // a pointer to a literal.
  char folder[] = "/tmp/zv-scanner-db-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/BPDRIVER.DAT";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the lookup reads it. The mark sits directly before [ONE]; a reader that kept it would
  // not see a section header on the first line.
  std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF[ONE]\r\nBASALTMAKE=Corvid\r\nBASALTMODEL=CV-20\r\n"
                                          "TYPE=Corvid\r\nMODEL=CV-20\r\nTYPEID=7\r\nMODELID=20\r\n";
  ScannerProfile p;
  EXPECT_TRUE(acbboard::profile_from_database(file, "Corvid", "CV-20", ScannerKind::kAttribute, &p));
  EXPECT_EQ(p.loader_make, 7);
  EXPECT_EQ(p.loader_model, 20);
  // The file goes first because rmdir removes only an empty folder.
  std::remove(file.c_str());
  rmdir(folder);
}

TEST_F(ScannerTest, ReserveAndRelease) {
  start(profile("Corvid", "CV-20", ScannerKind::kBlock));
  // The second reserve finds the scanner taken and answers 1. Release frees it, so the next
  // reserve answers 0, and a reset frees it just as a release does, so the last one answers 0 too.
  const WORD sequence[] = {acbboard::kCmdScannerReserve, acbboard::kCmdScannerReserve, acbboard::kCmdScannerRelease,
                           acbboard::kCmdScannerReserve, acbboard::kCmdScannerReset, acbboard::kCmdScannerReserve};
  const uint16_t words[] = {0, 1, 0, 0, 0, 0};  // the answer word after a reserve: 0 when it reserved
  for (size_t i = 0; i < std::size(sequence); ++i) {
    SCOPED_TRACE(i);
    // Of the three commands only the reserve carries a parameter.
    Pcb pcb(sequence[i], sequence[i] == acbboard::kCmdScannerReserve ? dwords({15}) : std::vector<uint8_t>{});
    EXPECT_EQ(run(pcb), 0u);
    if (sequence[i] == acbboard::kCmdScannerReserve) {
      EXPECT_EQ(pcb.word(44), words[i]);
    }
  }
  // The sequence ends with a reserve that nothing undid.
  EXPECT_TRUE(scanner_->reserved());
  // Without its scanner the board knows no scanner commands.
  scanner_.reset();
  // The same command and parameter that were served above, so the changed status can only come
  // from the missing scanner.
  Pcb gone(acbboard::kCmdScannerReserve, dwords({15}));
  EXPECT_EQ(run(gone), acbboard::kOsUnknownCommand);
}

// Walks one attribute scanner through its operations in table order. The rows depend on each
// other: the density is set before it is read, and handle 2 has to be opened before it can be
// closed and then refused.
TEST_F(ScannerTest, AttributeClasses) {
  start(profile("Fujitsu", "M3096G", ScannerKind::kAttribute));
  EXPECT_EQ(open_master(), 1u);
  struct Case {
    const char* what;
    uint32_t handle;
    uint16_t op, item;
    uint32_t value;
    DWORD status;
    size_t offset;  // of the answer value read (0: none)
    uint32_t answer;
  };
  const Case cases[] = {
      {"back side present", 1, 3, 17, 0, 0, 64, 1},
      {"open the back side", 0, 8, 0, 0, 0, 56, 2},
      {"resolution", 1, 1, 1, 0, 0, 64, 0x20},
      {"resolution capability", 1, 3, 1, 0, 0, 64, 0x3F},
      {"duplex in the function capability", 1, 3, 11, 0, 0, 64, 0x84C | 0x40},
      {"Fujitsu type word", 1, 1, 14, 0, 0, 64, 0},
      {"image-processing option bit", 1, 3, 16, 0, 0, 64, 0x5},
      {"Fujitsu option present", 1, 3, 130, 0, 0, 64, 1},
      {"set the density", 1, 5, 8, 0x40, 0, 0, 0},
      {"the density as set", 1, 1, 8, 0, 0, 64, 0x40},
      {"minimum", 1, 10, 65, 0, 0, 64, 0},
      {"maximum", 1, 11, 65, 0, 0, 64, 2000},
      {"status", 1, 2, 0, 0, 0, 68, 0},
      {"commit", 1, 6, 0, 0, 0, 0, 0},
      {"no Kodak items here", 1, 3, 170, 0, acbboard::kScannerNoAttribute, 0, 0},
      {"an unknown class", 1, 4, 1, 0, acbboard::kScannerNoAttribute, 0, 0},
      {"a handle never given", 7, 1, 1, 0, acbboard::kScannerNotOpen, 0, 0},
      {"close the back side", 2, 9, 0, 0, 0, 0, 0},
      {"the closed handle", 2, 1, 1, 0, acbboard::kScannerNotOpen, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto [status, pcb] = attr(c.handle, c.op, c.item, c.value);
    EXPECT_EQ(status, c.status);
    // Rows that only set something, or that are refused, have offset 0 and no answer to compare.
    if (c.offset != 0) {
      EXPECT_EQ(pcb.dword(c.offset), c.answer);
    }
  }
  // Only the commit row counts as a commit; setting the density does not.
  EXPECT_EQ(scanner_->commits(), 1);
  const std::vector<AttributeCall> calls = scanner_->attribute_calls();
  // One more than the table because open_master made the first call. Refused calls are recorded as
  // well.
  ASSERT_EQ(calls.size(), std::size(cases) + 1);
  // Index 0 is the open, so index 9 is the table's ninth row, the one that sets the density to
  // 0x40.
  EXPECT_EQ(calls[9], (AttributeCall{1, 5, 8, 0x40}));
}

// A block attribute travels through board memory the host allocates.
TEST_F(ScannerTest, DataBlocksGoThroughBoardMemory) {
  // Sends a 48-byte block to the scanner and fetches it back. The value of the attribute call is a
  // board address, not the data, so the host fills or reads that memory itself.
  start(profile("Kodak", "IL Scanner 900", ScannerKind::kAttribute));
  const uint32_t handle = open_master();
  Pcb alloc(acbboard::kCmdAllocate, dwords({48}));
  ASSERT_EQ(run(alloc), 0u);
  const uint32_t address = alloc.dword(44);
  // The initialiser leaves the rest of the array zero, which lets the comparisons below treat the
  // stored block as a terminated string.
  const char text[48] = "IMAGE ADDRESS 0001";
  board().write_bytes(address, text, sizeof text);
  EXPECT_EQ(attr(handle, 5, 177, address).first, 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(scanner_->item(177).block.data())), text);

  // Changes the scanner's copy while board memory still holds the old text, so reading back XMAGE
  // proves that operation 18 wrote the memory.
  std::vector<uint8_t> kept = scanner_->item(177).block;
  kept[0] = 'X';
  scanner_->set_item(177, {0, 1, 0, 0, kept});
  EXPECT_EQ(attr(handle, 18, 177, address).first, 0u);
  char back[48] = {};
  board().read_bytes(address, back, sizeof back);
  EXPECT_EQ(std::string(back), "XMAGE ADDRESS 0001");
  // Item 1 is refused when asked for as a block.
  EXPECT_EQ(attr(handle, 18, 1, address).first, acbboard::kScannerNoAttribute);
}

TEST_F(ScannerTest, TheBlockOfABlockScanner) {
  struct Case {
    const char* make;
    const char* model;
    uint16_t type, kind, boardFunctions;
  };
  const Case cases[] = {
      {"Corvid", "CV-20", 2, 1, 0x1},
      {"Fujitsu", "M3096G", 0, 1, 0x5},
      {"Ricoh", "IS520", 3, 1, 0x1},
  };
  start(profile("Corvid", "CV-20", ScannerKind::kBlock));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.make);
    // Each make gets its own scanner behind the same running board, so nothing is reset between
    // the rows.
    use(profile(c.make, c.model, ScannerKind::kBlock));
    Pcb block(acbboard::kCmdScannerBlock);
    EXPECT_EQ(run(block), 0u);
    EXPECT_EQ(block.head().answerBytes, 136);
    EXPECT_EQ(block.word(40), c.type);
    EXPECT_EQ(block.word(54), c.kind);
    // Offsets written as 40 + n count from the start of the scanner's block at byte 40; its 136
    // bytes end before byte 176.
    EXPECT_EQ(block.word(40 + 126), c.boardFunctions);
    EXPECT_EQ(block.word(40 + 36), 2550);
    EXPECT_EQ(block.dword(40 + 40), 0x20u);
    EXPECT_EQ(block.dword(68), 0u) << "the status pair";

    Pcb modes(acbboard::kCmdScannerModes, dwords({0x10, 0x2, 0x10001, 0x100001, 0x100010, 0x8, 0x0}));
    EXPECT_EQ(run(modes), 0u);
    // Two 16-bit sizes share one dword, 2550 in the low half and 3300 in the high half:
    // 0x0CE409F6.
    EXPECT_EQ(modes.dword(76), 2550u | (3300u << 16));
    EXPECT_EQ(scanner_->mode_writes().back(),
              (std::vector<uint32_t>{0x10, 0x2, 0x10001, 0x100001, 0x100010, 0x8, 0x0}));
    ASSERT_EQ(run(block), 0u);
    // Reading the block again shows the modes took effect: the first dword written, 0x10, replaces
    // the 0x20 seen before, and the sixth, 0x8, appears 60 bytes in.
    EXPECT_EQ(block.dword(40 + 40), 0x10u);
    EXPECT_EQ(block.dword(40 + 60), 0x8u);
  }
}

TEST_F(ScannerTest, FaultsATestCanSet) {
  start(profile("Corvid", "CV-20", ScannerKind::kAttribute));
  const uint32_t handle = open_master();
  // A fault is switched on and off by a pair of functions. Its expected trace is either a command
  // status or the dword at offset 68, never both in this table.
  struct Case {
    const char* what;
    std::function<void(ScannerStandIn&)> set;
    std::function<void(ScannerStandIn&)> clear;
    DWORD status;
    uint32_t pair;
  };
  // Paper out, jam and a stale scanner let the command succeed and show up at offset 68; a stuck
  // scanner fails the command itself and leaves that dword 0.
  const Case cases[] = {
      {"paper out", [](ScannerStandIn& s) { s.set_paper_out(true); }, [](ScannerStandIn& s) { s.set_paper_out(false); },
       0, acbboard::kScannerPaperOut},
      {"jam", [](ScannerStandIn& s) { s.set_jam(true); }, [](ScannerStandIn& s) { s.set_jam(false); }, 0,
       acbboard::kScannerJam},
      {"stale", [](ScannerStandIn& s) { s.set_needs_reopen(true); },
       [](ScannerStandIn& s) { s.set_needs_reopen(false); }, 0, acbboard::kScannerStale},
      {"stuck", [](ScannerStandIn& s) { s.set_stuck(true); }, [](ScannerStandIn& s) { s.set_stuck(false); },
       acbboard::kScannerBusy, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set(*scanner_);
    // Both ways of talking to the scanner have to report a fault alike, whatever the profile's
    // kind.
    for (WORD code : {acbboard::kCmdScannerAttribute, acbboard::kCmdScannerBlock}) {
      Pcb pcb(code, code == acbboard::kCmdScannerAttribute ? attribute(handle, 2, 0) : std::vector<uint8_t>{});
      EXPECT_EQ(run(pcb), c.status) << code;
      EXPECT_EQ(pcb.dword(68), c.pair) << code;
    }
    c.clear(*scanner_);
  }
  EXPECT_EQ((scanner_->item(8).value), 0x10u);
  // Nothing is set on a stale scanner, and a reset clears it.
  scanner_->set_needs_reopen(true);
  // The status is 0 although the value is not taken, so only the item itself shows that the write
  // was dropped.
  EXPECT_EQ(attr(handle, 5, 8, 0x99).first, 0u);
  EXPECT_EQ(scanner_->item(8).value, 0x10u);
  Pcb reset(acbboard::kCmdScannerReset);
  EXPECT_EQ(run(reset), 0u);
  // The reset has cleared the stale state but also dropped the old handle, so the write needs a
  // fresh open before 0x99 is stored.
  EXPECT_EQ(attr(handle, 5, 8, 0x99).first, acbboard::kScannerNotOpen) << "a reset closes the handles";
  EXPECT_EQ(attr(open_master(), 5, 8, 0x99).first, 0u);
  EXPECT_EQ(scanner_->item(8).value, 0x99u);

  // A busy scanner answers busy, the pause in between is served, then it works.
  scanner_->set_busy(2);
  for (DWORD expected : {acbboard::kScannerBusy, acbboard::kScannerBusy, DWORD{0}}) {
    Pcb status(acbboard::kCmdScannerStatus);
    EXPECT_EQ(run(status), expected);
    Pcb pause(103, dwords({1}));
    EXPECT_EQ(run(pause), 0u);
  }
}

}  // namespace
}  // namespace acbtest
