/*
 * Moves a page's coded bytes from one descriptor to another without decoding them, and creates the
 * destination's image. The transfer first runs through conditions that each decline with ZERR_OK
 * and *moved still false, which leaves the page to the caller's decoding path. Past them it writes
 * the page attributes, rewinds both descriptors and streams blocks. A caller therefore has to look
 * at *moved as well as the status.
 */
#include "copy/direct_transfer.h"

#include <array>
#include <memory>
#include <span>

#include "copy/copy_rules.h"
#include "copy/descriptor_attrs.h"
#include "ipl/copy.h"
#include "ipl/formats.h"
#include "runs/byte_transform.h"
#include "stgfilter.h"

namespace imglib::copy {
namespace {

constexpr size_t kBlock = 256 * 1024;

}  // namespace

ZERR create_destination(ImageDesc destination) {
  ZERR s = CreateImage(destination);
  if (s == ZERR_EXISTS) {
    s = CreateImageReplacing(destination);
  } else if (s == ZERR_ALREADY_OPEN) {
    // The creation is tried again just once, and whatever that second try returns goes to the
    // caller.
    CloseImage(destination);
    s = CreateImage(destination);
  }
  return s;
}

ZERR direct_transfer(ImageDesc source, ImageDesc destination, DWORD options, bool* moved) {
  *moved = false;
  Attrs src(source), dst(destination);
  // This change stays even when the move is then declined, so the caller reads the destination's
  // flags again afterwards.
  if (options & IPL_COPY_SAME_FLAGS) dst.set(IMGATTR_FORMATFLAGS, src.get(IMGATTR_FORMATFLAGS));
  const DWORD height = src.get(IMGATTR_HEIGHT);
  const DWORD strip = src.get(IMGATTR_STRIPLINES);
  const DWORD width = src.get(IMGATTR_WIDTH);
  if (src.status() != ZERR_OK) return src.status();
  if (dst.status() != ZERR_OK) return dst.status();
  // A strip height of 0 counts as one strip: with 3300 lines, 0 and 3300 go on, while 64 is
  // declined.
  if (strip != 0 && strip != height) return ZERR_OK;
  if (!width_rule(width, options, dst.get(IMGATTR_FORMATFLAGS)).stays) return ZERR_OK;
  DWORD sq = 0, dq = 0;
  // Only the low 16 bits are compared. A source at 80 and a destination at 50 must be decoded and
  // coded again; a quality that can't be read on either side doesn't block the move.
  if (src.try_get(IMGATTR_QUALITY, sq) && dst.try_get(IMGATTR_QUALITY, dq) && (sq & 0xFFFF) > (dq & 0xFFFF)) {
    return ZERR_OK;
  }
  DWORD src_format = src.get(IMGATTR_COMPFORMAT);
  const DWORD dst_format = dst.get(IMGATTR_COMPFORMAT);
  if (src.get(IMGATTR_FILTERID) == kMemoryFilterId && !is_uncoded(dst_format)) {
    // An in-memory image is moved only when it can give coded data.
    if (!(src.get(IMGATTR_MEMOFFERS) & IMGMEM_OFFERS_CODED)) return src.status();
    src.set(IMGATTR_MEMKIND, 1);
    // Read again because the kind just set may change the format the source reports.
    src_format = src.get(IMGATTR_COMPFORMAT);
  }
  const DWORD sf = src.get(IMGATTR_FORMATFLAGS);
  const DWORD df = dst.get(IMGATTR_FORMATFLAGS);
  if (src.status() != ZERR_OK) return src.status();
  if (dst.status() != ZERR_OK) return dst.status();
  if (is_uncoded(src_format) || src_format != dst_format || ((sf ^ df) & 0x3) != 0) return ZERR_OK;

  if (dst.get(IMGATTR_FILTERID) == kMemoryFilterId) {
    if (ZERR s = create_destination(destination); s != ZERR_OK) return s;
  }
  for (DWORD id : {IMGATTR_WIDTH, IMGATTR_HEIGHT, IMGATTR_BITSPERSAMPLE, IMGATTR_SAMPLESPERPIXEL}) {
    if (ZERR s = copy_attr(source, destination, id); s != ZERR_OK) return s;
  }
  // A failed read gives 0 here and skips the palette; the status check after the block catches it.
  if (src.get(IMGATTR_BITSPERSAMPLE) > 1) {
    if (ZERR s = copy_attr(source, destination, IMGATTR_PALETTECOUNT); s != ZERR_OK) return s;
    std::array<uint8_t, IMG_PALETTE_BYTES> palette{};
    ZERR s = 0;
    GetImageAttrString(source, IMGATTR_PALETTE, palette.data(), IMG_PALETTE_BYTES, &s);
    if (s != ZERR_OK) return s;
    SetImageAttr(destination, IMGATTR_PALETTE, reinterpret_cast<LPARAM>(palette.data()), &s);
    if (s != ZERR_OK) return s;
  }
  if (src.status() != ZERR_OK) return src.status();
  LONG a = 0, b = 0;
  ImageDataSeek(source, &a, &b, FALSE, 0);
  a = b = 0;
  ImageDataSeek(destination, &a, &b, FALSE, 0);

  const bool reverse = ((sf ^ df) & ZGFMT_CODED_MSB_FIRST) != 0;
  const bool invert = ((sf ^ df) & ZGFMT_INVERT_CODED) != 0;
  // Coded data moves in large blocks: a strip takes few reads and writes.
  const auto block_memory = std::make_unique_for_overwrite<uint8_t[]>(kBlock);
  const std::span<uint8_t> block(block_memory.get(), kBlock);
  for (;;) {
    DWORD got = 0;
    const ZERR r = ImageDataRetrieve(source, block.data(), static_cast<DWORD>(block.size()), &got);
    const bool last = r == ZERR_END_OF_IMAGE || r == ZERR_END_OF_FILE;
    // The end of a strip doesn't end the loop, and bytes that arrive together with an end status
    // are still stored below, flagged as the last block.
    if (r != ZERR_OK && r != ZERR_END_OF_STRIP && !last) return r;
    got = std::min<DWORD>(got, static_cast<DWORD>(block.size()));
    std::span<uint8_t> data(block.data(), got);
    if (reverse) runs::reverse_bits(data);
    if (invert) runs::invert_bytes(data);
    DWORD written = 0;
    const ZERR w = ImageDataStore(destination, block.data(), got, &written, last ? 1 : 0);
    if (w != ZERR_OK) return w;
    // A short write is not resumed, so it counts as a failure.
    if (written < got) return ZERR_WRITE;
    if (last) break;
    if (got == 0 && r == ZERR_OK) return ZERR_BAD_DATA;  // a source that gives nothing and never ends
  }
  *moved = true;
  return ZERR_OK;
}

}  // namespace imglib::copy
