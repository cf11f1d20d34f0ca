#pragma once
// The picker's face: picMain with the sliders and the line shapes on it.

#include "pairpicker_ctrl.h"

class CPairPickerCtrl::PickerFace final : public zwin::forms::Form {
 public:
  PickerFace(HWND parent, int width, int height)
      : Form(parent, width, height),
        picMain(*this, "picMain"),
        SliderX(picMain, "SliderX"),
        SliderY(picMain, "SliderY", -1, true),
        linCrossVert(picMain, "linCrossVert"),
        linCrossHorz(picMain, "linCrossHorz"),
        linBaseHorz(picMain, "linBaseHorz"),
        linBaseVert(picMain, "linBaseVert"),
        linBoxTop(picMain, "linBoxTop"),
        linboxBottom(picMain, "linboxBottom"),
        linBoxLeft(picMain, "linBoxLeft"),
        linBoxRight(picMain, "linBoxRight") {
    // No border: picMain's client area is the control's.
    SetWindowLongPtrA(picMain.hwnd(), GWL_STYLE, GetWindowLongPtrA(picMain.hwnd(), GWL_STYLE) & ~static_cast<LONG_PTR>(WS_BORDER));
    SetWindowPos(picMain.hwnd(), 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    picMain.Move(0, 0, width, height);
    picMain.SetBackColor(GetSysColor(COLOR_BTNFACE));
    picMain.ForeColor = GetSysColor(COLOR_WINDOWTEXT);
    picMain.Font.name = "Lucida Sans Unicode";
    picMain.Font.size = 6;
    for (auto* slider : {&SliderX, &SliderY}) {
      slider->SetRange(0, 100);
      slider->SetSmallChange(1);
    }
  }
  zwin::forms::PictureBox picMain;
  zwin::forms::Slider SliderX;
  zwin::forms::Slider SliderY;
  zwin::forms::LineShape linCrossVert, linCrossHorz, linBaseHorz, linBaseVert;
  zwin::forms::LineShape linBoxTop, linboxBottom, linBoxLeft, linBoxRight;
};
