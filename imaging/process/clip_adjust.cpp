// Bringing clip rectangles onto an image.

#include <cstdint>

#include "ipl/process.h"

ZEXPORT IPLClipRect* WINAPI IPLClipAdjust(IPLClipRect* r, LONG width, LONG height) {
  if (r == nullptr) return r;
  // A rectangle that starts before the image is held to it, and a negative
  // size reaches the edge, so no caller can reach outside the lines.
  if (r->top < 0) r->top = 0;
  if (r->left < 0) r->left = 0;
  if (r->width < 0) r->width = 0;
  if (r->height < 0) r->height = 0;
  if (r->top >= height - 1) r->top = 0;
  if (r->left >= width - 1) r->left = 0;
  if (r->width == 0) r->width = width;
  if (r->height == 0) r->height = height;
  if (int64_t{r->left} + r->width > width) r->width = width - r->left;
  if (int64_t{r->top} + r->height > height) r->height = height - r->top;
  return r;
}

ZEXPORT void WINAPI IPLInvertColor(LPVOID buffer, DWORD bytes) {
  if (buffer == nullptr) return;
  auto* p = static_cast<uint8_t*>(buffer);
  for (DWORD i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(~p[i]);
}
