#include "dib_publication.h"

#include <cstring>
#include <vector>

#include "dibmap.h"
#include "windows.h"

namespace zflt::mem {
namespace {

constexpr size_t kNameBytes = 260;

DWORD value_of(HIPLIMAGE image, DWORD id, ZERR* status) {
  DWORD value = 0;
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

ZERR DibPublication::publish(HIPLIMAGE image, const char* name) {
  if (name == nullptr || ::strnlen(name, kNameBytes + 1) > kNameBytes) return ZERR_BAD_PARAM;
  ZERR status = 0;
  const DWORD width = value_of(image, IPLI_nWidth, &status);
  const DWORD height = value_of(image, IPLI_nHeight, &status);
  const DWORD pitch = value_of(image, IPLI_nPitch, &status);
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
    BYTE* row = dib + head + size_t{pitch} * (height - 1 - y);
    if (status == 0) std::memcpy(row, line, pitch);
    if (status == 0 && bits == 24) {
      for (size_t x = 0; x + 2 < size_t{width} * 3; x += 3) std::swap(row[x], row[x + 2]);  // RGB to BGR
    }
  }
  GlobalUnlock(block);
  HANDLE mapping = 0;
  DWORD size = 0;
  if (status == 0) {
    const LONG res = static_cast<LONG>(value_of(image, IPLI_nHDpi, &status));
    const LONG vres = static_cast<LONG>(value_of(image, IPLI_nVDpi, &status));
    if (status == 0 && ZDibMapDIBToFile(block, name, static_cast<LONG>(width), static_cast<LONG>(height), res, vres,
                                        &mapping, &size) != 0)
      status = ZERR_NO_MEMORY;
  }
  GlobalFree(block);
  if (status != 0) return status;
  withdraw();
  mapping_ = mapping;
  return 0;
}

void DibPublication::withdraw() {
  if (mapping_ != 0) CloseHandle(mapping_);
  mapping_ = 0;
}

}  // namespace zflt::mem
