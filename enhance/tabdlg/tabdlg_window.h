#pragma once
// frmNeverUseOspreyTabDlg: the operator's correction dialog. A fixed tool
// window with a tab strip of seven pages (Clarity, Noise, Skew, Profiles,
// Options, Analysis, About), five decision buttons and a status bar. It
// floats beside the maximised viewer, as that window's child once it has
// been activated. Every change and every decision goes to its owner, the
// plug-in class, through ApplyDialogSetting.

#include <memory>
#include <string>

#include "win/forms.h"
#include "windows.h"

namespace osprey {

// What the dialog calls on the plug-in class that owns it.
class TabDlgOwner {
 public:
  // nTab: the page (1 to 5) or a decision (-1 to -5); varSetting: null when
  // missing; nAction: the profile action of page 4. A failure is the call's
  // error, as a late-bound caller would see it raised.
  virtual HRESULT ApplyDialogSetting(SHORT& nTab, const VARIANT* varSetting, SHORT nAction) = 0;
  virtual bool ForceFocus() const = 0;
  virtual void SetForceFocus(bool on) = 0;
  virtual bool IsCropCapable() const = 0;
  // The viewer window the dialog floats over (null when there is none).
  virtual zwin::forms::Form* ViewerForm() const = 0;

 protected:
  ~TabDlgOwner() = default;
};

// The page frames: 1 to 6, and the About frames 100 to 103.
inline constexpr int kPageFrames[] = {1, 2, 3, 4, 5, 6, 100, 101, 102, 103};
inline constexpr int kAboutTab = 7;
// The value SliderClickValue gives when it cannot place the press.
inline constexpr int kNoSliderValue = -999;

class TabDlgWindow : public zwin::forms::Form {
 public:
  TabDlgWindow();
  ~TabDlgWindow() override;

  // Members the plug-in class calls.
  void Attach(TabDlgOwner* owner) { m_Owner = owner; }
  TabDlgOwner* Owner() const { return m_Owner; }
  void ResetOldSettings();
  void EnableProfileButtons(bool bEnable);
  void DrawSkewBar();

  // The value a left press at x (twips of the slider) stands for: the thumb
  // goes straight there. kNoSliderValue when it cannot be placed.
  static int SliderClickValue(const zwin::forms::Slider& slider, int x);

  // The frame of a page, with its help context id.
  zwin::forms::Frame& Page(int index) const { return frameProperties(index); }

  // The window shell.
  zwin::forms::TabStrip tabdlgProperties;
  zwin::forms::ControlArray<zwin::forms::Frame> frameProperties;
  zwin::forms::CommandButton cmdRetry;
  zwin::forms::CommandButton cmdOK;
  zwin::forms::CommandButton cmdApply;
  zwin::forms::CommandButton cmdCancel;
  zwin::forms::CommandButton cmdStop;
  zwin::forms::StatusBar StatusBar;
  zwin::forms::Timer Timer1;
  zwin::forms::Timer Timer2;
  zwin::forms::Image ImageSkewPointer;

  // Clarity page.
  zwin::forms::Frame Frame4;
  zwin::forms::OleControl ctrBrightnessContrast;
  zwin::forms::Label lblBrightness;
  zwin::forms::OleControl txtBrightness;
  zwin::forms::UpDown spinBrightness;
  zwin::forms::Label lblContrast;
  zwin::forms::OleControl txtContrast;
  zwin::forms::UpDown spinContrast;
  zwin::forms::Frame Frame3;
  zwin::forms::Slider sliderGamma;
  // Elements 0 to 5 on the gamma frame, 6 to 8 over the fine angle slider.
  zwin::forms::ControlArray<zwin::forms::Label> lblGamma;
  zwin::forms::OleControl txtGamma;
  zwin::forms::UpDown spinGamma;
  // Noise page.
  zwin::forms::ControlArray<zwin::forms::Frame> Frame1;
  zwin::forms::ComboBox cboEnhancementFilters;
  zwin::forms::Slider sliderErosionDialation;
  zwin::forms::ControlArray<zwin::forms::Label> lblErosionDialation;
  zwin::forms::Slider sliderSpeckleRemoval;
  zwin::forms::ControlArray<zwin::forms::Label> lblSpeckleRemoval;
  // Skew page.
  zwin::forms::Frame Frame5;
  zwin::forms::PictureBox ctrSkewRotate;
  zwin::forms::LineShape LineHorz;
  zwin::forms::LineShape LineVert;
  zwin::forms::Shape Shape1;
  zwin::forms::LineShape lineSkewRotate;
  zwin::forms::Frame Frame2;
  zwin::forms::Slider sliderSmallAngleDeskew;
  zwin::forms::ControlArray<zwin::forms::Label> lblDeskew;
  zwin::forms::Label lblLargeAngleDeskew;
  // Profiles page.
  zwin::forms::ControlArray<zwin::forms::Label> Label1;
  zwin::forms::ListBox lstProfiles;
  zwin::forms::CommandButton cmdLoadProfile;
  zwin::forms::CommandButton cmdSaveProfile;
  zwin::forms::CommandButton cmdRemoveProfile;
  zwin::forms::PictureBox Picture4;
  zwin::forms::ControlArray<zwin::forms::Label> lblNewProfile;
  zwin::forms::TextBox txtNewProfile;
  zwin::forms::CommandButton cmdSaveAsProfile;
  // Options page.
  zwin::forms::Frame Frame6;
  zwin::forms::CheckBox chkEnableDeskew;
  zwin::forms::CheckBox chkImageCropping;
  zwin::forms::Frame Frame7;
  zwin::forms::CheckBox chkAcceleratedScan;
  zwin::forms::CheckBox chkEnableFastRefresh;
  zwin::forms::CheckBox chkEnableErosionDialation;
  zwin::forms::CheckBox chkLandscapeScan;
  zwin::forms::Frame fraAccuScan;
  zwin::forms::CheckBox chkAutoContrast;
  zwin::forms::CheckBox chkAutoDensity;
  // Analysis page.
  zwin::forms::ControlArray<zwin::forms::Label> lblInfo;
  zwin::forms::Label lblInfoDimension;
  zwin::forms::Label lblInfoDensity;
  zwin::forms::Label lblInfoContrast;
  zwin::forms::Label lblInfoSkewAngle;
  zwin::forms::Label lblInfoSpeckleCount;
  zwin::forms::Label lblInfoFoldedCorner;
  // About pages: element n - 100 of each array on frame n.
  zwin::forms::ControlArray<zwin::forms::Image> Image1;      // 0 on 100, 1 on 101
  zwin::forms::ControlArray<zwin::forms::Image> Image1Loris;  // 2 on 102, 0 on 103
  zwin::forms::ControlArray<zwin::forms::Label> Label4;       // the vendor's lines, 10 per frame
  zwin::forms::Label Label2, Label3, Label5, Label6;          // frame 102's support lines
  zwin::forms::ControlArray<zwin::forms::Label> lblVersion;
  zwin::forms::ControlArray<zwin::forms::Label> lblURL;
  zwin::forms::ControlArray<zwin::forms::Label> lblEmail;
  zwin::forms::ControlArray<zwin::forms::CommandButton> cmdCVNOnline;

  // Dialog state.
  SHORT nCurrentFrame = 0;
  SHORT nRescanScale = 0;
  bool bFastRefresh = false;
  bool bMouseDown = false;
  bool bParented = false;
  // Clarity page.
  SHORT nLastBrightness = 0;
  SHORT nLastContrast = 0;
  SHORT nLastGamma = 0;
  bool bGammaMouseUp = false;
  bool bGammaDragged = false;
  // Noise and Skew pages.
  SHORT nLastFilter = 0;
  SHORT nLastErosion = 0;
  SHORT nLastSpeckle = 0;
  SHORT nTimerSlider = 0;
  float fCoarseAngle = 0;
  float fLastAngle = 0;
  bool bRotorSetting = false;
  bool bFineAdjusting = false;
  bool bRotorSnapped = false;

 private:
  // Each page's controls and their handlers (clarity.cpp, noise_skew.cpp,
  // profiles.cpp, options_about.cpp).
  void BuildClarityPage();
  void WireClarityPage();
  void BuildNoisePage();
  void WireNoisePage();
  void BuildSkewPage();
  void WireSkewPage();
  void BuildProfilesPage();
  void WireProfilesPage();
  void BuildOptionsPage();
  void WireOptionsPage();
  void BuildAnalysisPage();
  void BuildAboutPages();
  void WireAboutPages();

  // Clarity.
  void PickerDown(LONG location);
  void PickerDragged();
  void PickerUp();
  void PickerSetByCode();
  void SpinBox(zwin::forms::OleControl& box, bool up);
  void BoxLeft(zwin::forms::OleControl& box);
  void ApplyGamma();
  void GammaDown(int button, int x);
  void GammaScroll();
  void SpinGamma(bool up);
  void GammaLeft();
  // Noise.
  void FilterClick();
  void NoiseSliderDown(zwin::forms::Slider& slider, SHORT timer_slider, int button, int x);
  void ErosionScroll();
  void SpeckleScroll();
  void Timer1_Timer();
  void ApplyNoiseSlider(zwin::forms::Slider& slider, SHORT& last);
  // Skew.
  void RotorDown(int button, int x, int y);
  void RotorMove(int button, int x, int y);
  void RotorUp();
  void RotorDrag(int x, int y);
  void SetSkewBar(int x2, int y2, float angle);
  void FineDown(int button, int x);
  void ApplyFineAngle();
  void ApplyAngle();
  // Profiles.
  void ProfilesClick();
  bool HasCurrentProfile();
  void LoadProfile();
  void SaveProfile();
  void RemoveProfiles();
  void SaveAsProfile();
  void ProfileFailed(HRESULT hr, const char* what);
  // Options and About.
  void DeskewClick();
  void AutomaticClick();
  void OpenLink(const std::string& target, const char* no_program);
  void Form_Load();
  void Form_Activate();
  void LayOutRotor();
  void PlaceSpinners();
  void tabdlgProperties_Click();
  void Timer2_Timer();
  // A decision button: its calls in order, then the dialog hides.
  void Decide(std::initializer_list<std::pair<SHORT, SHORT>> calls);
  HRESULT Send(SHORT nTab, const VARIANT* varSetting, SHORT nAction = 0);
  // A page's send with a scale: the constant 100, or nRescanScale (by
  // reference, as a live change passes it).
  void SendScale(SHORT nTab, SHORT scale);
  void SendLiveScale(SHORT nTab);
  // A profile call: the name by reference; false when the call failed.
  HRESULT SendProfile(const std::string& name, SHORT nAction);

  TabDlgOwner* m_Owner = nullptr;
};

}  // namespace osprey
