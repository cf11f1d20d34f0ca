// DG_IMAGE handlers: the page's description, its layout and its transfers,
// all of the head page of the queue.

#include <algorithm>
#include <cstring>

#include "capabilities/cap_conversions.h"
#include "host/source_host.h"
#include "link/scan_server.h"
#include "pages/dib_rows.h"
#include "pages/notifications.h"
#include "pages/page_reader.h"
#include "triplets/handlers.h"
#include "triplets/relay_error.h"
#include "win/system.h"

namespace zivrads {

namespace {

constexpr TW_UINT32 kMinMemBuffer = 32768;
constexpr TW_UINT32 kMaxMemBuffer = 65536;

TW_FIX32 whole(int32_t value) { return TW_FIX32{static_cast<TW_INT16>(value), 0}; }

// The transfer ended because the scan ended before a page came.
[[noreturn]] void cancel_transfer(int32_t line) { throw CRelayError(TWRC_CANCEL, TWCC_SUCCESS, kImageSource, line); }

// Waits for a page unless one is queued; false when none came.
bool HeadPageAfterWait(CSourceApp& app) {
  if (app.source->queue_head == nullptr) WaitForPage(app);
  return app.source->queue_head != nullptr;
}

// A page the server announced but the source could not read fails its
// description and its transfer; no transfer began, so the state is 6.
void RefuseUnreadablePage(CDataSource& source, int32_t line) {
  if (source.queue_head == nullptr || !source.queue_head->unreadable) return;
  source.state = 6;
  refuse(TWCC_OPERATIONERROR, kImageSource, line);
}

// The refusals of the application's memory before any row is sent.
void CheckMemoryFlags(const TW_MEMORY& memory) {
  if ((memory.Flags & TWMF_HANDLE) != 0) {
    host::message_box("TWMF_HANDLE not supported (yet)", "Buffered Memory Transfer Error", MB_OK);
    refuse(TWCC_BUMMER, kImageSource, __LINE__);
  }
  if ((memory.Flags & TWMF_POINTER) == 0) {
    host::message_box("Invalid Memory Flags in function UseTWAINSampleSourceImageMemXferMsg", "Error", MB_OK);
    refuse(TWCC_BUMMER, kImageSource, __LINE__);
  }
}

// A locked page DIB, unlocked when done.
class LockedDib {
 public:
  explicit LockedDib(HGLOBAL dib) : dib_(dib), bytes_(static_cast<const uint8_t*>(host::global_lock(dib))) {}
  ~LockedDib() {
    if (bytes_ != nullptr) host::global_unlock(dib_);
  }
  LockedDib(const LockedDib&) = delete;
  LockedDib& operator=(const LockedDib&) = delete;
  const uint8_t* bytes() const { return bytes_; }

 private:
  HGLOBAL dib_;
  const uint8_t* bytes_;
};

// Sends the next strip of the head page into the application's buffer,
// top-down, the rest of the buffer zeroed.
TW_UINT16 SendStrip(CDataSource& source, TW_IMAGEMEMXFER& xfer) {
  const CZImageInfo& page = *source.queue_head;
  LockedDib dib(page.dib);
  DibRows rows;
  // The page's DIB went to the application with a native transfer.
  if (dib.bytes() == nullptr || !LocateDibRows(dib.bytes(), page.dib_size, &rows)) {
    refuse(TWCC_OPERATIONERROR, kImageSource, __LINE__);
  }
  if (source.new_image != 0) {
    source.rows_left = static_cast<int32_t>(rows.height);
    source.new_image = 0;
    source.strip_transfer = 1;
  }
  xfer.Compression = TWCP_NONE;
  xfer.BytesPerRow = rows.row_bytes;
  xfer.Columns = rows.width;
  xfer.XOffset = 0;
  xfer.YOffset = rows.height - static_cast<uint32_t>(source.rows_left);
  const uint32_t fit = xfer.Memory.Length / rows.row_bytes;
  uint32_t count = fit;
  if (static_cast<uint32_t>(source.rows_left) <= fit) {
    count = static_cast<uint32_t>(source.rows_left);
    source.image_done = 1;
    source.new_image = 1;
  }
  xfer.Rows = count;
  xfer.BytesWritten = rows.row_bytes * count;
  auto* out = static_cast<uint8_t*>(xfer.Memory.TheMem);
  const uint8_t* pixels = dib.bytes() + rows.pixel_offset;
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t dib_row = static_cast<uint32_t>(source.rows_left) - 1 - k;
    std::memcpy(out + size_t{k} * rows.row_bytes, pixels + size_t{dib_row} * rows.row_bytes, rows.row_bytes);
  }
  // Only the bytes beyond the rows are cleared: the rows are written whole.
  std::memset(out + xfer.BytesWritten, 0, xfer.Memory.Length - xfer.BytesWritten);
  source.rows_left -= static_cast<int32_t>(count);
  if (source.image_done == 0) return TWRC_SUCCESS;
  source.strip_transfer = 0;
  return TWRC_XFERDONE;
}

TW_UINT16 LayoutGet(CDataSource& source, TW_IMAGELAYOUT& layout, int32_t dpi) {
  ServerCalls& server = Server(source);
  const bool back = server.ScanDuplexCap() && server.ScanDuplex() && source.frame_number % 2 == 0;
  // The current frame puts the side on the scan control before it reads
  // the side's rectangle.
  const int32_t side = back ? kSideBack : kSideFront;
  server.CurrentFrame(side, &layout.Frame, dpi);
  layout.DocumentNumber = static_cast<TW_UINT32>(source.document_number);
  layout.PageNumber = static_cast<TW_UINT32>(source.page_number);
  layout.FrameNumber = static_cast<TW_UINT32>(source.frame_number.load());
  return TWRC_SUCCESS;
}

}  // namespace

// Describes the head page, or the page last taken off the queue when none
// is queued (after a failed scan).
TW_UINT16 ImageInfoGet(CSourceApp& app, const Triplet& triplet) {
  CDataSource& source = *app.source;
  RefuseUnreadablePage(source, __LINE__);
  auto* info = static_cast<pTW_IMAGEINFO>(triplet.data);
  int32_t x = source.last_x_resolution, y = source.last_y_resolution;
  int32_t width = source.last_width, height = source.last_height;
  if (const CZImageInfo* page = source.queue_head) {
    x = page->x_resolution;
    y = page->y_resolution;
    width = page->width;
    height = page->height;
  }
  info->XResolution = whole(x);
  info->YResolution = whole(y);
  info->ImageWidth = static_cast<TW_INT16>(width);
  info->ImageLength = static_cast<TW_INT16>(height);
  info->SamplesPerPixel = 1;
  std::fill(std::begin(info->BitsPerSample), std::end(info->BitsPerSample), TW_INT16{0});
  info->BitsPerSample[0] = 1;
  info->BitsPerPixel = 1;
  info->Planar = FALSE;
  info->PixelType = TWPT_BW;
  info->Compression = TWCP_NONE;
  return TWRC_SUCCESS;
}

TW_UINT16 ImageLayout(CSourceApp& app, const Triplet& triplet) {
  CDataSource& source = *app.source;
  ServerCalls& server = Server(source);
  auto* layout = static_cast<pTW_IMAGELAYOUT>(triplet.data);
  const int32_t dpi = DpiFromCode(static_cast<LONG>(server.ScanDpi()));
  switch (triplet.msg) {
    case MSG_GET:
      return LayoutGet(source, *layout, dpi);
    case MSG_GETDEFAULT:
      layout->Frame = source.caps.GetFrontFrame();
      layout->DocumentNumber = layout->PageNumber = layout->FrameNumber = 1;
      return TWRC_SUCCESS;
    case MSG_SET:
      source.caps.SetFrames(layout->Frame, layout->Frame);
      server.WritePickingRect(layout->Frame, kSideFront);
      server.WritePickingRect(layout->Frame, kSideBack);
      return TWRC_SUCCESS;
    default:  // MSG_RESET
      server.WritePickingRect(source.caps.GetFrontFrame(), kSideFront);
      server.WritePickingRect(source.caps.GetBackFrame(), kSideBack);
      return TWRC_SUCCESS;
  }
}

TW_UINT16 ImageMemXfer(CSourceApp& app, const Triplet& triplet) {
  CDataSource& source = *app.source;
  auto* xfer = static_cast<pTW_IMAGEMEMXFER>(triplet.data);
  source.caps.SetPendingMessage(MSG_NULL);
  if (source.scan_error != 0 && source.extra_pages == 0 && source.image_done != 0) {
    refuse(TWCC_OPERATIONERROR, kImageSource, __LINE__);
  }
  // The server's scan failed with no page queued: none is coming, and a
  // wait for one would last as long as the server, as the native transfer
  // knows.
  if (source.scan_error != 0 && source.extra_pages == 0 && source.queue_head == nullptr) {
    refuse(TWCC_OPERATIONERROR, kImageSource, __LINE__);
  }
  source.caps.SetXferMech(TWSX_MEMORY);
  if (xfer->Memory.Length < kMinMemBuffer || xfer->Memory.Length > kMaxMemBuffer) {
    refuse(TWCC_BADVALUE, kImageSource, __LINE__);
  }
  if (source.state == 6) source.state = 7;
  if (source.image_done != 0) {
    xfer->BytesWritten = 0;
    refuse(TWCC_OPERATIONERROR, kImageSource, __LINE__);
  }
  CheckMemoryFlags(xfer->Memory);
  if (xfer->Memory.TheMem == nullptr) refuse(TWCC_BADVALUE, kImageSource, __LINE__);
  if (source.new_image != 0 && !HeadPageAfterWait(app)) {
    source.extra_pages = 0;
    cancel_transfer(__LINE__);
  }
  if (source.queue_head == nullptr) refuse(TWCC_OPERATIONERROR, kImageSource, __LINE__);
  RefuseUnreadablePage(source, __LINE__);
  return SendStrip(source, *xfer);
}

// Hands the head page's DIB to the application, which owns it from now on.
TW_UINT16 ImageNativeXfer(CSourceApp& app, const Triplet& triplet) {
  CDataSource& source = *app.source;
  source.caps.SetPendingMessage(MSG_NULL);
  source.caps.SetXferMech(TWSX_NATIVE);
  if (source.scan_error != 0 && source.extra_pages == 0 && source.strip_transfer == 0) {
    refuse(TWCC_OPERATIONERROR, kImageSource, __LINE__);
  }
  source.state = 7;
  if (!HeadPageAfterWait(app)) cancel_transfer(__LINE__);
  RefuseUnreadablePage(source, __LINE__);
  CZImageInfo& page = *source.queue_head;
  *static_cast<TW_UINT32*>(triplet.data) = static_cast<TW_UINT32>(page.dib);
  // The page keeps no handle to a DIB that is the application's now: no
  // later removal of the page can free it.
  page.dib = 0;
  return TWRC_XFERDONE;
}

}  // namespace zivrads
