// The image store's states: a page begun, the page-output task polled, the
// first piece describing the new descriptor, every piece stored in whole
// lines, the page's results and its clipping, and the page reported done.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "filterhub.h"
#include "ipl/formats.h"
#include "ipl/image.h"
#include "ipl/process.h"
#include "ipl/storage.h"
#include "pages/image_store.h"
#include "pipeline/host_bytes.h"
#include "pipeline/pipeline.h"
#include "stgfilter.h"
#include "win/time.h"
#include "zcl/exception.h"
#include "zcl/memory.h"
#include "zcl/system.h"

namespace trn {
namespace {

// Written into a new store and zeroed just before the store is freed, so a released block no
// longer carries the tag.
constexpr char kTag[4] = {'.', 'i', 's', 's'};
constexpr DWORD kMemoryFilter = 14;
// Stands in for a uScanTimeout of 0. Elapsed milliseconds divided by 1000 reach at most 4294967,
// so the test in poll_page can never exceed it.
constexpr DWORD kNoTimeout = 0xFFFFFFFF;
constexpr DWORD kPollMilliseconds = 5;
constexpr DWORD kPortionBytes = 60000;
constexpr ZERR kNoMessage = -115;
constexpr ZERR kTimeout = -28;
constexpr ZERR kCancelled = -52;
constexpr ZERR kBadRecord = -95;
constexpr ZERR kNoRecord = -108;
constexpr DWORD kSideAttribute = 225;
constexpr DWORD kImageKind = 221;
constexpr DWORD kPackedDib = 0x4000;
constexpr double kDegreesPerRadian = 57.29582790879778;
constexpr LONG kNoSkew = -32768;

// The context of one state step. It lives on the stack of image_store_step, so a state must not
// keep a pointer to it.
struct Call {
  TrnInstance* self;
  BOOL* complete;
};

Call& call_of(void* context) { return *static_cast<Call*>(context); }
TrnImageStore& store_of(Call& c) { return *c.self->store; }
const BYTE* record_of(const TrnInstance& self) { return self.pageRecords[0]; }


ZERR set_attr(DWORD page, DWORD id, LPARAM value) {
  ZERR status = ZERR_OK;
  SetImageAttr(page, id, value, &status);
  return status;
}

ZERR WINAPI begin_page(void* context, LONG* value) {
  Call& c = call_of(context);
  store_of(c).lastState = kBeginPage;
  TrnImageStore& store = store_of(c);
  *value = 0;
  store.bLastPiece = FALSE;
  store.bFirstMessage = TRUE;
  // Set once per page and not again for each piece, so the timeout covers the whole page, from
  // here to its last piece.
  store.startTick = ZCLGetTickCount();
  store.timeoutSeconds = c.self->uScanTimeout == 0 ? kNoTimeout : c.self->uScanTimeout;
  // Zero makes the next poll_page create a descriptor for the new page.
  store.page = 0;
  return ZERR_OK;
}

ZERR new_page(TrnInstance& self, TrnImageStore& store) {
  ImageDesc page = 0;
  if (ZERR status = IPLStorageCreateDescrip(0, kMemoryFilter, &page, IPL_STG_BY_ID)) return status;
  // The descriptor is published in hID before the image is created, but store.page is set only
  // after that succeeds; until then the store counts as having no page.
  self.hID = page;
  if (ZERR status = CreateImage(page)) return status;
  store.page = page;
  return ZERR_OK;
}

ZERR WINAPI poll_page(void* context, LONG* value) {
  Call& c = call_of(context);
  store_of(c).lastState = kPollPage;
  TrnInstance& self = *c.self;
  TrnImageStore& store = store_of(c);
  *value = 0;
  if (store.page == 0) {
    if (ZERR status = new_page(self, store)) return status;
  }
  // After an empty poll, calls within 5 ms are answered without reading again. Only an empty poll
  // delays the next one, so waiting pieces are taken at full speed. The unsigned difference stays
  // right when the timer wraps.
  if (self.lastPollStatus == kNoMessage && timeGetTime() - self.lastPollTime < kPollMilliseconds) return kNoMessage;
  ZERR status = read_page_record(self, kTypeOutput, 0, &store.bLastPiece);
  // The raw status is kept, before it may become kTimeout or kCancelled below, because the delay
  // above looks for kNoMessage.
  self.lastPollStatus = status;
  self.lastPollTime = timeGetTime();
  if (status == kNoMessage) {
    // Whole seconds are compared: with a timeout of 10, 10999 ms still gives 10 and waits, and
    // 11000 ms gives 11 and ends in kTimeout.
    if ((ZCLGetTickCount() - store.startTick) / 1000 > store.timeoutSeconds) status = kTimeout;
  } else if (self.bStopRequested && (status == -254 || status == -53 || status == -51)) {
    // These failures count as a cancel only when a stop was requested; otherwise they are passed
    // on unchanged.
    status = kCancelled;
  }
  // Value 1 leads to page_header, and only for the first piece of a page; later pieces return 0
  // and go straight to page_data.
  if (status == ZERR_OK && store.bFirstMessage) {
    *value = 1;
    store.bFirstMessage = FALSE;
  }
  return status;
}

ZERR WINAPI page_header(void* context, LONG* value) {
  Call& c = call_of(context);
  store_of(c).lastState = kPageHeader;
  TrnInstance& self = *c.self;
  TrnImageStore& store = store_of(c);
  *value = 0;
  const BYTE* record = record_of(self);
  store.side = self.bScanFrontSide;
  const DWORD bits = get16(record, 48), samples = get16(record, 50), format = get16(record, 24);
  // Multiplied in 64 bits, since three 16-bit factors can overflow 32. A count of 2560 with 1 bit
  // and 1 sample gives 320 bytes.
  const LONG line = static_cast<LONG>(uint64_t{get16(record, 8)} * bits * samples / 8);
  // A format other than 0 has no fixed line length; with 1 byte per line, store_piece may cut its
  // data anywhere.
  store.bytesPerLine = format == 0 ? static_cast<DWORD>(line) : 1;
  // Also protects store_piece, which divides by this value.
  if (store.bytesPerLine == 0) return kBadRecord;
  const DWORD page = store.page;
  const DWORD width = get16(record, 10), height = get16(record, 12);
  const std::pair<DWORD, LPARAM> first[] = {{IMGATTR_WIDTH, width}, {IMGATTR_PITCH, store.bytesPerLine},
                                            {IMGATTR_HEIGHT, height}};
  for (const auto& [id, v] : first) {
    if (ZERR status = set_attr(page, id, v)) return status;
  }
  self.dwScanPaperWidth = width;
  self.dwScanPaperHeight = height;
  const std::pair<DWORD, LPARAM> more[] = {{IMGATTR_XRES, get16(record, 36)},
                                           {IMGATTR_YRES, get16(record, 38)},
                                           {IMGATTR_FORMATFLAGS, 0},
                                           {kSideAttribute, store.side}};
  for (const auto& [id, v] : more) {
    if (ZERR status = set_attr(page, id, v)) return status;
  }
  if (bits != 0) {
    if (ZERR status = set_attr(page, IMGATTR_BITSPERSAMPLE, bits)) return status;
    if (ZERR status = set_attr(page, IMGATTR_SAMPLESPERPIXEL, samples)) return status;
  }
  if (ZERR status = set_attr(page, IMGATTR_COMPTYPE, format)) return status;
  if (bits > 1) {
    if (ZERR status = set_attr(page, IMGATTR_COMPFORMAT, kPackedDib)) return status;
  }
  LONG x = 0, y = 0;
  return ImageDataSeek(page, &x, &y, format == 0, format == 0 ? store.bytesPerLine : 0);
}

ZERR store_piece(TrnInstance& self, TrnImageStore& store) {
  const BYTE* record = record_of(self);
  const TrnPageReader& reader = self.readers[0];
  if (record == nullptr) return kNoRecord;
  const DWORD count = get32(record, 4) != 0 ? get32(record, 0) : 0;
  if (count != 0 && reader.data == nullptr) return kNoRecord;
  // The height in the first record is replaced by the one that comes with the last piece. Only a
  // negative status counts as a failure here.
  if (store.bLastPiece) {
    if (ZERR status = set_attr(store.page, IMGATTR_HEIGHT, get16(record, 12)); status < 0) return status;
  }
  // A line of 5100 bytes fits 11 times into 60000, so a portion is 56100 bytes.
  const DWORD line = store.bytesPerLine;
  // Whole lines up to 60000 bytes; a longer line is a portion of its own.
  const DWORD portion = line > kPortionBytes ? line : line * (kPortionBytes / line);
  // The record's count is held to what the reader's buffer has, so nothing is read past its end.
  const DWORD size = std::min(count, reader.dataSize);
  // The loop below would make no call for an empty last piece, and the image would never get its
  // final mark.
  if (size == 0 && store.bLastPiece) {
    DWORD written = 0;
    return ImageDataStore(store.page, reader.data, 0, &written, 1);
  }
  for (DWORD at = 0; at < size;) {
    const DWORD n = std::min(portion, size - at);
    // Only the portion that reaches the end of the last piece is final. With portions of 56100, a
    // last piece of 120000 goes out as 56100, 56100 and 7800, and only the 7800 is marked.
    const DWORD final = store.bLastPiece && at + n == size ? 1 : 0;
    DWORD written = 0;
    if (ZERR status = ImageDataStore(store.page, reader.data + at, n, &written, final)) return status;
    at += n;
  }
  return ZERR_OK;
}

ZERR WINAPI page_data(void* context, LONG* value) {
  Call& c = call_of(context);
  store_of(c).lastState = kPageData;
  TrnImageStore& store = store_of(c);
  *value = 0;
  const ZERR status = store_piece(*c.self, store);
  // Value 2 leads on to end_page, while 0 returns to poll_page for the next piece. Both moves need
  // a result of ZERR_OK.
  if (store.bLastPiece) *value = 2;
  return status;
}

ZERR clip_stored(DWORD page, const IPLClipRect& window) {
  // An all-zero window means that there is nothing to clip.
  if (window.top == 0 && window.left == 0 && window.width == 0 && window.height == 0) return ZERR_OK;
  ZERR status = ZERR_OK;
  const DWORD bits = GetImageAttr(page, IMGATTR_BITSPERSAMPLE, &status);
  const DWORD width = status == ZERR_OK ? GetImageAttr(page, IMGATTR_WIDTH, &status) : 0;
  const DWORD height = status == ZERR_OK ? GetImageAttr(page, IMGATTR_HEIGHT, &status) : 0;
  if (status != ZERR_OK) return status;
  // A window of the whole page leaves it as it is: no copy.
  if (window.left == 0 && window.top == 0 && static_cast<DWORD>(window.width) == width &&
      static_cast<DWORD>(window.height) == height) {
    return ZERR_OK;
  }
  const DWORD format = bits < 2 ? ZGCOMPREE : ZGCOMPRAW;
  const DWORD kind = bits < 2 ? 4 : 2;
  ImageDesc memory = 0;
  HIPLIMAGE image = 0;
  if (ZERR failed = IPLStorageGetImage(page, &memory, &image, format, 0)) return failed;
  DWORD samples = 1, imageBits = 1;
  IPLImageGet(image, IPLI_uSamplesPerPixel, 0, &samples, sizeof samples);
  IPLImageGet(image, IPLI_uBitsPerSample, 0, &imageBits, sizeof imageBits);
  HIPLIMAGE clipped = 0;
  if (ZERR failed = IPLImageOpen(&clipped)) return failed;
  // The target takes format, samples and bits from the source image and only its size from the
  // window.
  const std::pair<DWORD, DWORD> properties[] = {{IPLI_dwCmpFmt, format},
                                                {IPLI_uSamplesPerPixel, samples},
                                                {IPLI_uBitsPerSample, imageBits},
                                                {IPLI_nWidth, static_cast<DWORD>(window.width)},
                                                {IPLI_nHeight, static_cast<DWORD>(window.height)}};
  for (const auto& [id, v] : properties) {
    if (status == ZERR_OK) status = IPLImageSet(clipped, id, 0, v, sizeof v);
  }
  // A copy, because the clip call gets a pointer to it and the page's final width and height are
  // read back from it below.
  IPLClipRect rect = window;
  if (status == ZERR_OK) status = IPLImageClip(image, clipped, &rect, nullptr);
  if (status == ZERR_OK) status = set_attr(page, kImageKind, kind);
  if (status == ZERR_OK) status = IPLStoragePutImage(memory, clipped);
  // The clipped image is closed here only when a step failed; after a successful put it is left to
  // the storage.
  if (status != ZERR_OK) {
    IPLImageClose(clipped);
    return status;
  }
  if (ZERR failed = set_attr(page, IMGATTR_WIDTH, static_cast<LPARAM>(rect.width))) return failed;
  return set_attr(page, IMGATTR_HEIGHT, static_cast<LPARAM>(rect.height));
}

ZERR WINAPI end_page(void* context, LONG* value) {
  Call& c = call_of(context);
  store_of(c).lastState = kEndPage;
  TrnInstance& self = *c.self;
  TrnImageStore& store = store_of(c);
  *value = 0;
  const DWORD page = store.page;
  // Cleared before anything can fail, so no later step works on this page's descriptor.
  store.page = 0;
  const BYTE* record = record_of(self);
  // The cast restores the sign: 65535 in the record becomes -1.
  take_page_skew(self, static_cast<SHORT>(get16(record, 52)));
  const DWORD bits = get16(record, 48), samples = get16(record, 50);
  // The first two members come from offsets 18 and 16, in that order, so the offsets must not be
  // sorted.
  const IPLClipRect window{get16(record, 18), get16(record, 16), get16(record, 20), get16(record, 22)};
  if (get16(record, 24) == 0 && (bits > 1 || samples > 1)) {
    if (ZERR status = clip_stored(page, window)) return status;
  }
  self.dwWrenImageWidth = static_cast<DWORD>(window.width);
  self.dwWrenImageHeight = static_cast<DWORD>(window.height);
  return ZERR_OK;
}

ZERR WINAPI page_done(void* context, LONG* value) {
  return zcl::guarded("trnimgstore", 1459, [&]() -> ZERR {
    store_of(call_of(context)).lastState = kPageDone;
    *value = 0;
    *call_of(context).complete = TRUE;
    return ZERR_OK;
  });
}

ZERR create_store(TrnInstance& self) {
  ZERR status = ZERR_OK;
  auto* store = static_cast<TrnImageStore*>(ZCLAlloc(sizeof(TrnImageStore), ZCL_ALLOC_ZEROINIT, &status));
  if (store == nullptr) return status != ZERR_OK ? status : ZERR_NO_MEMORY;
  std::memcpy(store->tag, kTag, sizeof kTag);
  // Attached before the machine is built, so that image_store_destroy can release a half-built
  // store when a later step fails.
  self.store = store;
  status = ZRQ_StateCreate(&store->machine);
  const std::pair<LONG, ZRQStateProc> states[] = {{kBeginPage, begin_page}, {kPollPage, poll_page},
                                                  {kPageHeader, page_header}, {kPageData, page_data},
                                                  {kEndPage, end_page},      {kPageDone, page_done}};
  for (const auto& [state, proc] : states) {
    if (status == ZERR_OK) status = ZRQ_StateAdd(store->machine, state, proc);
  }
  struct Move {
    LONG from;
    ZERR result;
    LONG value;
    LONG to;
  };
  // Each row is state, result, value and next state. A page runs 1, 2, 3, 4, then 2 and 4 for each
  // further piece, then 5 and 7. State 7 and failures such as kTimeout have no row of their own,
  // so the wildcard row takes them back to 1 for a new page.
  constexpr Move kMoves[] = {{1, 0, 0, 2}, {2, kNoMessage, 0, 2}, {2, 0, 1, 3}, {2, 0, 0, 4}, {3, 0, 0, 4},
                             {4, 0, 0, 2}, {4, 0, 2, 5},          {5, 0, 0, 7}, {ZRQ_ANY_STATE, ZRQ_ANY_STATUS, ZRQ_ANY_VALUE, 1}};
  for (const Move& m : kMoves) {
    if (status == ZERR_OK) status = ZRQ_TransitionAdd(store->machine, m.from, m.result, m.value, m.to);
  }
  if (status == ZERR_OK) status = ZRQ_StateSet(store->machine, kBeginPage);
  if (status != ZERR_OK) image_store_destroy(self);
  return status;
}

}  // namespace

// With degrees in use, the skew is a tangent in 4096ths, turned into hundredths of a degree: 4096
// gives atan(1), about 45 degrees, and so 4500. The marker -32768 gives an angle of 0 and a raw
// value of 32768. Otherwise both fields take the number unchanged.
void take_page_skew(TrnInstance& self, SHORT skew) {
  const LONG s = skew;
  if (self.bWrenAngleUseDegrees) {
    self.nWrenRotateAngleDetectedDeg =
        s == kNoSkew ? 0 : static_cast<LONG>(std::atan(s / 4096.0) * kDegreesPerRadian * 100);
    self.nWrenSkewRaw = s == kNoSkew ? 32768 : s;
  } else {
    self.nWrenRotateAngleDetectedDeg = s;
    self.nWrenSkewRaw = s;
  }
}

// Runs one state per call, so the caller repeats it until complete is TRUE, which only page_done
// sets. A result of kNoMessage means that no piece has arrived yet. The store is created by the
// first call.
ZERR image_store_step(TrnInstance& self, BOOL* complete) {
  if (complete == nullptr) return ZERR_BAD_PARAM;
  return zcl::guarded("trnimgstore", 1737, [&]() -> ZERR {
    if (self.store == nullptr) {
      if (ZERR status = create_store(self)) return status;
    }
    *complete = FALSE;
    Call call{&self, complete};
    ZERR result = ZERR_OK;
    // A failure of the machine itself comes first; otherwise the state's own result is returned.
    if (ZERR status = ZRQ_StateStep(self.store->machine, &call, &result, nullptr)) return status;
    return result;
  });
}

// Does nothing without a store and accepts one whose machine was never created. Clearing
// self.store lets a later step build a new one.
void image_store_destroy(TrnInstance& self) {
  TrnImageStore* store = self.store;
  if (store == nullptr) return;
  if (store->machine != nullptr) ZRQ_StateDestroy(store->machine);
  std::memset(store->tag, 0, sizeof store->tag);
  ZCLFree(store);
  self.store = nullptr;
}

}  // namespace trn
