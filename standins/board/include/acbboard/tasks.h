#pragma once
// The board's tasks as the host reaches them: board objects opened by id
// (command 29), 16-byte messages sent to them (28) and taken from their
// mailboxes (25, 26), parameter blocks in board memory that the host
// writes and links, and the pages they hand to the host as page records
// and page data in board memory.
//
// Objects: 1 scan, 2 rotation, 3 compression, 4 scaling, 5 decompression,
// 6 barcode, 7 deskew, 8 patch code, 10 and 11 page output, 12 scanner
// control (the page queue), 13 the host's mailbox. Messages are kept as
// the board holds them, big-endian: word, sub word, three 32-bit values.
//
//   0x0401 sub 0x0501  version query; the reply goes to the mailbox named
//                      by the second value, the version in the third
//   0x0402 to scan     start of a job: first value the scan block
//   0x0402 to 12       a page request: the annotation and endorser
//                      records, handed back through 12's mailbox
//   0x0402 to 5        a block of a page from the host (disk jobs): first
//                      value the decompression block, second its page
//                      record
//   0x0403 to 12       end of job (so is command 473)
//   0x0402 from 10/11  a page record (second value)
//   0x0404 from 10/11  a board status (second value): paper out, jam,
//                      stop, or a block the board could not follow
//
// Every parameter block starts with the 48-byte head: five link task
// handles, five link block addresses, the hand-over mode (0x0303 whole
// pages, 0x0302 pieces of the size at byte 44), a zero word, the piece
// size. A page goes down the links from the scan task; what reaches a page
// output task is announced in pieces by the mode and size of the task
// that hands it over.
//
// All of it runs on the thread of the command that causes it, inside the
// board OS's handlers; nothing waits. Page requests queue up: the board
// takes the next sheet when the host polls (25, 26, 31) or asks for a page,
// once the feeder is ready (its pace, on the platform clock) and no more
// sides wait in the output mailboxes than the job's pre-scan count allows
// (scan block word 60: the sides it may keep beyond the one the host takes
// next; a sheet is always scanned when none waits).

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "acbboard/board_os.h"
#include "acbboard/page_stack.h"
#include "acbboard/scanner.h"

namespace acbboard {

// Board objects.
inline constexpr uint32_t kTaskScan = 1;
inline constexpr uint32_t kTaskRotate = 2;
inline constexpr uint32_t kTaskCompress = 3;
inline constexpr uint32_t kTaskScale = 4;
inline constexpr uint32_t kTaskDecompress = 5;
inline constexpr uint32_t kTaskBarcode = 6;
inline constexpr uint32_t kTaskDeskew = 7;
inline constexpr uint32_t kTaskPatch = 8;
inline constexpr uint32_t kTaskOutput = 10;
inline constexpr uint32_t kTaskOutputSecond = 11;
inline constexpr uint32_t kTaskScannerControl = 12;
inline constexpr uint32_t kTaskHostMailbox = 13;

// Commands.
inline constexpr uint16_t kCmdWaitMessage = 25;
inline constexpr uint16_t kCmdGetMessage = 26;
inline constexpr uint16_t kCmdSendMessage = 28;
inline constexpr uint16_t kCmdTaskOpen = 29;
inline constexpr uint16_t kCmdTaskClose = 30;
inline constexpr uint16_t kCmdQueueCount = 31;
inline constexpr uint16_t kCmdFontRegister = 337;
inline constexpr uint16_t kCmdFontRelease = 339;
inline constexpr uint16_t kCmdEndJob = 473;

// Messages.
inline constexpr uint16_t kMsgVersion = 0x0401;
inline constexpr uint16_t kMsgVersionSub = 0x0501;
inline constexpr uint16_t kMsgStart = 0x0402;
inline constexpr uint16_t kMsgEnd = 0x0403;
inline constexpr uint16_t kMsgStatus = 0x0404;

// Hand-over modes of a block's head.
inline constexpr uint16_t kWholePages = 0x0303;
inline constexpr uint16_t kPieces = 0x0302;

// Piece kinds (page record byte 26); 0x1000 marks the first block after a
// disk job started.
inline constexpr uint16_t kPieceFirst = 0x0201;
inline constexpr uint16_t kPieceMore = 0x0202;
inline constexpr uint16_t kPieceLast = 0x0203;

// Board data formats of a page record (byte 24).
inline constexpr uint16_t kFormatRaw = 0;
inline constexpr uint16_t kFormatG31D = 1;
inline constexpr uint16_t kFormatG32D = 2;
inline constexpr uint16_t kFormatG4 = 3;
inline constexpr uint16_t kFormatJpeg = 12;
// Compression code 11 asks for the board's own bitonal coding, which is G4.
inline constexpr uint16_t kCompressNative = 11;

// Statuses the output tasks report.
inline constexpr uint32_t kStatusStopped = 0x30031027;
inline constexpr uint32_t kStatusBadSequence = 0x30031025;
inline constexpr uint32_t kStatusBadCombination = 0x3003101A;
inline constexpr uint32_t kStatusNoResources = 0x30031006;

inline constexpr size_t kMessageBytes = 16;
inline constexpr size_t kPageRecordBytes = 229;
inline constexpr size_t kResultRecordBytes = 104;
inline constexpr size_t kBlockHeadBytes = 48;
inline constexpr size_t kLinks = 5;

struct TaskMessage {
  uint16_t word = 0;
  uint16_t sub = 0;
  uint32_t first = 0;
  uint32_t second = 0;
  uint32_t third = 0;
  bool operator==(const TaskMessage&) const = default;
};

// Board byte order.
std::vector<uint8_t> message_bytes(const TaskMessage& m);
TaskMessage message_from(const uint8_t* bytes);

// The fields of a page record the board writes (host order).
struct PageRecord {
  uint32_t count = 0;         // 0: bytes of data of this piece
  uint32_t data = 0;          // 4: its board address
  uint16_t line_pixels = 0;   // 8: pixels per stored line
  uint16_t width = 0;         // 10
  uint16_t height = 0;        // 12
  uint16_t window[4] = {};    // 16: x, y, width, height
  uint16_t format = 0;        // 24
  uint16_t kind = 0;          // 26
  uint16_t references = 0;    // 28
  uint32_t flags = 0;         // 32: patch code bits 0-5, skew bit 12
  uint16_t x_dpi = 0;         // 36
  uint16_t y_dpi = 0;         // 38
  uint16_t side = 0;          // 44: 0 front, 1 back
  uint16_t bits = 0;          // 48
  uint16_t samples = 0;       // 50
  int16_t skew = -32768;      // 52
  uint16_t results = 0;       // 54: barcode records in the list
  uint32_t result_list = 0;   // 56
  uint32_t learn_record = 0;  // 60
  uint32_t document = 0;      // 72
  uint32_t roll = 0;          // 76
  std::string endorser;       // 80: at most 79 characters
  std::string image_address;  // 160: at most 44 characters
};
std::vector<uint8_t> page_record_bytes(const PageRecord& r);
PageRecord page_record_from(const uint8_t* bytes);

// What a job scans, as the scanner's settings give it.
struct ScanShape {
  uint32_t dpi = 300;
  uint16_t bits = 1;
  uint16_t samples = 1;
  uint32_t width = 2550;   // pixels
  uint32_t height = 3300;
};
// The shape from the scanner's items: resolution code (1), paper size
// bit (2), bits per sample (351) and samples per pixel (352).
ScanShape shape_from_scanner(ScannerStandIn& scanner);

class BoardTasks {
 public:
  // Serves the task commands on that OS; the scanner (may be null) gives
  // the session's settings and takes stop requests, the stack the paper.
  BoardTasks(Board& board, StandInOs& os, ScannerStandIn* scanner, PageStack& stack);
  // The OS answers the task commands as unknown from then on.
  ~BoardTasks();
  BoardTasks(const BoardTasks&) = delete;
  BoardTasks& operator=(const BoardTasks&) = delete;

  static uint32_t handle_of(uint32_t object) { return 0x00A10000u | object; }

  // The version a task answers its query with; 0: it does not answer.
  void set_version(uint32_t object, uint16_t version);
  // The shape pages are scanned in when there is no scanner.
  void set_shape(const ScanShape& shape);
  // The feeder's pace: each sheet takes 60000 / sheets_per_minute ms from
  // when the scanner may take it (0: at once).
  void set_pace(uint32_t sheets_per_minute);
  // The scanner stops delivering from that sheet (from 1) of the feeder
  // on: its requests wait for ever (0: never).
  void set_stall_at_sheet(uint32_t sheet);

  // What tests look at.
  std::vector<TaskMessage> mailbox(uint32_t object);
  uint32_t sides_delivered();
  bool job_running();

 private:
  struct Work;
  struct Job {
    bool running = false;
    uint32_t scan_block = 0;
    uint32_t pages = 0xFFFF;  // sides the job asks for
    bool duplex = false;
    uint32_t delivered = 0;   // sides
    bool back_owed = false;   // the back of the last sheet went with its front
    size_t stops_seen = 0;
    ScanShape shape;
    uint32_t sheet = 0;
    bool disk_first_block = true;
    uint16_t pre_scan = 0;    // scan block word 60
  };
  // A page request as it waits for the scanner.
  struct Request {
    uint32_t first = 0, second = 0;  // the host's records, handed back once served
    std::string endorser;
  };
  struct DiskPage {
    std::vector<uint8_t> data;
    uint32_t lines = 0;
  };

  std::optional<OsAnswer> serve(const OsCommand& command);
  OsAnswer send(const OsCommand& command);
  OsAnswer take(const OsCommand& command, bool wait_form);
  void post(uint32_t object, const TaskMessage& m);
  void post_status(uint32_t status);
  std::optional<uint32_t> object_of(uint32_t handle) const;

  // The job.
  void start_job(uint32_t scan_block);
  void end_job();
  void page_request(const TaskMessage& m);
  void pump();
  bool serve_head();
  bool feeder_ready();
  size_t sides_waiting();
  size_t stop_requests();
  void hand_back(const Request& request);
  void scan_sheet(const std::string& endorser);
  void disk_block(const TaskMessage& m);

  // The page down the links.
  uint32_t run(uint32_t object, uint32_t block, Work& work, int depth);
  uint32_t follow_links(const std::vector<uint8_t>& block, Work& work, int depth);
  uint32_t step(uint32_t object, const std::vector<uint8_t>& block, Work& work);
  uint32_t compress(uint16_t code, Work& work);
  uint32_t output(const std::vector<uint32_t>& objects, const std::vector<uint8_t>& from_block, Work& work);
  uint32_t write_results(const Work& work, uint32_t* list);
  void release_page(const std::vector<uint32_t>& addresses);
  bool read_block(uint32_t address, uint32_t bytes, std::vector<uint8_t>* out);

  Board& board_;
  StandInOs& os_;
  ScannerStandIn* scanner_;
  PageStack& stack_;
  std::mutex mutex_;  // what tests read; taken inside the OS's lock
  std::map<uint32_t, std::deque<TaskMessage>> mailboxes_;
  std::map<uint32_t, uint16_t> versions_;
  std::optional<ScanShape> shape_;
  Job job_;
  DiskPage disk_;
  std::deque<Request> requests_;
  std::vector<uint32_t> waiting_;  // last-piece records of sides handed out
  uint64_t pace_us_ = 0;
  uint64_t last_sheet_us_ = 0;
  std::optional<uint64_t> sheet_due_us_;  // the head request's sheet, once the feeder took it
  uint32_t stall_sheet_ = 0;
};

}  // namespace acbboard
