/*
 * Builds one settings page from its row table and keeps each number row's text box and slider in
 * step. The constructor makes the window, then the rows and buttons, filling rows_. OnMessage
 * sends button clicks to OnButton, which asks Program to move on, and control messages to
 * OnControl, which finds the row by its handle. A slider move writes the text and a text change
 * moves the slider; the exchange ends because a text equal to the present one is not written. A
 * timer cleans the typed numbers, and Program reads the values from the windows at the end.
 */
#include "settings_page.h"


#include "number_box.h"
#include "program.h"

namespace uploader {

namespace {

constexpr UINT_PTR kPageTimer = 1;
constexpr UINT kPageTimerMs = 1;
// At 96 dots per inch 15 twips make a pixel, so the page is 647 by 466 pixels.
constexpr int kPageWidth = 9705, kPageHeight = 6990;  // twips
constexpr int kRowHeight = 22;
constexpr int kFrameLeft = 8, kFrameWidth = 625, kFrameTop = 4, kFrameHead = 16, kFrameFoot = 6;
constexpr int kCaptionX = 18, kCaptionWidth = 200;
// The columns must not overlap: the text box ends at 284, before the slider at 290, and the slider
// at 522, before the range at 526.
constexpr int kControlX = 222, kEditWidth = 62, kSliderX = 290, kSliderWidth = 232, kRangeX = 526;

// Sets a text box's text, the caret after it, only when it changes (a
// text set again to itself would run its change handler for nothing).
void put_text(HWND edit, const std::string& text) {
  if (WindowText(edit) == text) return;
  SetWindowTextA(edit, text.c_str());
  const auto end = static_cast<WPARAM>(text.size());
  SendMessageA(edit, EM_SETSEL, end, static_cast<LPARAM>(end));
}

long slider_value(HWND slider) { return static_cast<long>(SendMessageA(slider, TBM_GETPOS, 0, 0)); }
void set_slider(HWND slider, long value) { SendMessageA(slider, TBM_SETPOS, TRUE, value); }

// "SPP_INI_GSL_GAMMA_FRONT" gives "SPP_INI_GSL_GAMMA_BACK"; a key without "_FRONT" comes back
// unchanged.
std::string back_key(const RowDef& def) {
  if (def.back_key != nullptr) return def.back_key;
  std::string key = def.key;
  const size_t front = key.rfind("_FRONT");
  return front == std::string::npos ? key : key.substr(0, front) + "_BACK";
}

// The back frame's caption of the mirror row keeps its old spelling.
const char* row_caption(const RowDef& def, bool back) {
  if (back && std::string(def.caption) == "Mirror-image output:") return "Mirror_image output:";
  return def.caption;
}

}  // namespace

SettingsPage::SettingsPage(Program& program, size_t index) : program_(program), index_(index) {
  CreateForm(page_defs()[index].caption, kPageWidth, kPageHeight);
  BuildRows();
  BuildButtons();
}

void SettingsPage::BuildRows() {
  const PageDef& page = page_defs()[index_];
  rows_.reserve(page.rows.size() * 2);
  int y = BuildFrame("Front Side", false, kFrameTop);
  y = BuildFrame("Back Side", true, y + 4);
  y += 4;
  for (const RowDef& def : page.rows) {
    if (def.side == RowSide::kPage) y = BuildRow(def, false, y);
  }
}

// The rows come first because they set the frame's height: seven rows in a frame at 4 end at 174,
// and the frame at 180.
int SettingsPage::BuildFrame(const char* caption, bool back, int top) {
  const PageDef& page = page_defs()[index_];
  int y = top + kFrameHead;
  for (const RowDef& def : page.rows) {
    if (def.side == RowSide::kBoth) y = BuildRow(def, back, y);
  }
  const int bottom = y + kFrameFoot;
  Child(WC_BUTTONA, caption, BS_GROUPBOX, kFrameLeft, top, kFrameWidth, bottom - top, next_id_++);
  return bottom;
}

int SettingsPage::BuildRow(const RowDef& def, bool back, int y) {
  RowControls row;
  row.def = &def;
  row.key = back ? back_key(def) : def.key;
  // The two bounds differ for the lengths: the slider ends at 24000, the text at 72000.
  row.text_max = def.text_max != 0 ? def.text_max : def.max;
  Child(WC_STATICA, row_caption(def, back), SS_LEFT, kCaptionX, y + 3, kCaptionWidth, 16, next_id_++);
  switch (def.kind) {
    case RowKind::kNumber:
    case RowKind::kTripled: {
      const long shown = def.kind == RowKind::kTripled ? def.initial * 3 : def.initial;
      row.edit = Child(WC_EDITA, std::to_string(shown).c_str(), WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, kControlX,
                       y, kEditWidth, 20, next_id_++);
      row.slider = Child(TRACKBAR_CLASSA, "", TBS_HORZ | TBS_NOTICKS | WS_TABSTOP, kSliderX, y, kSliderWidth, 20,
                         next_id_++);
      // The range is set before the position, as a trackbar holds the position in its range: 128
      // would be cut to 100 in the default range of 0 to 100.
      SendMessageA(row.slider, TBM_SETRANGEMIN, FALSE, def.min);
      SendMessageA(row.slider, TBM_SETRANGEMAX, FALSE, def.max);
      SendMessageA(row.slider, TBM_SETPAGESIZE, 0, def.max == 4095 || def.max == 24000 ? 100 : 10);
      set_slider(row.slider, def.initial);
      Child(WC_STATICA, def.range_caption, SS_LEFT, kRangeX, y + 3, 100, 16, next_id_++);
      break;
    }
    case RowKind::kCheck:
      row.check = Child(WC_BUTTONA, "Enabled", BS_AUTOCHECKBOX | WS_TABSTOP, kControlX, y, 100, 20, next_id_++);
      SendMessageA(row.check, BM_SETCHECK, def.initial != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    case RowKind::kList:
      row.list = Child(WC_COMBOBOXA, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, kControlX, y, 200, 160,
                       next_id_++);
      for (const ListEntry& entry : def.list) {
        const LRESULT at = SendMessageA(row.list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.text));
        SendMessageA(row.list, CB_SETITEMDATA, static_cast<WPARAM>(at), entry.data);
        if (entry.data == def.initial) SendMessageA(row.list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
      }
      break;
    case RowKind::kOptions:
      // The buttons take a line of their own below the caption, so this row uses 44 units of
      // height. WS_GROUP on the first makes them one group, in which a click clears the others.
      y += kRowHeight;
      for (size_t i = 0; i < row.options.size(); ++i) {
        row.options[i] = Child(WC_BUTTONA, trapping_options()[i], BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0),
                               kCaptionX + 12 + static_cast<int>(i) * 150, y, 145, 20, next_id_++);
      }
      SendMessageA(row.options[kInitialTrappingMode], BM_SETCHECK, BST_CHECKED, 0);
      break;
  }
  // Messages that arrive while the controls are being made find no row yet, so OnControl ignores
  // them.
  rows_.push_back(row);
  return y + kRowHeight;
}

void SettingsPage::BuildButtons() {
  const int y = ClientHeight() - 32;
  // These two pages have no "Next >", so a step to index_ + 1 stays within the six pages.
  const bool finish = index_ == kSecondPage || index_ == kSixthPage;
  if (index_ == kSecondPage) Child(WC_BUTTONA, "Advanced", BS_PUSHBUTTON | WS_TABSTOP, 10, y, 84, 24, kAdvancedButton);
  Child(WC_BUTTONA, "< Back", BS_PUSHBUTTON | WS_TABSTOP, 366, y, 84, 24, kBackButton);
  Child(WC_BUTTONA, finish ? "Finish" : "Next >", BS_DEFPUSHBUTTON | WS_TABSTOP, 454, y, 84, 24,
        finish ? kFinishButton : kNextButton);
  Child(WC_BUTTONA, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 548, y, 84, 24, kCancelButton);
}

const RowControls* SettingsPage::Row(const std::string& key) const {
  for (const RowControls& row : rows_) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

void SettingsPage::StartTimer() {
  timer_running_ = SetTimer(window(), kPageTimer, kPageTimerMs, nullptr) != 0;
}

void SettingsPage::StopTimer() {
  KillTimer(window(), kPageTimer);
  timer_running_ = false;
}

void SettingsPage::SliderChanged(const RowControls& row) {
  if (row.def->kind == RowKind::kTripled) return TripleScrollToText(row);
  put_text(row.edit, std::to_string(slider_value(row.slider)));
}

void SettingsPage::TextChanged(const RowControls& row) {
  if (row.def->kind == RowKind::kTripled) return TripleTextToScroll(row);
  const std::string text = WindowText(row.edit);
  // An empty box leaves the slider where it is, so the user can clear it and type anew.
  if (text.empty()) return;
  // Only the slider follows at once: with 300 typed in a 0 to 255 box it goes to 255, and the next
  // timer tick corrects the text.
  set_slider(row.slider, LeadingNumber(SanitizeNumberText(text, row.def->min, row.text_max)));
}

// A length slider stands for a third of its text's number; the text's
// remainder by 3 is kept while the slider agrees.
void SettingsPage::TripleScrollToText(const RowControls& row) {
  const long text = LeadingNumber(WindowText(row.edit));
  const long slider = slider_value(row.slider);
  // With text 100 and the slider at 33, 99 + 1 agrees and the text stays; at 40, 121 differs and
  // the text becomes 120.
  if (3 * slider + text % 3 != text) put_text(row.edit, std::to_string(3 * slider));
}

void SettingsPage::TripleTextToScroll(const RowControls& row) {
  const std::string text = SanitizeNumberText(WindowText(row.edit), row.def->min, row.text_max);
  put_text(row.edit, text);
  if (text.empty()) return;
  const long n = LeadingNumber(text);
  // 100 moves the slider to 33 and 72000 moves it to 24000.
  if (n != 3 * slider_value(row.slider) + n % 3) set_slider(row.slider, (n - n % 3) / 3);
}

void SettingsPage::TimerTick() {
  for (const RowControls& row : rows_) {
    if (row.edit == 0) continue;
    // put_text leaves a clean text alone, so the ticks do not move the caret while the user types.
    put_text(row.edit, SanitizeNumberText(WindowText(row.edit), row.def->min, row.text_max));
  }
}

// Closing the window counts as "Cancel" and ends the whole run.
void SettingsPage::OnClose() { program_.Cancel(); }

LRESULT SettingsPage::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      // Menu and accelerator commands carry no window handle and go to the base class.
      if (lparam == 0) break;
      if (HIWORD(wparam) == BN_CLICKED && LOWORD(wparam) < kFirstRowControl) {
        OnButton(LOWORD(wparam));
      } else {
        OnControl(static_cast<HWND>(lparam), HIWORD(wparam));
      }
      return 0;
    case WM_HSCROLL:
      OnControl(static_cast<HWND>(lparam), WM_HSCROLL);
      return 0;
    case WM_TIMER:
      if (wparam == kPageTimer) TimerTick();
      return 0;
    default:
      break;
  }
  return Form::OnMessage(message, wparam, lparam);
}

void SettingsPage::OnButton(int id) {
  const auto page = [this](size_t i) { return &program_.page(i); };
  switch (id) {
    case kBackButton:
      if (index_ == kFirstPage) return program_.MoveToIntro(this);
      return program_.MoveToPage(this, page(index_ - 1));
    case kNextButton: return program_.MoveToPage(this, page(index_ + 1));
    case kAdvancedButton: return program_.MoveToPage(this, page(kThirdPage));
    case kFinishButton: return program_.FinishPages(*this);
    case kCancelButton: return program_.Cancel();
    default: return;
  }
}

void SettingsPage::OnControl(HWND control, UINT code) {
  for (const RowControls& row : rows_) {
    if (code == WM_HSCROLL && control == row.slider) return SliderChanged(row);
    if (code == EN_CHANGE && control == row.edit) return TextChanged(row);
    for (size_t i = 0; i < row.options.size(); ++i) {
      if (code == BN_CLICKED && control == row.options[i] && row.options[i] != 0) {
        // Kept in Program because CollectPageValues reads the mode from there. Check boxes and
        // lists need no case here; they are read when the pages are collected.
        program_.trapping_mode_ = static_cast<long>(i);
        return;
      }
    }
  }
}

}  // namespace uploader
