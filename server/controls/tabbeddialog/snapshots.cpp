// The settings snapshots: the scan and image-processing controls write their
// settings into a temporary "zvr" file each before the first change, and read
// them back when the changes are given up.

#include <cstring>

#include "tab_errors.h"
#include "tabbed_ctrl.h"

using namespace ztabbed;

namespace {

// Scan control: IniFileName and its INI actions.
constexpr DISPID kScanIniFile = 79, kScanAction = 3;
constexpr SHORT kScanWriteIni = 9, kScanReadIni = 8;
// Image-processing control.
constexpr DISPID kImgpIniFile = 7, kImgpAction = 2;
constexpr SHORT kImgpWriteIni = 3, kImgpReadIni = 2;
constexpr WORD kNotConnected = 20048;

VARIANT short_arg(SHORT value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I2;
  v.iVal = value;
  return v;
}

VARIANT text_arg(const std::string& text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = zwin::com::bstr_from_ansi(text);
  return v;
}

// Runs one INI action of a control on `file`, its own IniFileName put back
// afterwards (also when the action fails); the section stays the control's.
void ini_action(IDispatch* control, DISPID ini_file, DISPID action, SHORT value, const std::string& file) {
  COleDispatchDriver c(control);
  VARIANT remembered = c.GetProperty(ini_file);
  VARIANT snapshot = text_arg(file);
  c.SetProperty(ini_file, snapshot);
  VariantClear(&snapshot);
  try {
    c.SetProperty(action, short_arg(value));
  } catch (const CException&) {
    c.SetProperty(ini_file, remembered);
    VariantClear(&remembered);
    throw;
  }
  c.SetProperty(ini_file, remembered);
  VariantClear(&remembered);
}

}  // namespace

// A failing INI action reaches the caller; a control that is not connected
// shows 20048 on the error line.
void CTabbedDialogCtrl::snapshot(bool save) {
  if (IsScanConnected()) {
    ini_action(scan_, kScanIniFile, kScanAction, save ? kScanWriteIni : kScanReadIni, scan_file_);
    if (IsImgpConnected()) {
      ini_action(imgp_, kImgpIniFile, kImgpAction, save ? kImgpWriteIni : kImgpReadIni, imgp_file_);
      return;
    }
  }
  ShowError(kNotConnected, "Control Not Connected");
}

// A new empty file of the temporary folder named "zvr" and a number.
std::string CTabbedDialogCtrl::MakeTempFile() {
  char folder[256] = "";
  GetTempPathA(sizeof folder, folder);
  char name[MAX_PATH + 1] = "";
  if (GetTempFileNameA(folder, "zvr", 0, name) == 0) return "";
  std::string path(name);
  while (!path.empty() && (path.back() == ' ' || path.back() == '\0')) path.pop_back();
  return path;
}

// A missing file is no failure.
void CTabbedDialogCtrl::delete_file(std::string& path) {
  if (!path.empty()) DeleteFileA(path.c_str());
  path.clear();
}
