#pragma once
// The enumerations every control's type library declares after its own:
// eStandardErrorCodes, eCustomErrorCodes, enumZGUnits, enumZGBitSex,
// enumZGColor, enumZGIOWriteMode, enumZGPaperSize, enumZGRotate,
// enumZGDialogResponse, enumZGContants, in this order.

#include <array>
#include <span>

#include "windows.h"

namespace zctl {

inline constexpr size_t kSharedTypeCount = 10;
std::span<const zwin::com::TypeDescription* const> SharedTypes();

// A control's type list: its own types, then the shared enumerations.
template <size_t N>
std::array<const zwin::com::TypeDescription*, N + kSharedTypeCount> WithSharedTypes(
    const zwin::com::TypeDescription* const (&own)[N]) {
  std::array<const zwin::com::TypeDescription*, N + kSharedTypeCount> all{};
  size_t i = 0;
  for (const auto* t : own) all[i++] = t;
  for (const auto* t : SharedTypes()) all[i++] = t;
  return all;
}

}  // namespace zctl
