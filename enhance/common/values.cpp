/*
 * Moves values between memory, profile text and a module setting reached through the ZvrScan
 * passed in. A number carries the module id it is written to and read from, and id 0 makes both
 * calls succeed without touching a module. Item answers with a borrowed pointer, or null for an
 * index the choice does not have, so callers must test it.
 */
#include "values.h"

#include <cstdlib>
#include <cstring>

#include "zvr_scan.h"

ZValue* ZValue::Item(LONG index) { return index >= -3 && index <= 0 ? this : nullptr; }

bool ZLongValue::CopyFrom(const ZValue& other) {
  const auto* from = dynamic_cast<const ZLongValue*>(&other);
  if (from == nullptr) return false;
  moduleId = from->moduleId;
  value = from->value;
  persistent = from->persistent;
  live = from->live;
  return true;
}

std::string ZLongValue::ToText() const { return std::to_string(value); }

void ZLongValue::FromText(const char* text) {
  // strtoll keeps 0xFFFFFFFF whole, which then reads as -1 as on a 32-bit
  // long; text that is no number reads 0.
  value = static_cast<LONG>(std::strtoll(text != nullptr ? text : "", nullptr, 0));
}

ZERR ZLongValue::ApplyToModule(ZvrScan& impl) {
  if (moduleId == 0 || live) return ZERR_OK;
  return impl.WriteSetting(moduleId, static_cast<DWORD>(value));
}

ZERR ZLongValue::ReadFromModule(ZvrScan& impl) {
  if (moduleId == 0) return ZERR_OK;
  // Starts from the present value because an offline ReadSetting answers ZERR_OK without filling
  // it; the value then stays as it was.
  DWORD read = static_cast<DWORD>(value);
  const ZERR status = impl.ReadSetting(moduleId, &read);
  if (status == ZERR_OK) value = static_cast<LONG>(read);
  return status;
}

bool ZStringValue::CopyFrom(const ZValue& other) {
  const auto* from = dynamic_cast<const ZStringValue*>(&other);
  if (from == nullptr) return false;
  std::memcpy(text, from->text, sizeof text);
  length = from->length;
  persistent = from->persistent;
  return true;
}

void ZStringValue::SetText(const char* t) {
  const size_t n = t != nullptr ? ::strnlen(t, kCapacity - 1) : 0;
  std::memcpy(text, t != nullptr ? t : "", n);
  text[n] = '\0';
  // The length counts the terminator: "abc" gives 4, while an empty text gives 0 so that HasValue
  // is false.
  length = n == 0 ? 0 : static_cast<DWORD>(n + 1);
}

void ZStringValue::CopyText(char* buffer, LONG size) const {
  if (buffer == nullptr || size <= 0) return;
  const size_t whole = std::strlen(text) + 1;
  std::memcpy(buffer, text, whole < static_cast<size_t>(size) ? whole : static_cast<size_t>(size));
}

ZERR ZActionValue::ApplyToModule(ZvrScan& impl) {
  if (moduleId == 0) return ZERR_OK;
  return impl.WriteSetting(moduleId, value == 1 ? 0 : 1);
}

ZValue* ZChoiceLongRange::Item(LONG index) {
  LONG v = 0;
  if (index == -1) {
    v = minimum;
  } else if (index == -2) {
    v = maximum;
  } else if (index >= 0 && index < Count()) {
    // The product is taken in 64 bits so it cannot overflow. From 0 to 100 by 10, Count is 10:
    // index 9 gives 90, and 100 comes from index -2.
    v = static_cast<LONG>(minimum + static_cast<int64_t>(index) * step);
  } else {
    return nullptr;
  }
  item = ZLongValue(0, v);
  return &item;
}

LONG ZChoiceLongRange::Count() const {
  if (step == 0) return 0;
  return static_cast<LONG>((static_cast<int64_t>(maximum) - minimum) / step);
}

ZValue* ZChoiceArray::Item(LONG index) {
  // Must come first, since front and back are undefined on an empty vector.
  if (items_.empty()) return nullptr;
  if (index == -1) return items_.front().get();
  if (index == -2) return items_.back().get();
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

void ZChoiceArray::Add(std::unique_ptr<ZValue> value) {
  if (value != nullptr) items_.push_back(std::move(value));
}

void ZChoiceArray::Remove(LONG index) {
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return;
  // Destroys the value, so pointers Item gave for it die; later values move down one index.
  items_.erase(items_.begin() + index);
}
