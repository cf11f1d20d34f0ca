#pragma once
// The face of ZSettings: the list view filling it, the image list it takes
// its icons from, and the timer that defers a click's work.

#include "settings_ctrl.h"
#include "win/comctl.h"

class CZSettingsCtrl::PresetsFace final : public zwin::forms::Form {
 public:
  PresetsFace(HWND parent, int width, int height)
      : zwin::forms::Form(parent, width, height),
        ImageList1(*this, "ImageList1", comctl::kImageListProgId, 0, 0, 480, 480),
        ListView1(*this, "ListView1", comctl::kListViewProgId, 0, 0, width, height),
        Timer1(*this, "Timer1") {
    OnResize = [this] { ListView1.Move(0, 0, ScaleWidth(), ScaleHeight()); };
  }
  zwin::forms::OleControl ImageList1;
  zwin::forms::OleControl ListView1;
  zwin::forms::Timer Timer1;
};

