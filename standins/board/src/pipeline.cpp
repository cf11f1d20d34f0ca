// The board's scan pipeline: jobs, page requests, sheets from the feeder,
// pages down the tasks' links, and page records with their data in board
// memory for the page output tasks.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "acbboard/tasks.h"
#include "win/clock.h"
#include "board_bytes.h"
#include "acbboard/page_coding.h"
#include "page_steps.h"

namespace acbboard {
namespace {

// Fields of a block read from board memory.
uint16_t be16(const std::vector<uint8_t>& b, size_t at) { return acbboard::be16(b.data() + at); }
uint32_t be32(const std::vector<uint8_t>& b, size_t at) { return acbboard::be32(b.data() + at); }

// Parameter block sizes by object (0: the object has no block).
struct BlockSize {
  uint32_t object, bytes;
};
constexpr BlockSize kBlockSizes[] = {{kTaskScan, 100},       {kTaskRotate, 56}, {kTaskCompress, 72},
                                     {kTaskScale, 64},       {kTaskDecompress, 84}, {kTaskBarcode, 88},
                                     {kTaskDeskew, 68},      {kTaskPatch, 68}};
static_assert(std::size(kBlockSizes) == 8);

uint32_t block_bytes(uint32_t object) {
  for (const BlockSize& row : kBlockSizes)
    if (row.object == object) return row.bytes;
  return 0;
}

bool is_output(uint32_t object) { return object == kTaskOutput || object == kTaskOutputSecond; }

constexpr int kMostSteps = 16;             // links deeper than this are a loop
constexpr uint32_t kSmallestPiece = 1024;  // bytes of coded data in a piece at least
constexpr size_t kMostResults = 255;
constexpr size_t kMostDiskBytes = 64u << 20;
constexpr size_t kEndorserTextAt = 8;      // in the endorser record
constexpr uint32_t kEndorserRecordBytes = 88;
constexpr int kJpegQuality = 80;

// A colour page's lines with red and blue swapped.
std::vector<uint8_t> bgr_lines(const PageImage& page) {
  std::vector<uint8_t> out = page.data;
  for (uint32_t y = 0; y < page.height; ++y) {
    uint8_t* line = out.data() + size_t{y} * page.stride;
    for (uint32_t x = 0; x < page.width; ++x) std::swap(line[3 * size_t{x}], line[3 * size_t{x} + 2]);
  }
  return out;
}

}  // namespace

struct BoardTasks::Work {
  PageImage image;
  std::vector<uint8_t> coded;
  uint16_t format = kFormatRaw;
  uint16_t side = 0;
  uint32_t dpi = 300;
  uint32_t flags = 0;
  int16_t skew = -32768;
  bool read_barcodes = false;
  bool jams = false;  // the scanner jams part way through this side
  std::string endorser;
  uint32_t document = 0;
};

bool BoardTasks::read_block(uint32_t address, uint32_t bytes, std::vector<uint8_t>* out) {
  if (address == 0 || bytes == 0 || !os_.holds(address, bytes)) return false;
  out->resize(bytes);
  board_.read_bytes(address, out->data(), bytes);
  return true;
}

void BoardTasks::start_job(uint32_t scan_block) {
  std::vector<uint8_t> block;
  if (!read_block(scan_block, block_bytes(kTaskScan), &block)) {
    post_status(kOsBadParameter);
    return;
  }
  job_.running = true;
  job_.scan_block = scan_block;
  job_.pages = be16(block, 54);
  job_.duplex = be16(block, 64) == 1;
  job_.delivered = 0;
  job_.back_owed = false;
  job_.shape = shape_ ? *shape_ : scanner_ ? shape_from_scanner(*scanner_) : ScanShape{};
  job_.pre_scan = be16(block, 60);
  job_.stops_seen = stop_requests();
}

// The requests the scanner will not serve go back with their records.
void BoardTasks::end_job() {
  job_.running = false;
  job_.back_owed = false;
  for (const Request& request : requests_) hand_back(request);
  requests_.clear();
  sheet_due_us_.reset();
}

size_t BoardTasks::stop_requests() {
  size_t stops = 0;
  if (scanner_) {
    for (const AttributeCall& call : scanner_->attribute_calls())
      if (call.op == 5 && call.item == 100 && call.value == 4) ++stops;
  }
  return stops;
}

void BoardTasks::hand_back(const Request& request) {
  if (request.first != 0 || request.second != 0)
    post(kTaskScannerControl, {kMsgStart, 0, request.first, request.second, 0});
}

void BoardTasks::page_request(const TaskMessage& m) {
  Request request{m.first, m.second, {}};
  std::vector<uint8_t> record;
  if (read_block(m.second, kEndorserRecordBytes, &record)) {
    const char* text = reinterpret_cast<const char*>(record.data() + kEndorserTextAt);
    request.endorser.assign(text, strnlen(text, kEndorserRecordBytes - kEndorserTextAt));
  }
  requests_.push_back(std::move(request));
  pump();
}

void BoardTasks::pump() {
  while (!requests_.empty() && serve_head()) requests_.pop_front();
}

// The request at the head of the queue answered; false while it waits for
// the feeder.
bool BoardTasks::serve_head() {
  const Request& request = requests_.front();
  if (!job_.running) {
    post_status(kStatusBadSequence);
  } else if (job_.duplex && job_.back_owed) {
    job_.back_owed = false;  // that side went with its front
  } else if (job_.pages != 0xFFFF && job_.delivered >= job_.pages) {
    post_status(kStatusBadSequence);
  } else if (const size_t stops = stop_requests(); stops > job_.stops_seen) {
    job_.stops_seen = stops;
    post_status(kStatusStopped);
  } else if (!feeder_ready()) {
    return false;
  } else {
    scan_sheet(request.endorser);
  }
  hand_back(request);
  return true;
}

// Whether the scanner takes the next sheet now: it has room by the
// pre-scan count, is not stalled, and the sheet has had its time in the
// feeder.
bool BoardTasks::feeder_ready() {
  const size_t waiting = sides_waiting();
  const size_t sides = job_.duplex ? 2 : 1;
  if (waiting != 0 && waiting + sides > size_t{job_.pre_scan} + 1) return false;
  if (stall_sheet_ != 0 && stack_.fed() + 1 >= stall_sheet_) return false;
  if (pace_us_ == 0) return true;
  const uint64_t now = zwin::clock::now_us();
  if (!sheet_due_us_) sheet_due_us_ = std::max(now, last_sheet_us_) + pace_us_;
  if (now < *sheet_due_us_) return false;
  sheet_due_us_.reset();
  last_sheet_us_ = now;
  return true;
}

// Sides handed to the output tasks whose last piece the host has not taken.
size_t BoardTasks::sides_waiting() {
  std::erase_if(waiting_, [this](uint32_t record) {
    for (uint32_t object : {kTaskOutput, kTaskOutputSecond}) {
      for (const TaskMessage& m : mailboxes_[object])
        if (m.word == kMsgStart && m.second == record) return false;
    }
    return true;
  });
  return waiting_.size();
}

void BoardTasks::scan_sheet(const std::string& endorser) {
  Sheet sheet;
  std::string misfed;
  const FeedResult fed = stack_.feed(&sheet, &misfed);
  switch (fed) {
    case FeedResult::kEmpty:
      post_status(kScannerPaperOut);
      return;
    case FeedResult::kMisfeed:
      // The scanner stops on it as on a jam; the person at the scanner is
      // told which sheet and why.
      std::fprintf(stderr, "simulated board: the feeder misfeeds %s\n", misfed.c_str());
      post_status(kScannerJam);
      return;
    case FeedResult::kJam:
      post_status(kScannerJam);
      return;
    case FeedResult::kStopped:
      post_status(kStatusStopped);
      return;
    case FeedResult::kSheet:
    case FeedResult::kJamMidPage:
      break;
  }
  ++job_.sheet;
  const ScanShape& shape = job_.shape;
  for (uint16_t side = 0; side < (job_.duplex ? 2 : 1); ++side) {
    Work work;
    PageImage source = side == 0       ? std::move(sheet.front)
                       : sheet.back ? std::move(*sheet.back)
                                    : blank_page(shape.width, shape.height, shape.bits, shape.samples);
    work.image = fit_page(std::move(source), shape.width, shape.height, shape.bits, shape.samples);
    work.side = side;
    work.dpi = shape.dpi;
    work.document = job_.sheet;
    work.jams = fed == FeedResult::kJamMidPage;
    if (side == 0) work.endorser = endorser;
    const uint32_t status = run(kTaskScan, job_.scan_block, work, 0);
    recycle_page(std::move(work.image));  // the board has the side
    if (status != 0) {
      post_status(status);
      return;
    }
    ++job_.delivered;
  }
  job_.back_owed = job_.duplex;
}

// A block of a page the host hands in: the board takes its record and
// data, and runs the page down the decompression task's links once its
// last block is in.
void BoardTasks::disk_block(const TaskMessage& m) {
  std::vector<uint8_t> bytes;
  if (!read_block(m.second, kPageRecordBytes, &bytes)) {
    post_status(kOsBadParameter);
    return;
  }
  const PageRecord record = page_record_from(bytes.data());
  const bool data_ok = record.count == 0 || (record.data != 0 && os_.holds(record.data, record.count));
  if (!data_ok || disk_.data.size() + record.count > kMostDiskBytes) {
    os_.release(m.second);
    disk_ = {};
    post_status(kOsBadParameter);
    return;
  }
  const size_t had = disk_.data.size();
  disk_.data.resize(had + record.count);
  if (record.count != 0) board_.read_bytes(record.data, disk_.data.data() + had, record.count);
  os_.release(m.second);
  if (record.data != 0) os_.release(record.data);
  if ((record.kind & 0x0FFF) != kPieceLast) return;

  std::optional<PageImage> page;
  const bool bitonal = record.bits <= 1 && record.samples <= 1;
  if (bitonal && record.format == kFormatG4) {
    page = decode_g4(disk_.data, record.width, record.height);
  } else if (bitonal && record.format == kFormatRaw && record.line_pixels != 0 && record.width <= record.line_pixels) {
    const uint32_t line_bytes = (record.line_pixels + 7u) / 8u;
    const uint32_t lines = static_cast<uint32_t>(disk_.data.size() / line_bytes);
    page = blank_page(record.width, lines, 1, 1);
    for (uint32_t y = 0; y < lines; ++y)
      std::memcpy(page->data.data() + size_t{y} * page->stride, disk_.data.data() + size_t{y} * line_bytes,
                  std::min<uint32_t>(line_bytes, page->stride));
  }
  disk_ = {};
  if (!page || page->height == 0) {
    post_status(kStatusBadCombination);
    return;
  }
  Work work;
  work.image = std::move(*page);
  work.dpi = record.x_dpi != 0 ? record.x_dpi : 300;
  work.document = ++job_.sheet;
  if (uint32_t status = run(kTaskDecompress, m.first, work, 0)) post_status(status);
}

uint32_t BoardTasks::run(uint32_t object, uint32_t block_address, Work& work, int depth) {
  if (depth > kMostSteps) return kOsBadParameter;
  std::vector<uint8_t> block;
  if (!read_block(block_address, block_bytes(object), &block)) return kOsBadParameter;
  if (uint32_t status = step(object, block, work)) return status;
  return follow_links(block, work, depth);
}

uint32_t BoardTasks::follow_links(const std::vector<uint8_t>& block, Work& work, int depth) {
  std::vector<uint32_t> outputs;
  std::vector<std::pair<uint32_t, uint32_t>> next;  // object, block address
  for (size_t i = 0; i < kLinks; ++i) {
    const uint32_t handle = be32(block, 4 * i);
    if (handle == 0) continue;
    std::optional<uint32_t> object = object_of(handle);
    if (!object || (!is_output(*object) && block_bytes(*object) == 0)) return kOsBadParameter;
    if (is_output(*object)) {
      if (std::find(outputs.begin(), outputs.end(), *object) == outputs.end()) outputs.push_back(*object);
    } else {
      next.emplace_back(*object, be32(block, 20 + 4 * i));
    }
  }
  if (!outputs.empty()) {
    if (uint32_t status = output(outputs, block, work)) return status;
  }
  for (size_t i = 0; i < next.size(); ++i) {
    if (i + 1 == next.size()) return run(next[i].first, next[i].second, work, depth + 1);
    Work copy = work;
    if (uint32_t status = run(next[i].first, next[i].second, copy, depth + 1)) return status;
  }
  return 0;
}

// The compress task's coding of the page (code: the block's format word).
uint32_t BoardTasks::compress(uint16_t code, Work& work) {
  if (code == kFormatRaw) return 0;
  if (code == kFormatJpeg) {
    if (!encode_jpeg(work.image, kJpegQuality, &work.coded)) return kStatusBadCombination;
    work.format = kFormatJpeg;
    return 0;
  }
  FaxCoding coding = FaxCoding::kG4;
  if (code == kFormatG31D) {
    coding = FaxCoding::kG3OneD;
  } else if (code == kFormatG32D) {
    coding = FaxCoding::kG3TwoD;
  } else if (code != kFormatG4 && code != kCompressNative) {
    return kStatusBadCombination;
  }
  if (!encode_fax(work.image, coding, &work.coded)) return kStatusBadCombination;
  reverse_bit_order(&work.coded);
  work.format = code == kCompressNative ? kFormatG4 : code;
  return 0;
}

// What one task does to the page; option words as the host's block holds them.
uint32_t BoardTasks::step(uint32_t object, const std::vector<uint8_t>& block, Work& work) {
  const bool coded = work.format != kFormatRaw;
  switch (object) {
    case kTaskRotate: {
      if (coded) return kStatusBadCombination;
      std::optional<int> quarter_turns = rotation_turns(be16(block, work.side == 0 ? 48 : 50));
      if (!quarter_turns) return kStatusBadCombination;
      if (*quarter_turns != 0) work.image = rotate_page(work.image, *quarter_turns);
      return 0;
    }
    case kTaskCompress: {
      if (coded) return kStatusBadCombination;
      // The CPU clock is a system call: read only while metering.
      const bool metered = os_.metered();
      const uint64_t start = metered ? thread_cpu_ns() : 0;
      const uint32_t status = compress(be16(block, 48), work);
      if (metered) os_.add_coding_time(thread_cpu_ns() - start);
      return status;
    }
    case kTaskBarcode:
      work.read_barcodes = true;
      return 0;
    case kTaskDeskew:
      work.skew = work.image.skew;
      if (work.skew != -32768) work.flags |= 1u << 12;
      return 0;
    case kTaskPatch:
      work.flags = (work.flags & ~0x3Fu) | (work.image.patch & 0x3Fu);
      return 0;
    default:  // scan, scaling, decompression: the page passes as it is
      return 0;
  }
}

// The barcode result records, chained; the address of the first.
uint32_t BoardTasks::write_results(const Work& work, uint32_t* list) {
  *list = 0;
  const std::vector<PageBarcode>& found = work.image.barcodes;
  const size_t n = std::min(found.size(), kMostResults);
  std::vector<uint32_t> addresses;
  for (size_t i = 0; i < n; ++i) {
    uint32_t at = os_.allocate(kResultRecordBytes);
    if (at == 0) {
      release_page(addresses);
      return kStatusNoResources;
    }
    addresses.push_back(at);
  }
  for (size_t i = 0; i < n; ++i) {
    uint8_t r[kResultRecordBytes] = {};
    put_be32(r + 4, i + 1 < n ? addresses[i + 1] : 0);
    put_be16(r + 10, found[i].angle);
    put_be16(r + 14, found[i].type);
    put_be16(r + 28, found[i].x);
    put_be16(r + 30, found[i].y);
    std::memcpy(r + 40, found[i].text.data(), std::min<size_t>(found[i].text.size(), 64));
    board_.write_bytes(addresses[i], r, sizeof r);
  }
  if (n != 0) *list = addresses[0];
  return 0;
}

void BoardTasks::release_page(const std::vector<uint32_t>& addresses) {
  for (uint32_t at : addresses) os_.release(at);
}

// The page to the output tasks: pieces by the handing task's mode, each a
// record (and its data) in board memory that every output task named
// reads once.
uint32_t BoardTasks::output(const std::vector<uint32_t>& objects, const std::vector<uint8_t>& from_block, Work& work) {
  const bool coded = work.format != kFormatRaw;
  const PageImage& image = work.image;
  // Colour lines leave the board in blue, green, red order, as the host
  // keeps colour lines.
  std::vector<uint8_t> bgr;
  if (!coded && image.samples == 3) bgr = bgr_lines(image);
  const std::vector<uint8_t>& data = coded ? work.coded : image.samples == 3 ? bgr : image.data;
  size_t piece = data.size();
  if (be16(from_block, 40) == kPieces && be32(from_block, 44) != 0) {
    const uint32_t asked = be32(from_block, 44);
    piece = coded ? std::max(asked, kSmallestPiece) : size_t{std::max<uint32_t>(1, asked / image.stride)} * image.stride;
  }
  piece = std::max<size_t>(piece, 1);
  const size_t whole = std::max<size_t>(1, (data.size() + piece - 1) / piece);
  // A side the scanner jams in: the pieces read before the jam, never the last.
  const size_t pieces = work.jams ? whole / 2 : whole;

  std::vector<uint32_t> held;  // everything this page has taken so far
  uint32_t list = 0;
  if (work.read_barcodes && !work.jams) {
    if (uint32_t status = write_results(work, &list)) return status;
    for (uint32_t at = list; at != 0;) {
      held.push_back(at);
      at = board_.read32(at + 4);
    }
  }
  std::vector<uint32_t> records;
  for (size_t i = 0; i < pieces; ++i) {
    const size_t begin = i * piece, count = std::min(piece, data.size() - std::min(begin, data.size()));
    uint32_t data_at = count != 0 ? os_.allocate(static_cast<uint32_t>(count)) : 0;
    uint32_t record_at = os_.allocate(kPageRecordBytes);
    if ((count != 0 && data_at == 0) || record_at == 0) {
      if (data_at) os_.release(data_at);
      if (record_at) os_.release(record_at);
      release_page(held);
      return kStatusNoResources;
    }
    if (count != 0) board_.write_bytes(data_at, data.data() + begin, count);
    PageRecord r;
    r.count = static_cast<uint32_t>(count);
    r.data = data_at;
    r.line_pixels = static_cast<uint16_t>(image.stride * 8 / (image.bits * image.samples));
    r.width = static_cast<uint16_t>(image.width);
    r.height = static_cast<uint16_t>(image.height);
    r.window[2] = r.width;
    r.window[3] = r.height;
    r.format = work.format;
    r.kind = i + 1 == whole ? kPieceLast : i == 0 ? kPieceFirst : kPieceMore;
    r.references = static_cast<uint16_t>(objects.size());
    r.flags = work.flags;
    r.x_dpi = r.y_dpi = static_cast<uint16_t>(work.dpi);
    r.side = work.side;
    r.bits = image.bits;
    r.samples = image.samples;
    r.skew = work.skew;
    if (i + 1 == whole && list != 0) {
      r.results = static_cast<uint16_t>(std::min(work.image.barcodes.size(), kMostResults));
      r.result_list = list;
    }
    r.document = work.document;
    r.endorser = work.endorser;
    const std::vector<uint8_t> bytes = page_record_bytes(r);
    board_.write_bytes(record_at, bytes.data(), bytes.size());
    held.push_back(record_at);
    if (data_at) held.push_back(data_at);
    records.push_back(record_at);
  }
  for (uint32_t record_at : records)
    for (uint32_t object : objects) post(object, {kMsgStart, 0, 0, record_at, 0});
  if (!work.jams && !records.empty()) waiting_.push_back(records.back());
  return work.jams ? kScannerJam : 0;
}

}  // namespace acbboard
