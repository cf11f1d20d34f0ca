/*
 * Rewrites a document as a new file that holds only the pages still linked, moving the stored
 * strip bytes over without decoding them. pack_document takes the page count from the chain and
 * hands both files to copy_pages, which steps two libtiff handles through the directories
 * together. For each page the tags go first, then the strips, then the directory that closes it.
 * The first failure ends the copy, and the new file is committed only after a copy without one.
 */
#include "doc_pack.h"

#include <vector>

#include "filter_kit.h"
#include "ifd_chain.h"
#include "tiff_file.h"
#include "win/file.h"
#include "win/file_replacement.h"

namespace zflt::tiffdoc {
namespace {

using tiff::TiffFile;

// A tag the source lacks counts as copied, so false means that `out` refused a value. T must be
// the type libtiff uses for the tag, since its variable arguments go unchecked by the compiler.
template <class T>
bool copy_field(TIFF* in, TIFF* out, uint32_t tag) {
  T value{};
  return !TIFFGetField(in, tag, &value) || TIFFSetField(out, tag, value);
}

bool copy_pair(TIFF* in, TIFF* out, uint32_t tag) {
  uint16_t a = 0, b = 0;
  return !TIFFGetField(in, tag, &a, &b) || TIFFSetField(out, tag, a, b);
}

// The tags of a page that the filters write and read, the layout first and
// the compression before the tags that belong to its codec.
bool copy_tags(TIFF* in, TIFF* out) {
  bool ok = copy_field<uint32_t>(in, out, TIFFTAG_IMAGEWIDTH) && copy_field<uint32_t>(in, out, TIFFTAG_IMAGELENGTH);
  for (uint32_t tag : {TIFFTAG_BITSPERSAMPLE, TIFFTAG_SAMPLESPERPIXEL, TIFFTAG_PLANARCONFIG, TIFFTAG_COMPRESSION,
                       TIFFTAG_PHOTOMETRIC, TIFFTAG_FILLORDER, TIFFTAG_ORIENTATION, TIFFTAG_RESOLUTIONUNIT,
                       TIFFTAG_PREDICTOR, TIFFTAG_YCBCRPOSITIONING}) {
    ok = ok && copy_field<uint16_t>(in, out, tag);
  }
  for (uint32_t tag : {TIFFTAG_ROWSPERSTRIP, TIFFTAG_GROUP3OPTIONS, TIFFTAG_GROUP4OPTIONS}) {
    ok = ok && copy_field<uint32_t>(in, out, tag);
  }
  for (uint32_t tag : {TIFFTAG_XRESOLUTION, TIFFTAG_YRESOLUTION}) ok = ok && copy_field<float>(in, out, tag);
  for (uint32_t tag : {TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_DOCUMENTNAME, TIFFTAG_SOFTWARE, TIFFTAG_DATETIME,
                       TIFFTAG_ARTIST, TIFFTAG_MAKE, TIFFTAG_MODEL}) {
    ok = ok && copy_field<char*>(in, out, tag);
  }
  ok = ok && copy_pair(in, out, TIFFTAG_YCBCRSUBSAMPLING) && copy_pair(in, out, TIFFTAG_PAGENUMBER);
  ok = ok && copy_field<float*>(in, out, TIFFTAG_REFERENCEBLACKWHITE);
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  // libtiff sizes the three colour arrays by the bits per sample, so that tag has to be set in
  // `out` before this.
  if (TIFFGetField(in, TIFFTAG_COLORMAP, &red, &green, &blue)) {
    ok = ok && TIFFSetField(out, TIFFTAG_COLORMAP, red, green, blue);
  }
  uint32_t count = 0;
  void* tables = nullptr;
  // JPEG strips may rely on tables shared through this tag; copied as raw bytes, they could not be
  // decoded without it.
  if (TIFFGetField(in, TIFFTAG_JPEGTABLES, &count, &tables)) ok = ok && TIFFSetField(out, TIFFTAG_JPEGTABLES, count, tables);
  return ok;
}

ZERR copy_strips(const TiffFile& in, TIFF* out) {
  TIFF* tif = in.tif();
  const uint64_t file_size = in.file().size();
  std::vector<uint8_t> strip;
  const uint32_t strips = TIFFNumberOfStrips(tif);
  for (uint32_t s = 0; s < strips; ++s) {
    const uint64_t offset = TIFFGetStrileOffset(tif, s);
    const uint64_t bytes = TIFFGetStrileByteCount(tif, s);
    // Subtracting keeps a huge count from wrapping the sum, and the offset test before it keeps
    // the difference from going below zero. In a file of 1000 bytes, a strip of 200 at offset 900
    // fails, as only 100 remain.
    if (offset > file_size || bytes > file_size - offset || bytes > uint64_t(TiffFile::kMaxAlloc)) return kBadHeader;
    strip.resize(static_cast<size_t>(bytes));
    if (TIFFReadRawStrip(tif, s, strip.data(), static_cast<tmsize_t>(bytes)) != static_cast<tmsize_t>(bytes)) {
      return kBadHeader;
    }
    if (TIFFWriteRawStrip(out, s, strip.data(), static_cast<tmsize_t>(bytes)) < 0) return ZERR_WRITE;
  }
  return 0;
}

ZERR copy_pages(const std::string& name, size_t pages, File source, File target, const std::string& temporary) {
  if (pages == 0) {
    ZERR status = write_empty_header(target);
    target.close();
    return status;
  }
  std::unique_ptr<TiffFile> in = TiffFile::open(std::move(source), "r", name);
  if (in == nullptr) return kBadHeader;
  std::unique_ptr<TiffFile> out = TiffFile::open(std::move(target), "w", temporary);
  if (out == nullptr) return ZERR_WRITE;
  for (size_t page = 0; page < pages; ++page) {
    // Opening to read already loaded the first directory, so three pages take two steps here.
    if (page > 0 && !TIFFReadDirectory(in->tif())) return kBadHeader;
    if (TIFFIsTiled(in->tif())) return ZERR_NOT_AVAILABLE;
    if (!copy_tags(in->tif(), out->tif())) return ZERR_WRITE;
    if (ZERR status = copy_strips(*in, out->tif()); status != 0) return status;
    // Ends this page and leaves `out` with a fresh directory for the next one's tags.
    if (!TIFFWriteDirectory(out->tif())) return ZERR_WRITE;
  }
  return out->close() ? 0 : ZERR_WRITE;
}

}  // namespace

ZERR pack_document(const std::string& name) {
  File source;
  if (ZERR status = File::open_read(name, &source); status != 0) return status;
  Chain chain;
  if (ZERR status = read_chain(source, &chain); status != 0) return status;
  // The packed copy takes the document's place once whole, with its
  // permissions.
  zwin::FileReplacement packed(name.c_str());
  File target;
  if (!packed.ok() || File::create_new(packed.temporary(), &target) != 0) return ZERR_WRITE;
  // Both files are moved away, so this function holds neither of them when Commit runs.
  ZERR status = copy_pages(name, chain.pages.size(), std::move(source), std::move(target), packed.temporary());
  if (status == 0 && !packed.Commit()) status = ZERR_WRITE;
  return status;
}

}  // namespace zflt::tiffdoc
