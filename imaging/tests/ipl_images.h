#pragma once
// Image objects for the tests: made, filled and read back through the
// library's exports only.

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "ipl/context.h"
#include "ipl/formats.h"
#include "ipl/image.h"
#include "ipl/runs.h"

namespace ipltest {

// The library's open count, its property tables and its cached palettes
// belong to the process, not to a test. A test that counts them starts from
// a closed library, whatever the tests before it in the process left open:
// every open is closed, and one more open and close takes what the last
// close takes.
inline void close_library() {
  while (IPLClose(nullptr, nullptr) == 0) {
  }
  LONG count = 0;
  ASSERT_EQ(IPLOpen(&count, nullptr), 0);
  ASSERT_EQ(IPLClose(nullptr, nullptr), 0);
}

// An image handle closed when the test is done with it.
class Image {
 public:
  Image() { EXPECT_EQ(IPLImageOpen(&handle_), 0); }
  explicit Image(HIPLIMAGE handle) : handle_(handle) {}
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  ~Image() {
    if (handle_ != 0) IPLImageClose(handle_);
  }
  HIPLIMAGE get() const { return handle_; }
  operator HIPLIMAGE() const { return handle_; }
  // The handle is no longer this fixture's to close.
  HIPLIMAGE release() { return std::exchange(handle_, 0); }

 private:
  HIPLIMAGE handle_ = 0;
};

inline DWORD get(HIPLIMAGE image, DWORD id) {
  DWORD value = 0xDEADBEEF;
  EXPECT_EQ(IPLImageGet(image, id, 0, &value, sizeof(value)), 0) << "property " << id;
  return value;
}

inline ZERR set(HIPLIMAGE image, DWORD id, DWORD value) { return IPLImageSet(image, id, 0, value, sizeof(value)); }

// Width, height, format and pixel layout, in the order a caller sets them.
inline void shape(HIPLIMAGE image, DWORD width, DWORD height, DWORD format, DWORD bits = 1, DWORD samples = 1) {
  ASSERT_EQ(set(image, IPLI_uBitsPerSample, bits), 0);
  ASSERT_EQ(set(image, IPLI_uSamplesPerPixel, samples), 0);
  ASSERT_EQ(set(image, IPLI_nWidth, width), 0);
  ASSERT_EQ(set(image, IPLI_nHeight, height), 0);
  ASSERT_EQ(set(image, IPLI_dwCmpFmt, format), 0);
}

inline ZERR line_address(HIPLIMAGE image, LONG line, void*& address) {
  address = nullptr;
  return IPLImageGet(image, IPLI_LineAddress, line, &address, sizeof(address));
}

// Raw lines of `pitch` bytes laid end to end, as IPLImageDataStore takes them.
inline std::vector<uint8_t> pack(const std::vector<std::vector<uint8_t>>& lines, size_t pitch) {
  std::vector<uint8_t> data(lines.size() * pitch);
  for (size_t i = 0; i < lines.size(); ++i) std::memcpy(&data[i * pitch], lines[i].data(), lines[i].size());
  return data;
}

// Line `index` as raw bytes of `pitch`: copied from RAW and PACKDIB lines,
// expanded from REE records.
inline std::vector<uint8_t> raw_line(HIPLIMAGE image, LONG index) {
  void* address = nullptr;
  EXPECT_EQ(line_address(image, index, address), 0) << "line " << index;
  const DWORD pitch = get(image, IPLI_nPitch);
  std::vector<uint8_t> raw(pitch);
  if (address == nullptr) return raw;
  if (get(image, IPLI_dwCmpFmt) != ZGCOMPREE) {
    std::memcpy(raw.data(), address, pitch);
    return raw;
  }
  const DWORD width = get(image, IPLI_nWidth);
  const auto* record = static_cast<const uint16_t*>(address);
  EXPECT_EQ(IPLREEToRAW(raw.data(), record + 1, width), 0) << "line " << index;
  return raw;
}

inline std::vector<std::vector<uint8_t>> raw_lines(HIPLIMAGE image) {
  std::vector<std::vector<uint8_t>> lines;
  const DWORD height = get(image, IPLI_nHeight);
  for (DWORD i = 0; i < height; ++i) lines.push_back(raw_line(image, LONG(i)));
  return lines;
}

// The run-transition record of an REE line, as its length word says.
inline std::vector<uint16_t> record(HIPLIMAGE image, LONG index) {
  void* address = nullptr;
  EXPECT_EQ(line_address(image, index, address), 0);
  const auto* words = static_cast<const uint16_t*>(address);
  return {words, words + words[0] / 2};
}

}  // namespace ipltest
