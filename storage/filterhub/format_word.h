#pragma once
// Attributes the dispatcher computes from the compression code (143) and the
// format flags (144): the composed format word (20) and the compression type
// number (190). Their parts are read and written through the descriptor's
// own filter procedure, so a filter that keeps 143 and 144 itself is heard.

#include "stgfilter.h"

namespace filterhub {

struct Answer {
  DWORD value = 0;
  ZERR status = 0;
};

// One message to a filter procedure.
Answer call_filter(STORAGEPROC proc, void* data, UINT message, WPARAM wParam, LPARAM lParam, ZERR status_in = 0);

// True when exactly one bit of `value` is set.
constexpr bool single_bit(DWORD value) { return value != 0 && (value & (value - 1)) == 0; }

Answer get_format_word(STORAGEPROC proc, void* data);
// Sets 143 and 144 from a word; the answer is the old word.
Answer set_format_word(STORAGEPROC proc, void* data, DWORD word);
// Messages 6, 7 and 8 on attribute 20.
Answer format_word_flags(STORAGEPROC proc, void* data, UINT message, DWORD mask);

Answer get_type_number(STORAGEPROC proc, void* data);
// Sets 143 from a type number; the answer is the old number.
Answer set_type_number(STORAGEPROC proc, void* data, DWORD number);

}  // namespace filterhub
