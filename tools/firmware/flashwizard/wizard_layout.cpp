// frmWizard's pages and navigation bar as the form lays them out (twips),
// and frmConfirm.

#include "wizard_strings.h"
#include "wizard_form.h"

namespace flashwiz {
namespace {

// Builds the wizard's controls and the confirmation form once, at construction, and wires their
// events to the wizard's handlers. All six pages are made up front and parked far to the left;
// moving a page's frame into view is what changes the step later. Controls whose text comes from
// the string table carry its number in Tag, and apply_resource_texts must turn these into captions
// before the first page is shown. Handlers go through guarded, so an error raised in one is shown
// and does not escape into the message loop.
constexpr int kFormWidth = 7500, kFormHeight = 5400;
constexpr int kPageLeft = 120, kPageTop = 120, kPageWidth = 7140, kPageHeight = 4200;
// A Left far outside the form hides a page or control without touching its Visible flag.
constexpr int kParked = -10000;
constexpr int kButtonWidth = 1095, kButtonHeight = 375, kNavTop = 4620;
// Indexed by step number, as is kStepTexts, so the order has to match the pages.
const int kPageStrings[kSteps] = {kStrIntroduction, kStrSelectEngine, kStrSelectModel, kStrSelectFiles, kStrLoading,
                                  kStrCompleted};
const int kStepTexts[kSteps] = {kStrIntroText, kStrSelectEngineText, kStrPleaseWait, kStrSelectFilesText,
                                kStrLoadingText, kStrCompletedText};
// Follows the order of Row; the next array follows Nav in the same way.
const int kRowStrings[kRows] = {kStrBootcode, kStrFirmware, kStrAsic1, kStrAsic2, kStrAsic3};
const int kNavStrings[kNavButtons] = {kStrHelp, kStrCancel, kStrBack, kStrNext, kStrFinish};

}  // namespace

// The two buttons unload the form, which ends a modal Show; the caller then reads aborted to learn
// which of them was pressed.
ConfirmForm::ConfirmForm()
    : zf::Form(res_string(kStrConfirmCaption), 5400, 2400, zf::vbFixedDialog),
      lblConfirm(*this, "lblConfirm", res_string(kStrConfirmText)),
      cmdOK(*this, "cmdOK", res_string(kStrContinue)),
      cmdAbort(*this, "cmdAbort", res_string(kStrAbort)) {
  lblConfirm.Move(1200, 240, 3960, 1100);
  cmdOK.Move(2760, 1560, 1095, 375);
  cmdOK.Default = true;
  cmdAbort.Move(3960, 1560, 1095, 375);
  // Without a close box the form cannot be shut by it and leave the question looking answered with
  // Continue.
  remove_close_box(*this);
  // The same form object serves each question, so an earlier Abort is forgotten on loading.
  OnLoad = [this] { aborted = false; };
  cmdOK.OnClick = [this] { Unload(); };
  cmdAbort.OnClick = [this] {
    // Set before Unload, so the answer is there when Show returns.
    aborted = true;
    Unload();
  };
}

WizardForm::WizardForm(std::string current_directory)
    : zf::Form(res_string(kStrTitle), kFormWidth, kFormHeight, zf::vbFixedDialog),
      current_directory_(std::move(current_directory)) {
  KeyPreview = true;
  remove_close_box(*this);
  build_pages();
  build_navigation();
  // The default question; it can be replaced after construction, as long as that happens before
  // the upload asks it.
  ConfirmPowerCycle = [this] {
    frmConfirm.Show(zf::vbModal);
    return !frmConfirm.aborted;
  };
  OnLoad = [this] { guarded([this] { on_load(); }); };
}

WizardForm::~WizardForm() = default;

void WizardForm::build_pages() {
  for (int i = 0; i < kSteps; ++i) {
    fraStep[i] = std::make_unique<zf::Frame>(*this, "fraStep", "", i);
    fraStep[i]->Tag = std::to_string(kPageStrings[i]);
    fraStep[i]->Move(kParked, kPageTop, kPageWidth, kPageHeight);
    // A parked page is also disabled, so that its controls take no focus or keys while out of
    // sight.
    fraStep[i]->SetEnabled(false);
    lblStep[i] = std::make_unique<zf::Label>(*fraStep[i], "lblStep", "", i);
    lblStep[i]->Tag = std::to_string(kStepTexts[i]);
    lblStep[i]->Move(240, 300, kPageWidth - 480, 900);
  }
  // Both options sit in the same frame under one name with indexes 0 and 1; Typical is the one
  // chosen at the start.
  optTypical = std::make_unique<OptionButton>(*fraStep[0], "optMode", res_string(kStrTypical), 0);
  optTypical->Move(480, 1500, 4000, 300);
  optTypical->SetValue(true);
  optCustom = std::make_unique<OptionButton>(*fraStep[0], "optMode", res_string(kStrCustom), 1);
  optCustom->Move(480, 1900, 4000, 300);
  cboEngines = std::make_unique<zf::ComboBox>(*fraStep[1], "cboEngines");
  cboEngines->Move(480, 1500, 3000, 300);
  build_model_page(*fraStep[2]);
  build_files_page(*fraStep[3]);
  build_loading_page(*fraStep[4]);
}

void WizardForm::build_model_page(zf::Frame& page) {
  lblYourScanner = std::make_unique<zf::Label>(page, "lblYourScanner", "");
  lblYourScanner->Tag = std::to_string(kStrScannerType);
  lblYourScanner->Move(480, 1400, 1800, 300);
  lblTypeFound = std::make_unique<zf::Label>(page, "lblTypeFound", "");
  // Has no Tag, because its text is the model found and is set when the scanner state is shown.
  lblTypeFound->Move(2400, 1400, 3600, 300);
  lblFWVerLbl = std::make_unique<zf::Label>(page, "lblFWVerLbl", "CVN firmware ver:");
  lblFWVerLbl->Move(480, 1800, 1800, 300);
  lblCVNFWVerStr = std::make_unique<zf::Label>(page, "lblCVNFWVerStr", "");
  lblCVNFWVerStr->Move(2400, 1800, 3600, 300);
  lblScannerConfirm = std::make_unique<zf::Label>(page, "lblScannerConfirm", "");
  lblScannerConfirm->Tag = std::to_string(kStrNotConfirmed);
  lblScannerConfirm->SetAlignment(zf::vbCenter);
  // SetFont takes a whole description, so the present one is copied and only its weight changed.
  zf::FontSpec red_font = lblScannerConfirm->Font();
  red_font.bold = true;
  lblScannerConfirm->SetFont(red_font);
  lblScannerConfirm->Move(kParked, 2300, 6000, 700);
  lstModels = std::make_unique<zf::ListBox>(page, "lstModels");
  // Shares the top 1400 with the scanner labels; the list comes into view only when those are
  // hidden.
  lstModels->Move(kParked, 1400, 4000, 1500);
  cmdDetectType = std::make_unique<zf::CommandButton>(page, "cmdDetectType", "");
  cmdDetectType->Tag = std::to_string(kStrAutoDetect);
  cmdDetectType->Move(480, 3300, 1400, kButtonHeight);
  cmdDetectType->OnClick = [this] { guarded([this] { detect_scanner(); }); };
}

void WizardForm::build_files_page(zf::Frame& page) {
  for (int i = 0; i < kRows; ++i) {
    // Rows are 480 apart: the first stands at 1300, the last at 1300 + 4 * 480 = 3220 and ends at
    // 3520, within the page's 4200.
    const int top = 1300 + i * 480;
    chkFile[i] = std::make_unique<zf::CheckBox>(page, "chkFile", res_string(kRowStrings[i]), i);
    chkFile[i]->Move(240, top, 1200, 300);
    txtFile[i] = std::make_unique<zf::TextBox>(page, "txtFile", "", i);
    txtFile[i]->Move(1500, top, 4500, 300);
    cmdBrowseFile[i] = std::make_unique<zf::CommandButton>(page, "cmdBrowseFile", "...", i);
    cmdBrowseFile[i]->Move(6120, top, 480, 300);
    // The row number is captured by value, since the loop variable is gone when the button is
    // clicked.
    cmdBrowseFile[i]->OnClick = [this, i] { guarded([this, i] { browse(i); }); };
  }
}

void WizardForm::build_loading_page(zf::Frame& page) {
  pbUpload = std::make_unique<ProgressBar>(page, "pbUpload");
  pbUpload->Move(240, 1300, kPageWidth - 480, 300);
  txtStatus = std::make_unique<zf::TextBox>(page, "txtStatus", "", -1, true);
  txtStatus->Move(240, 1740, kPageWidth - 480, 2100);
  // Locked against typing only; the program still writes its status lines here.
  txtStatus->SetLocked(true);
  tmrUpload = std::make_unique<zf::Timer>(page, "tmrUpload");
  tmrUpload->SetInterval(5000);
  // Stays off until started; the interval is five seconds.
  tmrUpload->SetEnabled(false);
  tmrUpload->OnTimer = [this] { guarded([this] { on_timer(); }); };
  // Whether the control could be created is not checked here but on loading, where its absence
  // ends the program.
  FlashLoader = std::make_unique<zf::OleControl>(page, "FlashLoader", kLoaderProgId, 6300, 3900, 480, 240);
  // Invisible at run time: its site shows nothing on the page.
  FlashLoader->SetVisible(false);
}

void WizardForm::build_navigation() {
  for (int i = 0; i < kNavButtons; ++i) {
    cmdNav[i] = std::make_unique<zf::CommandButton>(*this, "cmdNav", "", i);
    cmdNav[i]->Tag = std::to_string(kNavStrings[i]);
    // Counts from the right edge: Finish starts at 7500 - 1155 - 120 = 6225 and Help at 7500 - 5 *
    // 1155 - 120 = 1605, leaving 60 between buttons.
    cmdNav[i]->Move(kFormWidth - (kNavButtons - i) * (kButtonWidth + 60) - 120, kNavTop, kButtonWidth, kButtonHeight);
    cmdNav[i]->OnClick = [this, i] { guarded([this, i] { on_nav(i); }); };
  }
  // The button is hidden, but F1 still opens help by the form's context number.
  cmdNav[kNavHelp]->SetVisible(false);
  cmdNav[kNavHelp]->SetEnabled(false);
  cmdNav[kNavCancel]->Cancel = true;
}

// Captions and texts from the string table: the form's by its Tag, every
// control's by its numeric Tag.
void WizardForm::apply_resource_texts() {
  for (zf::Control* c : controls_of_form()) {
    // Only a Tag made wholly of digits is a string number; the test also keeps stoi from throwing
    // on other text.
    if (c->Tag.empty() || c->Tag.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string text = res_string(std::stoi(c->Tag));
    if (auto* l = dynamic_cast<zf::Label*>(c)) l->SetCaption(text);
    else if (auto* b = dynamic_cast<zf::CommandButton*>(c)) b->SetCaption(text);
    else if (auto* f = dynamic_cast<zf::Frame*>(c)) f->SetCaption(text);
    else if (auto* o = dynamic_cast<OptionButton*>(c)) o->SetCaption(text);
  }
}

}  // namespace flashwiz
