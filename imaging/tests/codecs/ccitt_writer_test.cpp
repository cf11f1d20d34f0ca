// The bit writer when its buffer fills in the middle of a line.

#include <gtest/gtest.h>

#include <vector>

#include "ccitt_stream.h"
#include "codecs/bit_writer.h"
#include "codecs/ccitt_encode.h"
#include "ipl/formats.h"
#include "synthetic_pages.h"

namespace {

using namespace imglib::ccitt;

// One line of 1-pixel runs codes far larger than the buffers below.
std::vector<uint16_t> busy_line(unsigned width) {
  // The entries are the columns where the colour changes, from a white start, followed by five
  // copies of the width that close the list. For a width of 4 that gives 1, 2, 3, 4, 4, 4, 4, 4.
  std::vector<uint16_t> l;
  for (unsigned x = 1; x < width; ++x) l.push_back(static_cast<uint16_t>(x));
  l.insert(l.end(), 5, static_cast<uint16_t>(width));
  return l;
}

// Returns only what is still in the writer's buffer. Bytes the sink has taken are not among them,
// so a caller with a sink must put these after its own.
std::vector<uint8_t> code_line(BitWriter& w, unsigned width) {
  LineEncoder enc(ZGCOMPG31D, width);
  const std::vector<uint16_t> line = busy_line(width);
  enc.encode(line, line, w);
  enc.finish(w);
  return {w.bytes().begin(), w.bytes().end()};
}

TEST(CcittBitWriter, SinkTakesFullBuffersInTheMiddleOfALine) {
  std::vector<uint8_t> big(4096);
  BitWriter whole(big);
  const std::vector<uint8_t> expected = code_line(whole, 1000);
  ASSERT_EQ(whole.status(), ZERR_OK);
  // A white and a black run of 1 take 6 and 3 bits, so the 500 pairs alone make about 562 bytes,
  // many times the largest buffer below.
  ASSERT_GT(expected.size(), 500u);

  // Sizes that are no multiple of 4 leave a tail too short for a 32-bit word.
  for (size_t size : {4, 5, 7, 31, 64}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> small(size + 8, 0xA5);  // the tail guards the buffer
    std::vector<uint8_t> got;
    size_t calls = 0;
    BitWriter w(std::span<uint8_t>(small).first(size), [&](std::span<const uint8_t> b) {
      ++calls;
      EXPECT_LE(b.size(), size);
      got.insert(got.end(), b.begin(), b.end());
      return ZERR_OK;
    });
    const std::vector<uint8_t> last = code_line(w, 1000);
    got.insert(got.end(), last.begin(), last.end());
    EXPECT_EQ(w.status(), ZERR_OK);
    EXPECT_EQ(got, expected);
    EXPECT_GE(calls, expected.size() / size - 1);
    for (size_t i = size; i < small.size(); ++i) EXPECT_EQ(small[i], 0xA5) << "wrote past the buffer";
  }
}

TEST(CcittBitWriter, KeepsWhatFitsAndReportsWhatDidNot) {
  std::vector<uint8_t> big(4096);
  BitWriter whole(big);
  const std::vector<uint8_t> expected = code_line(whole, 1000);

  struct Case {
    const char* name;
    size_t size;
    bool sink;
    ZERR sink_status;
    ZERR status;
    size_t calls;
  };
  // A full buffer without a sink is a short buffer, while a failing sink's own status is kept.
  // With 3 bytes not even one word fits, so a sink that succeeds does not help. In both sink cases
  // the writer asks once and does not try again.
  const Case cases[] = {
      {"no sink", 16, false, 0, ZERR_BUFFER_SMALL, 0},
      {"sink fails", 16, true, ZERR_WRITE, ZERR_WRITE, 1},
      {"buffer below a word", 3, true, ZERR_OK, ZERR_BUFFER_SMALL, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> buf(c.size + 8, 0xA5);
    size_t calls = 0;
    BitWriter::Sink sink;
    if (c.sink) sink = [&](std::span<const uint8_t>) {
      ++calls;
      return c.sink_status;
    };
    BitWriter w(std::span<uint8_t>(buf).first(c.size), sink);
    code_line(w, 1000);
    EXPECT_EQ(w.status(), c.status);
    EXPECT_EQ(calls, c.calls);
    EXPECT_LE(w.size(), c.size);
    // What stayed is the start of the stream, untouched by later words.
    EXPECT_TRUE(std::equal(w.bytes().begin(), w.bytes().end(), expected.begin()));
    for (size_t i = c.size; i < buf.size(); ++i) EXPECT_EQ(buf[i], 0xA5) << "wrote past the buffer";
  }
}

}  // namespace
