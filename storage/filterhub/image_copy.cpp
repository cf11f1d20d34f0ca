// Copying the stored bytes of one image into another of the same layout,
// without decoding.

#include <cstring>
#include <iterator>

#include "byte_order.h"
#include "descriptor.h"
#include "filterhub.h"
#include "image_header.h"

namespace filterhub {

// Changes the bytes in place. When neither change is asked for, they stay as they are.
void convert_bytes(uint8_t* bytes, size_t count, bool invert, bool reverse) {
  if (reverse) {
    // XOR with 0x00 leaves the looked-up byte alone and with 0xFF inverts it, so one loop serves
    // both cases.
    const uint8_t flip = invert ? 0xFF : 0x00;
    for (size_t i = 0; i < count; ++i) bytes[i] = kReversedBits[bytes[i]] ^ flip;
    return;
  }
  if (!invert) return;
  size_t i = 0;
  // Inverts eight bytes at a time: 4521 bytes take 565 rounds, and the loop below does the one
  // left over. The memcpy calls avoid any need for the buffer to be aligned.
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    word = ~word;
    std::memcpy(bytes + i, &word, 8);
  }
  for (; i < count; ++i) bytes[i] = static_cast<uint8_t>(~bytes[i]);
}

}  // namespace filterhub

using namespace filterhub;

namespace {

constexpr DWORD kChunk = 10240;
constexpr DWORD kRawCode = 0x10;  // ZGCOMPRAW

// Attributes both images must share.
constexpr DWORD kSameLayout[] = {IMGATTR_WIDTH, IMGATTR_HEIGHT, 12, IMGATTR_SAMPLESPERPIXEL, IMGATTR_BITSPERSAMPLE};

// Reads an attribute of both images.
struct Pair {
  DWORD source = 0;
  DWORD destination = 0;
  ZERR status = 0;
};
// A failure on the source returns at once, so the destination value is meaningful only when the
// status is 0.
Pair read_both(ImageDesc source, ImageDesc destination, DWORD id) {
  Pair pair;
  pair.source = GetImageAttr(source, id, &pair.status);
  if (pair.status != 0) return pair;
  pair.destination = GetImageAttr(destination, id, &pair.status);
  return pair;
}

bool is_end(ZERR status) { return status == ZERR_END_OF_IMAGE || status == ZERR_END_OF_STRIP; }

// The status counts only when the answer is false: it is set to ZERR_NOT_OPEN before the state is
// tested, so an open image leaves that value there too.
bool is_open(ImageDesc image, ZERR* status) {
  const DWORD state = GetImageAttr(image, IMGATTR_STATE, status);
  if (*status == ZERR_BAD_HANDLE || *status == kBadDescriptor) return false;
  *status = ZERR_NOT_OPEN;
  return (state & kStateOpen) != 0;
}

// Checks that the two images can take each other's bytes and says how the
// bytes change on the way.
ZERR check_layout(ImageDesc source, ImageDesc destination, DWORD* code, bool* invert, bool* reverse) {
  ZERR status = 0;
  if (!is_open(source, &status) || !is_open(destination, &status)) return status;
  const Pair compression = read_both(source, destination, IMGATTR_COMPFORMAT);
  if (compression.status != 0) return compression.status;
  // The bytes are not decoded on the way, so both images must use the same compression code.
  if (compression.source != compression.destination) return ZERR_BAD_PARAM;
  *code = compression.source;
  const Pair flags = read_both(source, destination, IMGATTR_FORMATFLAGS);
  if (flags.status != 0) return flags.status;
  // Coded data cannot change the polarity or bit order of its lines.
  if (*code != kRawCode && (flags.source & 0x3) != (flags.destination & 0x3)) return ZERR_BAD_PARAM;
  // Bits 0 and 2 together decide inversion, bits 1 and 3 reversal; two differences cancel out.
  // Flags 0x1 against 0x0 invert, while 0x1 against 0x4 give x = 0x5 and no inversion. For coded
  // data bits 0 and 1 are equal by now, so only bits 2 and 3 count.
  const DWORD x = flags.source ^ flags.destination;
  *invert = ((x >> 0) & 1) != ((x >> 2) & 1);
  *reverse = ((x >> 1) & 1) != ((x >> 3) & 1);
  for (DWORD id : kSameLayout) {
    const Pair pair = read_both(source, destination, id);
    if (pair.status != 0) return pair.status;
    if (pair.source != pair.destination) return ZERR_BAD_PARAM;
  }
  for (DWORD id : {DWORD{IMGATTR_PITCH}, DWORD{IMGATTR_STRIPLINES}}) {
    const Pair pair = read_both(source, destination, id);
    if (pair.status != 0) return pair.status;
    // A destination that reads 0 here makes no demand and accepts the source's value; it is not
    // filled in.
    if (pair.destination != 0 && pair.source != pair.destination) return ZERR_BAD_PARAM;
  }
  return 0;
}

// Both images to their start, raw images by line.
ZERR rewind(ImageDesc source, ImageDesc destination, DWORD code) {
  ZERR status = 0;
  const DWORD pitch = GetImageAttr(source, IMGATTR_PITCH, &status);
  if (status != 0) return status;
  // Raw images seek by line, so a raw source with pitch 0 stops the copy with kBadPitch.
  const BOOL by_pitch = code == kRawCode;
  LONG first = 0, second = 0;
  // The seek writes the position it reached into first and second, and the destination is then
  // sent to that position. End statuses are accepted, as an image may have no data yet.
  status = ImageDataSeek(source, &first, &second, by_pitch, pitch);
  if (status != 0 && !is_end(status)) return status;
  status = ImageDataSeek(destination, &first, &second, by_pitch, pitch);
  if (status != 0 && !is_end(status)) return status;
  return 0;
}

// The value that travels with the image (230) goes to the destination.
void hand_over(ImageDesc source, ImageDesc destination) {
  ZERR status = 0;
  const DWORD value = GetImageAttr(source, IMGATTR_HANDOVER, &status);
  // A source that cannot give the value leaves both images as they were, and the copy goes on.
  if (status != 0) return;
  SetImageAttr(destination, IMGATTR_HANDOVER, static_cast<LPARAM>(value), &status);
  SetImageAttr(source, IMGATTR_HANDOVER, 0, &status);
}

}  // namespace

ZEXPORT ZERR WINAPI ImageDataCopy(ImageDesc source, ImageDesc destination, DWORD, DWORD* total) {
  // Cleared first, so a failure before the loop reports 0 bytes.
  if (total != nullptr) *total = 0;
  DWORD code = 0;
  bool invert = false, reverse = false;
  if (ZERR status = check_layout(source, destination, &code, &invert, &reverse); status != 0) return status;
  hand_over(source, destination);
  if (ZERR status = rewind(source, destination, code); status != 0) return status;

  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, kChunk);
  if (block == 0) return ZERR_NO_MEMORY;
  auto* buffer = static_cast<uint8_t*>(GlobalLock(block));
  if (buffer == nullptr) {
    GlobalFree(block);
    return kMemoryManagement;
  }
  DWORD sum = 0;
  ZERR status = 0;
  bool last_was_empty = false;
  for (;;) {
    DWORD got = 0;
    // An end status can come together with bytes, so it is only noted here; the bytes are still
    // converted and stored below, with the end marker passed along.
    const ZERR read = ImageDataRetrieve(source, buffer, kChunk, &got);
    DWORD end = 0;
    if (read == ZERR_END_OF_IMAGE) {
      end = STG_END_OF_IMAGE;
    } else if (read == ZERR_END_OF_STRIP) {
      end = STG_END_OF_STRIP;
    } else if (read != 0) {
      status = read;
      break;
    }
    // No bytes and no end means no progress; without this exit the loop could run forever.
    if (got == 0 && end == 0) break;
    convert_bytes(buffer, got, invert, reverse);
    DWORD taken = 0;
    status = ImageDataStore(destination, buffer, got, &taken, end);
    // Counts what the destination took, including a part taken by a failing store. With full
    // reads, 25000 bytes arrive as 10240, 10240 and 4520.
    sum += taken;
    if (status != 0 || end == STG_END_OF_IMAGE) break;
    // A strip's end goes on to the next strip; a source that keeps giving
    // empty strip ends has nothing more.
    if (end == STG_END_OF_STRIP && got == 0 && last_was_empty) break;
    // One empty strip end is normal: a strip of 20480 bytes may fill two reads and report its end
    // on a third, empty one. Only a second empty end in a row stops the loop.
    last_was_empty = got == 0;
  }
  GlobalUnlock(block);
  GlobalFree(block);
  if (total != nullptr) *total = sum;
  return status;
}
