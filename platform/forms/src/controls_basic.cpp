// Labels, text boxes, command buttons and check boxes.

#include <algorithm>
#include <cctype>
#include <cmath>

#include "controls_internal.h"
#include "win/forms/form.h"

namespace zwin::forms {

// Implements labels, text boxes, command buttons, check boxes and option buttons as thin layers
// over the system's Static, Edit and Button windows, along with shared font and text measuring
// helpers. A constructor sets the default size and creates the window; edit texts, selections and
// check marks live in that window and are read back from it. Notifications come in through
// on_parent_message, which runs the event handler, for the buttons by way of press so that enabled
// and visible are tested in one place. A label differs in keeping its caption and owning its font.
char access_key_of(const std::string& caption) {
  // A lone '&' at the end names no key, and the bound written as i + 1 also holds for an empty
  // caption.
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
  }
  return 0;
}

HFONT make_font(const FontSpec& font) {
  HDC screen = GetDC(0);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(0, screen);
  // A point is 1/72 inch, and a negative height asks CreateFontA for character height rather than
  // cell height: 8.25 points at 96 dpi give -11.
  const int height = -static_cast<int>(std::lround(font.size * dpi / 72.0));
  return CreateFontA(height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic ? 1 : 0, font.underline ? 1 : 0, 0,
                     ANSI_CHARSET, 0, 0, 0, 0, font.name.c_str());
}

namespace {

// An empty text has no extent to measure, so a space stands in for it and only the height is kept.
SIZE text_extent(const FontSpec& font_of_text, const std::string& text) {
  HDC dc = GetDC(0);
  const HFONT font = make_font(font_of_text);
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  const bool blank = text.empty();
  GetTextExtentPoint32A(dc, blank ? " " : text.c_str(), blank ? 1 : static_cast<int>(text.size()), &size);
  if (blank) size.cx = 0;
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(0, dc);
  return size;
}

}  // namespace

int TextWidthIn(const FontSpec& font, const std::string& text) { return to_twips_x(text_extent(font, text).cx); }

int TextHeightIn(const FontSpec& font, const std::string& text) { return to_twips_y(text_extent(font, text).cy); }

// --- Label -------------------------------------------------------------------

Label::Label(Surface& surface, std::string name, std::string caption, int index)
    : Control(surface, std::move(name), index), caption_(std::move(caption)) {
  width_ = 1215;
  height_ = 255;
  create_window("Static", SS_LEFT | SS_NOTIFY, caption_.c_str());
  // Replaces the stock font that create_window has just set, so it has to come after it.
  recreate_font();
}

Label::~Label() {
  if (window_ != 0) DestroyWindow(window_);
  window_ = 0;
  // A static window does not own the font set with WM_SETFONT, so the label deletes it, after the
  // window that draws with it is gone.
  if (hfont_ != 0) DeleteObject(hfont_);
}

void Label::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (window_ != 0) SetWindowTextA(window_, caption_.c_str());
  if (auto_size_) fit();
}

void Label::SetAutoSize(bool on) {
  auto_size_ = on;
  if (on) fit();
}

void Label::SetAlignment(int alignment) {
  alignment_ = alignment;
  if (window_ == 0) return;
  const DWORD align = alignment == vbRightJustify ? SS_RIGHT : alignment == vbCenter ? SS_CENTER : SS_LEFT;
  const LONG style = GetWindowLongA(window_, GWL_STYLE);
  // The styles under SS_TYPEMASK are numbers, not separate bits, so the old one is cleared before
  // the new one is set. SS_NOTIFY lies outside the mask and survives, which keeps clicks coming.
  SetWindowLongA(window_, GWL_STYLE, (style & ~static_cast<LONG>(SS_TYPEMASK)) | static_cast<LONG>(align));
  InvalidateRect(window_, nullptr, TRUE);
}

void Label::SetFont(const FontSpec& font) {
  font_ = font;
  recreate_font();
  if (auto_size_) fit();
}

void Label::recreate_font() {
  const HFONT old = hfont_;
  hfont_ = make_font(font_);
  if (window_ != 0) SendMessageA(window_, WM_SETFONT, static_cast<WPARAM>(hfont_), TRUE);
  // The old font goes only after the window has been given the new one, since the window may draw
  // with it until then.
  if (old != 0) DeleteObject(old);
}

// Measures the caption line by line with hfont_: the widest line gives the width and the sum of
// the line heights gives the height. A caption of "&Name" and "Age" on two lines is measured as
// Name and Age, and 16 pixel lines make 32 pixels. An empty caption still takes one line.
void Label::fit() {
  HDC dc = GetDC(0);
  const HGDIOBJ old = SelectObject(dc, hfont_);
  int width = 0;
  int height = 0;
  size_t start = 0;
  for (;;) {
    const size_t end = caption_.find('\n', start);
    std::string line = caption_.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::erase(line, '\r');
    std::string shown;
    for (size_t i = 0; i < line.size(); ++i) {
      // The static window draws "&x" as an underlined x and "&&" as one '&', so the first
      // character of such a pair takes no width.
      if (line[i] == '&' && i + 1 < line.size()) ++i;
      shown += line[i];
    }
    SIZE size{};
    GetTextExtentPoint32A(dc, shown.empty() ? " " : shown.c_str(), shown.empty() ? 1 : static_cast<int>(shown.size()),
                          &size);
    width = std::max(width, static_cast<int>(size.cx));
    height += size.cy;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  SelectObject(dc, old);
  ReleaseDC(0, dc);
  invalidate_surface();
  width_ = to_twips_x(width);
  height_ = to_twips_y(height);
  apply_rect();
}

char Label::access_key() const { return access_key_of(caption_); }

// A click without an OnClick handler is reported as not handled. For WM_CTLCOLORSTATIC the result
// has to be a background brush; a system colour brush needs no deletion.
bool Label::on_parent_message(UINT message, WPARAM wparam, LPARAM, LRESULT* result) {
  if (message == WM_COMMAND && HIWORD(wparam) == STN_CLICKED && OnClick) {
    OnClick();
    return true;
  }
  if (message == WM_CTLCOLORSTATIC && fore_set_) {
    const HDC dc = static_cast<HDC>(wparam);
    SetTextColor(dc, fore_);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    if (result != nullptr) *result = static_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    return true;
  }
  return false;
}

void Label::SetForeColor(COLORREF colour) {
  fore_ = colour;
  // Until this is set, on_parent_message leaves the label's colours to the default handling.
  fore_set_ = true;
  if (window_ != 0) InvalidateRect(window_, nullptr, TRUE);
}

// --- TextBox -----------------------------------------------------------------

TextBox::TextBox(Surface& surface, std::string name, std::string text, int index, bool multi_line)
    : Control(surface, std::move(name), index) {
  width_ = 1215;
  height_ = 285;
  const DWORD style = WS_BORDER | WS_TABSTOP | (multi_line ? ES_MULTILINE | ES_AUTOVSCROLL : ES_AUTOHSCROLL);
  create_window("Edit", style, text.c_str());
}

std::string TextBox::Text() const {
  if (window_ == 0) return "";
  // One character more than the text, for the null that GetWindowTextA writes; the resize then
  // cuts the string to the count really copied.
  std::string text(static_cast<size_t>(GetWindowTextLengthA(window_)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(window_, text.data(), static_cast<int>(text.size()))));
  return text;
}

void TextBox::SetText(const std::string& text) {
  if (window_ != 0) SetWindowTextA(window_, text.c_str());
}

int TextBox::SelStart() const {
  DWORD start = 0, end = 0;
  // The positions are taken through the pointers, since the packed return value has only 16 bits
  // for each.
  if (window_ != 0) SendMessageA(window_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(start);
}

// Equal ends collapse the selection to a caret, so SelLength has to be set after SelStart.
void TextBox::SetSelStart(int start) {
  if (window_ != 0) SendMessageA(window_, EM_SETSEL, static_cast<WPARAM>(start), start);
}

int TextBox::SelLength() const {
  DWORD start = 0, end = 0;
  if (window_ != 0) SendMessageA(window_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(end - start);
}

void TextBox::SetSelLength(int length) {
  const int start = SelStart();
  // The end is exclusive: start 3 and length 4 send 3 and 7.
  if (window_ != 0) SendMessageA(window_, EM_SETSEL, static_cast<WPARAM>(start), start + length);
}

void TextBox::SetLocked(bool locked) {
  locked_ = locked;
  if (window_ != 0) SendMessageA(window_, EM_SETREADONLY, locked ? TRUE : FALSE, 0);
}

bool TextBox::on_parent_message(UINT message, WPARAM wparam, LPARAM, LRESULT*) {
  if (message == WM_COMMAND && HIWORD(wparam) == EN_CHANGE) {
    if (OnChange) OnChange();
    return true;
  }
  return false;
}

// --- CommandButton -----------------------------------------------------------

CommandButton::CommandButton(Surface& surface, std::string name, std::string caption, int index)
    : Control(surface, std::move(name), index) {
  width_ = 1215;
  height_ = 375;
  create_window("Button", BS_PUSHBUTTON | WS_TABSTOP, caption.c_str());
}

std::string CommandButton::Caption() const {
  // A caption comes back cut to 255 characters, as the null takes the last place.
  char text[256] = "";
  if (window_ != 0) GetWindowTextA(window_, text, sizeof text);
  return text;
}

void CommandButton::SetCaption(const std::string& caption) {
  if (window_ != 0) SetWindowTextA(window_, caption.c_str());
}

char CommandButton::access_key() const { return access_key_of(Caption()); }

void CommandButton::press() {
  if (enabled_ && visible_ && OnClick) OnClick();
}

bool CommandButton::on_parent_message(UINT message, WPARAM wparam, LPARAM, LRESULT*) {
  if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
    press();
    return true;
  }
  return false;
}

// --- CheckBox ----------------------------------------------------------------

CheckBox::CheckBox(Surface& surface, std::string name, std::string caption, int index)
    : Control(surface, std::move(name), index) {
  width_ = 1215;
  height_ = 255;
  // Unlike the automatic style, BS_3STATE leaves the mark alone on a click, so press has to change
  // it. With an automatic style both would change it.
  create_window("Button", BS_3STATE | WS_TABSTOP, caption.c_str());
}

int CheckBox::Value() const { return window_ != 0 ? static_cast<int>(SendMessageA(window_, BM_GETCHECK, 0, 0)) : 0; }

// Runs OnClick for a change made by code as well as by a click. Setting the present value does
// nothing, so a handler that sets it again does not recurse.
void CheckBox::SetValue(int value) {
  if (window_ == 0 || value == Value()) return;
  SendMessageA(window_, BM_SETCHECK, static_cast<WPARAM>(value), 0);
  if (OnClick) OnClick();
}

std::string CheckBox::Caption() const {
  char text[256] = "";
  if (window_ != 0) GetWindowTextA(window_, text, sizeof text);
  return text;
}

char CheckBox::access_key() const { return access_key_of(Caption()); }

// A person's click toggles between unchecked and checked.
void CheckBox::press() {
  if (!enabled_ || !visible_) return;
  // The grayed state 2 goes to 1, and a click never brings it back.
  SetValue(Value() == 1 ? 0 : 1);
}

bool CheckBox::on_parent_message(UINT message, WPARAM wparam, LPARAM, LRESULT*) {
  if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
    press();
    return true;
  }
  return false;
}

OptionButton::OptionButton(Surface& surface, std::string name, std::string caption, int index)
    : Control(surface, std::move(name), index) {
  width_ = 1215;
  height_ = 255;
  // This is not the automatic radio style either; SetValue clears the other buttons itself.
  create_window("Button", BS_RADIOBUTTON | WS_TABSTOP, caption.c_str());
}

bool OptionButton::Value() const { return window_ != 0 && SendMessageA(window_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Choosing a button clears the other option buttons of the same container, so the container is the
// group. They are cleared by message, which does not run their OnClick; this button's own runs
// only if it was not chosen before. Setting false runs no handler.
void OptionButton::SetValue(bool value) {
  if (window_ == 0) return;
  if (!value) {
    SendMessageA(window_, BM_SETCHECK, BST_UNCHECKED, 0);
    return;
  }
  const bool was = Value();
  for (Control* c : Container().controls()) {
    if (auto* other = dynamic_cast<OptionButton*>(c); other != nullptr && other != this && other->hwnd() != 0)
      SendMessageA(other->hwnd(), BM_SETCHECK, BST_UNCHECKED, 0);
  }
  SendMessageA(window_, BM_SETCHECK, BST_CHECKED, 0);
  if (!was && OnClick) OnClick();
}

std::string OptionButton::Caption() const {
  char text[256] = "";
  if (window_ != 0) GetWindowTextA(window_, text, sizeof text);
  return text;
}

char OptionButton::access_key() const { return access_key_of(Caption()); }

void OptionButton::press() {
  if (!enabled_ || !visible_) return;
  // A click on the button already chosen still runs OnClick, which SetValue would leave out
  // because nothing changes.
  if (Value()) {
    if (OnClick) OnClick();
    return;
  }
  SetValue(true);
}

bool OptionButton::on_parent_message(UINT message, WPARAM wparam, LPARAM, LRESULT*) {
  if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
    press();
    return true;
  }
  return false;
}

}  // namespace zwin::forms
