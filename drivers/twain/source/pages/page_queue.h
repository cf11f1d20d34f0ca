#pragma once
// CZImageInfo: one page in the source's page queue, a singly linked list
// from the CDataSource's head to its tail. Pages arrive from the scanning
// server and leave with their transfers.

#include <cstdint>
#include <string>

#include "twain/protocol.h"

class CZImageInfo {
 public:
  CZImageInfo() = default;
  // Releases the name only: the DIB goes with whoever removes the page
  // (to the application after a native transfer).
  virtual ~CZImageInfo() = default;
  CZImageInfo(const CZImageInfo&) = delete;
  CZImageInfo& operator=(const CZImageInfo&) = delete;

  // Fields in their order.
  HGLOBAL dib = 0;      // movable block: BITMAPINFOHEADER, colour table, rows
  DWORD dib_size = 0;   // bytes of the block
  std::string name;     // the mapping the page came from
  TW_UINT16 width = 0;  // pixels
  TW_UINT16 height = 0;
  int32_t x_resolution = 0;  // dots per inch
  int32_t y_resolution = 0;
  CZImageInfo* next = nullptr;
  // The server announced the page but it could not be read: it holds no DIB
  // and its transfer fails, so the application hears of it in its turn.
  bool unreadable = false;
};
