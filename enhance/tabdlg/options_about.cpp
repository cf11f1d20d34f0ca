// The Options page (the automatic corrections and the fast preview), the
// Analysis page (what the enhancement measured, written by the class) and
// the About frames: one per edition, with the vendor's details, the version
// and three links that the desktop opens.

#include <string>

#include "module_routines.h"
#include "page_support.h"
#include "tabdlg_pictures.h"
#include "tabdlg_window.h"

namespace osprey {
namespace {

using zwin::forms::CheckBox;
using zwin::forms::Label;

constexpr int kCheckWidth = 2400;
constexpr int kCheckHeight = 255;
constexpr COLORREF kLinkBlue = RGB(0, 0, 0xFF);  // &H00FF0000&
constexpr const char* kNoBrowser = "No web browser detected on your system.";
constexpr const char* kNoMailer = "No e-mail utility detected on your system.";

void place_check(CheckBox& box, int left, int top) { box.Move(left, top, kCheckWidth, kCheckHeight); }

struct InfoRow {
  int index;
  const char* caption;
};
constexpr InfoRow kInfoRows[] = {{0, "Dimension:"},  {1, "Brightness:"},    {2, "Contrast:"},
                                 {4, "Skew Angle:"}, {5, "Speckle Count:"}, {6, "Missing Corner:"}};

// The fixed texts of each edition's About frame: the vendor's name (bold),
// address, telephone and fax lines, then the legal and trademark lines.
struct Edition {
  int frame;
  const char* title;
  COLORREF logo;
  const char* lines[6];
  const char* legal;
  const char* trademark;  // null: one paragraph with the legal line
};
constexpr Edition kEditions[] = {
    {100, "Clearvane", RGB(0, 0, 128),
     {"Zivra Imaging", "1 Scanner Way, Suite 200", "Harbourton, HT 01234", "", "Tel: +1 555 0100", "Fax: +1 555 0101"},
     "Copyright (C) Zivra Imaging. All rights reserved.", "Clearvane is a trademark of Zivra Imaging."},
    {101, "Fairway", RGB(0, 96, 0),
     {"Fairway Clearvane", "Zivra Imaging", "1 Scanner Way, Suite 200", "Harbourton, HT 01234", "Tel: +1 555 0100",
      "Fax: +1 555 0101"},
     "Copyright (C) Zivra Imaging. All rights reserved. Clearvane is a trademark of Zivra Imaging, licensed for the "
     "Fairway edition.",
     nullptr},
    {102, "Dunmore", RGB(128, 0, 0),
     {"Dunmore Clearvane", "Zivra Imaging", "1 Scanner Way, Suite 200", "Harbourton, HT 01234", "Tel: +1 555 0100",
      "Fax: +1 555 0101"},
     "Copyright (C) Zivra Imaging. All rights reserved.", "Clearvane is a trademark of Zivra Imaging."},
    {103, "Loris", RGB(96, 0, 96),
     {"Loris Clearvane", "Zivra Imaging", "1 Scanner Way, Suite 200", "Harbourton, HT 01234", "Tel: +1 555 0100",
      "Fax: +1 555 0101"},
     "Copyright (C) Zivra Imaging. All rights reserved.", "Clearvane is a trademark of Zivra Imaging."},
};
static_assert(std::size(kEditions) == 4);

constexpr int kLogoTwips = 2352;
constexpr int kFrameWidth = 5295;

void place_line(Label& label, const std::string& text, int left, int top, int width, bool bold = false) {
  label.SetCaption(text);
  label.Move(left, top, width, 240);
  if (bold) {
    zwin::forms::FontSpec font = label.Font();
    font.bold = true;
    label.SetFont(font);
  }
}

void make_link(Label& label) {
  zwin::forms::FontSpec font = label.Font();
  font.underline = true;
  label.SetFont(font);
  label.SetForeColor(kLinkBlue);
  label.SetAutoSize(true);
  label.SetMousePointer(zwin::forms::vbCustom);
  label.SetMouseIcon(LinkPointerCursor());
}

}  // namespace

void TabDlgWindow::BuildOptionsPage() {
  Frame6.Move(0, 0, 5280, 1272);
  place_check(chkEnableDeskew, 300, 400);
  place_check(chkImageCropping, 555, 800);
  chkImageCropping.SetEnabled(false);
  Frame7.Move(0, 1380, 5280, 1272);
  place_check(chkAcceleratedScan, 300, 400);
  place_check(chkEnableFastRefresh, 300, 800);
  place_check(chkEnableErosionDialation, 2790, 450);
  place_check(chkLandscapeScan, 2160, 840);
  for (CheckBox* hidden : {&chkEnableErosionDialation, &chkLandscapeScan}) {
    hidden->SetVisible(false);
    hidden->SetEnabled(false);
  }
  fraAccuScan.Move(0, 2760, 5280, 1272);
  place_check(chkAutoContrast, 300, 400);
  place_check(chkAutoDensity, 300, 800);
}

void TabDlgWindow::WireOptionsPage() {
  chkEnableDeskew.OnClick = [this] { DeskewClick(); };
  for (CheckBox* box : {&chkImageCropping, &chkAcceleratedScan, &chkEnableErosionDialation}) {
    box->OnClick = [this] { Send(5, nullptr); };
  }
  chkAutoContrast.OnClick = [this] { AutomaticClick(); };
  chkAutoDensity.OnClick = [this] { AutomaticClick(); };
  chkEnableFastRefresh.OnClick = [this] {
    // Sends nothing: the next live change previews at the new scale.
    bFastRefresh = chkEnableFastRefresh.Value() == 1;
    nRescanScale = bFastRefresh ? 50 : 100;
  };
}

void TabDlgWindow::DeskewClick() {
  const bool crop = chkEnableDeskew.Value() == 1 && m_Owner != nullptr && m_Owner->IsCropCapable();
  chkImageCropping.SetEnabled(crop);
  Send(5, nullptr);
}

void TabDlgWindow::AutomaticClick() {
  // Switching an automatic adjustment ends the operator's overrides.
  g_bBrightnessOverride = false;
  g_bContrastOverride = false;
  Send(5, nullptr);
}

void TabDlgWindow::BuildAnalysisPage() {
  Label* values[] = {&lblInfoDimension, &lblInfoDensity,      &lblInfoContrast,
                     &lblInfoSkewAngle, &lblInfoSpeckleCount, &lblInfoFoldedCorner};
  int top = 480;
  for (size_t i = 0; i < std::size(kInfoRows); ++i, top += 360) {
    Label& caption = lblInfo.Load(kInfoRows[i].index);
    caption.SetCaption(kInfoRows[i].caption);
    caption.Move(360, top, 1200, 255);
    values[i]->Move(1605, top, 3400, 255);
  }
}

void TabDlgWindow::BuildAboutPages() {
  const int px = zwin::forms::twips_per_pixel_x();
  for (const Edition& e : kEditions) {
    const int i = e.frame - 100;
    // The logos of the standard and TANAGER frames are stretched in a
    // bordered box; the other two show at their own size.
    zwin::forms::Image& logo = e.frame <= 101 ? Image1.Load(i) : Image1Loris.Load(e.frame == 102 ? 2 : 0);
    logo.Stretch = e.frame <= 101;
    logo.SetPicture(MakeLogo(kLogoTwips / px, e.logo, e.title));
    logo.Move(240, 240, kLogoTwips, kLogoTwips);
    for (int line = 0; line < 6; ++line) {
      place_line(Label4.Load(i * 10 + line), e.lines[line], 2760, 240 + line * 300, 2400, line == 0);
    }
    place_line(Label4.Load(i * 10 + 6), e.legal, 240, 4560, kFrameWidth - 480);
    if (e.trademark != nullptr) {
      place_line(Label4.Load(i * 10 + 7), e.trademark, 240, 4860, kFrameWidth - 480);
    } else {
      Label4(i * 10 + 6).Move(240, 4560, kFrameWidth - 480, 540);
    }
    lblVersion.Load(i).Move(240, 3300, kFrameWidth - 480, 480);
    lblVersion(i).SetAlignment(zwin::forms::vbCenter);
    const int link_left = e.frame == 102 ? 1200 : 240;
    lblURL.Load(i).Move(link_left, 2700, 3000, 240);
    lblEmail.Load(i).Move(link_left, 2970, 3000, 240);
    make_link(lblURL(i));
    make_link(lblEmail(i));
    cmdCVNOnline.Load(i).Move((kFrameWidth - 1600) / 2, 3900, 1600, 375);
  }
  // The DUNMORE1 frame's support lines and link captions.
  place_line(Label2, "Technical Support: +1 555 0110", 2760, 2040, 2400);
  place_line(Label3, "Sales Support: +1 555 0120", 2760, 2280, 2400);
  place_line(Label5, "Web:", 240, 2700, 900);
  place_line(Label6, "E-Mail:", 240, 2970, 900);
}

void TabDlgWindow::WireAboutPages() {
  for (int i = 0; i < 4; ++i) {
    lblURL(i).OnClick = [this] { OpenLink(g_sSupportURL, kNoBrowser); };
    lblEmail(i).OnClick = [this] { OpenLink(g_sSupportEmail, kNoMailer); };
    cmdCVNOnline(i).OnClick = [this] { OpenLink(g_sOnlineURL, kNoBrowser); };
  }
}

void TabDlgWindow::OpenLink(const std::string& target, const char* no_program) {
  // What the opened program does is not looked at; only a link that no
  // program could take is told.
  const int opened = static_cast<int>(ShellExecuteA(0, "open", target.c_str(), nullptr, nullptr, 0));
  if (opened <= 32) MessageBoxA(hwnd(), no_program, g_sProductTitle.c_str(), MB_OK | MB_ICONINFORMATION);
}

}  // namespace osprey
