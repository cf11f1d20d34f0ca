#pragma once
// A stored page that a small filter hands out: raw bitonal lines of a
// pattern in strips, the end of each strip and of the image reported
// together with its last data.
// The page's shape is the test's to change before the descriptor is opened.

#include <algorithm>
#include <vector>

#include "filterhub.h"
#include "ipl/formats.h"

namespace zrqtest {

struct StoredPage {
  DWORD width = 1728;
  DWORD height = 2200;
  DWORD bits = 1;
  DWORD samples = 1;
  DWORD strip = 0;
  DWORD compression = ZGCOMPRAW;  // the lines are always handed out raw
  DWORD format = 0;               // the board's format code: raw
  bool formatUnreadable = false;
  DWORD flags = 0;
  DWORD position = 0;
  DWORD pitch() const { return (width + 7) / 8; }
  DWORD bytes() const { return pitch() * height; }
};
inline StoredPage g_page;
inline constexpr DWORD kStoredPageFilterId = 0x7E;  // a file filter of the test's own

inline BYTE stored_byte(DWORD at) { return static_cast<BYTE>(at * 7 + at / 216); }

inline DWORD stored_page_attribute(LPVOID data, DWORD id, ZERR* status) {
  switch (id) {
    case 10: return g_page.width;
    case 11: return g_page.height;
    case 13: return g_page.strip;
    case 15: case 16: return 300;
    case 25: return g_page.samples;
    case 26: return g_page.bits;
    case IMGATTR_COMPFORMAT: return g_page.compression;
    case 144: return g_page.flags;
    case 190:
      if (g_page.formatUnreadable) *status = ZERR_UNSUPPORTED_FORMAT;
      return g_page.format;
    case 225: return 1;
    case IMGATTR_FILTERID: return kStoredPageFilterId;
    default: return DefStorageProc(data, STGMSG_GETATTR, id, 0, status);
  }
}

inline DWORD WINAPI stored_page(LPVOID data, UINT message, WPARAM w, LPARAM l, ZERR* status) {
  switch (message) {
    case STGMSG_GETDATASIZE: return 16;
    case STGMSG_GETATTR:
      return l == 0 ? stored_page_attribute(data, static_cast<DWORD>(w), status)
                    : DefStorageProc(data, message, w, l, status);
    case STGMSG_OPEN:
    case STGMSG_SEEK:
      g_page.position = 0;
      return 0;
    case STGMSG_RETRIEVE: {
      // A stored strip ends a retrieve, as it does in a file of strips.
      const DWORD stripBytes = g_page.strip != 0 ? g_page.strip * g_page.pitch() : g_page.bytes();
      const DWORD stripEnd = std::min(g_page.bytes(), (g_page.position / stripBytes + 1) * stripBytes);
      const DWORD n = std::min<DWORD>(static_cast<DWORD>(w), stripEnd - g_page.position);
      BYTE* out = reinterpret_cast<BYTE*>(l);
      for (DWORD i = 0; i < n; ++i) out[i] = stored_byte(g_page.position + i);
      g_page.position += n;
      if (g_page.position == g_page.bytes()) {
        *status = STG_END_OF_IMAGE;
      } else if (g_page.position == stripEnd) {
        *status = STG_END_OF_STRIP;
      }
      return n;
    }
    default: return DefStorageProc(data, message, w, l, status);
  }
}

// The lines of an in-memory image, asked of it as raw lines.
inline std::vector<BYTE> memory_lines(ImageDesc image, DWORD pitch, DWORD height) {
  ZERR status = ZERR_OK;
  SetImageAttr(image, IMGATTR_MEMKIND, 2, &status);  // lines, not runs
  LONG x = 0, y = 0;
  if (status != ZERR_OK || ImageDataSeek(image, &x, &y, TRUE, pitch) != ZERR_OK) return {};
  std::vector<BYTE> lines(pitch * height);
  DWORD read = 0;
  status = ImageDataRetrieve(image, lines.data(), static_cast<DWORD>(lines.size()), &read);
  if (status != ZERR_OK && status != ZERR_END_OF_IMAGE) return {};
  lines.resize(read);
  return lines;
}

// The stored page's lines as the filter hands them out.
inline std::vector<BYTE> stored_lines() {
  std::vector<BYTE> lines(g_page.bytes());
  for (DWORD i = 0; i < lines.size(); ++i) lines[i] = stored_byte(i);
  return lines;
}

}  // namespace zrqtest
