// The value classes.

#include "values.h"

#include <cstdio>
#include <cstdlib>

namespace zvrscan {

namespace {

// The text lives in the caller's buffer, so the pointer is good until that object's next text()
// call. The longest 32-bit number, -2147483648, takes 11 characters and the zero, within the 16.
const char* number_text(NumberText& buffer, LONG value) {
  std::snprintf(buffer.data(), buffer.size(), "%ld", static_cast<long>(value));
  return buffer.data();
}

}  // namespace

LONG parse_long(const char* text) {
  if (text == nullptr) return 0;
  // "0x10" gives 16, "010" gives 8 and "12abc" gives 12, since conversion stops at the first
  // character that doesn't fit.
  return static_cast<LONG>(std::strtol(text, nullptr, 0));
}

ZValue* ZValue::at(int index) const {
  return index == 0 || index == -1 || index == -2 ? const_cast<ZValue*>(this) : nullptr;
}

ZValue* ZChoiceArray::at(int index) const {
  if (index == -1) index = 0;
  // With three values -2 becomes 2. In an empty list -2 becomes -1 and -1 becomes 0, and the range
  // check below turns both into null.
  if (index == -2) index = count() - 1;
  if (index < 0 || index >= count()) return nullptr;
  return values_[static_cast<size_t>(index)].get();
}

void ZChoiceArray::add(std::unique_ptr<ZValue> value) {
  if (value) values_.push_back(std::move(value));
}

void ZChoiceArray::remove(int index) {
  if (index < 0 || index >= count()) return;
  // Destroys the value, and the later ones move down by one index.
  values_.erase(values_.begin() + index);
}

bool ZLongValue::assign(const ZValue& other) {
  const auto* source = dynamic_cast<const ZLongValue*>(&other);
  if (source == nullptr) return false;
  value_ = source->value_;
  // The setting id travels with the value, so after an assign the target reads and writes the
  // source's module setting.
  settingId_ = source->settingId_;
  return true;
}

const char* ZLongValue::text() const { return number_text(text_, value_); }

void ZLongValue::parse(const char* text) { value_ = parse_long(text); }

void ZLongValue::write(ModuleLink& module) {
  // Id 0 marks a value without a module setting; read() skips it too.
  if (settingId_ != 0) module.set(settingId_, value_);
}

void ZLongValue::read(ModuleLink& module) {
  LONG value = 0;
  // A failed get leaves the earlier value standing.
  if (settingId_ != 0 && module.get(settingId_, 0, &value) == ZERR_OK) value_ = value;
}

bool ZStringValue::assign(const ZValue& other) {
  const auto* source = dynamic_cast<const ZStringValue*>(&other);
  if (source == nullptr) return false;
  text_ = source->text_;
  length_ = source->length_;
  return true;
}

void ZStringValue::set(const char* text) {
  text_ = text != nullptr ? text : "";
  // "abc" has length 4 and "" has length 1; only null gives 0, though the stored text is empty in
  // both of the last cases.
  length_ = text != nullptr ? static_cast<LONG>(text_.size() + 1) : 0;
}

LONG ZStringValue::copy(char* buffer, LONG size) const {
  if (buffer == nullptr) return 0;
  const LONG whole = static_cast<LONG>(text_.size()) + 1;
  // For "abc" whole is 4: size 2 copies "ab" without a zero and returns 2, while size 0 or 10
  // copies all 4 bytes. With size <= 0 the buffer must therefore hold the whole text.
  const LONG count = size <= 0 || size > whole ? whole : size;
  text_.copy(buffer, static_cast<size_t>(count));
  // string::copy stops after the last character and adds no zero, so the final byte is filled
  // here.
  if (count == whole) buffer[count - 1] = '\0';
  return count;
}

bool ZRationalValue::assign(const ZValue& other) {
  const auto* source = dynamic_cast<const ZRationalValue*>(&other);
  if (source == nullptr) return false;
  numerator_ = source->numerator_;
  denominator_ = source->denominator_;
  return true;
}

// Only the integer part goes into the text: 7/2 is written as "3", and parse() makes that 3/1.
const char* ZRationalValue::text() const { return number_text(text_, integer()); }

void ZRationalValue::parse(const char* text) { set(parse_long(text), 1); }

bool ZRationalValue::set(LONG numerator, LONG denominator) {
  if (denominator == 0) return false;
  numerator_ = numerator;
  denominator_ = denominator;
  return true;
}

LONG ZRationalValue::integer() const {
  // set() refuses a zero denominator but the constructor takes one, so the division needs this
  // check.
  if (denominator_ == 0) return 0;
  // INT_MIN / -1 would trap: it reads as the numerator.
  if (denominator_ == -1) return static_cast<LONG>(0u - static_cast<DWORD>(numerator_));
  return numerator_ / denominator_;
}

}  // namespace zvrscan
