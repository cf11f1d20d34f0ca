// VariantChangeType over the types the system uses.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "win/codepage.h"
#include "win/ole.h"

namespace {

// A source value reduced to one of a few kinds.
struct Value {
  // kind tells which field counts: i for integer and boolean, d for real, s for text, unk for
  // object. Nothing is stored for empty.
  enum Kind { empty, integer, real, boolean, text, object } kind = empty;
  long long i = 0;
  double d = 0;
  // A date is computed with like any real; this flag matters only when it is written as text.
  bool is_date = false;
  std::u16string s;
  IUnknown* unk = nullptr;  // not owned
  VARTYPE object_type = VT_UNKNOWN;
};

HRESULT read(const VARIANT& v, Value& out, USHORT flags, VARIANT& holder);

// The default property of an object, for conversions of objects to values.
HRESULT value_property(IUnknown* unk, VARIANT& holder) {
  // A null object has no default property, so it converts to no value type.
  if (unk == nullptr) return DISP_E_TYPEMISMATCH;
  IDispatch* disp = nullptr;
  if (FAILED(unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))) || disp == nullptr)
    return DISP_E_TYPEMISMATCH;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  // The property is read without arguments. Its value lands in holder, which the caller has to
  // clear, and any failure of the object is reported as a type mismatch.
  const HRESULT hr = disp->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &holder, nullptr, nullptr);
  disp->Release();
  return FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
}

// Returns S_OK in all cases so that read_plain can store and return in one statement.
HRESULT whole(Value& out, Value::Kind kind, long long i) {
  out.kind = kind;
  out.i = i;
  return S_OK;
}

// Each type is read through the member of its own width and sign: the byte 0xFF gives -1 as VT_I1
// but 255 as VT_UI1. Types without a case, such as VT_CY and VT_I8, are refused here even though
// VariantCopy accepts them.
HRESULT read_plain(const VARIANT& v, Value& out) {
  switch (v.vt) {
    case VT_EMPTY: out.kind = Value::empty; return S_OK;
    case VT_I1: return whole(out, Value::integer, v.cVal);
    case VT_UI1: return whole(out, Value::integer, v.bVal);
    case VT_I2: return whole(out, Value::integer, v.iVal);
    case VT_UI2: return whole(out, Value::integer, v.uiVal);
    case VT_I4: case VT_INT: return whole(out, Value::integer, v.lVal);
    case VT_UI4: case VT_UINT: return whole(out, Value::integer, v.ulVal);
    // Any nonzero value becomes -1, so a True stored as 1 reads the same as VARIANT_TRUE.
    case VT_BOOL: return whole(out, Value::boolean, v.boolVal != 0 ? -1 : 0);
    case VT_R4: out.kind = Value::real; out.d = v.fltVal; return S_OK;
    case VT_R8: out.kind = Value::real; out.d = v.dblVal; return S_OK;
    case VT_DATE: out.kind = Value::real; out.d = v.date; out.is_date = true; return S_OK;
    case VT_BSTR: out.kind = Value::text; out.s = std::u16string(zwin::com::view(v.bstrVal)); return S_OK;
    case VT_DISPATCH: case VT_UNKNOWN: out.kind = Value::object; out.unk = v.punkVal; out.object_type = v.vt; return S_OK;
    case VT_NULL: return DISP_E_TYPEMISMATCH;
    default: return DISP_E_BADVARTYPE;
  }
}

// A value by reference is first copied into holder, and out may then point to an object that
// holder owns. The caller therefore clears holder only when it has finished with out.
HRESULT read(const VARIANT& v, Value& out, USHORT, VARIANT& holder) {
  if ((v.vt & VT_BYREF) == 0) return read_plain(v, out);
  if (FAILED(VariantCopyInd(&holder, &v))) return DISP_E_BADVARTYPE;
  return read_plain(holder, out);
}

// Round half to even, as the automation conversions do.
double round_even(double d) { return std::nearbyint(d); }

// Text as a number: optional blanks, sign, digits, fraction, exponent.
bool parse_number(const std::u16string& s, double& out) {
  const std::string a = zwin::wide_to_ansi(s);
  const char* begin = a.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  // Empty or blank text is a mismatch, not zero, unlike VT_EMPTY.
  if (*begin == '\0') return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(begin, &end);
  if (end == begin) return false;
  while (*end == ' ' || *end == '\t') ++end;
  // Anything but blanks after the number refuses the whole text, so "12 apples" is not 12. A
  // number too large for a double, such as "1E999", comes back infinite and is refused too.
  if (*end != '\0' || !std::isfinite(out)) return false;
  // strtod also reads hex, "inf" and "nan": accept decimal forms only.
  for (const char* p = begin; p < end; ++p) {
    // This is what stops "0x10", which strtod reads as 16.
    if (*p == 'x' || *p == 'X' || *p == 'n' || *p == 'N' || *p == 'i' || *p == 'I') return false;
  }
  return true;
}

// Blanks around the text and its case do not count: " TRUE " matches "true". Only the text is
// lowered, so word must be given in lower case.
bool same_word(const std::u16string& s, const char* word) {
  std::string a = zwin::wide_to_ansi(s);
  size_t b = a.find_first_not_of(" \t"), e = a.find_last_not_of(" \t");
  // Blank text has no first character to cut from and matches nothing.
  if (b == std::string::npos) return false;
  a = a.substr(b, e - b + 1);
  if (a.size() != std::char_traits<char>::length(word)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != word[i]) return false;
  }
  return true;
}

// The value as a number: whole (is_whole) or real.
HRESULT number_of(const Value& v, double& d, long long& i, bool& is_whole, bool want_bool) {
  // Only one result is set: i when is_whole is true, d when it is false. Callers must test
  // is_whole before they use either.
  switch (v.kind) {
    case Value::empty: i = 0; is_whole = true; return S_OK;
    case Value::integer: case Value::boolean: i = v.i; is_whole = true; return S_OK;
    case Value::real: d = v.d; is_whole = false; return S_OK;
    case Value::text:
      // Only to_bool asks for the words; converted to a number, "true" is a type mismatch.
      if (want_bool && same_word(v.s, "true")) { i = -1; is_whole = true; return S_OK; }
      if (want_bool && same_word(v.s, "false")) { i = 0; is_whole = true; return S_OK; }
      if (!parse_number(v.s, d)) return DISP_E_TYPEMISMATCH;
      // Text counts as real even when it reads "42", so to_integer rounds and range-checks it like
      // a double.
      is_whole = false;
      return S_OK;
    default: return DISP_E_TYPEMISMATCH;
  }
}

template <class T>
HRESULT to_integer(const Value& v, T& out) {
  double d = 0;
  long long i = 0;
  bool whole = false;
  if (HRESULT hr = number_of(v, d, i, whole, false); FAILED(hr)) return hr;
  if (!whole) {
    // Rounding comes before the range check, so for VT_UI1 255.4 fits as 255, while 255.5 becomes
    // 256 and overflows. Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    d = round_even(d);
    // The condition is a negated "inside the range" because both comparisons are false for NaN,
    // which is thus refused before the cast.
    if (!(d >= static_cast<double>(std::numeric_limits<T>::min()) && d <= static_cast<double>(std::numeric_limits<T>::max())))
      return DISP_E_OVERFLOW;
    out = static_cast<T>(d);
    return S_OK;
  }
  // Without this branch the check below would refuse -1 for unsigned types; here True becomes 255
  // in VT_UI1 and 65535 in VT_UI2.
  if (v.kind == Value::boolean) {  // True is all bits set in every width
    out = static_cast<T>(i);
    return S_OK;
  }
  // The upper bound is compared as unsigned, and only for a positive i, since a negative one would
  // turn into a huge number.
  if (i < static_cast<long long>(std::numeric_limits<T>::min()) ||
      (i > 0 && static_cast<unsigned long long>(i) > static_cast<unsigned long long>(std::numeric_limits<T>::max())))
    return DISP_E_OVERFLOW;
  out = static_cast<T>(i);
  return S_OK;
}

// number_of stores a real straight into out; only whole values still need converting.
HRESULT to_real(const Value& v, double& out) {
  long long i = 0;
  bool whole = false;
  if (HRESULT hr = number_of(v, out, i, whole, false); FAILED(hr)) return hr;
  if (whole) out = static_cast<double>(i);
  return S_OK;
}

HRESULT to_bool(const Value& v, VARIANT_BOOL& out) {
  double d = 0;
  long long i = 0;
  bool whole = false;
  if (HRESULT hr = number_of(v, d, i, whole, true); FAILED(hr)) return hr;
  // Nothing is rounded first: 0.4 is true here, though it converts to the integer 0.
  out = (whole ? i != 0 : d != 0) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// %G drops trailing zeros and turns to an exponent once the number needs more digits than allowed:
// with 15 digits, 0.5 gives "0.5" and 1e15 gives "1E+15".
std::string real_text(double d, int digits) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*G", digits, d);
  return buffer;
}

// A day count as "M/D/YYYY" with " h:mm:ss AM" when it has a time of day.
std::string date_text(double date) {
  // The fraction counts forward from midnight even for negative dates: -1.25 is day -1, 29
  // December 1899, at 6:00 in the morning.
  double fraction = std::fabs(date - std::trunc(date));
  long long seconds = std::llround(fraction * 86400.0);
  // Day 0 is 30 December 1899, 25569 days before 1 January 1970.
  const long long z = static_cast<long long>(std::trunc(date)) - 25569 + 719468;
  // z counts days from 1 March of year 0, so a leap day falls at the end of its year. An era is
  // 400 years, or 146097 days, and the adjustment for negative z rounds down so that doe stays
  // between 0 and 146096. Day 2 gives z = 693901, era 4 and doe 109513.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0. In the same example yoe is 299, doy 306 and mp 10, which gives
  // day 1 and month 1.
  const long long mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the year that began the March before, hence the added 1: 299 +
  // 1600 + 1 = 1900, so day 2 is 1/1/1900.
  const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, "%lld/%lld/%lld", month, day, year);
  // A time of exactly midnight is left out and only the date is written.
  if (seconds != 0 && seconds < 86400) {
    const long long h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    // Hours 0 and 12 are both shown as 12: 0.5 is 43200 seconds and gives 12:00:00 PM, 0.75 gives
    // 6:00:00 PM.
    std::snprintf(buffer + n, sizeof buffer - n, " %lld:%02lld:%02lld %s", h % 12 == 0 ? 12 : h % 12, m, s,
                  h < 12 ? "AM" : "PM");
  }
  return buffer;
}

HRESULT to_text(const Value& v, VARTYPE source_type, USHORT flags, BSTR& out) {
  std::string a;
  switch (v.kind) {
    case Value::empty: break;
    case Value::integer: a = std::to_string(v.i); break;
    case Value::boolean: a = (flags & VARIANT_ALPHABOOL) ? (v.i ? "True" : "False") : (v.i ? "-1" : "0"); break;
    // A float carries about 7 digits. With 15, the float 0.1 would come out as 0.100000001490116.
    case Value::real: a = v.is_date ? date_text(v.d) : real_text(v.d, source_type == VT_R4 ? 7 : 15); break;
    case Value::text:
      // Text is copied as it is, without passing through the ANSI code page, and by length, so
      // embedded nulls stay.
      out = SysAllocStringLen(v.s.data(), static_cast<UINT>(v.s.size()));
      return out == nullptr ? E_OUTOFMEMORY : S_OK;
    default: return DISP_E_TYPEMISMATCH;
  }
  out = zwin::com::bstr_from_ansi(a);
  return out == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT to_object(const Value& v, VARTYPE vt, IUnknown*& out) {
  if (v.kind != Value::object) return DISP_E_TYPEMISMATCH;
  // A null object converts to a null object of either interface type.
  if (v.unk == nullptr) {
    out = nullptr;
    return S_OK;
  }
  const IID& iid = vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown;
  // The reference that QueryInterface adds passes to the result.
  return SUCCEEDED(v.unk->QueryInterface(iid, reinterpret_cast<void**>(&out))) ? S_OK : DISP_E_TYPEMISMATCH;
}

// r must come in initialised. On failure its vt is already set, but it holds nothing that needs
// freeing, so the caller drops it without clearing.
HRESULT convert(const Value& v, VARTYPE source_type, USHORT flags, VARTYPE vt, VARIANT& r) {
  r.vt = vt;
  switch (vt) {
    case VT_EMPTY: return S_OK;
    case VT_I1: return to_integer(v, r.cVal);
    case VT_UI1: return to_integer(v, r.bVal);
    case VT_I2: return to_integer(v, r.iVal);
    case VT_UI2: return to_integer(v, r.uiVal);
    case VT_I4: return to_integer(v, r.lVal);
    case VT_INT: return to_integer(v, r.intVal);
    case VT_UI4: return to_integer(v, r.ulVal);
    case VT_UINT: return to_integer(v, r.uintVal);
    case VT_BOOL: return to_bool(v, r.boolVal);
    case VT_R8: return to_real(v, r.dblVal);
    case VT_DATE: {
      if (v.kind == Value::text) return DISP_E_TYPEMISMATCH;  // dates are not parsed from text
      return to_real(v, r.date);
    }
    case VT_R4: {
      double d = 0;
      if (HRESULT hr = to_real(v, d); FAILED(hr)) return hr;
      // Checked before the cast, which could not represent a larger value. An infinite source
      // overflows here as well.
      if (std::fabs(d) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
      r.fltVal = static_cast<float>(d);
      return S_OK;
    }
    case VT_BSTR: return to_text(v, source_type, flags, r.bstrVal);
    case VT_DISPATCH: case VT_UNKNOWN: return to_object(v, vt, r.punkVal);
    default: return DISP_E_BADVARTYPE;
  }
}

}  // namespace

extern "C" {

HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt) {
  if (dest == nullptr || src == nullptr) return E_INVALIDARG;
  if ((vt & ~VT_TYPEMASK) != 0) return DISP_E_BADVARTYPE;
  // holder owns the copy of a value passed by reference and value_holder the default property.
  // result is built apart from dest, so dest keeps its value if a step fails.
  VARIANT holder, value_holder, result;
  VariantInit(&holder);
  VariantInit(&value_holder);
  VariantInit(&result);
  Value v;
  HRESULT hr = read(*src, v, flags, holder);
  // For a reference the real type is found in holder. to_text needs it to tell a float from a
  // double.
  VARTYPE source_type = (src->vt & VT_BYREF) ? holder.vt : src->vt;
  // An object becomes a value through its default property, unless an
  // object is asked for.
  if (SUCCEEDED(hr) && v.kind == Value::object && vt != VT_DISPATCH && vt != VT_UNKNOWN) {
    hr = (flags & VARIANT_NOVALUEPROP) ? DISP_E_TYPEMISMATCH : value_property(v.unk, value_holder);
    if (SUCCEEDED(hr)) {
      source_type = value_holder.vt;
      hr = read(value_holder, v, flags, holder);
      // Only one level is followed: a default property that is itself an object is a mismatch.
      if (SUCCEEDED(hr) && v.kind == Value::object) hr = DISP_E_TYPEMISMATCH;
    }
  }
  if (SUCCEEDED(hr)) hr = convert(v, source_type, flags, vt, result);
  // These come after convert because v may borrow an object that one of them owns.
  VariantClear(&holder);
  VariantClear(&value_holder);
  if (FAILED(hr)) return hr;
  // dest is cleared last, so it may be the same variant as src.
  VariantClear(dest);
  *dest = result;
  return S_OK;
}

// The locale is ignored; conversions are the same for all of them.
HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* src, LCID, USHORT flags, VARTYPE vt) {
  return VariantChangeType(dest, src, flags, vt);
}

}  // extern "C"
