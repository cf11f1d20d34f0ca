// The image store's states: a page side begun, its blocks waited for,
// described and stored, the page processed and handed to the caller; or
// the software source's page taken whole.

#include <algorithm>

#include "tasks/board_tasks.h"
#include "tasks/board_tables.h"
#include "session/brx_module.h"
#include "image_store.h"
#include "filterhub.h"
#include "stgfilter.h"
#include "win/profile.h"
#include "zcl/system.h"
#include "zpm310.h"
#include "zpm_messages.h"
#include "zrq/image_store.h"
#include "zrq/settings.h"
#include "zrq/storage.h"

namespace zrq::store {
namespace {

using tasks::get16;
using tasks::get32;

// Supplies the callbacks of a page state machine. Each gets the same Call as its context, does one
// step and answers with a status and sometimes a value, from which the next state is chosen. For a
// board page, blocks are polled into the first page slot, the first block's record describes a
// fresh image, and each block's data is appended until the last one ends it; the image is then
// processed and moved to the caller's descriptor. A software source skips the blocks and delivers
// a whole image. ImageStore carries the image handle, timing and side from step to step.
constexpr ZERR kOperationNotComplete = -155;
constexpr DWORD kCopyOptions = 15;
constexpr DWORD kNoTimeout = 0xFFFFFFFFu;
constexpr DWORD kBytesPerLine = 14;  // image attribute: bytes per stored line
constexpr DWORD kSideAttribute = 225;  // image attribute: the page side

// The context pointer comes through the state machine untyped, so whoever steps it must pass a
// Call.
Call& call_of(void* context) { return *static_cast<Call*>(context); }

bool duplex_available(ZVSession& s) { return tasks::capability(s, ZVS_bDuplex) != 0; }

// Turns the status that SetImageAttr writes through a pointer into a return value, so that callers
// can stop at the first failure.
ZERR set_attr(ImageDesc image, DWORD id, LPARAM value) {
  ZERR status = ZERR_OK;
  SetImageAttr(image, id, value, &status);
  return status;
}

// Writes in the order listed and stops at the first failure; attributes written before it stay
// set.
ZERR set_attrs(ImageDesc image, std::initializer_list<std::pair<DWORD, LPARAM>> values) {
  for (const auto& [id, value] : values) {
    if (ZERR status = set_attr(image, id, value)) return status;
  }
  return ZERR_OK;
}

// Seconds the session waits for a block: the larger of its two time-outs;
// 0 waits for ever.
DWORD timeout_seconds(HANDLE token) {
  DWORD seconds = 0;
  // A setting that cannot be read counts as 0, and so as no limit.
  if (ZVGetSetting(token, ZVS_wTimeout, &seconds, sizeof seconds) != ZERR_OK) seconds = 0;
  return seconds == 0 ? kNoTimeout : seconds;
}

// Compares whole seconds: with a limit of 30, 30999 ms gives 30 and goes on, 31000 ms gives 31 and
// times out. With kNoTimeout the quotient cannot get past the limit. The clock starts in
// begin_page, so the limit covers the whole page side and is not renewed by each block.
bool timed_out(const ImageStore& store) {
  return (ZCLGetTickCount() - store.startTick) / 1000 > store.timeoutSeconds;
}

// Board data formats and the compression they carry.
struct FormatRow {
  WORD board;
  DWORD compression;
};
// Searched by the board's number, so the order of rows does not matter. Board format 3, for
// example, becomes 0x8, the same compression that bitonal_declared writes in the page results.
constexpr FormatRow kFormats[] = {{1, 0x1}, {2, 0x2}, {8, 0x4},  {3, 0x8},      {0, 0x10},
                                  {6, 0x40}, {9, 0x100}, {7, 0x200}, {11, 0x10000}, {12, 0x2000}};
static_assert(std::size(kFormats) == 10);

ZERR compression_of(WORD format, DWORD* compression) {
  for (const FormatRow& row : kFormats) {
    if (row.board == format) {
      *compression = row.compression;
      return ZERR_OK;
    }
  }
  return ZERR_UNSUPPORTED_FORMAT;
}

// Entries are four bytes wide: the first three get the index and the fourth stays 0, so entry 128
// is 128, 128, 128, 0. The count is set before the palette itself.
ZERR gray_palette(ImageDesc image) {
  BYTE palette[IMG_PALETTE_BYTES] = {};
  for (int i = 0; i < 256; ++i) std::fill_n(palette + 4 * i, 3, static_cast<BYTE>(i));
  if (ZERR status = set_attr(image, IMGATTR_PALETTECOUNT, 256)) return status;
  return set_attr(image, IMGATTR_PALETTE, reinterpret_cast<LPARAM>(palette));
}

}  // namespace

// Must run before any other step of a page side: read_block only ever sets bComplete to TRUE, and
// both wait_block and software_page measure their time from startTick.
ZERR WINAPI begin_page(void* context, LONG*) {
  Call& c = call_of(context);
  ImageStore& store = *c.store;
  store.bComplete = FALSE;
  store.bFirstBlock = TRUE;
  store.startTick = ZCLGetTickCount();
  store.timeoutSeconds = timeout_seconds(c.token);
  // An image still held here was left by a page that did not reach the end of hand_over, which
  // clears the handle.
  if (store.hImage != 0) {
    ZVStorageImageRemove(c.s->hStorage, store.hImage);
    store.hImage = 0;
  }
  // A software source brings its own image, which software_page fetches later.
  if (!c.s->bHardware) return ZERR_OK;
  return ZVStorageImageCreate(c.s->hStorage, nullptr, "MEM", FALSE, &store.hImage);
}

// Does not block: it makes at most one read and returns ZRQ_NO_MESSAGE when nothing is there, so
// the caller has to step again. The value 1 marks the first block of a page side, the one whose
// record must be described before data is stored.
ZERR WINAPI wait_block(void* context, LONG* value) {
  Call& c = call_of(context);
  ZVSession& s = *c.s;
  ImageStore& store = *c.store;
  // Only an empty poll holds back the next one. After a block was read, the board is asked again
  // at once, so waiting blocks are drained without delay.
  if (s.lastPollStatus == ZRQ_NO_MESSAGE && timeGetTime() - s.lastPollTime < kPollMilliseconds) {
    return ZRQ_NO_MESSAGE;
  }
  ZERR status = read_block(s, 5, &store.bComplete);
  s.lastPollStatus = status;
  s.lastPollTime = timeGetTime();
  if (status == ZRQ_NO_MESSAGE) return timed_out(store) ? ZRQ_TIMEOUT : ZRQ_NO_MESSAGE;
  // Once a stop is requested, these three statuses are its expected outcome and are reported as
  // the single status -52.
  if (s.bStopRequested && (status == -254 || status == -53 || status == -51)) return -52;
  if (status == ZERR_OK && store.bFirstBlock) {
    *value = 1;
    store.bFirstBlock = FALSE;
  }
  return status;
}

// Works from the record of the first block and must run before store_block, which cuts the data by
// the dataUnit set here.
ZERR WINAPI describe_image(void* context, LONG*) {
  Call& c = call_of(context);
  ImageStore& store = *c.store;
  const BYTE* record = c.s->pages[0].record;
  const DWORD bits = get16(record, 48), samples = get16(record, 50);
  const WORD format = get16(record, 24);
  store.bSideZero = get16(record, 44) == 0;
  // Widened to 64 bits because three 16-bit factors can overflow 32 bits. A field of 1728 with one
  // sample of one bit gives 216 bytes; with three samples of eight bits, 5184.
  store.bytesPerLine = static_cast<DWORD>(uint64_t{get16(record, 8)} * samples * bits / 8);
  // Data is stored in whole lines (raw) or whole bytes (coded).
  store.dataUnit = format != 0 ? 1 : std::max<DWORD>(store.bytesPerLine, 1);
  const ImageDesc image = store.hImage;
  ZERR status = set_attrs(image, {{IMGATTR_WIDTH, get16(record, 10)},
                                  {kBytesPerLine, static_cast<LPARAM>(store.bytesPerLine)},
                                  {IMGATTR_HEIGHT, get16(record, 12)},
                                  {IMGATTR_XRES, get16(record, 36)},
                                  {IMGATTR_YRES, get16(record, 38)},
                                  {IMGATTR_FORMATFLAGS, 0},
                                  {kSideAttribute, store.bSideZero}});
  // A record without a bit depth leaves both attributes alone; for format 3, take_results declares
  // them as one bit and one sample.
  if (status == ZERR_OK && bits != 0) {
    status = set_attrs(image, {{IMGATTR_BITSPERSAMPLE, static_cast<LPARAM>(bits)},
                               {IMGATTR_SAMPLESPERPIXEL, static_cast<LPARAM>(samples)}});
  }
  if (status != ZERR_OK) return status;
  // Eight-bit single-sample pages get a fixed compression and a gray palette whatever their board
  // format, so the format table is not consulted for them.
  if (bits == 8 && samples == 1) {
    if (ZERR failed = set_attr(image, IMGATTR_COMPFORMAT, 0x4000)) return failed;
    if (ZERR failed = gray_palette(image)) return failed;
  } else {
    DWORD compression = 0;
    if (ZERR failed = compression_of(format, &compression)) return failed;
    if (ZERR failed = set_attr(image, IMGATTR_COMPFORMAT, static_cast<LPARAM>(compression))) return failed;
  }
  LONG x = 0, y = 0;
  return ImageDataSeek(image, &x, &y, format == 0, store.dataUnit);
}

// Appends the block that wait_block last read into the slot. The value 2 tells the state machine
// that the image is complete; otherwise the value is left alone and more blocks are to come.
ZERR WINAPI store_block(void* context, LONG* value) {
  Call& c = call_of(context);
  ZVSession& s = *c.s;
  ImageStore& store = *c.store;
  const ZVPageSlot& slot = s.pages[0];
  // The buffer exists only once some block has carried data, so a page whose blocks were all empty
  // ends here.
  if (slot.record == nullptr || slot.imageBuffer == nullptr) return ZERR_BAD_POINTER;
  // The last block's record has the final say on the size, replacing what describe_image took from
  // the first. Only negative statuses stop the page here; positive ones pass.
  if (store.bComplete) {
    if (ZERR status = set_attr(store.hImage, IMGATTR_HEIGHT, get16(slot.record, 12)); status < 0) return status;
    if (ZERR status = set_attr(store.hImage, IMGATTR_WIDTH, get16(slot.record, 10)); status < 0) return status;
  }
  const DWORD size = std::min(block_data_bytes(slot.record), slot.imageBufferSize);
  const DWORD chunk = chunk_bytes(store.dataUnit);
  // The end flag goes with the last piece of the last block alone. With a chunk of 60000 and
  // 150000 bytes, the pieces are 60000, 60000 and 30000, and only the third can carry it.
  for (DWORD at = 0; at < size;) {
    const DWORD count = std::min(chunk, size - at);
    const DWORD end = store.bComplete && at + count == size ? 1 : 0;
    DWORD written = 0;
    if (ZERR status = ImageDataStore(store.hImage, slot.imageBuffer + at, count, &written, end)) return status;
    at += count;
  }
  if (store.bComplete && size == 0) {
    // A last block without data still ends the image.
    DWORD written = 0;
    if (ZERR status = ImageDataStore(store.hImage, slot.imageBuffer, 0, &written, 1)) return status;
  }
  if (store.bComplete) {
    *value = 2;
    // The side other than zero is the second of a duplex sheet, so nothing more follows it.
    if (s.bHardware && duplex_available(s) && s.bDuplex && !store.bSideZero) *c.done = TRUE;
  }
  return ZERR_OK;
}

// The scheduler may answer with a different image from the one it was given, so the store's handle
// is replaced by what it returns. If it returns none, the handle stays 0 and begin_page has
// nothing to remove.
ZERR WINAPI process_page(void* context, LONG*) {
  Call& c = call_of(context);
  ZVSession& s = *c.s;
  ImageStore& store = *c.store;
  if (ZERR status = brx::command(c.token, ZPM_CMD_CLOSE_SOURCE)) return status;
  const ZPMHandle scheduler = s.hScheduler;
  if (ZERR status = ZPM_CallProcessProc(scheduler, ZPM_MSG_SET, ZPM_SET_IMAGE, 0, store.hImage, 4)) return status;
  if (ZERR status = ZPM_CallProcessProc(scheduler, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0)) return status;
  DWORD image = 0;
  store.hImage = 0;
  ZERR status = ZPM_CallProcessProc(scheduler, ZPM_MSG_GET, ZPM_SET_IMAGE, 0, reinterpret_cast<DWORD_PTR>(&image), 4);
  store.hImage = image;
  return status;
}

namespace {

// The active source's storage-filter options, into the session. The four
// read the source's line of the settings file: it is checked against the
// disk once for all of them.
void read_filter_options(Call& c) {
  ZVSession& s = *c.s;
  const LONG source = s.activeSourceIndex;
  // Has to be a named local: it must live until the last of the four reads.
  zwin::ProfileReadBatch one_look;
  ZRQ_Get(c.token, 0x100F0024, source, 4, &s.bStgFltAlignEnable);
  ZRQ_Get(c.token, 0x100F0025, source, 4, &s.dwfStgFltAlign);
  ZRQ_Get(c.token, 0x100F0026, source, 4, &s.bStgFltCmpQuality);
  ZRQ_Get(c.token, 0x100F0027, source, 2, &s.wStgFltCmpQuality);
}

// The active source's storage-filter options on the caller's descriptor.
ZERR filter_options(Call& c) {
  ZVSession& s = *c.s;
  read_filter_options(c);
  if (s.bStgFltAlignEnable) {
    DWORD align = 0;
    if (s.dwfStgFltAlign == 1) {
      align = 0x800000;
    } else if (s.dwfStgFltAlign == 2) {
      align = 0x10000;
    } else {
      // An unknown alignment is an error only while alignment is enabled; otherwise the value is
      // not looked at.
      return ZERR_BAD_VALUE;
    }
    ZERR status = ZERR_OK;
    const DWORD flags = GetImageAttr(c.caller, IMGATTR_FORMATFLAGS, &status);
    if (status != ZERR_OK) return status;
    if (ZERR failed = set_attr(c.caller, IMGATTR_FORMATFLAGS, static_cast<LPARAM>(flags | align))) return failed;
  }
  // The status is dropped on purpose of flow: a descriptor that refuses the quality does not stop
  // the page.
  if (s.bStgFltCmpQuality) set_attr(c.caller, IMGATTR_QUALITY, s.wStgFltCmpQuality);
  return ZERR_OK;
}

}  // namespace

ZERR WINAPI hand_over(void* context, LONG*) {
  Call& c = call_of(context);
  ZVSession& s = *c.s;
  ImageStore& store = *c.store;
  ZERR status = ZERR_OK;
  // The values read are thrown away; the two calls only prove that the caller's descriptor can be
  // used before anything is changed.
  GetImageAttr(c.caller, IMGATTR_COMPFORMAT, &status);
  if (status == ZERR_OK) GetImageAttr(c.caller, IMGATTR_FORMATFLAGS, &status);
  if (status != ZERR_OK) return status;
  for (DWORD id : {IMGATTR_COMPFORMAT, IMGATTR_FORMATFLAGS, IMGATTR_BITSPERSAMPLE, IMGATTR_SAMPLESPERPIXEL}) {
    DWORD v = GetImageAttr(store.hImage, id, &status);
    if (status != ZERR_OK) return status;
    // Only the low 16 bits of these two are passed on.
    if (id == IMGATTR_BITSPERSAMPLE || id == IMGATTR_SAMPLESPERPIXEL) v &= 0xFFFF;
    if (ZERR failed = set_attr(c.caller, id, static_cast<LPARAM>(v))) return failed;
  }
  if (ZERR failed = filter_options(c)) return failed;
  // Passed by address, since processing may put another image in its place; the move and removal
  // below must use the new handle.
  ZPMHandle image = store.hImage;
  if (ZERR failed = brx::process_page(c.token, &image, c.caller)) return failed;
  store.hImage = static_cast<ImageDesc>(image);
  ZVStorageSetSetting(s.hStorage, kCopyOptions, 0, 4, 0);
  if (ZERR failed = ZVStorageImageMove(s.hStorage, store.hImage, c.caller)) return failed;
  status = ZVStorageImageRemove(s.hStorage, store.hImage);
  // Cleared before the status is checked, so that begin_page does not remove the same image again
  // after a failure.
  store.hImage = 0;
  if (status != ZERR_OK) return status;
  // In duplex, side zero is the first of two, so the call is not done yet.
  const bool otherSideFollows = s.bHardware && duplex_available(s) && s.bDuplex && store.bSideZero;
  *c.done = otherSideFollows ? FALSE : TRUE;
  // There is no board record to take the resolution from, so it comes from the finished image.
  if (!s.bHardware) {
    s.wHDpiPageEnd = static_cast<WORD>(GetImageAttr(c.caller, IMGATTR_XRES, &status));
    s.wVDpiPageEnd = static_cast<WORD>(GetImageAttr(c.caller, IMGATTR_YRES, &status));
  }
  return ZERR_OK;
}

// Unlike wait_block this stays inside one step, asking the engine again every millisecond or so
// until it finishes, fails or runs out of time.
ZERR WINAPI software_page(void* context, LONG*) {
  Call& c = call_of(context);
  ZVSession& s = *c.s;
  ImageStore& store = *c.store;
  ZERR status = kOperationNotComplete;
  while ((status = ZPM_CallProcessProc(s.hSweng, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0)) ==
         kOperationNotComplete) {
    if (timed_out(store)) return ZRQ_TIMEOUT;
    Sleep(1);
  }
  if (status != ZERR_OK) return status;
  DWORD image = 0;
  status = ZPM_CallProcessProc(s.hSweng, ZPM_MSG_GET, ZPM_SET_IMAGE, 0, reinterpret_cast<DWORD_PTR>(&image), 4);
  store.hImage = image;
  return status;
}

ZERR WINAPI page_results(void* context, LONG*) { return take_results(call_of(context)); }

}  // namespace zrq::store
