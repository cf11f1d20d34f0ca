#pragma once
// The user's number format: the decimal and thousands separators of the
// user's settings (HKEY_CURRENT_USER "Control Panel\International", values
// sDecimal and sThousand), "." and "," where they are not set. Code that
// follows the locale when it reads or writes numbers asks here.

#include "win/types.h"

typedef DWORD LCID;
typedef DWORD LCTYPE;

#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_SDECIMAL 0x0000000Eu
#define LOCALE_STHOUSAND 0x0000000Fu

#ifdef __cplusplus
extern "C" {
#endif

WINBASEAPI LCID WINAPI GetUserDefaultLCID(void);
// The text of `type` for `locale` into buffer (size chars with its NUL);
// size 0 asks for the size. Returns the chars written with the NUL, or 0
// with ERROR_INVALID_FLAGS (unknown type), ERROR_INVALID_PARAMETER or
// ERROR_INSUFFICIENT_BUFFER.
WINBASEAPI int WINAPI GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR buffer, int size);

#ifdef __cplusplus
}
#endif

#define GetLocaleInfo GetLocaleInfoA
