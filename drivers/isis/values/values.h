#pragma once
// The typed values of the ISIS parameters: a value is also a choice list of
// itself alone; lists own their values.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "module_link.h"

namespace zvrscan {

class ZValue;

constexpr DWORD kValueFlags = 0x40000;

class ZChoice {
 public:
  virtual ~ZChoice() = default;
  virtual int count() const = 0;
  virtual ZValue* at(int index) const = 0;
  virtual DWORD flags() const { return kValueFlags; }
};

class ZValue : public ZChoice {
 public:
  int count() const override { return 1; }
  // Itself for 0, -1 and -2.
  ZValue* at(int index) const override;
  virtual std::unique_ptr<ZValue> clone() const = 0;
  // Copies another value of the same class; false (nothing copied) for another class.
  virtual bool assign(const ZValue& other) = 0;
  virtual LONG length() const { return 1; }
  virtual const char* text() const = 0;
  virtual void parse(const char* text) = 0;
  virtual void write(ModuleLink&) {}
  virtual void read(ModuleLink&) {}
};

// An ordered list of owned values; -1 means the first, -2 the last.
class ZChoiceArray : public ZChoice {
 public:
  ZChoiceArray() = default;
  // The values in order (the list takes them).
  ZChoiceArray(std::unique_ptr<ZValue>* values, int count) {
    for (int i = 0; i < count; ++i) add(std::move(values[i]));
  }
  int count() const override { return static_cast<int>(values_.size()); }
  ZValue* at(int index) const override;
  void add(std::unique_ptr<ZValue> value);
  void remove(int index);

 private:
  std::vector<std::unique_ptr<ZValue>> values_;
};

// The text of a number, one buffer per object.
using NumberText = std::array<char, 16>;

class ZLongValue : public ZValue {
 public:
  explicit ZLongValue(LONG value = 0, DWORD settingId = 0) : value_(value), settingId_(settingId) {}
  std::unique_ptr<ZValue> clone() const override { return std::make_unique<ZLongValue>(*this); }
  bool assign(const ZValue& other) override;
  const char* text() const override;
  // Decimal, hexadecimal after 0x, octal after a leading 0; 0 for no number.
  void parse(const char* text) override;
  void write(ModuleLink& module) override;
  void read(ModuleLink& module) override;
  void set(LONG value) { value_ = value; }
  LONG get() const { return value_; }
  DWORD settingId() const { return settingId_; }

 private:
  LONG value_;
  DWORD settingId_;
  mutable NumberText text_{};
};

class ZStringValue : public ZValue {
 public:
  explicit ZStringValue(const char* text = nullptr) { set(text); }
  std::unique_ptr<ZValue> clone() const override { return std::make_unique<ZStringValue>(*this); }
  bool assign(const ZValue& other) override;
  // The text's length plus one; 0 after a set from nothing.
  LONG length() const override { return length_; }
  const char* text() const override { return text_.c_str(); }
  void parse(const char* text) override { set(text); }
  void set(const char* text);
  const char* get() const { return text_.c_str(); }
  // size <= 0: the whole text with its zero; else at most size characters,
  // without the zero when the text fills them. Returns the bytes copied.
  LONG copy(char* buffer, LONG size) const;

 private:
  std::string text_;
  LONG length_ = 0;
};

class ZRationalValue : public ZValue {
 public:
  ZRationalValue(LONG numerator = 0, LONG denominator = 1) : numerator_(numerator), denominator_(denominator) {}
  std::unique_ptr<ZValue> clone() const override { return std::make_unique<ZRationalValue>(*this); }
  bool assign(const ZValue& other) override;
  const char* text() const override;
  void parse(const char* text) override;
  void set(LONG value) { set(value, 1); }
  // A denominator of 0 is refused (false, nothing set).
  bool set(const LONG (&record)[2]) { return set(record[0], record[1]); }
  bool set(LONG numerator, LONG denominator);
  // Rounded toward zero; 0 for a denominator of 0.
  LONG integer() const;
  LONG numerator() const { return numerator_; }
  LONG denominator() const { return denominator_; }

 private:
  LONG numerator_;
  LONG denominator_;
  mutable NumberText text_{};
};

// Parses a number as the C library's base-0 conversion does, kept to 32 bits.
LONG parse_long(const char* text);

}  // namespace zvrscan
