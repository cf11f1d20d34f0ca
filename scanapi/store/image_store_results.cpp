// A page's results into the session: the resolutions, the barcodes read
// and learned, the patch code, the skew, the pedal, the counters and the
// texts the board put in the page-data record.

#include <algorithm>
#include <cstring>

#include "tasks/board_tasks.h"
#include "image_store.h"
#include "filterhub.h"
#include "ipl/formats.h"
#include "stgfilter.h"
#include "zpm310.h"
#include "zpm_messages.h"

namespace zrq::store {
namespace {

using tasks::get16;
using tasks::get32;

constexpr DWORD kBarcodeText = 22;  // the barcode module's setting of a text read
constexpr DWORD kPatchCode = 6;     // the patch module's setting of the code
constexpr DWORD kMaxBarcodes = 64;
constexpr size_t kBarcodeTextRoom = 258;

ZERR set_module(DWORD module, DWORD id, DWORD_PTR value, DWORD size) {
  return ZPM_CallProcessProc(module, ZPM_MSG_SET, id, 0, value, size);
}

// A text of the record: at most `length` characters, up to its first NUL.
void copy_text(char* out, const BYTE* from, size_t length) {
  size_t n = 0;
  while (n < length && from[n] != 0) ++n;
  std::memcpy(out, from, n);
  out[n] = '\0';
}

// What the board learned of a barcode on this page.
ZERR learned_barcode(ZVSession& s, const BYTE* learn, DWORD hdpi, DWORD vdpi) {
  if (hdpi == 0 || vdpi == 0) return ZERR_BAD_VALUE;
  const DWORD width = get16(learn, 16), height = get16(learn, 18);
  s.ufBarType = get16(learn, 14);
  s.uBarWidth = std::clamp<DWORD>(hdpi * width / 100, 10, 50);
  s.uBarHeight = std::clamp<DWORD>(vdpi * height / 1000, 15, 125);
  s.bBarRatio = (learn[22] & 0x10) != 0;
  // A learned height of 0 rates nothing: the quality stays as it was.
  if (height != 0) {
    const DWORD rating = get16(learn, 20) * 100 / height;
    s.ufBarQuality = rating < 30 ? 3 : rating < 60 ? 2 : 1;
  }
  const WORD density = get16(learn, 24);
  s.ufBarDensity = (density & 0x200) ? 4 : (density & 0x400) ? 1 : 2;
  return ZERR_OK;
}

ZERR barcodes(ZVSession& s, const ZVPageSlot& slot, DWORD hdpi, DWORD vdpi) {
  const DWORD found = (s.bBarEnable || s.bScannerBarEnable) ? std::min<DWORD>(slot.listCount, kMaxBarcodes) : 0;
  s.dwBarReadTime = 0;
  if (slot.extra != nullptr) {
    if (ZERR status = learned_barcode(s, slot.extra, hdpi, vdpi)) return status;
  }
  if (s.hBarcode != 0) {
    if (ZERR status = set_module(s.hBarcode, kBarcodeText, 0, 4)) return status;
  }
  for (DWORD i = 0; i < found; ++i) {
    const BYTE* result = slot.list + i * kPageListRecordSize;
    s.uBarcodeX[i] = get16(result, 28);
    s.uBarcodeY[i] = get16(result, 30);
    s.uBarcodeType[i] = get16(result, 14);
    s.uBarcodeAngle[i] = get16(result, 10);
    char* text = reinterpret_cast<char*>(s.szBarcodeText[i]);
    copy_text(text, result + 40, kPageListRecordSize - 40);
    static_assert(kPageListRecordSize - 40 < kBarcodeTextRoom);
    if (s.hBarcode != 0) {
      const DWORD length = static_cast<DWORD>(std::strlen(text));
      if (ZERR status = set_module(s.hBarcode, kBarcodeText, reinterpret_cast<DWORD_PTR>(text), length)) return status;
    }
  }
  s.uBarNumFound = found;
  return ZERR_OK;
}

ZERR bitonal_declared(ImageDesc image, DWORD hdpi, DWORD vdpi) {
  const std::pair<DWORD, DWORD> values[] = {{IMGATTR_COMPFORMAT, 8}, {229, 8}, {IMGATTR_BITSPERSAMPLE, 1},
                                            {IMGATTR_SAMPLESPERPIXEL, 1}, {IMGATTR_XRES, hdpi},
                                            {IMGATTR_YRES, vdpi}};
  for (const auto& [id, value] : values) {
    ZERR status = ZERR_OK;
    SetImageAttr(image, id, static_cast<LPARAM>(value), &status);
    if (status != ZERR_OK) return status;
  }
  return ZERR_OK;
}

ZERR coded_msb_first(ImageDesc image) {
  ZERR status = ZERR_OK;
  const DWORD flags = GetImageAttr(image, IMGATTR_FORMATFLAGS, &status);
  if (status == ZERR_OK) {
    SetImageAttr(image, IMGATTR_FORMATFLAGS, static_cast<LPARAM>(flags | ZGFMT_CODED_MSB_FIRST), &status);
  }
  return status;
}

}  // namespace

ZERR take_results(Call& call) {
  ZVSession& s = *call.s;
  const ZVPageSlot& slot = s.pages[0];
  const BYTE* record = slot.record;
  const DWORD hdpi = get16(record, 36), vdpi = get16(record, 38);
  const DWORD flags = get32(record, 32);
  s.wHDpiPageEnd = static_cast<WORD>(hdpi);
  s.wVDpiPageEnd = static_cast<WORD>(vdpi);
  if (ZERR status = barcodes(s, slot, hdpi, vdpi)) return status;
  s.uPatchCode = flags & 0x3F;
  s.bPatchStoppedScan = (flags >> 13) & 1;
  if (s.hPatchcode != 0) {
    if (ZERR status = set_module(s.hPatchcode, kPatchCode, s.uPatchCode, 4)) return status;
  }
  if (s.hDeskew == 0) {
    s.bSkewDetected = s.bSkewCorrected = (flags >> 12) & 1;
    s.nSkewAngle = static_cast<SHORT>(get16(record, 52));
    s.bSkewLandscape = FALSE;
    s.uSkewPitch = s.dwSkewDetectTime = s.dwSkewCorrectTime = 0;
  }
  s.ufPedal = flags & 0x700;
  s.dwDocumentCount = get32(record, 72);
  s.dwRollNumber = get32(record, 76);
  copy_text(s.szImageAddress, record + 160, 44);
  copy_text(s.szAutoEAText, record + 80, 79);
  if (get16(record, 24) != 3) return ZERR_OK;
  // G4 from a scanner that codes with the first bit in the top bit.
  if (s.srGet.storeFormatCap != 0) {
    if (ZERR status = coded_msb_first(call.store->hImage)) return status;
  }
  const bool oneBit = get16(record, 48) == 1 && get16(record, 50) == 1;
  return oneBit ? ZERR_OK : bitonal_declared(call.store->hImage, hdpi, vdpi);
}

}  // namespace zrq::store
