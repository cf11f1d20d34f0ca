#pragma once
// Writers of the copy: each takes lines in the readers' form and stores
// them into the destination descriptor, coded or as they are.

#include <cstddef>
#include <memory>
#include <span>

#include "filterhub.h"
#include "win/types.h"
#include "zerr.h"

namespace imglib::copy {

struct DestLayout {
  DWORD format = 0;
  DWORD flags = 0;
  DWORD width = 0;
  DWORD height = 0;
  DWORD bits = 1;
  DWORD samples = 1;
  DWORD pitch = 0;  // bytes a stored line of an uncoded destination
  DWORD k_factor = 0;
  DWORD quality = 0;
};

class LineWriter {
 public:
  virtual ~LineWriter() = default;
  // Stores one line (at least the destination's row bytes, writable: a
  // writer may turn it into its stored form in place); `last` ends the image.
  virtual ZERR write(std::span<uint8_t> line, bool last) = 0;
  // Whether the writer also takes lines as run-transition records of the
  // destination's width, and stores one (its length word first).
  virtual bool takes_records() const { return false; }
  virtual ZERR write_record(std::span<const uint8_t> record, bool last);
  // Where the next record may be built in place, `bytes` long at most; null
  // when it cannot (write_record() it then). store_placed() stores the record
  // built there (`written`: the bytes its builder wrote from the place's
  // start at most); drop_placed() leaves the place as it was.
  virtual std::byte* record_place(size_t) { return nullptr; }
  virtual ZERR store_placed(std::byte* place, size_t bytes, size_t written, bool last);
  virtual void drop_placed(std::byte*, size_t) {}
};

// A writer for the destination, which is open for writing at its start;
// -32395 for a format that no writer codes.
ZERR make_writer(ImageDesc destination, const DestLayout& layout, std::unique_ptr<LineWriter>& writer);

// A writer that fills the image of an in-memory destination directly (the
// destination is created, its attributes written); 133 gets the bytes
// stored before the last line.
ZERR make_image_writer(ImageDesc destination, const DestLayout& layout, std::unique_ptr<LineWriter>& writer);

// The data-destination callback over a descriptor: ImageDataStore with
// flags 0; -13 when it takes fewer bytes than given.
ZERR WINAPI store_to_descriptor(LPBYTE buffer, DWORD bytes, LPVOID context);

}  // namespace imglib::copy
