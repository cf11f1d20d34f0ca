// Property exchange: the PX_ functions, the reset exchange, and the
// exchanges over records (streams) and property bags.

#include <cstring>

#include "exchanges.h"
#include "win/ocx/font_object.h"

namespace zwin::ocx {
namespace {

// Moves control properties between C variables and storage, with one call serving both directions.
// The PX_ functions pass a variant type and a pointer to ExchangeProp; the exchange behind it
// converts through a VARIANT and then reads, writes or resets the value. Stores are named records,
// which serialise and parse turn into and out of a byte block, or a host's property bag. A font
// travels as several dotted keys, or as a single object where a bag is used. When loading, a
// missing property takes its default.
constexpr char kMagic[4] = {'Z', 'P', 'X', '1'};
constexpr size_t kMaxName = 1024;
constexpr size_t kMaxRecords = 65536;

// The C value at `value` as a variant of `type`.
VARIANT to_variant(VARTYPE type, const void* value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = type;
  switch (type) {
    case VT_I2:
      v.iVal = *static_cast<const SHORT*>(value);
      break;
    case VT_I4:
      v.lVal = *static_cast<const LONG*>(value);
      break;
    case VT_UI4:
      v.ulVal = *static_cast<const ULONG*>(value);
      break;
    case VT_BOOL:
      // `value` points to a C type, not to the variant's own: an int-sized BOOL for VT_BOOL and a
      // std::string for VT_BSTR. Any nonzero BOOL becomes VARIANT_TRUE. The BSTR made below is
      // new, so the caller must clear the result.
      v.boolVal = *static_cast<const BOOL*>(value) ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case VT_R4:
      v.fltVal = *static_cast<const float*>(value);
      break;
    case VT_BSTR:
      v.bstrVal = com::bstr_from_ansi(*static_cast<const std::string*>(value));
      break;
    default:
      v.vt = VT_EMPTY;
      break;
  }
  return v;
}

// Stores a variant already of `type` at `value`.
void from_variant(VARTYPE type, const VARIANT& v, void* value) {
  switch (type) {
    case VT_I2:
      *static_cast<SHORT*>(value) = v.iVal;
      break;
    case VT_I4:
      *static_cast<LONG*>(value) = v.lVal;
      break;
    case VT_UI4:
      *static_cast<ULONG*>(value) = v.ulVal;
      break;
    case VT_BOOL:
      *static_cast<BOOL*>(value) = v.boolVal != 0;
      break;
    case VT_R4:
      *static_cast<float*>(value) = v.fltVal;
      break;
    case VT_BSTR:
      *static_cast<std::string*>(value) = com::ansi_from_bstr(v.bstrVal);
      break;
    default:
      break;
  }
}

// A null default means there is none, and the variable keeps what it holds; the PX_ overloads
// without a default rely on this. Going through a variant also normalises a BOOL, so a default of
// 5 arrives as 1.
void copy_default(VARTYPE type, const void* default_value, void* value) {
  if (default_value == nullptr) return;
  VARIANT v = to_variant(type, default_value);
  from_variant(type, v, value);
  VariantClear(&v);
}

// The gate in front of the conversions. A type added here also needs a case in to_variant,
// from_variant, serialise and parse, and in value_size if its length is fixed.
bool known_type(VARTYPE type) {
  return type == VT_I2 || type == VT_I4 || type == VT_UI4 || type == VT_BOOL || type == VT_R4 || type == VT_BSTR;
}

// Low byte first whatever the machine's order: 0x1234 is stored as 34 12. Reader puts the bytes
// together the same way.
void put_u16(std::vector<BYTE>& out, uint16_t v) {
  out.push_back(static_cast<BYTE>(v));
  out.push_back(static_cast<BYTE>(v >> 8));
}
void put_u32(std::vector<BYTE>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

class Reader {
 public:
  Reader(const BYTE* data, size_t size) : data_(data), size_(size) {}
  bool u16(uint16_t& v) {
    // at_ never passes size_, so this subtraction cannot wrap, whereas adding an untrusted length
    // to at_ could. A failed read moves nothing and leaves the output as it was.
    if (size_ - at_ < 2) return false;
    v = static_cast<uint16_t>(data_[at_] | (data_[at_ + 1] << 8));
    at_ += 2;
    return true;
  }
  bool u32(uint32_t& v) {
    if (size_ - at_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data_[at_ + i]) << (8 * i);
    at_ += 4;
    return true;
  }
  // Hands out a pointer into the caller's buffer, not a copy, so it is good only while that buffer
  // lives.
  bool bytes(size_t n, const BYTE*& p) {
    if (size_ - at_ < n) return false;
    p = data_ + at_;
    at_ += n;
    return true;
  }
  bool done() const { return at_ == size_; }

 private:
  const BYTE* data_;
  size_t size_;
  size_t at_ = 0;
};

// The stored length of the fixed-size types. A BOOL takes 2 bytes because the VARIANT_BOOL is
// stored, not the 4-byte C BOOL.
size_t value_size(VARTYPE type) {
  switch (type) {
    case VT_I2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

Records::~Records() {
  for (Record& r : items_) VariantClear(&r.value);
}

// Takes over `value`, including any BSTR in it, and the destructor clears it later. Names are
// unique and compared exactly; a repeated name replaces the value but keeps its place in the
// order.
void Records::add(const std::string& name, VARIANT value) {
  for (Record& r : items_) {
    if (r.name == name) {
      VariantClear(&r.value);
      r.value = value;
      return;
    }
  }
  items_.push_back({name, value});
}

// The pointer refers into the list, so a later add may leave it dangling. The records still own
// the value.
const VARIANT* Records::find(const std::string& name) const {
  for (const Record& r : items_) {
    if (r.name == name) return &r.value;
  }
  return nullptr;
}

// Layout: magic, 32-bit count, then for each record a 16-bit name length, the name, a 16-bit type,
// a 32-bit value length and the value. A single VT_I2 record "A" holding 5 takes 8 bytes of header
// and 2 + 1 + 2 + 4 + 2 = 11 of record, 19 in all.
std::vector<BYTE> serialise(const Records& records) {
  std::vector<BYTE> out(kMagic, kMagic + 4);
  put_u32(out, static_cast<uint32_t>(records.items().size()));
  for (const Record& r : records.items()) {
    put_u16(out, static_cast<uint16_t>(r.name.size()));
    out.insert(out.end(), r.name.begin(), r.name.end());
    put_u16(out, r.value.vt);
    switch (r.value.vt) {
      case VT_I2:
      case VT_BOOL:
        put_u32(out, 2);
        // iVal and boolVal share storage in the variant, as lVal and ulVal do below, so one case
        // serves both types.
        put_u16(out, static_cast<uint16_t>(r.value.iVal));
        break;
      case VT_I4:
      case VT_UI4:
        put_u32(out, 4);
        put_u32(out, r.value.ulVal);
        break;
      case VT_R4: {
        uint32_t bits;
        // The float's bits are copied, not its value converted: 1.0f goes out as 0x3F800000.
        std::memcpy(&bits, &r.value.fltVal, 4);
        put_u32(out, 4);
        put_u32(out, bits);
        break;
      }
      case VT_BSTR: {
        const std::string text = com::ansi_from_bstr(r.value.bstrVal);
        put_u32(out, static_cast<uint32_t>(text.size()));
        out.insert(out.end(), text.begin(), text.end());
        break;
      }
      default:
        put_u32(out, 0);
        break;
    }
  }
  return out;
}

// All or nothing: any bad field gives nullopt, and the records read so far are freed by their
// destructor. The 8-byte minimum is the magic plus the count.
std::optional<Records> parse(const BYTE* data, size_t size) {
  if (data == nullptr || size < 8 || std::memcmp(data, kMagic, 4) != 0) return std::nullopt;
  Reader in(data + 4, size - 4);
  uint32_t count = 0;
  if (!in.u32(count) || count > kMaxRecords) return std::nullopt;
  Records records;
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t name_length = 0, type = 0;
    uint32_t length = 0;
    const BYTE* name = nullptr;
    const BYTE* bytes = nullptr;
    // The order matters: each length is read and checked before the bytes it governs are taken,
    // and || stops at the first failure.
    if (!in.u16(name_length) || name_length == 0 || name_length > kMaxName || !in.bytes(name_length, name) ||
        !in.u16(type) || !known_type(type) || !in.u32(length) || !in.bytes(length, bytes))
      return std::nullopt;
    // Must come before the switch, which reads 2 or 4 bytes without looking at the length. Only
    // text may have a free length, zero included.
    if (type != VT_BSTR && length != value_size(type)) return std::nullopt;
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    switch (type) {
      case VT_I2:
      case VT_BOOL:
        v.iVal = static_cast<SHORT>(bytes[0] | (bytes[1] << 8));
        break;
      case VT_BSTR:
        v.bstrVal = com::bstr_from_ansi(std::string_view(reinterpret_cast<const char*>(bytes), length));
        break;
      default: {
        uint32_t bits = 0;
        for (int b = 0; b < 4; ++b) bits |= static_cast<uint32_t>(bytes[b]) << (8 * b);
        if (type == VT_R4) {
          std::memcpy(&v.fltVal, &bits, 4);
        } else {
          v.ulVal = bits;
        }
        break;
      }
    }
    records.add(std::string(reinterpret_cast<const char*>(name), name_length), v);
  }
  // Bytes left over after the last record mean the count and the data disagree, so the block is
  // refused.
  if (!in.done()) return std::nullopt;
  return records;
}

// A property that is absent is normal: it gets the default and TRUE. One that is present but does
// not convert also gets the default, but returns FALSE. For example, a stored VT_I4 of 70000 read
// as VT_I2 overflows and takes this second path, while 7 converts.
BOOL ReadExchange::ExchangeProp(LPCSTR name, VARTYPE type, void* value, const void* default_value) {
  if (name == nullptr || value == nullptr || !known_type(type)) return FALSE;
  VARIANT stored;
  VariantInit(&stored);
  if (!read(name, stored)) {
    copy_default(type, default_value, value);
    return TRUE;
  }
  VARIANT as;
  VariantInit(&as);
  const HRESULT hr = VariantChangeType(&as, &stored, 0, type);
  VariantClear(&stored);
  if (FAILED(hr)) {
    copy_default(type, default_value, value);
    return FALSE;
  }
  from_variant(type, as, value);
  VariantClear(&as);
  return TRUE;
}

// The default is ignored, so a value equal to its default is written as well.
BOOL WriteExchange::ExchangeProp(LPCSTR name, VARTYPE type, void* value, const void*) {
  if (name == nullptr || value == nullptr || !known_type(type)) return FALSE;
  VARIANT v = to_variant(type, value);
  const bool ok = write(name, v);
  VariantClear(&v);
  return ok;
}

bool RecordReadExchange::read(const std::string& name, VARIANT& out) {
  const VARIANT* found = records_.find(name);
  // A copy is returned because ExchangeProp clears what it is given, which would otherwise free
  // the BSTR still held by the records.
  return found != nullptr && SUCCEEDED(VariantCopy(&out, found));
}

bool RecordWriteExchange::write(const std::string& name, VARIANT& value) {
  VARIANT copy;
  VariantInit(&copy);
  // The record needs its own copy: add takes ownership, and the caller clears its variant
  // afterwards.
  if (FAILED(VariantCopy(&copy, &value))) return false;
  records.add(name, copy);
  return true;
}

bool BagReadExchange::read(const std::string& name, VARIANT& out) {
  // With no bag each property counts as missing, so a load falls back to the defaults.
  if (bag_ == nullptr) return false;
  const std::u16string wide = zwin::ansi_to_wide(name);
  VariantInit(&out);
  if (FAILED(bag_->Read(wide.c_str(), &out, log_))) {
    VariantClear(&out);
    return false;
  }
  return true;
}

bool BagWriteExchange::write(const std::string& name, VARIANT& value) {
  if (bag_ == nullptr) return false;
  const std::u16string wide = zwin::ansi_to_wide(name);
  if (FAILED(bag_->Write(wide.c_str(), &value))) {
    // Remembers that the bag refused a write, even if the caller ignores the returned FALSE. A
    // null bag returns false without setting it.
    failed = true;
    return false;
  }
  return true;
}

// A font object the bag holds under the name wins; without one (or in a
// form no font object comes of), the attributes' own keys or the default.
BOOL BagReadExchange::ExchangeFontObject(LPCSTR name, CFontHolder& font, const FONTDESC* default_font,
                                         IDispatch* ambient) {
  if (name == nullptr) return FALSE;
  if (bag_ != nullptr) {
    const std::u16string wide = zwin::ansi_to_wide(name);
    VARIANT held;
    VariantInit(&held);
    held.vt = VT_DISPATCH;
    // SetFontDispatch comes last, so the font is touched only when an object really came back. It
    // copies the values, which is why the object can be released straight after.
    const bool taken = SUCCEEDED(bag_->Read(wide.c_str(), &held, log_)) && held.vt == VT_DISPATCH &&
                       held.pdispVal != nullptr && font.SetFontDispatch(held.pdispVal);
    VariantClear(&held);
    if (taken) return TRUE;
  }
  return ExchangeFontProp(name, font, default_font, ambient);
}

BOOL BagWriteExchange::ExchangeFontObject(LPCSTR name, CFontHolder& font, const FONTDESC*, IDispatch*) {
  if (name == nullptr) return FALSE;
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_DISPATCH;
  // The bag gets a detached copy of the font, so a host that edits it does not change the control.
  // The variant owns the new reference and VariantClear gives it up.
  value.pdispVal = CopyFontObject(font);
  const bool ok = write(name, value);
  VariantClear(&value);
  return ok;
}

// Marked as loading so that ExchangeFontProp stores the default values back into the font.
ResetExchange::ResetExchange() { m_bLoading = TRUE; }

BOOL ResetExchange::ExchangeVersion(DWORD& version, DWORD default_version, BOOL) {
  version = default_version;
  m_dwVersion = default_version;
  return TRUE;
}

// Needs no name, as nothing is looked up. A property passed without a default keeps its current
// value.
BOOL ResetExchange::ExchangeProp(LPCSTR, VARTYPE type, void* value, const void* default_value) {
  if (value == nullptr || !known_type(type)) return FALSE;
  copy_default(type, default_value, value);
  return TRUE;
}

}  // namespace zwin::ocx

// --- CPropExchange and the PX_ functions -------------------------------------

CPropExchange::~CPropExchange() = default;

// Loading returns the stored version, or the default when none is stored. Saving writes the
// default version when `convert` is set and the caller's version otherwise: with version 1 and
// default 2, that is 2 or 1. Either way m_dwVersion ends up as the version in use.
BOOL CPropExchange::ExchangeVersion(DWORD& version, DWORD default_version, BOOL convert) {
  if (m_bLoading) {
    ULONG held = default_version;
    const ULONG fallback = default_version;
    BOOL ok = ExchangeProp("_Version", VT_UI4, &held, &fallback);
    version = held;
    m_dwVersion = held;
    return ok;
  }
  ULONG out = convert ? default_version : version;
  m_dwVersion = out;
  return ExchangeProp("_Version", VT_UI4, &out, nullptr);
}

BOOL CPropExchange::ExchangeFontProp(LPCSTR name, CFontHolder& font, const FONTDESC* default_font,
                                     IDispatch* ambient) {
  const std::string base = name != nullptr ? name : "Font";
  // A temporary holder works out the defaults: first the given description or the stock font, then
  // the ambient font over it if that can be read.
  CFontHolder fallback;
  fallback.InitializeFont(default_font);
  if (ambient != nullptr) fallback.SetFontDispatch(ambient);
  // The locals start with the font's present values. Saving writes them out; loading overwrites
  // them, and they reach the font only at the end.
  std::string face = font.GetName();
  float size = static_cast<float>(font.GetSize().int64) / 10000.0f;
  BOOL bold = font.GetBold(), italic = font.GetItalic(), underline = font.GetUnderline();
  BOOL strike = font.GetStrikethrough();
  SHORT weight = font.GetWeight(), charset = font.GetCharset();
  const std::string default_face = fallback.GetName();
  const float default_size = static_cast<float>(fallback.GetSize().int64) / 10000.0f;
  const BOOL default_bold = fallback.GetBold(), default_italic = fallback.GetItalic();
  const BOOL default_underline = fallback.GetUnderline(), default_strike = fallback.GetStrikethrough();
  const SHORT default_weight = fallback.GetWeight(), default_charset = fallback.GetCharset();
  BOOL ok = ExchangeProp((base + ".Name").c_str(), VT_BSTR, &face, &default_face);
  // &= and not &&, so the remaining attributes are still exchanged after one fails, and the result
  // tells whether all of them succeeded.
  ok &= ExchangeProp((base + ".Size").c_str(), VT_R4, &size, &default_size);
  ok &= ExchangeProp((base + ".Bold").c_str(), VT_BOOL, &bold, &default_bold);
  ok &= ExchangeProp((base + ".Italic").c_str(), VT_BOOL, &italic, &default_italic);
  ok &= ExchangeProp((base + ".Underline").c_str(), VT_BOOL, &underline, &default_underline);
  ok &= ExchangeProp((base + ".Strikethrough").c_str(), VT_BOOL, &strike, &default_strike);
  ok &= ExchangeProp((base + ".Weight").c_str(), VT_I2, &weight, &default_weight);
  ok &= ExchangeProp((base + ".Charset").c_str(), VT_I2, &charset, &default_charset);
  if (m_bLoading) {
    font.SetName(face);
    // Back to ten-thousandths of a point with rounding, as the cast alone would cut off: 8.25
    // gives 82500.5 and then 82500. SetSize ignores a result of zero or less, leaving the font's
    // old size.
    font.SetSize(CY{static_cast<LONGLONG>(size * 10000.0f + (size >= 0 ? 0.5f : -0.5f))});
    // Bold is the weight seen as a flag; the flag wins where they differ.
    if (bold && weight < FW_BOLD) weight = FW_BOLD;
    // So a weight of 900 with Bold false loads as 400, and a weight of 400 with Bold true has just
    // become 700.
    if (!bold && weight >= FW_BOLD) weight = 400;
    font.SetWeight(weight);
    font.SetItalic(italic);
    font.SetUnderline(underline);
    font.SetStrikethrough(strike);
    font.SetCharset(charset);
  }
  return ok;
}

BOOL PX_Short(CPropExchange* px, LPCSTR name, SHORT& value, SHORT default_value) {
  return px != nullptr && px->ExchangeProp(name, VT_I2, &value, &default_value);
}
// Without a default a missing property leaves `value` alone, so the caller must have set it before
// loading. The other overloads without a default work the same way.
BOOL PX_Short(CPropExchange* px, LPCSTR name, SHORT& value) {
  return px != nullptr && px->ExchangeProp(name, VT_I2, &value, nullptr);
}
BOOL PX_UShort(CPropExchange* px, LPCSTR name, USHORT& value, USHORT default_value) {
  // Carried as VT_I2 by bit pattern: 40000 is stored as -25536 and comes back as 40000. If the
  // exchange fails early, v still holds the old value, so the assignment back changes nothing.
  SHORT v = static_cast<SHORT>(value);
  const SHORT d = static_cast<SHORT>(default_value);
  const BOOL ok = PX_Short(px, name, v, d);
  value = static_cast<USHORT>(v);
  return ok;
}
BOOL PX_Long(CPropExchange* px, LPCSTR name, LONG& value, LONG default_value) {
  return px != nullptr && px->ExchangeProp(name, VT_I4, &value, &default_value);
}
BOOL PX_Long(CPropExchange* px, LPCSTR name, LONG& value) {
  return px != nullptr && px->ExchangeProp(name, VT_I4, &value, nullptr);
}
BOOL PX_ULong(CPropExchange* px, LPCSTR name, ULONG& value, ULONG default_value) {
  return px != nullptr && px->ExchangeProp(name, VT_UI4, &value, &default_value);
}
BOOL PX_Bool(CPropExchange* px, LPCSTR name, BOOL& value, BOOL default_value) {
  return px != nullptr && px->ExchangeProp(name, VT_BOOL, &value, &default_value);
}
BOOL PX_Bool(CPropExchange* px, LPCSTR name, BOOL& value) {
  return px != nullptr && px->ExchangeProp(name, VT_BOOL, &value, nullptr);
}
BOOL PX_String(CPropExchange* px, LPCSTR name, std::string& value, const std::string& default_value) {
  return px != nullptr && px->ExchangeProp(name, VT_BSTR, &value, &default_value);
}
BOOL PX_String(CPropExchange* px, LPCSTR name, std::string& value) {
  return px != nullptr && px->ExchangeProp(name, VT_BSTR, &value, nullptr);
}
BOOL PX_Float(CPropExchange* px, LPCSTR name, float& value, float default_value) {
  return px != nullptr && px->ExchangeProp(name, VT_R4, &value, &default_value);
}
BOOL PX_Float(CPropExchange* px, LPCSTR name, float& value) {
  return px != nullptr && px->ExchangeProp(name, VT_R4, &value, nullptr);
}
BOOL PX_Color(CPropExchange* px, LPCSTR name, OLE_COLOR& value, OLE_COLOR default_value) {
  // The exchange writes through a ULONG pointer for VT_UI4, so a local ULONG stands between it and
  // the colour.
  ULONG v = value;
  const ULONG d = default_value;
  const BOOL ok = px != nullptr && px->ExchangeProp(name, VT_UI4, &v, &d);
  value = v;
  return ok;
}
BOOL PX_Color(CPropExchange* px, LPCSTR name, OLE_COLOR& value) {
  ULONG v = value;
  const BOOL ok = px != nullptr && px->ExchangeProp(name, VT_UI4, &v, nullptr);
  value = v;
  return ok;
}
BOOL PX_Font(CPropExchange* px, LPCSTR name, CFontHolder& font, const FONTDESC* default_font, IDispatch* ambient) {
  return px != nullptr && px->ExchangeFontProp(name, font, default_font, ambient);
}
BOOL PX_FontObject(CPropExchange* px, LPCSTR name, CFontHolder& font, const FONTDESC* default_font,
                   IDispatch* ambient) {
  if (px == nullptr) return FALSE;
  // The kind of exchange is found at run time because only the bag exchanges can hold an object;
  // the others store the font as separate keys. A null name also differs: the bag exchanges return
  // FALSE, while ExchangeFontProp uses "Font".
  if (auto* bag = dynamic_cast<zwin::ocx::BagReadExchange*>(px))
    return bag->ExchangeFontObject(name, font, default_font, ambient);
  if (auto* bag = dynamic_cast<zwin::ocx::BagWriteExchange*>(px))
    return bag->ExchangeFontObject(name, font, default_font, ambient);
  return px->ExchangeFontProp(name, font, default_font, ambient);
}
BOOL PX_VBXFontConvert(CPropExchange*, CFontHolder&) { return TRUE; }
