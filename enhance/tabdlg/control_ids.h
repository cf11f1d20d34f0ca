#pragma once
// Members of the two ActiveX controls the Clarity page hosts, by dispatch
// id, and the pair picker's event locations.

#include "windows.h"

namespace osprey {

// PairPicker ("PairPickerProj.PairPicker").
enum PickerDispid : DISPID {
  kPickerX = 0x6803005D,
  kPickerXLower = 0x6803005C,
  kPickerXUpper = 0x6803005B,
  kPickerY = 0x68030059,
  kPickerYLower = 0x68030058,
  kPickerYUpper = 0x68030057,
  kPickerXBaseLine = 0x68030074,
  kPickerYBaseLine = 0x68030073,
  kPickerXDeviation = 0x68030072,
  kPickerYDeviation = 0x68030071,
};
// Where a picker event happened (its MouseLocation argument).
enum PickerLocation : LONG { kPickerXSlider = 1, kPickerYSlider = 2, kPickerElseWhere = 3 };

// The numeric text box ("ZTextBoxNum.ZTextBoxNumerical"); its text is DISPID_VALUE.
enum TextNumDispid : DISPID {
  kTextNumSelStart = 0x6803fe05,
  kTextNumSelLength = 0x6803fe04,
  kTextNumUpperLimit = 0x6803fe03,
  kTextNumLowerLimit = 0x6803fe02,
  kTextNumDecimalPlaces = 0x6803fe01,
};

}  // namespace osprey
