#pragma once
// Pieces the helper routines share.

#include <string>

#include <windows.h>

#include "zcl310.h"
#include "zdhelpers.h"

namespace zd {

constexpr ZERR kCorrupt = -4;           // "Internal data corruption"
constexpr ZERR kCancelled = -52;        // "User cancelled operation"
constexpr ZERR kCannotRun = -32250;     // "Cannot run dialog box"
constexpr ZERR kCannotMake = -32251;    // "Cannot instantiate dialog box"
constexpr ZERR kBadUnit = -198;         // "Invalid unit setting"
constexpr ZERR kGdiFailed = -160;       // "GDI API Call failed"

// Shows the status in a box and gives it back.
inline ZERR boxed(ZERR status) {
  ZDStatusBox(status);
  return status;
}

inline bool readable_text(LPCSTR text) { return ZCLIsValidDataPtr(text, 0xFFFF, ZCL_PTR_STRING) != 0; }

inline LRESULT send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendMessageA(window, message, wParam, lParam);
}

template <class T>
LPARAM lp(T* pointer) {
  return reinterpret_cast<LPARAM>(pointer);
}

// A combo or list box being refilled: redraw is off while this lives, and
// the box is repainted when it ends, on every road out.
class Refill {
 public:
  explicit Refill(HWND box) : box_(box) { send(box_, WM_SETREDRAW, FALSE); }
  ~Refill() {
    send(box_, WM_SETREDRAW, TRUE);
    InvalidateRect(box_, nullptr, TRUE);
  }
  Refill(const Refill&) = delete;
  Refill& operator=(const Refill&) = delete;

 private:
  HWND box_;
};

// The text of a choice row, loaded as ZDLoadString loads it (a status box
// when it is missing).
ZERR choice_text(HINSTANCE instance, UINT id, std::string* text);

// The row of a pair table for a control id (the end row when none has it).
const ZDSpinPair& pair_row(const ZDSpinPair* table, INT id, bool bySpin);
inline ZDNumberFormat format_of(const ZDSpinPair& row) { return {row.digits, row.decimals}; }

// English to metric and back for the units code.
ZERR to_shown(DWORD units, LONG value, LONG* shown);
ZERR from_shown(DWORD units, LONG shown, LONG* value);

}  // namespace zd
