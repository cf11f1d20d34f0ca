/*
 * Takes whole bitonal pages through the line coder and back. The encoder turns each raw row into a
 * run-transition line and codes it against the line before; the decoders share one loop that does
 * the reverse and hands each line to a callback that makes the row. Both directions start from an
 * all-white reference line and swap two line buffers as they go down the page. The remaining
 * helpers work on coded bytes alone: bits as text, bit order and inversion.
 */
#include "ccitt_stream.h"

#include <algorithm>
#include <cstring>

#include "codecs/ccitt_decode.h"
#include "codecs/ccitt_encode.h"
#include "runs/ree.h"
#include "ipl/formats.h"

namespace imgtest {

using namespace imglib::ccitt;

std::vector<uint8_t> ccitt_encode(const Page& page, uint32_t format, unsigned k_factor, size_t buffer_size) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> buffer(buffer_size);
  // The sink gets only what the writer hands over while coding. Bytes still in the buffer after
  // finish() are appended to out by hand, or the end of the stream would be lost.
  BitWriter writer(buffer, [&out](std::span<const uint8_t> b) {
    out.insert(out.end(), b.begin(), b.end());
    return ZERR_OK;
  });
  LineEncoder encoder(format, page.width, k_factor);
  encoder.start();
  std::vector<uint16_t> ref(line_entries(page.width)), cur(line_entries(page.width));
  const std::vector<uint16_t> white = white_line(page.width);
  std::copy(white.begin(), white.end(), ref.begin());
  for (unsigned y = 0; y < page.height; ++y) {
    // cur still holds an older row's entries after the swap; the copies of the width written
    // behind the new changes mark where the line ends.
    raw_to_changes(page.row(y), page.width, cur.data());
    encoder.encode(ref, cur, writer);
    std::swap(ref, cur);
  }
  encoder.finish(writer);
  out.insert(out.end(), writer.bytes().begin(), writer.bytes().end());
  return out;
}

// A page of no lines counts as good, since all_of is true for an empty list.
bool Decoded::all_ok() const {
  return std::all_of(status.begin(), status.end(), [](ZERR s) { return s == ZERR_OK; });
}

namespace {

// Decodes page.height lines into page, the bytes arriving `piece` at a time
// (0: all at once), each decoded line turned into its row by `to_row`
// (changes, width, row); `on_line` sees each line's status and the refills.
template <class ToRow, class OnLine>
void decode_lines(const std::vector<uint8_t>& data, uint32_t format, Page& page, size_t piece, ToRow to_row,
                  OnLine on_line) {
  const unsigned width = page.width;
  const size_t chunk = piece == 0 ? data.size() : piece;
  std::vector<uint8_t> buffer;
  size_t fed = 0;    // bytes of data handed over
  size_t start = 0;  // first byte of buffer the reader has not taken
  BitReader reader;
  auto refill = [&] {
    if (piece == 0) {
      fed = data.size();
      reader.attach(data, true);
      return;
    }
    // Drops what the reader took and keeps the rest: with pieces of 4 bytes and 3 taken, 1 byte
    // stays and the next piece makes 5.
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(start));
    start = 0;
    const size_t n = std::min(chunk, data.size() - fed);
    buffer.insert(buffer.end(), data.begin() + static_cast<std::ptrdiff_t>(fed),
                  data.begin() + static_cast<std::ptrdiff_t>(fed + n));
    // fed is raised before attach, so the final flag goes out together with the last piece: 10
    // bytes in pieces of 4 arrive as 4, 4 and 2, the third marked final. Empty data is final at
    // once.
    fed += n;
    reader.attach(buffer, fed == data.size());
  };
  refill();

  std::vector<uint16_t> ref(line_capacity(width) + 2), cur(line_capacity(width) + 2);
  const std::vector<uint16_t> white = white_line(width);
  std::copy(white.begin(), white.end(), ref.begin());
  size_t ref_entries = white.size();
  for (unsigned y = 0; y < page.height; ++y) {
    ZERR s;
    unsigned length = 0;
    size_t refills = 0;
    for (;;) {
      s = decode_line(format, width, reader, std::span(ref).first(ref_entries), cur, &length);
      if (s != kNeedData) break;
      ++refills;
      // The count must be read before refill(), which erases that many bytes and attaches the
      // buffer anew. The same line is then asked for again.
      start = reader.taken();
      refill();
    }
    if (s == ZERR_OK)
      to_row(cur, width, page.row(y));
    else
      std::fill_n(page.row(y), page.stride, 0);
    on_line(s, refills);
    std::swap(ref, cur);
    // Turns the reported length into the count of 16-bit entries the next line is decoded against:
    // a length of 12 gives (12 - 2) / 2 = 5.
    ref_entries = (length - 2) / 2;
  }
}

}  // namespace

Decoded ccitt_decode(const std::vector<uint8_t>& data, uint32_t format, unsigned width, unsigned height,
                     size_t piece) {
  Decoded d;
  d.page = Page(width, height);
  const auto to_row = [](const std::vector<uint16_t>& changes, unsigned width, uint8_t* row) {
    changes_to_raw(changes.data(), width, row);
  };
  decode_lines(data, format, d.page, piece, to_row, [&d](ZERR s, size_t refills) {
    d.status.push_back(s);
    d.refills += refills;
  });
  return d;
}

bool ccitt_decode_page(const std::vector<uint8_t>& data, uint32_t format, Page& page) {
  bool ok = true;
  // The rows as the decompressor makes them: cleared, then the runs set.
  const auto to_row = [&page](const std::vector<uint16_t>& changes, unsigned width, uint8_t* row) {
    std::memset(row, 0, page.stride);
    // A line that decodes but does not expand shows as an all-black row; the returned flag follows
    // the decoder's statuses.
    if (imglib::runs::expand(changes, width, {row, page.stride}) != ZERR_OK) std::memset(row, 0xFF, page.stride);
  };
  decode_lines(data, format, page, 0, to_row, [&ok](ZERR s, size_t) { ok = ok && s == ZERR_OK; });
  return ok;
}

std::vector<uint8_t> pack_bits(std::string_view bits, bool pad) {
  std::vector<uint8_t> out;
  size_t n = 0;
  for (char c : bits) {
    if (c != '0' && c != '1') continue;
    // Each new byte starts as all padding and every character then sets or clears its own bit, so
    // places never reached keep the pad: "101" gives 0xA0, or 0xBF with pad set.
    if (n % 8 == 0) out.push_back(pad ? 0xFF : 0x00);
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (n % 8));
    out.back() = static_cast<uint8_t>(c == '1' ? out.back() | mask : out.back() & ~mask);
    ++n;
  }
  return out;
}

std::string unpack_bits(std::span<const uint8_t> bytes, size_t count) {
  std::string s;
  // Stops at count bits or at the end of the bytes, whichever comes first.
  for (size_t i = 0; i < count && i / 8 < bytes.size(); ++i) s += (bytes[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
  return s;
}

void reverse_bits(std::vector<uint8_t>& bytes) {
  for (uint8_t& b : bytes) {
    // Swaps nibbles, then bit pairs, then single bits: 0x01 becomes 0x10, 0x40 and at last 0x80.
    b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    b = static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
  }
}

void invert(std::vector<uint8_t>& bytes) {
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(~b);
}

}  // namespace imgtest

namespace imgtest {

// Works on its own copy. Reversal and inversion each undo themselves and may be swapped, so a
// second call with the same flags restores the bytes. With neither flag 0x01 becomes 0x80; with
// inversion as well, 0x7F.
std::vector<uint8_t> treat_coded(std::vector<uint8_t> bytes, uint32_t flags) {
  if (!(flags & ZGFMT_CODED_MSB_FIRST)) reverse_bits(bytes);
  if (flags & ZGFMT_INVERT_CODED) invert(bytes);
  return bytes;
}

}  // namespace imgtest
