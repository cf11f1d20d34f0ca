#pragma once
// The bridge between TWAIN's units and frames and the scan control's: the
// current TWAIN unit and its application to the control, the page-size and
// picking frames of a side, the writing of a picking rectangle and the side
// the control is left at when the source opens.

#include "link/scan_control.h"
#include "twain/protocol.h"

namespace zivrads {

// TWUN_PIXELS when ScanSizePixels, else TWUN_CENTIMETERS when Unit is not 0,
// else TWUN_INCHES.
TW_UINT16 CurrentTwainUnit(ScanControl& control);

// The control's unit properties as read once: ScanSizePixels, and Unit
// unless the size is in pixels (then 0, not read).
struct ControlUnit {
  bool pixels = false;
  LONG unit = 0;
};
ControlUnit ReadControlUnit(ScanControl& control);
// CurrentTwainUnit of what was read.
TW_UINT16 TwainUnitOf(const ControlUnit& read);

// Puts the control's unit properties for TWUN_INCHES, TWUN_CENTIMETERS or
// TWUN_PIXELS; any other unit writes nothing and answers false.
bool ApplyTwainUnit(ScanControl& control, TW_UINT16 unit);

// Left = Top = 0, Right and Bottom the page size in `unit` at `dpi`; for
// another unit Right and Bottom are not written.
void PageSizeFrame(ScanControl& control, TW_FRAME& frame, TW_UINT16 unit, int dpi);

// The picking frame of a side (ScanSideMode is put to it), or the page-size
// frame when the picking rectangle is all zero, in the current TWAIN unit,
// which it answers: the unit properties are read once, before the side is
// put, and serve both the unit and the page size's measure (each read is a
// call into the server).
TW_UINT16 CurrentFrameInCurrentUnit(ScanControl& control, LONG side, TW_FRAME& frame, int dpi);

// Puts the frame's rectangle as the side's picking rectangle, in the
// control's units. A failing put ends the writing quietly; a null control
// or frame writes nothing.
void WritePickingRect(Automation* control, const TW_FRAME* frame, LONG side);

// A picking rectangle in force (DevicePickingRect) with any edge not 0.
bool PickingRectInForce(ScanControl& control);

// Leaves ScanSideMode at the back when a picking rectangle is in force and
// duplex and back scanning are possible and on, else at the front.
void SetSideAtOpen(ScanControl& control);

}  // namespace zivrads
