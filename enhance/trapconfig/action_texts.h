#pragma once
// The texts the trap grids show for the trap actions, the order the action
// list offers them in, and the reading of a cell's number.

#include <array>
#include <string>

#include "windows.h"

namespace osprey::trapconfig {

struct ActionText {
  LONG action;
  const char* text;
};

// The list's order: Ignore, Return, Intervention, Interactive, AutoResolve
// (not the order of the flag values).
inline constexpr std::array<ActionText, 5> kOfferedActions = {{
    {1, "Ignore Error"},
    {2, "Return Error"},
    {16, "Intervention"},
    {4, "Interactive"},
    {8, "Auto Resolve"},
}};

// The text of one action flag; "" for 0, several flags or any other value.
std::string ActionToString(LONG action);
// The action of a text, compared exactly (case and blanks count); 0 for any
// other text.
LONG StringToAction(const std::string& text);

// The number a text begins with, leading blanks ignored (sign, digits and a
// decimal point); 0 when it begins with none.
double LeadingNumber(const std::string& text);
// A number rounded to an integer, halves to even.
long RoundHalfEven(double value);
// The same into 16 bits; a value that does not fit raises the overflow
// error (6).
SHORT RoundToShort(double value);

}  // namespace osprey::trapconfig
