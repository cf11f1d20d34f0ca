// The in-memory filter: an image of the image library held by a descriptor,
// handed out as raw, packed-bitmap or run-transition lines, filled and read
// through the data messages, moved and freed with its descriptor.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "filter_support.h"
#include "ipl/formats.h"
#include "ipl/image.h"
#include "ipl/runs.h"
#include "dibmap.h"
#include "win/ui/gdi.h"
#include "windows.h"

namespace {

using ftest::Bytes;
using ftest::Image;

constexpr DWORD kStoredBytes = 133, kHoldImage = 175, kOffers = 223;

DWORD property(HIPLIMAGE image, DWORD id) {
  DWORD value = 0;
  EXPECT_EQ(IPLImageGet(image, id, 0, &value, sizeof(value)), 0) << id;
  return value;
}

bool alive(HIPLIMAGE image) {
  DWORD width = 0;
  return IPLImageGet(image, IPLI_nWidth, 0, &width, sizeof(width)) == 0;
}

// A bitonal image of these raw lines (the image's pitch), in `format`.
HIPLIMAGE bitonal_image(DWORD width, const std::vector<Bytes>& lines, DWORD format) {
  HIPLIMAGE image = 0;
  EXPECT_EQ(IPLImageOpen(&image), 0);
  IPLImageSet(image, IPLI_nWidth, 0, width, 4);
  IPLImageSet(image, IPLI_nHeight, 0, DWORD(lines.size()), 4);
  IPLImageSet(image, IPLI_dwCmpFmt, 0, ZGCOMPRAW, 4);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(IPLImageDataStore(image, lines[i].data(), 0, 1, i + 1 == lines.size()), 0);
  }
  EXPECT_EQ(IPLImageConvert(image, format), 0);
  return image;
}

// An 8-bit image of 4 x 2 packed-bitmap pixels.
HIPLIMAGE gray_image() {
  HIPLIMAGE gray = 0;
  EXPECT_EQ(IPLImageOpen(&gray), 0);
  IPLImageSet(gray, IPLI_uBitsPerSample, 0, 8, 4);
  IPLImageSet(gray, IPLI_nWidth, 0, 4, 4);
  IPLImageSet(gray, IPLI_nHeight, 0, 2, 4);
  IPLImageSet(gray, IPLI_dwCmpFmt, 0, ZGCOMPPACKDIB, 4);
  EXPECT_EQ(IPLImageAllocate(gray, 0), 0);
  return gray;
}

// The image's lines as raw bytes of its pitch.
std::vector<Bytes> raw_lines(HIPLIMAGE image) {
  std::vector<Bytes> lines;
  const DWORD pitch = property(image, IPLI_nPitch), height = property(image, IPLI_nHeight);
  const DWORD width = property(image, IPLI_nWidth);
  const bool records = property(image, IPLI_dwCmpFmt) == ZGCOMPREE;
  for (DWORD y = 0; y < height; ++y) {
    void* address = nullptr;
    EXPECT_EQ(IPLImageGet(image, IPLI_LineAddress, LONG(y), &address, sizeof(address)), 0);
    Bytes line(pitch);
    if (records) {
      EXPECT_EQ(IPLREEToRAW(line.data(), static_cast<const WORD*>(address) + 1, width), 0);
    } else {
      std::memcpy(line.data(), address, pitch);
    }
    lines.push_back(line);
  }
  return lines;
}

Bytes joined(const std::vector<Bytes>& lines, size_t bytes) {
  Bytes out;
  for (const Bytes& line : lines) out.insert(out.end(), line.begin(), line.begin() + bytes);
  return out;
}

const std::vector<Bytes> kLines = {{0xF0, 0x00, 0x00, 0x00}, {0x00, 0x3C, 0x00, 0x00}, {0xFF, 0xFF, 0xC0, 0x00}};

// The kinds a held image can be asked for, and what each does to it.
TEST(MemFilter, HandsOutTheKindAskedFor) {
  ftest::Filters filters;
  Image desc(filters.storage("MEM"));
  EXPECT_EQ(OpenImage(desc), ZERR_NOT_FOUND) << "nothing held yet";
  EXPECT_EQ(desc.set(IMGATTR_MEMKIND, 1), ZERR_NOT_FOUND) << "no coded data";
  EXPECT_EQ(desc.set(IMGATTR_MEMKIND, 2), 0) << "kept for the image to come";
  EXPECT_EQ(desc.get(IMGATTR_MEMKIND), 2u);
  EXPECT_EQ(desc.get(kOffers), 0u);

  const HIPLIMAGE image = bitonal_image(20, kLines, ZGCOMPREE);
  ASSERT_EQ(desc.set(IMGATTR_MEMIMAGE, LPARAM(image)), 0);
  EXPECT_EQ(desc.get(IMGATTR_MEMIMAGE), image);
  EXPECT_EQ(desc.get(IMGATTR_MEMKIND), 4u);
  EXPECT_EQ(desc.get(kOffers), 0x26u);

  struct Step {
    DWORD kind;
    ZERR status;
    DWORD format;  // of the image, and of the descriptor, afterwards
  };
  const Step steps[] = {
      {2, 0, ZGCOMPRAW},          {2, 0, ZGCOMPRAW},       {4, 0, ZGCOMPREE},
      {1, ZERR_UNSUPPORTED, ZGCOMPREE},  // coding is the copy pipeline's work
      {3, ZERR_BAD_PARAM, ZGCOMPREE},    {8, ZERR_BAD_PARAM, ZGCOMPREE},
      {2, 0, ZGCOMPRAW},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.kind);
    EXPECT_EQ(desc.set(IMGATTR_MEMKIND, s.kind), s.status);
    EXPECT_EQ(desc.get(IMGATTR_MEMIMAGE), image) << "the same image, converted in place";
    EXPECT_EQ(property(image, IPLI_dwCmpFmt), s.format);
    if (s.status == 0) {
      EXPECT_EQ(desc.get(IMGATTR_COMPFORMAT), s.format);
    }
    EXPECT_EQ(raw_lines(image), kLines);
  }

  // Gray lines have no run-transition form.
  const HIPLIMAGE gray = gray_image();
  ASSERT_EQ(desc.set(IMGATTR_MEMIMAGE, LPARAM(gray)), 0);
  EXPECT_FALSE(alive(image)) << "the image replaced was the descriptor's";
  EXPECT_EQ(desc.get(kOffers), 0x2u);
  EXPECT_EQ(desc.set(IMGATTR_MEMKIND, 4), -147);
  EXPECT_EQ(desc.set(IMGATTR_MEMKIND, 2), 0);
  EXPECT_EQ(property(gray, IPLI_dwCmpFmt), DWORD{ZGCOMPPACKDIB}) << "packed bitmaps are uncompressed lines";
  EXPECT_EQ(desc.set(IMGATTR_MEMIMAGE, 0x4242), ZERR_BAD_HANDLE);
  EXPECT_EQ(desc.get(IMGATTR_MEMIMAGE), gray);
}

// 222 := 0 takes the image out and leaves it to the caller; 175 holds an
// image and describes the descriptor by it; the descriptor frees what it
// holds when it goes.
TEST(MemFilter, HoldingAndGivingUpImages) {
  ftest::Filters filters;
  const HIPLIMAGE image = bitonal_image(20, kLines, ZGCOMPRAW);
  IPLImageSet(image, IPLI_nHDpi, 0, 300, 4);
  {
    Image desc(filters.storage("MEM"));
    ASSERT_EQ(desc.set(kHoldImage, LPARAM(image)), 0);
    const std::pair<DWORD, DWORD> described[] = {
        {IMGATTR_WIDTH, 20}, {IMGATTR_HEIGHT, 3},        {IMGATTR_PITCH, 4},          {IMGATTR_XRES, 300},
        {IMGATTR_YRES, 200}, {IMGATTR_BITSPERSAMPLE, 1}, {IMGATTR_SAMPLESPERPIXEL, 1}, {IMGATTR_COMPFORMAT, ZGCOMPRAW},
    };
    for (auto [attribute, value] : described) EXPECT_EQ(desc.get(attribute), value) << attribute;
    ASSERT_EQ(desc.set(IMGATTR_MEMIMAGE, 0), 0);
    EXPECT_EQ(desc.get(IMGATTR_MEMIMAGE), 0u);
  }
  EXPECT_TRUE(alive(image)) << "taken out before the descriptor went";
  {
    Image desc(filters.storage("MEM"));
    ASSERT_EQ(desc.set(IMGATTR_MEMIMAGE, LPARAM(image)), 0);
  }
  EXPECT_FALSE(alive(image)) << "freed with the descriptor";
}

// Colour images describe the descriptor's palette, whose entries are red,
// green, blue where the image's are blue, green, red.
TEST(MemFilter, PalettesBetweenImageAndDescriptor) {
  ftest::Filters filters;
  Image desc(filters.storage("MEM"));
  HIPLIMAGE image = 0;
  ASSERT_EQ(IPLImageOpen(&image), 0);
  IPLImageSet(image, IPLI_uBitsPerSample, 0, 8, 4);
  IPLImageSet(image, IPLI_uNumColors, 0, 2, 4);
  const uint8_t bgr[8] = {1, 2, 3, 0, 4, 5, 6, 0};
  IPLImageSet(image, IPLI_Palette, 0, reinterpret_cast<DWORD_PTR>(bgr), sizeof(bgr));
  ASSERT_EQ(desc.set(kHoldImage, LPARAM(image)), 0);
  EXPECT_EQ(desc.get(IMGATTR_PALETTECOUNT), 2u);
  uint8_t rgb[1024] = {};
  ZERR status = 0;
  GetImageAttrString(desc, IMGATTR_PALETTE, rgb, sizeof(rgb), &status);
  EXPECT_EQ(status, 0);
  const uint8_t expected[8] = {3, 2, 1, 0, 6, 5, 4, 0};
  EXPECT_EQ(std::memcmp(rgb, expected, sizeof(expected)), 0);

  // And back: lines stored into a new colour image take the descriptor's.
  ASSERT_EQ(CreateImage(desc), 0);
  EXPECT_FALSE(alive(image)) << "a new image replaces the one held";
  ftest::set_layout(desc, {4, 1, 8, 1, ZGCOMPPACKDIB, 0});
  const Bytes row = {9, 8, 7, 6};
  DWORD written = 0;
  ASSERT_EQ(ImageDataStore(desc, row.data(), 4, &written, 1), 0);
  const HIPLIMAGE made = desc.get(IMGATTR_MEMIMAGE);
  uint8_t back[8] = {};
  ASSERT_EQ(IPLImageGet(made, IPLI_Palette, 0, back, sizeof(back)), 0);
  EXPECT_EQ(std::memcmp(back, bgr, sizeof(bgr)), 0);
  EXPECT_EQ(raw_lines(made), std::vector<Bytes>{row});
  ASSERT_EQ(CloseImage(desc), 0);

  // The palette handle to show the image with is kept as given.
  EXPECT_EQ(desc.get(IMGATTR_HPALETTE), 0u);
  ASSERT_EQ(desc.set(IMGATTR_HPALETTE, 0x1234), 0);
  EXPECT_EQ(desc.get(IMGATTR_HPALETTE), 0x1234u);
}

Bytes bit_reversed(Bytes bytes) {
  for (uint8_t& b : bytes) {
    uint8_t r = 0;
    for (int bit = 0; bit < 8; ++bit) r = static_cast<uint8_t>(r | ((b >> bit) & 1) << (7 - bit));
    b = r;
  }
  return bytes;
}

// Lines stored in chunks that cut them anywhere come out of the image whole,
// and the data messages give them back; the descriptor's pitch may differ
// from the image's. The image keeps the first pixel in the top bit whatever
// order the descriptor's flags give the stored bytes.
TEST(MemFilter, LinesThroughTheDataMessages) {
  ftest::Filters filters;
  const DWORD width = 77, height = 23;
  const Bytes picture = ftest::bitonal_picture(width, height);  // 10 bytes a line
  struct Case {
    DWORD format;
    DWORD pitch;  // of the descriptor
    DWORD chunk;
    DWORD flags;
  };
  const Case cases[] = {
      {ZGCOMPRAW, 10, 7, ZGFMT_REVERSE_LINES}, {ZGCOMPRAW, 10, 1000, 0}, {ZGCOMPRAW, 0, 13, ZGFMT_REVERSE_LINES},
      {ZGCOMPPACKDIB, 12, 5, 0},               {ZGCOMPREE, 0, 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("format " + std::to_string(c.format) + " pitch " + std::to_string(c.pitch) + " flags " +
                 std::to_string(c.flags));
    Image desc(filters.storage("MEM"));
    ASSERT_EQ(CreateImage(desc), 0);
    ftest::set_layout(desc, {width, height, 1, 1, c.format, c.flags, c.pitch});
    // What goes in: lines of the descriptor's pitch, or records.
    std::vector<Bytes> lines;
    for (DWORD y = 0; y < height; ++y) {
      Bytes line(12, 0);
      std::memcpy(line.data(), &picture[y * 10], 10);
      lines.push_back(line);
    }
    Bytes in;
    if (c.format == ZGCOMPREE) {
      const HIPLIMAGE source = bitonal_image(width, lines, ZGCOMPREE);
      for (DWORD y = 0; y < height; ++y) {
        void* address = nullptr;
        IPLImageGet(source, IPLI_LineAddress, LONG(y), &address, sizeof(address));
        const auto* record = static_cast<const uint8_t*>(address);
        in.insert(in.end(), record, record + (record[0] | record[1] << 8));
      }
      IPLImageClose(source);
    } else {
      in = joined(lines, c.pitch != 0 ? c.pitch : 12);
      if (!(c.flags & ZGFMT_REVERSE_LINES)) in = bit_reversed(in);
    }
    ASSERT_EQ(ftest::store_all(desc, in, {}, c.chunk), 0);
    EXPECT_EQ(desc.get(kStoredBytes), in.size());
    const HIPLIMAGE image = desc.get(IMGATTR_MEMIMAGE);
    ASSERT_NE(image, 0u);
    EXPECT_EQ(property(image, IPLI_dwCmpFmt), c.format);
    EXPECT_EQ(raw_lines(image), lines) << "the first pixel in the top bit";
    ASSERT_EQ(CloseImage(desc), 0);

    ASSERT_EQ(OpenImage(desc), 0);
    const ftest::Retrieved out = ftest::retrieve_all(desc, c.chunk);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.bytes, in);
    LONG first = 0, second = 0;
    EXPECT_EQ(ImageDataSeek(desc, &first, &second, FALSE, 0), 0);
    EXPECT_EQ(ftest::retrieve_all(desc, 4096).bytes, in) << "from the start again";
    first = 1;
    EXPECT_EQ(ImageDataSeek(desc, &first, &second, FALSE, 0), -15);
    ASSERT_EQ(CloseImage(desc), 0);
  }
}

// A held image's lines go out in the bit order the descriptor's flags name,
// also after the flags or the kind changed; run-transition records have no
// bit order.
TEST(MemFilter, HeldLinesGoOutInTheOrderOfTheFlags) {
  ftest::Filters filters;
  Image desc(filters.storage("MEM"));
  ASSERT_EQ(desc.set(kHoldImage, LPARAM(bitonal_image(20, kLines, ZGCOMPREE))), 0);
  const Bytes top_bit_first = joined(kLines, 4);
  struct Case {
    DWORD kind, flags;
    Bytes bytes;
  };
  const Case cases[] = {
      {2, 0, bit_reversed(top_bit_first)},
      {2, ZGFMT_REVERSE_LINES, top_bit_first},
      {2, ZGFMT_REVERSE_LINES | ZGFMT_NEGATE_LINES, top_bit_first},
      {2, 0, bit_reversed(top_bit_first)},
      {4, 0, {}},  // the image's own records
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " flags " + std::to_string(c.flags));
    ASSERT_EQ(desc.set(IMGATTR_MEMKIND, c.kind), 0);
    ASSERT_EQ(desc.set(IMGATTR_FORMATFLAGS, c.flags), 0);
    Bytes expected = c.bytes;
    for (LONG y = 0; c.kind == 4 && y < 3; ++y) {
      const uint8_t* record = nullptr;
      ASSERT_EQ(IPLImageGet(desc.get(IMGATTR_MEMIMAGE), IPLI_LineAddress, y, &record, sizeof(record)), 0);
      expected.insert(expected.end(), record, record + (record[0] | record[1] << 8));
    }
    ASSERT_EQ(OpenImage(desc), 0);
    EXPECT_EQ(ftest::retrieve_all(desc, 5).bytes, expected);
    ASSERT_EQ(CloseImage(desc), 0);
  }
}

// The copy pipeline opens an in-memory destination with a store of no bytes
// and fills the image itself; the last line completes it.
TEST(MemFilter, EmptyStoreMakesTheImage) {
  ftest::Filters filters;
  Image desc(filters.storage("MEM"));
  ASSERT_EQ(CreateImage(desc), 0);
  ftest::set_layout(desc, {40, 5, 1, 1, ZGCOMPREE, 0});
  DWORD written = 9;
  ASSERT_EQ(ImageDataStore(desc, nullptr, 0, &written, 0), 0);
  EXPECT_EQ(written, 0u);
  const HIPLIMAGE image = desc.get(IMGATTR_MEMIMAGE);
  ASSERT_NE(image, 0u);
  EXPECT_EQ(property(image, IPLI_nWidth), 40u);
  EXPECT_EQ(property(image, IPLI_nHeight), 5u);
  const WORD record[] = {14, 3, 9, 40, 40, 40, 40};
  ASSERT_EQ(IPLImageDataStore(image, record, 0, 1, IPL_STORE_LAST), 0);
  EXPECT_EQ(raw_lines(image)[4], Bytes(8, 0));
  ASSERT_EQ(CloseImage(desc), 0);
}

// What does not fit the image is refused, and nothing past it is written.
TEST(MemFilter, RefusesWhatDoesNotFit) {
  ftest::Filters filters;
  struct Case {
    const char* what;
    DWORD format;
    Bytes bytes;
    ZERR status;
  };
  const Case cases[] = {
      {"a line more than the height", ZGCOMPRAW, Bytes(3 * 4, 0xFF), -15},
      {"a record shorter than an empty line", ZGCOMPREE, {4, 0, 8, 0}, ZERR_BAD_DATA},
      {"a record cut short at the end", ZGCOMPREE, {14, 0, 1, 0, 2, 0}, ZERR_BAD_DATA},
      {"an image without a width", 0, Bytes(4, 0), -95},
  };
  for (const Case& c : cases) {
    Image desc(filters.storage("MEM"));
    ASSERT_EQ(CreateImage(desc), 0);
    ftest::set_layout(desc, {c.format == 0 ? 0u : 32u, 2, 1, 1, c.format == 0 ? DWORD{ZGCOMPRAW} : c.format, 0, 4});
    DWORD written = 0;
    EXPECT_EQ(ImageDataStore(desc, c.bytes.data(), DWORD(c.bytes.size()), &written, 1), c.status) << c.what;
    EXPECT_EQ(written, 0u) << c.what;
    CloseImage(desc);
  }
}

// Coded bytes are kept as they came, with their strips, until the
// descriptor holds an image again.
TEST(MemFilter, KeepsCodedData) {
  ftest::Filters filters;
  Image desc(filters.storage("MEM"));
  ASSERT_EQ(CreateImage(desc), 0);
  ftest::set_layout(desc, {100, 10, 1, 1, ZGCOMPG4, 0});
  Bytes coded(3000);
  for (size_t i = 0; i < coded.size(); ++i) coded[i] = uint8_t(i * 31);
  ASSERT_EQ(ftest::store_all(desc, coded, {1000}, 700), 0);
  EXPECT_EQ(desc.get(IMGATTR_MEMIMAGE), 0u);
  EXPECT_EQ(desc.get(IMGATTR_MEMKIND), 1u);
  EXPECT_EQ(desc.get(kOffers), 1u);
  EXPECT_EQ(desc.set(IMGATTR_MEMKIND, 1), 0);
  EXPECT_EQ(desc.set(IMGATTR_MEMKIND, 4), ZERR_NOT_FOUND) << "decoding is the copy pipeline's work";
  ASSERT_EQ(CloseImage(desc), 0);
  ASSERT_EQ(OpenImage(desc), 0);
  const ftest::Retrieved out = ftest::retrieve_all(desc, 512);
  EXPECT_EQ(out.bytes, coded);
  EXPECT_EQ(out.strip_ends, std::vector<size_t>{1000});
  ASSERT_EQ(CloseImage(desc), 0);
}

// An image decoded from the coded data held (231) is held beside them: the
// coded form stays on offer while the lines are unchanged, goes with the
// descriptor on a move, comes back as it was stored when asked for, and
// gives way to new data stored; without coded data 231 is refused.
TEST(MemFilter, KeepsCodedDataBesideTheLinesDecodedFromThem) {
  ftest::Filters filters;
  Image from(filters.storage("MEM"));
  ASSERT_EQ(CreateImage(from), 0);
  ftest::set_layout(from, {20, 3, 1, 1, ZGCOMPG4, 0});
  const Bytes coded = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  ASSERT_EQ(ftest::store_all(from, coded, {}, 4), 0);
  const HIPLIMAGE stand_in = bitonal_image(20, kLines, ZGCOMPREE);  // what a decode would make
  ASSERT_EQ(from.set(231, LPARAM(stand_in)), 0);
  EXPECT_EQ(from.get(IMGATTR_MEMIMAGE), stand_in);
  EXPECT_EQ(from.get(IMGATTR_COMPFORMAT), DWORD{ZGCOMPREE}) << "described by its lines";
  EXPECT_EQ(from.get(kOffers), 0x1u | 0x2u | 0x4u | 0x20u);
  EXPECT_EQ(from.set(IMGATTR_MEMKIND, 2), 0) << "raw lines: the same page";
  EXPECT_EQ(from.get(kOffers) & 0x1, 0x1u);

  Image to(filters.storage("MEM"));
  ASSERT_EQ(MoveImageDesc(from, to), 0);
  EXPECT_EQ(to.set(IMGATTR_MEMKIND, 1), 0);
  EXPECT_FALSE(alive(stand_in)) << "the lines went for the coded data";
  EXPECT_EQ(to.get(IMGATTR_COMPFORMAT), DWORD{ZGCOMPG4});
  EXPECT_EQ(to.get(kOffers), 0x1u);
  ASSERT_EQ(CloseImage(to), 0);
  ASSERT_EQ(OpenImage(to), 0);
  EXPECT_EQ(ftest::retrieve_all(to, 512).bytes, coded);

  // Held again and changed in place: the coded data no longer stand.
  const HIPLIMAGE changed = bitonal_image(20, kLines, ZGCOMPRAW);
  ASSERT_EQ(to.set(231, LPARAM(changed)), 0);
  uint8_t* line = nullptr;
  ASSERT_EQ(IPLImageGet(changed, IPLI_LineAddress, 1, &line, sizeof line), 0);
  line[0] ^= 0x80;
  EXPECT_EQ(to.get(kOffers) & 0x1, 0u);
  EXPECT_EQ(to.set(IMGATTR_MEMKIND, 1), ZERR_UNSUPPORTED) << "coding lines is the copy pipeline's work";
  EXPECT_TRUE(alive(changed));

  // New coded data stored start afresh.
  ASSERT_EQ(CloseImage(to), 0);
  ASSERT_EQ(CreateImage(to), 0);
  ftest::set_layout(to, {20, 3, 1, 1, ZGCOMPG4, 0});
  ASSERT_EQ(ftest::store_all(to, coded, {}, 4), 0);
  ASSERT_EQ(to.set(231, LPARAM(bitonal_image(20, kLines, ZGCOMPREE))), 0);
  const Bytes other = {9, 9, 9};
  ftest::set_layout(to, {20, 3, 1, 1, ZGCOMPG4, 0});
  ASSERT_EQ(ftest::store_all(to, other, {}, 4), 0);
  EXPECT_EQ(to.get(IMGATTR_MEMIMAGE), 0u);
  ASSERT_EQ(CloseImage(to), 0);
  ASSERT_EQ(OpenImage(to), 0);
  EXPECT_EQ(ftest::retrieve_all(to, 512).bytes, other);

  Image empty(filters.storage("MEM"));
  ASSERT_EQ(CreateImage(empty), 0);
  const HIPLIMAGE lone = bitonal_image(20, kLines, ZGCOMPREE);
  EXPECT_EQ(empty.set(231, LPARAM(lone)), ZERR_BAD_PARAM) << "no coded data to keep";
  EXPECT_TRUE(alive(lone));
  IPLImageClose(lone);
  ASSERT_EQ(CloseImage(to), 0);
}

// A change anywhere in a held line takes the coded form off offer: in the
// first words of a long line, its middle, the last bytes of a line whose
// length is no multiple of eight, a line of a few bytes, and inside a
// run-transition record, of raw and run lines alike.
TEST(MemFilter, CodedDataGoWhenAnyByteOfTheLinesChanges) {
  // 403 pixels: 52 bytes a raw line (32 + 16 + a tail of 4); stripes every
  // third pixel on the first line, so its run record is long too.
  Bytes stripes(52, 0), blank(52, 0), dot(52, 0);
  for (size_t x = 0; x < 403; x += 3) stripes[x / 8] |= uint8_t(0x80 >> (x % 8));
  dot[50] = 0x20;
  const std::vector<Bytes> lines = {stripes, blank, dot};
  struct Case {
    DWORD format;
    DWORD line;
    size_t byte;
  };
  const Case cases[] = {
      {ZGCOMPRAW, 0, 0},  {ZGCOMPRAW, 0, 17}, {ZGCOMPRAW, 0, 36}, {ZGCOMPRAW, 0, 41},
      {ZGCOMPRAW, 0, 51}, {ZGCOMPRAW, 1, 49}, {ZGCOMPRAW, 2, 50}, {ZGCOMPREE, 0, 2},
      {ZGCOMPREE, 0, 40}, {ZGCOMPREE, 0, 97}, {ZGCOMPREE, 2, 2},
  };
  ftest::Filters filters;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " line " << c.line << " byte " << c.byte);
    Image desc(filters.storage("MEM"));
    ASSERT_EQ(CreateImage(desc), 0);
    ftest::set_layout(desc, {403, 3, 1, 1, ZGCOMPG4, 0});
    ASSERT_EQ(ftest::store_all(desc, Bytes{1, 2, 3, 4}, {}, 4), 0);
    const HIPLIMAGE image = bitonal_image(403, lines, c.format);
    ASSERT_EQ(desc.set(231, LPARAM(image)), 0);
    ASSERT_EQ(desc.get(kOffers) & 0x1, 0x1u) << "unchanged lines";
    uint8_t* line = nullptr;
    ASSERT_EQ(IPLImageGet(image, IPLI_LineAddress, c.line, &line, sizeof line), 0);
    ASSERT_NE(line, nullptr);
    if (c.format == ZGCOMPREE) {
      uint16_t length = 0;
      std::memcpy(&length, line, sizeof length);
      ASSERT_LT(c.byte, length) << "inside the record";
    }
    line[c.byte] ^= 0x01;
    EXPECT_EQ(desc.get(kOffers) & 0x1, 0u);
    line[c.byte] ^= 0x01;
    EXPECT_EQ(desc.get(kOffers) & 0x1, 0x1u) << "the lines as they were";
    ASSERT_EQ(CloseImage(desc), 0);
  }
}

// The offers' answer stands for a request of the coded form only when that
// request is the descriptor's next message: a line changed after the
// answer and another message before the request is weighed again, and the
// coded form is refused.
TEST(MemFilter, CodedFormAfterOffersIsWeighedAgainOnceAnotherMessageCame) {
  Bytes stripes(52, 0);
  for (size_t x = 0; x < 403; x += 3) stripes[x / 8] |= uint8_t(0x80 >> (x % 8));
  const std::vector<Bytes> lines = {stripes, Bytes(52, 0)};
  ftest::Filters filters;
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "a line changed" : "the lines as decoded");
    Image desc(filters.storage("MEM"));
    ASSERT_EQ(CreateImage(desc), 0);
    ftest::set_layout(desc, {403, 2, 1, 1, ZGCOMPG4, 0});
    ASSERT_EQ(ftest::store_all(desc, Bytes{1, 2, 3, 4}, {}, 4), 0);
    const HIPLIMAGE image = bitonal_image(403, lines, ZGCOMPREE);
    ASSERT_EQ(desc.set(231, LPARAM(image)), 0);
    ASSERT_EQ(desc.get(kOffers) & 0x1, 0x1u);
    uint8_t* line = nullptr;
    ASSERT_EQ(IPLImageGet(image, IPLI_LineAddress, 0, &line, sizeof line), 0);
    if (changed) line[4] ^= 0x01;
    EXPECT_EQ(desc.get(IMGATTR_MEMKIND), 4u) << "a message between the answer and the request";
    if (changed) {
      EXPECT_EQ(desc.set(IMGATTR_MEMKIND, 1), ZERR_UNSUPPORTED);
      EXPECT_EQ(desc.get(IMGATTR_MEMKIND), 4u) << "the changed lines stay";
    } else {
      EXPECT_EQ(desc.set(IMGATTR_MEMKIND, 1), 0);
      EXPECT_EQ(desc.get(IMGATTR_MEMKIND), 1u);
    }
    ASSERT_EQ(CloseImage(desc), 0);
  }
}

// A move hands the image to the other descriptor; the source holds nothing.
TEST(MemFilter, MoveHandsTheImageOver) {
  ftest::Filters filters;
  Image from(filters.storage("MEM"));
  Image to(filters.storage("MEM"));
  const HIPLIMAGE image = bitonal_image(20, kLines, ZGCOMPREE);
  ASSERT_EQ(from.set(kHoldImage, LPARAM(image)), 0);
  ASSERT_EQ(MoveImageDesc(from, to), 0);
  EXPECT_EQ(to.get(IMGATTR_MEMIMAGE), image);
  EXPECT_EQ(from.get(IMGATTR_MEMIMAGE), 0u);
  EXPECT_EQ(OpenImage(from), ZERR_NOT_FOUND);
  ASSERT_EQ(OpenImage(to), 0);
  EXPECT_EQ(to.get(IMGATTR_WIDTH), 20u);

  ZERR status = 0;
  const ImageDesc twin = CreateCompatibleImageDesc(to, &status);
  ASSERT_EQ(status, 0);
  Image compatible(twin);
  EXPECT_EQ(compatible.get(IMGATTR_MEMIMAGE), 0u) << "a compatible descriptor holds no image";
  EXPECT_EQ(compatible.get(IMGATTR_WIDTH), 20u);
  ASSERT_EQ(CloseImage(to), 0);
  EXPECT_TRUE(alive(image));
}


// Kind 0x20: the page as a monochrome bitmap of the platform's drawing,
// black where the page is black, which a memory device context selects; a
// bitmap set through 222 is held, and kind 2 or 4 turns it back into lines
// of the page's size and resolutions.
TEST(MemFilter, GivesABitonalPageAsADeviceBitmap) {
  ftest::Filters filters;
  Image desc(filters.storage("MEM"));
  const HIPLIMAGE image = bitonal_image(20, kLines, ZGCOMPREE);
  IPLImageSet(image, IPLI_nHDpi, 0, 300, 4);
  IPLImageSet(image, IPLI_nVDpi, 0, 150, 4);
  EXPECT_EQ(desc.set(IMGATTR_MEMKIND, 0x20), 0) << "nothing held: kept for a bitmap to come";
  ASSERT_EQ(desc.set(IMGATTR_MEMIMAGE, LPARAM(image)), 0);
  ASSERT_EQ(desc.set(IMGATTR_MEMKIND, 0x20), 0);
  EXPECT_EQ(desc.get(IMGATTR_MEMKIND), 0x20u);
  EXPECT_FALSE(alive(image)) << "the bitmap took the image's place";
  const auto bitmap = static_cast<HBITMAP>(desc.get(IMGATTR_MEMIMAGE));
  BITMAP record{};
  ASSERT_EQ(GetObjectA(bitmap, sizeof record, &record), int(sizeof record));
  EXPECT_EQ(record.bmWidth, 20);
  EXPECT_EQ(record.bmHeight, 3);
  EXPECT_EQ(record.bmBitsPixel, 1);

  // Drawn on in a memory DC: the page's black reads black, white white.
  const HDC dc = CreateCompatibleDC(0);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  ASSERT_NE(old, 0u);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool black = (kLines[size_t(y)][size_t(x) / 8] >> (7 - x % 8)) & 1;
      EXPECT_EQ(GetPixel(dc, x, y), black ? RGB(0, 0, 0) : RGB(255, 255, 255)) << x << "," << y;
    }
  }
  SetPixel(dc, 19, 0, RGB(0, 0, 0));   // one black pixel more
  SetPixel(dc, 0, 0, RGB(255, 255, 255));  // one less
  SelectObject(dc, old);
  DeleteDC(dc);

  // Handed back through 222 (the same bitmap) and asked for as lines.
  ASSERT_EQ(desc.set(IMGATTR_MEMKIND, 0x20), 0);
  ASSERT_EQ(desc.set(IMGATTR_MEMIMAGE, LPARAM(bitmap)), 0);
  ASSERT_EQ(desc.set(IMGATTR_MEMKIND, 4), 0);
  const auto lines = static_cast<HIPLIMAGE>(desc.get(IMGATTR_MEMIMAGE));
  EXPECT_EQ(property(lines, IPLI_dwCmpFmt), DWORD{ZGCOMPREE});
  EXPECT_EQ(property(lines, IPLI_nWidth), 20u);
  EXPECT_EQ(property(lines, IPLI_nHeight), 3u);
  EXPECT_EQ(property(lines, IPLI_nHDpi), 300u);
  EXPECT_EQ(property(lines, IPLI_nVDpi), 150u);
  std::vector<Bytes> want = kLines;
  want[0][0] = 0x70;
  want[0][2] = 0x10;
  EXPECT_EQ(raw_lines(lines), want);
  EXPECT_EQ(GetObjectType(bitmap), 0u) << "the bitmap went with the conversion";
}

// A bitmap of the caller's own set through 222 becomes the page; gray pages
// and deeper bitmaps have no such form.
TEST(MemFilter, HoldsABitmapSetThrough222) {
  ftest::Filters filters;
  Image desc(filters.storage("MEM"));
  const uint8_t rows[4] = {0x00, 0xFF, 0xFF, 0xFF};  // row 0: the first 8 pixels black (0 bits)
  const HBITMAP bitmap = CreateBitmap(12, 2, 1, 1, rows);
  ASSERT_EQ(desc.set(IMGATTR_MEMIMAGE, LPARAM(bitmap)), 0);
  EXPECT_EQ(desc.get(IMGATTR_MEMKIND), 0x20u);
  ASSERT_EQ(desc.set(IMGATTR_MEMKIND, 2), 0);
  const auto image = static_cast<HIPLIMAGE>(desc.get(IMGATTR_MEMIMAGE));
  const std::vector<Bytes> lines = raw_lines(image);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0][0], 0xFF);
  EXPECT_EQ(lines[0][1], 0x00) << "pixels past the width stay white";
  EXPECT_EQ(lines[1][0], 0x00);

  const HBITMAP deep = CreateBitmap(4, 4, 1, 8, nullptr);
  EXPECT_EQ(desc.set(IMGATTR_MEMIMAGE, LPARAM(deep)), -147);
  DeleteObject(deep);
  const HIPLIMAGE gray = gray_image();
  ASSERT_EQ(desc.set(IMGATTR_MEMIMAGE, LPARAM(gray)), 0);
  EXPECT_EQ(desc.set(IMGATTR_MEMKIND, 0x20), -147);
  EXPECT_EQ(desc.get(IMGATTR_MEMIMAGE), gray);
}

// A bitmap taller than the rows read at a time comes back whole: every
// line its row, turned to the page's sense (a set bit black).
TEST(MemFilter, ATallBitmapComesBackLineForLine) {
  ftest::Filters filters;
  Image desc(filters.storage("MEM"));
  constexpr int kWidth = 70, kHeight = 150;
  constexpr size_t kStride = (kWidth + 15) / 16 * 2;
  std::vector<uint8_t> rows(kStride * kHeight);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 37 + i / kStride);
  const HBITMAP bitmap = CreateBitmap(kWidth, kHeight, 1, 1, rows.data());
  ASSERT_EQ(desc.set(IMGATTR_MEMIMAGE, LPARAM(bitmap)), 0);
  ASSERT_EQ(desc.set(IMGATTR_MEMKIND, 2), 0);
  const auto image = static_cast<HIPLIMAGE>(desc.get(IMGATTR_MEMIMAGE));
  const std::vector<Bytes> lines = raw_lines(image);
  ASSERT_EQ(lines.size(), size_t{kHeight});
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool white = (rows[kStride * y + x / 8] >> (7 - x % 8)) & 1;
      const bool black = (lines[size_t(y)][size_t(x) / 8] >> (7 - x % 8)) & 1;
      ASSERT_NE(black, white) << x << "," << y;
    }
  }
}

// A held bitmap is read through the data messages as raw bitonal lines,
// row by row across the bands it is read in, in the descriptor's pitch and
// bit order; it stays the content, and the descriptor describes it as what
// the messages give.
TEST(MemFilter, AHeldBitmapIsReadAsLinesAndStaysHeld) {
  ftest::Filters filters;
  constexpr int kWidth = 70, kHeight = 150;
  constexpr size_t kStride = (kWidth + 15) / 16 * 2, kPlain = (kWidth + 7) / 8;
  std::vector<uint8_t> rows(kStride * kHeight);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 37 + i / kStride);
  // The page's lines: a set bit black (a 0 bit of the bitmap), white past the width.
  std::vector<Bytes> page;
  for (int y = 0; y < kHeight; ++y) {
    Bytes line(kPlain, 0);
    for (int x = 0; x < kWidth; ++x) {
      if (!((rows[kStride * y + x / 8] >> (7 - x % 8)) & 1)) line[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    }
    page.push_back(line);
  }
  struct Case {
    DWORD flags, pitch, chunk;
  };
  const Case cases[] = {{ZGFMT_REVERSE_LINES, 0, 4096}, {0, 0, 7}, {ZGFMT_REVERSE_LINES, 12, 1000}, {0, 8, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE("flags " + std::to_string(c.flags) + " pitch " + std::to_string(c.pitch));
    Image desc(filters.storage("MEM"));
    const HBITMAP bitmap = CreateBitmap(kWidth, kHeight, 1, 1, rows.data());
    ASSERT_EQ(desc.set(IMGATTR_MEMIMAGE, LPARAM(bitmap)), 0);
    const std::pair<DWORD, DWORD> described[] = {{IMGATTR_WIDTH, kWidth},         {IMGATTR_HEIGHT, kHeight},
                                                 {IMGATTR_BITSPERSAMPLE, 1},       {IMGATTR_SAMPLESPERPIXEL, 1},
                                                 {IMGATTR_COMPFORMAT, ZGCOMPRAW}};
    for (auto [id, value] : described) EXPECT_EQ(desc.get(id), value) << id;
    ASSERT_EQ(desc.set(IMGATTR_FORMATFLAGS, c.flags), 0);
    ASSERT_EQ(desc.set(IMGATTR_PITCH, c.pitch), 0);
    const size_t bytes = c.pitch != 0 ? c.pitch : kPlain;
    std::vector<Bytes> lines;
    for (Bytes line : page) {
      line.resize(bytes, 0);  // cut, or padded with white
      lines.push_back(line);
    }
    Bytes expected = joined(lines, bytes);
    if (!(c.flags & ZGFMT_REVERSE_LINES)) expected = bit_reversed(expected);
    ASSERT_EQ(OpenImage(desc), 0);
    const ftest::Retrieved out = ftest::retrieve_all(desc, c.chunk);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.bytes, expected);
    EXPECT_EQ(desc.get(IMGATTR_MEMKIND), 0x20u);
    EXPECT_EQ(desc.get(IMGATTR_MEMIMAGE), DWORD(bitmap)) << "the bitmap is still the content";
    LONG first = 0, second = 0;
    ASSERT_EQ(ImageDataSeek(desc, &first, &second, FALSE, 0), 0);
    EXPECT_EQ(ftest::retrieve_all(desc, 4096).bytes, expected) << "from the start again";
    ASSERT_EQ(CloseImage(desc), 0);
  }
}

// Kind 0x40: the page as a packed DIB in global memory, bottom row first,
// handed out by 222 = 0; a DIB of the caller's set through 222 after 221 =
// 0x40 becomes the page, on a descriptor that held nothing too.
TEST(MemFilter, GivesAndTakesThePageAsADib) {
  ftest::Filters filters;
  Image desc(filters.storage("MEM"));
  const HIPLIMAGE image = bitonal_image(20, kLines, ZGCOMPREE);
  ASSERT_EQ(desc.set(kHoldImage, LPARAM(image)), 0);
  ASSERT_EQ(desc.set(IMGATTR_MEMKIND, 0x40), 0);
  EXPECT_EQ(desc.get(IMGATTR_MEMKIND), 0x40u);
  const auto dib = static_cast<HGLOBAL>(desc.get(IMGATTR_MEMIMAGE));
  ASSERT_NE(dib, 0u);
  ASSERT_EQ(desc.set(IMGATTR_MEMKIND, 0x40), 0);
  ASSERT_EQ(desc.set(IMGATTR_MEMIMAGE, 0), 0) << "handed out";
  EXPECT_EQ(desc.get(IMGATTR_MEMKIND), 2u) << "the page itself stays, in raw lines";
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(dib));
  ASSERT_NE(bytes, nullptr);
  BITMAPINFOHEADER info{};
  std::memcpy(&info, bytes, sizeof info);
  EXPECT_EQ(info.biWidth, 20);
  EXPECT_EQ(info.biHeight, 3);
  EXPECT_EQ(info.biBitCount, 1);
  const BYTE* bottom = bytes + sizeof info + 2 * sizeof(RGBQUAD);
  EXPECT_EQ(bottom[0], kLines[2][0]) << "bottom row first";
  GlobalUnlock(dib);

  // Into a descriptor that holds nothing yet: the DIB becomes its page.
  Image other(filters.storage("MEM"));
  ASSERT_EQ(other.set(IMGATTR_MEMKIND, 0x40), 0);
  ASSERT_EQ(other.set(IMGATTR_MEMIMAGE, LPARAM(dib)), 0);
  ASSERT_EQ(other.set(IMGATTR_MEMKIND, 0x40), 0);
  ASSERT_EQ(other.set(IMGATTR_MEMIMAGE, 0), 0) << "the DIB goes back to the caller";
  ASSERT_EQ(other.set(IMGATTR_MEMKIND, 2), 0);
  const auto lines = static_cast<HIPLIMAGE>(other.get(IMGATTR_MEMIMAGE));
  EXPECT_EQ(property(lines, IPLI_nWidth), 20u);
  EXPECT_EQ(property(lines, IPLI_nHeight), 3u);
  EXPECT_EQ(raw_lines(lines), kLines);
  EXPECT_NE(GlobalSize(dib), 0u) << "still the caller's";
  GlobalFree(dib);

  // A block that is no DIB.
  Image third(filters.storage("MEM"));
  const HGLOBAL junk = GlobalAlloc(GMEM_MOVEABLE, 8);
  ASSERT_EQ(third.set(IMGATTR_MEMKIND, 0x40), 0);
  EXPECT_NE(third.set(IMGATTR_MEMIMAGE, LPARAM(junk)), 0);
  GlobalFree(junk);
}

}  // namespace

namespace {

// 227 shows the held page to other processes as a packed DIB under a
// mapping name, bottom row first, and 0 withdraws it.
namespace {

// Whether the process has DibMap mapped.
bool dibmap_mapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("/DibMap.dll") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

// The filter loads DibMap with the first page it publishes, not before (in
// a process of its own: an earlier test of the same process may have
// published).
TEST(MemFilter, PublishesThePageAsADibMapping) {
  const bool mapped_at_start = dibmap_mapped();
  ftest::Filters filters;
  Image desc(filters.storage("MEM"));
  EXPECT_EQ(desc.set(227, LPARAM("ZvPublishedPage")), ZERR_NOT_FOUND);  // nothing held
  const HIPLIMAGE image = bitonal_image(20, kLines, ZGCOMPREE);
  ASSERT_EQ(desc.set(kHoldImage, LPARAM(image)), 0);
  if (!mapped_at_start) {
    EXPECT_FALSE(dibmap_mapped()) << "DibMap loaded before a page was published";
  }
  ASSERT_EQ(desc.set(227, LPARAM("ZvPublishedPage")), 0);
  EXPECT_TRUE(dibmap_mapped());
  EXPECT_EQ(desc.get(IMGATTR_MEMKIND), 2u);  // its lines raw now
  const HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, "ZvPublishedPage");
  ASSERT_NE(mapping, 0u);
  const auto* bytes = static_cast<const BYTE*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(bytes, nullptr);
  const auto* header = reinterpret_cast<const DibMapHeader*>(bytes);
  EXPECT_EQ(header->width, 20);
  EXPECT_EQ(header->height, 3);
  const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(bytes + sizeof(DibMapHeader));
  EXPECT_EQ(info->biBitCount, 1);
  EXPECT_EQ(info->biHeight, 3);
  EXPECT_EQ(info->biClrUsed, 2u);
  const BYTE* rows = bytes + sizeof(DibMapHeader) + info->biSize + 2 * 4;
  EXPECT_EQ(Bytes(rows, rows + 12), joined({kLines[2], kLines[1], kLines[0]}, 4));
  UnmapViewOfFile(bytes);
  CloseHandle(mapping);
  ASSERT_EQ(desc.set(227, 0), 0);
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "ZvPublishedPage"), 0u);
  const std::string long_name(300, 'n');
  EXPECT_EQ(desc.set(227, LPARAM(long_name.c_str())), ZERR_BAD_PARAM);
}

}  // namespace
