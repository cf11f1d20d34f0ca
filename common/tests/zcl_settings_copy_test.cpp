// The typed copy between widths and kinds.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zcl310.h"

namespace {

using Bytes = std::vector<BYTE>;

// One copy between elements of the same type, where the widths of source and destination may
// differ.
struct CopyCase {
  const char* what;
  DWORD type;
  Bytes source;
  DWORD dstSize;
  ZERR status;
  Bytes expected;  // the destination afterwards (it starts as 0xAA bytes)
};

// Numbers are little-endian. Narrowing keeps the low bytes if the dropped ones pass: 70000 is 70
// 11 01 00, and dropping 01 00 is refused with the destination untouched. The order of the dropped
// bytes matters, as 00 FF passes and FF 00 does not. Widening repeats the sign for INT and LONG,
// so 0x8000 becomes 0xFFFF8000, and fills with zeros for the unsigned and flag types. Binary data
// is zero-filled or cut. A string keeps at most size - 1 characters plus a terminator, and the
// bytes after the terminator stay as they were.
const CopyCase kCases[] = {
    {"same width", ZCLSET_UINT, {1, 2, 3, 4}, 4, 0, {1, 2, 3, 4}},
    {"-5 into 2 bytes", ZCLSET_INT, {0xFB, 0xFF, 0xFF, 0xFF}, 2, 0, {0xFB, 0xFF}},
    {"70000 into 2 bytes", ZCLSET_INT, {0x70, 0x11, 0x01, 0x00}, 2, -32506, {0xAA, 0xAA}},
    {"0xFFFF0000 into 2 bytes", ZCLSET_UINT, {0x00, 0x00, 0xFF, 0xFF}, 2, 0, {0x00, 0x00}},
    {"dropped 00 then FF", ZCLSET_UINT, {0x34, 0x12, 0x00, 0xFF}, 2, 0, {0x34, 0x12}},
    {"dropped FF then 00", ZCLSET_UINT, {0x34, 0x12, 0xFF, 0x00}, 2, -32506, {0xAA, 0xAA}},
    {"dropped 00 FF 00", ZCLSET_DWORD, {0x01, 0x00, 0xFF, 0x00}, 1, -32506, {0xAA}},
    {"8 bytes into 4", ZCLSET_LONG, {1, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}, 4, 0, {1, 0, 0, 0x80}},
    {"signed widening", ZCLSET_INT, {0x00, 0x80}, 4, 0, {0x00, 0x80, 0xFF, 0xFF}},
    {"signed long widening", ZCLSET_LONG, {0x80}, 4, 0, {0x80, 0xFF, 0xFF, 0xFF}},
    {"positive signed widening", ZCLSET_INT, {0xFF, 0x7F}, 4, 0, {0xFF, 0x7F, 0x00, 0x00}},
    {"unsigned widening", ZCLSET_UINT, {0x00, 0x80}, 4, 0, {0x00, 0x80, 0x00, 0x00}},
    {"word widening", ZCLSET_WORD, {0xFF}, 2, 0, {0xFF, 0x00}},
    {"flag set widening", ZCLSET_FLAGS16, {0x00, 0x80}, 4, 0, {0x00, 0x80, 0x00, 0x00}},
    {"binary shorter source", ZCLSET_BINARY, {1, 2}, 4, 0, {1, 2, 0, 0}},
    {"binary cut", ZCLSET_BINARY, {1, 2, 3, 4, 5}, 3, -27, {1, 2, 3}},
    {"string", ZCLSET_STRING, {'a', 'b', 0, 'x'}, 5, 0, {'a', 'b', 0, 0xAA, 0xAA}},
    {"string cut",
     ZCLSET_STRING,
     {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0},
     5,
     -27,
     {'a', 'b', 'c', 'd', 0}},
    {"string exactly fitting",
     ZCLSET_STRING,
     {'a', 'b', 'c', 'd', 0},
     5,
     0,
     {'a', 'b', 'c', 'd', 0}},
    {"unterminated source string", ZCLSET_STRING, {'a', 'b', 'c'}, 5, 0, {'a', 'b', 'c', 0, 0xAA}},
};

TEST(ZclSetCopy, WidthsAndKinds) {
  for (const CopyCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // The 0xAA filling shows which bytes the copy did not write, both after a refusal and behind a
    // short string.
    Bytes dst(c.dstSize, 0xAA);
    // The type is passed for both sides because differing types are refused before any copying.
    EXPECT_EQ(ZCLSETCopy(c.type, c.dstSize, 0, dst.data(), c.type,
                         static_cast<DWORD>(c.source.size()), 0, c.source.data()),
              c.status);
    EXPECT_EQ(dst, c.expected);
  }
}

TEST(ZclSetCopy, ElementsAreAddressedByIndex) {
  const WORD source[3] = {0x1111, 0x2222, 0x3333};
  DWORD dst[4] = {};
  // Each index counts in its own side's width: source element 1 starts at byte 2, destination
  // element 2 at byte 8. The neighbours must stay zero.
  ASSERT_EQ(ZCLSETCopy(ZCLSET_UINT, 4, 2, dst, ZCLSET_UINT, 2, 1, source), 0);
  EXPECT_EQ(dst[0], 0u);
  EXPECT_EQ(dst[1], 0u);
  EXPECT_EQ(dst[2], 0x2222u);
  EXPECT_EQ(dst[3], 0u);
}

// Type 0 is refused with the status for differing types even though both sides agree, while 17 has
// a status of its own.
TEST(ZclSetCopy, RefusedArguments) {
  // The two values differ, so a copy made despite the refusal would turn the 7 into a 9.
  DWORD dst = 7;
  const DWORD src = 9;
  struct Case {
    const char* what;
    DWORD dstType, dstSize;
    void* dst;
    DWORD srcType;
    const void* src;
    ZERR status;
  } cases[] = {
      {"types differ", ZCLSET_INT, 4, &dst, ZCLSET_UINT, &src, -26},
      {"type 0", 0, 4, &dst, 0, &src, -26},
      {"destination size 0", ZCLSET_INT, 0, &dst, ZCLSET_INT, &src, -32506},
      {"null destination", ZCLSET_INT, 4, nullptr, ZCLSET_INT, &src, -32502},
      {"null source", ZCLSET_INT, 4, &dst, ZCLSET_INT, nullptr, -32502},
      {"type 17", 17, 4, &dst, 17, &src, -32508},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ZCLSETCopy(c.dstType, c.dstSize, 0, c.dst, c.srcType, 4, 0, c.src), c.status);
    EXPECT_EQ(dst, 7u);
  }
}

}  // namespace
