// Scanner attributes through board command 158, and data blocks through
// board memory.

#include "board_scanner/scanner_attr.h"

#include "binding/acb_binding.h"
#include "binding/command_blocks.h"
#include "pipeline/status.h"

namespace trn {
namespace {

// Sends one attribute call to a scanner handle and turns its two layers of status, the board
// command's and the scanner's own, into one ZERR. Paper out and jam leave by a separate pointer so
// that a run of calls can go on. Blocks too large for a call's value travel through board memory,
// with the memory's address as the value.
constexpr ZERR kPaperOut = -37;
constexpr ZERR kPaperJam = -38;
constexpr DWORD kBadAttributeCall = 0x30031003;

}  // namespace

ZERR scn_attr_all(DWORD board, DWORD handle, WORD cls, WORD item, DWORD value, DWORD* out1, WORD* out2, DWORD* out3,
                  ZERR* paper, DWORD pair[2]) {
  DWORD answered[2] = {0, 0};
  const AcbStatus status = zrq::acb::AcbPcbScnAttr(board, handle, cls, item, value, out1, out2, out3, answered);
  // Copied before the translation, so the caller gets the raw pair on failure too; it starts as 0,
  // 0.
  if (pair != nullptr) {
    pair[0] = answered[0];
    pair[1] = answered[1];
  }
  if (paper != nullptr) *paper = 0;
  // The scanner's answer counts only if the board command itself returned 0.
  const ZERR result = status != 0 ? status_xlate(status, 0) : status_xlate(answered[0], answered[1] & 0xFFFF);
  if (result == kPaperOut || result == kPaperJam) {
    if (paper != nullptr) *paper = result;
    return ZERR_OK;
  }
  return result;
}

ZERR scn_attr(DWORD board, DWORD handle, WORD cls, WORD item, DWORD value, DWORD* out1, WORD* out2, DWORD* out3,
              ZERR* paper) {
  return scn_attr_all(board, handle, cls, item, value, out1, out2, out3, paper, nullptr);
}

ZERR scn_attr_string(DWORD board, DWORD handle, WORD cls, WORD item, BYTE* buffer, DWORD size) {
  if (buffer == nullptr || (cls != kAttrSet && cls != kAttrData)) return status_xlate(kBadAttributeCall, 0);
  DWORD address = 0;
  if (ZERR status = status_xlate(zrq::acb::AcbPcbAllocMem(board, &address, size), 0)) return status;
  ZERR status = ZERR_OK;
  if (cls == kAttrSet) {
    status = status_xlate(zrq::acb::AcbDynWriteNByte(board, buffer, address, size), 0);
    if (status == ZERR_OK) status = scn_attr(board, handle, cls, item, address, nullptr, nullptr, nullptr, nullptr);
  } else {
    status = scn_attr(board, handle, cls, item, address, nullptr, nullptr, nullptr, nullptr);
    // The memory is read after the scanner has accepted the address and the call has succeeded.
    if (status == ZERR_OK) status = status_xlate(zrq::acb::AcbDynReadNByte(board, address, buffer, size), 0);
    if (status == ZERR_OK && size > 0 && buffer[0] >= 0x80) buffer[0] = 0;
  }
  // Reached from both branches whatever their status, and the release does not replace that
  // status.
  zrq::acb::AcbPcbReleaseMem(board, address);
  return status;
}

}  // namespace trn
