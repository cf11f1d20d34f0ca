#pragma once
// libtiff as a peer codec for the facsimile coders: whole pages in one strip
// of a TIFF held in memory.

#include <cstdint>
#include <string>
#include <vector>

#include "raw_lines.h"

namespace imgtest {

// How a strip is coded: the TIFF Compression tag (2 modified Huffman,
// 3 T.4, 4 T.6), T4Options (bit 0 two-dimensional, bit 2 fill bits before
// end-of-line codes) and FillOrder (1 first bit in the top bit, 2 in the
// bottom bit).
struct FaxTags {
  int compression = 4;
  uint32_t t4options = 0;
  int fill_order = 1;
};

// A TIFF file (bytes) with `page` coded by libtiff as one strip.
std::vector<uint8_t> tiff_encode(const Page& page, const FaxTags& tags);
// The same from rows that libtiff may change while coding them.
std::vector<uint8_t> tiff_encode_rows(unsigned width, unsigned height, std::vector<uint8_t>& rows,
                                      const FaxTags& tags);

// A TIFF file whose one strip holds `strip`, coded data of a page of the
// given size, written as it stands.
std::vector<uint8_t> tiff_with_raw_strip(unsigned width, unsigned height, const FaxTags& tags,
                                         const std::vector<uint8_t>& strip);

// The page of a TIFF file decoded by libtiff; false (and a message) when
// libtiff reports an error.
bool tiff_decode(const std::vector<uint8_t>& file, Page* page, std::string* error = nullptr);

// Decodes the first strip of a TIFF file into `rows` (its size in bytes);
// false on any error.
bool tiff_decode_strip(const std::vector<uint8_t>& file, std::vector<uint8_t>& rows);

// The coded bytes of the first strip of a TIFF file, as stored.
std::vector<uint8_t> tiff_raw_strip(const std::vector<uint8_t>& file);

std::vector<uint8_t> read_binary_file(const std::string& path);

}  // namespace imgtest
