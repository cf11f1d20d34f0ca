// A page: its start through the module, its data as image rows or as the
// Group 4 stream, and its end.

#include <algorithm>
#include <cstring>

#include "bit_reverse.h"
#include "ipl/copy.h"
#include "ipl/image.h"
#include "ipl/storage.h"
#include "isis/pixdrv.h"
#include "module_values.h"
#include "results.h"
#include "stgfilter.h"
#include "win/time.h"
#include "zvr_scan.h"

namespace zvrscan {

namespace {

// This status and the next one keep scanPage() polling; any other ends its loop.
constexpr ZERR kNotReady = -115;
constexpr ZERR kNotComplete = -155;
constexpr ZERR kBadParam = -24;
// Not a failure for readStream(), which turns it into the end of the page once no bytes are left.
constexpr ZERR kEndOfData = -19;
constexpr LONG kRows = 1;
constexpr LONG kStream = 4;
constexpr DWORD kG4 = 8;
constexpr DWORD kCodedKind = 1;
constexpr DWORD kRawFormat = 16;
constexpr DWORD kAttrWidth = 10;
constexpr DWORD kAttrHeight = 11;
// Polls of command 1 made at once before each further one waits a tick.
constexpr int kQuickPolls = 16;

bool known_bits(LONG bits) { return bits == 1 || bits == 4 || bits == 8; }

// The value starts at 0, so a get that writes nothing yields 0; as a pitch, that makes takeRows()
// refuse any row of at least one byte.
DWORD image_value(HIPLIMAGE image, DWORD id) {
  DWORD value = 0;
  IPLImageGet(image, id, 0, &value, sizeof value);
  return value;
}

}  // namespace

SHORT ZvrScan::StartPage() {
  endOfPage_ = false;
  // With scan type 4 an odd page counter means the second side, which keeps the settings of the
  // first: pages 0 and 2 apply changes, page 1 does not.
  const bool secondSide = tagLong(PARM_SCANTYPE) == 4 && pageCounter_ % 2 == 1;
  if (!secondSide) {
    if (SHORT code = ApplyChanges()) return code;
  }
  // Rows are cut by bits per sample: only 1, 4 and 8 divide a byte.
  if (tagLong(PARM_COMPRESSION) == kRows && !known_bits(tagLong(PARM_BITSPERSAMPLE))) return PIX_ERR_BAD_SETTINGS;
  const ZERR status = scanPage();
  // A page that did not start holds nothing: its data is asked for in vain.
  if (status != ZERR_OK) closeImage();
  return isis_code(status);
}

ZERR ZvrScan::scanPage() {
  nextRow_ = 0;
  const LONG compression = tagLong(PARM_COMPRESSION);
  const LONG detect = tagLong(PARM_DETECTPAGESIZE);
  if (compression != kRows && compression != kStream) return kBadParam;
  // Chooses the branch ReadData() takes for the whole page: 1 for rows, 0 for the stream.
  readMode_ = compression == kRows ? 1 : 0;
  if (readMode_ == 1) {
    // An image left from a page that was not ended must go before IPLOpen() overwrites its handle.
    if (iplHandle_ != 0 || image_ != 0) {
      if (ZERR status = closeImage()) return status;
    }
    if (ZERR status = IPLOpen(&iplHandle_, nullptr)) return status;
  }
  const LONG scanAhead = tagLong(PARM_SCANAHEAD);
  // Without scan-ahead the job is started for this page alone and ended once the page has been
  // scanned.
  if (scanAhead == 0) module_.command(command::kStartJob);
  // Starting as not ready gets the loop to its first poll; polls 0 to 15 follow each other without
  // a wait.
  ZERR status = kNotReady;
  for (int polls = 0; status == kNotReady || status == kNotComplete; ++polls) {
    // The module's own time-out ends a page that never comes; meanwhile
    // the wait gives the processor up.
    if (polls >= kQuickPolls) Sleep(1);
    status = module_.command(command::kScanPage);
  }
  if (status != ZERR_OK) return status;
  if (scanAhead == 0) module_.command(command::kEndJob);
  LONG descriptor = 0;
  if (ZERR got = module_.get(setting::kImage, 0, &descriptor)) return got;
  descriptor_ = static_cast<ImageDesc>(descriptor);
  // The detected size has to reach the parameters before takeRows(), which takes its row width
  // from PARM_IMAGEWIDTH.
  if (detect == 1) {
    ZERR got = ZERR_OK;
    const DWORD width = GetImageAttr(descriptor_, kAttrWidth, &got);
    if (got != ZERR_OK) return got;
    const DWORD height = GetImageAttr(descriptor_, kAttrHeight, &got);
    if (got != ZERR_OK) return got;
    for (auto [tag, value] : {std::pair{PARM_IMAGEWIDTH, width}, std::pair{PARM_IMAGELENGTH, height}}) {
      Param* param = params_.find(tag);
      // A tag that is absent or does not hold a long is passed over without an error.
      if (auto* v = param != nullptr ? dynamic_cast<ZLongValue*>(param->current()) : nullptr) {
        // Only the low 16 bits are kept: 70000 would be stored as 4464.
        v->set(static_cast<LONG>(value & 0xFFFF));
        set_parameters_changed(true);
      }
    }
  }
  return readMode_ == 1 ? takeRows() : takeStream();
}

ZERR ZvrScan::takeRows() {
  ImageDesc memory = 0;
  if (ZERR status = IPLStorageGetImage(descriptor_, &memory, &image_, kRawFormat, 0)) return status;
  // Kept only when it differs from descriptor_, because closeImage() deletes both and would
  // otherwise delete the same one twice.
  if (memory != descriptor_) copy_ = memory;
  width_ = static_cast<DWORD>(tagLong(PARM_IMAGEWIDTH));
  samplesPerPixel_ = static_cast<DWORD>(tagLong(PARM_SAMPLESPERPIXEL));
  bitsPerSample_ = static_cast<DWORD>(tagLong(PARM_BITSPERSAMPLE));
  lineCount_ = image_value(image_, IPLI_nHeight);
  if (width_ == 0) return kBadParam;
  // Rows are cut from the image's lines: a row the parameters make longer
  // than a line of the image would read past it.
  if (row_bytes() > image_value(image_, IPLI_nPitch)) return kBadParam;
  return ZERR_OK;
}

ZERR ZvrScan::takeStream() {
  ZERR status = ZERR_OK;
  SetImageAttr(descriptor_, IMGATTR_COMPFORMAT, kG4, &status);
  if (status != ZERR_OK) return status;
  SetImageAttr(descriptor_, IMGATTR_MEMKIND, kCodedKind, &status);
  if (status != ZERR_OK) return status;
  LONG low = 0, high = 0;
  // Puts the data back at its start, from where the first readStream() retrieves.
  return ImageDataSeek(descriptor_, &low, &high, FALSE, 0);
}

// Packed rows round up to a whole byte: 1701 pixels of 1 bit take (1701 + 7) / 8 = 213 bytes, 5
// pixels of 4 bits take 3. The result 0 marks an unusable sample size, which readRows() must catch
// before it divides.
DWORD ZvrScan::row_bytes() const {
  if (bitsPerSample_ == 0 || bitsPerSample_ > 8) return 0;
  // A colour row is whole pixels of red, green and blue.
  if (samplesPerPixel_ == 3) return width_ * 3;
  const DWORD perByte = 8 / bitsPerSample_;
  return (width_ + perByte - 1) / perByte;
}

SHORT ZvrScan::ReadData(BYTE* buffer, SHORT* count) {
  // The count is the buffer's room on entry and the bytes delivered on return; it is cleared at
  // once so that the early return below reports none.
  const LONG asked = *count;
  *count = 0;
  if (descriptor_ == 0) return PIX_ERR_CANCELLED;
  LONG delivered = 0;
  SHORT code = 0;
  // Nothing asked, nothing given (a negative count would count rows back).
  if (asked > 0) {
    if (readMode_ == 1) {
      readRows(buffer, asked, &delivered, &code);
    } else {
      readStream(buffer, asked, &delivered, &code);
    }
  }
  // StartPage() tells first and second sides apart by this counter's parity.
  if (endOfPage_) ++pageCounter_;
  *count = static_cast<SHORT>(delivered);
  return code;
}

void ZvrScan::readRows(BYTE* buffer, LONG count, LONG* delivered, SHORT* code) {
  if (iplHandle_ == 0 || image_ == 0 || bitsPerSample_ == 0 || width_ == 0) {
    *code = PIX_ERR_END_OF_ZONE;
    return;
  }
  const bool colour = samplesPerPixel_ == 3;
  const DWORD rowBytes = row_bytes();
  if (rowBytes == 0) {
    *code = PIX_ERR_END_OF_ZONE;
    return;
  }
  // Only whole rows are given: room for 1000 bytes with rows of 213 takes 4 rows, 852 bytes. Room
  // for less than one row delivers nothing.
  DWORD rows = static_cast<DWORD>(count) / rowBytes;
  // Cuts the request to the rows left: at row 98 of 100, 4 become 2. The inner minimum keeps the
  // unsigned subtraction from wrapping below 0.
  if (nextRow_ + rows > lineCount_) rows = lineCount_ - std::min<DWORD>(nextRow_, lineCount_);
  // 8-bit grey is handed over with its scale reversed, 0 becoming 255; 1-bit and 4-bit rows are
  // copied as they are.
  const bool invert = samplesPerPixel_ == 1 && bitsPerSample_ == 8;
  BYTE* out = buffer;
  for (DWORD i = 0; i < rows; ++i, out += rowBytes) {
    BYTE* line = nullptr;
    if (IPLImageGet(image_, IPLI_LineAddress, nextRow_, &line, sizeof line) != ZERR_OK || line == nullptr) {
      *code = PIX_ERR_END_OF_ZONE;
      endOfPage_ = true;
      continue;
    }
    if (invert) {
      for (DWORD b = 0; b < rowBytes; ++b) out[b] = static_cast<BYTE>(255 - line[b]);
    } else if (colour) {
      IPLColorLineToRGB(line, out, width_);
    } else {
      std::memcpy(out, line, rowBytes);
    }
    ++nextRow_;
    *delivered += static_cast<LONG>(rowBytes);
  }
  // The end is reported together with the last rows, in the same call, so the caller must use the
  // delivered bytes even when the code is set.
  if (nextRow_ >= lineCount_) {
    *code = PIX_ERR_END_OF_ZONE;
    endOfPage_ = true;
  }
}

void ZvrScan::readStream(BYTE* buffer, LONG count, LONG* delivered, SHORT* code) {
  DWORD read = 0;
  const ZERR status = ImageDataRetrieve(descriptor_, buffer, static_cast<DWORD>(count), &read);
  if (status != ZERR_OK && status != kEndOfData) {
    *delivered = static_cast<LONG>(read);
    return;
  }
  // Unlike the rows, the stream's last bytes arrive with code 0; the end is reported by the next
  // call, which finds nothing to read.
  if (read > 0) {
    for (DWORD i = 0; i < read; ++i) buffer[i] = kBitReversedBytes[buffer[i]];
  } else if (status == kEndOfData) {
    *code = PIX_ERR_END_OF_ZONE;
    endOfPage_ = true;
  }
  *delivered = static_cast<LONG>(read);
}

// Goes through every step even after a failure and answers the first error. The members are zeroed
// whatever the outcome, so a second call has nothing to delete and returns ZERR_OK.
ZERR ZvrScan::closeImage() {
  ZERR first = ZERR_OK;
  if (descriptor_ != 0) first = DeleteImageDesc(descriptor_);
  if (copy_ != 0) {
    const ZERR status = DeleteImageDesc(copy_);
    if (first == ZERR_OK) first = status;
  }
  descriptor_ = 0;
  copy_ = 0;
  image_ = 0;
  if (iplHandle_ != 0) {
    const ZERR status = IPLClose(nullptr, nullptr);
    if (first == ZERR_OK) first = status;
    iplHandle_ = 0;
  }
  return first;
}

SHORT ZvrScan::EndPage() {
  if (descriptor_ == 0) return 0;
  const ZERR status = closeImage();
  // The host ended the page before reading all of it, so the scanning is stopped too.
  if (!endOfPage_) StopScanning();
  return isis_code(status);
}

}  // namespace zvrscan
