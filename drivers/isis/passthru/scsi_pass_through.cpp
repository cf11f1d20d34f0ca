// SCAN_DRV_USER0: the record's checks, the data's board memory and the run
// of the request through the shared board SCSI request routines.

#include "scsi_pass_through.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "isis/pixdrv.h"
#include "scsi_request.h"
#include "zcl/files.h"

namespace zvrscan {
namespace {

constexpr SHORT kMostCommand = 10;
constexpr SHORT kNoData = 0, kToScanner = 1, kFromScanner = 2;
constexpr uint8_t kFlags[] = {0x18, 0x10, 0x08};
constexpr size_t kMostSense = 18;
constexpr uint8_t kBoardSense = 14;
constexpr BYTE kNoTargetYet = 7;

struct Target {
  bool searched = false;
  BYTE id = kNoTargetYet;
};
// The per-process state: one pass-through runs at a time on the host's thread.
Target& target() {
  static Target t;
  return t;
}
trnaspi::AcbScsiRequest& request_area() {
  static trnaspi::AcbScsiRequest r;
  return r;
}

int16_t field16(const BYTE* record, size_t offset) {
  int16_t v = 0;
  std::memcpy(&v, record + offset, sizeof v);
  return v;
}

struct Command {
  SHORT length = 0, direction = 0, data = 0;
  size_t sense = 0;
};

// The record's fields, or false when any is out of range or the record
// (with its data) is not the caller's memory.
bool read_record(BYTE* record, Command* c) {
  if (record == nullptr || !ZCLIsValidDataPtr(record, kRecordData, ZCL_PTR_READ | ZCL_PTR_WRITE)) return false;
  c->length = field16(record, kRecordCommandLength);
  c->direction = field16(record, kRecordDirection);
  c->data = field16(record, kRecordDataLength);
  const int16_t sense = field16(record, kRecordSenseSize);
  c->sense = std::min<size_t>(sense > 0 ? static_cast<size_t>(sense) : 0, std::min(kMostSense, kRecordSenseRoom));
  if (c->length < 1 || c->length > kMostCommand) return false;
  if (c->direction < kNoData || c->direction > kFromScanner || c->data < 0) return false;
  const DWORD access = c->direction == kFromScanner ? ZCL_PTR_WRITE : ZCL_PTR_READ;
  return c->data == 0 || ZCLIsValidDataPtr(record + kRecordData, static_cast<DWORD>(c->data), access) != FALSE;
}

// Board memory for the data, rounded up to 4 bytes, released on every path.
class BoardData {
 public:
  BoardData(DWORD board, DWORD bytes) : board_(board) {
    if (bytes != 0) failed_ = trnaspi::allocate(board, bytes, &address_) != 0;
  }
  ~BoardData() {
    if (address_ != 0) trnaspi::release(board_, address_);
  }
  BoardData(const BoardData&) = delete;
  BoardData& operator=(const BoardData&) = delete;
  bool failed() const { return failed_; }
  DWORD address() const { return address_; }

 private:
  DWORD board_;
  DWORD address_ = 0;
  bool failed_ = false;
};

const trnaspi::AcbScsiRequest& build_request(const BYTE* record, const Command& c, DWORD buffer) {
  trnaspi::AcbScsiRequest& r = request_area();
  r = trnaspi::AcbScsiRequest{};
  r.kind = trnaspi::kKindExecute;
  r.adapter = 0;
  r.direction = kFlags[c.direction];
  r.target = target().id;
  r.lun = 0;
  r.dataLength = static_cast<uint32_t>(static_cast<int32_t>(c.data));
  r.senseLength = kBoardSense;
  r.buffer = buffer;
  r.cdbLength = static_cast<uint8_t>(c.length);
  std::memcpy(r.cdbAndSense, record + kRecordCommand, static_cast<size_t>(c.length));
  r.transferKind = 0;
  return r;
}

// Steps 3 to 9 on the open board: true when the scanner answered good.
bool run_on_board(DWORD board, BYTE* record, const Command& c) {
  const DWORD d = static_cast<DWORD>(c.data);
  const DWORD rounded = (d + 3) / 4 * 4;
  BoardData data(board, rounded);
  if (data.failed()) return false;
  if (c.direction == kToScanner && d != 0) {
    // Exactly d bytes come from the record; the rounding is zeros.
    std::vector<BYTE> padded(rounded, 0);
    std::memcpy(padded.data(), record + kRecordData, d);
    if (AcbWriteNByte(board, padded.data(), data.address(), rounded) != 0) return false;
  }
  const auto& request = build_request(record, c, data.address());
  const trnaspi::SenseArea sense{record + kRecordSense, c.sense};
  if (trnaspi::run_request(board, request, sense, trnaspi::kDriverParameterBytes) != 0) return false;
  if (c.direction == kFromScanner && d != 0) {
    return AcbReadNByte(board, data.address(), record + kRecordData, d) == 0;
  }
  return true;
}

}  // namespace

SHORT scsi_pass_through(BYTE* record, const BoardOpener& open) {
  Command c;
  if (!read_record(record, &c)) return PIX_ERR_BAD_PARAM;
  DWORD board = 0;
  if (SHORT opened = open(&board)) return opened;
  if (!target().searched) {
    target().searched = true;
    trnaspi::find_target(board, trnaspi::kDriverParameterBytes, &target().id);
  }
  const bool good = run_on_board(board, record, c);
  AcbClose(board);
  return good ? 0 : PIX_ERR_NOT_READY;
}

BYTE pass_through_target() { return target().id; }

void forget_target() { target() = Target{}; }

}  // namespace zvrscan
