#pragma once
// Decoding of hostile input, shared by the fuzz targets and the bounded
// in-process runs of the test suite. It checks what must hold whatever the
// bytes: every status is one the decoders may give, every decoded line is a
// well-formed run-transition line within its buffer, the decoder never asks
// for more once the data is final, and the work ends. A broken rule traps.

#include <cstddef>
#include <cstdint>

namespace imgtest {

// Input layout: byte 0 and 1 give the width (1 .. 2048), byte 2 the number
// of lines (1 .. 64), byte 3 the size of the pieces the data arrives in
// (0: all at once); the rest is coded data. Returns the lines decoded
// without error.
size_t decode_hostile(uint32_t format, const uint8_t* data, size_t size);

}  // namespace imgtest
