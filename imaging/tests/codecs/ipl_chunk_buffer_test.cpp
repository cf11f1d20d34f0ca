// Chunked byte buffers: blocks stored whole or split across chunks, read back
// in order or a chunk at a time, chunks kept for reuse or freed, and records
// that do not describe a chain of ours.

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "ipl/codec.h"
#include "win/handles.h"
#include "win/testing.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr ZERR kBrokenChain = -4;

Bytes pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 13);
  return b;
}

// A buffer freed when the test is done with it.
struct Buffer {
  IPLChunkBuffer b{};
  Buffer(DWORD chunk, BOOL split, DWORD before = 0, DWORD after = 0) {
    EXPECT_EQ(IPLBufferInitWithPad(&b, chunk, split, before, after), 0);
  }
  ~Buffer() { IPLBufferFree(&b); }
  IPLChunkBuffer* p() { return &b; }
};

// Every byte, read back in pieces of `piece`.
Bytes read_all(IPLChunkBuffer* buffer, DWORD piece) {
  IPLBufferCxt cxt{};
  Bytes all;
  if (IPLBufferInitCxt(&cxt, buffer) != 0) return all;
  for (;;) {
    Bytes part(piece);
    DWORD copied = 0;
    BOOL end = FALSE;
    EXPECT_EQ(IPLBufferRetrieveData(&cxt, part.data(), piece, &copied, &end, 0), 0);
    all.insert(all.end(), part.begin(), part.begin() + copied);
    if (end) break;
    EXPECT_EQ(copied, piece) << "short read before the end";
    if (copied == 0) break;
  }
  return all;
}

struct ChunkInfo {
  DWORD used;
  DWORD lines;
};

std::vector<ChunkInfo> chunks(IPLChunkBuffer* buffer) {
  std::vector<ChunkInfo> out;
  IPLBufferCxt cxt{};
  if (IPLBufferInitCxt(&cxt, buffer) != 0) return out;
  LPBYTE data = nullptr;
  DWORD used = 0, lines = 0;
  for (ZERR s = IPLBufferGetData(&cxt, &data, &used, &lines, IPL_BUF_FIRST); s == 0 && data != nullptr;
       s = IPLBufferGetData(&cxt, &data, &used, &lines, IPL_BUF_NEXT))
    out.push_back({used, lines});
  return out;
}

// Blocks land whole in one chunk each (or split across chunks with the
// split flag), and read back as one stream either way.
TEST(IplChunkBuffer, StoreAndReadBack) {
  const std::vector<DWORD> sizes = {30, 30, 30, 50, 1, 99, 100, 7};
  for (BOOL split : {FALSE, TRUE}) {
    SCOPED_TRACE(split ? "split" : "whole");
    Buffer buffer(100, split);
    Bytes all;
    for (size_t i = 0; i < sizes.size(); ++i) {
      const Bytes block = pattern(sizes[i], static_cast<uint8_t>(i));
      LPVOID at = nullptr;
      ASSERT_EQ(IPLBufferStoreData(buffer.p(), block.data(), sizes[i], &at, FALSE, FALSE), 0);
      // The address holds the block's first bytes (all of it when whole).
      ASSERT_NE(at, nullptr);
      EXPECT_EQ(static_cast<uint8_t*>(at)[0], block[0]);
      if (!split) {
        EXPECT_EQ(std::memcmp(at, block.data(), block.size()), 0);
      }
      all.insert(all.end(), block.begin(), block.end());
    }
    EXPECT_EQ(buffer.b.dwTotal, all.size());
    for (DWORD piece : {1u, 7u, 64u, 1000u}) EXPECT_EQ(read_all(buffer.p(), piece), all) << "pieces of " << piece;

    std::vector<DWORD> used;
    for (const ChunkInfo& c : chunks(buffer.p())) used.push_back(c.used);
    if (split) {
      EXPECT_EQ(used, (std::vector<DWORD>{100, 100, 100, 47}));
    } else {
      EXPECT_EQ(used, (std::vector<DWORD>{90, 51, 99, 100, 7}));
    }
  }
}

// Line records take 10 bytes of room after them and are counted per chunk.
TEST(IplChunkBuffer, LineRecordsAndReservedRoom) {
  Buffer buffer(64, FALSE);
  const Bytes line = pattern(20, 1);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(IPLBufferStoreData(buffer.p(), line.data(), 20, nullptr, TRUE, FALSE), 0);
  LPVOID reserved = nullptr;
  ASSERT_EQ(IPLBufferStoreData(buffer.p(), nullptr, 16, &reserved, FALSE, TRUE), 0);
  std::memset(reserved, 0x5A, 16);
  const std::vector<ChunkInfo> info = chunks(buffer.p());
  ASSERT_EQ(info.size(), 3u);
  EXPECT_EQ(info[0].used, 60u);
  EXPECT_EQ(info[0].lines, 2u);
  EXPECT_EQ(info[1].used, 60u);
  EXPECT_EQ(info[1].lines, 2u);
  EXPECT_EQ(info[2].used, 46u);
  EXPECT_EQ(info[2].lines, 1u);
  EXPECT_EQ(buffer.b.dwTotal, 166u);
  const Bytes all = read_all(buffer.p(), 500);
  EXPECT_EQ(Bytes(all.end() - 16, all.end()), Bytes(16, 0x5A));
}

// Clear keeps the chunks for the next blocks; Free gives them back.
TEST(IplChunkBuffer, ClearReusesFreeReleases) {
  const DWORD handles = zwin_handle_count();
  Buffer buffer(32, FALSE);
  const Bytes block = pattern(32, 9);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(IPLBufferStoreData(buffer.p(), block.data(), 32, nullptr, FALSE, FALSE), 0);
  IPLChunk* first = buffer.b.lpFirst;
  EXPECT_EQ(zwin_handle_count(), handles + 3);
  ASSERT_EQ(IPLBufferClear(buffer.p()), 0);
  EXPECT_EQ(buffer.b.dwTotal, 0u);
  EXPECT_EQ(read_all(buffer.p(), 10), Bytes());
  LPVOID at = nullptr;
  ASSERT_EQ(IPLBufferStoreData(buffer.p(), block.data(), 32, &at, FALSE, FALSE), 0);
  EXPECT_EQ(buffer.b.lpFirst, first);
  EXPECT_EQ(zwin_handle_count(), handles + 3) << "no new chunk after a clear";
  ASSERT_EQ(IPLBufferFree(buffer.p()), 0);
  EXPECT_EQ(zwin_handle_count(), handles);
  EXPECT_EQ(buffer.b.lpFirst, nullptr);
}

// Chunk by chunk in both directions; a reader that frees what it leaves.
TEST(IplChunkBuffer, ChunkWalks) {
  Buffer buffer(10, FALSE);
  for (uint8_t i = 1; i <= 4; ++i) {
    const Bytes block(10, i);
    ASSERT_EQ(IPLBufferStoreData(buffer.p(), block.data(), 10, nullptr, FALSE, FALSE), 0);
  }
  IPLBufferCxt cxt{};
  ASSERT_EQ(IPLBufferInitCxt(&cxt, buffer.p()), 0);
  LPBYTE data = nullptr;
  DWORD used = 0;
  ASSERT_EQ(IPLBufferGetData(&cxt, &data, &used, nullptr, IPL_BUF_LAST), 0);
  EXPECT_EQ(data[0], 4);
  ASSERT_EQ(IPLBufferGetData(&cxt, &data, &used, nullptr, IPL_BUF_PREVIOUS), 0);
  EXPECT_EQ(data[0], 3);
  ASSERT_EQ(IPLBufferGetData(&cxt, &data, &used, nullptr, IPL_BUF_NEXT), 0);
  ASSERT_EQ(IPLBufferGetData(&cxt, &data, &used, nullptr, IPL_BUF_NEXT), 0);
  EXPECT_EQ(data, nullptr) << "past the end";
  EXPECT_EQ(used, 0u);
  ASSERT_EQ(IPLBufferGetData(&cxt, &data, &used, nullptr, IPL_BUF_FIRST), 0);
  ASSERT_EQ(IPLBufferGetData(&cxt, &data, &used, nullptr, IPL_BUF_PREVIOUS), 0);
  EXPECT_EQ(data, nullptr) << "before the start";

  // Consuming the chunks: each one left behind is freed.
  const DWORD handles = zwin_handle_count();
  ASSERT_EQ(IPLBufferGetData(&cxt, &data, &used, nullptr, IPL_BUF_FIRST), 0);
  for (uint8_t i = 2; i <= 4; ++i) {
    ASSERT_EQ(IPLBufferGetData(&cxt, &data, &used, nullptr, IPL_BUF_NEXT | IPL_BUF_FREE), 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], i);
  }
  EXPECT_EQ(zwin_handle_count(), handles - 3);
  EXPECT_EQ(buffer.b.dwTotal, 10u);
  EXPECT_EQ(read_all(buffer.p(), 100), Bytes(10, 4));
}

// The pads lie in the chunk's block around its data (the sanitizer watches
// the writes).
TEST(IplChunkBuffer, PadsAroundTheData) {
  Buffer buffer(40, FALSE, 8, 12);
  EXPECT_EQ(buffer.b.dwAllocSize, 60u);
  const Bytes block = pattern(40, 3);
  LPVOID at = nullptr;
  ASSERT_EQ(IPLBufferStoreData(buffer.p(), block.data(), 40, &at, FALSE, FALSE), 0);
  auto* data = static_cast<uint8_t*>(at);
  std::memset(data - 8, 0xEE, 8);
  std::memset(data + 40, 0xEE, 12);
  EXPECT_EQ(read_all(buffer.p(), 40), block);
}

TEST(IplChunkBuffer, RefusalsAndBrokenChains) {
  Buffer buffer(16, FALSE);
  const Bytes block = pattern(17, 0);
  IPLBufferCxt cxt{};
  LPBYTE data = nullptr;
  DWORD used = 0, copied = 0;
  BOOL end = FALSE;
  EXPECT_EQ(IPLBufferInitCxt(&cxt, buffer.p()), ZERR_NULL) << "no chunk yet";
  EXPECT_EQ(IPLBufferStoreData(buffer.p(), block.data(), 17, nullptr, FALSE, FALSE), ZERR_BAD_PARAM);
  EXPECT_EQ(IPLBufferStoreData(buffer.p(), block.data(), 7, nullptr, TRUE, FALSE), ZERR_BAD_PARAM)
      << "a line record with its room passes the chunk";
  EXPECT_EQ(IPLBufferStoreData(buffer.p(), block.data(), 0, nullptr, FALSE, FALSE), 0);
  EXPECT_EQ(buffer.b.lpFirst, nullptr) << "a count of 0 stores nothing";
  EXPECT_EQ(IPLBufferStoreData(buffer.p(), nullptr, 4, nullptr, FALSE, FALSE), ZERR_BAD_POINTER);
  ASSERT_EQ(IPLBufferStoreData(buffer.p(), block.data(), 16, nullptr, FALSE, FALSE), 0);
  ASSERT_EQ(IPLBufferInitCxt(&cxt, buffer.p()), 0);
  EXPECT_EQ(IPLBufferGetData(&cxt, &data, &used, nullptr, 0), ZERR_BAD_PARAM);
  EXPECT_EQ(IPLBufferGetData(&cxt, &data, &used, nullptr, IPL_BUF_FREE), ZERR_BAD_PARAM);
  EXPECT_EQ(IPLBufferRetrieveData(&cxt, data, 1, &copied, &end, 1), ZERR_BAD_PARAM);
  EXPECT_EQ(IPLBufferInit(nullptr, 16, FALSE), ZERR_BAD_POINTER);
  IPLChunkBuffer other{};
  EXPECT_EQ(IPLBufferInit(&other, 0, FALSE), ZERR_BAD_PARAM);

  // Memory short: the buffer stays as it was.
  const IPLChunkBuffer before = buffer.b;
  zwin_test_fail_global_alloc(1);
  EXPECT_EQ(IPLBufferStoreData(buffer.p(), block.data(), 8, nullptr, FALSE, FALSE), ZERR_NO_MEMORY);
  zwin_test_fail_global_alloc(0);
  EXPECT_EQ(std::memcmp(&before, &buffer.b, sizeof(before)), 0);

  // Chains that are not ours: made-up chunk addresses, a link to a block of
  // another size, a read position outside its chunk.
  uint8_t fake[256] = {};
  IPLChunkBuffer forged = buffer.b;
  forged.lpFirst = forged.lpCurrent = forged.lpLast = reinterpret_cast<IPLChunk*>(fake + 64);
  EXPECT_EQ(IPLBufferStoreData(&forged, block.data(), 4, nullptr, FALSE, FALSE), kBrokenChain);
  EXPECT_EQ(IPLBufferInitCxt(&cxt, &forged), kBrokenChain);
  EXPECT_EQ(IPLBufferClear(&forged), kBrokenChain);
  EXPECT_EQ(IPLBufferFree(&forged), kBrokenChain);

  IPLChunkBuffer wider = buffer.b;
  wider.dwChunkSize = 4096;
  wider.dwAllocSize = 4096;
  EXPECT_EQ(IPLBufferStoreData(&wider, block.data(), 4, nullptr, FALSE, FALSE), kBrokenChain);

  ASSERT_EQ(IPLBufferInitCxt(&cxt, buffer.p()), 0);
  IPLBufferCxt moved = cxt;
  moved.lpRead += 100;
  Bytes out(8);
  EXPECT_EQ(IPLBufferRetrieveData(&moved, out.data(), 8, &copied, &end, 0), kBrokenChain);
  moved = cxt;
  moved.dwLeft = 1000;
  EXPECT_EQ(IPLBufferRetrieveData(&moved, out.data(), 8, &copied, &end, 0), kBrokenChain);
}

}  // namespace
