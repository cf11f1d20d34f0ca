/*
 * Drives the DIB hand-off and the size rule behind it with made-up bitmaps. A DibSpec becomes
 * bytes in make_dib, global_copy moves them into a movable block, ZDibMapDIBToFile copies that
 * block into a named mapping, and mapped and header_of read the result back through the name. The
 * hand-off tests use one mapping name, ZIVRAXXX, so each must close its handles before the next
 * call that expects a fresh mapping. The size tests call dib_layout and packed_dib_size directly
 * and hold them to sizes worked out by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dib_size.h"
#include "dibmap.h"
#include "processes.h"
#include "test_files.h"
#include "win/error.h"
#include "win/mapping.h"
#include "win/memory.h"
#include "win/module.h"

namespace {

// The cases fill this by position, so the order of the fields is part of every table below. The
// defaults describe a 1-bit page of 100 x 10: 40 header bytes, 8 for two colours and 10 rows of 16
// make the 208 bytes many tests ask for.
struct DibSpec {
  uint32_t header_size = 40;
  int32_t width = 100;
  int32_t height = 10;
  uint16_t bits = 1;
  uint32_t compression = 0;
  uint32_t image_size = 0;
  uint32_t colours_used = 0;
};

// Neither helper checks bounds: the vector must already reach past `at` plus the width of the
// value.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }

// A packed DIB of `total` bytes whose header says `spec`; the rest counts up.
std::vector<uint8_t> make_dib(const DibSpec& spec, size_t total) {
  std::vector<uint8_t> bytes(std::max<size_t>(total, 0));
  // Neighbouring bytes differ (1, 14, 27, 40, ...), so a copy shifted by a byte does not compare
  // equal.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 1);
  // A block too short for the header keeps the pattern throughout. Its first four bytes then read
  // 0x281B0E01, not 0, so the hand-off treats it as a bad size (7) rather than as a header that
  // counts nothing (20023).
  if (bytes.size() >= 40) {
    put32(bytes, 0, spec.header_size);
    put32(bytes, 4, static_cast<uint32_t>(spec.width));
    put32(bytes, 8, static_cast<uint32_t>(spec.height));
    put16(bytes, 12, 1);
    put16(bytes, 14, spec.bits);
    put32(bytes, 16, spec.compression);
    put32(bytes, 20, spec.image_size);
    put32(bytes, 32, spec.colours_used);
  }
  return bytes;
}

// The block comes back unlocked, so a lock count of 0 later on shows that the hand-off released
// its own lock. The caller frees it.
HGLOBAL global_copy(const std::vector<uint8_t>& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!bytes.empty()) {
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  return block;
}

// Gives an empty string both when the name does not exist and when a view of `bytes` cannot be
// made. The second case lets a test probe the size of a mapping by asking for one byte too many.
std::string mapped(const char* name, size_t bytes) {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
  if (mapping == 0) return "";
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, bytes);
  std::string content = view != nullptr ? std::string(static_cast<const char*>(view), bytes) : "";
  if (view != nullptr) UnmapViewOfFile(view);
  CloseHandle(mapping);
  return content;
}

// Copies without a length check, so `content` must hold at least the 20 header bytes. The copy
// also avoids reading a struct through a char pointer.
DibMapHeader header_of(const std::string& content) {
  DibMapHeader header{};
  std::memcpy(&header, content.data(), sizeof header);
  return header;
}

// Each check in its turn; a failure leaves both outs as they were.
TEST(DibMapArguments, ChecksInOrder) {
  HGLOBAL dib = global_copy(make_dib({}, 208));
  HGLOBAL empty_header = global_copy(make_dib({0, 100, 10, 1, 0, 0, 0}, 208));
  HGLOBAL too_short = global_copy(make_dib({}, 100));
  // Marker values that must survive every case, since the outs are written only after the mapping
  // has been filled.
  HANDLE handle = 0x77;
  DWORD size = 0x66;
  // Each row passes the checks before its own and fails there. The first row has every argument
  // null and still gives 20160, so the DIB is looked at first; the third lacks both out pointers
  // and gives -108, so the handle pointer is tested before the size pointer.
  struct Case {
    const char* what;
    HGLOBAL dib;
    const char* name;
    HANDLE* handle;
    DWORD* size;
    LONG result;
  } cases[] = {
      {"no DIB", 0, nullptr, nullptr, nullptr, 20160},
      {"no name", dib, nullptr, &handle, &size, 20023},
      {"no handle pointer", dib, "ZIVRAXXX", nullptr, nullptr, -108},
      {"no size pointer", dib, "ZIVRAXXX", &handle, nullptr, 20023},
      {"a DIB handle that is not live", 0x00ABCDEF, "ZIVRAXXX", &handle, &size, -9},
      {"a header that counts no bytes", empty_header, "ZIVRAXXX", &handle, &size, 20023},
      {"rows beyond the block", too_short, "ZIVRAXXX", &handle, &size, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ZDibMapDIBToFile(c.dib, c.name, 1, 1, 1, 1, c.handle, c.size), c.result);
    EXPECT_EQ(handle, 0x77u);
    EXPECT_EQ(size, 0x66u);
  }
  // The last two blocks fail after the DIB was locked, so this covers the unlock on early returns.
  // It must run before the blocks are freed.
  for (HGLOBAL block : {dib, empty_header, too_short}) {
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u) << "the DIB is left unlocked";
    GlobalFree(block);
  }
}

// Pages of 1, 8 and 24 bits: the header and every DIB byte arrive.
TEST(DibMapHandOff, PagesOfEachDepth) {
  // Sizes are header, colour table, then rows padded to 4 bytes. A bitonal row of 2550 bits takes
  // 80 double words, 320 bytes; 33 grey pixels pad to 36 bytes; 7 colour pixels are 21 bytes and
  // pad to 24.
  struct Case {
    const char* what;
    DibSpec spec;
    size_t size;
  } cases[] = {
      {"bitonal", {40, 2550, 4, 1, 0, 0, 2}, 40 + 8 + 4 * 320},
      {"grey", {40, 33, 5, 8, 0, 0, 256}, 40 + 1024 + 5 * 36},
      {"colour", {40, 7, 3, 24, 0, 0, 0}, 40 + 3 * 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bytes = make_dib(c.spec, c.size);
    HGLOBAL dib = global_copy(bytes);
    HANDLE handle = 0;
    DWORD size = 0;
    ASSERT_EQ(ZDibMapDIBToFile(dib, "ZIVRAXXX", static_cast<SHORT>(c.spec.width), static_cast<SHORT>(c.spec.height),
                               32, 4, &handle, &size),
              0);
    // The size handed back counts the DIB alone, without the 20-byte header in front of it.
    EXPECT_EQ(size, c.size);
    const std::string content = mapped("ZIVRAXXX", 20 + c.size);
    ASSERT_EQ(content.size(), 20 + c.size);
    const DibMapHeader header = header_of(content);
    EXPECT_EQ(header.header_size, 20);
    EXPECT_EQ(header.dib_size, c.size);
    EXPECT_EQ(header.width, c.spec.width);
    EXPECT_EQ(header.height, c.spec.height);
    // The two resolutions differ, so swapped fields would show.
    EXPECT_EQ(header.x_resolution, 32u);
    EXPECT_EQ(header.y_resolution, 4u);
    EXPECT_EQ(content.substr(20), std::string(bytes.begin(), bytes.end()));
    // Closing the only handle ends the mapping, so the next case creates its own under the same
    // name instead of opening this one.
    CloseHandle(handle);
    GlobalFree(dib);
  }
}

// Every reader and the hand-off itself lay a DIB out by this one rule.
TEST(DibMapSize, LayoutOfEachKindOfHeader) {
  // Pitch is the row's bits rounded up to 32: 100 pixels of 1 bit fill 4 double words, 16 bytes.
  // Up to 8 bits, a colour count of 0 means the full table, 16 entries for 4 bits. After a 40-byte
  // header, compression 3 adds 12 mask bytes and 6 adds 16. Run-coded rows have no fixed length,
  // so their pitch is 0 and the size field supplies the 500 pixel bytes.
  struct Case {
    const char* what;
    DibSpec spec;
    uint32_t masks, colours;
    uint64_t pitch, size;
  } cases[] = {
      {"1 bit, 2 colours used", {40, 100, 10, 1, 0, 0, 2}, 0, 2, 16, 40 + 8 + 10 * 16},
      {"1 bit, colour table by bit count", {40, 100, 10, 1, 0, 0, 0}, 0, 2, 16, 40 + 8 + 10 * 16},
      {"4 bits, colour table by bit count", {40, 3, 2, 4, 0, 0, 0}, 0, 16, 4, 40 + 64 + 2 * 4},
      {"4 bits, 5 colours used", {40, 3, 2, 4, 0, 0, 5}, 0, 5, 4, 40 + 20 + 2 * 4},
      {"8 bits, 256 colours used", {40, 100, 10, 8, 0, 0, 256}, 0, 256, 100, 40 + 1024 + 10 * 100},
      {"8 bits, colour table by bit count", {40, 100, 10, 8, 0, 0, 0}, 0, 256, 100, 40 + 1024 + 10 * 100},
      {"8 bits, 3 colours used", {40, 5, 2, 8, 0, 0, 3}, 0, 3, 8, 40 + 12 + 2 * 8},
      {"16 bits, no masks", {40, 3, 2, 16, 0, 0, 0}, 0, 0, 8, 40 + 2 * 8},
      {"16 bits with masks", {40, 3, 2, 16, 3, 0, 0}, 12, 0, 8, 40 + 12 + 2 * 8},
      {"16 bits with masks and a palette", {40, 3, 2, 16, 3, 0, 2}, 12, 2, 8, 40 + 12 + 8 + 2 * 8},
      {"24 bits, no table", {40, 3, 2, 24, 0, 0, 0}, 0, 0, 12, 40 + 2 * 12},
      {"24 bits with an optimal palette", {40, 3, 2, 24, 0, 0, 16}, 0, 16, 12, 40 + 64 + 2 * 12},
      {"32 bits, no masks", {40, 2, 2, 32, 0, 0, 0}, 0, 0, 8, 40 + 2 * 8},
      {"32 bits with masks", {40, 2, 2, 32, 3, 0, 0}, 12, 0, 8, 40 + 12 + 2 * 8},
      {"32 bits with masks and a palette", {40, 2, 2, 32, 3, 0, 256}, 12, 256, 8, 40 + 12 + 1024 + 2 * 8},
      {"32 bits with alpha masks", {40, 2, 2, 32, 6, 0, 0}, 16, 0, 8, 40 + 16 + 2 * 8},
      {"version 5 header keeps its masks inside", {124, 2, 2, 32, 3, 0, 0}, 0, 0, 8, 124 + 2 * 8},
      {"top-down rows", {40, 100, -10, 1, 0, 0, 2}, 0, 2, 16, 40 + 8 + 10 * 16},
      {"top-down with masks", {40, 3, -2, 16, 3, 0, 0}, 12, 0, 8, 40 + 12 + 2 * 8},
      {"run-coded 8 bits", {40, 100, 10, 8, 1, 500, 0}, 0, 256, 0, 40 + 1024 + 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bytes = make_dib(c.spec, c.size);
    const std::optional<dibmap::DibLayout> layout = dibmap::dib_layout(bytes.data(), bytes.size());
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->header_bytes, c.spec.header_size);
    EXPECT_EQ(layout->mask_bytes, c.masks);
    EXPECT_EQ(layout->colours, c.colours);
    // For 16 bits with masks and two colours this is 40 + 12 + 8 = 60.
    EXPECT_EQ(layout->pixel_offset, c.spec.header_size + c.masks + 4 * c.colours) << "masks, then the colour table";
    EXPECT_EQ(layout->pitch, c.pitch);
    // The sign of the height only gives the row order: -10 still means 10 rows, with bottom_up
    // false.
    EXPECT_EQ(layout->rows, static_cast<uint32_t>(c.spec.height < 0 ? -c.spec.height : c.spec.height));
    EXPECT_EQ(layout->bottom_up, c.spec.height > 0);
    EXPECT_EQ(layout->size, c.size);
    EXPECT_EQ(dibmap::packed_dib_size(bytes.data(), bytes.size()), c.size);
    // The block made above fits exactly, so dropping a single byte must turn the layout into no
    // answer.
    EXPECT_EQ(dibmap::dib_layout(bytes.data(), bytes.size() - 1), std::nullopt) << "one byte short";
  }
}

// Most blocks are 4096 bytes, more than the small pages need, so the header field itself has to
// cause the refusal: 8 bits with 257 colours would take only 40 + 1028 + 120 bytes. The huge
// values guard the arithmetic. At 0x7FFFFFFF square and 32 bits, pitch times rows cut to 32 bits
// comes out as 4, which would seem to fit. The case lacking mask bytes has 67 where 68 are needed.
TEST(DibMapSize, LyingHeadersAreRefused) {
  struct Case {
    const char* what;
    DibSpec spec;
    size_t block;
  } cases[] = {
      {"block shorter than a header", {}, 39},
      {"core header", {12, 10, 10, 1, 0, 0, 0}, 4096},
      {"header bigger than the block", {4000, 10, 10, 1, 0, 0, 0}, 1000},
      {"zero width", {40, 0, 10, 1, 0, 0, 0}, 4096},
      {"negative width", {40, -5, 10, 1, 0, 0, 0}, 4096},
      {"zero height", {40, 10, 0, 1, 0, 0, 0}, 4096},
      {"odd bit count", {40, 10, 10, 7, 0, 0, 0}, 4096},
      {"no bit count", {40, 10, 10, 0, 0, 0, 0}, 4096},
      {"masks of 8 bits", {40, 10, 10, 8, 3, 0, 0}, 4096},
      {"masks of 24 bits", {40, 10, 10, 24, 3, 0, 0}, 4096},
      {"masks of 1 bit", {40, 10, 10, 1, 3, 0, 0}, 4096},
      {"masks whose 12 bytes the block lacks", {40, 3, 2, 16, 3, 0, 0}, 40 + 2 * 8 + 11},
      {"1 bit with 3 colours", {40, 10, 10, 1, 0, 0, 3}, 4096},
      {"8 bits with 257 colours", {40, 10, 10, 8, 0, 0, 257}, 4096},
      {"24 bits with 257 colours", {40, 1, 1, 24, 0, 0, 257}, 4096},
      {"unknown compression", {40, 10, 10, 8, 99, 0, 0}, 4096},
      {"run codes without size", {40, 10, 10, 8, 1, 0, 0}, 4096},
      {"top-down run codes", {40, 10, -10, 8, 1, 100, 0}, 4096},
      {"huge width and height", {40, 0x7FFFFFFF, 0x7FFFFFFF, 32, 0, 0, 0}, 4096},
      {"smallest height", {40, 1, static_cast<int32_t>(0x80000000), 1, 0, 0, 0}, 4096},
      {"huge colour count", {40, 1, 1, 8, 0, 0, 0xFFFFFFFF}, 4096},
      {"huge colour count with masks", {40, 1, 1, 32, 3, 0, 0xFFFFFFFF}, 4096},
      {"huge top-down height", {40, 1, -0x7FFFFFFF, 32, 3, 0, 0}, 4096},
      {"widest row", {40, 0x7FFFFFFF, 1, 32, 3, 0, 0}, 4096},
      {"huge coded size", {40, 1, 1, 8, 1, 0xFFFFFFFF, 0}, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bytes = make_dib(c.spec, c.block);
    EXPECT_EQ(dibmap::packed_dib_size(bytes.data(), bytes.size()), std::nullopt);
    HGLOBAL dib = global_copy(bytes);
    HANDLE handle = 0x55;
    DWORD size = 77;
    // The size is settled before any mapping is created, which is why the name must not open
    // afterwards.
    EXPECT_EQ(ZDibMapDIBToFile(dib, "ZIVRAXXX", 1, 1, 1, 1, &handle, &size), 7);
    EXPECT_EQ(handle, 0x55u) << "left as it was";
    EXPECT_EQ(size, 77u);
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "ZIVRAXXX"), 0u) << "no mapping is left behind";
    GlobalFree(dib);
  }
}

TEST(DibMapHandOff, MappingHoldsTheHeaderAndTheDib) {
  const std::vector<uint8_t> bytes = make_dib({40, 100, 10, 1, 0, 0, 2}, 208);
  HGLOBAL dib = global_copy(bytes);
  HANDLE handle = 0;
  DWORD size = 0;
  // As a SHORT, 70000 becomes 70000 - 65536 = 4464, and the WORD in the header keeps that value.
  ASSERT_EQ(ZDibMapDIBToFile(dib, "ZIVRAXXX", static_cast<SHORT>(70000), 2200, 300, 200, &handle, &size), 0);
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(size, 208u);
  EXPECT_EQ(GlobalFlags(dib) & GMEM_LOCKCOUNT, 0u);

  EXPECT_EQ(mapped("ZIVRAXXX", 229), "") << "the mapping is exactly 228 bytes";
  const std::string content = mapped("ZIVRAXXX", 228);
  ASSERT_EQ(content.size(), 228u);
  const DibMapHeader header = header_of(content);
  EXPECT_EQ(header.header_size, 20);
  EXPECT_EQ(header.reserved, 0);
  EXPECT_EQ(header.dib_size, 208u);
  EXPECT_EQ(header.width, 70000 & 0xFFFF) << "cut to its low 16 bits";
  EXPECT_EQ(header.height, 2200);
  EXPECT_EQ(header.x_resolution, 300u);
  EXPECT_EQ(header.y_resolution, 200u);
  EXPECT_EQ(content.substr(20), std::string(bytes.begin(), bytes.end()));

  EXPECT_TRUE(CloseHandle(handle));
  // Holds only because the hand-off gives its single handle to the caller and keeps none.
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "ZIVRAXXX"), 0u) << "the caller's close ends the mapping";
  GlobalFree(dib);
}

// The page is 40 + 1024 + 10 * 100 = 2064 bytes. The handle has to stay open until the peer
// program has finished, since nothing else here keeps the named mapping alive.
TEST(DibMapHandOff, AnotherProcessReadsThePage) {
  const std::vector<uint8_t> bytes = make_dib({40, 100, 10, 8, 0, 0, 256}, 2064);
  HGLOBAL dib = global_copy(bytes);
  HANDLE handle = 0;
  DWORD size = 0;
  ASSERT_EQ(ZDibMapDIBToFile(dib, "ZIVRAXXX", 100, 10, 200, 200, &handle, &size), 0);
  const std::string out = ztest::native("C:\\WINDOWS\\page.bin");
  std::string printed;
  ASSERT_EQ(ztest::run_program({ztest::mapping_peer(), "dib", "ZIVRAXXX", out}, &printed), 0) << printed;
  const std::string content = ztest::read_file(out);
  ASSERT_EQ(content.size(), 20u + 2064u);
  EXPECT_EQ(header_of(content).dib_size, 2064u);
  EXPECT_EQ(header_of(content).x_resolution, 200u);
  EXPECT_EQ(content.substr(20), std::string(bytes.begin(), bytes.end()));
  CloseHandle(handle);
  GlobalFree(dib);
}

// Creating a mapping under a name in use opens the existing one at its old size. The hand-off
// needs 228 bytes, so mapping the view fails on 100 bytes and succeeds on 4096.
TEST(DibMapHandOff, ExistingMappingOfTheSameName) {
  HANDLE small = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, "ZIVRAXXX");
  ASSERT_NE(small, 0u);
  HGLOBAL dib = global_copy(make_dib({40, 100, 10, 1, 0, 0, 2}, 208));
  HANDLE handle = 0;
  DWORD size = 0;
  EXPECT_EQ(ZDibMapDIBToFile(dib, "ZIVRAXXX", 1, 1, 1, 1, &handle, &size), 7) << "never written past a smaller mapping";
  EXPECT_EQ(handle, 0u);
  // Must be closed before the larger one is created, or that call would just open the 100-byte
  // mapping again.
  CloseHandle(small);

  HANDLE large = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "ZIVRAXXX");
  ASSERT_EQ(ZDibMapDIBToFile(dib, "ZIVRAXXX", 1, 1, 1, 1, &handle, &size), 0) << "a larger one is written over";
  EXPECT_EQ(header_of(mapped("ZIVRAXXX", 228)).dib_size, 208u);
  CloseHandle(handle);
  CloseHandle(large);
  GlobalFree(dib);
}

// A null DIB is refused before any other argument is used, so the call through the looked-up
// pointer can pass nulls and still prove that the export can be called with this signature.
TEST(DibMapHandOff, ExportIsBoundByName) {
  HMODULE library = LoadLibraryA("DibMap.dll");
  ASSERT_NE(library, 0u);
  // Through void (*)(): the one cast between function types that says so.
  auto bound = reinterpret_cast<decltype(&ZDibMapDIBToFile)>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "ZDibMapDIBToFile")));
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(bound(0, "X", 0, 0, 0, 0, nullptr, nullptr), 20160);
  // Comes after the last use of `bound`, which points into the library.
  FreeLibrary(library);
}

}  // namespace
