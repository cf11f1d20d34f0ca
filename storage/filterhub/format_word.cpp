/*
 * Composes and takes apart attributes 20 and 190 with three lookup tables. Each access goes
 * through call_filter, so the values come from the filter rather than from the header's bytes.
 * Reading gathers 143 and 144 and composes a word from them; writing splits a word and sends 143
 * first, then 144. The flag messages build on both: they write the mask as if it were a word, read
 * it back, and then restore or overwrite what the filter held. A status other than 0 ends each of
 * these paths early.
 */
#include "format_word.h"

#include <iterator>

#include "statuses.h"

namespace filterhub {
namespace {

// Low part of attribute 20 and the compression code it stands for,
// searched from the top (so code 0x4 reads as 0x004).
struct CodeRow {
  DWORD low;
  DWORD code;
};
// Row order matters, as both searches stop at the first match. Low part 0x000 sets code 0x10,
// never 0x1000000, though both compose to 0x000.
constexpr CodeRow kCodeTable[] = {
    {0x000, 0x10},       // ZGCOMPRAW
    {0x001, 0x20},       // ZGCOMPPACKBITS
    {0x002, 0x40},       // ZGCOMPPACKBYTES
    {0x004, 0x4},        // ZGCOMPTIFF2
    {0x008, 0x80},       // ZGCOMPLZW
    {0x010, 0x1},        // ZGCOMPG31D
    {0x120, 0x8},        // ZGCOMPG4
    {0x110, 0x2},        // ZGCOMPG32D
    {0x210, 0x4},        // ZGCOMPTIFF2
    {0x000, 0x1000000},
};
static_assert(std::size(kCodeTable) == 10);

// A bit of attribute 20 and the format flag (144) it stands for.
struct FlagRow {
  DWORD word_bit;
  DWORD flag_bit;
};
// The four lowest flags move up by 12 bits, 0x1 to 0x1000 and so on, because the word's low bits
// 0x7FF hold the compression part. The others keep their place.
constexpr FlagRow kFlagTable[] = {
    {0x800, 0x800},       {0x1000, 0x1},        {0x2000, 0x2},        {0x4000, 0x4},
    {0x8000, 0x8},        {0x10000, 0x10000},   {0x20000, 0x20000},   {0x40000, 0x40000},
    {0x100000, 0x100000}, {0x200000, 0x200000}, {0x400000, 0x400000},
};
static_assert(std::size(kFlagTable) == 11);

// Compression code and its type number (attribute 190).
struct NumberRow {
  DWORD code;
  DWORD number;
};
// Several codes share number 0, so going from code to number and back can change the code: 0x80
// reads as 0, and setting 0 chooses 0x10, the first row with that number.
constexpr NumberRow kNumberTable[] = {
    {0x1, 1},  {0x2, 2},   {0x4, 8},   {0x8, 3},   {0x10, 0},      {0x20, 0},
    {0x40, 6}, {0x80, 0},  {0x100, 9}, {0x200, 7}, {0x10000, 11},  {0x1000000, 0},
};
static_assert(std::size(kNumberTable) == 12);

// Code 0x8 with flags 0x1 gives 0x120 | 0x1000 = 0x1120. A code without a row adds nothing, so its
// word holds flag bits alone.
DWORD compose(DWORD code, DWORD flags) {
  DWORD word = 0;
  for (const CodeRow& row : kCodeTable) {
    if (row.code == code) {
      word = row.low;
      break;
    }
  }
  for (const FlagRow& row : kFlagTable) {
    if (flags & row.flag_bit) word |= row.word_bit;
  }
  return word;
}

// Puts 143 and 144 back as they were.
void restore(STORAGEPROC proc, void* data, DWORD code, DWORD flags) {
  call_filter(proc, data, STGMSG_SETATTR, IMGATTR_COMPFORMAT, static_cast<LPARAM>(code));
  call_filter(proc, data, STGMSG_SETATTR, IMGATTR_FORMATFLAGS, static_cast<LPARAM>(flags));
}

}  // namespace

// The status runs both ways: status_in is what the filter finds there, and what it leaves there
// becomes the answer's status. A filter that does not write it hands status_in back.
Answer call_filter(STORAGEPROC proc, void* data, UINT message, WPARAM wParam, LPARAM lParam, ZERR status_in) {
  Answer answer;
  answer.status = status_in;
  answer.value = proc(data, message, wParam, lParam, &answer.status);
  return answer;
}

Answer get_format_word(STORAGEPROC proc, void* data) {
  Answer code = call_filter(proc, data, STGMSG_GETATTR, IMGATTR_COMPFORMAT, 0);
  if (code.status != 0) return {0, code.status};
  Answer flags = call_filter(proc, data, STGMSG_GETATTR, IMGATTR_FORMATFLAGS, 0);
  if (flags.status != 0) return {0, flags.status};
  return {compose(code.value, flags.value), 0};
}

Answer set_format_word(STORAGEPROC proc, void* data, DWORD word) {
  Answer old = get_format_word(proc, data);
  if (old.status != 0) return old;
  DWORD code = 0;
  for (const CodeRow& row : kCodeTable) {
    // Word 0x1210 has low part 0x210, so it sets code 0x4 and flag 0x1. A low part without a row
    // sends code 0 and leaves the verdict to the filter.
    if (row.low == (word & 0x7FF)) {
      code = row.code;
      break;
    }
  }
  Answer set = call_filter(proc, data, STGMSG_SETATTR, IMGATTR_COMPFORMAT, static_cast<LPARAM>(code));
  if (set.status != 0) return {0, set.status};
  DWORD flags = 0;
  for (const FlagRow& row : kFlagTable) {
    if (word & row.word_bit) flags |= row.flag_bit;
  }
  // 144 is written whole, so flag bits that have no row in the table end up clear. When this call
  // fails, 143 has already changed; format_word_flags relies on its own saved copy to undo that.
  set = call_filter(proc, data, STGMSG_SETATTR, IMGATTR_FORMATFLAGS, static_cast<LPARAM>(flags));
  if (set.status != 0) return {0, set.status};
  return old;
}

Answer format_word_flags(STORAGEPROC proc, void* data, UINT message, DWORD mask) {
  Answer old = get_format_word(proc, data);
  if (old.status != 0) return {0, old.status};
  // The mask is normalised by setting it and reading it back, which changes
  // 143 and 144: keep them to put back.
  Answer code = call_filter(proc, data, STGMSG_GETATTR, IMGATTR_COMPFORMAT, 0);
  Answer flags = call_filter(proc, data, STGMSG_GETATTR, IMGATTR_FORMATFLAGS, 0);
  if (code.status != 0 || flags.status != 0) return {0, code.status != 0 ? code.status : flags.status};
  // From here on the filter may hold the mask's parts, so every failure goes through this to put
  // the saved 143 and 144 back.
  auto fail = [&](ZERR status) {
    restore(proc, data, code.value, flags.value);
    return Answer{0, status};
  };
  Answer set = set_format_word(proc, data, mask);
  if (set.status != 0) return fail(set.status);
  // Reading back shows the form the filter really keeps: mask 0x210 is stored as code 0x4 and
  // returns as 0x004.
  Answer normalised = get_format_word(proc, data);
  if (normalised.status != 0) return fail(normalised.status);
  if (message == STGMSG_TESTFLAGS) {
    restore(proc, data, code.value, flags.value);
    return {old.value & normalised.value, 0};
  }
  // With old word 0x1120 and mask 0x1000, clearing gives 0x120 and setting leaves 0x1120.
  const DWORD word = message == STGMSG_CLEARFLAGS ? old.value & ~normalised.value : old.value | normalised.value;
  set = call_filter(proc, data, STGMSG_SETATTR, IMGATTR_FORMATWORD, static_cast<LPARAM>(word));
  if (set.status != 0) return fail(set.status);
  // 143 and 144 may still hold the mask's parts from the normalising step, so the final word has
  // to be written into them as well.
  set = set_format_word(proc, data, word);
  if (set.status != 0) return fail(set.status);
  return {word, 0};
}

Answer get_type_number(STORAGEPROC proc, void* data) {
  Answer code = call_filter(proc, data, STGMSG_GETATTR, IMGATTR_COMPFORMAT, 0);
  if (code.status != 0) return {0, code.status};
  for (const NumberRow& row : kNumberTable) {
    if (row.code == code.value) return {row.number, 0};
  }
  return {0, kUnsupportedCompression};
}

Answer set_type_number(STORAGEPROC proc, void* data, DWORD number) {
  Answer old = get_type_number(proc, data);
  // A current code without a number fails here, before anything is set.
  if (old.status != 0) return old;
  for (const NumberRow& row : kNumberTable) {
    if (row.number == number) {
      Answer set = call_filter(proc, data, STGMSG_SETATTR, IMGATTR_COMPFORMAT, static_cast<LPARAM>(row.code));
      if (set.status != 0) return {0, set.status};
      return old;
    }
  }
  return {0, kUnsupportedCompression};
}

}  // namespace filterhub
