#pragma once
// A page published as the hub publishes its rescanned image: a bitonal DIB
// with black lines every 7 rows under the mapping "OspreyTempDibMapFile",
// for the tests of the programs whose view shows it.

#include <cstring>
#include <vector>

#include "dibmap.h"
#include "windows.h"

namespace ospreytest {

// A bitonal page published under the hub's name; the caller closes it.
inline HANDLE publish_page(int width, int height) {
  const size_t pitch = ((static_cast<size_t>(width) + 31) / 32) * 4;
  std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + 8 + pitch * height, 0xFF);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 1;
  h.biClrUsed = 2;
  std::memcpy(dib.data(), &h, sizeof h);
  const uint8_t table[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  std::memcpy(dib.data() + sizeof h, table, 8);
  uint8_t* rows = dib.data() + sizeof h + 8;
  for (int y = 0; y < height; y += 7) std::memset(rows + pitch * y, 0, pitch);  // black lines
  const DWORD total = static_cast<DWORD>(sizeof(DibMapHeader) + dib.size());
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, total, "OspreyTempDibMapFile");
  auto* base = static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  const DibMapHeader header{20, 0, static_cast<DWORD>(dib.size()), static_cast<WORD>(width), static_cast<WORD>(height),
                            300, 300};
  std::memcpy(base, &header, sizeof header);
  std::memcpy(base + sizeof header, dib.data(), dib.size());
  UnmapViewOfFile(base);
  return mapping;
}

}  // namespace ospreytest
