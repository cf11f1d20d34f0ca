#pragma once
// The exchanges behind a control's persistence: values read from or
// written to named variants, over a stream's records or a property bag.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "win/ocx/prop_exchange.h"

namespace zwin::ocx {

// A named value, owned.
struct Record {
  std::string name;
  VARIANT value;
};

class Records {
 public:
  Records() = default;
  Records(Records&& other) noexcept : items_(std::move(other.items_)) {}
  ~Records();
  Records(const Records&) = delete;
  Records& operator=(const Records&) = delete;
  // Takes over `value`.
  void add(const std::string& name, VARIANT value);
  const VARIANT* find(const std::string& name) const;
  const std::vector<Record>& items() const { return items_; }

 private:
  std::vector<Record> items_;
};

// The stream form of records: "ZPX1", a count, then per record its name,
// its type (VT_I2, VT_I4, VT_UI4, VT_BOOL, VT_R4 or VT_BSTR) and its bytes,
// little-endian. parse refuses anything else, or any length that runs past
// the data, and then yields nothing.
std::vector<BYTE> serialise(const Records& records);
std::optional<Records> parse(const BYTE* data, size_t size);

class ReadExchange : public CPropExchange {
 public:
  ReadExchange() { m_bLoading = TRUE; }
  BOOL ExchangeProp(LPCSTR name, VARTYPE type, void* value, const void* default_value) override;

 protected:
  // The value stored under `name` (a copy the caller clears), or false.
  virtual bool read(const std::string& name, VARIANT& out) = 0;
};

class WriteExchange : public CPropExchange {
 public:
  WriteExchange() { m_bLoading = FALSE; }
  BOOL ExchangeProp(LPCSTR name, VARTYPE type, void* value, const void* default_value) override;

 protected:
  virtual bool write(const std::string& name, VARIANT& value) = 0;
};

class RecordReadExchange final : public ReadExchange {
 public:
  explicit RecordReadExchange(const Records& records) : records_(records) {}

 protected:
  bool read(const std::string& name, VARIANT& out) override;

 private:
  const Records& records_;
};

class RecordWriteExchange final : public WriteExchange {
 public:
  Records records;

 protected:
  bool write(const std::string& name, VARIANT& value) override;
};

class BagReadExchange final : public ReadExchange {
 public:
  explicit BagReadExchange(IPropertyBag* bag, IErrorLog* log) : bag_(bag), log_(log) {}
  // PX_FontObject against a bag.
  BOOL ExchangeFontObject(LPCSTR name, CFontHolder& font, const FONTDESC* default_font, IDispatch* ambient);

 protected:
  bool read(const std::string& name, VARIANT& out) override;

 private:
  IPropertyBag* bag_;
  IErrorLog* log_;
};

class BagWriteExchange final : public WriteExchange {
 public:
  explicit BagWriteExchange(IPropertyBag* bag) : bag_(bag) {}
  // PX_FontObject against a bag.
  BOOL ExchangeFontObject(LPCSTR name, CFontHolder& font, const FONTDESC* default_font, IDispatch* ambient);
  bool failed = false;

 protected:
  bool write(const std::string& name, VARIANT& value) override;

 private:
  IPropertyBag* bag_;
};

}  // namespace zwin::ocx
