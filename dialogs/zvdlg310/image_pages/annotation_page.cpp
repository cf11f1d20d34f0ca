// Annotation Properties (dialog 6): the board annotation's switch, font
// (face, size, resolution, background), direction and rotation, which
// together name an annotation font file; a sample box draws "ABYZ12" as the
// board would.

#include "image_pages/annotation_page.h"

#include <cstring>

#include "session/session_reads.h"
#include "zrq/helpers.h"
#include "zrq/session_settings.h"
#include "zrq/settings.h"

namespace zvdlg {
namespace {

using namespace annotation;

constexpr LONG kHorizontalText = 2, kVerticalText = 1;
constexpr LONG kOpaque = 0, kTransparent = 8;
// Each rotation is one bit, so rotation_rule can hold the allowed ones in a single mask.
constexpr LONG kRotation0 = 1, kRotation90 = 2, kRotation270 = 8;

constexpr ZDChoice kFaces[] = {{1, 11210}, {2, 11211}, {ZD_END, 0}};
constexpr ZDChoice kSizes[] = {{1, 11212}, {2, 11213}, {4, 11214}, {ZD_END, 0}};
constexpr ZDChoice kResolutions[] = {{1, 11215}, {2, 11216}, {ZD_END, 0}};
constexpr ZDChoice kBackgrounds[] = {{kOpaque, 11217}, {kTransparent, 11218}, {ZD_END, 0}};
constexpr ZDButtonChoice kDirections[] = {{kHorizontalText, kHorizontal}, {kVerticalText, kVertical}, {ZD_END, ZD_END}};
constexpr ZDButtonChoice kRotations[] = {
    {1, kRotate0}, {2, kRotate90}, {4, kRotate180}, {8, kRotate270}, {ZD_END, ZD_END}};

// kEnable is left out of this list: enable_rule disables all of these, and the box that turns them
// on again must stay usable.
constexpr INT kFontControls[] = {kFont,     kSize,     kResolution, kBackground, kHorizontal, kVertical,
                                 kRotate0,  kRotate90, kRotate180,  kRotate270,  1214,        1215,
                                 1216,      1217,      1218,        1219,        1220,        1221,
                                 ZD_END};

bool checked(HWND dialog, INT id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

LONG combo_data(HWND dialog, INT combo) {
  LONG value = 0;
  ZDGetComboData(dialog, combo, &value);
  return value;
}

// The orientation code of the chosen direction and rotation: the rotation
// for horizontal text, the rotation moved to the high nibble for vertical.
DWORD orientation_of(HWND dialog) {
  // These defaults stand when a group gives no value: horizontal text at 0 degrees, code 1.
  LONG direction = kHorizontalText, rotation = kRotation0;
  ZDGetRadioGroup(dialog, kDirections, &direction);
  ZDGetRadioGroup(dialog, kRotations, &rotation);
  const auto code = static_cast<DWORD>(rotation);
  // Vertical text at 90 degrees gives 2 << 4 = 32; horizontal text at 0 degrees gives 1. load
  // takes the code apart the same way.
  return direction == kVerticalText ? code << 4 : code;
}

// Horizontal text turns only with the page (0 degrees); vertical text
// allows 0, 90 and 270 degrees; 180 degrees is never offered.
ZERR rotation_rule(HWND dialog) {
  ZDEnableItem(dialog, kHorizontal, TRUE);
  ZDEnableItem(dialog, kVertical, TRUE);
  // For vertical text the mask is 1 | 2 | 8 = 11; the 180 degree bit, 4, is in neither mask.
  const LONG allowed = checked(dialog, kVertical) ? kRotation0 | kRotation90 | kRotation270 : kRotation0;
  LONG rotation = 0;
  ZDGetRadioGroup(dialog, kRotations, &rotation);
  // A rotation the direction does not allow falls back to 0 degrees before its button is disabled,
  // so the chosen button is one the user can still reach.
  if ((rotation & allowed) == 0) ZDSetRadioGroup(dialog, kRotations, kRotation0);
  for (const ZDButtonChoice* r = kRotations; r->value != ZD_END; ++r) {
    if (ZERR status = ZDEnableItem(dialog, r->controlId, (r->value & allowed) != 0)) return status;
  }
  return ZERR_OK;
}

ZERR enable_rule(HWND dialog) {
  const bool on = checked(dialog, kEnable);
  // This has to come before rotation_rule: it enables every rotation button, and the rule then
  // disables those the direction forbids.
  if (ZERR status = ZDEnableItems(dialog, kFontControls, on)) return status;
  return on ? rotation_rule(dialog) : ZERR_OK;
}

// ---- The sample -------------------------------------------------------------------

// Escapement in tenths of a degree of an orientation code.
LONG escapement_of(DWORD code) {
  // Windows counts escapement counter-clockwise, so a clockwise turn of 90 degrees is 2700. The
  // low-nibble and high-nibble forms of a rotation, such as 2 and 32, share one angle.
  switch (code) {
    case 2: case 32: return 2700;
    case 4: case 64: return 1800;
    case 8: case 128: return 900;
    default: return 0;
  }
}

// Size codes 1, 2 and 4 stand for 8, 10 and 12 points; any other code also gives 10.
LONG points_of(LONG size) { return size == 1 ? 8 : size == 4 ? 12 : 10; }

// Where the first character goes and how each one moves on, so that the
// text is centred on the middle of the box.
struct Layout {
  POINT start;
  // paint_sample takes only the axis and the sign from the step; the distance comes from each
  // character's own cell.
  POINT step;
};

Layout layout_of(DWORD code, POINT middle, const SIZE (&cells)[6], int count) {
  // The sums give the length of the whole text, while cx and cy keep the size of the last
  // character and serve for centring across the line.
  LONG sumX = 0, sumY = 0, cx = 0, cy = 0;
  for (int n = 0; n < count; ++n) {
    sumX += cells[n].cx;
    sumY += cells[n].cy;
    cx = cells[n].cx;
    cy = cells[n].cy;
  }
  const LONG x0 = middle.x, y0 = middle.y;
  switch (code) {
    case 16:  // (X, Y) = (sum of cy, cx)
      return {{x0 + cx / 2, y0 - sumY / 2}, {0, cy - 1}};
    case 32:
      // Turned clockwise, a character extends to the left of its reference point and the text runs
      // down, so the start lies right of and above the middle. With six cells of 10 by 16 and the
      // middle at (100, 40) it is (108, 10).
      return {{x0 + cy / 2, y0 - sumX / 2}, {0, cx - 1}};
    case 128:
      // The mirror case runs upwards from the bottom: the same cells start at (92, 70) and the
      // step is -9.
      return {{x0 - cy / 2, y0 + sumX / 2}, {0, 1 - cx}};
    default:
      // Horizontal text with the same cells starts at (70, 32) and steps 9 to the right.
      return {{x0 - sumX / 2, y0 - cy / 2}, {cx - 1, 0}};
  }
}

ZERR paint_sample(HWND dialog) {
  const HWND box = GetDlgItem(dialog, kSample);
  if (box == 0) return ZERR_BAD_PARAM;
  const LONG background = combo_data(dialog, kBackground);
  // Checked before the device context is taken, so this return has nothing to release.
  if (background != kOpaque && background != kTransparent) return ZERR_BAD_PARAM;
  // RDW_UPDATENOW makes the box erase and paint itself before the call returns. Without it the old
  // sample could remain, or the box's own painting could come later and cover the new one.
  RedrawWindow(box, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  RECT area{};
  GetClientRect(box, &area);
  const HDC dc = GetDC(box);
  const int oldMode = SetBkMode(dc, background == kOpaque ? OPAQUE : TRANSPARENT);
  const RECT grey{area.left + 5, area.top + 5, area.right - 5, area.bottom - 5};
  // A stock brush belongs to the system and is not deleted; the font created below is.
  const HBRUSH brush = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  FillRect(dc, &grey, brush);
  char text[8] = "";
  // The size of 7 includes the terminator, so at most 6 characters arrive, which is what cells has
  // room for. A longer text needs both changed.
  LoadStringA(instance(), kSampleText, text, 7);
  const int count = static_cast<int>(std::strlen(text));
  const DWORD code = orientation_of(dialog);
  const char* face = combo_data(dialog, kFont) == 1 ? "ARIAL" : "TIMES NEW ROMAN";
  // A positive height is the height of the character cell: 10 points ask for 20 units.
  const HFONT font = CreateFontA(2 * points_of(combo_data(dialog, kSize)), 0, escapement_of(code), 0, FW_BOLD, 0, 0,
                                 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH, face);
  const HGDIOBJ oldFont = SelectObject(dc, font);
  SIZE cells[6] = {};
  // The font must be selected by now, as the extents are those of the current font. They are
  // measured as if the text were not turned, so cx stays the advance along the line for a rotated
  // font.
  for (int n = 0; n < count; ++n) GetTextExtentPoint32A(dc, text + n, 1, &cells[n]);
  const POINT middle{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  const Layout l = layout_of(code, middle, cells, count);
  POINT at = l.start;
  for (int n = 0; n < count; ++n) {
    RECT cell{at.x, at.y, at.x + cells[n].cx, at.y + cells[n].cy};
    // Only the top left corner of the cell places the character; DT_NOCLIP lets a turned one be
    // drawn outside the rectangle.
    DrawTextA(dc, text + n, 1, &cell, DT_NOCLIP);
    const bool horizontal = l.step.y == 0;
    at.x += horizontal ? cells[n].cx - 1 : 0;
    // Upright characters stacked downwards (code 16) advance by their height, turned ones by their
    // width. Each advance is one less than the cell: a width of 10 under code 128 moves y by -9.
    at.y += horizontal ? 0 : (l.step.y > 0 ? 1 : -1) * ((code == 16 ? cells[n].cy : cells[n].cx) - 1);
  }
  SetBkMode(dc, oldMode);
  // The font has to be out of the device context before it is deleted, and the context is released
  // last.
  SelectObject(dc, oldFont);
  DeleteObject(font);
  ReleaseDC(box, dc);
  return ZERR_OK;
}

void repaint_sample(HWND dialog) {
  // Without a stored request the dialog has not been loaded yet, and its combos hold nothing to
  // draw from.
  if (request_of(dialog) != nullptr) paint_sample(dialog);
}

// ---- Load and save ----------------------------------------------------------------

ZERR load(HWND dialog, ZDDialogRequest& r) {
  const HANDLE h = r.handle;
  if (ZERR status = ZDMustBeReserved(h)) return status;
  DWORD version = 0, direction = 0, rop = 0, enable = 0;
  char name[80] = "";
  if (ZERR status = read_number(h, ZVS_uScanVersion, &version)) return status;
  if (ZERR status = read_text(h, ZVS_szFont, name, sizeof name)) return status;
  if (ZERR status = read_number(h, ZVS_uAnnotDirection, &direction)) return status;
  INT face = 0, digit = 0, size = 0;
  DWORD code = 0;
  // The stored file name is the source of face, resolution, orientation and size; the page shows
  // what the name says, and a name that cannot be parsed ends the dialog.
  if (ZRQFontFilenameParse(name, direction == 1 ? 1 : 0, &face, &digit, &code, &size) != ZERR_OK) {
    return ZERR_BAD_PARAM;
  }
  if (ZERR status = read_number(h, ZVS_uAnnotROP, &rop)) return status;
  if (ZERR status = read_number(h, ZVS_bAnnotEnable, &enable)) return status;
  // An empty caption keeps the title of the dialog template.
  if (r.caption[0] != '\0') {
    if (ZERR status = ZDSetWindowText(dialog, r.caption)) return status;
  }
  CheckDlgButton(dialog, kEnable, enable != 0 ? BST_CHECKED : BST_UNCHECKED);
  const struct {
    INT combo;
    const ZDChoice* table;
    LONG value;
  } combos[] = {{kFont, kFaces, face},
                {kSize, kSizes, size},
                {kResolution, kResolutions, digit},
                {kBackground, kBackgrounds, static_cast<LONG>(rop)}};
  for (const auto& c : combos) {
    if (ZERR status = ZDFillComboData(instance(), dialog, c.combo, c.table, c.value)) return status;
  }
  // Any bit in the high nibble means vertical text: 32 becomes rotation 32 >> 4 = 2, 90 degrees.
  const bool vertical = (code & 0xF0) != 0;
  if (ZERR status = ZDSetRadioGroup(dialog, kRotations, static_cast<LONG>(vertical ? code >> 4 : code))) return status;
  if (ZERR status = ZDSetRadioGroup(dialog, kDirections, vertical ? kVerticalText : kHorizontalText)) return status;
  // Runs last because it reads the enable box and the radio groups set above.
  return enable_rule(dialog);
}

ZERR save(HWND dialog, ZDDialogRequest& r) {
  const HANDLE h = r.handle;
  char name[80] = "";
  INT direction = 0;
  // The name is built before anything is written, so a choice that gives no file name leaves the
  // settings untouched. The direction written below comes from this call and not from the radio
  // buttons.
  if (ZERR status = ZRQFontFilenameCreate(combo_data(dialog, kFont), combo_data(dialog, kResolution),
                                          orientation_of(dialog), combo_data(dialog, kSize), sizeof name, name,
                                          &direction)) {
    return status;
  }
  // The size passed counts the terminator.
  if (ZERR status = ZVSetSetting(h, ZVS_szFont, reinterpret_cast<DWORD_PTR>(name),
                                 static_cast<DWORD>(std::strlen(name) + 1))) {
    return status;
  }
  if (ZERR status = write_number(h, ZVS_uAnnotDirection, static_cast<DWORD>(direction))) return status;
  if (ZERR status = write_number(h, ZVS_uAnnotROP, static_cast<DWORD>(combo_data(dialog, kBackground)))) {
    return status;
  }
  // The writes stop at the first failure, so the switch changes only after font, direction and
  // background were all accepted.
  return write_number(h, ZVS_bAnnotEnable, checked(dialog, kEnable) ? 1 : 0);
}

BOOL command(HWND dialog, WPARAM wParam) {
  switch (LOWORD(wParam)) {
    case kFont:
    case kSize:
    case kBackground:
      // Other notifications of these combos count as handled without a repaint. The resolution
      // combo has no case here, as the sample does not depend on it.
      if (HIWORD(wParam) == CBN_SELCHANGE) repaint_sample(dialog);
      return TRUE;
    case kHorizontal: case kVertical:
    case kRotate0: case kRotate90: case kRotate180: case kRotate270:
      // The rule goes first because it may change the rotation the sample is drawn with: choosing
      // horizontal text while 90 degrees is set returns to 0 degrees.
      rotation_rule(dialog);
      repaint_sample(dialog);
      return TRUE;
    case kEnable:
      enable_rule(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace
}  // namespace zvdlg

INT_PTR CALLBACK AnnotationProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace zvdlg;
  BOOL handled = FALSE;
  switch (message) {
    case WM_INITDIALOG:
      handled = start(dialog, lParam, load, ZERR_BAD_PARAM);
      break;
    case WM_PAINT: {
      RECT pending{};
      // Asked before the default painting, which validates the update region and would leave
      // nothing to find.
      if (GetUpdateRect(dialog, &pending, FALSE) && request_of(dialog) != nullptr) {
        // The dialog paints first; the sample goes over its box.
        DefWindowProcA(dialog, message, wParam, lParam);
        repaint_sample(dialog);
        // Returns past the common tail, since the message has been fully dealt with here.
        return TRUE;
      }
      break;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        handled = finish_ok(dialog, save);
      } else if (LOWORD(wParam) == IDCANCEL) {
        handled = finish_cancel(dialog);
      } else if (request_of(dialog) != nullptr) {
        // Controls can send notifications before start has stored the request; those are left
        // alone.
        handled = command(dialog, wParam);
      }
      break;
  }
  // The bitwise OR has no short cut, so help and the 3-D look see a message even when this
  // procedure has handled it.
  return handled | ZDDefaultMessage(dialog, message, wParam, lParam);
}
