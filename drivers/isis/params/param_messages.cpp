// The parameter and choice messages, one small handler each, found in one
// table by message code.

#include "param_messages.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "isis/pixdrv.h"
#include "zcl/files.h"

namespace zvrscan {

namespace {

// Answers a parameter or choice message by finding its handler in one table and running it on the
// unpacked arguments. A handler looks up the parameter by tag, casts the value to the type the
// message expects and copies data to or from the host's pointer through the shared put helpers.
// Pointers are checked before memory behind them is used, and a missing tag, a missing choice or a
// wrong type ends as "not found". The setters also raise the parameters-changed flag once the
// value is stored.
constexpr SHORT kOk = 0;
constexpr SHORT kBad = PIX_ERR_BAD_PARAM;
constexpr SHORT kNotFound = PIX_ERR_TAG_NOT_FOUND;
constexpr LONG kPlatenInches = 14;

// The arguments of one message, alive only while its handler runs. What the pointer means depends
// on the message: a buffer to fill, data to read, or for set_long the value itself.
struct Call {
  ZvrParams& table;
  SHORT tag;
  SHORT index;  // the high half, signed
  DWORD_PTR value;
  DWORD_PTR pointer;
  // A bare cast with no check of its own; handlers test the address before using the memory.
  template <typename T>
  T* out() const {
    return reinterpret_cast<T*>(pointer);
  }
  Param* param() const { return table.find(tag); }
};

// Gives null both for a null value and for a value of another type, so one test in the caller
// covers a missing tag and a wrong type. Subclasses pass as their base, for example Z_BPS as
// ZLongValue.
template <typename T>
T* as(ZValue* value) {
  return dynamic_cast<T*>(value);
}

bool writable(DWORD_PTR pointer, size_t size) {
  return ZCLIsValidDataPtr(reinterpret_cast<void*>(pointer), static_cast<DWORD>(size), ZCL_PTR_WRITE) != FALSE;
}
// Whether the whole text can be read and ends within `bound` bytes (its
// zero included); the check reads only as far as the text goes.
bool readable_text(DWORD_PTR pointer, size_t bound) {
  const auto* text = reinterpret_cast<const char*>(pointer);
  if (!ZCLIsValidDataPtr(text, static_cast<DWORD>(bound), ZCL_PTR_STRING)) return false;
  // strnlen returns the bound itself when it meets no zero, so the longest text accepted has bound
  // - 1 characters.
  return strnlen(text, bound) < bound;
}
// A text value: the longest whose length a host can give as a 16-bit size.
constexpr size_t kTextBound = 0xFFFF;

// A 32-bit word (or two) written to the pointer: -4501 when it cannot take them.
SHORT put_words(const Call& c, LONG first, const LONG* second = nullptr) {
  const size_t size = second != nullptr ? 8 : 4;
  if (c.pointer == 0 || !writable(c.pointer, size)) return kBad;
  LONG words[2] = {first, second != nullptr ? *second : 0};
  // Copied as bytes because the host's pointer need not be aligned for a LONG.
  std::memcpy(c.out<void>(), words, size);
  return kOk;
}

SHORT put_long(const Call& c, ZValue* value) {
  auto* v = as<ZLongValue>(value);
  return v != nullptr ? put_words(c, v->get()) : kNotFound;
}

SHORT put_rational(const Call& c, ZValue* value) {
  auto* v = as<ZRationalValue>(value);
  if (v == nullptr) return kNotFound;
  // Kept in a local because put_words takes the second word by address. The host receives
  // numerator first, then denominator.
  const LONG denominator = v->denominator();
  return put_words(c, v->numerator(), &denominator);
}

// A string copied to the buffer: `size` 0 the whole text with its zero.
SHORT put_string(const Call& c, ZValue* value, LONG size) {
  auto* v = as<ZStringValue>(value);
  if (v == nullptr) return kNotFound;
  // A null buffer is accepted here and nothing is copied, unlike the number messages, which answer
  // kBad.
  if (c.pointer == 0) return kOk;
  const LONG whole = static_cast<LONG>(std::strlen(v->get())) + 1;
  // Only the bytes the text can need are checked. For "None", 5 bytes with its zero, a size of 100
  // checks 5, a size of 3 checks 3 and a size of 0 checks 5.
  const LONG count = size <= 0 ? whole : std::min(size, whole);
  if (!writable(c.pointer, static_cast<size_t>(count))) return kBad;
  v->copy(c.out<char>(), size);
  return kOk;
}

ZValue* current_of(const Call& c) {
  Param* p = c.param();
  return p != nullptr ? p->current() : nullptr;
}
ZValue* default_of(const Call& c) {
  Param* p = c.param();
  return p != nullptr ? p->defaultValue() : nullptr;
}
// Null when the tag is unknown, the parameter has no choices or the list has nothing at the index.
// The index is passed on signed, so negative ones reach the list too.
ZValue* choice_of(const Call& c) {
  Param* p = c.param();
  const ZChoice* list = p != nullptr ? p->choices() : nullptr;
  return list != nullptr ? list->at(c.index) : nullptr;
}

SHORT get_long(const Call& c) {
  if (c.pointer == 0) return kBad;
  // Tag 0 lists the table instead of reading a value: the index picks a row and the answer is that
  // row's tag. The number of rows comes from get_length with tag 0.
  if (c.tag == 0) {
    if (c.index < 0 || c.index >= c.table.count()) return kNotFound;
    return put_words(c, c.table.keyAt(c.index));
  }
  return put_long(c, current_of(c));
}

SHORT get_rational(const Call& c) {
  if (c.pointer == 0) return kBad;
  if (c.index != 0) return kNotFound;
  return put_rational(c, current_of(c));
}

// The high half is a buffer size here, so it is read unsigned: 0x9000 means 36864 bytes, where a
// negative number would be taken as "the whole text".
SHORT get_string(const Call& c) { return put_string(c, current_of(c), static_cast<WORD>(c.index)); }

SHORT get_length(const Call& c) {
  if (c.pointer == 0) return kBad;
  // Tag 0 answers the number of parameters, the bound for the indexes get_long accepts with tag 0.
  if (c.tag == 0) return put_words(c, c.table.count());
  ZValue* v = current_of(c);
  return v != nullptr ? put_words(c, v->length()) : kNotFound;
}

SHORT set_string(const Call& c) {
  auto* v = as<ZStringValue>(current_of(c));
  if (v == nullptr) return kNotFound;
  if (c.pointer != 0 && !readable_text(c.pointer, kTextBound)) return kBad;
  // A null pointer stores the empty text.
  v->set(c.pointer != 0 ? c.out<const char>() : "");
  set_parameters_changed(true);
  return kOk;
}

SHORT set_long(const Call& c) {
  if (c.index != 0) return kNotFound;
  auto* v = as<ZLongValue>(current_of(c));
  if (v == nullptr) return kNotFound;
  // The pointer argument is the number itself, not an address; only its low 32 bits are kept.
  v->set(static_cast<LONG>(c.pointer));
  set_parameters_changed(true);
  return kOk;
}

// Sets a dependent value, silently skipping a tag that is absent or not a long. The changed flag
// is left to the caller.
void set_tag_long(ZvrParams& table, SHORT tag, LONG value) {
  Param* p = table.find(tag);
  if (auto* v = p != nullptr ? as<ZLongValue>(p->current()) : nullptr) v->set(value);
}

SHORT set_rational(const Call& c) {
  if (c.pointer == 0 || !ZCLIsValidDataPtr(c.out<void>(), 8, ZCL_PTR_READ)) return kBad;
  if (c.index != 0) return kNotFound;
  auto* v = as<ZRationalValue>(current_of(c));
  if (v == nullptr) return kNotFound;
  LONG words[2];
  std::memcpy(words, c.out<void>(), sizeof words);
  // A denominator of 0 is no number: nothing is set.
  if (!v->set(words)) return kBad;
  // Setting the x resolution also resets what depends on it: y takes the same fraction, both
  // positions return to 0 and the platen length is recomputed. Setting y alone touches none of
  // these.
  if (c.tag == PARM_XRESOLUTION) {
    Param* y = c.table.find(PARM_YRESOLUTION);
    if (auto* yv = y != nullptr ? as<ZRationalValue>(y->current()) : nullptr) yv->set(words);
    set_tag_long(c.table, PARM_XPOSITION, 0);
    set_tag_long(c.table, PARM_YPOSITION, 0);
    // The platen's length in lines at the new resolution.
    if (words[0] != 0) {
      // 300/1 gives 14 * 300 = 4200 lines and 301/2 gives 2107. The product is 64-bit because 14
      // times a large numerator would overflow a LONG, and the division relies on set() having
      // refused a denominator of 0 above.
      const auto lines = static_cast<DWORD>(kPlatenInches * static_cast<int64_t>(words[0]) / words[1]);
      set_tag_long(c.table, PARM_PLATENLENGTH, static_cast<LONG>(lines));
    }
  }
  set_parameters_changed(true);
  return kOk;
}

// Unlike get_long, tag 0 has no listing role here; it is looked up like any other tag.
SHORT get_long_def(const Call& c) {
  if (c.pointer == 0) return kBad;
  if (c.index != 0) return kNotFound;
  return put_long(c, default_of(c));
}
SHORT get_rational_def(const Call& c) {
  if (c.pointer == 0) return kBad;
  if (c.index != 0) return kNotFound;
  return put_rational(c, default_of(c));
}
SHORT get_string_def(const Call& c) { return put_string(c, default_of(c), static_cast<WORD>(c.index)); }
SHORT get_length_def(const Call& c) {
  if (c.pointer == 0) return kBad;
  ZValue* v = default_of(c);
  return v != nullptr ? put_words(c, v->length()) : kNotFound;
}

SHORT set_default(const Call& c) { return c.table.reset(c.tag); }

SHORT get_flags(const Call& c) {
  if (c.pointer == 0) return kBad;
  ZValue* v = current_of(c);
  return v != nullptr ? put_words(c, static_cast<LONG>(v->flags())) : kNotFound;
}

// Answers success without writing anything to the pointer.
SHORT get_type(const Call&) { return kOk; }
SHORT save_value(const Call& c) { return c.table.save(c.tag); }
SHORT flush_value(const Call& c) { return c.table.dropSaved(c.tag); }
SHORT restore_value(const Call& c) { return c.table.restore(c.tag); }

// The section at the value argument and the file at the pointer, null for
// the defaults; a name that cannot be read is refused.
SHORT save_or_restore_file(const Call& c, bool read) {
  if (c.value != 0 && !readable_text(c.value, kTextBound)) return kBad;
  // A file name may have at most 259 characters, since its zero must fall within MAX_PATH; a
  // section may be far longer.
  if (c.pointer != 0 && !readable_text(c.pointer, MAX_PATH)) return kBad;
  c.table.fileAll(reinterpret_cast<const char*>(c.value), c.out<const char>(), read);
  return kOk;
}
SHORT save_file(const Call& c) { return save_or_restore_file(c, false); }
SHORT restore_file(const Call& c) { return save_or_restore_file(c, true); }
// Shared by the four affect messages: they count as parameter messages but are answered "not
// found" for every tag.
SHORT affect(const Call&) { return kNotFound; }

SHORT choice_count(const Call& c) {
  if (c.pointer == 0) return kBad;
  Param* p = c.param();
  const ZChoice* list = p != nullptr ? p->choices() : nullptr;
  if (list == nullptr) return kNotFound;
  // The count goes out as a 16-bit value, so only 2 bytes are checked and written, not the 4 of
  // the other numbers.
  if (!writable(c.pointer, 2)) return kBad;
  const auto count = static_cast<SHORT>(list->count());
  std::memcpy(c.out<void>(), &count, sizeof count);
  return kOk;
}

SHORT choice_long(const Call& c) {
  if (c.pointer == 0) return kBad;
  ZValue* v = choice_of(c);
  // Index -3 answers 1 when the list gives no value for it, even if the tag is unknown or has no
  // choices.
  if (v == nullptr && c.index == -3) return put_words(c, 1);
  return put_long(c, v);
}

SHORT choice_rational(const Call& c) {
  if (c.pointer == 0) return kBad;
  return put_rational(c, choice_of(c));
}

// The high half is the choice's index, which leaves no place for a size: the whole text is always
// copied. The host can ask choice_string_len for the room needed.
SHORT choice_string(const Call& c) { return put_string(c, choice_of(c), 0); }

SHORT choice_string_len(const Call& c) {
  if (c.pointer == 0) return kBad;
  auto* v = as<ZStringValue>(choice_of(c));
  // Counts the ending zero, so "None" answers 5 and matches what choice_string copies.
  return v != nullptr ? put_words(c, static_cast<LONG>(std::strlen(v->get())) + 1) : kNotFound;
}

// The flags belong to the whole list, so the index plays no part.
SHORT choice_flags(const Call& c) {
  if (c.pointer == 0) return kBad;
  Param* p = c.param();
  const ZChoice* list = p != nullptr ? p->choices() : nullptr;
  return list != nullptr ? put_words(c, static_cast<LONG>(list->flags())) : kNotFound;
}

struct Handler {
  DWORD message;
  SHORT (*run)(const Call&);
};

// The single source for both is_param_message and param_message: a row added here makes a message
// known and answered at once. The first row with a code wins.
constexpr Handler kHandlers[] = {
    {SCAN_PARM_GET_LONG, get_long},
    {SCAN_PARM_GET_RATIONAL, get_rational},
    {SCAN_PARM_GET_STRING, get_string},
    {SCAN_PARM_GET_LENGTH, get_length},
    {SCAN_PARM_SET_STRING, set_string},
    {SCAN_PARM_SET_LONG, set_long},
    {SCAN_PARM_SET_RATIONAL, set_rational},
    {SCAN_PARM_GET_LONG_DEF, get_long_def},
    {SCAN_PARM_GET_RATIONAL_DEF, get_rational_def},
    {SCAN_PARM_GET_STRING_DEF, get_string_def},
    {SCAN_PARM_GET_LENGTH_DEF, get_length_def},
    {SCAN_PARM_SET_DEFAULT, set_default},
    {SCAN_PARM_GET_FLAGS, get_flags},
    {SCAN_PARM_GET_TYPE, get_type},
    {SCAN_PARM_SAVE_VALUE, save_value},
    {SCAN_PARM_FLUSH_VALUE, flush_value},
    {SCAN_PARM_RESTORE_VALUE, restore_value},
    {SCAN_PARM_SAVE_FILE, save_file},
    {SCAN_PARM_RESTORE_FILE, restore_file},
    {SCAN_PARM_SET_AFFECTCOUNT, affect},
    {SCAN_PARM_SET_AFFECT, affect},
    {SCAN_PARM_GET_AFFECTCOUNT, affect},
    {SCAN_PARM_GET_AFFECT, affect},
    {SCAN_CHOICE_GET_COUNT, choice_count},
    {SCAN_CHOICE_GET_LONG, choice_long},
    {SCAN_CHOICE_GET_RATIONAL, choice_rational},
    {SCAN_CHOICE_GET_STRING, choice_string},
    {SCAN_CHOICE_GET_STRING_LEN, choice_string_len},
    {SCAN_CHOICE_GET_FLAGS, choice_flags},
};

const Handler* find_handler(DWORD message) {
  for (const Handler& h : kHandlers) {
    if (h.message == message) return &h;
  }
  return nullptr;
}

}  // namespace

bool is_param_message(DWORD message) { return find_handler(message) != nullptr; }

SHORT param_message(ZvrParams& table, DWORD message, DWORD_PTR value, DWORD_PTR pointer) {
  const Handler* h = find_handler(message);
  // An unknown message answers kOk just as a handled one can, so ask is_param_message first to
  // tell them apart.
  if (h == nullptr) return kOk;
  const auto word = static_cast<DWORD>(value);
  // A value of 0x0003050E gives tag 1294 and index 3. Both halves become signed, so a high half of
  // 0xFFFD is index -3.
  const Call call{table, static_cast<SHORT>(word & 0xFFFF), static_cast<SHORT>(word >> 16), value, pointer};
  return h->run(call);
}

}  // namespace zvrscan
