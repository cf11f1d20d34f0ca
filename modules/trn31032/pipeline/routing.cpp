// The route of the next page through the board tasks, the scan task's
// hand-over mode for multi-bit pages, and the board memory a job may use
// ahead of the page being delivered.

#include <algorithm>
#include <cstring>

#include "binding/command_blocks.h"
#include "pipeline/pipeline.h"
#include "pipeline/status.h"
#include "zcl/profile.h"

namespace trn {
namespace {

// Chooses the board tasks the next page passes through and works out how much board memory a job
// may take. route_page clears the scan task's links, then sends a multi-bit page straight to the
// output, and a bitonal one through the rotate task when the board must turn it and then the
// compress task. Modes and piece sizes stay in the instance, where the block writers read them, so
// the route must be set before the blocks are written. prescan_count turns the free-memory report
// into the number of pages scanned ahead.
constexpr DWORD kNoRotation = 1;
constexpr DWORD kRotationPiece = 100000;
constexpr DWORD kCompressPiece = 0x4000;
constexpr DWORD kGrayPiece = 60000;
constexpr uint64_t kSlack = 600000;
constexpr DWORD kTwoSidedFeed = 0x100000;
constexpr ZERR kNoMemory = -50;
constexpr ZERR kBadSize = -24;
constexpr char kMainIni[] = "Zivra200.ini";
constexpr uint64_t kReserveExtra = 50000;
constexpr uint64_t kLeastReserve = 250000;

bool bitonal(const TrnInstance& self) { return self.dwScanSampPerPixel == 1 && self.dwScanBitsPerSamp == 1; }

bool two_sided(const TrnInstance& self) { return self.bDuplex && (self.srGet.capFeed & kTwoSidedFeed) != 0; }

ZERR route_bitonal(TrnInstance& self) {
  // Cleared first, so that codes of an earlier page do not linger when the board does the turning
  // or no turning is needed.
  self.rotationCodes[0] = self.rotationCodes[1] = 0;
  int last = kTypeScan;
  if (rotation_needed(self)) {
    if (scanner_turns_pages(self)) {
      self.rotationCodes[0] = scanner_rotation_code(self.dwfScanRotateAngle[0]);
      self.rotationCodes[1] = scanner_rotation_code(self.dwfScanRotateAngle[1]);
    } else {
      if (ZERR status = task_unlink(self, kTypeRotate)) return status;
      // Only rotation on the board switches a bitonal scan to pieces; otherwise the whole-page
      // mode set by route_page stands.
      self.nScanMode = kPieces;
      self.dwScanPiece = kRotationPiece;
      if (ZERR status = task_link(self, kTypeScan, kTypeRotate)) return status;
      last = kTypeRotate;
    }
  }
  if (ZERR status = task_unlink(self, kTypeCompress)) return status;
  self.nCompressMode = kPieces;
  self.dwCompressPiece = kCompressPiece;
  if (ZERR status = task_link(self, last, kTypeCompress)) return status;
  return task_link(self, kTypeCompress, kTypeOutput);
}

}  // namespace

DWORD board_rotation_code(DWORD flag) {
  if (flag & 1) return 3;
  if (flag & 2) return 0;
  if (flag & 4) return 1;
  return 2;
}

// The lowest of the three flags wins, so 6 gives 1. The results 1, 2 and 4 are tested as bits of
// capRotation.
DWORD scanner_rotation_code(DWORD flag) {
  if (flag & 1) return 0;
  if (flag & 2) return 1;
  if (flag & 4) return 2;
  return 4;
}

// Only the exact value 1 means no rotation; an angle of 0 counts as one to be turned.
bool rotation_needed(const TrnInstance& self) {
  return self.dwfScanRotateAngle[0] != kNoRotation || self.dwfScanRotateAngle[1] != kNoRotation;
}

bool scanner_turns_pages(const TrnInstance& self) {
  if (!rotation_needed(self) || !self.board.bScannerReserved) return false;
  for (DWORD angle : self.dwfScanRotateAngle) {
    if (angle != kNoRotation && (scanner_rotation_code(angle) & self.capRotation) != 0) return true;
  }
  return false;
}

ZERR route_page(TrnInstance& self) {
  self.nScanMode = kWholePages;
  if (ZERR status = task_unlink(self, kTypeScan)) return status;
  if (!bitonal(self)) {
    if (ZERR status = task_link(self, kTypeScan, kTypeOutput)) return status;
    return choose_buffering(self);
  }
  return route_bitonal(self);
}

ZERR free_memory(TrnInstance& self, uint64_t values[3]) {
  BYTE report[44] = {};
  if (ZERR status = status_xlate(zrq::acb::AcbPcbCmd3(static_cast<DWORD>(self.board.number), report), 0)) {
    return status;
  }
  // The order matters: prescan_count takes its reserve from the first of these values that is
  // large enough.
  constexpr size_t kWords[] = {0, 6, 1};
  for (size_t i = 0; i < 3; ++i) {
    DWORD v = 0;
    std::memcpy(&v, report + kWords[i] * 4, 4);
    values[i] = v;
  }
  return ZERR_OK;
}

// Both sides are rounded up to multiples of 32, and a 32 by 32 tile takes 128 bytes at one bit.
// 2550 by 3300 gives 80 * 104 * 128 = 1064960 bytes. Zero sample settings are changed to 1 in the
// instance itself.
uint64_t page_bytes(TrnInstance& self, DWORD width, DWORD height) {
  if (self.uBitsPerSample == 0) self.uBitsPerSample = 1;
  if (self.uSamplesPerPixel == 0) self.uSamplesPerPixel = 1;
  return ((uint64_t{height} + 31) / 32) * ((uint64_t{width} + 31) / 32) * 128 * self.uSamplesPerPixel *
         self.uBitsPerSample;
}

ZERR choose_buffering(TrnInstance& self) {
  uint64_t free[3] = {};
  if (ZERR status = free_memory(self, free)) return status;
  const uint64_t size = page_bytes(self, self.srGet.paperWidth, self.srGet.paperHeight);
  if (size == 0 || size > 0xFFFFFFFFu) return kNoMemory;
  uint64_t pages = 0, rest = 0;
  for (uint64_t v : free) {
    // Whole pages are counted inside each area, since a page cannot span two. With a size of
    // 1000000 and areas of 1500000, 400000 and 0, there is one page and a rest of 900000, enough
    // for single-sided whole pages.
    pages += v / size;
    rest += v % size;
  }
  const uint64_t need = two_sided(self) ? 2 : 1;
  if (pages > need || (pages == need && rest >= kSlack)) {
    self.nScanMode = kWholePages;
    return ZERR_OK;
  }
  if (need == 2) return kNoMemory;
  self.nScanMode = kPieces;
  self.dwScanPiece = kGrayPiece;
  return ZERR_OK;
}

ZERR flyby_reserve(TrnInstance& self, uint64_t* reserve) {
  *reserve = 0;
  INT postScan = self.wPostScan;
  if (ZERR status = ZCLGetProfileInt("Flyby", "PostScan", self.wPostScan, &postScan, kMainIni)) return status;
  LONG compressSize = static_cast<LONG>(self.dwCompressPiece);
  if (ZERR status = ZCLGetProfileLong("Flyby", "CompressSize", compressSize, &compressSize, kMainIni)) return status;
  // The settings are stored back, so the compress block is written with the same values the
  // reserve is based on. 4 pieces of 16384 plus 50000 make 115536, which is raised to 250000.
  self.wPostScan = static_cast<WORD>(postScan);
  self.dwCompressPiece = static_cast<DWORD>(compressSize);
  const uint64_t sum = uint64_t{self.dwCompressPiece} * self.wPostScan + kReserveExtra;
  *reserve = std::max(sum, kLeastReserve);
  return ZERR_OK;
}

ZERR prescan_count(TrnInstance& self, const PreScanShape& shape, LONG* count) {
  if (shape.size == 0 || count == nullptr) return kBadSize;
  uint64_t free[3] = {};
  if (ZERR status = free_memory(self, free)) return status;
  uint64_t reserve = 0;
  if (ZERR status = flyby_reserve(self, &reserve)) return status;
  uint64_t* room = std::find_if(free, free + 3, [reserve](uint64_t v) { return v > reserve; });
  if (room == free + 3) return kNoMemory;
  *room -= reserve;
  int64_t n = 0;
  if (shape.held) {
    // Held pages must each fit in one area, and one of them is set aside; otherwise the three
    // areas are divided as a single sum.
    for (uint64_t v : free) n += static_cast<int64_t>(v / shape.size);
    if (n == 0) return kNoMemory;
    --n;
  } else {
    n = static_cast<int64_t>((free[0] + free[1] + free[2]) / shape.size);
  }
  if (shape.boardRotation) --n;
  if ((shape.twoSided && n <= 0) || n < 0) return kNoMemory;
  int64_t want = shape.duplex ? std::max<int64_t>(2 * int64_t{self.uPreScan}, 1) : self.uPreScan;
  int64_t c = std::min(want, n);
  // One page is taken off again, though duplex keeps at least the one it has. With uPreScan 3 and
  // room for 5, simplex gives 3 - 1 = 2 and duplex min(6, 5) - 1 = 4.
  if ((!shape.duplex && c > 0) || (shape.duplex && c > 1)) --c;
  *count = static_cast<LONG>(c);
  return ZERR_OK;
}

}  // namespace trn
