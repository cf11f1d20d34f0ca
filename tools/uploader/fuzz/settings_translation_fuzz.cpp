// Any bytes as a picked settings file: the translation must end, and what
// it makes of a file the wizard would send must be a binary file the
// scanner walks to its closing block. The same
// bytes typed into a text box must clean to empty or to a number in range.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "firmware/image.h"
#include "number_box.h"
#include "number_text.h"
#include "translate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uploader::SettingsKeyTable table = [] {
    uploader::SettingsKeyTable t;
    uploader::BuildKeyTable(t);
    return t;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const bool sent = !uploader::PickedFileFault(table, text);
  if (const auto bytes = uploader::TranslateText(table, uploader::SettingsText(text))) {
    if (sent && bytes->size() <= firmware::kMostSettingsBytes && !firmware::walk_whole_settings(*bytes, nullptr)) {
      std::abort();
    }
  }
  if (size <= 64) {
    const std::string cleaned = uploader::SanitizeNumberText(text, -1200, 72000);
    if (!cleaned.empty()) {
      const long n = uploader::LeadingNumber(cleaned);
      if (n < -1200 || n > 72000) std::abort();
    }
  }
  return 0;
}
