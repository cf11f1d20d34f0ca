// Damaged and hostile coded data: every decoder ends each line with a
// status it may give (0, -22 or -19), keeps every line inside its buffer and
// well formed, and never hangs (see ccitt_hostile.h for the rules checked).

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ccitt_codings.h"
#include "ccitt_hostile.h"
#include "ccitt_stream.h"
#include "codecs/ccitt_encode.h"
#include "ipl/formats.h"
#include "synthetic_pages.h"

namespace {

using namespace imgtest;

// The input layout of decode_hostile.
std::vector<uint8_t> hostile_input(unsigned width, unsigned height, uint8_t piece, const std::vector<uint8_t>& coded) {
  // The first four bytes are a header: width - 1 with the high byte first, height - 1 in one byte,
  // then the piece size. Storing one less lets widths reach 65536 and heights 256, and leaves no
  // way to ask for 0. A page of 61 by 12 gives 0x00, 0x3C, 0x0B. The coded data starts at offset
  // 4, which the tests below count on.
  std::vector<uint8_t> in = {static_cast<uint8_t>((width - 1) >> 8), static_cast<uint8_t>(width - 1),
                             static_cast<uint8_t>(height - 1), piece};
  in.insert(in.end(), coded.begin(), coded.end());
  return in;
}

Page small_page() {
  Page p(61, 12);
  std::mt19937 rng(5);
  for (unsigned y = 0; y < p.height; ++y) {
    unsigned x = rng() % 9;
    while (x < p.width) {
      // Runs are 1 to 12 pixels long and the gaps after them 1 to 15, so two runs never merge. The
      // last run is clipped at the page's edge.
      const unsigned run = 1 + rng() % 12;
      for (unsigned i = x; i < std::min(x + run, p.width); ++i) p.set(i, y);
      x += run + 1 + rng() % 15;
    }
  }
  return p;
}

// Rows decoded without error before the first failure match the page.
void expect_good_prefix(const Decoded& d, const Page& page) {
  // Comparison stops at the first failure, even if later rows report ZERR_OK: a 2D line is coded
  // against the line before it, and G3 1D can skip a broken line, which moves the later ones up a
  // row.
  for (unsigned y = 0; y < d.status.size() && d.status[y] == ZERR_OK; ++y)
    EXPECT_EQ(std::memcmp(d.page.row(y), page.row(y), page.stride), 0) << "row " << y;
}

void expect_known_statuses(const Decoded& d) {
  for (ZERR s : d.status) EXPECT_TRUE(s == ZERR_OK || s == ZERR_BAD_DATA || s == ZERR_END_OF_IMAGE) << s;
}

TEST(CcittHostile, TruncatedStreams) {
  const Page page = small_page();
  for (const CcittCoding& f : kCcittCodings) {
    SCOPED_TRACE(f.name);
    const std::vector<uint8_t> coded = ccitt_encode(page, f.format, f.k_factor);
    // Starts with no data at all and stops one byte short of the whole stream.
    for (size_t cut = 0; cut < coded.size(); ++cut) {
      SCOPED_TRACE(cut);
      const std::vector<uint8_t> part(coded.begin(), coded.begin() + static_cast<long>(cut));
      const Decoded d = ccitt_decode(part, f.format, page.width, page.height);
      expect_known_statuses(d);
      expect_good_prefix(d, page);
      // The same bytes go in again in pieces of 3, so that lines also run out between pieces. The
      // + 4 counts the header.
      decode_hostile(f.format, hostile_input(page.width, page.height, 3, part).data(), part.size() + 4);
    }
  }
}

TEST(CcittHostile, EverySingleBitFlip) {
  const Page page = small_page();
  for (const CcittCoding& f : kCcittCodings) {
    SCOPED_TRACE(f.name);
    const std::vector<uint8_t> coded = ccitt_encode(page, f.format, f.k_factor);
    for (size_t bit = 0; bit < coded.size() * 8; ++bit) {
      // A fresh copy for each bit keeps the damage to one flip. Two rows more than were coded make
      // the decoder go on past the last line.
      std::vector<uint8_t> in = hostile_input(page.width, page.height + 2, 0, coded);
      // Bit 0 is the top bit of the first coded byte: bit 10 flips 0x20 in in[5].
      in[4 + bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
      decode_hostile(f.format, in.data(), in.size());
      in[3] = 5;  // the same bytes in pieces of 5
      decode_hostile(f.format, in.data(), in.size());
    }
  }
}

// Random inputs with a fixed seed: plain random bytes, bytes drawn from the
// values that coded data is made of, and valid streams mutated.
TEST(CcittHostile, RandomAndMutatedInputs) {
  const Page page = small_page();
  for (const CcittCoding& f : kCcittCodings) {
    SCOPED_TRACE(f.name);
    std::mt19937 rng(20240611u + f.format);
    const std::vector<uint8_t> valid = ccitt_encode(page, f.format, f.k_factor);
    const uint8_t palette[] = {0x00, 0x00, 0x01, 0x10, 0x80, 0xFF, 0x35, 0x0D, 0x02, 0x04};
    size_t lines = 0;
    for (int i = 0; i < 20000; ++i) {
      std::vector<uint8_t> coded;
      switch (i % 3) {
        case 0:
          coded.resize(rng() % 200);
          for (uint8_t& b : coded) b = static_cast<uint8_t>(rng());
          break;
        case 1:
          coded.resize(rng() % 200);
          // Three bytes in four come from the palette, where 0x00 stands twice and so is drawn
          // twice as often as the others.
          for (uint8_t& b : coded) b = rng() % 4 ? palette[rng() % std::size(palette)] : static_cast<uint8_t>(rng());
          break;
        default:
          coded = valid;
          for (unsigned m = 1 + rng() % 4; m > 0; --m) {
            // The stream never becomes empty, or this remainder would divide by zero: the erase
            // below spares the last byte, and cutting short keeps at least the byte at `at`.
            const size_t at = rng() % coded.size();
            switch (rng() % 4) {
              case 0: coded[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
              case 1: coded.insert(coded.begin() + static_cast<long>(at), static_cast<uint8_t>(rng())); break;
              case 2: if (coded.size() > 1) coded.erase(coded.begin() + static_cast<long>(at)); break;
              default: coded.resize(at + 1); break;
            }
          }
      }
      // Mutated streams keep the width they were coded for, so that much of them still decodes;
      // the random ones get 1 to 300.
      const unsigned width = i % 3 == 2 ? page.width : 1 + rng() % 300;
      const std::vector<uint8_t> in = hostile_input(width, 1 + rng() % 64, static_cast<uint8_t>(rng() % 4 ? 0 : rng()), coded);
      lines += decode_hostile(f.format, in.data(), in.size());
    }
    // The mutated streams still decode many lines: the runs reached the decoder.
    EXPECT_GT(lines, 20000u);
  }
}

// Bit offsets at which each line's code starts, from coding it line by line.
std::vector<size_t> line_starts(const Page& page, const CcittCoding& f, std::vector<uint8_t>* coded) {
  using namespace imglib::ccitt;
  std::vector<uint8_t> buffer(1 << 16);
  BitWriter w(buffer);
  LineEncoder enc(f.format, page.width, f.k_factor);
  enc.start();
  std::vector<uint16_t> ref = white_line(page.width), cur(line_entries(page.width));
  // Both lines need the same size because they swap roles below and raw_to_changes writes into
  // either one. The added entries are copies of the width, which end a line.
  ref.resize(cur.size(), static_cast<uint16_t>(page.width));
  std::vector<size_t> starts;
  for (unsigned y = 0; y < page.height; ++y) {
    // Whole bytes written plus the bits still waiting in the writer: 2 bytes and 5 bits give 21.
    // It is taken before the line is coded, so in the G3 formats it points at the end-of-line code
    // in front of the line.
    starts.push_back(w.size() * 8 + static_cast<size_t>(w.pending_bits()));
    raw_to_changes(page.row(y), page.width, cur.data());
    enc.encode(ref, cur, w);
    // The line just coded becomes the reference for the next; the older one is overwritten.
    std::swap(ref, cur);
  }
  enc.finish(w);
  coded->assign(w.bytes().begin(), w.bytes().end());
  return starts;
}

std::vector<uint8_t> insert_bits(const std::vector<uint8_t>& bytes, size_t at, const std::string& bits) {
  std::string all = unpack_bits(bytes, bytes.size() * 8);
  // Everything after the insertion moves along, so a 12-bit code also shifts the later lines by
  // half a byte.
  all.insert(at, bits);
  return pack_bits(all);
}

TEST(CcittHostile, EndOfLineCodesInTheWrongPlace) {
  const Page page = small_page();
  const std::string eol = "000000000001";
  struct Case {
    const char* name;
    CcittCoding format;
    size_t offset;  // bits into line 3
    std::string bits;
    ZERR line3;
  };
  // Offset 16 in G3 1D passes the line's own 12-bit end-of-line code and lands 4 bits into its
  // runs. Offset 0 in G3 2D puts the added code and tag right before the line's own, which makes
  // two in a row.
  const Case cases[] = {
      {"G4, where a line begins: the end of the data", kCcittCodings[3], 0, eol, ZERR_END_OF_IMAGE},
      {"G4, inside a line", kCcittCodings[3], 3, eol, ZERR_BAD_DATA},
      {"G3 2D, twice before a line: the end of the page", kCcittCodings[1], 0, eol + "1", ZERR_END_OF_IMAGE},
      {"G3 1D, inside a line", kCcittCodings[0], 16, eol, ZERR_OK},
      {"TIFF2, inside a line", kCcittCodings[2], 4, eol, ZERR_BAD_DATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> coded;
    const std::vector<size_t> starts = line_starts(page, c.format, &coded);
    const std::vector<uint8_t> damaged = insert_bits(coded, starts[3] + c.offset, c.bits);
    const Decoded d = ccitt_decode(damaged, c.format.format, page.width, page.height);
    expect_known_statuses(d);
    for (unsigned y = 0; y < 3; ++y) {
      EXPECT_EQ(d.status[y], ZERR_OK);
      EXPECT_EQ(std::memcmp(d.page.row(y), page.row(y), page.stride), 0) << "row " << y;
    }
    EXPECT_EQ(d.status[3], c.line3);
    if (c.format.format == ZGCOMPG31D) {
      // The broken line is skipped: decoding picks up at the next line.
      EXPECT_EQ(std::memcmp(d.page.row(3), page.row(4), page.stride), 0);
      EXPECT_EQ(std::memcmp(d.page.row(page.height - 2), page.row(page.height - 1), page.stride), 0);
    }
  }
}

}  // namespace
