// The "Segment" diagnostic of the dynamic thresholding.

#include "threshold/region_stats.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ipl/copy.h"
#include "ipl/image.h"
#include "ipl/settings.h"
#include "ipl/storage.h"
#include "stgfilter.h"
#include "threshold/dynamic_threshold.h"
#include "win/file.h"
#include "zcl/profile.h"

namespace imglib::threshold {
namespace {

constexpr const char* kSection = "Region Stats";
constexpr DWORD kPcxFilterId = 3;
constexpr DWORD kMemoryFilterId = 14;

// The value is written back as read, before anyone checks it, so a key that was absent appears in
// the settings file with -1, ready to be edited. `side` is left alone when the read fails.
ZERR read_side(const char* key, int& side) {
  INT value = -1;
  if (ZERR status = ZCLGetProfileInt(kSection, key, -1, &value, kIniFile)) return status;
  side = value;
  return ZCLSetProfileInt(kSection, key, side, kIniFile);
}

// Creates the file, or empties it.
bool make_empty_file(const std::string& path) {
  const HFILE file = _lcreat(path.c_str(), 0);
  if (file == HFILE_ERROR) return false;
  _lclose(file);
  return true;
}

// The objects of one dump, released in the order they must go.
struct DumpObjects {
  LONG opened = 0;
  HIPLSTORAGE storage = 0;
  HIPLSETTINGS settings = 0;
  ImageDesc memory = 0;
  ImageDesc file = 0;
  ~DumpObjects() {
    if (memory != 0) {
      CloseImage(memory);
      DeleteImageDesc(memory);
    }
    if (file != 0) DeleteImageDesc(file);
    if (settings != 0) IPLSettingsClose(settings);
    if (storage != 0) IPLStorageClose(storage);
    if (opened != 0) IPLClose(nullptr, nullptr);
  }
};

// On failure `out` may already hold an open image, which the caller has to close.
ZERR gray_image_of(const Matrix& table, HIPLIMAGE& out) {
  if (ZERR status = IPLImageOpen(&out)) return status;
  const std::pair<DWORD, DWORD> properties[] = {{IPLI_uBitsPerSample, 8},    {IPLI_uSamplesPerPixel, 1},
                                                {IPLI_dwCmpFmt, ZGCOMPRAW},  {IPLI_nWidth, table.columns},
                                                {IPLI_nHeight, table.rows}};
  for (auto [id, value] : properties) {
    if (ZERR status = IPLImageSet(out, id, 0, value, sizeof(DWORD))) return status;
  }
  // A raw line is stored with the image's whole pitch.
  DWORD pitch = 0;
  if (ZERR status = IPLImageGet(out, IPLI_nPitch, 0, &pitch, sizeof pitch)) return status;
  // The buffer covers the larger of pitch and columns: the store reads `pitch` bytes, the loop
  // writes `columns` bytes, and padding beyond the pixels stays zero.
  std::vector<uint8_t> row(std::max(pitch, table.columns));
  for (DWORD r = 0; r < table.rows; ++r) {
    // Only the low byte survives, so 300 would become 44. The tables from block_stats stay within
    // 0 to 255 and lose nothing.
    for (DWORD c = 0; c < table.columns; ++c) row[c] = static_cast<uint8_t>(table.at(r, c));
    if (ZERR status = IPLImageDataStore(out, row.data(), pitch, 1, r + 1 == table.rows ? DWORD{IPL_STORE_LAST} : 0u)) {
      return status;
    }
  }
  return ZERR_OK;
}

ZERR set_attr(ImageDesc d, DWORD id, LPARAM value) {
  ZERR status = 0;
  SetImageAttr(d, id, value, &status);
  return status;
}

ZERR open_dump(DumpObjects& o, const std::string& path) {
  if (ZERR status = IPLOpen(&o.opened, nullptr)) return status;
  if (ZERR status = IPLStorageOpen(&o.storage)) return status;
  if (ZERR status = IPLStorageSet(o.storage, IPLST_nNumFilters, 0, 2, sizeof(DWORD))) return status;
  const char* names[] = {"ZTIFF32.FLT", "ZPCX32.FLT"};
  for (LONG i = 0; i < 2; ++i) {
    // The length counts the closing zero, so "ZPCX32.FLT" is passed as 11 bytes.
    if (ZERR status = IPLStorageSet(o.storage, IPLST_szFltNames, i, reinterpret_cast<DWORD_PTR>(names[i]),
                                    static_cast<DWORD>(std::strlen(names[i]) + 1))) {
      return status;
    }
  }
  if (ZERR status = IPLSettingsOpen(&o.settings)) return status;
  if (ZERR status = IPLStorageCreateDescrip(o.storage, kMemoryFilterId, &o.memory, IPL_STG_BY_ID)) return status;
  if (ZERR status = IPLStorageCreateDescrip(o.storage, kPcxFilterId, &o.file, IPL_STG_BY_ID)) return status;
  const std::string name = path + ".pcx";
  return set_attr(o.file, IMGATTR_FILENAME, reinterpret_cast<LPARAM>(name.c_str()));
}

ZERR write_dump(DumpObjects& o, const Matrix& table) {
  HIPLIMAGE image = 0;
  if (ZERR status = gray_image_of(table, image)) {
    // The handle is non-zero if the image was opened before a later step failed.
    if (image != 0) IPLImageClose(image);
    return status;
  }
  // Until this call succeeds the image has to be closed here; afterwards it is left to the memory
  // descriptor, which DumpObjects closes.
  if (ZERR status = IPLStoragePutImage(o.memory, image)) {
    IPLImageClose(image);
    return status;
  }
  // The in-memory filter names the kind of an image it holds.
  if (ZERR status = set_attr(o.memory, IMGATTR_MEMKIND, 2)) return status;
  const std::pair<DWORD, DWORD> attrs[] = {{IMGATTR_WIDTH, table.columns},
                                           {IMGATTR_HEIGHT, table.rows},
                                           {IMGATTR_SAMPLESPERPIXEL, 1},
                                           {IMGATTR_BITSPERSAMPLE, 8}};
  for (auto [id, value] : attrs) {
    if (ZERR status = set_attr(o.memory, id, value)) return status;
  }
  // The result is ignored, so a run with nothing to remove still goes on to create the file.
  RemoveImage(o.file);  // an older dump of that name goes
  if (ZERR status = CreateImage(o.file)) return status;
  const ZERR status = IPLImageCopy(o.memory, o.file, o.settings);
  // The file is closed even after a failed copy; the copy's status is then the one returned, and a
  // failure to close shows only when the copy succeeded.
  const ZERR closed = CloseImage(o.file);
  return status != ZERR_OK ? status : closed;
}

}  // namespace

std::string log_directory() {
  char buffer[260] = {};
  ZCLGetProfileString("Defaults", "LogDirectory", "", buffer, sizeof buffer, "Zivra200.ini");
  if (buffer[0] == 0) ZCLGetProfileString("Defaults", "Directory", "", buffer, sizeof buffer, "Zivra200.ini");
  std::string dir = buffer;
  // "C:\logs" becomes "C:\logs\", while "D:" is kept, since a backslash there would turn the
  // drive's current directory into its root.
  if (!dir.empty() && dir.back() != '\\' && dir.back() != ':') dir += '\\';
  return dir;
}

void block_stats(const IPLImage& gray, DWORD width, DWORD height, Matrix& means, Matrix& deviations) {
  // Rounding up gives a partial block its own entry: 100 pixels in blocks of 32 make 4, the last
  // holding pixels 96 to 99. Each block thus starts inside the page and `n` below is at least 1.
  const DWORD rows = (gray.nHeight + height - 1) / height;
  const DWORD columns = (gray.nWidth + width - 1) / width;
  means = {rows, columns, std::vector<int32_t>(size_t{rows} * columns)};
  // Copying gives the second table the same shape, filled with zeros.
  deviations = means;
  const auto* lines = reinterpret_cast<const uint8_t* const*>(gray.lines.table());
  int32_t largest = 0;
  for (DWORD r = 0; r < rows; ++r) {
    for (DWORD c = 0; c < columns; ++c) {
      const DWORD y1 = std::min(gray.nHeight, (r + 1) * height), x1 = std::min(gray.nWidth, (c + 1) * width);
      uint64_t sum = 0, squares = 0, n = 0;
      for (DWORD y = r * height; y < y1; ++y) {
        for (DWORD x = c * width; x < x1; ++x) sum += lines[y][x], squares += uint64_t{lines[y][x]} * lines[y][x], ++n;
      }
      const int64_t mean = static_cast<int64_t>(sum / n);
      // Both divisions drop their fractions: pixels 10 and 13 give mean 11, mean square 134,
      // spread 13 and deviation 3.
      const int64_t spread = static_cast<int64_t>(squares / n) - mean * mean;
      means.at(r, c) = static_cast<int32_t>(mean);
      deviations.at(r, c) = spread > 0 ? static_cast<int32_t>(std::sqrt(static_cast<double>(spread))) : 0;
      largest = std::max(largest, deviations.at(r, c));
    }
  }
  // The scale depends on this page's largest deviation: with 102 it is 2.5, and a deviation of 33
  // is stored as 82. A page of flat blocks keeps its zeros and avoids a division by zero.
  const double scale = largest != 0 ? 255.0 / largest : 1.0;
  for (int32_t& d : deviations.values) d = static_cast<int32_t>(std::floor(d * scale));
}

// Each call opens and releases its own library reference, storage and descriptors, so two dumps
// share nothing.
ZERR DumpMatrixImage(const Matrix& table, const std::string& path) {
  DumpObjects objects;
  if (ZERR status = open_dump(objects, path)) return status;
  return write_dump(objects, table);
}

ZERR region_stats_dump(const IPLImage& gray) {
  int width = -1, height = -1;
  if (ZERR status = read_side("SubRegionWidth", width)) return status;
  if (ZERR status = read_side("SubRegionHeight", height)) return status;
  // Tested only after both reads, so both keys are in the settings file even when the first is
  // unusable. block_stats divides by these sides, so zero must not reach it.
  if (width < 1 || height < 1) return ZERR_GENERAL;
  Matrix means, deviations;
  block_stats(gray, DWORD(width), DWORD(height), means, deviations);
  const std::string dir = log_directory();
  if (!make_empty_file(dir + "imgstats.dat")) return ZERR_GENERAL;
  // A failure here ends the method before the deviations are written; "imgstats.dat" has already
  // been made or emptied by then.
  if (ZERR status = DumpMatrixImage(means, dir + "avgmat")) return status;
  return DumpMatrixImage(deviations, dir + "stdevmat");
}

}  // namespace imglib::threshold
