#pragma once
// Decompressor and compressor objects for the tests: handles closed at the
// end, data sources and destinations over memory registered in the handle
// table the way callers pass them, and whole pages through the objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "codecs/callback_token.h"
#include "ipl/codec.h"
#include "ipl/formats.h"
#include "raw_lines.h"
#include "win/handles.h"

namespace codectest {

using Bytes = std::vector<uint8_t>;

// "Internal invalid state": no line yet, the source has no bytes for now.
inline constexpr ZERR kNotYet = -130;

using imglib::codec::PointerToken;

// Coded bytes served from memory in pieces. The data may be cut into strips,
// each ending with -20 "End of image tile or strip encountered"; the last
// answer is `end_status` (by default with no bytes, or with the last bytes).
struct PieceSource {
  std::vector<Bytes> strips;
  size_t piece = 0;  // bytes a call at most; 0: as many as fit
  ZERR end_status = ZERR_END_OF_FILE;
  bool end_with_last_bytes = false;
  int fail_at_call = 0;  // 1-based call that fails with fail_status; 0 never
  ZERR fail_status = ZERR_READ;
  bool stall = false;    // answers 0 with no bytes while set
  size_t strip = 0;
  size_t position = 0;
  int calls = 0;

  PieceSource() = default;
  explicit PieceSource(Bytes data, size_t piece_size = 0) : strips{std::move(data)}, piece(piece_size) {}

  static ZERR WINAPI callback(LPBYTE buffer, DWORD room, DWORD* delivered, LPVOID context) {
    auto& self = *static_cast<PieceSource*>(context);
    ++self.calls;
    *delivered = 0;
    if (self.calls == self.fail_at_call) return self.fail_status;
    if (self.stall) return ZERR_OK;
    if (self.strip >= self.strips.size()) return self.end_status;
    const Bytes& data = self.strips[self.strip];
    if (self.position == data.size()) {
      ++self.strip;
      self.position = 0;
      return self.strip == self.strips.size() ? self.end_status : ZERR_END_OF_STRIP;
    }
    size_t n = std::min<size_t>(room, data.size() - self.position);
    if (self.piece != 0) n = std::min(n, self.piece);
    std::memcpy(buffer, data.data() + self.position, n);
    self.position += n;
    *delivered = static_cast<DWORD>(n);
    if (self.end_with_last_bytes && self.position == data.size() && self.strip + 1 == self.strips.size()) {
      ++self.strip;
      self.position = 0;
      return self.end_status;
    }
    return ZERR_OK;
  }
};

// Keeps every block it is given.
struct MemorySink {
  Bytes bytes;
  std::vector<DWORD> blocks;
  int fail_at_call = 0;  // 1-based call that fails with fail_status; 0 never
  ZERR fail_status = ZERR_WRITE;

  static ZERR WINAPI callback(LPBYTE buffer, DWORD count, LPVOID context) {
    auto& self = *static_cast<MemorySink*>(context);
    self.blocks.push_back(count);
    if (static_cast<int>(self.blocks.size()) == self.fail_at_call) return self.fail_status;
    self.bytes.insert(self.bytes.end(), buffer, buffer + count);
    return ZERR_OK;
  }
};

inline ZERR set(IPLHANDLE object, DWORD id, DWORD value) { return IPLSet(object, id, 0, value, sizeof(value)); }
inline DWORD get(IPLHANDLE object, DWORD id) {
  DWORD value = 0xDEADBEEF;
  EXPECT_EQ(IPLGet(object, id, 0, &value, sizeof(value)), 0) << "property " << id;
  return value;
}

// A decompressor reading from a PieceSource.
class Decomp {
 public:
  Decomp() : source_token_(&PieceSource::callback), context_token_(&source) {
    EXPECT_EQ(IPLDecompOpen(&handle_), 0);
    EXPECT_EQ(set(handle_, IPLD_lpfnDataSrc, source_token_.get()), 0);
    EXPECT_EQ(set(handle_, IPLD_dwUserContext, context_token_.get()), 0);
  }
  Decomp(const Decomp&) = delete;
  Decomp& operator=(const Decomp&) = delete;
  ~Decomp() {
    if (handle_ != 0) IPLDecompClose(handle_);
  }
  operator HIPLDECOMP() const { return handle_; }

  // Width, height, coded format, format flags and line format.
  void shape(DWORD width, DWORD height, DWORD format, DWORD flags = ZGFMT_CODED_MSB_FIRST, DWORD dest = ZGCOMPRAW) {
    ASSERT_EQ(set(handle_, IPLD_uWidth, width), 0);
    ASSERT_EQ(set(handle_, IPLD_uHeight, height), 0);
    ASSERT_EQ(set(handle_, IPLD_dwCmpFmt, format), 0);
    ASSERT_EQ(set(handle_, IPLD_dwFmtFlags, flags), 0);
    ASSERT_EQ(set(handle_, IPLD_dwDestCmpFmt, dest), 0);
  }

  PieceSource source;

 private:
  PointerToken source_token_;
  PointerToken context_token_;
  HIPLDECOMP handle_ = 0;
};

// A compressor writing into a MemorySink.
class Comp {
 public:
  Comp() : sink_token_(&MemorySink::callback), context_token_(&sink) {
    EXPECT_EQ(IPLCompOpen(&handle_), 0);
    EXPECT_EQ(set(handle_, IPLC_lpfnDataDst, sink_token_.get()), 0);
    EXPECT_EQ(set(handle_, IPLC_dwUserContext, context_token_.get()), 0);
  }
  Comp(const Comp&) = delete;
  Comp& operator=(const Comp&) = delete;
  ~Comp() {
    if (handle_ != 0) IPLCompClose(handle_);
  }
  operator HIPLCOMP() const { return handle_; }

  void shape(DWORD width, DWORD height, DWORD format, DWORD flags = ZGFMT_CODED_MSB_FIRST, DWORD source = ZGCOMPRAW,
             DWORD k_factor = 0) {
    ASSERT_EQ(set(handle_, IPLC_uWidth, width), 0);
    ASSERT_EQ(set(handle_, IPLC_uHeight, height), 0);
    ASSERT_EQ(set(handle_, IPLC_dwCmpFmt, format), 0);
    ASSERT_EQ(set(handle_, IPLC_dwFmtFlags, flags), 0);
    ASSERT_EQ(set(handle_, IPLC_dwSrcCmpFmt, source), 0);
    ASSERT_EQ(set(handle_, IPLC_uKFactor, k_factor), 0);
  }

  MemorySink sink;

 private:
  PointerToken sink_token_;
  PointerToken context_token_;
  HIPLCOMP handle_ = 0;
};

// A run-transition record (length word first) of a raw row.
inline std::vector<uint16_t> record_of(const uint8_t* row, unsigned width) {
  std::vector<uint16_t> record(imgtest::line_entries(width) + 1);
  const size_t entries = imgtest::raw_to_changes(row, width, record.data() + 1);
  record[0] = static_cast<uint16_t>(2 * entries + 2);
  record.resize(entries + 1);
  return record;
}

// How a page goes through the objects.
struct Coding {
  DWORD format;
  DWORD flags = ZGFMT_CODED_MSB_FIRST;
  DWORD k_factor = 0;
  DWORD lines = ZGCOMPRAW;  // the line format handed in and out
};

// The page coded through a compressor, one IPLCompLine a row.
struct Coded {
  ZERR status = ZERR_OK;
  Bytes bytes;
  std::vector<DWORD> blocks;
};

inline Coded compress_page(const imgtest::Page& page, const Coding& c) {
  Comp comp;
  comp.shape(page.width, page.height, c.format, c.flags, c.lines, c.k_factor);
  Coded out;
  for (unsigned y = 0; y < page.height && out.status == ZERR_OK; ++y) {
    const DWORD options = (y == 0 ? DWORD{IPL_COMP_START} : 0) | (y + 1 == page.height ? DWORD{IPL_COMP_END} : 0);
    if (c.lines == ZGCOMPREE) {
      const std::vector<uint16_t> record = record_of(page.row(y), page.width);
      out.status = IPLCompLine(comp, record.data(), options);
    } else {
      out.status = IPLCompLine(comp, page.row(y), options);
    }
  }
  out.bytes = std::move(comp.sink.bytes);
  out.blocks = std::move(comp.sink.blocks);
  return out;
}

// What a decompressor made of a page.
struct Decoded {
  imgtest::Page page;
  std::vector<ZERR> status;  // per call
  std::vector<DWORD> flags;  // per call
  DWORD offset = 0;          // dwCompDataOffset at the end
  bool all_ok() const {
    return std::all_of(status.begin(), status.end(), [](ZERR s) { return s == ZERR_OK; });
  }
};

// Decodes `height` lines of `width` (raw or records, as c.lines says) from
// `source`, one IPLDecompGetLine a line, stopping at the first failure or at
// the last-line flag. Calls answered -130 are counted and asked again.
inline Decoded decompress_page(Decomp& d, unsigned width, unsigned height, const Coding& c) {
  d.shape(width, height, c.format, c.flags, c.lines);
  Decoded out;
  out.page = imgtest::Page(width, height);
  std::vector<uint8_t> line(2 * size_t{width} + 16);
  for (unsigned y = 0, calls = 0; y < height && calls < 4 * height + 100; ++calls) {
    DWORD length = 0, flags = 0;
    const ZERR status = IPLDecompGetLine(d, line.data(), &length, &flags);
    out.status.push_back(status);
    out.flags.push_back(flags);
    if (status == kNotYet) continue;
    if (status != ZERR_OK) break;
    if (c.lines == ZGCOMPREE) {
      uint16_t record_bytes = 0;
      std::memcpy(&record_bytes, line.data(), 2);
      EXPECT_EQ(record_bytes, length);
      std::vector<uint16_t> record(record_bytes / 2 + 4, static_cast<uint16_t>(width));
      std::memcpy(record.data(), line.data(), record_bytes);
      imgtest::changes_to_raw(record.data() + 1, width, out.page.row(y));
    } else {
      EXPECT_EQ(length, out.page.stride);
      std::memcpy(out.page.row(y), line.data(), out.page.stride);
    }
    ++y;
    if (flags & IPL_LINE_LAST) break;
  }
  out.offset = get(d, IPLD_dwCompDataOffset);
  return out;
}

inline Decoded decompress_page(const Bytes& coded, unsigned width, unsigned height, const Coding& c,
                               size_t piece = 0) {
  Decomp d;
  d.source = PieceSource(coded, piece);
  return decompress_page(d, width, height, c);
}

}  // namespace codectest
