/*
 * Converts between library images and packed DIBs, which hold header, colour table and rows in one
 * global memory block, and publishes an image under a name through DibMap. Both conversions bring
 * the rows into the order the other side expects and swap red and blue at 24 bits. publish()
 * builds a temporary block, passes it to DibMap, frees it and keeps the mapping handle, which
 * withdraw() closes.
 */
#include "dib_publication.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "dibmap.h"
#include "ipl/formats.h"
#include "windows.h"

namespace zflt::mem {
namespace {

constexpr size_t kNameBytes = 260;

using DibToFile = decltype(&ZDibMapDIBToFile);

// DibMap, loaded by name with the first page published and kept: a job that
// publishes nothing never loads it. Null when the library or its entry is
// missing.
DibToFile dib_to_file() {
  // The lookup runs once, on the first call, and its failure is kept too: a library that turns up
  // later is not tried again.
  static const DibToFile entry = []() -> DibToFile {
    const HMODULE library = LoadLibraryA("DibMap.dll");
    if (library == 0) return nullptr;
    return reinterpret_cast<DibToFile>(reinterpret_cast<void*>(GetProcAddress(library, "ZDibMapDIBToFile")));
  }();
  return entry;
}

DWORD value_of(HIPLIMAGE image, DWORD id, ZERR* status) {
  DWORD value = 0;
  // Once *status is set, later calls skip the library and return 0, so a caller can read several
  // values in a row and check the status once at the end.
  if (*status == 0) *status = IPLImageGet(image, id, 0, &value, sizeof value);
  return value;
}

// The palette of a DIB of `bits` per pixel: white and black for pages
// (a set bit is black), a grey ramp for 8 bits, none for colour.
std::vector<RGBQUAD> palette_of(DWORD bits) {
  std::vector<RGBQUAD> palette;
  if (bits == 1) {
    palette = {RGBQUAD{255, 255, 255, 0}, RGBQUAD{0, 0, 0, 0}};
  } else if (bits == 8) {
    for (int i = 0; i < 256; ++i) palette.push_back(RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0});
  }
  return palette;
}

}  // namespace

// On success the caller owns the block in *out and frees it with GlobalFree; on failure *out stays
// 0.
ZERR make_packed_dib(HIPLIMAGE image, HGLOBAL* out) {
  *out = 0;
  ZERR status = 0;
  const DWORD width = value_of(image, IPLI_nWidth, &status);
  const DWORD height = value_of(image, IPLI_nHeight, &status);
  const DWORD pitch = value_of(image, IPLI_nPitch, &status);
  // Bits of a whole pixel: 8 bits by 3 samples gives 24.
  const DWORD bits = value_of(image, IPLI_uBitsPerSample, &status) * value_of(image, IPLI_uSamplesPerPixel, &status);
  if (status != 0) return status;
  if (width == 0 || height == 0 || (bits != 1 && bits != 8 && bits != 24)) return ZERR_BAD_PARAM;
  const std::vector<RGBQUAD> palette = palette_of(bits);
  const size_t head = sizeof(BITMAPINFOHEADER) + palette.size() * sizeof(RGBQUAD);
  const size_t bytes = head + size_t{pitch} * height;
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (block == 0) return ZERR_NO_MEMORY;
  auto* dib = static_cast<BYTE*>(GlobalLock(block));
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = static_cast<LONG>(width);
  info.biHeight = static_cast<LONG>(height);  // bottom row first
  info.biPlanes = 1;
  info.biBitCount = static_cast<WORD>(bits);
  info.biClrUsed = static_cast<DWORD>(palette.size());
  info.biSizeImage = static_cast<DWORD>(bytes - head);
  std::memcpy(dib, &info, sizeof info);
  if (!palette.empty()) std::memcpy(dib + sizeof info, palette.data(), palette.size() * sizeof(RGBQUAD));
  for (DWORD y = 0; y < height && status == 0; ++y) {
    void* line = nullptr;
    status = IPLImageGet(image, IPLI_LineAddress, static_cast<LONG>(y), &line, sizeof line);
    // The image's first line goes last in the block: with a height of 100, y = 0 lands in slot 99.
    BYTE* row = dib + head + size_t{pitch} * (height - 1 - y);
    if (status == 0) std::memcpy(row, line, pitch);
    if (status == 0 && bits == 24) {
      // The bound is the pixel bytes, not the pitch, so padding is left alone. A width of 2 swaps
      // at x = 0 and x = 3.
      for (size_t x = 0; x + 2 < size_t{width} * 3; x += 3) std::swap(row[x], row[x + 2]);  // RGB to BGR
    }
  }
  GlobalUnlock(block);
  if (status != 0) {
    // The block has not been handed out yet, so a failed line read has to free it here.
    GlobalFree(block);
    return status;
  }
  *out = block;
  return 0;
}

// The DIB stays the caller's and is unlocked on the way out. On success *out is an open image for
// the caller to close; on failure it stays 0.
ZERR image_from_dib(HGLOBAL dib, HIPLIMAGE* out) {
  *out = 0;
  const SIZE_T size = GlobalSize(dib);
  if (size < sizeof(BITMAPINFOHEADER)) return ZERR_BAD_PARAM;
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(dib));
  if (bytes == nullptr) return ZERR_BAD_PARAM;
  BITMAPINFOHEADER info{};
  std::memcpy(&info, bytes, sizeof info);
  const DWORD bits = info.biBitCount;
  const bool known = info.biSize >= sizeof info && info.biPlanes == 1 && info.biCompression == BI_RGB &&
                     (bits == 1 || bits == 8 || bits == 24) && info.biWidth > 0 && info.biHeight != 0 &&
                     info.biWidth <= 0x7FFF && info.biHeight >= -0x7FFF && info.biHeight <= 0x7FFF;
  // A biClrUsed of 0 stands for the full table of the depth: 2 colours at 1 bit, 256 at 8 bits.
  const DWORD colours = bits == 24 ? 0 : (info.biClrUsed != 0 ? info.biClrUsed : (1u << bits));
  const auto width = static_cast<DWORD>(info.biWidth);
  const auto height = static_cast<DWORD>(info.biHeight < 0 ? -info.biHeight : info.biHeight);
  // Rows are padded to 32-bit words: 10 pixels of 24 bits are 30 bytes, stored in 32.
  const size_t stride = (size_t{width} * bits + 31) / 32 * 4;
  // Uses the header's own biSize, since longer headers are accepted and the colour table starts
  // after them.
  const size_t head = info.biSize + size_t{colours} * sizeof(RGBQUAD);
  // Nothing past the basic header is read until this holds: the colour table and the rows must fit
  // in the block's real size.
  if (!known || colours > 256 || head + stride * height > size) {
    GlobalUnlock(dib);
    return ZERR_BAD_PARAM;
  }
  // A 1-bit page is black where the image's bit is set.
  bool turn = false;
  if (bits == 1) {
    RGBQUAD first{}, second{};
    std::memcpy(&first, bytes + info.biSize, sizeof first);
    // With a single colour the second stays black, so the test below cannot come out true and the
    // bits are kept.
    if (colours > 1) std::memcpy(&second, bytes + info.biSize + sizeof first, sizeof second);
    // A table of black then white compares 0 with 765 and inverts the bits; white then black
    // leaves them as they are.
    turn = first.rgbRed + first.rgbGreen + first.rgbBlue < second.rgbRed + second.rgbGreen + second.rgbBlue;
  }
  HIPLIMAGE image = 0;
  ZERR status = IPLImageOpen(&image);
  const std::pair<DWORD, DWORD> properties[] = {
      {IPLI_uBitsPerSample, bits == 1 ? 1u : 8u}, {IPLI_uSamplesPerPixel, bits == 24 ? 3u : 1u},
      {IPLI_nWidth, width}, {IPLI_nHeight, height}, {IPLI_dwCmpFmt, ZGCOMPRAW},
  };
  // From here on each step runs only while status is 0, so the first failure falls through to the
  // unlock and the close below.
  for (auto [property, value] : properties)
    if (status == 0) status = IPLImageSet(image, property, 0, value, sizeof value);
  if (status == 0) status = IPLImageAllocate(image, 0);
  DWORD pitch = 0;
  if (status == 0) status = IPLImageGet(image, IPLI_nPitch, 0, &pitch, sizeof pitch);
  std::vector<BYTE> line(pitch);
  // Bytes of a row that hold pixels: 10 pixels of 1 bit take 2. The cap at the pitch keeps the
  // copy inside `line`.
  const size_t used = std::min<size_t>(pitch, (size_t{width} * bits + 7) / 8);
  for (DWORD y = 0; y < height && status == 0; ++y) {
    // A negative biHeight means the top row comes first. Otherwise the rows run upwards, and of
    // 100 rows y = 0 reads row 99.
    const DWORD from = info.biHeight < 0 ? y : height - 1 - y;
    const BYTE* row = bytes + head + stride * from;
    std::fill(line.begin(), line.end(), 0);
    std::memcpy(line.data(), row, used);
    if (turn) {
      for (size_t i = 0; i < used; ++i) line[i] = static_cast<BYTE>(~line[i]);
    }
    if (bits == 24) {
      for (size_t x = 0; x + 2 < used; x += 3) std::swap(line[x], line[x + 2]);  // BGR to RGB
    }
    // Rows go in singly from the top, and the final one carries the flag that marks the end of the
    // data.
    status = IPLImageDataStore(image, line.data(), pitch, 1, y + 1 == height ? DWORD(IPL_STORE_LAST) : DWORD(0));
  }
  GlobalUnlock(dib);
  if (status != 0) {
    // The image may be partly filled by now; the caller never sees it, so it is closed here.
    if (image != 0) IPLImageClose(image);
    return status;
  }
  *out = image;
  return 0;
}

ZERR DibPublication::publish(HIPLIMAGE image, const char* name) {
  // Looks at most one byte past the limit: a name of 260 bytes passes, one of 261 is refused.
  if (name == nullptr || ::strnlen(name, kNameBytes + 1) > kNameBytes) return ZERR_BAD_PARAM;
  const DibToFile to_file = dib_to_file();
  if (to_file == nullptr) return ZERR_NOT_AVAILABLE;
  HGLOBAL block = 0;
  ZERR status = make_packed_dib(image, &block);
  if (status != 0) return status;
  const DWORD width = value_of(image, IPLI_nWidth, &status);
  const DWORD height = value_of(image, IPLI_nHeight, &status);
  HANDLE mapping = 0;
  DWORD size = 0;
  if (status == 0) {
    const LONG res = static_cast<LONG>(value_of(image, IPLI_nHDpi, &status));
    const LONG vres = static_cast<LONG>(value_of(image, IPLI_nVDpi, &status));
    if (status == 0 &&
        to_file(block, name, static_cast<LONG>(width), static_cast<LONG>(height), res, vres, &mapping, &size) != 0)
      status = ZERR_NO_MEMORY;
  }
  // Freed whether or not the call worked; after this only the mapping handle is left to look
  // after.
  GlobalFree(block);
  if (status != 0) return status;
  // The earlier publication is given up only now, so a failure above leaves it in place.
  withdraw();
  mapping_ = mapping;
  return 0;
}

void DibPublication::withdraw() {
  if (mapping_ != 0) CloseHandle(mapping_);
  // Cleared so that a second call does not close the same handle again.
  mapping_ = 0;
}

}  // namespace zflt::mem
