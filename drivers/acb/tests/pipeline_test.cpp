// The board's tasks reached as the scanning API reaches them: command
// blocks through CreateFileA and DeviceIoControl, the driver, the board OS
// stand-in with its tasks, the scanner and the paper in its feeder.
// Parameter blocks are written into board memory in the board's byte
// order, as the host writes them, and page records read back from it.

#include <time.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "acbboard/board_os.h"
#include "acbboard/page_coding.h"
#include "acbboard/page_stack.h"
#include "acbboard/scanner.h"
#include "acbboard/tasks.h"
#include "driver_fixture.h"
#include "pcb_block.h"
#include "win/testing.h"

namespace acbtest {
namespace {

using acbboard::PageImage;
using acbboard::PageRecord;
using acbboard::TaskMessage;
namespace board = acbboard;

// A side the compression task coded G4, in the board's bit order, decoded.
std::optional<PageImage> decode_board_g4(std::vector<uint8_t> data, uint32_t width, uint32_t height) {
  // The bytes come by value, so turning their bit order here leaves the caller's copy in the
  // board's order. Skipping the reversal would hand the decoder each code word's bits in the wrong
  // sequence within its byte.
  board::reverse_bit_order(&data);
  return board::decode_g4(data, width, height);
}

// A parameter block as the host writes it: big-endian fields at offsets.
struct Block {
  std::vector<uint8_t> bytes;
  // The size is in bytes, and the setters do not check against it: w(at) needs at + 2 and d(at)
  // needs at + 4 to fit. The zero fill matters, because any field a test does not set reaches the
  // board as zero.
  explicit Block(size_t size) : bytes(size, 0) {}
  // The high byte goes first whatever the order of the machine running the test. Each setter
  // returns the block, so a whole layout can be written as one expression.
  Block& w(size_t at, uint16_t v) {
    bytes[at] = uint8_t(v >> 8);
    bytes[at + 1] = uint8_t(v);
    return *this;
  }
  // Two words, the upper first: d(44, 0x4000) leaves bytes 44 to 47 as 00 00 40 00.
  Block& d(size_t at, uint32_t v) { return w(at, uint16_t(v >> 16)).w(at + 2, uint16_t(v)); }
  // Handles lie from offset 0 and their block addresses from offset 20, so slot 1 uses offsets 4
  // and 24. Only slots 0 to 4 fit: a handle in slot 5 would land on the address of slot 0.
  Block& link(size_t slot, uint32_t handle, uint32_t address) { return d(4 * slot, handle).d(20 + 4 * slot, address); }
  // Offsets 42 and 43, between the two fields, are left as they are.
  Block& mode(uint16_t hand_over, uint32_t piece) { return w(40, hand_over).d(44, piece); }
};

constexpr uint32_t kStatusMessage = board::kMsgStatus;

// Fixture that puts a board, its OS, a scanner and the tasks behind an opened driver handle. A
// test calls start first, since the helpers send their commands through h_, and then plays the
// host with board memory and messages.
class PipelineTest : public DriverTest {
 public:
  // The tasks were built on the board, so they go before the base class takes its own part down.
  void TearDown() override {
    tasks_.reset();
    DriverTest::TearDown();
  }
  // The order follows the dependencies: the scanner attaches to the board and its OS, and the
  // tasks take both as well as the scanner and the paper stack. The device is opened, reset and
  // initialised only when all of them stand.
  void start(const board::ScanShape& shape) {
    one_board();
    os_ = std::make_shared<board::StandInOs>(board().settings());
    board().set_os(os_);
    board::ScannerProfile profile;
    ASSERT_TRUE(board::profile_from_database(ACB_SCANNER_DB, "Corvid", "CV-20", board::ScannerKind::kAttribute, &profile));
    scanner_ = std::make_unique<board::ScannerStandIn>(profile);
    scanner_->attach(board(), *os_);
    tasks_ = std::make_unique<board::BoardTasks>(board(), *os_, scanner_.get(), stack_);
    tasks_->set_shape(shape);
    h_ = open("acb1");
    ASSERT_NE(h_, INVALID_HANDLE_VALUE);
    // Both control calls write to this one variable, and it is compared with zero only after the
    // second; the reset is judged by the result of control alone.
    DWORD status = kUntouched;
    ASSERT_TRUE(control(h_, IOCTL_ACB_RESET_ACBOS, status));
    ASSERT_TRUE(control(h_, IOCTL_ACB_INIT_ACBOS, status));
    ASSERT_EQ(status, 0u);
  }

  // Two results are kept apart: the driver's success is expected here, the board's status goes
  // back to the caller. The block points at pcb.bytes itself, so the board's answers are read from
  // the same Pcb once this returns.
  DWORD run(Pcb& pcb) {
    DWORD status = kUntouched;
    AcbPcbBlock block{&status, pcb.bytes, 20};
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so compiles
    // only in a void function. The same holds for the other helpers that return something.
    EXPECT_TRUE(control(h_, IOCTL_ACB_EXECUTE_PCB, block));
    return status;
  }
  uint32_t open_task(uint32_t object) {
    Pcb pcb(board::kCmdTaskOpen, dwords({object}));
    EXPECT_EQ(run(pcb), 0u);
    // The handle is part of the answer, at offset 48, so it can be read only after run. A refused
    // command marks the test failed, but the value there is still returned.
    return pcb.dword(48);
  }
  uint32_t alloc(uint32_t bytes) {
    Pcb pcb(board::kCmdAllocate, dwords({bytes}));
    EXPECT_EQ(run(pcb), 0u);
    return pcb.dword(44);
  }
  // The status is returned unchecked, so each caller states what it expects of the release.
  DWORD release(uint32_t address) {
    Pcb pcb(board::kCmdRelease, dwords({address}));
    return run(pcb);
  }
  void write(uint32_t address, const std::vector<uint8_t>& bytes) {
    DWORD status = kUntouched;
    // The transfer block serves reading and writing alike and so takes a plain pointer; the cast
    // only removes const for the writing direction.
    AcbTransferBlock block{&status, address, const_cast<uint8_t*>(bytes.data()), static_cast<DWORD>(bytes.size()), 0};
    ASSERT_TRUE(control(h_, IOCTL_ACB_WRITE_N, block));
    ASSERT_EQ(status, 0u);
  }
  std::vector<uint8_t> read(uint32_t address, uint32_t count) {
    // The buffer has its full size before the call because the driver fills it in place. After a
    // failed read the caller still gets count bytes, so parsing a record from them stays within
    // bounds.
    std::vector<uint8_t> out(count);
    DWORD status = kUntouched;
    AcbTransferBlock block{&status, address, out.data(), count, 0};
    EXPECT_TRUE(control(h_, IOCTL_ACB_READ_N, block));
    EXPECT_EQ(status, 0u);
    return out;
  }
  // A block in board memory with these bytes.
  uint32_t place(const Block& block) {
    // Nothing releases this allocation, so it shows up in os_->allocations(). Tests that compare
    // allocations take their first snapshot with this in mind, before or after placing their
    // blocks.
    uint32_t at = alloc(static_cast<uint32_t>(block.bytes.size()));
    write(at, block.bytes);
    return at;
  }
  // The parameters are the receiver's handle followed by the message bytes. The status tells only
  // whether the message was accepted; what became of the work arrives later as messages in the
  // output task's mailbox.
  DWORD send(uint32_t handle, const TaskMessage& m) {
    std::vector<uint8_t> p = dwords({handle});
    std::vector<uint8_t> bytes = board::message_bytes(m);
    p.insert(p.end(), bytes.begin(), bytes.end());
    Pcb pcb(board::kCmdSendMessage, p);
    return run(pcb);
  }
  std::optional<TaskMessage> get(uint32_t handle) {
    Pcb pcb(board::kCmdGetMessage, dwords({handle}));
    EXPECT_EQ(run(pcb), 0u);
    // A zero word at offset 44 means the mailbox was empty, which is an ordinary answer with
    // status 0. Otherwise the message starts at offset 48 and has been taken out of the mailbox.
    if (pcb.word(44) == 0) return std::nullopt;
    return board::message_from(pcb.bytes + 48);
  }
  std::optional<TaskMessage> wait(uint32_t handle) {
    Pcb pcb(board::kCmdWaitMessage, dwords({handle, 8, 0}));
    EXPECT_EQ(run(pcb), 0u);
    // The flag has the opposite sense to the one in get: here zero means that a message came. The
    // message also lies elsewhere, at offset 52.
    if (pcb.word(68) != 0) return std::nullopt;
    return board::message_from(pcb.bytes + 52);
  }

  // The host's side of a page: every record of the output task's mailbox
  // until its last piece, with the data joined, the counts lowered and the
  // memory released as the host does.
  struct Side {
    // A copy of pieces.front(), set only when the last piece has come. Tests check the fields that
    // describe the whole page on it.
    PageRecord first;
    std::vector<PageRecord> pieces;
    std::vector<uint8_t> data;
  };
  // Reads until the mailbox is empty, not just what waited at the start. Releasing a side can let
  // the board scan another, so one call may return more sides than were waiting: with a pre-scan
  // count of 0, one waits and four come back.
  std::vector<Side> take_sides(uint32_t output, std::vector<uint32_t>* statuses = nullptr) {
    std::vector<Side> sides;
    Side side;
    while (std::optional<TaskMessage> m = get(output)) {
      // Anything but a start message is a status, with its code in second. Without a statuses
      // vector it is dropped, so a test that cares about errors must pass one.
      if (m->word != board::kMsgStart) {
        if (statuses) statuses->push_back(m->second);
        continue;
      }
      PageRecord r = board::page_record_from(read(m->second, board::kPageRecordBytes).data());
      // A record with a count of zero has no data to fetch, so no read is sent for it.
      std::vector<uint8_t> data = r.count ? read(r.data, r.count) : std::vector<uint8_t>{};
      side.data.insert(side.data.end(), data.begin(), data.end());
      // The record is kept before its count is lowered, so tests see the reference count as the
      // board wrote it.
      side.pieces.push_back(r);
      // Each reader takes one reference away. With 2 the record goes back holding 1 and its memory
      // stays for the other reader; with 1 it reaches 0, and this last reader releases the record
      // and its data. The data has been copied out by then.
      if (--r.references > 0) {
        write(m->second, board::page_record_bytes(r));
      } else {
        EXPECT_EQ(release(m->second), 0u);
        if (r.data) {
          EXPECT_EQ(release(r.data), 0u);
        }
      }
      // The last piece closes the side. A side that fits in one piece has this kind too, so the
      // test works without a first piece.
      if (r.kind == board::kPieceLast) {
        side.first = side.pieces.front();
        sides.push_back(std::move(side));
        // A moved-from Side has no promised contents, so it is set to an empty one before the next
        // page's pieces are added.
        side = {};
      }
    }
    // Pieces left over here belong to a page that never ended. A test that expects such a page has
    // to take its messages with get instead.
    EXPECT_TRUE(side.pieces.empty()) << "a page without its last piece";
    return sides;
  }

  // The tasks opened as the host opens them, each with its block.
  struct Task {
    uint32_t handle = 0;
    uint32_t block = 0;
  };
  // One handle for each object number, so a task is opened once per test however often its handle
  // is asked for.
  std::map<uint32_t, Task> tasks_open_;
  uint32_t handle(uint32_t object) {
    // The first call for an object sends a command to the board, so start must have run before it.
    if (!tasks_open_.contains(object)) tasks_open_[object].handle = open_task(object);
    return tasks_open_[object].handle;
  }

  // Tests rely on equal arguments giving equal pages: they feed the page from one call and compare
  // what arrives with the page from another.
  PageImage page(uint32_t n, const board::ScanShape& s) {
    return board::generated_page(n, s.width, s.height, s.bits, s.samples);
  }

  // Members are destroyed in reverse order, so tasks_, declared after the OS, the scanner and the
  // stack it was built from, goes before them. Keep that order when adding members.
  std::shared_ptr<board::StandInOs> os_;
  std::unique_ptr<board::ScannerStandIn> scanner_;
  board::PageStack stack_;
  std::unique_ptr<board::BoardTasks> tasks_;
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

// One bit per pixel, 850 by 1100 at 100 dpi. Lines are padded from 850 to 864 pixels, 108 bytes,
// so a raw side takes 1100 * 108 = 118800 bytes; the piece counts in the tests follow from this.
const board::ScanShape kSmallBitonal{100, 1, 1, 850, 1100};

TEST_F(PipelineTest, TasksAnswerTheirVersionQueries) {
  start(kSmallBitonal);
  // Version 0 makes the barcode task stay silent, which gives the table below its one case without
  // a reply.
  tasks_->set_version(board::kTaskBarcode, 0);
  const uint32_t mailbox = handle(board::kTaskHostMailbox);
  struct Case {
    uint32_t object;
    std::optional<uint16_t> version;  // nothing: the task does not answer
  };
  // All the versions differ, so a reply from the wrong task would not pass for the right one.
  const Case cases[] = {{board::kTaskScan, 0x101},     {board::kTaskRotate, 0x102}, {board::kTaskCompress, 0x103},
                        {board::kTaskScale, 0x104},    {board::kTaskDecompress, 0x105},
                        {board::kTaskBarcode, std::nullopt}, {board::kTaskDeskew, 0x107}, {board::kTaskPatch, 0x108}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    // The fourth field carries the handle of the mailbox the answer should go to; the query itself
    // is sent to the task's own handle.
    const TaskMessage query{board::kMsgVersion, board::kMsgVersionSub, 0, mailbox, 0};
    ASSERT_EQ(send(handle(c.object), query), 0u);
    std::optional<TaskMessage> reply = wait(mailbox);
    if (c.version) {
      ASSERT_TRUE(reply);
      EXPECT_EQ(reply->third & 0xFFFF, *c.version);
      // A task that answers has also taken the query out of its own mailbox.
      EXPECT_FALSE(get(handle(c.object)));
    } else {
      EXPECT_FALSE(reply);
      // The unanswered query waits in the task's own mailbox.
      EXPECT_EQ(get(handle(c.object)), query);
    }
  }
  // The command goes through run directly, because open_task would count the refusal as a failure.
  Pcb unknown(board::kCmdTaskOpen, dwords({9}));
  EXPECT_EQ(run(unknown), board::kOsBadParameter);
  Pcb stranger(board::kCmdGetMessage, dwords({0x1234}));
  EXPECT_EQ(run(stranger), board::kOsBadParameter);
  // Without its tasks the board knows no task commands.
  tasks_.reset();
  Pcb gone(board::kCmdTaskOpen, dwords({board::kTaskScan}));
  EXPECT_EQ(run(gone), board::kOsUnknownCommand);
}

// The bitonal chain the host builds by default: scan, patch code,
// compression into G4 in pieces of 16384 bytes, page output.
class BitonalChain {
 public:
  // The blocks are placed from the end of the chain back to its start, because each link needs the
  // address of the block after it. Changing the order would write addresses that are still zero.
  BitonalChain(PipelineTest& t, uint16_t pages, bool duplex, uint16_t code = board::kFormatG4)
      : t_(t) {
    const uint32_t out = t.handle(board::kTaskOutput);
    compress_ = t.place(Block(72).link(0, out, 0).mode(board::kPieces, 0x4000).w(48, code).w(52, 20));
    // A raw side of 118800 bytes is larger than this piece size of 100000, so one side does not
    // fit in a single piece here.
    patch_ = t.place(Block(68).link(0, t.handle(board::kTaskCompress), compress_).mode(board::kPieces, 100000));
    // The count at offset 54 is of sides, not sheets: the duplex test feeds two sheets, asks for 4
    // and has its fifth request refused. A count of 0xFFFF is used where the feeder or the host is
    // to end the job.
    scan_ = t.place(Block(100)
                        .link(0, t.handle(board::kTaskPatch), patch_)
                        .mode(board::kWholePages, 0)
                        .d(48, t.handle(board::kTaskScannerControl))
                        .w(54, pages)
                        .w(58, 150)
                        .w(64, duplex ? 1 : 0)
                        .d(84, 1));
  }
  uint32_t scan_block() const { return scan_; }

 private:
  PipelineTest& t_;
  uint32_t compress_ = 0, patch_ = 0, scan_ = 0;
};

TEST_F(PipelineTest, DuplexBitonalPagesArriveAsG4Pieces) {
  start(kSmallBitonal);
  for (uint32_t n = 0; n < 2; ++n) {
    // Sheet n carries pages 2n and 2n + 1, so the sides arrive as pages 0, 1, 2, 3 and side i can
    // be compared with page(i).
    PageImage front = page(2 * n, kSmallBitonal), back = page(2 * n + 1, kSmallBitonal);
    // Only the fronts carry a patch code, so the low six flag bits are expected to be 2 on even
    // sides and 0 on odd ones.
    front.patch = 2;
    stack_.add({front, back});
  }
  // Taken before the chain is built, so its three parameter blocks count as new in the comparison
  // at the end.
  const auto before = os_->allocations();
  BitonalChain chain(*this, 4, true);
  const uint32_t scanner = handle(board::kTaskScannerControl);
  // This starts the job but brings no page by itself; each request sent to the scanner control
  // task below asks for one side.
  ASSERT_EQ(send(handle(board::kTaskScan), {board::kMsgStart, 0, chain.scan_block(), 0, 0}), 0u);
  // The endorser record of the first page comes back through the page queue.
  Block endorser(88);
  // The text is copied without a terminator; the zeros the block was filled with end it.
  std::memcpy(endorser.bytes.data() + 8, "BATCH 7", 7);
  const uint32_t endorser_at = place(endorser);
  for (int request = 0; request < 4; ++request) {
    ASSERT_EQ(send(scanner, {board::kMsgStart, 0, 0, request == 0 ? endorser_at : 0, 0}), 0u);
  }
  // Exactly one record returns, though four requests were made: those with a zero address have
  // nothing to hand back.
  EXPECT_EQ(get(scanner), (TaskMessage{board::kMsgStart, 0, 0, endorser_at, 0}));
  EXPECT_FALSE(get(scanner));

  std::vector<Side> sides = take_sides(handle(board::kTaskOutput));
  ASSERT_EQ(sides.size(), 4u);
  for (size_t i = 0; i < sides.size(); ++i) {
    SCOPED_TRACE(i);
    const PageRecord& r = sides[i].first;
    EXPECT_EQ(r.side, i % 2);
    // Both sides of a sheet share a document number, counted from 1: sides 0 and 1 give 1, sides 2
    // and 3 give 2.
    EXPECT_EQ(r.document, i / 2 + 1);
    EXPECT_EQ(r.format, board::kFormatG4);
    EXPECT_EQ(r.width, 850);
    EXPECT_EQ(r.height, 1100);
    EXPECT_EQ(r.line_pixels, 864);
    EXPECT_EQ(r.x_dpi, 100);
    EXPECT_EQ(r.bits, 1);
    EXPECT_EQ(r.samples, 1);
    EXPECT_EQ(r.references, 1);
    EXPECT_EQ(r.flags & 0x3F, i % 2 == 0 ? 2u : 0u);
    EXPECT_EQ(r.endorser, i == 0 ? "BATCH 7" : "");
    for (size_t k = 0; k < sides[i].pieces.size(); ++k) {
      const PageRecord& piece = sides[i].pieces[k];
      EXPECT_LE(piece.count, 0x4000u);
      // The last piece is tested for first, so a side of a single piece is expected as last and
      // not as first.
      const uint16_t kind = k + 1 == sides[i].pieces.size() ? board::kPieceLast : k == 0 ? board::kPieceFirst
                                                                                        : board::kPieceMore;
      EXPECT_EQ(piece.kind, kind);
    }
    std::optional<PageImage> decoded = decode_board_g4(sides[i].data, 850, 1100);
    ASSERT_TRUE(decoded);
    // G4 loses nothing, so the decoded page must match the fed one byte for byte.
    EXPECT_EQ(decoded->data, page(i, kSmallBitonal).data);
  }
  EXPECT_EQ(tasks_->sides_delivered(), 4u);
  // The job is over: a further request is refused and nothing is left behind.
  ASSERT_EQ(send(scanner, {board::kMsgStart, 0, 0, 0, 0}), 0u);
  std::vector<uint32_t> statuses;
  EXPECT_TRUE(take_sides(handle(board::kTaskOutput), &statuses).empty());
  EXPECT_EQ(statuses, std::vector<uint32_t>{board::kStatusBadSequence});
  // The board gave the record back without freeing it, so the host still owns it and its release
  // must succeed.
  EXPECT_EQ(release(endorser_at), 0u);
  auto after = os_->allocations();
  EXPECT_EQ(after.size(), before.size() + 3) << "only the three parameter blocks stay";
}

// Processor time of the calling thread alone, so waiting and the work of other threads do not
// enter the measurement. If the clock cannot be read, the zeroed timespec gives 0.
uint64_t thread_cpu_ns() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  // The cast comes before the multiplication so that it runs in 64 bits: 5 seconds are 5000000000
  // nanoseconds, more than 32 bits hold.
  return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

// The board's work runs on this thread (inside the doorbells the host
// rings): metered, it is counted once, its coding apart within it; not
// metered, nothing is counted.
TEST_F(PipelineTest, TheBoardsWorkIsMeteredWithItsCodingApart) {
  start(kSmallBitonal);
  // Four sheets for one job, split between the two rounds below: two sides metered, then two not.
  for (uint32_t n = 0; n < 4; ++n) stack_.add({page(n, kSmallBitonal), std::nullopt});
  BitonalChain chain(*this, 4, false);
  const uint32_t scanner = handle(board::kTaskScannerControl);
  ASSERT_EQ(send(handle(board::kTaskScan), {board::kMsgStart, 0, chain.scan_block(), 0, 0}), 0u);
  for (bool metered : {true, false}) {
    SCOPED_TRACE(metered);
    // The second call must also clear the counts of the metered round, since the checks after it
    // expect plain zeros.
    os_->meter_work(metered);
    const uint64_t cpu0 = thread_cpu_ns();
    for (int request = 0; request < 2; ++request) ASSERT_EQ(send(scanner, {board::kMsgStart, 0, 0, 0, 0}), 0u);
    ASSERT_EQ(take_sides(handle(board::kTaskOutput)).size(), 2u);
    const uint64_t cpu = thread_cpu_ns() - cpu0;
    if (metered) {
      EXPECT_GT(os_->coding_nanoseconds(), 0u);
      EXPECT_LT(os_->coding_nanoseconds(), os_->work_nanoseconds());
      // The span from cpu0 encloses the sends and the reading of the results, so it bounds the
      // board's real work from above. A larger metered figure can only come from time added twice.
      EXPECT_LE(os_->work_nanoseconds(), cpu) << "a scope inside another counted twice";
    } else {
      EXPECT_EQ(os_->work_nanoseconds(), 0u);
      EXPECT_EQ(os_->coding_nanoseconds(), 0u);
    }
  }
}

TEST_F(PipelineTest, GrayPagesInWholeLinePieces) {
  const board::ScanShape gray{300, 8, 1, 2550, 100};
  start(gray);
  stack_.add({page(0, gray), std::nullopt});
  const uint32_t scan = place(Block(100)
                                  .link(0, handle(board::kTaskOutput), 0)
                                  .mode(board::kPieces, 60000)
                                  .w(54, 0xFFFF));
  ASSERT_EQ(send(handle(board::kTaskScan), {board::kMsgStart, 0, scan, 0, 0}), 0u);
  ASSERT_EQ(send(handle(board::kTaskScannerControl), {board::kMsgStart, 0, 0, 0, 0}), 0u);
  std::vector<Side> sides = take_sides(handle(board::kTaskOutput));
  ASSERT_EQ(sides.size(), 1u);
  std::vector<uint32_t> counts;
  for (const PageRecord& r : sides[0].pieces) counts.push_back(r.count);
  // Pieces hold whole lines: 60000 / 2550 gives 23 lines, 58650 bytes. Four such pieces cover 92
  // of the 100 lines and the fifth carries the other 8.
  EXPECT_EQ(counts, (std::vector<uint32_t>{23 * 2550, 23 * 2550, 23 * 2550, 23 * 2550, 8 * 2550}));
  EXPECT_EQ(sides[0].first.format, board::kFormatRaw);
  EXPECT_EQ(sides[0].first.bits, 8);
  // Gray lines are not padded here, unlike the bitonal ones that grow from 850 to 864 pixels.
  EXPECT_EQ(sides[0].first.line_pixels, 2550);
  EXPECT_EQ(sides[0].data, page(0, gray).data);
}

// The host keeps colour lines in blue, green, red order; the board hands
// them so.
TEST_F(PipelineTest, ColourLinesLeaveInBlueGreenRedOrder) {
  const board::ScanShape colour{300, 8, 3, 40, 6};
  start(colour);
  PageImage sent = board::blank_page(colour.width, colour.height, 8, 3);
  // Neighbouring bytes differ, also where the count wraps from 250 to 0, so the three samples of
  // every pixel are distinct and a missing swap would show.
  for (size_t i = 0; i < sent.data.size(); ++i) sent.data[i] = static_cast<uint8_t>(i % 251);
  stack_.add({sent, std::nullopt});
  const uint32_t scan = place(Block(100).link(0, handle(board::kTaskOutput), 0).w(54, 0xFFFF));
  ASSERT_EQ(send(handle(board::kTaskScan), {board::kMsgStart, 0, scan, 0, 0}), 0u);
  ASSERT_EQ(send(handle(board::kTaskScannerControl), {board::kMsgStart, 0, 0, 0, 0}), 0u);
  std::vector<Side> sides = take_sides(handle(board::kTaskOutput));
  ASSERT_EQ(sides.size(), 1u);
  EXPECT_EQ(sides[0].first.samples, 3);
  std::vector<uint8_t> expected = sent.data;
  // The first and third samples change places and the middle one stays: 0, 1, 2 becomes 2, 1, 0.
  for (size_t i = 0; i + 2 < expected.size(); i += 3) std::swap(expected[i], expected[i + 2]);
  EXPECT_EQ(sides[0].data, expected);
}

TEST_F(PipelineTest, GrayPagesCodedAsJpeg) {
  const board::ScanShape gray{150, 8, 1, 600, 400};
  start(gray);
  stack_.add({page(0, gray), std::nullopt});
  const uint32_t compress = place(Block(72)
                                      .link(0, handle(board::kTaskOutput), 0)
                                      .mode(board::kPieces, 0x4000)
                                      .w(48, board::kFormatJpeg));
  const uint32_t scan = place(Block(100).link(0, handle(board::kTaskCompress), compress).w(54, 1));
  ASSERT_EQ(send(handle(board::kTaskScan), {board::kMsgStart, 0, scan, 0, 0}), 0u);
  ASSERT_EQ(send(handle(board::kTaskScannerControl), {board::kMsgStart, 0, 0, 0, 0}), 0u);
  std::vector<Side> sides = take_sides(handle(board::kTaskOutput));
  ASSERT_EQ(sides.size(), 1u);
  EXPECT_EQ(sides[0].first.format, board::kFormatJpeg);
  EXPECT_EQ(sides[0].first.bits, 8);
  const std::vector<uint8_t>& data = sides[0].data;
  // This must hold before the checks below, which index from both ends. JPEG does not keep pixels
  // exactly, so they look at the markers that open and close a JPEG stream, FF D8 and FF D9, and
  // not at the page.
  ASSERT_GT(data.size(), 4u);
  EXPECT_EQ(data[0], 0xFF);
  EXPECT_EQ(data[1], 0xD8);
  EXPECT_EQ(data[data.size() - 2], 0xFF);
  EXPECT_EQ(data[data.size() - 1], 0xD9);
  for (const PageRecord& r : sides[0].pieces) EXPECT_LE(r.count, 0x4000u);
}

TEST_F(PipelineTest, TheFeederEndsJamsAndStops) {
  start(kSmallBitonal);
  for (uint32_t n = 0; n < 4; ++n) stack_.add({page(n, kSmallBitonal), std::nullopt});
  // Sheets are counted from 0 here, so the second of the four jams. It is used up by the jam: the
  // next request brings sheet 2.
  stack_.jam_at_sheet(1);
  BitonalChain chain(*this, 0xFFFF, false);
  const uint32_t scanner = handle(board::kTaskScannerControl);
  ASSERT_EQ(send(handle(board::kTaskScan), {board::kMsgStart, 0, chain.scan_block(), 0, 0}), 0u);
  // Sheet 0, the jam of sheet 1, sheet 2, a stop asked of the scanner,
  // sheet 3, and the empty feeder.
  std::vector<uint32_t> statuses;
  std::vector<size_t> pages;
  // Each request is followed at once by emptying the output mailbox, so pages holds the sides each
  // request brought, and statuses the codes in the order they came.
  auto request = [&] {
    ASSERT_EQ(send(scanner, {board::kMsgStart, 0, 0, 0, 0}), 0u);
    pages.push_back(take_sides(handle(board::kTaskOutput), &statuses).size());
  };
  request();
  request();
  request();
  Pcb open_scanner(board::kCmdScannerAttribute, dwords({0, 7, 0, 0}));
  ASSERT_EQ(run(open_scanner), 0u);
  // The handle comes from the answer to the previous command, at offset 56. The second value packs
  // two words, 100 above 5, which is 0x00640005.
  Pcb stop(board::kCmdScannerAttribute, dwords({open_scanner.dword(56), 5 | (100u << 16), 4, 0}));
  EXPECT_EQ(run(stop), 0u);
  // This request meets the stop and brings only a status. No sheet is lost by it, as the request
  // after it still delivers sheet 3.
  request();
  request();
  request();
  EXPECT_EQ(pages, (std::vector<size_t>{1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(statuses, (std::vector<uint32_t>{board::kScannerJam, board::kStatusStopped, board::kScannerPaperOut}));
  EXPECT_EQ(tasks_->sides_delivered(), 3u);
}

// A jam part way through a page: the pieces read before it come, never its
// last, then the jam; the pages before and after are whole.
TEST_F(PipelineTest, AJamMidPageKeepsThePagesBeforeIt) {
  start(kSmallBitonal);
  for (uint32_t n = 0; n < 3; ++n) stack_.add({page(n, kSmallBitonal), std::nullopt});
  stack_.jam_at_sheet(1, true);
  const uint32_t output = handle(board::kTaskOutput);
  // 30000 / 108 allows 277 whole lines a piece, so 1100 lines make three pieces of 277 and one of
  // 269. The page that jams gets as far as two of these four.
  const uint32_t scan = place(Block(100).link(0, output, 0).mode(board::kPieces, 30000).w(54, 0xFFFF));
  ASSERT_EQ(send(handle(board::kTaskScan), {board::kMsgStart, 0, scan, 0, 0}), 0u);
  const uint32_t scanner = handle(board::kTaskScannerControl);
  ASSERT_EQ(send(scanner, {board::kMsgStart, 0, 0, 0, 0}), 0u);
  ASSERT_EQ(take_sides(output).size(), 1u);
  // Taken once the first side has been read and released, so only what the jammed page leaves
  // behind can make a difference later.
  const auto before = os_->allocations();

  ASSERT_EQ(send(scanner, {board::kMsgStart, 0, 0, 0, 0}), 0u);
  // Looks at the mailbox without taking anything, so the same three messages are still there for
  // get below.
  std::vector<TaskMessage> messages = tasks_->mailbox(board::kTaskOutput);
  ASSERT_EQ(messages.size(), 3u) << "two of the page's four pieces, then the jam";
  EXPECT_EQ(messages[2], (TaskMessage{board::kMsgStatus, 0, 0, board::kScannerJam, 0}));
  for (int i = 0; i < 2; ++i) {
    std::optional<TaskMessage> m = get(output);
    PageRecord r = board::page_record_from(read(m->second, board::kPageRecordBytes).data());
    EXPECT_EQ(r.kind, i == 0 ? board::kPieceFirst : board::kPieceMore);
    EXPECT_EQ(r.count, 277u * 108u);  // whole lines of 108 bytes in 30000
    // The host releases the pieces of a broken page as it does those of a whole one, each with its
    // record and its own data. The comparison after the loop then shows that the board kept
    // nothing else of the page.
    EXPECT_EQ(release(m->second), 0u);
    EXPECT_EQ(release(r.data), 0u);
  }
  EXPECT_EQ(get(output)->second, board::kScannerJam);
  EXPECT_EQ(os_->allocations(), before);

  ASSERT_EQ(send(scanner, {board::kMsgStart, 0, 0, 0, 0}), 0u);
  std::vector<Side> sides = take_sides(output);
  ASSERT_EQ(sides.size(), 1u);
  EXPECT_EQ(sides[0].data, page(2, kSmallBitonal).data);
  // The jammed page does not count as delivered, though two of its pieces were: only sheets 0 and
  // 2 do.
  EXPECT_EQ(tasks_->sides_delivered(), 2u);
}

TEST_F(PipelineTest, RecognitionResultsAndSharedRecords) {
  start(kSmallBitonal);
  PageImage p = page(0, kSmallBitonal);
  p.barcodes = {{0x001, 1, 100, 200, "ABC-123"}, {0x008, 2, 300, 400, "0042"}};
  p.skew = 410;
  stack_.add({p, std::nullopt});
  // scan -> barcode -> deskew -> both page outputs (one record, read twice).
  const uint32_t deskew = place(Block(68)
                                    .link(0, handle(board::kTaskOutput), 0)
                                    .link(1, handle(board::kTaskOutputSecond), 0)
                                    .w(56, 2)
                                    .w(62, 32766)
                                    .w(64, 32766));
  const uint32_t barcode = place(Block(88).link(0, handle(board::kTaskDeskew), deskew));
  const uint32_t scan = place(Block(100).link(0, handle(board::kTaskBarcode), barcode).w(54, 1));
  ASSERT_EQ(send(handle(board::kTaskScan), {board::kMsgStart, 0, scan, 0, 0}), 0u);
  ASSERT_EQ(send(handle(board::kTaskScannerControl), {board::kMsgStart, 0, 0, 0, 0}), 0u);
  // The second reader takes its message but leaves the count alone. take_sides on the first output
  // then lowers it from 2 to 1, so the record can still be read at this address afterwards.
  std::optional<TaskMessage> second = get(handle(board::kTaskOutputSecond));
  ASSERT_TRUE(second);
  ASSERT_EQ(tasks_->mailbox(board::kTaskOutput).size(), 1u);
  EXPECT_EQ(tasks_->mailbox(board::kTaskOutput)[0].second, second->second);
  std::vector<Side> sides = take_sides(handle(board::kTaskOutput));
  ASSERT_EQ(sides.size(), 1u);
  ASSERT_EQ(sides[0].pieces.size(), 1u);
  const PageRecord& r = sides[0].first;
  EXPECT_EQ(r.references, 2);
  EXPECT_EQ(r.skew, 410);
  EXPECT_EQ(r.flags & (1u << 12), 1u << 12);
  ASSERT_EQ(r.results, 2);
  // The record stays on the board for the second reader, with one reference left.
  PageRecord left = board::page_record_from(read(second->second, board::kPageRecordBytes).data());
  EXPECT_EQ(left.references, 1);
  struct Found {
    uint16_t type, angle, x, y;
    std::string text;
  };
  std::vector<Found> found;
  // The results form a linked list in board memory: the record gives the address of the first,
  // each result holds that of the next, and zero ends the walk.
  for (uint32_t at = r.result_list; at != 0;) {
    std::vector<uint8_t> b = read(at, board::kResultRecordBytes);
    // Joins two bytes, high one first, in the order Block::w writes them.
    auto w = [&](size_t o) { return uint16_t(b[o] << 8 | b[o + 1]); };
    // The text starts at offset 40 and is read as a C string, so it depends on a zero byte
    // following it within the record.
    found.push_back({w(14), w(10), w(28), w(30), reinterpret_cast<const char*>(b.data() + 40)});
    // The next address lies at offsets 4 to 7 and is put together from two words: 0x0001 and
    // 0x2340 give 0x00012340.
    at = uint32_t(w(4)) << 16 | w(6);
  }
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].text, "ABC-123");
  EXPECT_EQ(found[0].type, 1);
  EXPECT_EQ(found[1].text, "0042");
  EXPECT_EQ(found[1].x, 300);
  EXPECT_EQ(found[1].y, 400);
}

TEST_F(PipelineTest, RotationTurnsThePage) {
  const board::ScanShape shape{100, 1, 1, 64, 40};
  start(shape);
  // The page is wider than it is high, so the swapped width and height checked below prove a
  // quarter turn rather than a half turn or none.
  PageImage p = board::blank_page(64, 40, 1, 1);
  p.data[0] = 0x80;  // the top left pixel
  stack_.add({p, std::nullopt});
  const uint32_t rotate = place(Block(56).link(0, handle(board::kTaskOutput), 0).w(48, 0).w(50, 0));
  const uint32_t scan = place(Block(100).link(0, handle(board::kTaskRotate), rotate).w(54, 1));
  ASSERT_EQ(send(handle(board::kTaskScan), {board::kMsgStart, 0, scan, 0, 0}), 0u);
  ASSERT_EQ(send(handle(board::kTaskScannerControl), {board::kMsgStart, 0, 0, 0, 0}), 0u);
  std::vector<Side> sides = take_sides(handle(board::kTaskOutput));
  ASSERT_EQ(sides.size(), 1u);
  EXPECT_EQ(sides[0].first.width, 40);
  EXPECT_EQ(sides[0].first.height, 64);
  // A quarter turn clockwise takes the top left corner to the top right.
  EXPECT_EQ(sides[0].data[4], 0x01);  // pixel 39 of line 0, in a 64-pixel (8-byte) line
  EXPECT_EQ(sides[0].data[0], 0x00);
}

TEST_F(PipelineTest, HostileBlocksGiveStatuses) {
  start(kSmallBitonal);
  struct Case {
    const char* what;
    // A function rather than an address, because the blocks can be built only when the case runs,
    // on the fixture it is given.
    std::function<uint32_t(PipelineTest&)> scan_block;  // builds the blocks, gives the scan block
    uint32_t status;
  };
  const Case cases[] = {
      {"no scan block", [](PipelineTest&) { return 0u; }, board::kOsBadParameter},
      {"a scan block outside any allocation", [](PipelineTest&) { return 0x01F00000u; }, board::kOsBadParameter},
      {"a link to a handle never given",
       [](PipelineTest& t) { return t.place(Block(100).link(0, 0x777, 0).w(54, 0xFFFF)); }, board::kOsBadParameter},
      {"a block too small for its task",
       [](PipelineTest& t) {
         // 20 bytes end just before offset 20, where the address of the first link would be.
         uint32_t rotate = t.place(Block(20));
         return t.place(Block(100).link(0, t.handle(board::kTaskRotate), rotate).w(54, 0xFFFF));
       },
       board::kOsBadParameter},
      {"a loop of links",
       [](PipelineTest& t) {
         // The block must contain its own address, so the memory is allocated first and written
         // afterwards; place learns the address only after the contents are settled.
         uint32_t scale = t.alloc(64);
         t.write(scale, Block(64).link(0, t.handle(board::kTaskScale), scale).bytes);
         return t.place(Block(100).link(0, t.handle(board::kTaskScale), scale).w(54, 0xFFFF));
       },
       board::kOsBadParameter},
      {"an unknown rotation code",
       [](PipelineTest& t) {
         uint32_t rotate = t.place(Block(56).link(0, t.handle(board::kTaskOutput), 0).w(48, 9));
         return t.place(Block(100).link(0, t.handle(board::kTaskRotate), rotate).w(54, 0xFFFF));
       },
       board::kStatusBadCombination},
      {"an unknown compression code",
       [](PipelineTest& t) {
         uint32_t compress = t.place(Block(72).link(0, t.handle(board::kTaskOutput), 0).w(48, 77));
         return t.place(Block(100).link(0, t.handle(board::kTaskCompress), compress).w(54, 0xFFFF));
       },
       board::kStatusBadCombination},
      {"JPEG asked of a bitonal page",
       [](PipelineTest& t) {
         uint32_t compress = t.place(Block(72).link(0, t.handle(board::kTaskOutput), 0).w(48, board::kFormatJpeg));
         return t.place(Block(100).link(0, t.handle(board::kTaskCompress), compress).w(54, 0xFFFF));
       },
       board::kStatusBadCombination},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Paper is in the feeder for every case, so an empty feeder cannot be what produces the
    // status.
    stack_.add({page(0, kSmallBitonal), std::nullopt});
    const uint32_t scan = c.scan_block(*this);
    // Taken after the case has built its blocks, so the comparison covers only what the job itself
    // allocates.
    const auto before = os_->allocations();
    // Even a bad block is accepted at this point with status 0; the refusal comes as a status
    // message once a page is asked for.
    ASSERT_EQ(send(handle(board::kTaskScan), {board::kMsgStart, 0, scan, 0, 0}), 0u);
    ASSERT_EQ(send(handle(board::kTaskScannerControl), {board::kMsgStart, 0, 0, 0, 0}), 0u);
    std::vector<uint32_t> statuses;
    EXPECT_TRUE(take_sides(handle(board::kTaskOutput), &statuses).empty());
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front(), c.status);
    EXPECT_EQ(os_->allocations(), before) << "nothing left behind";
    // Ends the job so that the next case can start its own on the same board.
    ASSERT_EQ(send(handle(board::kTaskScannerControl), {board::kMsgEnd, 0, 0, 0, 0}), 0u);
  }
}

// A disk job: the host hands in a raw page in blocks of lines; the board
// takes each record and its data, and the page goes down the
// decompression task's links.
TEST_F(PipelineTest, PagesHandedInByTheHost) {
  start(kSmallBitonal);
  // 1728 pixels are 216 bytes a line. 2200 lines in blocks of 288 make seven full blocks and an
  // eighth of 184 lines.
  const uint32_t width = 1728, height = 2200, line_bytes = 216, block_lines = 288;
  PageImage source = board::generated_page(5, width, height, 1, 1);
  const uint32_t compress = place(Block(72).link(0, handle(board::kTaskOutput), 0).w(48, board::kFormatG4));
  const uint32_t decompress = place(Block(84).link(0, handle(board::kTaskCompress), compress));
  // Taken after both parameter blocks are placed, so they are on either side of the later
  // comparisons.
  const auto before = os_->allocations();
  // The bit 0x1000 goes only with the first block; the loop sets the kind to kPieceMore after each
  // send.
  uint16_t kind = board::kPieceFirst | 0x1000;
  for (uint32_t line = 0; line < height; line += block_lines) {
    const uint32_t lines = std::min(block_lines, height - line);
    std::vector<uint8_t> data(source.data.begin() + size_t{line} * line_bytes,
                              source.data.begin() + size_t{line + lines} * line_bytes);
    const uint32_t data_at = alloc(static_cast<uint32_t>(data.size()));
    write(data_at, data);
    PageRecord r;
    r.count = static_cast<uint32_t>(data.size());
    r.data = data_at;
    r.line_pixels = static_cast<uint16_t>(width);
    r.width = static_cast<uint16_t>(width);
    r.height = static_cast<uint16_t>(height);
    r.bits = r.samples = 1;
    r.x_dpi = r.y_dpi = 200;
    r.kind = line + lines == height ? board::kPieceLast : kind;
    const uint32_t record_at = alloc(board::kPageRecordBytes);
    write(record_at, board::page_record_bytes(r));
    // Sending hands the record and its data over to the board, which releases them. The test must
    // not release either after this point.
    ASSERT_EQ(send(handle(board::kTaskDecompress), {board::kMsgStart, 0, decompress, record_at, 0}), 0u);
    kind = board::kPieceMore;
  }
  EXPECT_EQ(os_->allocations().size(), before.size() + 2) << "the board released what it was handed, and holds its page";
  std::vector<Side> sides = take_sides(handle(board::kTaskOutput));
  ASSERT_EQ(sides.size(), 1u);
  EXPECT_EQ(sides[0].first.x_dpi, 200);
  std::optional<PageImage> decoded = decode_board_g4(sides[0].data, width, height);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->data, source.data);
  // take_sides has released the finished page's record and data, the two allocations counted
  // above, so the board is back where it was.
  EXPECT_EQ(os_->allocations(), before);
}

// The scanner's queue: requests wait for the feeder, for the job's pre-scan
// count and for a stalled scanner; command 31 counts them.
class QueueTest : public PipelineTest {
 protected:
  void TearDown() override {
    // Runs after every queue test, whether it set the clock or not, so a held clock cannot carry
    // over into the next test.
    zwin_test_clock_release();
    PipelineTest::TearDown();
  }
  // A job of whole raw sides straight to the page output.
  void start_job(uint16_t pre_scan, bool duplex) {
    const uint32_t scan = place(Block(100)
                                    .link(0, handle(board::kTaskOutput), 0)
                                    .mode(board::kWholePages, 0)
                                    .w(54, 0xFFFF)
                                    .w(60, pre_scan)
                                    .w(64, duplex ? 1 : 0));
    ASSERT_EQ(send(handle(board::kTaskScan), {board::kMsgStart, 0, scan, 0, 0}), 0u);
  }
  void request(uint32_t record = 0) {
    ASSERT_EQ(send(handle(board::kTaskScannerControl), {board::kMsgStart, 0, 0, record, 0}), 0u);
  }
  void end_job() { ASSERT_EQ(send(handle(board::kTaskScannerControl), {board::kMsgEnd, 0, 0, 0, 0}), 0u); }
  // Counts without taking: reading the messages and releasing their sides would let the board scan
  // more and change the number being measured. Each side is one message here because start_job
  // asks for whole pages.
  size_t sides_waiting() {
    size_t n = 0;
    for (const TaskMessage& m : tasks_->mailbox(board::kTaskOutput)) n += m.word == board::kMsgStart;
    return n;
  }
  uint32_t queued() {
    Pcb pcb(board::kCmdQueueCount, dwords({handle(board::kTaskScannerControl)}));
    EXPECT_EQ(run(pcb), 0u);
    return pcb.dword(44);
  }
  static constexpr board::ScanShape kTiny{100, 1, 1, 64, 16};
};

TEST_F(QueueTest, ThePreScanCountBoundsTheSidesScannedAhead) {
  start(kTiny);
  struct Case {
    uint16_t pre_scan;
    bool duplex;
    size_t ahead;  // sides on the board before the host takes one
  };
  // One side more than the pre-scan count may be on the board: 2 gives 3. In duplex at least two
  // are, since a sheet brings both its sides, so 0 and 1 both give 2, and 3 gives 4.
  const Case cases[] = {{0, false, 1}, {2, false, 3}, {0, true, 2}, {1, true, 2}, {3, true, 4}};
  uint32_t sheet = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pre-scan " << c.pre_scan << (c.duplex ? " duplex" : ""));
    // The sheet numbers run on through all cases, so a side left from an earlier case could not
    // match the pages expected here.
    const uint32_t first = sheet;
    for (int n = 0; n < 4; ++n, ++sheet) stack_.add({page(2 * sheet, kTiny), page(2 * sheet + 1, kTiny)});
    start_job(c.pre_scan, c.duplex);
    const size_t requests = c.duplex ? 8 : 4;
    for (size_t n = 0; n < requests; ++n) request();
    EXPECT_EQ(sides_waiting(), c.ahead);
    // The requests beyond the limit stay queued: 4 - 1 = 3 in the first case, 8 - 2 = 6 in the
    // third.
    EXPECT_EQ(queued(), requests - c.ahead);
    // Taking them lets the rest through, in the feeder's order.
    std::vector<Side> sides = take_sides(handle(board::kTaskOutput));
    ASSERT_EQ(sides.size(), requests);
    for (size_t i = 0; i < sides.size(); ++i) {
      // Simplex skips the backs: with first at 4 the pages are 8, 10, 12, 14. Duplex takes both
      // sides: with first at 8 they run from 16 to 23.
      const uint32_t n = c.duplex ? 2 * first + static_cast<uint32_t>(i) : 2 * (first + static_cast<uint32_t>(i));
      EXPECT_EQ(sides[i].data, page(n, kTiny).data) << i;
    }
    EXPECT_EQ(queued(), 0u);
    end_job();
  }
}

TEST_F(QueueTest, APacedFeederTakesASheetAtItsPace) {
  // The clock is held before the board is built, so time moves from here only by the test's own
  // advances.
  zwin_test_clock_set(100000);
  start(kTiny);
  tasks_->set_pace(60);
  for (uint32_t n = 0; n < 3; ++n) stack_.add({page(n, kTiny), std::nullopt});
  // A pre-scan count of 4 allows more sides ahead than the test requests, so only the pace holds
  // them back.
  start_job(4, false);
  request();
  request();
  const uint32_t output = handle(board::kTaskOutput);
  struct Step {
    DWORD advance_ms;
    size_t sides;
  };
  // Each sheet takes a second from when the scanner may take it.
  const Step steps[] = {{0, 0}, {999, 0}, {1, 1}, {999, 0}, {1, 1}};
  for (const Step& step : steps) {
    zwin_test_clock_advance(step.advance_ms);
    EXPECT_EQ(take_sides(output).size(), step.sides);
  }
  // A request made late waits its second from then.
  zwin_test_clock_advance(5000);
  request();
  EXPECT_TRUE(take_sides(output).empty());
  zwin_test_clock_advance(1000);
  EXPECT_EQ(take_sides(output).size(), 1u);
}

// A stalled scanner delivers nothing however long the host waits; the end
// of the job hands the waiting request's record back.
TEST_F(QueueTest, AStalledScannerKeepsItsRequestsUntilTheJobEnds) {
  zwin_test_clock_set(100000);
  start(kTiny);
  // Sheets are counted from 1 here, unlike in jam_at_sheet: the first side still arrives and the
  // second request is the one that hangs.
  tasks_->set_stall_at_sheet(2);
  for (uint32_t n = 0; n < 3; ++n) stack_.add({page(n, kTiny), std::nullopt});
  start_job(4, false);
  const uint32_t record = place(Block(88));
  request();
  // Only the request that will hang carries a record, so the one handed back at the end can be
  // told to be its own.
  request(record);
  const uint32_t output = handle(board::kTaskOutput);
  EXPECT_EQ(take_sides(output).size(), 1u);
  zwin_test_clock_advance(3600 * 1000);
  EXPECT_TRUE(take_sides(output).empty());
  // The stalled request still counts as queued after an hour of board time; it is neither dropped
  // nor turned into an error.
  EXPECT_EQ(queued(), 1u);
  end_job();
  EXPECT_EQ(queued(), 0u);
  EXPECT_EQ(get(handle(board::kTaskScannerControl)), (TaskMessage{board::kMsgStart, 0, 0, record, 0}));
  EXPECT_EQ(tasks_->sides_delivered(), 1u);
}

}  // namespace
}  // namespace acbtest
