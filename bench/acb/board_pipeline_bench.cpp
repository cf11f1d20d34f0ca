// The board's scan pipeline as the host drives it: 100 letter sheets at
// 300 dpi, bitonal, duplex, coded to G4 on the board in pieces of 16384
// bytes; the host asks for each sheet through the page queue, takes the
// page output task's messages, reads each record and its data from board
// memory and releases them (command blocks and transfers through
// CreateFileA / DeviceIoControl, the driver acb.sys and the board OS
// stand-in). Beside it, in the same run, libtiff codes the same 200 page
// sides into one multi-page G4 file in memory: the board's own coding is
// most of what the pipeline does, so the ratio shows what the tasks, the
// records and the transfers add to it.
// Prints "<name> ours_ms=<x> peer_ms=<y> ratio=<x/y>" and the page sides per
// minute of both.

#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "acb/device_interface.h"
#include "acbboard/board.h"
#include "acbboard/board_os.h"
#include "acbboard/page_stack.h"
#include "acbboard/tasks.h"
#include "win/device.h"
#include "win/error.h"
#include "win/file.h"
#include "win/kernel/host.h"
#include "win/kernel/io.h"

// Times a duplex scan job run through driver calls against libtiff coding the same page sides.
// main generates the pages and brings the board up; scan then links the board's tasks by parameter
// blocks in board memory, feeds sheets and drains the output queue. Each message leads to a
// record, and the record to its coded data, by board addresses that Host reads through transfers.
// peer codes the same sequence of sides in memory. The tasks must exist and the reset and init
// controls must succeed before scan opens a task.
extern "C" NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registry_path);

namespace {

using Clock = std::chrono::steady_clock;
namespace board = acbboard;

constexpr int kSheets = 100;
// Both runs cycle through these pages: with 16 of them, sheet 8 starts again at page 0.
constexpr int kDistinctPages = 16;
// Letter paper is 8.5 by 11 inches, which at 300 dpi is 2550 by 3300 pixels.
const board::ScanShape kLetter{300, 1, 1, 2550, 3300};

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Host {
  HANDLE h = INVALID_HANDLE_VALUE;

  // Runs one command and waits for it. The header lies at the start of the block and the
  // parameters from byte 40, so at most (256 - 40) / 4 = 54 of them fit; the length isn't checked
  // here. The answer comes back in the same block, which is why callers read from it afterwards.
  DWORD command(uint16_t code, const std::vector<uint32_t>& parameters, uint8_t (&block)[256]) {
    std::memset(block, 0, sizeof block);
    AcbPcbHead head{};
    head.pcbClass = 346;
    head.command = code;
    head.flags = ACB_PCB_FLAG_WAIT;
    head.parameterBytes = static_cast<WORD>(parameters.size() * 4);
    std::memcpy(block, &head, sizeof head);
    std::memcpy(block + 40, parameters.data(), parameters.size() * 4);
    // Preset to a nonzero value, so a call that never writes the status doesn't read as success.
    DWORD status = 0xFFFFFFFF;
    AcbPcbBlock in{&status, block, 20};
    DWORD returned = 0;
    DeviceIoControl(h, IOCTL_ACB_EXECUTE_PCB, &in, sizeof in, nullptr, 0, &returned, nullptr);
    return status;
  }
  // Returns the 32-bit word at byte offset `at` of the answered block; the offset depends on the
  // command, and four bytes must remain after it.
  uint32_t answer(uint16_t code, const std::vector<uint32_t>& parameters, size_t at) {
    uint8_t block[256];
    command(code, parameters, block);
    uint32_t v;
    std::memcpy(&v, block + at, 4);
    return v;
  }
  // The control code sets the direction: IOCTL_ACB_WRITE_N fills board memory from buffer,
  // IOCTL_ACB_READ_N fills buffer from board memory.
  void transfer(DWORD code, uint32_t address, void* buffer, uint32_t count) {
    DWORD status = 0xFFFFFFFF;
    AcbTransferBlock block{&status, address, buffer, count, 0};
    DWORD returned = 0;
    DeviceIoControl(h, code, &block, sizeof block, nullptr, 0, &returned, nullptr);
  }
  // Copies a parameter block into newly allocated board memory and returns its board address, the
  // form in which other blocks and messages refer to it.
  uint32_t place(const std::vector<uint8_t>& bytes) {
    uint32_t at = answer(board::kCmdAllocate, {static_cast<uint32_t>(bytes.size())}, 44);
    transfer(IOCTL_ACB_WRITE_N, at, const_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    return at;
  }
  void send(uint32_t handle, const board::TaskMessage& m) {
    std::vector<uint8_t> bytes = board::message_bytes(m);
    // One word for the handle and four for the 16 message bytes.
    std::vector<uint32_t> p(5);
    p[0] = handle;
    std::memcpy(&p[1], bytes.data(), 16);
    uint8_t block[256];
    command(board::kCmdSendMessage, p, block);
  }
  bool take(uint32_t handle, board::TaskMessage* m) {
    uint8_t block[256];
    command(board::kCmdGetMessage, {handle}, block);
    // Two zero bytes here mean the queue is empty; m is then left as it was, which ends the drain
    // loop in scan.
    if (block[44] == 0 && block[45] == 0) return false;
    *m = board::message_from(block + 48);
    return true;
  }
};

// A parameter block in board byte order.
struct Block {
  std::vector<uint8_t> bytes;
  explicit Block(size_t n) : bytes(n, 0) {}
  // Stores the high byte first, whatever the host's order: 0x4000 becomes 40 00. It returns the
  // block so that calls can be chained; the offset must lie inside the size given at construction.
  Block& w(size_t at, uint16_t v) {
    bytes[at] = uint8_t(v >> 8);
    bytes[at + 1] = uint8_t(v);
    return *this;
  }
  // The upper half goes first, so 0x12345678 is laid out as 12 34 56 78.
  Block& d(size_t at, uint32_t v) { return w(at, uint16_t(v >> 16)).w(at + 2, uint16_t(v)); }
};

bool bring_up(Host& host, board::PageStack& stack, std::unique_ptr<board::BoardTasks>& tasks) {
  board::register_board_model();
  zwin::kernel::register_service("acb", "", DriverEntry, "acb");
  zwin::kernel::pci::SlotConfig slot;
  slot.vector = 59;
  // 0x4000000 bytes are 64 MiB of board memory.
  slot.properties["MemorySize"] = "0x4000000";
  zwin::kernel::configure_bus({slot});
  if (zwin::kernel::load_service("acb") != 0) return false;
  host.h = CreateFileA("\\\\.\\acb1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
  if (host.h == INVALID_HANDLE_VALUE) return false;
  auto& b = static_cast<board::Board&>(*zwin::kernel::bus_device(1));
  auto os = std::make_shared<board::StandInOs>(b.settings());
  b.set_os(os);
  // The tasks are built on the board and its OS, so this follows set_os, and it precedes the reset
  // and init controls below.
  tasks = std::make_unique<board::BoardTasks>(b, *os, nullptr, stack);
  tasks->set_shape(kLetter);
  DWORD returned = 0;
  for (DWORD code : {IOCTL_ACB_RESET_ACBOS, IOCTL_ACB_INIT_ACBOS}) {
    DWORD status = 0xFFFFFFFF;
    DeviceIoControl(host.h, code, &status, sizeof status, nullptr, 0, &returned, nullptr);
    if (status != 0) return false;
  }
  return true;
}

// The job as the host runs it, timed without filling the feeder (sheets go
// in ten at a time); false when a side went missing.
bool scan(Host& host, board::PageStack& stack, const std::vector<board::PageImage>& pages, size_t* coded_bytes,
          double* ms) {
  auto open = [&](uint32_t object) { return host.answer(board::kCmdTaskOpen, {object}, 48); };
  const uint32_t output = open(board::kTaskOutput), compress = open(board::kTaskCompress),
                 patch = open(board::kTaskPatch), scanner = open(board::kTaskScannerControl);
  // The blocks are placed from the end of the pipeline backwards, because each one carries the
  // handle of the task after it and, for patch and scan, the board address of that task's block.
  // 0x4000 is the piece size of 16384 bytes.
  const uint32_t compress_block =
      host.place(Block(72).d(0, output).w(40, board::kPieces).d(44, 0x4000).w(48, board::kFormatG4).bytes);
  const uint32_t patch_block = host.place(Block(68).d(0, compress).d(20, compress_block).bytes);
  const uint32_t scan_block = host.place(
      Block(100).d(0, patch).d(20, patch_block).w(40, board::kWholePages).d(48, scanner).w(54, 2 * kSheets).w(64, 1).bytes);
  // The scan task is started once for the whole job; the loop below then only sends requests to
  // the scanner task.
  host.send(open(board::kTaskScan), {board::kMsgStart, 0, scan_block, 0, 0});
  int sides = 0;
  *ms = 0;
  std::vector<uint8_t> record(board::kPageRecordBytes), data;
  for (int batch = 0; batch < kSheets; batch += 10) {
    for (int sheet = batch; sheet < batch + 10; ++sheet)
      stack.add({pages[(2 * sheet) % pages.size()], pages[(2 * sheet + 1) % pages.size()]});
    // The clock starts after the ten sheets are in the stack, so copying page images into it isn't
    // counted.
    const auto start = Clock::now();
    // Twenty requests go out for ten sheets, and the queue is drained after each one.
    for (int request = 0; request < 20; ++request) {
      host.send(scanner, {board::kMsgStart, 0, 0, 0, 0});
      board::TaskMessage m;
      while (host.take(output, &m)) {
        if (m.word != board::kMsgStart) return false;
        host.transfer(IOCTL_ACB_READ_N, m.second, record.data(), board::kPageRecordBytes);
        // r is a decoded copy, so r.data stays usable after the record's own board memory is
        // released below.
        board::PageRecord r = board::page_record_from(record.data());
        data.resize(r.count);
        host.transfer(IOCTL_ACB_READ_N, r.data, data.data(), r.count);
        *coded_bytes += r.count;
        // Both releases come after both reads, since the data's address is known only from the
        // record and the memory must hold until it is copied.
        host.answer(board::kCmdRelease, {m.second}, 40);
        host.answer(board::kCmdRelease, {r.data}, 40);
        // A side can arrive in several pieces, 40000 bytes as 16384, 16384 and 7232, so it is
        // counted at its last piece only.
        if (r.kind == board::kPieceLast) ++sides;
      }
    }
    *ms += ms_since(start);
  }
  return sides == 2 * kSheets;
}

// Installed as libtiff's warning handler, it keeps warnings out of the output.
void tiff_quiet(const char*, const char*, va_list) {}

// libtiff codes the same sides into one multi-page G4 file in memory.
struct MemoryFile {
  std::vector<uint8_t> bytes;
  uint64_t at = 0;
};
size_t peer(const std::vector<board::PageImage>& pages) {
  TIFFSetWarningHandler(tiff_quiet);
  MemoryFile file;
  TIFF* t = TIFFClientOpen(
      "peer", "w", &file,
      [](thandle_t, void*, tmsize_t) -> tmsize_t { return 0; },
      [](thandle_t h, void* buffer, tmsize_t size) -> tmsize_t {
        auto* f = static_cast<MemoryFile*>(h);
        // The buffer grows only when a write passes its end; libtiff also seeks back to patch
        // offsets it wrote earlier, and those writes must overwrite in place.
        if (f->at + size > f->bytes.size()) f->bytes.resize(f->at + size);
        std::memcpy(f->bytes.data() + f->at, buffer, size);
        f->at += size;
        return size;
      },
      [](thandle_t h, toff_t offset, int whence) -> toff_t {
        auto* f = static_cast<MemoryFile*>(h);
        f->at = (whence == SEEK_CUR ? f->at : whence == SEEK_END ? f->bytes.size() : 0) + offset;
        return f->at;
      },
      [](thandle_t) { return 0; }, [](thandle_t h) -> toff_t { return static_cast<MemoryFile*>(h)->bytes.size(); },
      [](thandle_t, void**, toff_t*) { return 0; }, [](thandle_t, void*, toff_t) {});
  // A packed row takes (2550 + 7) / 8 = 319 bytes, so a page takes 319 * 3300 = 1052700. The
  // buffer is reused for each side, which works because the pages all have kLetter's size.
  std::vector<uint8_t> lines(size_t{(kLetter.width + 7) / 8} * kLetter.height);
  for (int side = 0; side < 2 * kSheets; ++side) {
    const board::PageImage& p = pages[side % pages.size()];
    const size_t line = (p.width + 7) / 8;
    // Source rows lie p.stride bytes apart, while the strip encoder expects them packed without
    // gaps.
    for (uint32_t y = 0; y < p.height; ++y) std::memcpy(lines.data() + y * line, p.data.data() + y * p.stride, line);
    // The tags are set again for each side because TIFFWriteDirectory starts a new, empty
    // directory.
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    // The whole page is one strip, so strip 0 below carries all of it.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, p.height);
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFWriteEncodedStrip(t, 0, lines.data(), static_cast<tmsize_t>(lines.size()));
    TIFFWriteDirectory(t);
  }
  // Closing writes out what libtiff still holds, so the size is read only afterwards.
  TIFFClose(t);
  return file.bytes.size();
}

}  // namespace

int main() {
  std::vector<board::PageImage> pages;
  for (int n = 0; n < kDistinctPages; ++n)
    pages.push_back(board::generated_page(n, kLetter.width, kLetter.height, kLetter.bits, kLetter.samples));
  Host host;
  board::PageStack stack;
  // Built over stack, and declared after it so that it is destroyed first.
  std::unique_ptr<board::BoardTasks> tasks;
  if (!bring_up(host, stack, tasks)) {
    std::fprintf(stderr, "the board did not come up\n");
    return 1;
  }
  size_t coded = 0;
  double ours = 0;
  // A failed scan doesn't stop the run: the figures still print, and the result decides the
  // message and exit code at the end.
  const bool ok = scan(host, stack, pages, &coded, &ours);
  const auto start = Clock::now();
  const size_t file = peer(pages);
  const double theirs = ms_since(start);
  const int sides = 2 * kSheets;
  // A ratio above 1 means the board pipeline took longer than libtiff.
  std::printf("board_pipeline_g4_%d_sides ours_ms=%.1f peer_ms=%.1f ratio=%.2f\n", sides, ours, theirs, ours / theirs);
  // 60000 is the milliseconds in a minute: 200 sides in 4000 ms give 3000 per minute.
  std::printf("sides_per_minute ours=%.0f peer=%.0f coded_bytes ours=%zu peer_file=%zu\n", sides * 60000.0 / ours,
              sides * 60000.0 / theirs, coded, file);
  CloseHandle(host.h);
  if (!ok) std::fprintf(stderr, "sides went missing\n");
  return ok ? 0 : 1;
}
