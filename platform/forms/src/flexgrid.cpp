// The flex grid: cells kept as texts, drawn in the grid's own window class.

#include "win/forms/flexgrid.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "controls_internal.h"
#include "form_internal.h"
#include "win/forms/form.h"

namespace zwin::forms {
namespace {

// Draws a grid of text cells in a window class of its own and handles its mouse and arrow keys.
// Setters change the fields, clamp or ignore values out of range, and mark the window for
// repainting; paint later draws everything from those fields. Positions are summed from column
// widths and row heights, and both paint and the hit test use these sums, so a click finds the
// cell that is drawn there. Rows and columns below the fixed counts act as headers that mouse and
// arrow keys cannot select.
constexpr char kGridClass[] = "ZwinFlexGrid";
constexpr int kDefaultColWidth = 975;  // twips
constexpr int kBorderPixels = 2;       // the sunken edge around the cells
constexpr int kPaddingPixels = 2;      // space left of and above a cell's text

LRESULT CALLBACK grid_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* grid = zwin::resolve<FlexGrid>(static_cast<HANDLE>(GetWindowLongPtrA(window, GWLP_USERDATA)), kGridKind);
  if (grid == nullptr) return DefWindowProcA(window, message, wparam, lparam);
  return grid->window_message(message, wparam, lparam);
}

const char* grid_class() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &grid_proc;
    wc.lpszClassName = kGridClass;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    RegisterClassA(&wc);
  });
  return kGridClass;
}

// Looks at the characters only: "1,250.50" and a lone "-" count as numbers, "1e5" and an empty
// text do not.
bool looks_numeric(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isdigit(c) || c == '.' || c == '-' || c == '+' || c == ',';
  });
}

}  // namespace

FlexGrid::FlexGrid(Surface& surface, std::string name, int index) : Control(surface, std::move(name), index) {
  width_ = 2415;
  height_ = 1455;
  create_window(grid_class(), WS_TABSTOP, "");
  if (window_ != 0) {
    token_ = zwin_handle_register(kGridKind, this);
    SetWindowLongPtrA(window_, GWLP_USERDATA, static_cast<LONG_PTR>(token_));
  }
  // Creates hfont_, which paint needs; passing the stored font back in serves only that.
  SetFont(font_);
  SetCols(2);
  SetRows(2);
  row_ = 1;
  col_ = 1;
}

FlexGrid::~FlexGrid() {
  // The link is cut before Control's destructor destroys the window, so that teardown messages do
  // not reach a half destroyed grid.
  if (window_ != 0) SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
  if (token_ != 0) zwin_handle_unregister(token_, kGridKind);
  if (hfont_ != 0) DeleteObject(hfont_);
}

// Shrinking drops the texts of the lost rows for good; growing adds rows of empty cells. The fixed
// count and the selection are pulled back into range: going from 5 rows to 2 turns a selected row
// 4 into 1.
void FlexGrid::SetRows(int rows) {
  rows = std::max(rows, 0);
  cells_.resize(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(cols_)));
  fixed_rows_ = std::min(fixed_rows_, rows);
  row_ = std::clamp(row_, 0, std::max(rows - 1, 0));
  refresh();
}

void FlexGrid::SetCols(int cols) {
  cols = std::max(cols, 0);
  cols_ = cols;
  // Every row must hold cols_ texts, and widths_ and alignments_ as many entries, because the
  // range checks elsewhere test only against cols_.
  for (auto& row : cells_) row.resize(static_cast<size_t>(cols));
  widths_.resize(static_cast<size_t>(cols), -1);
  alignments_.resize(static_cast<size_t>(cols), flexAlignGeneral);
  fixed_cols_ = std::min(fixed_cols_, cols);
  col_ = std::clamp(col_, 0, std::max(cols - 1, 0));
  refresh();
}

void FlexGrid::SetFixedRows(int rows) {
  fixed_rows_ = std::clamp(rows, 0, Rows());
  refresh();
}

void FlexGrid::SetFixedCols(int cols) {
  fixed_cols_ = std::clamp(cols, 0, cols_);
  refresh();
}

void FlexGrid::SetRow(int row) {
  if (row < 0 || row >= Rows()) return;
  row_ = row;
  refresh();
}

void FlexGrid::SetCol(int col) {
  if (col < 0 || col >= cols_) return;
  col_ = col;
  refresh();
}

std::string FlexGrid::TextMatrix(int row, int col) const {
  if (row < 0 || row >= Rows() || col < 0 || col >= cols_) return "";
  return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void FlexGrid::SetTextMatrix(int row, int col, const std::string& text) {
  if (row < 0 || row >= Rows() || col < 0 || col >= cols_) return;
  cells_[static_cast<size_t>(row)][static_cast<size_t>(col)] = text;
  refresh();
}

int FlexGrid::ColWidth(int col) const {
  if (col < 0 || col >= cols_) return 0;
  const int w = widths_[static_cast<size_t>(col)];
  // A negative entry stands for the default width, while 0 is a real width and hides the column.
  return w < 0 ? kDefaultColWidth : w;
}

void FlexGrid::SetColWidth(int col, int width) {
  if (col < 0 || col >= cols_) return;
  widths_[static_cast<size_t>(col)] = std::max(width, -1);
  refresh();
}

int FlexGrid::ColAlignment(int col) const {
  return col >= 0 && col < cols_ ? alignments_[static_cast<size_t>(col)] : flexAlignGeneral;
}

void FlexGrid::SetColAlignment(int col, int alignment) {
  if (col < 0 || col >= cols_ || alignment < flexAlignLeftTop || alignment > flexAlignGeneral) return;
  alignments_[static_cast<size_t>(col)] = alignment;
  refresh();
}

void FlexGrid::SetRowHeightMin(int twips) {
  row_height_min_ = std::max(twips, 0);
  refresh();
}

// Valid rows are all equally high: the text height plus 4 pixels of padding, or the set minimum if
// that is larger. At 96 dpi, 16 pixel text gives 240 + 60 = 300 twips.
int FlexGrid::RowHeight(int row) const {
  if (row < 0 || row >= Rows()) return 0;
  const int natural = TextHeightIn(font_, "Ag") + to_twips_y(2 * kPaddingPixels);
  return std::max(natural, row_height_min_);
}

// Counts twips from the window's left edge, border included. A col past the last gives the right
// end of the cells; with three default columns ColPos(3) is 2925 plus the border.
int FlexGrid::ColPos(int col) const {
  int x = to_twips_x(kBorderPixels);
  for (int c = 0; c < col && c < cols_; ++c) x += ColWidth(c);
  return x;
}

int FlexGrid::RowPos(int row) const {
  int y = to_twips_y(kBorderPixels);
  for (int r = 0; r < row && r < Rows(); ++r) y += RowHeight(r);
  return y;
}

void FlexGrid::SetFont(const FontSpec& font) {
  font_ = font;
  // The old font can go at once, because paint selects it only while drawing and then puts the
  // former one back.
  if (hfont_ != 0) DeleteObject(hfont_);
  hfont_ = make_font(font_);
  refresh();
}

void FlexGrid::refresh() {
  if (window_ != 0) InvalidateRect(window_, nullptr, TRUE);
}

// Takes pixels and compares in twips. A cell includes its left and top edge but not its right and
// bottom, so neighbours do not overlap. An axis that misses stays -1.
bool FlexGrid::cell_at(int x, int y, int* row, int* col) const {
  const int tx = to_twips_x(x);
  const int ty = to_twips_y(y);
  *row = -1;
  *col = -1;
  for (int c = 0; c < cols_; ++c) {
    if (ColWidth(c) > 0 && tx >= ColPos(c) && tx < ColPos(c) + ColWidth(c)) *col = c;
  }
  for (int r = 0; r < Rows(); ++r) {
    if (ty >= RowPos(r) && ty < RowPos(r) + RowHeight(r)) *row = r;
  }
  return *row >= 0 && *col >= 0;
}

// Selects before OnMouseDown runs, so the handler sees the new row and column. A press on a header
// or past the cells keeps the selection but still takes the focus and reports the event.
void FlexGrid::press(int button, WPARAM wparam, LPARAM lparam) {
  int row = 0, col = 0;
  if (cell_at(static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)), &row, &col) &&
      row >= fixed_rows_ && col >= fixed_cols_) {
    row_ = row;
    col_ = col;
    refresh();
  }
  ::SetFocus(window_);
  fire_mouse(OnMouseDown, wparam, lparam, button);
}

// Each axis moves only if its new index is inside the grid and past the fixed cells; otherwise it
// stays where it was.
void FlexGrid::arrow(int key) {
  int row = row_, col = col_;
  if (key == VK_UP) --row;
  if (key == VK_DOWN) ++row;
  if (key == VK_LEFT) --col;
  if (key == VK_RIGHT) ++col;
  if (row >= fixed_rows_ && row < Rows()) row_ = row;
  if (col >= fixed_cols_ && col < cols_) col_ = col;
  refresh();
}

// The text is drawn in whatever font the context holds, so paint has to select hfont_ first.
void FlexGrid::draw_cell(HDC dc, int row, int col, const RECT& r) const {
  const bool fixed = row < fixed_rows_ || col < fixed_cols_;
  FillRect(dc, &r, GetSysColorBrush(fixed ? COLOR_BTNFACE : COLOR_WINDOW));
  const HPEN pen = CreatePen(PS_SOLID, 1, fixed ? RGB(0, 0, 0) : RGB(192, 192, 192));
  const HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, r.right - 1, r.top, nullptr);
  LineTo(dc, r.right - 1, r.bottom - 1);
  // LineTo leaves out its end point, so going on to left - 1 covers the cell's first pixel too.
  LineTo(dc, r.left - 1, r.bottom - 1);
  SelectObject(dc, old);
  DeleteObject(pen);
  const std::string& text = cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
  int align = alignments_[static_cast<size_t>(col)];
  // General alignment is settled cell by cell: numbers go right, other texts and all header cells
  // left.
  if (align == flexAlignGeneral) align = looks_numeric(text) && !fixed ? flexAlignRightCenter : flexAlignLeftCenter;
  UINT format = DT_SINGLELINE | DT_NOPREFIX;
  // An alignment packs two choices: the quotient by 3 picks left, centre or right, the remainder
  // top, middle or bottom. So 7 gives 2 and 1, which is right and vertically centred.
  format |= align / 3 == 0 ? DT_LEFT : align / 3 == 1 ? DT_CENTER : DT_RIGHT;
  format |= align % 3 == 0 ? DT_TOP : align % 3 == 1 ? DT_VCENTER : DT_BOTTOM;
  RECT box{r.left + kPaddingPixels, r.top + kPaddingPixels / 2, r.right - kPaddingPixels - 1, r.bottom - 1};
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  DrawTextA(dc, text.c_str(), -1, &box, format);
}

void FlexGrid::paint(HDC dc) {
  RECT client{};
  GetClientRect(window_, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_APPWORKSPACE));
  DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT);
  const HGDIOBJ old = SelectObject(dc, hfont_);
  for (int row = 0; row < Rows(); ++row) {
    for (int col = 0; col < cols_; ++col) {
      if (ColWidth(col) <= 0) continue;
      const int left = to_pixels_x(ColPos(col));
      const int top = to_pixels_y(RowPos(row));
      const RECT r{left, top, left + to_pixels_x(ColWidth(col)), top + to_pixels_y(RowHeight(row))};
      draw_cell(dc, row, col, r);
      // The fixed area is tested here as well, because SetRow and SetCol accept header cells.
      if (row == row_ && col == col_ && GetFocus() == window_ && row >= fixed_rows_ && col >= fixed_cols_) {
        RECT focus{r.left + 1, r.top + 1, r.right - 2, r.bottom - 2};
        DrawFocusRect(dc, &focus);
      }
    }
  }
  SelectObject(dc, old);
}

LRESULT FlexGrid::window_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(window_, &ps);
      paint(dc);
      EndPaint(window_, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // The grid's paint fills the whole client area, so erasing first would only add flicker.
      return 1;
    case WM_LBUTTONDOWN:
      press(vbLeftButton, wparam, lparam);
      return 0;
    case WM_RBUTTONDOWN:
      press(vbRightButton, wparam, lparam);
      return 0;
    case WM_LBUTTONUP:
      if (OnClick) OnClick();
      return 0;
    case WM_KEYDOWN:
      if (wparam == VK_UP || wparam == VK_DOWN || wparam == VK_LEFT || wparam == VK_RIGHT)
        arrow(static_cast<int>(wparam));
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The focus rectangle depends on GetFocus, so gaining and losing the focus both need a
      // repaint.
      refresh();
      return 0;
    case WM_GETDLGCODE:
      // Asks dialog keyboard handling to leave arrow keys and characters to the grid.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
      return DefWindowProcA(window_, message, wparam, lparam);
  }
}

}  // namespace zwin::forms
