// libFuzzer entry of the form text reader: any bytes read as a form; a form
// that reads is written and read again to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zv/container/form_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zv::container;
  auto parsed = parse_form_text(std::string_view(reinterpret_cast<const char*>(data), size));
  if (const auto* form = std::get_if<FormText>(&parsed)) {
    const std::string text = form_to_text(*form);
    auto again = parse_form_text(text);
    const auto* second = std::get_if<FormText>(&again);
    if (second == nullptr || form_to_text(*second) != text) std::abort();
  }
  return 0;
}
