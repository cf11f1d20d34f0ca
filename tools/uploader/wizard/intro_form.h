#pragma once
// The first page: the wizard or a settings file from disk.

#include "form.h"

namespace uploader {

class Program;

inline constexpr char kIntroCaption[] = "Fujitsu 4099 Settings Options";

class IntroForm : public Form {
 public:
  explicit IntroForm(Program& program);

 private:
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnClose() override;
  void OnCommand(int id);
  void ChooseFileOption(bool file);
  void Browse();
  void Next();
  LRESULT BoxColour(HDC dc, HWND control);

  Program& program_;
  HWND file_box_ = 0;
  HWND browse_ = 0;
  HWND wizard_option_ = 0;
  HWND file_option_ = 0;
  int box_colour_ = COLOR_SCROLLBAR;
};

}  // namespace uploader
