// libFuzzer entry of the reader of frames between apartments: any bytes
// arriving on a connection are split into frames, and each payload is read
// the way a call is (header, then values and texts as its bytes say),
// never past its end.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "remote/wire.h"

namespace {

using zwin::com::remote::Reader;

// Reads a payload as a sequence of fields chosen by its own bytes.
void read_fields(const std::string& payload) {
  Reader r(payload);
  r.get<uint32_t>();  // call id
  r.get<uint64_t>();  // object
  r.get<IID>();
  for (int i = 0; i < 256 && !r.failed(); ++i) {
    switch (r.get<uint8_t>() % 6) {
      case 0: r.get<uint16_t>(); break;
      case 1: r.get<uint32_t>(); break;
      case 2: r.get<uint64_t>(); break;
      case 3: r.get<double>(); break;
      case 4: {
        const std::u16string t = r.text();
        if (t.size() * 2 > payload.size()) std::abort();
        break;
      }
      default: r.get<IID>(); break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte cuts the bytes in two arrivals, as a socket may.
  const size_t cut = size > 0 ? data[0] % (size + 1) : 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string inbox;
  uint32_t kind = 0;
  std::string payload;
  size_t taken = 0;
  for (const std::string& arrival : {bytes.substr(0, cut), bytes.substr(cut)}) {
    inbox += arrival;
    for (;;) {
      const auto got = zwin::com::remote::next_frame(inbox, kind, payload);
      if (got == zwin::com::remote::Split::bad) return 0;
      if (got == zwin::com::remote::Split::more) break;
      taken += 8 + payload.size();
      if (taken > size) std::abort();
      read_fields(payload);
    }
  }
  return 0;
}
