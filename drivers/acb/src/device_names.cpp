// Names in pool buffers.

#include "device_names.h"

namespace acb {
namespace {

constexpr ULONG kNameTag = 0x20626341;  // "Acb "

size_t length_of(PCWSTR text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Leaves an empty string with room for chars characters and a terminator, ready for the Rtl append
// calls. Paged pool ties callers to an IRQL below DISPATCH_LEVEL.
bool allocate(PUNICODE_STRING text, size_t chars) {
  size_t bytes = (chars + 1) * sizeof(WCHAR);
  text->Buffer = static_cast<PWSTR>(ExAllocatePoolWithTag(PagedPool, bytes, kNameTag));
  text->Length = 0;
  text->MaximumLength = text->Buffer != nullptr ? static_cast<USHORT>(bytes) : 0;
  return text->Buffer != nullptr;
}

}  // namespace

bool AcbMakeDriverString(PUNICODE_STRING text, PCWSTR prefix, ULONG number) {
  constexpr size_t kDigits = 10;  // any 32-bit number
  // The room is for the longest number, not this one: "\Driver\Acb" takes 11 + 10 + 1 characters,
  // 44 bytes, though board 3 uses only 24 of them as Length.
  if (!allocate(text, length_of(prefix) + kDigits)) return false;
  WCHAR digits[kDigits + 1] = {};
  UNICODE_STRING number_text{0, sizeof digits, digits};
  RtlIntegerToUnicodeString(number, 10, &number_text);
  RtlAppendUnicodeToString(text, prefix);
  RtlAppendUnicodeStringToString(text, &number_text);
  return true;
}

bool make_joined_name(PUNICODE_STRING text, PCWSTR prefix, PCUNICODE_STRING tail) {
  // Length counts bytes, while allocate wants characters.
  if (!allocate(text, length_of(prefix) + tail->Length / sizeof(WCHAR))) return false;
  RtlAppendUnicodeToString(text, prefix);
  RtlAppendUnicodeStringToString(text, tail);
  return true;
}

// Clearing the fields lets a second call find a null Buffer and free nothing.
void free_name(PUNICODE_STRING text) {
  if (text->Buffer != nullptr) ExFreePool(text->Buffer);
  text->Buffer = nullptr;
  text->Length = text->MaximumLength = 0;
}

}  // namespace acb
