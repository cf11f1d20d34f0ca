// A run of attribute calls on one scanner handle.

#include "board_scanner/scanner_io.h"

namespace trn {

ZERR ScannerCalls::call(WORD cls, WORD item, DWORD value, DWORD* out) {
  ZERR paper = 0;
  const ZERR status = scn_attr(board_, handle_, cls, item, value, nullptr, nullptr, out, &paper);
  if (paper != 0) paper_ = paper;
  return status;
}

ZERR ScannerCalls::status() {
  ZERR paper = 0;
  const ZERR status = scn_attr_all(board_, handle_, kAttrStatus, 0, 0, nullptr, nullptr, nullptr, &paper, pair_);
  if (paper != 0) paper_ = paper;
  return status;
}

}  // namespace trn
