// Status texts and the translation of file error numbers into statuses.

#include "zcl/status.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

namespace {

struct StatusText {
  uint16_t id;  // low word of the status
  std::string_view text;
};

constexpr StatusText kStatusTexts[] = {
#include "status_texts.inc"
};

// Texts were held in 255-character resource buffers; callers size theirs by it.
constexpr size_t kMaxTextLength = 254;

constexpr bool table_is_sound() {
  for (size_t i = 0; i < std::size(kStatusTexts); ++i) {
    if (kStatusTexts[i].text.empty() || kStatusTexts[i].text.size() > kMaxTextLength) return false;
    if (i > 0 && kStatusTexts[i - 1].id >= kStatusTexts[i].id) return false;
  }
  return true;
}

static_assert(std::size(kStatusTexts) == 436, "one row per status with a text");
static_assert(table_is_sound(), "rows strictly ascending by id, texts 1 to 254 characters");

std::string_view find_text(uint16_t id) {
  const auto* end = std::end(kStatusTexts);
  const auto* it = std::lower_bound(std::begin(kStatusTexts), end, id,
                                    [](const StatusText& row, uint16_t key) { return row.id < key; });
  return it != end && it->id == id ? it->text : std::string_view{};
}

void set_outcome(ZERR* outcome, ZERR value) {
  if (outcome != nullptr) *outcome = value;
}

}  // namespace

ZCLAPI INT ZCLGetZERRStatusText(ZERR status, LPSTR buffer, INT size, ZERR* outcome) {
  if (buffer == nullptr) {
    set_outcome(outcome, ZERR_BAD_POINTER);
    return 0;
  }
  if (size <= 0) {
    set_outcome(outcome, ZERR_BAD_PARAM);
    return 0;
  }

  const auto id = static_cast<uint16_t>(static_cast<uint32_t>(status) & 0xFFFFu);
  std::string_view text = find_text(id);
  ZERR result = ZERR_OK;

  // "Unknown error = 0x" and the low word's digits, most significant first;
  // cutting the whole text keeps exactly the leading digits that fit.
  char unknown[] = "Unknown error = 0x####";
  if (text.empty()) {
    static constexpr char kHex[] = "0123456789abcdef";
    char* digits = unknown + sizeof(unknown) - 5;
    for (int shift = 12, i = 0; shift >= 0; shift -= 4, ++i) digits[i] = kHex[(id >> shift) & 0xF];
    text = std::string_view(unknown, sizeof(unknown) - 1);
    result = ZERR_BAD_PARAM;
  }

  size_t count = text.size();
  if (count > static_cast<size_t>(size) - 1) {
    count = static_cast<size_t>(size) - 1;
    if (result == ZERR_OK) result = ZERR_BUFFER_SMALL;
  }
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  set_outcome(outcome, result);
  return static_cast<INT>(count);
}

ZCLAPI ZERR ZCLXlateErr(DWORD system_error) {
  switch (system_error) {
    case 2: case 3: case 51: case 52: case 53: case 110:
      return ZERR_NOT_FOUND;
    case 5: case 16: case 19: case 20: case 21: case 65:
      return ZERR_ACCESS;
    default:
      return ZERR_GENERAL;
  }
}
