// Chunked byte buffers (IPLChunkBuffer): blocks of bytes kept in a chain of
// fixed-size chunks, read back in order or a chunk at a time.
//
// The record and its contexts are the caller's memory, so every chunk
// address is checked against the allocator before it is used: a chunk must
// be a live block of the library's allocator of the buffer's chunk size,
// with its data where the buffer's pads put it and its links agreeing both
// ways. Anything else is a broken chain (-4), and nothing is read or written
// through it.

#include <algorithm>
#include <cstring>
#include <windows.h>

#include "core/lib_block.h"
#include "ipl/codec.h"

struct IPLChunk {
  DWORD used;   // bytes stored, slack included
  DWORD lines;  // line records that start here
  LPBYTE data;  // the header, then the pad before
  IPLChunk* next;
  IPLChunk* prev;
};

namespace {

constexpr ZERR kBrokenChain = ZERR_CORRUPT;
// Bytes after the data area of every chunk.
constexpr uint64_t kChunkSlack = 32;
// Room kept after a line record, so a reader may look a little past it.
constexpr DWORD kLineSlack = 10;

uint64_t chunk_block_bytes(const IPLChunkBuffer& b) { return sizeof(IPLChunk) + uint64_t{b.dwAllocSize} + kChunkSlack; }

bool record_ok(const IPLChunkBuffer& b) {
  return b.dwChunkSize != 0 && uint64_t{b.dwAllocSize} == uint64_t{b.dwChunkSize} + b.dwPadBefore + b.dwPadAfter &&
         chunk_block_bytes(b) <= imglib::LibBlock::kMaxBytes;
}

// A chunk of this buffer, or null.
IPLChunk* checked(const IPLChunkBuffer& b, IPLChunk* chunk) {
  if (chunk == nullptr) return nullptr;
  const HGLOBAL block = GlobalHandle(chunk);
  if (block == 0 || GlobalSize(block) < chunk_block_bytes(b)) return nullptr;
  if (chunk->data != reinterpret_cast<LPBYTE>(chunk + 1) + b.dwPadBefore) return nullptr;
  if (chunk->used > b.dwChunkSize) return nullptr;
  return chunk;
}

// The chunk after `chunk`: null at the end; `broken` when the link is bad.
IPLChunk* step_next(const IPLChunkBuffer& b, const IPLChunk* chunk, bool& broken) {
  IPLChunk* next = chunk->next;
  if (next == nullptr) return nullptr;
  if (next == b.lpFirst || checked(b, next) == nullptr || next->prev != chunk) {
    broken = true;
    return nullptr;
  }
  return next;
}

IPLChunk* step_prev(const IPLChunkBuffer& b, const IPLChunk* chunk, bool& broken) {
  IPLChunk* prev = chunk->prev;
  if (prev == nullptr) return nullptr;
  if (prev == b.lpLast || checked(b, prev) == nullptr || prev->next != chunk) {
    broken = true;
    return nullptr;
  }
  return prev;
}

// Checks the whole chain from the first chunk to the last; the current
// chunk must be one of them.
bool chain_ok(const IPLChunkBuffer& b) {
  if (!record_ok(b)) return false;
  if (b.lpFirst == nullptr) return b.lpLast == nullptr && b.lpCurrent == nullptr;
  IPLChunk* chunk = checked(b, b.lpFirst);
  if (chunk == nullptr || chunk->prev != nullptr) return false;
  bool broken = false;
  bool saw_current = false;
  for (;;) {
    saw_current = saw_current || chunk == b.lpCurrent;
    IPLChunk* next = step_next(b, chunk, broken);
    if (broken) return false;
    if (next == nullptr) break;
    chunk = next;
  }
  return chunk == b.lpLast && saw_current;
}

// A new, empty chunk linked after the last one.
ZERR append_chunk(IPLChunkBuffer& b) {
  ZERR status = ZERR_OK;
  auto* chunk = static_cast<IPLChunk*>(IPLAlloc(static_cast<DWORD>(chunk_block_bytes(b)), 0, &status));
  if (chunk == nullptr) return ZERR_NO_MEMORY;
  chunk->data = reinterpret_cast<LPBYTE>(chunk + 1) + b.dwPadBefore;
  chunk->prev = b.lpLast;
  if (b.lpLast != nullptr) b.lpLast->next = chunk;
  b.lpLast = chunk;
  if (b.lpFirst == nullptr) b.lpFirst = chunk;
  if (b.lpCurrent == nullptr) b.lpCurrent = chunk;
  return ZERR_OK;
}

// Makes the current chunk the first one, from the current one on, that
// takes the whole block (adding one at the end when none does); with the
// split flag, makes sure the chunks from the current one on take it together.
ZERR make_room(IPLChunkBuffer& b, uint64_t need) {
  if (b.lpCurrent == nullptr) {
    if (ZERR status = append_chunk(b)) return status;
  }
  if (!b.bSplit) {
    IPLChunk* c = b.lpCurrent;
    while (c != nullptr && b.dwChunkSize - c->used < need) c = c->next;
    if (c == nullptr) {
      if (ZERR status = append_chunk(b)) return status;
      c = b.lpLast;
    }
    b.lpCurrent = c;
    return ZERR_OK;
  }
  uint64_t room = 0;
  for (IPLChunk* c = b.lpCurrent; c != nullptr && room < need; c = c->next) room += b.dwChunkSize - c->used;
  while (room < need) {
    if (ZERR status = append_chunk(b)) return status;
    room += b.dwChunkSize;
  }
  return ZERR_OK;
}

}  // namespace

ZEXPORT ZERR WINAPI IPLBufferInitWithPad(IPLChunkBuffer* buffer, DWORD chunkSize, BOOL split, DWORD padBefore,
                                         DWORD padAfter) {
  if (buffer == nullptr) return ZERR_BAD_POINTER;
  const uint64_t alloc = uint64_t{chunkSize} + padBefore + padAfter;
  if (chunkSize == 0 || sizeof(IPLChunk) + alloc + kChunkSlack > imglib::LibBlock::kMaxBytes) return ZERR_BAD_PARAM;
  *buffer = IPLChunkBuffer{};
  buffer->dwChunkSize = chunkSize;
  buffer->dwPadBefore = padBefore;
  buffer->dwPadAfter = padAfter;
  buffer->dwAllocSize = static_cast<DWORD>(alloc);
  buffer->bSplit = split ? TRUE : FALSE;
  return ZERR_OK;
}

ZEXPORT ZERR WINAPI IPLBufferInit(IPLChunkBuffer* buffer, DWORD chunkSize, BOOL split) {
  return IPLBufferInitWithPad(buffer, chunkSize, split, 0, 0);
}

ZEXPORT ZERR WINAPI IPLBufferClear(IPLChunkBuffer* buffer) {
  if (buffer == nullptr) return ZERR_BAD_POINTER;
  if (!chain_ok(*buffer)) return kBrokenChain;
  for (IPLChunk* c = buffer->lpFirst; c != nullptr; c = c->next) c->used = c->lines = 0;
  buffer->lpCurrent = buffer->lpFirst;
  buffer->dwTotal = 0;
  return ZERR_OK;
}

ZEXPORT ZERR WINAPI IPLBufferFree(IPLChunkBuffer* buffer) {
  if (buffer == nullptr) return ZERR_BAD_POINTER;
  if (!chain_ok(*buffer)) return kBrokenChain;
  for (IPLChunk* c = buffer->lpFirst; c != nullptr;) {
    IPLChunk* next = c->next;
    IPLFree(c);
    c = next;
  }
  buffer->lpFirst = buffer->lpCurrent = buffer->lpLast = nullptr;
  buffer->dwTotal = 0;
  return ZERR_OK;
}

ZEXPORT ZERR WINAPI IPLBufferStoreData(IPLChunkBuffer* buffer, LPCVOID data, DWORD count, LPVOID* address,
                                       BOOL lineRecord, BOOL reserveOnly) {
  if (buffer == nullptr) return ZERR_BAD_POINTER;
  if (count == 0) return ZERR_OK;
  if (data == nullptr && !reserveOnly) return ZERR_BAD_POINTER;
  IPLChunkBuffer& b = *buffer;
  if (!chain_ok(b)) return kBrokenChain;
  const uint64_t need = uint64_t{count} + (lineRecord ? kLineSlack : 0);
  if (!b.bSplit && need > b.dwChunkSize) return ZERR_BAD_PARAM;
  if (uint64_t{b.dwTotal} + need > 0xFFFFFFFFu) return ZERR_BAD_PARAM;
  // Every chunk the block needs is there before a byte is stored, so a
  // shortage of memory leaves the buffer as it was.
  if (ZERR status = make_room(b, need)) return status;

  IPLChunk* chunk = b.lpCurrent;
  while (chunk->used == b.dwChunkSize) chunk = b.lpCurrent = chunk->next;
  if (address != nullptr) *address = chunk->data + chunk->used;
  if (lineRecord) ++chunk->lines;

  const auto* from = static_cast<const uint8_t*>(data);
  uint64_t left = need;
  uint64_t bytes_left = count;
  for (;;) {
    const uint64_t take = std::min<uint64_t>(left, b.dwChunkSize - chunk->used);
    const uint64_t copy = std::min(take, bytes_left);
    if (copy != 0 && !reserveOnly) std::memcpy(chunk->data + chunk->used, from, copy);
    from += copy;
    bytes_left -= copy;
    chunk->used += static_cast<DWORD>(take);
    left -= take;
    if (left == 0) break;
    chunk = b.lpCurrent = chunk->next;
  }
  b.dwTotal += static_cast<DWORD>(need);
  return ZERR_OK;
}

ZEXPORT ZERR WINAPI IPLBufferInitCxt(IPLBufferCxt* context, IPLChunkBuffer* buffer) {
  if (context == nullptr || buffer == nullptr) return ZERR_BAD_POINTER;
  if (buffer->lpFirst == nullptr) return ZERR_NULL;
  if (!chain_ok(*buffer)) return kBrokenChain;
  IPLChunk* first = buffer->lpFirst;
  *context = IPLBufferCxt{buffer, first, first->used, first->data};
  return ZERR_OK;
}

namespace {

// Whether a context's chunk and read position belong to its buffer.
bool context_ok(const IPLBufferCxt& cxt) {
  if (cxt.lpBuffer == nullptr || !record_ok(*cxt.lpBuffer)) return false;
  if (cxt.lpChunk == nullptr) return true;
  const IPLChunk* chunk = checked(*cxt.lpBuffer, cxt.lpChunk);
  return chunk != nullptr && cxt.lpRead >= chunk->data && cxt.dwLeft <= chunk->used &&
         cxt.lpRead + cxt.dwLeft == chunk->data + chunk->used;
}

void point_at(IPLBufferCxt& cxt, IPLChunk* chunk) {
  cxt.lpChunk = chunk;
  cxt.dwLeft = chunk != nullptr ? chunk->used : 0;
  cxt.lpRead = chunk != nullptr ? chunk->data : nullptr;
}

}  // namespace

ZEXPORT ZERR WINAPI IPLBufferRetrieveData(IPLBufferCxt* context, LPVOID destination, DWORD count, DWORD* copied,
                                          BOOL* atEnd, DWORD reserved) {
  if (reserved != 0) return ZERR_BAD_PARAM;
  if (context == nullptr || copied == nullptr || atEnd == nullptr || (destination == nullptr && count != 0))
    return ZERR_BAD_POINTER;
  *copied = 0;
  *atEnd = FALSE;
  if (!context_ok(*context)) return kBrokenChain;
  const IPLChunkBuffer& b = *context->lpBuffer;
  auto* to = static_cast<uint8_t*>(destination);
  bool broken = false;
  while (context->lpChunk != nullptr) {
    if (context->dwLeft == 0) {
      IPLChunk* next = step_next(b, context->lpChunk, broken);
      if (broken) return kBrokenChain;
      if (next == nullptr) break;
      point_at(*context, next);
      continue;
    }
    if (count == 0) break;
    const DWORD n = std::min(count, context->dwLeft);
    std::memcpy(to, context->lpRead, n);
    to += n;
    count -= n;
    *copied += n;
    context->lpRead += n;
    context->dwLeft -= n;
  }
  *atEnd = context->lpChunk == nullptr || (context->dwLeft == 0 && context->lpChunk->next == nullptr) ? TRUE : FALSE;
  return ZERR_OK;
}

ZEXPORT ZERR WINAPI IPLBufferGetData(IPLBufferCxt* context, LPBYTE* data, DWORD* used, DWORD* lines,
                                     DWORD direction) {
  if ((direction & (IPL_BUF_FIRST | IPL_BUF_NEXT | IPL_BUF_LAST | IPL_BUF_PREVIOUS)) == 0) return ZERR_BAD_PARAM;
  if (context == nullptr || data == nullptr || used == nullptr) return ZERR_BAD_POINTER;
  *data = nullptr;
  *used = 0;
  if (lines != nullptr) *lines = 0;
  if (!context_ok(*context)) return kBrokenChain;
  IPLChunkBuffer& b = *context->lpBuffer;
  if (!chain_ok(b)) return kBrokenChain;

  IPLChunk* leaving = context->lpChunk;
  IPLChunk* target = nullptr;
  bool broken = false;
  if (direction & IPL_BUF_FIRST) {
    target = b.lpFirst;
  } else if (direction & IPL_BUF_LAST) {
    target = b.lpLast;
  } else if (leaving != nullptr) {
    target = (direction & IPL_BUF_NEXT) ? step_next(b, leaving, broken) : step_prev(b, leaving, broken);
    if (broken) return kBrokenChain;
    if ((direction & IPL_BUF_FREE) && (direction & (IPL_BUF_NEXT | IPL_BUF_PREVIOUS))) {
      // The chunk left behind leaves the chain.
      IPLChunk* prev = leaving->prev;
      IPLChunk* next = leaving->next;
      if (prev != nullptr) prev->next = next;
      if (next != nullptr) next->prev = prev;
      if (b.lpFirst == leaving) b.lpFirst = next;
      if (b.lpLast == leaving) b.lpLast = prev;
      if (b.lpCurrent == leaving) b.lpCurrent = prev != nullptr ? prev : next;
      b.dwTotal -= std::min(b.dwTotal, leaving->used);
      IPLFree(leaving);
    }
  }
  point_at(*context, target);
  if (target != nullptr) {
    *data = target->data;
    *used = target->used;
    if (lines != nullptr) *lines = target->lines;
  }
  return ZERR_OK;
}
