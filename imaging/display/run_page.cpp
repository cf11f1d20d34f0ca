// Pages of run-transition lines for the bitonal display.

#include "display/run_page.h"

#include <new>

#include "runs/ree.h"
#include "runs/run_reader.h"

namespace imglib::display {

ZERR page_of_image(const IPLImage& image, RunPage& page) {
  if (!image.lines.exists() || image.lines.format() != ZGCOMPREE || !image.lines.complete()) return ZERR_NOT_FOUND;
  page.width = image.nWidth;
  page.height = image.nHeight;
  page.lines.resize(image.nHeight);
  for (uint32_t y = 0; y < image.nHeight; ++y) {
    const auto* record = static_cast<const uint16_t*>(image.lines.line(y));
    if (record == nullptr) return ZERR_NOT_FOUND;
    if (record[0] < runs::kEmptyRecordBytes) return ZERR_BAD_DATA;
    page.lines[y] = record;
  }
  return ZERR_OK;
}

namespace {

// Bits of the turned page, one row of `height` bits (rounded to 64) a source
// column; source line y lands on bit height - 1 - y.
struct BitRows {
  size_t words_a_row;
  std::vector<uint64_t> bits;

  void set_run(uint32_t column, uint32_t bit) {
    bits[column * words_a_row + bit / 64] |= uint64_t{1} << (63 - bit % 64);
  }
};

}  // namespace

ZERR turn_page(const RunPage& source, RunPage& turned) {
  try {
    BitRows rows{(size_t{source.height} + 63) / 64, {}};
    rows.bits.assign(rows.words_a_row * source.width, 0);
    for (uint32_t y = 0; y < source.height; ++y) {
      runs::RunReader reader(source.positions(y), source.width);
      runs::Run run;
      const uint32_t bit = source.height - 1 - y;
      while (reader.next(run)) {
        for (uint32_t c = run.start; c < run.end; ++c) rows.set_run(c, bit);
      }
    }
    turned.width = source.height;
    turned.height = source.width;
    // Records laid one after another; each needs at most the encoder's
    // entries and its length word.
    std::vector<size_t> offsets(turned.height);
    turned.storage.clear();
    std::vector<uint8_t> raw(rows.words_a_row * 8);
    std::vector<uint16_t> record(runs::encoded_entries(turned.width) + 1);
    for (uint32_t x = 0; x < turned.height; ++x) {
      const uint64_t* row = &rows.bits[x * rows.words_a_row];
      for (size_t w = 0; w < rows.words_a_row; ++w) {
        for (int b = 0; b < 8; ++b) raw[w * 8 + b] = static_cast<uint8_t>(row[w] >> (56 - 8 * b));
      }
      if (ZERR s = runs::encode_record(raw, turned.width, record); s != ZERR_OK) return s;
      offsets[x] = turned.storage.size();
      turned.storage.insert(turned.storage.end(), record.begin(), record.begin() + record[0] / 2);
    }
    turned.lines.resize(turned.height);
    for (uint32_t x = 0; x < turned.height; ++x) turned.lines[x] = turned.storage.data() + offsets[x];
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
  return ZERR_OK;
}

}  // namespace imglib::display
