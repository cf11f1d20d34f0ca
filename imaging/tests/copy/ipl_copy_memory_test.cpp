// The copy pipeline into and out of in-memory images: lines read straight
// from an image, images filled directly, the two-pass palette reduction
// and the hand-over of a whole descriptor.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ccitt_stream.h"
#include "codec_objects.h"
#include "copy/quantize.h"
#include "copy_files.h"
#include "imglib.h"
#include "stgfilter.h"
#include "win/path.h"
#include "win/ui/gdi.h"

using namespace copytest;

namespace {

std::string temp(const std::string& name) { return std::string(std::getenv("TEMP")) + "/" + name; }

Picture bitonal(unsigned w, unsigned h) {
  Picture p{w, h, 1, 1, {}};
  p.data.assign(p.row_bytes() * h, 0);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x)
      if ((x * 5 + y * 3) % 17 < 6 || x == 0) p.data[y * p.row_bytes() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return p;
}

// Colour bands of six colours, red, green, blue.
Picture bands(unsigned w, unsigned h) {
  static constexpr uint8_t kColours[6][3] = {{200, 16, 16}, {16, 200, 16}, {16, 16, 200},
                                             {240, 240, 16}, {8, 8, 8},     {248, 248, 248}};
  Picture p{w, h, 3, 8, {}};
  p.data.resize(p.row_bytes() * h);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) std::copy_n(kColours[(x / 7 + y / 5) % 6], 3, p.data.data() + y * p.row_bytes() + x * 3);
  return p;
}

class IplCopyMemory : public CopyTest {
 protected:
  ImageDesc memory(DWORD format) {
    ImageDesc d = 0;
    EXPECT_EQ(IPLStorageCreateDescrip(0, 14, &d, IPL_STG_BY_ID), 0);
    ZERR s = 0;
    SetImageAttr(d, IMGATTR_COMPFORMAT, static_cast<LPARAM>(format), &s);
    return d;
  }

  // A memory descriptor of `format` that the page was copied into from a
  // TIFF file (`name`.tif) with the default copy options.
  ImageDesc page_in_memory(const char* name, const Picture& page, Coding coding, DWORD format) {
    const std::string in = temp(std::string(name) + ".tif");
    write_tiff(in, page, coding);
    set(IPLS_dwCopyOptions, 4);
    ImageDesc mem = memory(format);
    Desc src;
    EXPECT_EQ(src.open(in), 0);
    EXPECT_EQ(IPLImageCopy(src, mem, settings_), 0);
    return mem;
  }
};

DWORD attr(ImageDesc d, DWORD id) {
  ZERR s = 0;
  const DWORD v = GetImageAttr(d, id, &s);
  EXPECT_EQ(s, 0) << "attribute " << id;
  return v;
}

// Pages go into memory and come back out into a file through the image's
// own lines; what the image holds and what the file gets equal the source.
TEST_F(IplCopyMemory, PagesThroughMemoryAndBack) {
  struct Case {
    const char* name;
    Picture page;
    Coding coding;
    DWORD memory_format, image_format, out_format;
  };
  const Case cases[] = {
      {"bitonal_g4", bitonal(301, 57), Coding::g4, ZGCOMPRAW, ZGCOMPREE, ZGCOMPG4},
      {"bitonal_raw", bitonal(64, 9), Coding::none, ZGCOMPREE, ZGCOMPREE, ZGCOMPRAW},
      {"colour", bands(61, 23), Coding::none, ZGCOMPRAW, ZGCOMPPACKDIB, ZGCOMPRAW},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = temp(std::string(c.name) + "_out.tif");
    ImageDesc mem = page_in_memory(c.name, c.page, c.coding, c.memory_format);
    EXPECT_EQ(attr(mem, IMGATTR_COMPFORMAT), c.image_format);
    const auto image = static_cast<HIPLIMAGE>(attr(mem, IMGATTR_MEMIMAGE));
    ASSERT_NE(image, 0u) << "the image was filled directly";
    DWORD format = 0;
    IPLImageGet(image, IPLI_dwCmpFmt, 0, &format, sizeof format);
    EXPECT_EQ(format, c.image_format);
    if (c.image_format == ZGCOMPREE) {
      // The bytes stored: every record's length.
      DWORD total = 0;
      for (unsigned y = 0; y < c.page.height; ++y) {
        const uint16_t* record = nullptr;
        ASSERT_EQ(IPLImageGet(image, IPLI_LineAddress, static_cast<LONG>(y), &record, sizeof record), 0);
        total += record[0];
      }
      EXPECT_EQ(attr(mem, 133), total);
    }
    {
      Desc dst;
      ASSERT_EQ(dst.create(out, c.out_format, ZGFMT_CODED_MSB_FIRST | ZGFMT_REVERSE_LINES), 0);
      EXPECT_EQ(IPLImageCopy(mem, dst, settings_), 0);
      EXPECT_EQ(get(IPLS_uLinesDecomped), c.page.height);
      EXPECT_EQ(CloseImage(dst), 0);
    }
    EXPECT_TRUE(read_tiff(out) == c.page);
    EXPECT_TRUE(memory_picture(mem) == c.page);
    DeleteImageDesc(mem);
  }
}

// A page held as a device bitmap (black where the page is black) is read
// row by row into a file, coded or not: the file equals the page, and the
// bitmap is still what the descriptor holds.
TEST_F(IplCopyMemory, BitmapPageIntoAFile) {
  const Picture page = bitonal(301, 150);  // more rows than the filter reads at a time
  const size_t stride = (page.width + 15) / 16 * 2;
  std::vector<uint8_t> rows(stride * page.height, 0xFF);
  for (unsigned y = 0; y < page.height; ++y) {
    for (size_t i = 0; i < page.row_bytes(); ++i) rows[y * stride + i] = static_cast<uint8_t>(~page.data[y * page.row_bytes() + i]);
  }
  for (DWORD format : {DWORD{ZGCOMPG4}, DWORD{ZGCOMPRAW}}) {
    SCOPED_TRACE(format);
    ImageDesc mem = memory(ZGCOMPG4);
    ASSERT_EQ(CreateImage(mem), 0);
    const HBITMAP bitmap = CreateBitmap(static_cast<int>(page.width), static_cast<int>(page.height), 1, 1, rows.data());
    ZERR s = 0;
    SetImageAttr(mem, IMGATTR_MEMIMAGE, static_cast<LPARAM>(bitmap), &s);
    ASSERT_EQ(s, 0);
    const std::string out = temp("bitmap_page_" + std::to_string(format) + ".tif");
    {
      Desc dst;
      ASSERT_EQ(dst.create(out, format, ZGFMT_CODED_MSB_FIRST | ZGFMT_REVERSE_LINES), 0);
      EXPECT_EQ(IPLImageCopy(mem, dst, settings_), 0);
      EXPECT_EQ(get(IPLS_uLinesDecomped), page.height);
      EXPECT_EQ(CloseImage(dst), 0);
    }
    EXPECT_TRUE(read_tiff(out) == page);
    EXPECT_EQ(attr(mem, IMGATTR_MEMKIND), 0x20u);
    EXPECT_EQ(attr(mem, IMGATTR_MEMIMAGE), static_cast<DWORD>(bitmap)) << "the bitmap stays held";
    DeleteImageDesc(mem);
  }
}

Picture gray_ramp(unsigned w, unsigned h) {
  Picture p{w, h, 1, 8, {}};
  p.data.resize(p.row_bytes() * h);
  // Runs and single values, so PackBytes codes both repeats and literals.
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) p.data[y * p.row_bytes() + x] = static_cast<uint8_t>(x < w / 2 ? y * 9 : x * 7 + y);
  return p;
}

// Coded data held in memory in the formats that only the codec objects
// code: the copy writes it through the compressor, reads it back through
// the decompressor, and every pixel survives.
TEST_F(IplCopyMemory, CodedPagesThroughMemoryAndBack) {
  struct Case {
    const char* name;
    Picture page;
    DWORD memory_format;
  };
  const Case cases[] = {
      {"bitonal_packbytes", bitonal(301, 57), ZGCOMPPACKBYTES},
      {"gray_packbytes", gray_ramp(77, 13), ZGCOMPPACKBYTES},
      {"colour_packbytes", bands(61, 23), ZGCOMPPACKBYTES},
      {"bitonal_g3_1d", bitonal(301, 57), ZGCOMPG31D},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = temp(std::string(c.name) + "_out.tif");
    ImageDesc mem = page_in_memory(c.name, c.page, Coding::none, c.memory_format);
    EXPECT_EQ(attr(mem, IMGATTR_COMPFORMAT), c.memory_format);
    EXPECT_EQ(attr(mem, 223), 0x1u) << "the memory holds coded data only";
    {
      Desc dst;
      ASSERT_EQ(dst.create(out, ZGCOMPRAW, ZGFMT_REVERSE_LINES), 0);
      EXPECT_EQ(IPLImageCopy(mem, dst, settings_), 0);
      EXPECT_EQ(get(IPLS_uLinesDecomped), c.page.height);
      EXPECT_NE(get(IPLS_dwCompDataOffset), 0u);
      EXPECT_EQ(CloseImage(dst), 0);
    }
    EXPECT_TRUE(read_tiff(out) == c.page);
    DeleteImageDesc(mem);
  }
}

// Whatever format an in-memory destination names, the copy either leaves
// the page in it, whole, or says why not: never an empty descriptor with
// status 0. A descriptor cannot be left without a format (0 is refused).
TEST_F(IplCopyMemory, EveryFormatHoldsThePageOrGivesAStatus) {
  const Picture page = bitonal(301, 57);
  const std::string in = temp("every_format.tif");
  write_tiff(in, page, Coding::none);
  set(IPLS_dwCopyOptions, 0);
  for (DWORD format = 0x1; format <= ZGCOMPPACKDIB; format <<= 1) {
    SCOPED_TRACE(format);
    ImageDesc mem = memory(format);
    ZERR s = 0;
    SetImageAttr(mem, IMGATTR_COMPFORMAT, 0, &s);
    EXPECT_EQ(s, ZERR_BAD_PARAM) << "no format at all is refused";
    ZERR copied = 0;
    {
      Desc src;
      ASSERT_EQ(src.open(in), 0);
      copied = IPLImageCopy(src, mem, settings_);
    }
    if (copied == ZERR_OK) {
      EXPECT_NE(attr(mem, 223), 0u) << "something is held";
      const std::string out = temp("every_format_" + std::to_string(format) + ".tif");
      {
        Desc dst;
        ASSERT_EQ(dst.create(out, ZGCOMPRAW, ZGFMT_REVERSE_LINES), 0);
        EXPECT_EQ(IPLImageCopy(mem, dst, settings_), 0);
        EXPECT_EQ(CloseImage(dst), 0);
      }
      EXPECT_TRUE(read_tiff(out) == page);
    } else {
      EXPECT_EQ(attr(mem, 223), 0u) << "a failed copy holds nothing";
    }
    DeleteImageDesc(mem);
  }
}

// A fresh in-memory destination whose format was never set, perhaps told
// beforehand which kind of image to keep: every road of a copy into it (from
// a file or from memory, copied or moved, with the copy options callers use)
// leaves the page in it, or gives a status and leaves it holding nothing.
// Never status 0 with an empty descriptor.
TEST_F(IplCopyMemory, UnsetFormatDestinationHoldsThePageOrGivesAStatus) {
  constexpr DWORD kOffers = 223;  // what the memory can give: 0 when it holds nothing
  struct Source {
    const char* name;
    Picture page;
    Coding coding;
    DWORD memory_format;  // 0: the TIFF file itself is the source
  };
  const Source sources[] = {
      {"unset_bitonal_raw", bitonal(301, 57), Coding::none, 0},
      {"unset_bitonal_g4", bitonal(301, 57), Coding::g4, 0},
      {"unset_gray", gray_ramp(77, 13), Coding::none, 0},
      {"unset_colour", bands(61, 23), Coding::none, 0},
      {"unset_memory_lines", bitonal(301, 57), Coding::none, ZGCOMPRAW},
      {"unset_memory_runs", bitonal(301, 57), Coding::none, ZGCOMPREE},
      {"unset_memory_g4", bitonal(301, 57), Coding::none, ZGCOMPG4},
  };
  const DWORD options[] = {0, IPL_COPY_SAME_FORMAT, 4, IPL_COPY_GRAY, IPL_COPY_BITONAL, IPL_COPY_SAME_FLAGS};
  const DWORD kinds[] = {0, 2, 4, 0x20, 0x40};  // none, lines, runs, device bitmap, DIB
  for (const Source& src : sources) {
    const std::string in = temp(std::string(src.name) + ".tif");
    write_tiff(in, src.page, src.coding);
    for (const DWORD option : options) {
      for (const DWORD kind : kinds) {
        for (const bool move : {false, true}) {
          SCOPED_TRACE(std::string(src.name) + " options " + std::to_string(option) + " kind " +
                       std::to_string(kind) + (move ? " move" : " copy"));
          ImageDesc from =
              src.memory_format != 0 ? page_in_memory(src.name, src.page, src.coding, src.memory_format) : 0;
          set(IPLS_dwCopyOptions, option);
          ImageDesc to = 0;
          ASSERT_EQ(IPLStorageCreateDescrip(0, 14, &to, IPL_STG_BY_ID), 0);
          ZERR s = 0;
          if (kind != 0) SetImageAttr(to, IMGATTR_MEMKIND, kind, &s);
          EXPECT_EQ(s, 0);
          ZERR copied = 0;
          {
            Desc file;
            ASSERT_EQ(file.open(in), 0);
            const ImageDesc source = from != 0 ? from : file.get();
            copied = move ? IPLImageMove(source, to, settings_) : IPLImageCopy(source, to, settings_);
          }
          if (copied == ZERR_OK) {
            EXPECT_NE(attr(to, kOffers), 0u) << "something is held";
            EXPECT_EQ(attr(to, IMGATTR_WIDTH), src.page.width);
            EXPECT_EQ(attr(to, IMGATTR_HEIGHT), src.page.height);
            const std::string out = temp(std::string(src.name) + "_back.tif");
            std::remove(out.c_str());
            set(IPLS_dwCopyOptions, 4);
            {
              Desc dst;
              ASSERT_EQ(dst.create(out, ZGCOMPRAW, ZGFMT_REVERSE_LINES), 0);
              EXPECT_EQ(IPLImageCopy(to, dst, settings_), 0);
              EXPECT_EQ(CloseImage(dst), 0);
            }
            const Picture back = read_tiff(out);
            EXPECT_EQ(back.width, src.page.width);
            EXPECT_EQ(back.height, src.page.height);
            if (src.page.bits == 1) {
              EXPECT_TRUE(back == src.page);
            }
          } else {
            EXPECT_EQ(attr(to, kOffers), 0u) << "a failed copy holds nothing";
          }
          DeleteImageDesc(to);
          if (from != 0) DeleteImageDesc(from);
        }
      }
    }
  }
}

// Run-length coded bitmaps are only ever read: their lines come through
// the decompressor into a file.
TEST_F(IplCopyMemory, RunLengthBitmapIsDecoded) {
  struct Case {
    const char* name;
    DWORD format, bits;
    std::vector<uint8_t> coded;
    std::vector<uint8_t> pixels;  // 2 lines of 4 pixels, a byte each
  };
  const Case cases[] = {
      // Runs, an end of line, a literal of 3 padded to a word, the end.
      {"rle8", ZGCOMPRLE8, 8, {4, 0x10, 0, 0, 1, 0x20, 0, 3, 0x30, 0x40, 0x50, 0, 0, 1},
       {0x10, 0x10, 0x10, 0x10, 0x20, 0x30, 0x40, 0x50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageDesc mem = memory(c.format);
    ZERR s = 0;
    for (auto [id, value] : {std::pair{IMGATTR_WIDTH, 4u}, std::pair{IMGATTR_HEIGHT, 2u},
                             std::pair{IMGATTR_BITSPERSAMPLE, c.bits}, std::pair{IMGATTR_SAMPLESPERPIXEL, 1u},
                             std::pair{IMGATTR_FORMATFLAGS, static_cast<DWORD>(ZGFMT_CODED_MSB_FIRST)}}) {
      SetImageAttr(mem, id, static_cast<LPARAM>(value), &s);
      ASSERT_EQ(s, 0) << id;
    }
    ASSERT_EQ(CreateImage(mem), 0);
    DWORD written = 0;
    ASSERT_EQ(ImageDataStore(mem, c.coded.data(), static_cast<DWORD>(c.coded.size()), &written, 1), 0);
    const std::string out = temp(std::string(c.name) + "_out.tif");
    {
      Desc dst;
      ASSERT_EQ(dst.create(out, ZGCOMPRAW, 0), 0);
      EXPECT_EQ(IPLImageCopy(mem, dst, settings_), 0);
      EXPECT_EQ(get(IPLS_uLinesDecomped), 2u);
      EXPECT_EQ(CloseImage(dst), 0);
    }
    const Picture got = read_tiff(out);
    EXPECT_EQ(got.bits, 8u);
    EXPECT_EQ(got.data, c.pixels);
    DeleteImageDesc(mem);
  }
}

// Colour reduced to 256 colours after the copy: each pixel's palette entry
// is its colour to within the quantizer's histogram cells.
TEST_F(IplCopyMemory, TwoPassQuantisationIntoMemory) {
  const Picture page = bands(97, 31);
  const std::string in = temp("colour.tif");
  write_tiff(in, page, Coding::none);
  {
    set(IPLS_dwCopyOptions, 0x8);
    set(IPLS_bQuant2Pass, 1);
    ImageDesc mem = memory(ZGCOMPRAW);
    {
      Desc src;
      ASSERT_EQ(src.open(in), 0);
      ASSERT_EQ(IPLImageCopy(src, mem, settings_), 0);
    }
    EXPECT_EQ(attr(mem, IMGATTR_BITSPERSAMPLE), 8u);
    EXPECT_EQ(attr(mem, IMGATTR_SAMPLESPERPIXEL), 1u);
    EXPECT_EQ(attr(mem, IMGATTR_PALETTECOUNT), 256u);
    uint8_t palette[1024] = {};
    ZERR s = 0;
    GetImageAttrString(mem, IMGATTR_PALETTE, palette, sizeof palette, &s);
    ASSERT_EQ(s, 0);
    const Picture got = memory_picture(mem);
    ASSERT_EQ(got.width, page.width);
    ASSERT_EQ(got.bits, 8u);
    ASSERT_EQ(got.samples, 1u);
    int worst = 0;
    for (unsigned y = 0; y < page.height; ++y)
      for (unsigned x = 0; x < page.width; ++x) {
        const uint8_t* entry = palette + got.data[y * got.row_bytes() + x] * 4;
        const uint8_t* want = page.data.data() + y * page.row_bytes() + x * 3;
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int{entry[k]} - int{want[k]}));
      }
    EXPECT_LE(worst, 4) << "red, green, blue entries of the colours of the page";
    DeleteImageDesc(mem);
  }
}

// Cube colours (multiples of 51, red, green, blue) in a 24 x 6 page: they
// dither to themselves.
Picture cube_page() {
  Picture page{24, 6, 3, 8, {}};
  page.data.resize(page.row_bytes() * page.height);
  for (unsigned i = 0; i < page.width * page.height; ++i) {
    const unsigned c = i * 37 % 216;
    page.data[i * 3] = static_cast<uint8_t>(c / 36 * 51);
    page.data[i * 3 + 1] = static_cast<uint8_t>(c / 6 % 6 * 51);
    page.data[i * 3 + 2] = static_cast<uint8_t>(c % 6 * 51);
  }
  return page;
}

// The cube colours beside a static colour of the palette, which shows them.
bool near_primary(const uint8_t* rgb) {
  return (rgb[0] == 51 || rgb[1] == 51 || rgb[2] == 51) && (rgb[0] == 255 || rgb[1] == 255 || rgb[2] == 255);
}

// Colour reduced by the colour dither: the destination holds the library's
// global palette object in attribute 215, whose entries are the
// descriptor's palette, and every cube colour of the page shows as itself.
TEST_F(IplCopyMemory, DitheredReductionHandsOverTheGlobalPalette) {
  const Picture page = cube_page();
  const std::string in = temp("cube.tif");
  write_tiff(in, page, Coding::none);
  set(IPLS_dwCopyOptions, 0x8);
  set(IPLS_bQuant2Pass, 0);
  ImageDesc mem = memory(ZGCOMPRAW);
  {
    Desc src;
    ASSERT_EQ(src.open(in), 0);
    ASSERT_EQ(IPLImageCopy(src, mem, settings_), 0);
  }
  const auto palette = static_cast<HPALETTE>(attr(mem, IMGATTR_HPALETTE));
  ASSERT_EQ(GetObjectType(palette), static_cast<DWORD>(OBJ_PAL)) << "a palette object, not a table";
  PALETTEENTRY entries[256];
  ASSERT_EQ(GetPaletteEntries(palette, 0, 256, entries), 256u);
  uint8_t table[1024] = {};
  ZERR s = 0;
  GetImageAttrString(mem, IMGATTR_PALETTE, table, sizeof table, &s);
  ASSERT_EQ(s, 0);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(table[i * 4], entries[i].peRed) << i;
    ASSERT_EQ(table[i * 4 + 2], entries[i].peBlue) << i;
  }
  const Picture got = memory_picture(mem);
  ASSERT_EQ(got.bits, 8u);
  for (unsigned i = 0; i < page.width * page.height; ++i) {
    const PALETTEENTRY& e = entries[got.data[(i / page.width) * got.row_bytes() + i % page.width]];
    const uint8_t* want = page.data.data() + i * 3;
    if (near_primary(want)) continue;  // shown by the static colour beside it
    EXPECT_EQ((std::array<int, 3>{e.peRed, e.peGreen, e.peBlue}), (std::array<int, 3>{want[0], want[1], want[2]}))
        << "pixel " << i;
  }
  DeleteImageDesc(mem);
}

// A file cannot keep a palette handle: the dithered page still goes into
// it whole, with the global palette's colours as its colour map.
TEST_F(IplCopyMemory, DitheredReductionIntoAFile) {
  const Picture page = cube_page();
  const std::string in = temp("cube-in.tif"), out = temp("cube-out.tif");
  write_tiff(in, page, Coding::none);
  set(IPLS_dwCopyOptions, 0x8);
  set(IPLS_bQuant2Pass, 0);
  {
    Desc src, dst;
    ASSERT_EQ(src.open(in), 0);
    ASSERT_EQ(dst.create(out, ZGCOMPRAW, 0), 0);
    ASSERT_EQ(IPLImageCopy(src, dst, settings_), 0);
    EXPECT_EQ(CloseImage(dst), 0);
  }
  Desc back;
  ASSERT_EQ(back.open(out), 0);
  EXPECT_EQ(attr(back, IMGATTR_BITSPERSAMPLE), 8u);
  EXPECT_EQ(attr(back, IMGATTR_SAMPLESPERPIXEL), 1u);
  uint8_t table[1024] = {};
  ZERR s = 0;
  GetImageAttrString(back, IMGATTR_PALETTE, table, sizeof table, &s);
  ASSERT_EQ(s, 0);
  const Picture got = read_tiff(out);
  ASSERT_EQ(got.bits, 8u);
  ASSERT_EQ(got.width, page.width);
  for (unsigned i = 0; i < page.width * page.height; ++i) {
    const uint8_t* e = table + size_t{got.data[(i / page.width) * got.row_bytes() + i % page.width]} * 4;
    const uint8_t* want = page.data.data() + i * 3;
    if (near_primary(want)) continue;  // shown by the static colour beside it
    EXPECT_EQ((std::array<int, 3>{e[0], e[1], e[2]}), (std::array<int, 3>{want[0], want[1], want[2]})) << "pixel " << i;
  }
}

// The quantizer on its own, dithered and not: few colours come back as
// themselves, in the order of the rows' samples.
TEST(IplCopyQuantizer, FewColoursKeepTheirValues) {
  const Picture page = bands(50, 20);
  std::vector<const uint8_t*> rows;
  std::vector<std::vector<uint8_t>> out(page.height, std::vector<uint8_t>(page.width));
  std::vector<uint8_t*> out_rows;
  for (unsigned y = 0; y < page.height; ++y) {
    rows.push_back(page.data.data() + y * page.row_bytes());
    out_rows.push_back(out[y].data());
  }
  for (bool dither : {false, true}) {
    SCOPED_TRACE(dither);
    std::vector<uint32_t> map;
    ASSERT_EQ(imglib::copy::quantize_two_pass(rows, page.width, dither, out_rows, map), 0);
    ASSERT_EQ(map.size(), 256u);
    int worst = 0;
    for (unsigned y = 0; y < page.height; ++y)
      for (unsigned x = 0; x < page.width; ++x) {
        const uint32_t entry = map[out[y][x]];
        const uint8_t* want = rows[y] + x * 3;
        const int got[3] = {int(entry >> 16 & 0xFF), int(entry >> 8 & 0xFF), int(entry & 0xFF)};
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(got[k] - int{want[k]}));
      }
    EXPECT_LE(worst, 4);
  }
  std::vector<uint32_t> map;
  EXPECT_EQ(imglib::copy::quantize_two_pass({}, page.width, false, out_rows, map), ZERR_BAD_PARAM);
}

TEST_F(IplCopyMemory, TwoPassQuantisationIntoAFileIsRefused) {
  const Picture page = bands(40, 10);
  const std::string in = temp("colour.tif"), out = temp("colour_out.tif");
  write_tiff(in, page, Coding::none);
  set(IPLS_dwCopyOptions, 0x8);
  set(IPLS_bQuant2Pass, 1);
  {
    Desc src, dst;
    ASSERT_EQ(src.open(in), 0);
    ASSERT_EQ(dst.create(out, ZGCOMPRAW, 0), 0);
    EXPECT_EQ(IPLImageCopy(src, dst, settings_), -16);
    EXPECT_EQ(CloseImage(dst), 0);
  }
  EXPECT_TRUE(read_tiff(out) == page) << "the colour page was written first";
}

// The bitonal test page with a white line and a black one.
Picture facsimile_page(unsigned w, unsigned h) {
  Picture p = bitonal(w, h);
  std::fill_n(p.data.begin() + 10 * p.row_bytes(), p.row_bytes(), 0);
  std::fill_n(p.data.begin() + 20 * p.row_bytes(), p.row_bytes(), 0xFF);
  p.data[21 * p.row_bytes() - 1] &= static_cast<uint8_t>(0xFF00 >> (w % 8 == 0 ? 8 : w % 8));
  return p;
}

// The other colour at every pixel; the bits past the width stay clear.
Picture inverted(Picture p) {
  const unsigned spare = (8 - p.width % 8) % 8;
  for (unsigned y = 0; y < p.height; ++y) {
    uint8_t* row = p.data.data() + y * p.row_bytes();
    for (size_t i = 0; i < p.row_bytes(); ++i) row[i] ^= 0xFF;
    row[p.row_bytes() - 1] &= static_cast<uint8_t>(0xFF << spare);
  }
  return p;
}

// Facsimile pages, from a file or held coded in memory, copied into a
// run-transition image: the image holds the page, its colours swapped when
// exactly one of the two sides is negated.
TEST_F(IplCopyMemory, FacsimilePagesIntoRunTransitionImage) {
  struct Case {
    const char* name;
    DWORD coding;
    bool from_file;
    DWORD src_flags, dst_flags;
  };
  constexpr DWORD kNegate = ZGFMT_NEGATE_LINES;
  const Case cases[] = {
      {"g4_file", ZGCOMPG4, true, 0, 0},         {"g4_file_negated_image", ZGCOMPG4, true, 0, kNegate},
      {"g4_negated_source", ZGCOMPG4, false, kNegate, 0}, {"g3_1d", ZGCOMPG31D, false, 0, 0},
      {"g3_2d_both_negated", ZGCOMPG32D, false, kNegate, kNegate}, {"mh", ZGCOMPTIFF2, false, 0, kNegate},
  };
  const Picture page = facsimile_page(301, 57);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Desc file;
    ImageDesc coded = 0;
    if (c.from_file) {
      const std::string in = temp(std::string(c.name) + ".tif");
      write_tiff(in, page, Coding::g4);
      ASSERT_EQ(file.open(in), 0);
    } else {
      coded = page_in_memory(c.name, page, Coding::none, c.coding);
      ASSERT_EQ(attr(coded, IMGATTR_COMPFORMAT), c.coding);
      ZERR s = 0;
      SetImageAttr(coded, IMGATTR_FORMATFLAGS, static_cast<LPARAM>(attr(coded, IMGATTR_FORMATFLAGS) | c.src_flags), &s);
      ASSERT_EQ(s, 0);
    }
    ImageDesc mem = memory(ZGCOMPRAW);
    ZERR s = 0;
    SetImageAttr(mem, IMGATTR_FORMATFLAGS, static_cast<LPARAM>(c.dst_flags), &s);
    EXPECT_EQ(IPLImageCopy(c.from_file ? file.get() : coded, mem, settings_), 0);
    EXPECT_EQ(get(IPLS_uLinesDecomped), page.height);
    EXPECT_EQ(attr(mem, IMGATTR_COMPFORMAT), static_cast<DWORD>(ZGCOMPREE));
    const bool swapped = ((c.src_flags ^ c.dst_flags) & kNegate) != 0;
    EXPECT_TRUE(memory_picture(mem) == (swapped ? inverted(page) : page));
    DeleteImageDesc(mem);
    if (coded != 0) DeleteImageDesc(coded);
  }
}

// A G4 page whose data ends early or goes bad part-way, copied into a
// run-transition image, ends as a copy into bitmap lines does: the same
// status, line count, data offset and pixels (white after the damage).
TEST_F(IplCopyMemory, BrokenFacsimileIntoRunTransitionImage) {
  const Picture half = facsimile_page(800, 500), full_page = facsimile_page(800, 1000);
  imgtest::Page p(800, 500);
  p.bits = half.data;
  const std::vector<uint8_t> cut = imgtest::ccitt_encode(p, ZGCOMPG4, 0, 4096);
  imgtest::Page whole(800, 1000);
  whole.bits = full_page.data;
  std::vector<uint8_t> zeroed = imgtest::ccitt_encode(whole, ZGCOMPG4, 0, 4096);
  std::fill_n(zeroed.begin() + static_cast<std::ptrdiff_t>(zeroed.size() / 3), 16, 0);
  std::vector<uint8_t> garbled = imgtest::ccitt_encode(whole, ZGCOMPG4, 0, 4096);
  uint32_t x = 12345;
  for (size_t i = garbled.size() / 2; i < garbled.size() / 2 + 64; ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    garbled[i] = static_cast<uint8_t>(x);
  }
  struct Case {
    const char* name;
    const std::vector<uint8_t>& coded;
  };
  set(IPLS_dwCopyOptions, 4);
  for (const Case& c : {Case{"cut", cut}, Case{"zeroed", zeroed}, Case{"garbled", garbled}}) {
    SCOPED_TRACE(c.name);
    const std::string in = temp(std::string(c.name) + "_broken.tif"), out = temp(std::string(c.name) + "_lines.tif");
    write_tiff(in, full_page, Coding::g4, &c.coded);
    ZERR as_lines = 0;
    DWORD lines = 0, offset = 0;
    {
      Desc src, dst;
      ASSERT_EQ(src.open(in), 0);
      ASSERT_EQ(dst.create(out, ZGCOMPRAW, ZGFMT_REVERSE_LINES), 0);
      as_lines = IPLImageCopy(src, dst, settings_);
      lines = get(IPLS_uLinesDecomped);
      offset = get(IPLS_dwCompDataOffset);
      EXPECT_EQ(CloseImage(dst), 0);
    }
    ImageDesc mem = memory(ZGCOMPRAW);
    {
      Desc src;
      ASSERT_EQ(src.open(in), 0);
      EXPECT_EQ(IPLImageCopy(src, mem, settings_), as_lines);
    }
    EXPECT_EQ(get(IPLS_uLinesDecomped), lines);
    EXPECT_EQ(get(IPLS_dwCompDataOffset), offset);
    EXPECT_EQ(attr(mem, IMGATTR_COMPFORMAT), static_cast<DWORD>(ZGCOMPREE));
    EXPECT_TRUE(memory_picture(mem) == read_tiff(out));
    if (c.name == std::string("cut")) {
      EXPECT_EQ(as_lines, ZERR_BAD_DATA);
      EXPECT_EQ(lines, 500u);
    }
    DeleteImageDesc(mem);
  }
}

// A G4 page copied into a run-transition image holds, line for line, the
// records a decompressor gives for the same data, and the room kept after
// each record is clear (the lines are decoded where the image keeps them);
// past damage in the data the lines are white. The page's lines are long
// enough to fill many of the storage's chunks.
TEST_F(IplCopyMemory, FacsimileRecordsStoredAsDecoded) {
  const unsigned w = 1700, h = 400;
  const Picture page = facsimile_page(w, h);
  imgtest::Page p(w, h);
  p.bits = page.data;
  const std::vector<uint8_t> clean = imgtest::ccitt_encode(p, ZGCOMPG4, 0, 4096);
  std::vector<uint8_t> garbled = clean;
  for (size_t i = garbled.size() / 2; i < garbled.size() / 2 + 32; ++i) garbled[i] = static_cast<uint8_t>(i * 37);
  struct Case {
    const char* name;
    const std::vector<uint8_t>& coded;
    ZERR status;
  };
  set(IPLS_dwCopyOptions, 4);
  for (const Case& c : {Case{"clean", clean, ZERR_OK}, Case{"garbled", garbled, ZERR_BAD_DATA}}) {
    SCOPED_TRACE(c.name);
    const std::string in = temp(std::string(c.name) + "_records.tif");
    write_tiff(in, page, Coding::g4, &c.coded);
    ImageDesc mem = memory(ZGCOMPRAW);
    {
      Desc src;
      ASSERT_EQ(src.open(in), 0);
      EXPECT_EQ(IPLImageCopy(src, mem, settings_), c.status);
    }
    ASSERT_EQ(attr(mem, IMGATTR_COMPFORMAT), static_cast<DWORD>(ZGCOMPREE));
    const auto image = static_cast<HIPLIMAGE>(attr(mem, IMGATTR_MEMIMAGE));
    ASSERT_NE(image, HIPLIMAGE{0});

    codectest::Decomp decomp;
    decomp.source = codectest::PieceSource(c.coded);
    decomp.shape(w, h, ZGCOMPG4, ZGFMT_CODED_MSB_FIRST, ZGCOMPREE);
    std::vector<uint8_t> expected(2 * size_t{w} + 16);
    bool broken = false;
    const uint16_t kWhite[5] = {10, uint16_t(w), uint16_t(w), uint16_t(w), uint16_t(w)};
    for (unsigned y = 0; y < h; ++y) {
      DWORD length = 0, flags = 0;
      if (!broken && IPLDecompGetLine(decomp, expected.data(), &length, &flags) != ZERR_OK) broken = true;
      if (broken) std::memcpy(expected.data(), kWhite, sizeof kWhite);
      uint16_t bytes = 0;
      std::memcpy(&bytes, expected.data(), sizeof bytes);
      const uint8_t* stored = nullptr;
      ASSERT_EQ(IPLImageGet(image, IPLI_LineAddress, static_cast<LONG>(y), &stored, sizeof stored), 0);
      ASSERT_TRUE(std::equal(expected.begin(), expected.begin() + bytes, stored)) << "line " << y;
      ASSERT_TRUE(std::all_of(stored + bytes, stored + bytes + 10, [](uint8_t b) { return b == 0; })) << "line " << y;
    }
    EXPECT_EQ(broken, c.status != ZERR_OK);
    DeleteImageDesc(mem);
  }
}

TEST_F(IplCopyMemory, MoveHandsOverOrCopies) {
  const Picture page = bitonal(100, 12);
  const std::string in = temp("move.tif");
  write_tiff(in, page, Coding::none);
  set(IPLS_dwCopyOptions, 4);
  struct Case {
    DWORD dest_flags;
    bool handed_over;
  };
  for (const Case c : {Case{0, true}, Case{ZGFMT_NEGATE_LINES, false}}) {
    SCOPED_TRACE(c.dest_flags);
    ImageDesc from = memory(ZGCOMPRAW), to = memory(ZGCOMPREE);
    {
      Desc src;
      ASSERT_EQ(src.open(in), 0);
      ASSERT_EQ(IPLImageCopy(src, from, settings_), 0);
    }
    ZERR s = 0;
    SetImageAttr(to, IMGATTR_FORMATFLAGS, static_cast<LPARAM>(c.dest_flags), &s);
    const DWORD image = attr(from, IMGATTR_MEMIMAGE);
    ASSERT_EQ(IPLImageMove(from, to, settings_), 0);
    EXPECT_EQ(attr(to, IMGATTR_MEMIMAGE) == image, c.handed_over);
    Picture got = memory_picture(to);
    if (c.dest_flags & ZGFMT_NEGATE_LINES) {
      for (unsigned y = 0; y < got.height; ++y)
        for (size_t i = 0; i < got.row_bytes(); ++i) got.data[y * got.row_bytes() + i] ^= 0xFF;
      for (unsigned y = 0; y < got.height; ++y) got.data[y * got.row_bytes() + got.row_bytes() - 1] &= 0xF0;
    }
    EXPECT_TRUE(got == page);
    DeleteImageDesc(from);
    DeleteImageDesc(to);
  }
}

}  // namespace
