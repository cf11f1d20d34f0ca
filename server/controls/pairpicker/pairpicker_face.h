#pragma once
// The picker's face: picMain with the sliders and the line shapes on it.

#include "pairpicker_ctrl.h"

class CPairPickerCtrl::PickerFace final : public zwin::forms::Form {
 public:
  // Twips: the slider's thumb and ticks fit, and the labels stay clear.
  static constexpr int kSliderXHeight = 465;
  static constexpr int kSliderYWidth = 300;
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
    // Thin enough to leave the axes' labels in sight: SliderX ends above the
    // X labels' line, SliderY (without tick marks) left of the Y labels.
    SliderX.Move(SliderX.Left(), SliderX.Top(), SliderX.Width(), kSliderXHeight);
    SetWindowLongPtrA(SliderY.hwnd(), GWL_STYLE,
                      (GetWindowLongPtrA(SliderY.hwnd(), GWL_STYLE) & ~static_cast<LONG_PTR>(TBS_AUTOTICKS)) | TBS_NOTICKS);
    SliderY.Move(SliderY.Left(), SliderY.Top(), kSliderYWidth, SliderY.Height());
  }
  zwin::forms::PictureBox picMain;
  zwin::forms::Slider SliderX;
  zwin::forms::Slider SliderY;
  zwin::forms::LineShape linCrossVert, linCrossHorz, linBaseHorz, linBaseVert;
  zwin::forms::LineShape linBoxTop, linboxBottom, linBoxLeft, linBoxRight;
};
