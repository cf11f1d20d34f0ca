#pragma once
// The control kinds of forms. Windowed kinds stand on the platform's
// standard and common controls; graphical kinds (LineShape, Shape, Image)
// are drawn by their surface. Places and sizes are twips; colours are
// COLORREFs.

#include <string>
#include <vector>

#include "win/forms/control.h"

namespace zwin::forms {

// Text alignment of labels.
enum AlignmentConstants : int { vbLeftJustify = 0, vbRightJustify = 1, vbCenter = 2 };

// A font as forms name it.
struct FontSpec {
  std::string name = "MS Sans Serif";
  double size = 8.25;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

// The width and height in twips of a text drawn in a font on the screen.
ZWINAPI_EXPORT int TextWidthIn(const FontSpec& font, const std::string& text);
ZWINAPI_EXPORT int TextHeightIn(const FontSpec& font, const std::string& text);

class ZWINAPI_EXPORT Label : public Control {
 public:
  Label(Surface& surface, std::string name, std::string caption, int index = -1);
  ~Label() override;
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // AutoSize: the label takes the size of its caption (one line per line
  // of the caption) in its font.
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool on);
  int Alignment() const { return alignment_; }
  void SetAlignment(int alignment);
  const FontSpec& Font() const { return font_; }
  void SetFont(const FontSpec& font);
  // The text colour (the system's window text until set).
  COLORREF ForeColor() const { return fore_set_ ? fore_ : GetSysColor(COLOR_WINDOWTEXT); }
  void SetForeColor(COLORREF colour);
  std::function<void()> OnClick;
  char access_key() const override;
  bool on_parent_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

 private:
  void fit();
  void recreate_font();
  std::string caption_;
  bool auto_size_ = false;
  int alignment_ = vbLeftJustify;
  FontSpec font_;
  HFONT hfont_ = 0;
  COLORREF fore_ = 0;
  bool fore_set_ = false;
};

class ZWINAPI_EXPORT TextBox : public Control {
 public:
  TextBox(Surface& surface, std::string name, std::string text = "", int index = -1, bool multi_line = false);
  std::string Text() const;
  void SetText(const std::string& text);
  bool Locked() const { return locked_; }
  void SetLocked(bool locked);
  // The selection: its first character and its length.
  int SelStart() const;
  void SetSelStart(int start);
  int SelLength() const;
  void SetSelLength(int length);
  std::function<void()> OnChange;
  bool on_parent_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

 private:
  bool locked_ = false;
};

class ZWINAPI_EXPORT CommandButton : public Control {
 public:
  CommandButton(Surface& surface, std::string name, std::string caption, int index = -1);
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // Enter anywhere on the form clicks the Default button (unless another
  // button has the focus), Escape the Cancel button.
  bool Default = false;
  bool Cancel = false;
  std::function<void()> OnClick;
  bool default_button() const override { return Default; }
  bool cancel_button() const override { return Cancel; }
  char access_key() const override;
  void press() override;
  bool on_parent_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
};

class ZWINAPI_EXPORT CheckBox : public Control {
 public:
  CheckBox(Surface& surface, std::string name, std::string caption, int index = -1);
  // 0 unchecked, 1 checked, 2 grayed.
  int Value() const;
  // Setting a different value fires Click, as a person's click does.
  void SetValue(int value);
  std::string Caption() const;
  std::function<void()> OnClick;
  char access_key() const override;
  void press() override;
  bool on_parent_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
};

// An option button: the option buttons of one surface (form, frame or
// picture box) are one group, of which one at most is selected. Selecting
// one (by the program or a person's click) clears the others of its group
// and fires its Click; a person's click on the selected one fires Click
// again, as in the model.
class ZWINAPI_EXPORT OptionButton : public Control {
 public:
  OptionButton(Surface& surface, std::string name, std::string caption, int index = -1);
  bool Value() const;
  void SetValue(bool value);
  std::string Caption() const;
  std::function<void()> OnClick;
  char access_key() const override;
  void press() override;
  bool on_parent_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
};

// A frame: a captioned border that holds controls of its own.
class ZWINAPI_EXPORT Frame : public Control, public Surface {
 public:
  Frame(Surface& surface, std::string name, std::string caption, int index = -1);
  ~Frame() override;
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  HWND surface_window() const override { return hwnd(); }
  Form& owner_form() override { return Parent(); }
  long surface_help_context() const override { return HelpContextID; }
  Surface* as_surface() override { return this; }
  bool on_parent_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  void paint_frame(HDC dc);

 private:
  std::string caption_;
  HANDLE token_ = 0;
};

class ZWINAPI_EXPORT ListBox : public Control {
 public:
  // `extended`: extended selection (shift and control clicks select
  // ranges and single items).
  ListBox(Surface& surface, std::string name, bool extended = false, int index = -1);
  void AddItem(const std::string& text, int position = -1);
  void RemoveItem(int position);
  void Clear();
  int ListCount() const;
  std::string List(int position) const;
  // The focus item (-1 for none); with extended selection setting it does
  // not select.
  int ListIndex() const;
  void SetListIndex(int position);
  bool Selected(int position) const;
  void SetSelected(int position, bool selected);
  int SelCount() const;
  bool Extended() const { return extended_; }
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;
  bool on_parent_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

 private:
  bool extended_;
};

// A drop-down list (the operator chooses; no typing).
class ZWINAPI_EXPORT ComboBox : public Control {
 public:
  ComboBox(Surface& surface, std::string name, int index = -1);
  void AddItem(const std::string& text, int position = -1);
  void RemoveItem(int position);
  void Clear();
  int ListCount() const;
  std::string List(int position) const;
  int ListIndex() const;
  // Setting a different index fires Click.
  void SetListIndex(int position);
  std::string Text() const;
  std::function<void()> OnClick;
  bool on_parent_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
};

// A picture box keeps no picture of its own: what Line and Print draw is
// lost at the next repaint, and Paint is where a form draws it again. It
// holds controls (line shapes) of its own, drawn after Paint.
class ZWINAPI_EXPORT PictureBox : public Control, public Surface {
 public:
  PictureBox(Surface& surface, std::string name, int index = -1);
  ~PictureBox() override;
  // A line from (x1, y1) to (x2, y2) in twips, in the colour (the
  // ForeColor when -1); `box` draws the rectangle they span. CurrentX and
  // CurrentY move to the end.
  void Line(int x1, int y1, int x2, int y2, COLORREF colour = static_cast<COLORREF>(-1), bool box = false);
  // Text at CurrentX, CurrentY in the font; CurrentY moves to the next line.
  void Print(const std::string& text);
  // Clears the drawing; CurrentX and CurrentY go to 0.
  void Cls();
  // The width and height of a text in twips, in the font.
  int TextWidth(const std::string& text) const;
  int TextHeight(const std::string& text) const;
  int ScaleWidth() const;
  int ScaleHeight() const;
  int CurrentX = 0;
  int CurrentY = 0;
  COLORREF ForeColor = RGB(0, 0, 0);
  COLORREF BackColor() const { return back_; }
  void SetBackColor(COLORREF colour);
  FontSpec Font;
  int DrawWidth = 1;
  // The DC a Paint handler draws in (the paint's own); other times a DC of
  // the window that the next drawing call uses.
  std::function<void()> OnPaint;
  MouseEvent OnMouseDown;
  MouseEvent OnMouseUp;
  MouseEvent OnMouseMove;

  HWND surface_window() const override { return hwnd(); }
  Form& owner_form() override { return Parent(); }
  long surface_help_context() const override { return HelpContextID; }
  Surface* as_surface() override { return this; }
  bool on_parent_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  LRESULT window_message(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  HDC drawing_dc(bool* release) const;
  COLORREF back_ = RGB(255, 255, 255);
  HDC paint_dc_ = 0;
  HANDLE token_ = 0;
};

// Pens of line shapes and shapes.
enum BorderStyleConstants : int { vbTransparent = 0, vbBSSolid = 1, vbBSDash = 2, vbBSDot = 3 };
enum DrawModeConstants : int { vbBlackness = 1, vbXorPen = 7, vbCopyPen = 13 };

// A line between two points of its container, drawn with its pen each time
// the container paints.
class ZWINAPI_EXPORT LineShape : public Control {
 public:
  LineShape(Surface& surface, std::string name, int index = -1);
  int X1() const { return x1_; }
  int Y1() const { return y1_; }
  int X2() const { return x2_; }
  int Y2() const { return y2_; }
  void SetPoints(int x1, int y1, int x2, int y2);
  int BorderWidth = 1;
  int BorderStyle = vbBSSolid;
  int DrawMode = vbCopyPen;
  COLORREF BorderColor = RGB(0, 0, 0);
  // Repaints the container after a change of the pen.
  void Refresh();
  void Move(int left, int top, int width = -1, int height = -1) override;
  void paint(HDC dc) override;

 private:
  void update_rect();
  int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
};

// A rectangle, filled or not, drawn by its container.
class ZWINAPI_EXPORT Shape : public Control {
 public:
  Shape(Surface& surface, std::string name, int index = -1);
  int FillStyle = 1;  // 0 solid, 1 transparent
  COLORREF FillColor = RGB(0, 0, 0);
  COLORREF BorderColor = RGB(0, 0, 0);
  int BorderStyle = vbBSSolid;
  int BorderWidth = 1;
  void Refresh();
  void paint(HDC dc) override;
};

// A picture drawn by its container, at its size (Stretch) or the picture's.
class ZWINAPI_EXPORT Image : public Control {
 public:
  Image(Surface& surface, std::string name, int index = -1);
  ~Image() override;
  // Takes the bitmap (the image deletes it); 0 clears.
  void SetPicture(HBITMAP bitmap);
  HBITMAP Picture() const { return bitmap_; }
  bool Stretch = false;
  void paint(HDC dc) override;

 private:
  HBITMAP bitmap_ = 0;
};

// Fires OnTimer every Interval milliseconds while enabled and the interval
// is not 0; ticks come from the message loop.
class ZWINAPI_EXPORT Timer : public Control {
 public:
  Timer(Surface& surface, std::string name, int index = -1);
  ~Timer() override;
  int Interval() const { return interval_; }
  void SetInterval(int milliseconds);
  void SetEnabled(bool enabled) override;
  std::function<void()> OnTimer;
  bool on_parent_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

 private:
  void rearm();
  UINT_PTR id_;
  int interval_ = 0;
};

// The common controls' tab strip: tabs 1 to n.
class ZWINAPI_EXPORT TabStrip : public Control {
 public:
  TabStrip(Surface& surface, std::string name, int index = -1);
  void AddTab(const std::string& caption);
  // Inserts a tab before tab `tab` (1-based; TabCount() + 1 appends); false
  // for a position that does not exist.
  bool InsertTab(int tab, const std::string& caption);
  // Removes tab `tab`; false when there is none.
  bool RemoveTab(int tab);
  void SetTabCaption(int tab, const std::string& caption);
  int TabCount() const;
  std::string TabCaption(int tab) const;
  // The selected tab (1-based; 0 for none); setting one fires Click.
  int SelectedItem() const;
  void SetSelectedItem(int tab);
  std::function<void()> OnClick;
  bool on_parent_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
};

// The common controls' slider. Scroll fires for each move the trackbar
// reports while the operator moves it, in the trackbar's order; Change once
// the value stands (the end of a move, or a change by the program).
// MouseDown and MouseUp give the position in twips of the slider.
class ZWINAPI_EXPORT Slider : public Control {
 public:
  Slider(Surface& surface, std::string name, int index = -1, bool vertical = false);
  ~Slider() override;
  int Min() const;
  int Max() const;
  void SetRange(int min, int max);
  int Value() const;
  void SetValue(int value);
  void SetSmallChange(int step);
  void SetLargeChange(int step);
  void SetTickFrequency(int frequency);
  std::function<void()> OnScroll;
  std::function<void()> OnChange;
  MouseEvent OnMouseDown;
  MouseEvent OnMouseUp;
  bool on_parent_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  LRESULT subclass_message(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  WNDPROC base_ = nullptr;
  int last_ = 0;
};

// The common controls' up-down arrows.
class ZWINAPI_EXPORT UpDown : public Control {
 public:
  UpDown(Surface& surface, std::string name, int index = -1);
  int Min() const;
  int Max() const;
  void SetRange(int min, int max);
  int Value() const;
  void SetValue(int value);
  void SetIncrement(int step);
  std::function<void()> OnChange;
  // A press of the up or the down arrow, also one that cannot move the value
  // (at the end of the range), before the value changes.
  std::function<void()> OnUpClick;
  std::function<void()> OnDownClick;
  bool on_parent_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
};

// The common controls' status bar, aligned to the bottom of the form; its
// panels are numbered from 1.
class ZWINAPI_EXPORT StatusBar : public Control {
 public:
  enum PanelStyle : int { sbrText = 0, sbrTime = 5 };
  StatusBar(Surface& surface, std::string name);
  ~StatusBar() override;
  // Adds a panel of a width in twips (-1: the rest of the bar).
  void AddPanel(int width, int style = sbrText, const std::string& text = "");
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  std::string PanelText(int panel) const;
  void SetPanelText(int panel, const std::string& text);
  bool on_parent_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

 private:
  struct Panel {
    int width;
    int style;
  };
  void align();
  void set_parts();
  void show_time();
  std::vector<Panel> panels_;
  UINT_PTR clock_ = 0;
};

}  // namespace zwin::forms
