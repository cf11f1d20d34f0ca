// Counted texts of the kernel.

#include <cstring>

#include "io_manager.h"
#include "win/kernel/mm.h"
#include "win/kernel/rtl.h"

namespace zwin::kernel {
namespace {

// Windows-1252 for 0x80-0x9F; the rest of the code page is Latin-1.
constexpr char16_t kHigh[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
// Implements the kernel's counted string routines: setting up, appending, copying, number
// formatting, conversion between UTF-16 and Windows-1252, freeing and comparing. Length and
// MaximumLength count bytes in 16 bits, which is where the limits in the code come from. Text need
// not end in zero: a terminator is added only where room is left, though RtlIntegerToUnicodeString
// insists on that room. Buffers made with `allocate` set come from the pool and go back through
// the two free functions.
static_assert(sizeof(kHigh) / sizeof(kHigh[0]) == 32);

char16_t widen(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c; }

char narrow(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i) {
    // 0xFFFD fills the unassigned places and must not match, so it becomes '?' like other
    // characters outside the code page. 0x20AC sits at index 0 and gives 0x80.
    if (kHigh[i] == c && c != 0xFFFD) return static_cast<char>(0x80 + i);
  }
  return '?';
}

size_t wide_length(PCWSTR text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

NTSTATUS append(PUNICODE_STRING destination, const WCHAR* source, size_t bytes) {
  // Returning here leaves both buffers alone, so an empty source may have a null Buffer.
  if (bytes == 0) return STATUS_SUCCESS;
  if (size_t{destination->Length} + bytes > destination->MaximumLength) return STATUS_BUFFER_TOO_SMALL;
  std::memcpy(reinterpret_cast<char*>(destination->Buffer) + destination->Length, source, bytes);
  destination->Length = static_cast<USHORT>(destination->Length + bytes);
  // The text may fill the buffer exactly. With Length 6 and MaximumLength 12, 6 more bytes leave
  // no room for a terminator, while 4 more put it at index 5.
  if (destination->Length + sizeof(WCHAR) <= destination->MaximumLength)
    destination->Buffer[destination->Length / sizeof(WCHAR)] = 0;
  return STATUS_SUCCESS;
}

}  // namespace
}  // namespace zwin::kernel

extern "C" {

// No text is copied: the string points at `source`, which must live as long as the string is used.
void RtlInitUnicodeString(PUNICODE_STRING text, PCWSTR source) {
  text->Buffer = const_cast<PWSTR>(source);
  if (source == nullptr) {
    text->Length = text->MaximumLength = 0;
    return;
  }
  size_t bytes = zwin::kernel::wide_length(source) * sizeof(WCHAR);
  // Longer text is cut so that length plus terminator, at most 0xFFFE, still fits a USHORT.
  if (bytes > 0xFFFC) bytes = 0xFFFC;
  text->Length = static_cast<USHORT>(bytes);
  text->MaximumLength = static_cast<USHORT>(bytes + sizeof(WCHAR));
}

void RtlInitAnsiString(PANSI_STRING text, const char* source) {
  text->Buffer = const_cast<char*>(source);
  if (source == nullptr) {
    text->Length = text->MaximumLength = 0;
    return;
  }
  size_t bytes = std::strlen(source);
  if (bytes > 0xFFFE) bytes = 0xFFFE;
  text->Length = static_cast<USHORT>(bytes);
  text->MaximumLength = static_cast<USHORT>(bytes + 1);
}

NTSTATUS RtlAppendUnicodeToString(PUNICODE_STRING destination, PCWSTR source) {
  if (source == nullptr) return STATUS_SUCCESS;
  return zwin::kernel::append(destination, source, zwin::kernel::wide_length(source) * sizeof(WCHAR));
}

NTSTATUS RtlAppendUnicodeStringToString(PUNICODE_STRING destination, PCUNICODE_STRING source) {
  return zwin::kernel::append(destination, source->Buffer, source->Length);
}

void RtlCopyUnicodeString(PUNICODE_STRING destination, PCUNICODE_STRING source) {
  if (source == nullptr) {
    destination->Length = 0;
    return;
  }
  // Text that does not fit is cut without an error, and the next line rounds an odd limit down to
  // whole characters: 7 bytes of room take 6.
  USHORT bytes = std::min(source->Length, destination->MaximumLength);
  bytes &= ~USHORT{1};
  std::memcpy(destination->Buffer, source->Buffer, bytes);
  destination->Length = bytes;
  if (bytes + sizeof(WCHAR) <= destination->MaximumLength) destination->Buffer[bytes / sizeof(WCHAR)] = 0;
}

NTSTATUS RtlIntegerToUnicodeString(ULONG value, ULONG base, PUNICODE_STRING text) {
  if (base == 0) base = 10;
  if (base != 2 && base != 8 && base != 10 && base != 16) return STATUS_INVALID_PARAMETER;
  WCHAR digits[33];
  int n = 0;
  // Digits come out lowest first and are reversed into the buffer below. The loop runs at least
  // once, so 0 gives one digit; 255 in base 16 gives two F digits and needs a MaximumLength of 6
  // with the terminator.
  do {
    ULONG d = value % base;
    digits[n++] = static_cast<WCHAR>(d < 10 ? u'0' + d : u'A' + d - 10);
    value /= base;
  } while (value != 0);
  size_t bytes = size_t(n) * sizeof(WCHAR);
  if (bytes + sizeof(WCHAR) > text->MaximumLength) return STATUS_BUFFER_OVERFLOW;
  for (int i = 0; i < n; ++i) text->Buffer[i] = digits[n - 1 - i];
  text->Buffer[n] = 0;
  text->Length = static_cast<USHORT>(bytes);
  return STATUS_SUCCESS;
}

NTSTATUS RtlUnicodeStringToAnsiString(PANSI_STRING destination, PCUNICODE_STRING source, BOOLEAN allocate) {
  size_t chars = source->Length / sizeof(WCHAR);
  if (allocate) {
    destination->Buffer = static_cast<char*>(ExAllocatePoolWithTag(PagedPool, chars + 1, 0x53727453));
    if (destination->Buffer == nullptr) return STATUS_INSUFFICIENT_RESOURCES;
    destination->MaximumLength = static_cast<USHORT>(chars + 1);
  } else if (chars > destination->MaximumLength) {
    return STATUS_BUFFER_OVERFLOW;
  }
  // Each UTF-16 unit becomes exactly one byte, which is why `chars` can size the buffer
  // beforehand.
  for (size_t i = 0; i < chars; ++i) destination->Buffer[i] = zwin::kernel::narrow(source->Buffer[i]);
  destination->Length = static_cast<USHORT>(chars);
  if (chars < destination->MaximumLength) destination->Buffer[chars] = '\0';
  return STATUS_SUCCESS;
}

NTSTATUS RtlAnsiStringToUnicodeString(PUNICODE_STRING destination, const ANSI_STRING* source, BOOLEAN allocate) {
  size_t bytes = size_t{source->Length} * sizeof(WCHAR);
  // Keeps the bytes plus a terminator within the USHORT of MaximumLength.
  if (bytes > 0xFFFC) return STATUS_INVALID_PARAMETER;
  if (allocate) {
    destination->Buffer = static_cast<PWSTR>(ExAllocatePoolWithTag(PagedPool, bytes + sizeof(WCHAR), 0x53727453));
    if (destination->Buffer == nullptr) return STATUS_INSUFFICIENT_RESOURCES;
    destination->MaximumLength = static_cast<USHORT>(bytes + sizeof(WCHAR));
  } else if (bytes > destination->MaximumLength) {
    return STATUS_BUFFER_OVERFLOW;
  }
  for (size_t i = 0; i < source->Length; ++i)
    destination->Buffer[i] = zwin::kernel::widen(static_cast<unsigned char>(source->Buffer[i]));
  destination->Length = static_cast<USHORT>(bytes);
  if (bytes + sizeof(WCHAR) <= destination->MaximumLength) destination->Buffer[source->Length] = 0;
  return STATUS_SUCCESS;
}

// Meant for buffers that came from the pool, not for text set up by RtlInitUnicodeString. Clearing
// the fields makes a second call do nothing.
void RtlFreeUnicodeString(PUNICODE_STRING text) {
  if (text->Buffer != nullptr) ExFreePool(text->Buffer);
  text->Buffer = nullptr;
  text->Length = text->MaximumLength = 0;
}

void RtlFreeAnsiString(PANSI_STRING text) {
  if (text->Buffer != nullptr) ExFreePool(text->Buffer);
  text->Buffer = nullptr;
  text->Length = text->MaximumLength = 0;
}

LONG RtlCompareUnicodeString(PCUNICODE_STRING a, PCUNICODE_STRING b, BOOLEAN case_insensitive) {
  std::u16string x = zwin::kernel::from_unicode(a);
  std::u16string y = zwin::kernel::from_unicode(b);
  if (case_insensitive) {
    x = zwin::kernel::fold(x);
    y = zwin::kernel::fold(y);
  }
  // Units are compared by their values, with no language rules, and the result is reduced to -1, 0
  // or 1.
  return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
}

}  // extern "C"
