// libFuzzer entry of the registry file reader: any bytes read as a root's
// file, and what it keeps written and read again gives the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "registry/registry_hive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using zwin::registry::Hive;
  const Hive first = Hive::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string text = first.text();
  if (Hive::parse(text).text() != text) std::abort();
  (void)first.subkeys("");
  return 0;
}
