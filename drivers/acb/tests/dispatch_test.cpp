// The control-code dispatch: codes outside the table, input blocks the
// driver cannot read, the command-block codes around the caller's head, the
// control blocks the board OS keeps, the records and flags of the driver.

#include <sys/mman.h>

#include <cstring>

#include "board_memory.h"
#include "control_blocks.h"
#include "driver_fixture.h"
#include "win/error.h"

namespace acbtest {
namespace {

constexpr DWORD kOptions = 0x40000500;
constexpr DWORD kHcb = 0x40000520;
constexpr DWORD kHrb = 0x40000560;

class DispatchTest : public DriverTest {
 public:
  void start() {
    one_board();
    h_ = open("acb1");
    ASSERT_NE(h_, INVALID_HANDLE_VALUE);
  }
  // The control blocks as a running board OS lays them out.
  void make_blocks(uint16_t state = 2, uint32_t status = 0) {
    acbboard::Board& b = board();
    b.write16(0x40000400, 0xAAAA);
    b.write16(0x40000404, state);
    b.write32(0x40000408, status);
    b.write32(0x40000414, kOptions);
    b.write32(0x40000418, kHcb);
    b.write32(0x4000041C, kHrb);
    b.write16(kOptions, 0xABAB);
    for (uint32_t i = 1; i < 8; ++i) b.write16(kOptions + 2 * i, static_cast<uint16_t>(0x1100 + i));
    b.write16(kHcb, 0xABCD);
    b.write16(kHrb, 0xABCE);
  }
  DWORD status_only(DWORD code) {
    DWORD block = kUntouched;
    EXPECT_TRUE(control(h_, code, block));
    return block;
  }
  DWORD record(DWORD code, void* out) {
    DWORD status = kUntouched;
    AcbRecordBlock block{&status, out};
    EXPECT_TRUE(control(h_, code, block));
    return status;
  }
  DWORD pcb(DWORD code, void* head, DWORD timeout = 0) {
    DWORD status = kUntouched;
    AcbPcbBlock block{&status, static_cast<BYTE*>(head), timeout};
    EXPECT_TRUE(control(h_, code, block));
    return status;
  }

  HANDLE h_ = INVALID_HANDLE_VALUE;
};

// A page the caller can read but not write.
struct ReadOnlyPage {
  ReadOnlyPage() {
    page = static_cast<uint8_t*>(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  }
  void seal() { mprotect(page, 4096, PROT_READ); }
  ~ReadOnlyPage() { munmap(page, 4096); }
  uint8_t* page;
};

TEST_F(DispatchTest, CodesOutsideTheTableSucceedAndTouchNothing) {
  start();
  for (DWORD code : {acb::control_code(22), acb::control_code(23), acb::control_code(25), acb::control_code(1),
                     acb::control_code(37), 0x8012008Fu /* another device type */,
                     0x80110088u /* METHOD_BUFFERED */, 0x8011C08Fu /* other access */}) {
    DWORD status = kUntouched;
    DWORD* block[2] = {&status, nullptr};
    EXPECT_TRUE(control(h_, code, block)) << std::hex << code;
    EXPECT_EQ(status, kUntouched) << std::hex << code;
  }
}

TEST_F(DispatchTest, AnUnreadableBlockFailsTheRequest) {
  start();
  for (DWORD code : {IOCTL_ACB_READ_WORD, IOCTL_ACB_EXECUTE_PCB, IOCTL_ACB_GET_CFG_STRING}) {
    DWORD returned = 0;
    EXPECT_FALSE(DeviceIoControl(h_, code, reinterpret_cast<void*>(0x20), 32, nullptr, 0, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOACCESS));
  }
  // A block cut short by the end of the caller's memory is unreadable too.
  uint8_t* tail = static_cast<uint8_t*>(mmap(nullptr, 8192, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  munmap(tail + 4096, 4096);
  DWORD returned = 0;
  EXPECT_FALSE(DeviceIoControl(h_, IOCTL_ACB_READ_N, tail + 4096 - 8, 8, nullptr, 0, &returned, nullptr));
  munmap(tail, 4096);
  ReadOnlyPage page;
  page.seal();
  // A status word that cannot be written is passed over: the request succeeds.
  AcbWriteValueBlock block{reinterpret_cast<DWORD*>(page.page), 0x40000800, 5};
  EXPECT_TRUE(control(h_, IOCTL_ACB_WRITE_WORD, block));
}

// No board OS has made its control blocks: the command-block codes answer as
// for a board whose SCB does not read.
TEST_F(DispatchTest, CommandBlocksOnABoardWithoutItsOs) {
  start();
  alignas(8) uint8_t head[64];
  for (size_t i = 0; i < sizeof head; ++i) head[i] = static_cast<uint8_t>(i + 1);
  uint8_t before[64];
  std::memcpy(before, head, sizeof head);
  // Withdrawing leaves the caller's head byte for byte as it was.
  EXPECT_EQ(pcb(IOCTL_ACB_REMOVE_PCB, head), 0u);
  EXPECT_EQ(0, std::memcmp(head, before, sizeof head));
  EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, head, 5), ACB_STATUS_BAD_SCB_MARK);
  AcbPcbHead written;
  std::memcpy(&written, head, sizeof written);
  EXPECT_EQ(written.ownAddress, static_cast<DWORD>(reinterpret_cast<uintptr_t>(head)));
  EXPECT_EQ(0, std::memcmp(head + 4, before + 4, 36));  // the rest of the head as it was
  EXPECT_EQ(0, std::memcmp(head + 40, before + 40, 24));  // the parameters untouched
  written.done = 0;
  written.flags = 0;
  std::memcpy(head, &written, sizeof written);
  EXPECT_EQ(pcb(IOCTL_ACB_UPDATE_PCB, head), ACB_STATUS_BAD_SCB_MARK);
  EXPECT_EQ(pcb(IOCTL_ACB_WAIT_ON_PCB, head), ACB_STATUS_BAD_CALLER_MEMORY);
  EXPECT_EQ(pcb(IOCTL_ACB_WAIT_ON_ANY_PCB, nullptr), ACB_STATUS_NO_OUTSTANDING_BLOCK);
  // A done block updates at once.
  written.done = 1;
  std::memcpy(head, &written, sizeof written);
  EXPECT_EQ(pcb(IOCTL_ACB_UPDATE_PCB, head), 0u);
}

TEST_F(DispatchTest, CommandBlockHeadsTheDriverCannotReachOrWriteBack) {
  start();
  // A head that cannot be read: status 0x40001001.
  EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, reinterpret_cast<void*>(0x40)), ACB_STATUS_BAD_CALLER_MEMORY);
  // A head that cannot be written back: the request fails, the status stays.
  ReadOnlyPage page;
  std::memset(page.page, 0, 64);
  page.seal();
  DWORD status = kUntouched;
  AcbPcbBlock block{&status, page.page, 0};
  DWORD returned = 0;
  EXPECT_FALSE(DeviceIoControl(h_, IOCTL_ACB_UPDATE_PCB, &block, sizeof block, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOACCESS));
  EXPECT_EQ(status, kUntouched);
  // Withdrawing writes nothing back, so a read-only head is fine.
  EXPECT_TRUE(control(h_, IOCTL_ACB_REMOVE_PCB, block));
  EXPECT_EQ(status, 0u);
}

TEST_F(DispatchTest, ExecuteNeedsTheBoardOsRunning) {
  start();
  make_blocks(3, 0x30001234);
  alignas(8) uint8_t head[40] = {};
  EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, head), ACB_STATUS_OS_NOT_RUNNING);
  // The board reports its failure to an update that polls.
  EXPECT_EQ(pcb(IOCTL_ACB_UPDATE_PCB, head), 0x30001234u);
}

TEST_F(DispatchTest, ControlBlocksThroughTheirCodes) {
  start();
  // Without a board OS every control-block access fails on the SCB's mark.
  DWORD value = kUntouched;
  EXPECT_EQ(record(IOCTL_ACB_GET_SCB_STATE, &value), ACB_STATUS_BAD_SCB_MARK);
  EXPECT_EQ(value, kUntouched);
  EXPECT_EQ(status_only(IOCTL_ACB_VERIFY_SCB), ACB_STATUS_BAD_SCB_MARK);
  make_blocks(2, 0);
  EXPECT_EQ(status_only(IOCTL_ACB_VERIFY_SCB), 0u);
  EXPECT_EQ(record(IOCTL_ACB_GET_SCB_STATE, &value), 0u);
  EXPECT_EQ(value, 2u);
  board().write32(0x40000408, 0x30000042);
  EXPECT_EQ(record(IOCTL_ACB_GET_SCB_STATUS, &value), 0u);
  EXPECT_EQ(value, 0x30000042u);
  uint8_t scb[48];
  EXPECT_EQ(record(IOCTL_ACB_GET_SCB, scb), 0u);
  acb::AcbScb host_scb;
  std::memcpy(&host_scb, scb, sizeof host_scb);
  EXPECT_EQ(host_scb.mark, 0xAAAA);
  EXPECT_EQ(host_scb.hcb, kHcb);
  EXPECT_EQ(host_scb.hrb, kHrb);
  // Options in host order, and back.
  uint16_t options[8];
  EXPECT_EQ(record(IOCTL_ACB_GET_OPTIONS, options), 0u);
  EXPECT_EQ(options[0], 0xABAB);
  EXPECT_EQ(options[7], 0x1107);
  uint16_t put[8] = {0xABAB, 1, 2, 3, 4, 5, 6, 0x7788};
  EXPECT_EQ(record(IOCTL_ACB_PUT_OPTIONS, put), 0u);
  EXPECT_EQ(board().read16(kOptions + 14), 0x7788);
  EXPECT_EQ(put[7], 0x7788);  // the caller's record is not converted
  EXPECT_EQ(record(IOCTL_ACB_PUT_OPTIONS, reinterpret_cast<void*>(0x30)), ACB_STATUS_BAD_CALLER_MEMORY);
  // The board field takes the low 16 bits.
  DWORD status = kUntouched;
  AcbValueBlock board_field{&status, 0x12345678};
  EXPECT_TRUE(control(h_, IOCTL_ACB_PUT_SCB_BOARD, board_field));
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(board().read16(0x40000406), 0x5678);
  // Records the caller cannot take.
  EXPECT_EQ(record(IOCTL_ACB_GET_SCB, reinterpret_cast<void*>(0x30)), ACB_STATUS_BAD_CALLER_MEMORY);
  EXPECT_EQ(record(IOCTL_ACB_GET_OPTIONS, reinterpret_cast<void*>(0x30)), ACB_STATUS_BAD_CALLER_MEMORY);
}

TEST_F(DispatchTest, WrongMarksGiveTheirBlocksStatus) {
  struct Case {
    DWORD address;
    DWORD status;
  } cases[] = {{0x40000400, ACB_STATUS_BAD_SCB_MARK},
               {kOptions, ACB_STATUS_BAD_OPTIONS_MARK},
               {kHcb, ACB_STATUS_BAD_HCB_MARK},
               {kHrb, ACB_STATUS_BAD_HRB_MARK}};
  start();
  for (const Case& c : cases) {
    make_blocks();
    board().write16(c.address, 0x1234);
    // Re-derive the addresses: the board field code always does.
    DWORD status = kUntouched;
    AcbValueBlock block{&status, 1};
    EXPECT_TRUE(control(h_, IOCTL_ACB_PUT_SCB_BOARD, block));
    EXPECT_EQ(status, c.status) << std::hex << c.address;
    DWORD state = kUntouched;
    EXPECT_EQ(record(IOCTL_ACB_GET_SCB_STATE, &state), c.status);
  }
  // Sound marks again: the next access derives the addresses anew.
  make_blocks();
  DWORD state = 0;
  EXPECT_EQ(record(IOCTL_ACB_GET_SCB_STATE, &state), 0u);
}

TEST_F(DispatchTest, ControlBlockRoutinesDirectly) {
  start();
  make_blocks();
  acb::AcbBoardContext& ctx = *context(1);
  zwin::kernel::ThreadScope scope;
  // An odd count of HCB parameters writes nothing.
  board().write32(kHcb + 24, 0x11111111);
  const UCHAR seven[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(acb::AcbPutHCBSpecific(ctx, seven, 7), ACB_STATUS_ODD_COUNT);
  EXPECT_EQ(board().read32(kHcb + 24), 0x11111111u);
  EXPECT_EQ(acb::AcbPutHCBSpecific(ctx, seven, 8), 0u);
  EXPECT_EQ(board().read32(kHcb + 24), 0x01020304u);
  // The HCB's common part goes out in board order and the busy word is set.
  acb::AcbHcbCommon common{};
  common.mark = 0xABCD;
  common.command = 0x0102;
  common.sequence = 0x0A0B0C0D;
  EXPECT_EQ(acb::AcbPutHCBCommon(ctx, &common), 0u);
  EXPECT_EQ(common.command, 0x0102);  // the record is back in host order
  EXPECT_EQ(board().read16(kHcb + 2), 1);
  EXPECT_EQ(board().read16(kHcb + 14), 0x0102);
  EXPECT_EQ(board().read32(kHcb + 20), 0x0A0B0C0Du);
  acb::AcbHrbCommon response{};
  board().write32(kHrb + 20, 0x40001234);
  board().write16(kHrb + 28, 6);
  EXPECT_EQ(acb::AcbGetHRBCommon(ctx, &response), 0u);
  EXPECT_EQ(response.answer_status, 0x40001234u);
  EXPECT_EQ(response.answer_bytes, 6);
  UCHAR answer[6];
  EXPECT_EQ(acb::AcbGetHRBSpecific(ctx, answer, 5), ACB_STATUS_ODD_COUNT);
  board().write16(kHrb + 2, 1);
  EXPECT_EQ(acb::AcbAckResponse(ctx), 0u);
  EXPECT_EQ(board().read16(kHrb + 2), 0);
  // After the SCB is invalidated its mark no longer reads.
  EXPECT_EQ(acb::AcbInvalidateSCB(ctx), 0u);
  EXPECT_EQ(acb::AcbxVerifySCB(ctx), ACB_STATUS_BAD_SCB_MARK);
}

TEST_F(DispatchTest, RecordsAndFlagsOfTheDriver) {
  start();
  AcbBitByteRecord bits{};
  EXPECT_EQ(record(IOCTL_ACB_BIT_BYTE, &bits), 0u);
  EXPECT_EQ(bits.unitsPerByte, 1);
  EXPECT_EQ(bits.values[0], 8);
  EXPECT_EQ(bits.values[2], 31);
  EXPECT_EQ(bits.values[3], 0xFFE0);
  EXPECT_EQ(bits.values[4], 1);
  // The bit-byte record reports 0 even when it cannot be written.
  EXPECT_EQ(record(IOCTL_ACB_BIT_BYTE, reinterpret_cast<void*>(0x30)), 0u);
  EXPECT_EQ(record(IOCTL_ACB_GET_GSP_DEFINITION, reinterpret_cast<void*>(0x30)), ACB_STATUS_BAD_CALLER_MEMORY);
  for (DWORD flag : {3u, 2u, 1u}) {
    DWORD status = kUntouched;
    AcbValueBlock block{&status, flag};
    EXPECT_TRUE(control(h_, IOCTL_ACB_SET_DRIVER_ENVIRONMENT, block));
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(acb::driver_data().environment, flag & 1);
  }
}

// The memory figures come from the PROM area; the third and fourth values
// are always 0, and a value that cannot be written does not stop the others.
TEST_F(DispatchTest, MemoryFiguresFromThePromArea) {
  start();  // figure B 0x2000000, figure A 0x100000, first free 0x140000
  struct Case {
    DWORD code;
    DWORD first, second;
  } cases[] = {{IOCTL_ACB_GET_MEMORY_STATS, 0x1000000, 0x100000},
               {IOCTL_ACB_GET_FREE_MEMORY_STATS, (0x2000000 - 0x140000 + 0x100000) / 2, 0x140000}};
  for (const Case& c : cases) {
    DWORD status = kUntouched;
    DWORD values[4] = {9, 9, 9, 9};
    AcbFourValuesBlock block{&status, {&values[0], &values[1], reinterpret_cast<DWORD*>(0x30), &values[3]}};
    EXPECT_TRUE(control(h_, c.code, block));
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(values[0], c.first);
    EXPECT_EQ(values[1], c.second);
    EXPECT_EQ(values[3], 0u);
  }
}

TEST(AcbSwap, FormatsConvertItemByItem) {
  struct Case {
    const char* format;
    std::vector<uint8_t> in, out;
    size_t consumed;
  } cases[] = {
      {"w", {1, 2, 3, 4}, {2, 1, 3, 4}, 2},
      {"2w", {1, 2, 3, 4}, {2, 1, 4, 3}, 4},
      {"d", {1, 2, 3, 4}, {4, 3, 2, 1}, 4},
      {"1b1s", {1, 2, 3, 4}, {1, 3, 2, 4}, 3},
      {"2cL", {1, 2, 3, 4, 5, 6}, {1, 2, 6, 5, 4, 3}, 6},
      {"P", {1, 2, 3, 4}, {4, 3, 2, 1}, 4},
      {"w0d", {1, 2, 3, 4}, {2, 1, 3, 4}, 2},   // a count of 0 ends the text
      {"wxd", {1, 2, 3, 4}, {2, 1, 3, 4}, 2},   // so does another letter
      {"", {1, 2}, {1, 2}, 0},
      {"2wd8b3d2w", std::vector<uint8_t>(32, 0), std::vector<uint8_t>(32, 0), 32},
      {"4wd4w4pdpd", std::vector<uint8_t>(48, 0), std::vector<uint8_t>(48, 0), 48},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> data = c.in;
    UCHAR* end = acb::AcbxSwap(data.data(), c.format);
    EXPECT_EQ(data, c.out) << c.format;
    EXPECT_EQ(static_cast<size_t>(end - data.data()), c.consumed) << c.format;
  }
}

}  // namespace
}  // namespace acbtest
