#pragma once
// PairPicker: a pair of whole numbers picked on a two-axis plot or with two
// sliders, with a reference point (the baselines) and a tolerance box (the
// deviations). Its face is a form: the picture box picMain covering the
// control, the sliders SliderX (below the plot) and SliderY (left of it,
// minimum at the top) and eight line shapes. Coordinates are twips of
// picMain; the plot spans x 600 .. W - 500 and y 200 .. H - 750.

#include <memory>

#include "win/forms.h"
#include "windows.h"

class CPairPickerCtrl final : public zwin::forms::UserControl {
 public:
  enum Location : LONG { XSlider = 1, YSlider = 2, ElseWhere = 3 };

  CPairPickerCtrl();
  const zwin::com::LibraryDescription& GetTypeLibrary() const override;
  const zwin::com::TypeDescription& GetDispatchType() const override;
  const zwin::com::TypeDescription* GetEventType() const override;
  const zwin::com::TypeDescription* GetClassType() const override;
  HRESULT GetClassID(LPCLSID clsid) override;
  DWORD GetMiscStatus() const override;
  void DoPropExchange(CPropExchange* px) override;
  // A new instance: baselines 0 (the bag's defaults are for loading only).
  void OnResetState() override;

  LONG GetX() { return x_; }
  void SetX(LONG v);
  LONG GetXLowerLimit() { return x_lower_; }
  void SetXLowerLimit(LONG v);
  LONG GetXUpperLimit() { return x_upper_; }
  void SetXUpperLimit(LONG v);
  LONG GetXStep() { return x_step_; }
  void SetXStep(LONG v);
  LONG GetY() { return y_; }
  void SetY(LONG v);
  LONG GetYLowerLimit() { return y_lower_; }
  void SetYLowerLimit(LONG v);
  LONG GetYUpperLimit() { return y_upper_; }
  void SetYUpperLimit(LONG v);
  LONG GetYStep() { return y_step_; }
  void SetYStep(LONG v);
  LONG GetXBaseLine() { return x_base_; }
  void SetXBaseLine(LONG v);
  LONG GetYBaseLine() { return y_base_; }
  void SetYBaseLine(LONG v);
  LONG GetXDeviation() { return x_dev_; }
  void SetXDeviation(LONG v);
  LONG GetYDeviation() { return y_dev_; }
  void SetYDeviation(LONG v);
  void Refresh() override;
  LONG NormalizedY(LONG input);

 protected:
  std::unique_ptr<zwin::forms::Form> CreateFace(HWND parent, int width, int height) override;
  void OnFaceCreated() override;

 private:
  class PickerFace;
  PickerFace* face() const;
  // W and H in twips.
  int width() const;
  int height() const;
  bool plot_usable() const { return width() - 1100 > 0 && height() - 950 > 0; }

  // Drawing (pairpicker_draw.cpp).
  void PaintPicker();
  void PaintTicks();
  void DrawCrossLines(int px, int py);
  void UpdateCrosshairs();
  void DrawBox();

  // Pointer and sliders (pairpicker_input.cpp).
  void wire(PickerFace& face);
  void TrackPointer(float px, float py);
  void SetXYFromPoint(int px, int py);
  void picture_down(int button, int x, int y);
  void picture_move(int button, int x, int y);
  void picture_up(int button);
  void slider_down(bool vertical, int button, int x, int y);
  void slider_up(bool vertical, int button);
  void slider_scroll(bool vertical);
  void fire(DISPID id, LONG location);
  void slider_value(bool vertical, LONG value);

  LONG x_ = 60, x_lower_ = 0, x_upper_ = 100, x_step_ = 1, x_base_ = 0, x_dev_ = 20;
  LONG y_ = 60, y_lower_ = 0, y_upper_ = 100, y_step_ = 1, y_base_ = 0, y_dev_ = 15;
  bool button_held_ = false;
  bool skip_next_scroll_ = false;
};
