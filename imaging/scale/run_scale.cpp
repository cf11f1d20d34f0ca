// Scaling a run-transition image by rational factors, with emphasis.

#include <algorithm>
#include <new>
#include <vector>

#include "core/image_object.h"
#include "enhance/run_builder.h"
#include "enhance/run_image.h"
#include "ipl/scale.h"
#include "runs/ree.h"
#include "scale_coords.h"

namespace imglib::scale {
namespace {

using enhance::Positions;

// Applies to the source width as well as the output width, so every column position fits the
// uint16_t elements that lines are built from.
constexpr uint32_t kMaxScaleWidth = 32758;

// Sizes are multiplied by M and divided by N: hn = 2 with hm = 1 halves the width, hn = 1 with hm
// = 2 doubles it.
struct Factors {
  DWORD hn = 1, hm = 1, vn = 1, vm = 1;
  bool h_emphasis = false, v_emphasis = false;
};

// Each factor must lie in 1 to 255, so the divisions by hn and vn further down need no zero check.
// On a failure f may already hold some of the new values.
ZERR read_factors(HIPLSETTINGS settings, Factors& f) {
  const std::pair<DWORD, DWORD*> values[] = {
      {IPLS_nHorzScaleN, &f.hn}, {IPLS_nHorzScaleM, &f.hm}, {IPLS_nVertScaleN, &f.vn}, {IPLS_nVertScaleM, &f.vm}};
  for (auto [id, value] : values) {
    if (ZERR status = IPLSettingsGet(settings, id, 0, value, sizeof(DWORD))) return status;
    if (*value < 1 || *value > 255) return kBadScale;
  }
  DWORD h = 0, v = 0;
  if (ZERR status = IPLSettingsGet(settings, IPLS_bHorzEmphasis, 0, &h, sizeof h)) return status;
  if (ZERR status = IPLSettingsGet(settings, IPLS_bVertEmphasis, 0, &v, sizeof v)) return status;
  f.h_emphasis = h != 0;
  f.v_emphasis = v != 0;
  return ZERR_OK;
}

// One line scaled through the column table.
class LineScaler {
 public:
  ZERR make(uint32_t width, uint32_t out_width, const Factors& f) {
    width_ = width;
    out_width_ = out_width;
    emphasis_ = f.h_emphasis;
    try {
      table_.resize(size_t{width} + 1);
      out_.reserve(size_t{out_width} + 2);
    } catch (const std::bad_alloc&) {
      return ZERR_NO_MEMORY;
    }
    // Maps a source column boundary to floor(x * hm / hn). Run ends are exclusive and can equal
    // the width, hence width + 1 entries. With width 10, hn = 3 and hm = 1 the table is 0 0 0 1 1
    // 1 2 2 2 3 3.
    for (uint32_t x = 0; x <= width; ++x) table_[x] = std::min<uint32_t>(uint64_t{x} * f.hm / f.hn, out_width);
    return ZERR_OK;
  }

  // Maps both ends of each run through the table, so make() must have succeeded first and p must
  // belong to a line of the width given there.
  Positions scale(Positions p) {
    enhance::RunBuilder b;
    b.start(out_width_, out_);
    for (size_t i = 0; i < p.size(); i += 2) {
      const uint32_t s = table_[p[i]], e = table_[enhance::run_end(p, i, width_)];
      if (e > s) {
        b.add(s, e);
      } else if (emphasis_ && e != 0) {
        // A run narrower than one output pixel can have both ends on the same column and would
        // vanish; emphasis keeps it one pixel wide. At 3 to 1 the run from 4 to 5 maps to 1 and 1
        // and becomes 1 to 2, while a run from 0 to 2 maps to 0 and 0 and is dropped.
        b.add(s, s + 1);
      }
    }
    return b.finish();
  }

 private:
  uint32_t width_ = 0, out_width_ = 0;
  bool emphasis_ = false;
  std::vector<uint32_t> table_;
  std::vector<uint16_t> out_;
};

class LineStore {
 public:
  LineStore(HIPLIMAGE image, uint32_t width) : image_(image), width_(width) {}
  ZERR make() {
    try {
      record_.resize(size_t{width_} + 8);
    } catch (const std::bad_alloc&) {
      return ZERR_NO_MEMORY;
    }
    return ZERR_OK;
  }
  ZERR store(Positions p) {
    // The record opens with its own length in bytes: two for each position, plus the fixed size of
    // a record without runs.
    record_[0] = static_cast<uint16_t>(2 * p.size() + runs::kEmptyRecordBytes);
    std::copy(p.begin(), p.end(), record_.begin() + 1);
    // The positions are closed by kMinCopies copies of the line width. The finished record stays
    // in record_, which is what store_again() sends.
    std::fill_n(record_.begin() + 1 + p.size(), runs::kMinCopies, static_cast<uint16_t>(width_));
    return IPLImageDataStore(image_, record_.data(), 0, 1, 0);
  }
  // The line stored last, once more.
  ZERR store_again() { return IPLImageDataStore(image_, record_.data(), 0, 1, 0); }

 private:
  HIPLIMAGE image_;
  uint32_t width_;
  std::vector<uint16_t> record_;
};

// Must run before the first line is stored, since it declares the size and the run format the
// records come in. The resolution is taken over from the source unscaled.
ZERR shape(HIPLIMAGE d, const enhance::RunImage& s, uint32_t width, uint32_t height) {
  const std::pair<DWORD, DWORD> properties[] = {
      {IPLI_uBitsPerSample, 1}, {IPLI_uSamplesPerPixel, 1}, {IPLI_nWidth, width},     {IPLI_nHeight, height},
      {IPLI_nHDpi, s.hdpi()},   {IPLI_nVDpi, s.vdpi()},     {IPLI_dwCmpFmt, ZGCOMPREE},
  };
  for (auto [id, value] : properties) {
    if (ZERR status = IPLImageSet(d, id, 0, value, sizeof value)) return status;
  }
  return ZERR_OK;
}

// The source lines walked down; each output line is the source line that
// starts it, or with vertical emphasis every line since the last one stored.
ZERR scale_lines(const enhance::RunImage& source, LineScaler& scaler, LineStore& out, uint32_t out_width,
                 uint32_t out_height, const Factors& f) {
  std::vector<uint16_t> merged, united;
  try {
    merged.reserve(size_t{out_width} + 2);
    united.reserve(size_t{out_width} + 2);
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
  auto t = [&](uint64_t i) { return i * f.vm / f.vn; };
  uint32_t stored = 0;
  for (uint32_t i = 0; i < source.height() && stored < out_height; ++i) {
    const bool starts = i == 0 || t(i) != t(i - 1);
    if (f.v_emphasis) {
      enhance::unite(merged, scaler.scale(source.line(i)), out_width, united);
      merged.swap(united);
      if (starts) {
        if (ZERR status = out.store(merged)) return status;
        ++stored;
        merged.clear();
      }
    } else if (starts) {
      if (ZERR status = out.store(scaler.scale(source.line(i)))) return status;
      ++stored;
    }
    // Enlarging: the line just stored covers the output lines up to the next
    // source line's.
    for (uint64_t k = t(i + 1) - t(i); k > 1 && stored < out_height; --k) {
      if (ZERR status = out.store_again()) return status;
      ++stored;
    }
  }
  return ZERR_OK;
}

ZERR scale_image(HIPLIMAGE source_handle, HIPLIMAGE destination, HIPLSETTINGS settings) {
  ZERR status = ZERR_OK;
  const IPLImage* d = DerefImageHandle(destination, &status);
  if (d == nullptr) return status;
  // Only a destination without lines is accepted, and this is settled before any of its properties
  // change.
  if (d->lines.exists()) return ZERR_EXISTS;
  Factors f;
  if (ZERR s = read_factors(settings, f)) return s;
  enhance::RunImage source;
  if (ZERR s = enhance::RunImage::open(source_handle, source)) return s;
  const uint32_t out_width = uint32_t(uint64_t{source.width()} * f.hm / f.hn);
  const uint32_t out_height = uint32_t(uint64_t{source.height()} * f.vm / f.vn);
  if (out_width == 0 || out_width > kMaxScaleWidth || source.width() > kMaxScaleWidth) return kBadScale;
  if (ZERR s = shape(destination, source, out_width, out_height)) return s;
  // A height that rounds down to zero is no error, unlike a zero width: the destination gets its
  // properties but no lines.
  if (out_height == 0) return ZERR_OK;
  LineScaler scaler;
  LineStore out(destination, out_width);
  if (ZERR s = scaler.make(source.width(), out_width, f)) return s;
  if (ZERR s = out.make()) return s;
  if (ZERR s = scale_lines(source, scaler, out, out_width, out_height, f)) return s;
  // Closes the image with a call that carries no line; it is reached only after every line was
  // stored without error.
  return IPLImageDataStore(destination, nullptr, 0, 0, IPL_STORE_LAST);
}

}  // namespace
}  // namespace imglib::scale

ZEXPORT ZERR WINAPI IPLImageScaleRuns(HIPLIMAGE source, HIPLIMAGE destination, HIPLSETTINGS settings) {
  return imglib::scale::scale_image(source, destination, settings);
}
