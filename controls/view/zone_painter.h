#pragma once
// ZonePainter: draws zone frames and captions into one device context. The
// DC's state is saved once for all of them (with the clip selected), and the
// pens and brushes a style and colour need are made once and deleted when
// the painter ends, so a window of many zones makes a few GDI objects per
// paint, not a few per zone.

#include <map>
#include <string>
#include <tuple>

#include "windows.h"

namespace zview {

class ZonePainter {
 public:
  // `clip` (device coordinates, may be null) limits everything drawn;
  // `window` places the hatch phase on the screen.
  ZonePainter(HDC dc, HWND window, const RECT* clip);
  ~ZonePainter();
  ZonePainter(const ZonePainter&) = delete;
  ZonePainter& operator=(const ZonePainter&) = delete;

  // A rectangle with a pen of `border` style (0-6) and a brush of `fill`
  // style (0 solid, 1 transparent, 2-7 hatches), through `rop`. A style
  // outside its table draws as a solid border or a transparent fill, with
  // one log line; nothing here raises.
  void Frame(const RECT& r, int rop, SHORT border, COLORREF pen_colour, SHORT width, SHORT fill,
             COLORREF fill_colour);
  // Opaque text in the DC's font inside `box`, DT_LEFT or DT_RIGHT.
  void Caption(const std::string& text, RECT box, UINT format, COLORREF colour);
  // Gives the DC back its state as it was before the painter; the next
  // drawing takes it again.
  void Release();

 private:
  void Take();
  HPEN PenFor(int style, SHORT width, COLORREF colour);
  HBRUSH BrushFor(SHORT fill, COLORREF colour);
  void Select(HGDIOBJ object, HGDIOBJ& current);
  void SetRop(int rop);
  void SetBackgroundMode(int mode);
  void AlignHatch(HBRUSH brush, const RECT& r);

  HDC dc_;
  HWND window_;
  const RECT* clip_;
  int saved_ = 0;
  std::map<std::tuple<int, int, COLORREF>, HPEN> pens_;
  std::map<std::pair<int, COLORREF>, HBRUSH> brushes_;
  // What is set in the DC while it is taken (0 or -1: not set yet).
  HGDIOBJ pen_ = 0;
  HGDIOBJ brush_ = 0;
  int rop_ = 0;
  int bk_mode_ = 0;
  COLORREF text_colour_ = CLR_INVALID;
  POINT brush_org_{-1, -1};
};

}  // namespace zview
