#pragma once
// The typed values the hub and the trap server keep every enhancement
// setting and trap field in: a value knows how to reach its module setting
// through the scheduler, how to write itself into a profile and back, and
// whether profiles keep it at all. A choice is what a value may be: one
// value, a range or a list.

#include <memory>
#include <string>
#include <vector>

#include "windows.h"
#include "zerr.h"

class ZvrScan;
class ZValue;

// A choice: the allowed value or values, by index.
class ZChoice {
 public:
  virtual ~ZChoice() = default;
  // The value at an index, or null.
  virtual ZValue* Item(LONG index) = 0;
};

// One value. As a choice it is itself at the indexes 0, -1, -2 and -3.
class ZValue : public ZChoice {
 public:
  ZValue* Item(LONG index) override;
  virtual std::unique_ptr<ZValue> Clone() const = 0;
  // Takes the other value's fields when it is of the same kind; false when
  // it is not.
  virtual bool CopyFrom(const ZValue& other) = 0;
  virtual BOOL HasValue() const { return 1; }
  virtual BOOL IsPersistent() const = 0;
  // The value as a profile writes it; each value gives its own text.
  virtual std::string ToText() const = 0;
  virtual void FromText(const char* text) = 0;
  virtual ZERR ApplyToModule(ZvrScan& impl) = 0;
  virtual ZERR ReadFromModule(ZvrScan& impl) = 0;
};

// A 32-bit signed value, bound to a module setting (0: none). A live value
// comes from the module: it is read before every get and never written.
class ZLongValue : public ZValue {
 public:
  ZLongValue(DWORD moduleId = 0, LONG value = 0, BOOL persistent = 0, BOOL live = 0)
      : moduleId(moduleId), value(value), persistent(persistent), live(live) {}

  std::unique_ptr<ZValue> Clone() const override { return std::make_unique<ZLongValue>(*this); }
  bool CopyFrom(const ZValue& other) override;
  BOOL IsPersistent() const override { return persistent; }
  std::string ToText() const override;
  // Decimal, "0x" hexadecimal or (with a leading 0) octal.
  void FromText(const char* text) override;
  ZERR ApplyToModule(ZvrScan& impl) override;
  ZERR ReadFromModule(ZvrScan& impl) override;
  virtual void SetLong(LONG v) { value = v; }
  virtual BOOL IsLive() const { return live; }
  virtual LONG GetLong() const { return value; }

  DWORD moduleId;
  LONG value;
  BOOL persistent;
  BOOL live;
};

// A text of at most 255 characters; never written to a module.
class ZStringValue : public ZValue {
 public:
  static constexpr size_t kCapacity = 256;
  explicit ZStringValue(const char* text = nullptr, BOOL persistent = 0) : persistent(persistent) { SetText(text); }

  std::unique_ptr<ZValue> Clone() const override { return std::make_unique<ZStringValue>(*this); }
  bool CopyFrom(const ZValue& other) override;
  // The text's length plus 1, 0 when empty.
  BOOL HasValue() const override { return static_cast<BOOL>(length); }
  BOOL IsPersistent() const override { return persistent; }
  std::string ToText() const override { return text; }
  void FromText(const char* t) override { SetText(t); }
  ZERR ApplyToModule(ZvrScan&) override { return ZERR_OK; }
  ZERR ReadFromModule(ZvrScan&) override { return ZERR_OK; }
  // Copies at most 255 characters; null empties the text.
  virtual void SetText(const char* t);
  virtual const char* GetText() const { return text; }
  // Copies at most `size` bytes of the text with its terminator (fewer
  // when it is shorter); nothing when size is 0 or less.
  virtual void CopyText(char* buffer, LONG size) const;

  char text[kCapacity] = "";
  DWORD length = 0;
  BOOL persistent;
};

// A trap's action: its module setting (the board's check enable) gets 1
// unless the action is Ignore (1), which switches the check off.
class ZActionValue : public ZLongValue {
 public:
  ZActionValue(DWORD moduleId, LONG action) : ZLongValue(moduleId, action, 1, 0) {}
  std::unique_ptr<ZValue> Clone() const override { return std::make_unique<ZActionValue>(*this); }
  ZERR ApplyToModule(ZvrScan& impl) override;
};

// The values from minimum to maximum by step. Item -1 and -2 are the bounds,
// 0 to Count - 1 the values; each answer overwrites the one before.
class ZChoiceLongRange : public ZChoice {
 public:
  ZChoiceLongRange(LONG minimum, LONG maximum, LONG step = 1) : minimum(minimum), maximum(maximum), step(step) {}
  ZValue* Item(LONG index) override;
  // (maximum - minimum) / step; 0 for a step of 0.
  LONG Count() const;

  LONG minimum;
  LONG maximum;
  LONG step;
  ZLongValue item;
};

// An ordered list of owned values. Item -1 is the first, -2 the last.
class ZChoiceArray : public ZChoice {
 public:
  ZValue* Item(LONG index) override;
  virtual void Add(std::unique_ptr<ZValue> value);
  // An index at or past the end does nothing.
  virtual void Remove(LONG index);
  virtual LONG Count() const { return static_cast<LONG>(items_.size()); }

 private:
  std::vector<std::unique_ptr<ZValue>> items_;
};
