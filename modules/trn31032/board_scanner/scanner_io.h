#pragma once
// A run of attribute calls on one scanner handle: each answer's paper out
// or jam is kept for the caller, and the status pair of the last status
// call for the stale-connection test.

#include <cstddef>
#include <cstring>

#include "board_scanner/scanner_attr.h"
#include "module/instance.h"

namespace trn {

// Attribute classes besides those of scanner_attr.h.
constexpr WORD kAttrMinimum = 10;
constexpr WORD kAttrMaximum = 11;

// A field of the scanner block by the item that carries it.
struct BlockField {
  WORD item;
  size_t offset;
  size_t width;  // 2 or 4 bytes
};
inline void put_field(ScannerBlock& block, const BlockField& field, DWORD value) {
  std::memcpy(reinterpret_cast<BYTE*>(&block) + field.offset, &value, field.width);
}

class ScannerCalls {
 public:
  ScannerCalls(const TrnInstance& self, DWORD handle)
      : board_(static_cast<DWORD>(self.board.number)), handle_(handle) {}

  // The third answer value of a class on an item into `out` (may be null).
  ZERR call(WORD cls, WORD item, DWORD value, DWORD* out);
  ZERR set(WORD item, DWORD value) { return call(kAttrSet, item, value, nullptr); }
  ZERR read(WORD cls, WORD item, DWORD* out) { return call(cls, item, 0, out); }
  // Class 2 item 0: the scanner's status, its pair kept.
  ZERR status();
  ZERR commit() { return call(kAttrCommit, 0, 0, nullptr); }
  // Sets each item of a list to the value the function gives it.
  template <typename Value>
  ZERR set_all(std::initializer_list<WORD> items, Value value) {
    for (WORD item : items) {
      if (ZERR status = set(item, value(item))) return status;
    }
    return ZERR_OK;
  }

  DWORD handle() const { return handle_; }
  // Paper out (-37) or jam (-38) of any answer so far, else 0.
  ZERR paper() const { return paper_; }
  // The scanner status of the last status call (class 2).
  DWORD scanner_status() const { return pair_[0]; }
  // A scanner status of class 0x2000: the connection must be opened again.
  bool stale() const { return (pair_[0] & 0xF000) == 0x2000; }

 private:
  DWORD board_;
  DWORD handle_;
  ZERR paper_ = 0;
  DWORD pair_[2] = {0, 0};
};

}  // namespace trn
