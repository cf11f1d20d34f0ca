#pragma once
// A top-level window of the wizard and its child controls, placed in twips
// as the pages were drawn (converted at the screen's dots per inch: 15
// twips a pixel at 96). Each form handles its own messages.

#include <windows.h>

#include <string>

namespace uploader {

// Control ids the forms share.
enum ControlId : int {
  kBackButton = 10,
  kNextButton,
  kFinishButton,
  kCancelButton,
  kAdvancedButton,
  kIntroText = 100,
  kWizardOption,
  kFileOption,
  kFileBox,
  kBrowseButton,
  kProgressBar = 200,
  kProgressFrame,
  kStatusBox,
  kFirstRowControl = 1000,  // settings rows: 1000 + 10 * row + part
};

int TwipsToPixels(int twips);

// A window's text.
std::string WindowText(HWND window);

class Form {
 public:
  Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;
  virtual ~Form();

  HWND window() const { return window_; }
  void Show(bool shown);

 protected:
  // The hidden top-level window, `width` by `height` twips.
  void CreateForm(const char* caption, int width_twips, int height_twips);
  // A child control at a client rectangle in pixels.
  HWND Child(const char* window_class, const char* text, DWORD style, int x, int y, int w, int h, int id);
  int ClientHeight() const;
  virtual LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);
  // The title bar's close box (WM_CLOSE); every wizard window cancels the run.
  virtual void OnClose() = 0;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  HWND window_ = 0;
};

}  // namespace uploader
