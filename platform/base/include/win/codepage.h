#pragma once
// The ANSI code page: Windows-1252, the code page the system was written
// for. The libraries' 8-bit strings meet UTF-16 (OLE) strings only through
// these conversions, so bytes such as 0xB3 and 0x80-0x9F keep their
// Windows meaning. Code pages CP_ACP, CP_OEMCP and 1252 convert through
// Windows-1252; CP_UTF8 through UTF-8. A UTF-16 character Windows-1252 has
// no byte for becomes '?' (and *used_default TRUE); the five bytes 1252
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control
// characters of the same value, so every byte survives a round trip.
// Left out: other code pages, flags (accepted and ignored), best-fit mapping.

#include "win/types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001

extern "C" {

// Converts `length` bytes (-1: up to and with the NUL) into at most `capacity`
// UTF-16 characters (0: only counts). The characters written or needed; 0
// with ERROR_INSUFFICIENT_BUFFER or ERROR_INVALID_PARAMETER.
WINBASEAPI int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR text, int length, char16_t* out,
                                          int capacity);
// Converts `length` UTF-16 characters (-1: with the NUL) into at most
// `capacity` bytes (0: only counts).
WINBASEAPI int WINAPI WideCharToMultiByte(UINT code_page, DWORD flags, const char16_t* text, int length, LPSTR out,
                                          int capacity, LPCSTR default_char, LPBOOL used_default);
}

#ifdef __cplusplus
#include <string>
#include <string_view>
namespace zwin {
// The UTF-16 character of one Windows-1252 byte.
WINBASEAPI char16_t ansi_char_to_wide(unsigned char c);
// Windows-1252 <-> UTF-16 of whole strings.
WINBASEAPI std::u16string ansi_to_wide(std::string_view text);
WINBASEAPI std::string wide_to_ansi(std::u16string_view text);
}  // namespace zwin
#endif
