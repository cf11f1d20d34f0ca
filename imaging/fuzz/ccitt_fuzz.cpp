// libFuzzer entry of one facsimile decoder; the format comes from the build.
// The input layout and the rules checked are those of ccitt_hostile.h.

#include <cstddef>
#include <cstdint>

#include "ccitt_hostile.h"
#include "ipl/formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  imgtest::decode_hostile(CCITT_FUZZ_FORMAT, data, size);
  return 0;
}
