#pragma once
// One settings page: the rows of its "Front Side" and "Back Side" frames
// and its page-wide rows, each a caption with a text box and slider, a
// check box, a drop-down list or the trapping mode's options; its page
// timer, which cleans what is typed; and its buttons.

#include <array>
#include <string>
#include <vector>

#include "form.h"
#include "page_rows.h"

namespace uploader {

class Program;

// The controls of one row on the page.
struct RowControls {
  const RowDef* def = nullptr;
  std::string key;       // the key this row writes
  long text_max = 0;     // the text box's upper bound
  HWND edit = 0;
  HWND slider = 0;
  HWND check = 0;
  HWND list = 0;
  std::array<HWND, 4> options{};
};

class SettingsPage : public Form {
 public:
  SettingsPage(Program& program, size_t index);

  size_t index() const { return index_; }
  // The row of a key; null when the page has none.
  const RowControls* Row(const std::string& key) const;
  const std::vector<RowControls>& rows() const { return rows_; }
  void StartTimer();
  void StopTimer();

  // Event handlers, named as the page's events.
  void SliderChanged(const RowControls& row);
  void TextChanged(const RowControls& row);
  void TripleScrollToText(const RowControls& row);
  void TripleTextToScroll(const RowControls& row);
  void TimerTick();

 private:
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnClose() override;
  void OnButton(int id);
  void OnControl(HWND control, UINT code);
  void BuildRows();
  int BuildFrame(const char* caption, bool back, int top);
  int BuildRow(const RowDef& def, bool back, int y);
  void BuildButtons();

  Program& program_;
  size_t index_;
  std::vector<RowControls> rows_;
  bool timer_running_ = false;
  int next_id_ = kFirstRowControl;
};

}  // namespace uploader
