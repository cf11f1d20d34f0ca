#pragma once
// The flex grid: a table of text cells with fixed (header) rows and
// columns, a current cell (Row, Col) and the cell geometry a form needs to
// float its own editors over a cell.
//
// - Rows and columns count from 0; the first FixedRows rows and FixedCols
//   columns are drawn as headers and never become current by a click.
// - Widths and heights are twips. A column of width 0 is not drawn. A row is
//   RowHeightMin high, or the font's line height plus the cell padding when
//   that is more.
// - CellLeft/CellTop are the current cell's place in twips of the grid
//   control itself (its border included), so that a control placed at the
//   grid's Left + CellLeft and Top + CellTop lands exactly over the cell.
// - A press makes the pressed cell current (a fixed cell leaves it), takes
//   the focus and then fires MouseDown; the arrow keys move the current cell
//   after KeyDown. There are no scroll bars: a form sizes the grid to show
//   every cell.

#include <string>
#include <vector>

#include "win/forms/controls.h"

namespace zwin::forms {

// Alignment of a column's cells.
enum FlexAlignment : int {
  flexAlignLeftTop = 0,
  flexAlignLeftCenter = 1,
  flexAlignLeftBottom = 2,
  flexAlignCenterTop = 3,
  flexAlignCenterCenter = 4,
  flexAlignCenterBottom = 5,
  flexAlignRightTop = 6,
  flexAlignRightCenter = 7,
  flexAlignRightBottom = 8,
  flexAlignGeneral = 9,  // left and centred down, numbers to the right
};

class ZWINAPI_EXPORT FlexGrid : public Control {
 public:
  FlexGrid(Surface& surface, std::string name, int index = -1);
  ~FlexGrid() override;

  int Rows() const { return static_cast<int>(cells_.size()); }
  // New rows and columns are empty; the current cell stays inside the grid.
  void SetRows(int rows);
  int Cols() const { return cols_; }
  void SetCols(int cols);
  int FixedRows() const { return fixed_rows_; }
  void SetFixedRows(int rows);
  int FixedCols() const { return fixed_cols_; }
  void SetFixedCols(int cols);

  // The current cell. Setting a row or column outside the grid is ignored.
  int Row() const { return row_; }
  void SetRow(int row);
  int Col() const { return col_; }
  void SetCol(int col);
  std::string Text() const { return TextMatrix(row_, col_); }
  void SetText(const std::string& text) { SetTextMatrix(row_, col_, text); }
  // Any cell; outside the grid: an empty text, and nothing is written.
  std::string TextMatrix(int row, int col) const;
  void SetTextMatrix(int row, int col, const std::string& text);

  // Column widths in twips (-1 resets to the default width).
  int ColWidth(int col) const;
  void SetColWidth(int col, int width);
  int ColAlignment(int col) const;
  void SetColAlignment(int col, int alignment);
  int RowHeightMin() const { return row_height_min_; }
  void SetRowHeightMin(int twips);
  int RowHeight(int row) const;
  // Left edge of a column and top edge of a row, twips of the control.
  int ColPos(int col) const;
  int RowPos(int row) const;

  // Geometry of the current cell, twips of the control.
  int CellLeft() const { return ColPos(col_); }
  int CellTop() const { return RowPos(row_); }
  int CellWidth() const { return ColWidth(col_); }
  int CellHeight() const { return RowHeight(row_); }

  const FontSpec& Font() const { return font_; }
  void SetFont(const FontSpec& font);

  MouseEvent OnMouseDown;
  std::function<void()> OnClick;

  LRESULT window_message(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  void paint(HDC dc);
  void press(int button, WPARAM wparam, LPARAM lparam);
  void arrow(int key);
  // The cell under a point in pixels of the window; false outside cells.
  bool cell_at(int x, int y, int* row, int* col) const;
  void draw_cell(HDC dc, int row, int col, const RECT& r) const;
  void refresh();

  std::vector<std::vector<std::string>> cells_;
  std::vector<int> widths_;
  std::vector<int> alignments_;
  int cols_ = 0;
  int fixed_rows_ = 1;
  int fixed_cols_ = 1;
  int row_ = 0;
  int col_ = 0;
  int row_height_min_ = 0;
  FontSpec font_;
  HFONT hfont_ = 0;
  HANDLE token_ = 0;
};

}  // namespace zwin::forms
