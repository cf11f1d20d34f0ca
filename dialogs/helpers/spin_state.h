#pragma once
// The state of a spin control, kept behind its window data.

#include "internal.h"

namespace zd {

struct SpinState {
  HWND notify = 0;
  DWORD style = 0;  // ZDS_ bits
  LONG lower = 0;
  LONG upper = 9;
  LONG value = 5;
  WORD units = 4;
  WORD state = 0;  // kSpin* bits
  COLORREF colours[5] = {CLR_INVALID, CLR_INVALID, CLR_INVALID, CLR_INVALID, CLR_INVALID};
  LONG decimals = 0;
  LONG digits = 6;
};

enum : WORD {
  kSpinDisabled = 0x1,
  kSpinHidden = 0x2,
  kSpinOutside = 0x4,  // the pointer left the pressed button
  kSpinFirstPressed = 0x8,
  kSpinSecondPressed = 0x10,
  kSpinPressed = kSpinFirstPressed | kSpinSecondPressed,
};

// The range of the window text "lower,upper,value": three parts of the
// digits 0 to 9 only, each at most 65535 (an empty part is 0), text behind
// the third part ignored, a value outside the limits put midway. Anything
// else is no range: 0 to 9 with the value 5.
struct SpinRange {
  LONG lower = 0;
  LONG upper = 9;
  LONG value = 5;
};
SpinRange spin_range_from_text(LPCSTR text);

// The client rectangle of the first or second button.
RECT spin_button_rect(HWND spin, const SpinState& s, bool first);
// Whether a client point lies on the first button (the middle line does).
bool spin_on_first(HWND spin, const SpinState& s, POINT point);
void spin_paint(HWND spin, const SpinState& s);

}  // namespace zd
