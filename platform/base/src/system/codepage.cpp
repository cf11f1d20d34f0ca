// Windows-1252 and UTF-8 to and from UTF-16.

#include "win/codepage.h"

#include <array>

#include "win/error.h"

namespace zwin {
namespace {

// UTF-16 of the bytes 0x80-0x9F; the rest of Windows-1252 is Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
// widen indexes the table with c - 0x80, so it needs an entry for each of these 32 bytes. The five
// bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the same number,
// so they survive a round trip.
static_assert(kHigh.size() == 32);

// Byte 0x80 comes from the table as U+20AC, while 0xE9 lies outside it and stays U+00E9.
char16_t widen(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : char16_t{c}; }

// The byte of a UTF-16 character, or -1.
int narrow(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  // The reverse of widen by linear search: U+20AC is found at index 0 and gives byte 0x80. U+0080
  // is not in the table, so it ends as -1.
  for (size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == c) return static_cast<int>(0x80 + i);
  }
  return -1;
}

// Appends to `out`. A malformed sequence costs one U+FFFD and decoding resumes at the very next
// byte, so a valid character after a broken one is kept. The cut-off pair E2 82 gives two U+FFFD.
void utf8_to_wide(std::string_view text, std::u16string& out) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many continuation bytes follow, and the mask on the next line keeps
    // its payload: 0xE2 announces two and contributes 2.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? c & 7 : extra == 2 ? c & 15 : extra == 1 ? c & 31 : c;
    // A continuation byte cannot start a character; -1 skips the loop below and leads to the
    // replacement.
    if (c >= 0x80 && c < 0xC0) extra = -1;
    size_t j = i + 1;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= text.size() || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) {
        extra = -1;
        break;
      }
      // Six payload bits are added per byte: E2 82 AC goes from 2 to 0x82 to 0x20AC.
      cp = (cp << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
    }
    if (extra < 0 || cp > 0x10FFFF) {
      out.push_back(0xFFFD);
      i += 1;
      continue;
    }
    // Beyond 16 bits a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, which splits into
    // 0x3D and 0x200 and gives D83D DE00.
    if (cp >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i = j;
  }
}

void wide_to_utf8(std::u16string_view text, std::string& out) {
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // Joins a high surrogate with the low one right after it; the bounds test comes before the
    // look ahead, and ++i consumes the second half.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    // The value decides the length, from one to four bytes: U+20AC takes the three-byte branch and
    // becomes E2 82 AC.
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
}

// Apart from CP_UTF8, the pages accepted here are converted as Windows-1252, CP_OEMCP included.
bool known(UINT cp) { return cp == CP_ACP || cp == CP_OEMCP || cp == 1252 || cp == CP_UTF8; }

}  // namespace

char16_t ansi_char_to_wide(unsigned char c) { return widen(c); }

std::u16string ansi_to_wide(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) out.push_back(widen(static_cast<unsigned char>(c)));
  return out;
}

std::string wide_to_ansi(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  // Works on single UTF-16 units, so a surrogate pair turns into two question marks.
  for (char16_t c : text) {
    const int b = narrow(c);
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
  }
  return out;
}

}  // namespace zwin

extern "C" {

int WINAPI MultiByteToWideChar(UINT code_page, DWORD, LPCSTR text, int length, char16_t* out, int capacity) {
  if (!zwin::known(code_page) || text == nullptr || length < -1 || length == 0 || capacity < 0 ||
      (capacity > 0 && out == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1 the terminator is converted and counted, so "abc" gives 4. An explicit length converts
  // just that many bytes and adds no terminator.
  const std::string_view in(text, length == -1 ? std::char_traits<char>::length(text) + 1 : size_t(length));
  std::u16string wide;
  if (code_page == CP_UTF8) {
    zwin::utf8_to_wide(in, wide);
  } else {
    wide = zwin::ansi_to_wide(in);
  }
  // Capacity 0 asks for the size; the conversion has already run, so the answer is exact.
  if (capacity == 0) return static_cast<int>(wide.size());
  // Checked before copying, so a buffer that is too small is left untouched.
  if (wide.size() > static_cast<size_t>(capacity)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  wide.copy(out, wide.size());
  return static_cast<int>(wide.size());
}

int WINAPI WideCharToMultiByte(UINT code_page, DWORD, const char16_t* text, int length, LPSTR out, int capacity,
                               LPCSTR default_char, LPBOOL used_default) {
  if (!zwin::known(code_page) || text == nullptr || length < -1 || length == 0 || capacity < 0 ||
      (capacity > 0 && out == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string_view in(text, length == -1 ? std::char_traits<char16_t>::length(text) + 1 : size_t(length));
  std::string narrow;
  // Cleared up front, since only the Windows-1252 branch can set it.
  if (used_default != nullptr) *used_default = FALSE;
  if (code_page == CP_UTF8) {
    zwin::wide_to_utf8(in, narrow);
  } else {
    // Only the first byte of default_char is used.
    const char fallback = default_char != nullptr ? *default_char : '?';
    for (char16_t c : in) {
      const int b = zwin::narrow(c);
      if (b < 0 && used_default != nullptr) *used_default = TRUE;
      narrow.push_back(b < 0 ? fallback : static_cast<char>(b));
    }
  }
  if (capacity == 0) return static_cast<int>(narrow.size());
  if (narrow.size() > static_cast<size_t>(capacity)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  narrow.copy(out, narrow.size());
  return static_cast<int>(narrow.size());
}

}  // extern "C"
