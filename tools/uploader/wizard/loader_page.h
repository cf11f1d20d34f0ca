#pragma once
// The upload page: a progress bar, the status box in its "Progress" frame,
// "Cancel" and "Finish", and the status timer that follows the transfer.

#include <string>

#include "form.h"

namespace uploader {

class Program;

inline constexpr char kLoaderCaption[] = "Uploading file.....";

class LoaderPage : public Form {
 public:
  explicit LoaderPage(Program& program);

  HWND progress() const { return progress_; }
  HWND status_box() const { return status_box_; }
  HWND cancel_button() const { return cancel_; }
  HWND finish_button() const { return finish_; }

  std::string StatusText() const;
  void SetStatusText(const std::string& text);
  // Adds a line, after CR LF when the box is not empty, the caret at the end.
  void AddStatusLine(const std::string& line);
  void StartStatusTimer();
  void StopStatusTimer();

 private:
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnClose() override;

  Program& program_;
  HWND progress_ = 0;
  HWND status_box_ = 0;
  HWND cancel_ = 0;
  HWND finish_ = 0;
};

}  // namespace uploader
