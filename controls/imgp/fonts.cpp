// The annotation font choice and its session codes, and the page-start
// properties the host fills while the scan control fires PageStart.

#include <cstring>

#include "imgp_ctrl.h"
#include "zrq/helpers.h"

namespace {

// Keeps the annotation font as five small indexes and translates them to and from the session's
// font file name, direction and raster operation. The font setters change only members; the
// session sees the choice when ApplyFontChoice runs, and ReadFontChoice does the reverse, both
// started through SetPrivateAction. The page-start texts and positions are plain members too, open
// to the host only while PageStart fires. SetPSEndorse is the exception that also writes to the
// session.
constexpr size_t kPageTextMax = 79;

// Session codes of the font choice, indexed by the member's value.
constexpr INT kFaces[] = {1, 2};
constexpr INT kSizes[] = {1, 2, 4};
constexpr INT kDpis[] = {1, 2};
// Sparse bit codes, so orientation 3 is 128, not 8.
constexpr DWORD kOrientations[] = {1, 16, 32, 128};
constexpr LONG kRops[] = {8, 0};

// Inverse of code_of: size code 4 gives 2, while a code missing from the table, such as 3, raises
// instead of picking a default.
template <class T, size_t N>
SHORT index_of(const T (&codes)[N], T code) {
  for (size_t i = 0; i < N; ++i) {
    if (codes[i] == code) return static_cast<SHORT>(i);
  }
  CZivraOcx::ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  return 0;
}

template <class T, size_t N>
T code_of(const T (&codes)[N], SHORT value) {
  // The negative test must come first, since the cast would turn -1 into a huge index.
  if (value < 0 || static_cast<size_t>(value) >= N) CZivraOcx::ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  return codes[value];
}

// The maximum passed in must be the last index of the matching code table, or code_of would later
// reject a stored value.
void set_choice(CZImgpCtrl& c, SHORT& member, SHORT value, SHORT maximum) {
  if (value < 0 || value > maximum) CZivraOcx::ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  member = value;
  c.SetModifiedFlag();
}

void check_text(LPCSTR text) {
  // A text of 79 characters passes and one of 80 raises; null passes and is stored by the setters
  // as empty.
  if (text != nullptr && std::strlen(text) > kPageTextMax) CZivraOcx::ThrowErrorId(ZGERRSTRINGTOOLONG);
}

}  // namespace

void CZImgpCtrl::SetFontName(SHORT value) { set_choice(*this, FontName, value, 1); }
void CZImgpCtrl::SetFontSize(SHORT value) { set_choice(*this, FontSize, value, 2); }
void CZImgpCtrl::SetFontDpi(SHORT value) { set_choice(*this, FontDpi, value, 1); }
void CZImgpCtrl::SetFontOrientation(SHORT value) { set_choice(*this, FontOrientation, value, 3); }
void CZImgpCtrl::SetFontBackground(SHORT value) { set_choice(*this, FontBackground, value, 1); }

// The choice becomes the session's font file name, direction and raster
// operation; with automatic annotation on, its font type and orientation
// choose the file.
void CZImgpCtrl::ApplyFontChoice() {
  if (Engine == 0) ThrowErrorId(ZGERRCONTROLNOTCONNECTED);
  INT face = 0, digit = 0, size = 0;
  DWORD orientation = 0;
  // The capability is tested first, so the enable setting isn't read on a session that lacks it.
  if (GetAutoEACap<zimgp::kAutoEAAnnotate>() != 0 && GetBool<zimgp::kAutoEAAnnotate, zimgp::kAutoEAAnnotate>() != 0) {
    digit = 2;
    const LONG type = GetAutoEALong<0x100E0965>();
    // Type 1 gives size 1 and face 1, type 2 gives size 2 and face 1, and any other type, such as
    // 3 or 4, gives size 4 and face 2.
    size = type == 1 ? 1 : type == 2 ? 2 : 4;
    face = type == 1 || type == 2 ? 1 : 2;
    const LONG orient = GetAutoEALong<0x100E0966>();
    // Only the three vertical codes from kOrientations are carried over; the rest, such as 2 or
    // 64, fall back to 1.
    orientation = orient == 16 || orient == 32 || orient == 128 ? static_cast<DWORD>(orient) : 1;
  } else {
    face = code_of(kFaces, FontName);
    digit = code_of(kDpis, FontDpi);
    orientation = code_of(kOrientations, FontOrientation);
    size = code_of(kSizes, FontSize);
  }
  char name[zimgp::kFontNameSize] = {};
  INT direction = 0;
  // The name is built before anything is written, so an invalid choice raises with the session's
  // font untouched.
  ThrowIfFailed(ZRQFontFilenameCreate(face, digit, orientation, size, sizeof name, name, &direction));
  ZivraOcxServices& engine = zctl::Services();
  // The buffer's address travels as an integer; the full 80 bytes are passed, zero-filled beyond
  // the name.
  ThrowIfFailed(engine.set_setting(GetEngineHandle(), zimgp::kFontName, reinterpret_cast<DWORD_PTR>(name), sizeof name));
  SetSettingLong(zimgp::kAnnotDirection, direction);
  SetSettingLong(zimgp::kAnnotRop, code_of(kRops, FontBackground) & 0xFF);
}

// The session's font file name, direction and raster operation back into
// the five members.
void CZImgpCtrl::ReadFontChoice() {
  // One byte more than is read, so the name stays terminated even if the session fills all 80.
  char name[zimgp::kFontNameSize + 1] = {};
  ThrowIfFailed(zctl::Services().get_setting(GetEngineHandle(), zimgp::kFontName, name, zimgp::kFontNameSize));
  const LONG direction = GetSettingLong(zimgp::kAnnotDirection);
  const LONG rop = GetSettingLong(zimgp::kAnnotRop);
  INT face = 0, digit = 0, size = 0;
  DWORD orientation = 0;
  ThrowIfFailed(ZRQFontFilenameParse(name, direction, &face, &digit, &orientation, &size));
  // All five lookups finish before a member changes, so an unknown code leaves the old choice
  // whole.
  const SHORT new_name = index_of(kFaces, face);
  const SHORT new_dpi = index_of(kDpis, digit);
  const SHORT new_orientation = index_of(kOrientations, orientation);
  const SHORT new_size = index_of(kSizes, size);
  const SHORT new_background = index_of(kRops, rop);
  FontName = new_name;
  FontDpi = new_dpi;
  FontOrientation = new_orientation;
  FontSize = new_size;
  FontBackground = new_background;
}

// --- Page start -----------------------------------------------------------------------------

std::string CZImgpCtrl::GetPSAnnotateText() {
  ThrowIfNoShow();
  CheckPageStart();
  return PSAnnotateText;
}
void CZImgpCtrl::SetPSAnnotateText(LPCSTR text) {
  CheckPageStart();
  check_text(text);
  PSAnnotateText = text != nullptr ? text : "";
}
std::string CZImgpCtrl::GetPSEndorseText() {
  ThrowIfNoShow();
  CheckPageStart();
  return PSEndorseText;
}
void CZImgpCtrl::SetPSEndorseText(LPCSTR text) {
  CheckPageStart();
  check_text(text);
  PSEndorseText = text != nullptr ? text : "";
}

namespace {

SHORT page_get(CZImgpCtrl& c, SHORT member) {
  c.ThrowIfNoShow();
  c.CheckPageStart();
  return member;
}
// Takes the member by reference and stores the value without a range check or the modified flag.
void page_put(CZImgpCtrl& c, SHORT& member, SHORT value) {
  c.CheckPageStart();
  member = value;
}

}  // namespace

SHORT CZImgpCtrl::GetPSAnnotateTop() { return page_get(*this, PSAnnotateTop); }
void CZImgpCtrl::SetPSAnnotateTop(SHORT value) { page_put(*this, PSAnnotateTop, value); }
SHORT CZImgpCtrl::GetPSAnnotateLeft() { return page_get(*this, PSAnnotateLeft); }
void CZImgpCtrl::SetPSAnnotateLeft(SHORT value) { page_put(*this, PSAnnotateLeft, value); }
SHORT CZImgpCtrl::GetPSEndorseTop() { return page_get(*this, PSEndorseTop); }
void CZImgpCtrl::SetPSEndorseTop(SHORT value) { page_put(*this, PSEndorseTop, value); }
SHORT CZImgpCtrl::GetPSEndorseLeft() { return page_get(*this, PSEndorseLeft); }
void CZImgpCtrl::SetPSEndorseLeft(SHORT value) { page_put(*this, PSEndorseLeft, value); }

// Readable outside PageStart, unlike the annotation text and positions.
BOOL CZImgpCtrl::GetPSAnnotate() {
  ThrowIfNoShow();
  return PSAnnotate;
}
void CZImgpCtrl::SetPSAnnotate(BOOL value) { PSAnnotate = value != 0 ? TRUE : FALSE; }

BOOL CZImgpCtrl::GetPSEndorse() {
  ThrowIfNoShow();
  return PSEndorse;
}

// The endorser follows the flag at once.
void CZImgpCtrl::SetPSEndorse(BOOL value) {
  CheckPageStart();
  PSEndorse = value != 0 ? TRUE : FALSE;
  // The member is already set here, so a control that isn't loaded keeps the flag without touching
  // the session.
  if (!WriteGuard()) return;
  RequireCap(zimgp::kEndorser);
  WriteSetting(zimgp::kEndorser, PSEndorse);
}
