/*
 * Builds the data source's dialogs and decides how they are shown. Each constructor sizes its
 * form, places the controls and attaches the handlers; texts and positions that depend on later
 * data are filled in when the form loads or activates. ShowModal is the common way to run a
 * dialog: it blocks in a real modal loop, hands the form to an installed hook, or reports that
 * nobody could answer. Several buttons only hide their form, so its fields can still be read
 * before it is unloaded. Handlers that call a control or write settings mostly catch the error and
 * show it in a box.
 */
#include "window/dialogs.h"

#include <cstdio>

#include "controls/control_host.h"
#include "controls/hosted_ids.h"
#include "shared/module_state.h"
#include "shared/vb_error.h"
#include "win/ui/display.h"
#include "window/main_window.h"
#include "window/wiring.h"

namespace relay {

using namespace zwin::forms;

namespace {

// The hook lives in a function-local static, so it is constructed on first use, whatever the order
// of initialization. While it is empty, dialogs run as real modal forms.
ModalHook& modal_hook() {
  static ModalHook hook;
  return hook;
}

// Removes the window menu (and with it the close box) from a dialog.
void WithoutControlBox(Form& form) {
  SetWindowLongA(form.hwnd(), GWL_STYLE, GetWindowLongA(form.hwnd(), GWL_STYLE) & ~static_cast<LONG>(WS_SYSMENU));
}

// The About box's pictures: a header band and a product panel, drawn here.
HBITMAP DrawPicture(int width, int height, COLORREF back, COLORREF ink, const char* text) {
  const HDC screen = GetDC(0);
  const HDC dc = CreateCompatibleDC(screen);
  // The bitmap is made compatible with the screen and not with the memory DC, which starts out
  // with a monochrome one.
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(0, screen);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, width, height};
  const HBRUSH fill = CreateSolidBrush(back);
  FillRect(dc, &all, fill);
  DeleteObject(fill);
  const HPEN pen = CreatePen(PS_SOLID, 2, ink);
  const HGDIOBJ old_pen = SelectObject(dc, pen);
  // The strokes start left of the picture so that its left edge is covered as well. With a height
  // of 80, each runs from (x, 80) up to (x + 40, 40), which keeps the upper half free for the
  // text.
  for (int x = -height; x < width; x += 24) {
    MoveToEx(dc, x, height, nullptr);
    LineTo(dc, x + height / 2, height / 2);
  }
  SelectObject(dc, old_pen);
  DeleteObject(pen);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ink);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  RECT text_rect{12, 8, width - 12, height / 2};
  DrawTextA(dc, text, -1, &text_rect, DT_LEFT | DT_TOP | DT_SINGLELINE);
  // The bitmap has to be out of the DC before it can be used elsewhere. It is returned undeleted,
  // so it passes to the caller.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

}  // namespace

void SetModalHook(ModalHook hook) { modal_hook() = std::move(hook); }

bool ModalCanBeAnswered() { return modal_hook() != nullptr || zwin_display_active() != FALSE; }

// Returns false when the form was not shown, and the caller then goes on with its default answer.
// True means that it was shown and is hidden or unloaded again, not that a particular button was
// pressed.
bool ShowModal(Form& form) {
  if (!ModalCanBeAnswered()) {
    std::fprintf(stderr, "Relay_Server: \"%s\" not shown (no display): its default answer is taken\n",
                 form.Caption().c_str());
    return false;
  }
  if (!modal_hook()) {
    form.Show(vbModal);
    return true;
  }
  // With a hook the form is shown modeless, because a modal Show would not return until the form
  // had closed. If the hook leaves it open, the wait below restores the blocking behaviour;
  // Loaded() is asked first because the hook may have unloaded the form.
  form.Show(vbModeless);
  modal_hook()(form);
  if (form.Loaded() && form.Visible()) wait_until_hidden(form);
  return true;
}

// Works from the form's current size, so it has to run after the sizing in the constructor.
void CentreOnScreen(Form& form) {
  form.Move((screen_width_twips() - form.Width()) / 2, (screen_height_twips() - form.Height()) / 2);
}

HICON ProgramIcon() {
  // This is a shared system icon. It is fetched once and must not be destroyed by the forms that
  // use it.
  static const HICON icon = LoadIconA(0, IDI_APPLICATION);
  return icon;
}

// --- frmScannerSwitch ---------------------------------------------------------

frmScannerSwitch::frmScannerSwitch() : Form("Scanner Configuration Update", 5835, 3480, vbFixedSingle) {
  WithoutControlBox(*this);
  SizeClientArea(5835, 3480);
  SetIcon(ProgramIcon());
  lblConst1.Move(240, 240);
  lblConst1.SetAutoSize(true);
  lblConst2.Move(240, 600, 2052, 612);
  lblOldNew.Move(2640, 600, 2772, 492);
  lblBoth1.Move(240, 1440, 5052, 1092);
  cmdOK.Move(1680, 2760, 1452, 612);
  cmdOK.Default = true;
  cmdOK.OnClick = [this] { Hide(); };
  // The labels are filled at activation and not here, because the scanner names arrive only after
  // construction.
  OnActivate = [this] { Activate(); };
}

void frmScannerSwitch::SetScannerNames(const std::string& previous, const std::string& current) {
  m_PreviousScanner = previous;
  m_NewScanner = current;
}

void frmScannerSwitch::Activate() {
  lblConst1.SetCaption("Relay has detected that your hardware configuration has changed.");
  lblConst2.SetCaption("Previous scanner:\r\nNew scanner: ");
  lblOldNew.SetCaption(m_PreviousScanner + kCrLf + m_NewScanner);
  lblBoth1.SetCaption("The presets associated with the " + m_PreviousScanner + " cannot be" + kCrLf +
                      "used with the new scanner.  They will be stored in case you " + kCrLf + "switch back to the " +
                      m_PreviousScanner + " in the future.  Any presets" + kCrLf + "previously associated with the " +
                      m_NewScanner + " will be restored.");
  // The width follows the label that reaches furthest right, less 200 twips. It is then rounded up
  // to whole pixels: at 15 twips a pixel, 5041 becomes 5055.
  int width = lblConst1.Left() + lblConst1.Width() - 200;
  width = std::max(width, lblOldNew.Left() + lblOldNew.Width() - 200);
  // Whole pixels, never narrower than the labels need.
  const int pixel = twips_per_pixel_x();
  width = (width + pixel - 1) / pixel * pixel;
  Move(Left(), Top(), width);
  cmdOK.Move((width - cmdOK.Width()) / 2 - 75, cmdOK.Top());
  SetForegroundWindow(hwnd());
}

void ShowScannerSwitch(const std::string& previous, const std::string& current) {
  frmScannerSwitch notice;
  notice.SetScannerNames(previous, current);
  ShowModal(notice);
  // The OK button only hides the notice, so it is unloaded here, and this also covers the case
  // where it was never shown.
  notice.Unload();
}

// --- frmIPProps ---------------------------------------------------------------

frmIPProps::~frmIPProps() = default;

frmIPProps::frmIPProps(std::unique_ptr<ControlHost> host, MainWindow& window)
    : Form("Zivra Image Processing Properties", 6825, 4560, vbFixedSingle), window_(window), host_(std::move(host)) {
  WithoutControlBox(*this);
  SizeClientArea(6825, 4560);
  SetIcon(ProgramIcon());
  // The control is created with the form and not on loading, so the window can bind its own
  // controls to it before the dialog is shown.
  IZTabbedDialog1 = ControlRef(host_->Create(*this, "IZTabbedDialog1", kTabbedDialogProgID, 50, 0, 6828, 4068, true));
  cmdCancelIPSettings.Move(1242, 4080, 2052, 372);
  cmdCancelIPSettings.Cancel = true;
  cmdOKIPSettings.Move(3522, 4080, 2052, 372);
  OnLoad = [this] { CentreOnScreen(*this); };
  cmdCancelIPSettings.OnClick = [this] {
    try {
      IZTabbedDialog1.Call(ids::ztabbeddialog::SettingsCancel);
    } catch (...) {
      window_.ShowErrorBox("Error in cmdCancelIPSettings_Click", CurrentError());
    }
    // Stands outside the try block, so the dialog closes even when the control's cancel call
    // failed.
    Unload();
  };
  cmdOKIPSettings.OnClick = [this] { OkClick(); };
}

// Runs its steps in order, each with its own error handling. A locked presets file is reported by
// CheckIniLocked and the next step follows, so the dialog still closes; another error shows a box
// and returns before the Unload step.
void frmIPProps::OkClick() {
  const ControlRef& settings = window_.ZSettings1;
  const std::function<void()> steps[] = {
      [&] { IZTabbedDialog1.Call(ids::ztabbeddialog::SettingsApply); },
      [&] {
        if (settings.GetLong(ids::zsettings::GroupSelected) == 0) settings.Call(ids::zsettings::UpdateFromControls);
      },
      [&] {
        // Presets are numbered from 1 to GroupCount. With a count of 3, selection 2 is marked as
        // changed and selection 4 is ignored; 0 was dealt with in the step before.
        const LONG selected = settings.GetLong(ids::zsettings::GroupSelected);
        if (selected > 0 && selected <= settings.GetLong(ids::zsettings::GroupCount))
          settings.PutBool(ids::zsettings::SettingsChanged, true);
      },
      [&] { Unload(); },
  };
  for (const auto& step : steps) {
    try {
      step();
    } catch (...) {
      const VbError e = CurrentError();
      if (!CheckIniLocked(e)) {
        MsgBox("Error = " + std::to_string(e.Number) + kCrLf + e.Description, MB_OK, "Error in cmdOKIPSettings_Click");
        return;  // the dialog stays open
      }
    }
  }
}

// --- frmStopScan --------------------------------------------------------------

frmStopScan::frmStopScan() : Form("Batch Scanning", 1770, 1185, vbFixedSingle) {
  WithoutControlBox(*this);
  SizeClientArea(1770, 1185);
  SetIcon(ProgramIcon());
  cmdStop.Move(240, 240, 1332, 732);
  OnLoad = [this] {
    CentreOnScreen(*this);
    SetMousePointer(vbArrow);
  };
  // Only asks the scanner to stop. The dialog stays up until its owner unloads it, and ZScanRef
  // has to be set before the button is of use.
  cmdStop.OnClick = [this] {
    try {
      ZScanRef.PutShort(ids::zscan::Action, ids::zscan::kStopImmediate);
    } catch (...) {
      const VbError e = CurrentError();
      MsgBox("Error = " + std::to_string(e.Number) + kCrLf + e.Description, MB_OK, kErrorTitle);
    }
  };
  // Gives up the scanner reference on unloading, since the dialog object can outlive its window.
  OnUnload = [this](int&) { ZScanRef = ControlRef(); };
}

// --- frmBadTriplet ------------------------------------------------------------

frmBadTriplet::frmBadTriplet() : Form("Bad TWAIN Triplet", 5250, 4170, vbFixedDialog) {
  SizeClientArea(5250, 4170);
  SetIcon(ProgramIcon());
  lblBadTripletMessage.Move(720, 360, 3252, 2292);
  chkDontShow.Move(720, 3000, 3372, 192);
  cmdBadTripletOK.Move(1320, 3480, 1932, 612);
  OnLoad = [this] { CentreOnScreen(*this); };
  OnActivate = [this] { SetForegroundWindow(hwnd()); };
  cmdBadTripletOK.OnClick = [this] { Hide(); };
  // The box asks not to show, while the setting says to show, so the value is inverted: a tick
  // stores "False". The module flag takes effect in this session, the INI key in later ones.
  chkDontShow.OnClick = [this] {
    const bool hide = chkDontShow.Value() == 1;
    Module().ShowBadTriplets = !hide;
    WriteIniKey("General", "BadTriplets", hide ? "False" : "True", Module().IniFilePath);
  };
}

// --- frmAbout -----------------------------------------------------------------

frmAbout::frmAbout() : Form("About Zivra Torrent TWAIN Data Source", 8415, 5730, vbFixedDialog) {
  SizeClientArea(8415, 5730);
  SetIcon(ProgramIcon());
  ShowInTaskbar = false;
  imgHeader.Move(840, 360, 9000, 1200);
  img1.Move(360, 1200, 5640, 2760);
  lblRelayVersion.Move(840, 4680, 1932, 252);
  lblZViewVersion.Move(3600, 4680, 2292, 252);
  lblZScanVersion.Move(840, 5160, 2052, 252);
  lblZImgpVersion.Move(3600, 5160, 2292, 252);
  cmdHiddenEscape.Move(6360, 5040, 732, 192);
  // Escape and Enter go to different buttons: the Cancel role is on this small one and the Default
  // role on the visible OK button. Both just hide the form.
  cmdHiddenEscape.Cancel = true;
  cmdCloseAbout.Move(6240, 4920, 1212, 492);
  cmdCloseAbout.Default = true;
  cmdCloseAbout.OnClick = [this] { Hide(); };
  cmdHiddenEscape.OnClick = [this] { Hide(); };
  OnLoad = [this] { LoadForm(); };
}

void frmAbout::LoadForm() {
  CentreOnScreen(*this);
  const int width = to_twips_x(600);
  Move(Left(), Top(), width);
  imgHeader.SetPicture(DrawPicture(600, 80, RGB(0, 32, 96), RGB(255, 255, 255), "Zivra Relay"));
  imgHeader.Move(0, imgHeader.Top(), to_twips_x(600), to_twips_y(80));
  img1.SetPicture(DrawPicture(376, 184, RGB(232, 236, 248), RGB(0, 32, 96), "Torrent TWAIN Data Source"));
  const int img_width = to_twips_x(376);
  // Centres the panel under the header. At 15 twips a pixel the form is 9000 wide and the panel
  // 5640, which puts its left edge at 1680.
  img1.Move((width - img_width) / 2, imgHeader.Top() + imgHeader.Height() + 200, img_width, to_twips_y(184));
  const int left = width - cmdCloseAbout.Width() - 500;
  cmdCloseAbout.Move(left, cmdCloseAbout.Top());
  cmdHiddenEscape.Move(left, cmdCloseAbout.Top(), 10, 10);
  cmdHiddenEscape.SetVisible(true);
  cmdCloseAbout.SetVisible(true);
  // The OK button lies over the hidden one, which only Escape reaches.
  SetWindowPos(cmdCloseAbout.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// --- frmNonUI -----------------------------------------------------------------

frmNonUI::frmNonUI() : Form("Zivra Relay", 3975, 4995, vbSizable) {
  SizeClientArea(3975, 4995);
  SetIcon(ProgramIcon());
  Label1.Move(120, 240, 3735, 1335);
  FontSpec big;
  big.size = 12;
  Label1.SetFont(big);
  Frame2.Move(120, 1800, 3732, 1092);
  cmdScanBatch.Move(120, 360, 1575, 495);
  cmdOK.Move(1920, 360, 1575, 495);
  cmdOK.Default = true;
  Frame1.Move(120, 3480, 3732, 1092);
  optAlwaysBatch.Move(240, 240, 3132, 372);
  optAlwaysSingle.Move(240, 600, 3132, 372);
  chkDontShow.Move(600, 4680, 2412, 252);
  OnLoad = [this] { CentreOnScreen(*this); };
  chkDontShow.OnClick = [this] {
    const bool on = chkDontShow.Value() == 1;
    optAlwaysBatch.SetEnabled(on);
    optAlwaysSingle.SetEnabled(on);
    // Ticking the box with neither option chosen selects batch, so there is a definite choice to
    // store. Clearing it disables the options but keeps their values.
    if (on && !optAlwaysBatch.Value() && !optAlwaysSingle.Value()) optAlwaysBatch.SetValue(true);
  };
  cmdOK.OnClick = [this] { ScanSingleClick(); };
  cmdScanBatch.OnClick = [this] { ScanBatchClick(); };
}

// A failed write loses only the preference: the box says so and the scan
// chosen still runs.
void frmNonUI::WriteChoice(bool batch) {
  const bool dont_show = chkDontShow.Value() == 1;
  try {
    // Scan Batch without the tick leaves the stored AlwaysBatch alone. Otherwise both keys are
    // written, and AlwaysBatch comes from the option and not from the button: with the tick and
    // the single option, Scan Batch stores "False" yet still scans a batch now.
    if (batch && !dont_show) {
      WriteRelayIni("ShowNonUI", "True");
    } else {
      WriteRelayIni("ShowNonUI", dont_show ? "False" : "True");
      WriteRelayIni("AlwaysBatch", optAlwaysBatch.Value() ? "True" : "False");
    }
  } catch (...) {
    const VbError e = CurrentError();
    MsgBox("Error = " + std::to_string(e.Number) + kCrLf + e.Description, MB_OK, kErrorTitle);
  }
}

void frmNonUI::ScanSingleClick() {
  WriteChoice(false);
  // The choice is recorded before Hide, which ends the modal wait and lets the caller go on to
  // read it.
  m_BatchChosen = false;
  Hide();
}

void frmNonUI::ScanBatchClick() {
  WriteChoice(true);
  m_BatchChosen = true;
  Hide();
}

}  // namespace relay
