#pragma once
// Small pieces the dialog's pages share: the numbers in the numeric text
// boxes, rounding to the 16-bit values the pages keep, and scale variants.

#include <algorithm>
#include <cmath>
#include <string>

#include "win/com/automation.h"
#include "win/forms.h"
#include "windows.h"

namespace osprey {

// The number a numeric text box shows (0 for an empty or foreign text, or
// a box that cannot be read).
inline double box_number(zwin::forms::OleControl& box) {
  try {
    VARIANT text = box.Get(DISPID_VALUE);
    VARIANT number;
    VariantInit(&number);
    const HRESULT hr = VariantChangeType(&number, &text, 0, VT_R8);
    VariantClear(&text);
    return SUCCEEDED(hr) ? number.dblVal : 0.0;
  } catch (const CException&) {
    return 0.0;
  }
}

// The text a box shows; false when it cannot be read.
inline bool read_box_text(zwin::forms::OleControl& box, std::string& out) {
  try {
    VARIANT v = box.Get(DISPID_VALUE);
    VARIANT text;
    VariantInit(&text);
    const HRESULT hr = VariantChangeType(&text, &v, 0, VT_BSTR);
    VariantClear(&v);
    if (FAILED(hr)) return false;
    out = zwin::com::ansi_from_bstr(text.bstrVal);
    VariantClear(&text);
    return true;
  } catch (const CException&) {
    return false;
  }
}

// The text a box shows ("" when it cannot be read).
inline std::string box_text(zwin::forms::OleControl& box) {
  std::string out;
  return read_box_text(box, out) ? out : std::string();
}

// Puts a text into a box; a box that refuses it keeps what it has.
inline void set_box_text(zwin::forms::OleControl& box, const std::string& text) {
  try {
    box.PutString(DISPID_VALUE, text);
  } catch (const CException&) {
  }
}

// Rounded to the nearest integer, halves to even, held within 16 bits.
inline SHORT rounded_short(double value) {
  return static_cast<SHORT>(std::clamp(std::nearbyint(value), -32768.0, 32767.0));
}

inline VARIANT short_variant(SHORT value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I2;
  v.iVal = value;
  return v;
}

}  // namespace osprey
