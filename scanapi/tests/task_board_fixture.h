#pragma once
// Sessions whose board keeps memory and task queues (the access stand-in's
// memory mode): allocations, writes and reads of board memory, task opens
// and version answers, messages waiting in the task queues. The board needs
// the other byte order unless a test says otherwise, so every block and
// message crosses converted.

#include <map>

#include "board_session_fixture.h"
#include "tasks/board_tasks.h"
#include "win/testing.h"
#include "zrq/tasks.h"

namespace zrqtest {

inline std::string hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char two[3];
  for (uint8_t b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    out += two;
  }
  return out;
}

// Big-endian fields for building what the board holds.
inline void be16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}
inline void be32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

class TaskBoardTest : public BoardSessionTest {
 protected:
  void SetUp() override {
    BoardSessionTest::SetUp();
    ::unsetenv("ACB_STUB_PCB_ANSWER_29");
    ::setenv("ACB_STUB_MEMORY", "1", 1);
    ::setenv("ACB_STUB_SWAP", "1", 1);
    ::setenv("ACB_STUB_WRITE_TRACE", writes_.c_str(), 1);
    ztest::write_file(writes_, "");
  }
  void TearDown() override {
    zwin_test_clock_release();
    BoardSessionTest::TearDown();
  }

  // A session with its board open, its scanner taken as reserved and its
  // tasks open.
  HANDLE task_session(unsigned model = 3) {
    HANDLE s = opened_board(model);
    ZVSession& r = record(s);
    r.bReserved = TRUE;
    r.board[0].bScanResv = TRUE;
    EXPECT_EQ(ZVTasksOpen(s), ZERR_OK);
    traced();
    written();
    return s;
  }

  // The main INI file names the output folder's storage filters, so the
  // session's storage session finds its in-memory filter.
  static void storage_filters_in_main_ini() {
    std::string text = ini();
    text.insert(text.find("\r\n") + 2, "FilterPath=" + ztest::output_dir() + "\r\n");
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini", text + "[WIN32 Storage Filters]\r\n[WIN32 Document Filters]\r\n");
  }

  // The blocks written since the last call, by board address (the last
  // write to each).
  std::map<uint32_t, std::string> written() {
    std::map<uint32_t, std::string> out;
    std::istringstream in(ztest::read_file(writes_));
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      uint32_t board = 0, address = 0;
      std::string bytes;
      fields >> board >> address >> bytes;
      out[address] = bytes;
    }
    ztest::write_file(writes_, "");
    return out;
  }

  // Board memory filled directly (through the bound library).
  static void poke(uint32_t address, const std::vector<uint8_t>& bytes, DWORD board = 0) {
    ASSERT_EQ(zrq::acb::AcbDynWriteNByte(board, bytes.data(), address, static_cast<DWORD>(bytes.size())), 0u);
  }
  static std::vector<uint8_t> peek(uint32_t address, size_t count, DWORD board = 0) {
    std::vector<uint8_t> out(count);
    EXPECT_EQ(zrq::acb::AcbDynReadNByte(board, address, out.data(), static_cast<DWORD>(count)), 0u);
    return out;
  }

  // A message waiting in a task's queue (big-endian, as the board sends it).
  static void post(DWORD task, uint16_t code, uint32_t first, uint32_t second, DWORD board = 0) {
    std::vector<uint8_t> m(16, 0);
    be16(m, 0, code);
    be32(m, 4, first);
    be32(m, 8, second);
    const std::string name = "ACB_STUB_QUEUE_" + std::to_string(board) + "_" + std::to_string(task);
    const char* before = std::getenv(name.c_str());
    std::string text = before != nullptr ? std::string(before) + ";" : "";
    ::setenv(name.c_str(), (text + hex(m)).c_str(), 1);
  }

  // The task handles the stand-in gives: 0x100 + the board object.
  static DWORD handle_of(int type) { return 0x100 + zrq::tasks::kTaskKinds[type].object; }

  const std::string writes_ = ztest::native("C:\\write-trace.txt");
};

}  // namespace zrqtest
