#pragma once
// The image store's record, its states and the steps they share.

#include "tasks/board_tasks.h"
#include "session/session.h"
#include "zrq/state_registry.h"
#include "zvstg310.h"

namespace zrq::store {

struct ImageStore {
  char tag[4];  // ".iss"
  ZRQStateRegistry* registry;
  BOOL bFirstBlock;
  BOOL bSideZero;
  DWORD timeoutSeconds;
  ImageDesc hImage;
  BOOL bComplete;
  DWORD startTick;
  DWORD bytesPerLine;
  DWORD dataUnit;
};

// What a state's callback is given.
struct Call {
  HANDLE token;
  ZVSession* s;
  ImageDesc caller;
  BOOL* done;
  ImageStore* store;
};

// Largest data block the board may announce; a larger count is taken as a
// damaged record.
inline constexpr DWORD kMaxBlockBytes = 0x8000000;
// Data is stored in chunks of at most this many bytes (whole lines).
inline constexpr DWORD kChunkBytes = 60000;
// The board is asked again no sooner than this after it had nothing.
inline constexpr DWORD kPollMilliseconds = 5;

// Bytes of one chunk of stored data: the largest whole number of units
// (lines of raw data, bytes of coded data) in 60000 bytes, at least one.
inline DWORD chunk_bytes(DWORD unit) {
  if (unit == 0) unit = 1;
  const DWORD units = kChunkBytes / unit;
  return (units == 0 ? 1 : units) * unit;
}

// Bytes of data the block of a page-data record carries: its data size, or
// none when the record names no data address (nothing is read for it).
inline DWORD block_data_bytes(const BYTE* record) {
  return tasks::get32(record, 4) != 0 ? tasks::get32(record, 0) : 0;
}

// The next block of image kind 5 or 6 from the board into the session's
// page slot: -115 when there is none; *complete set when it ends a page
// side.
ZERR read_block(ZVSession& s, int kind, BOOL* complete);

// The page's results (resolutions, barcodes, patch code, skew, pedal,
// counters and texts) into the session's settings.
ZERR take_results(Call& call);

// The states.
ZERR WINAPI begin_page(void* context, LONG* value);
ZERR WINAPI wait_block(void* context, LONG* value);
ZERR WINAPI describe_image(void* context, LONG* value);
ZERR WINAPI store_block(void* context, LONG* value);
ZERR WINAPI page_results(void* context, LONG* value);
ZERR WINAPI process_page(void* context, LONG* value);
ZERR WINAPI hand_over(void* context, LONG* value);
ZERR WINAPI software_page(void* context, LONG* value);

// Releases the session's store: its registry, its engine image, the record.
ZERR release(ZVSession& s);

}  // namespace zrq::store
