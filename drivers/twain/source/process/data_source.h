#pragma once
// CDataSource: the data source, its identity, its TWAIN state and what a
// scan session keeps (flags, counters, the page queue). One per process,
// owned by the CSourceApp.

#include <atomic>
#include <cstdint>

#include "capabilities/twain_class.h"
#include "link/server_links.h"
#include "pages/page_queue.h"
#include "twain/protocol.h"

class CDataSource {
 public:
  // Builds the identity from the string table of `module`.
  explicit CDataSource(HMODULE module);
  virtual ~CDataSource();
  CDataSource(const CDataSource&) = delete;
  CDataSource& operator=(const CDataSource&) = delete;

  // Appends a page at the tail of the queue, which owns it from now on.
  void AppendPage(CZImageInfo* page);
  // Takes the head page off the queue (null when empty); the caller owns it
  // and its DIB.
  CZImageInfo* TakeHeadPage();
  // Removes every queued page, freeing its DIB.
  void EmptyPageQueue();

  // Fields in their order.
  TW_UINT32 server_window = 0;  // the server's window (GetHWND at MSG_ENABLEDS)
  TW_IDENTITY identity{};       // Id as the source manager assigned it at MSG_OPENDS
  TW_UINT16 state = 3;          // TWAIN state, 3 to 7
  TW_UINT16 pending_xfers = 0;  // answered by DAT_PENDINGXFERS MSG_GET
  TW_SETUPFILEXFER file_setup{};
  zivrads::ServerLinks server_links;
  TW_UINT8 image_done = 0;       // a memory transfer sent the last strip of a page
  int32_t rows_left = 0;         // rows of the current page not yet sent
  TW_UINT8 new_image = 1;        // 0 while a page goes out in strips
  std::atomic<int32_t> frame_number{0};
  int32_t page_number = 0;
  int32_t document_number = 1;
  zivrads::DispatchLink job_results;  // the job-result collection
  TW_UINT8 scan_ended = 0;            // a cancel came while transfers were due
  int32_t extra_pages = 0;            // pages received while MSG_XFERREADY was out
  TW_UINT8 ready_announced = 0;       // MSG_XFERREADY posted, transfers not finished
  TWAINClass caps;
  CZImageInfo* queue_head = nullptr;
  int32_t last_height = 0;  // geometry of the page last taken off the queue
  int32_t last_width = 0;
  TW_UINT16 last_x_resolution = 0;
  TW_UINT16 last_y_resolution = 0;
  CZImageInfo* queue_tail = nullptr;
  TW_UINT8 close_posted = 0;     // the source posted MSG_CLOSEDSREQ
  TW_UINT8 close_delivered = 0;  // MSG_PROCESSEVENT handed MSG_CLOSEDSREQ over
  int32_t scan_error = 0;        // the server reported "Non-UI Error"
  TW_UINT8 strip_transfer = 0;   // a memory transfer of a page is under way
};
