// The string tokenizer of the scanning API: the n-th token of a short text.

#include <cstring>
#include <string_view>

#include "zrq/helpers.h"

ZERR WINAPI ZRQGetNextToken(LPCSTR text, INT number, LPCSTR delimiters, LPSTR token, BOOL* endFlag) {
  if (text == nullptr || delimiters == nullptr || token == nullptr || endFlag == nullptr) return ZERR_NULL;
  *endFlag = FALSE;
  // The text must fit the work room whole; a cut text could end a token early.
  const size_t length = strnlen(text, ZRQ_TOKEN_TEXT_MAX);
  if (length >= ZRQ_TOKEN_TEXT_MAX) return ZERR_BAD_PARAM;

  const std::string_view rest(text, length);
  const std::string_view separators(delimiters);
  size_t start = rest.find_first_not_of(separators);
  for (INT n = 1; start != std::string_view::npos; ++n) {
    size_t end = rest.find_first_of(separators, start);
    if (end == std::string_view::npos) end = rest.size();
    if (n == number) {
      std::memcpy(token, rest.data() + start, end - start);
      token[end - start] = '\0';
      return ZERR_OK;
    }
    start = rest.find_first_not_of(separators, end);
  }
  *endFlag = TRUE;
  return ZERR_BAD_PARAM;
}
