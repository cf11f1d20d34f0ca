#pragma once
// frmWizard: the firmware update wizard's one form. Six step frames
// (introduction, engine, scanner model, files, loading, completed), a
// navigation bar (Help, Cancel, Back, Next, Finish), and on the loading
// page the loader control FlashLoader (FlashLoadCtl.OCX), which does the
// board's and the scanner's work. frmConfirm asks for the scanner's power
// cycle after a bootcode pass.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "descriptions.h"
#include "form_extras.h"
#include "win/forms.h"

namespace flashwiz {

namespace zf = zwin::forms;

inline constexpr char kFatalCaption[] = "Unable to undate firmware";
inline constexpr char kLoaderProgId[] = "FlashLoadCtl.FlashLoadCtlCtrl.1";
inline constexpr int kSteps = 6, kRows = 5, kNavButtons = 5;
enum Row { kBootRow, kFirmwareRow, kAsic1Row, kAsic2Row, kAsic3Row };
enum Nav { kNavHelp, kNavCancel, kNavBack, kNavNext, kNavFinish };

class ConfirmForm : public zf::Form {
 public:
  ConfirmForm();
  zf::Label lblConfirm;
  zf::CommandButton cmdOK;
  zf::CommandButton cmdAbort;
  bool aborted = false;
};

class WizardForm : public zf::Form {
 public:
  // `current_directory`: where description files are looked for first.
  explicit WizardForm(std::string current_directory);
  ~WizardForm() override;

  // Set when a fatal error, Cancel, Finish or an abort ended the program.
  bool ended() const { return ended_; }
  std::string fatal_error() const { return fatal_; }
  int step() const { return step_; }
  bool confirmed() const { return confirmed_; }
  int selected_entry() const { return selected_; }
  const Descriptions& descriptions() const { return descriptions_; }
  bool simulation() const { return !real_mode_; }

  std::array<std::unique_ptr<zf::Frame>, kSteps> fraStep;
  std::array<std::unique_ptr<zf::Label>, kSteps> lblStep;
  std::unique_ptr<OptionButton> optTypical, optCustom;
  std::unique_ptr<zf::ComboBox> cboEngines;
  std::unique_ptr<zf::Label> lblYourScanner, lblTypeFound, lblFWVerLbl, lblCVNFWVerStr, lblScannerConfirm;
  std::unique_ptr<zf::ListBox> lstModels;
  std::unique_ptr<zf::CommandButton> cmdDetectType;
  std::array<std::unique_ptr<zf::CheckBox>, kRows> chkFile;
  std::array<std::unique_ptr<zf::TextBox>, kRows> txtFile;
  std::array<std::unique_ptr<zf::CommandButton>, kRows> cmdBrowseFile;
  std::unique_ptr<ProgressBar> pbUpload;
  std::unique_ptr<zf::TextBox> txtStatus;
  std::unique_ptr<zf::Timer> tmrUpload;
  std::unique_ptr<zf::OleControl> FlashLoader;
  std::array<std::unique_ptr<zf::CommandButton>, kNavButtons> cmdNav;
  ConfirmForm frmConfirm;

  // What asks for the power cycle (frmConfirm, modally); false to abort.
  std::function<bool()> ConfirmPowerCycle;

 private:
  void build_pages();
  void build_model_page(zf::Frame& page);
  void build_files_page(zf::Frame& page);
  void build_loading_page(zf::Frame& page);
  void build_navigation();
  void apply_resource_texts();
  std::vector<zf::Control*> controls_of_form();
  void on_load();
  void find_descriptions();
  void fatal(const std::string& text);
  void end_program();

  void go_to_step(int step, int direction);
  void set_nav_buttons(int step);
  void enter_engine_step(int direction);
  void show_scanner_state(bool tried);
  void show_entry_state();
  void fill_model_list();
  void fill_file_rows();
  void detect_scanner();
  void browse(int row);

  void upload_files();
  bool recheck_scanner();
  bool bootcode_pass(bool* aborted);
  bool set_rows();
  bool verify_after();
  void on_timer();
  void add_status(const std::string& text);

  void on_nav(int index);
  // Runs an event handler: an error on its way is shown, as every handler
  // of the program shows its own, and a fatal one ends the program.
  void guarded(const std::function<void()>& handler);

  // The control's members by id.
  LONG call_long(DISPID id);
  std::string call_text(DISPID id, LONG argument = -1);
  bool call_bool(DISPID id);
  std::string property_text(DISPID id);

  std::string current_directory_;
  std::string title_;
  bool real_mode_ = true;
  bool custom_ = false;
  bool finish_allowed_ = false;
  int step_ = 0;
  Descriptions descriptions_;
  int selected_ = -1;
  bool confirmed_ = false;
  int shown_entry_ = -1;
  bool list_filled_ = false;
  std::vector<int> list_entries_;  // lstModels' item data: entry numbers
  std::string last_status_;
  bool ended_ = false;
  std::string fatal_;
};

// Whether a model the scanner reported identifies the entry: an inquiry
// that answered (not "error") whose text begins with the entry's Internal
// value, which must not be empty.
bool confirms(const Entry& entry, const std::string& model);

// The per-user setting Simulate of the program (empty when not set).
std::string simulate_setting();

}  // namespace flashwiz
