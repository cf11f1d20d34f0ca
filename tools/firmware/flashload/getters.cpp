// The settings the module answers itself: the description's file path, the
// texts the inquiry read, the status text, and the block counts.

#include <algorithm>
#include <cstring>
#include <iterator>

#include "instance.h"

namespace flashload {
namespace {

// The one row of the result-text table; every code reads as its text.
struct ResultText {
  ZERR code;
  const char* text;
};
constexpr ResultText kResultTexts[] = {{-1, "**** Unknown Error"}};

const char* result_text(ZERR code) {
  for (const ResultText& row : kResultTexts) {
    if (row.code == code) return row.text;
  }
  return kResultTexts[std::size(kResultTexts) - 1].text;
}

// Cut to the caller's size: at most size - 1 characters and a zero.
ZERR copy_text(const char* text, DWORD_PTR value, DWORD size) {
  if (size == 0) return ZERR_OK;
  const size_t n = std::min<size_t>(std::strlen(text), size - 1);
  auto* out = reinterpret_cast<char*>(value);
  std::memcpy(out, text, n);
  out[n] = '\0';
  return ZERR_OK;
}

ZERR copy_number(DWORD number, DWORD_PTR value, DWORD size) {
  if (size < sizeof(DWORD)) return ZERR_PARAM_SIZE;
  std::memcpy(reinterpret_cast<void*>(value), &number, sizeof number);
  return ZERR_OK;
}

// Descriptions read, and an index among them: 0 (the scanner on the bus) to
// the count, never past the tables.
ZERR check_index(const FlashLoadInstance& self) {
  if (self.dwScannerCount == 0) return kSequenceError;
  if (self.dwScannerIndex > self.dwScannerCount || self.dwScannerIndex >= kMostDescriptions) return ZERR_BAD_VALUE;
  return ZERR_OK;
}

// The description's path of the kind `dwfFWFileType` names; empty for the
// scanner on the bus or a kind the description does not have.
ZERR file_name(const FlashLoadInstance& self, DWORD_PTR value, DWORD size) {
  if (ZERR status = check_index(self)) return status;
  int kind = -1;
  for (int k = 0; k < kFileKinds; ++k) {
    if (self.dwfFWFileType == (1u << k)) kind = k;
  }
  if (kind < 0) return ZERR_BAD_VALUE;
  const char* path = self.paths[kind][self.dwScannerIndex];
  return copy_text(path != nullptr ? path : "", value, size);
}

ZERR inquired_text(const FlashLoadInstance& self, const char* text, DWORD_PTR value, DWORD size) {
  if (ZERR status = check_index(self)) return status;
  return copy_text(text, value, size);
}

}  // namespace

ZERR get(FlashLoadInstance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  // Only values are the module's own; a capability or a type is the table's.
  const bool own = index == 0 && (id == kFileName || (id >= kScannerName && id <= kScannerModel));
  if (!own) return ZPM_DefProcessProc(&self, ZPM_MSG_GET, id, index, value, size);
  if (value == 0) return ZERR_NULL;
  switch (id) {
    case kFileName:
      return file_name(self, value, size);
    case kScannerName:
      return inquired_text(self, self.szScannerName, value, size);
    case kFirmwareVersion:
      return inquired_text(self, self.szCVNFWVer, value, size);
    case kScannerModel:
      return inquired_text(self, self.szScannerModel, value, size);
    case kStatusText:
      return copy_text(result_text(self.lastResult), value, size);
    case kBlocksTotal: {
      DWORD blocks = 0;
      if (ZERR status = blocks_total(self, &blocks)) return status;
      return copy_number(blocks, value, size);
    }
    default:  // kBlocksSent
      return copy_number(self.dwBlocksSent, value, size);
  }
}

}  // namespace flashload
