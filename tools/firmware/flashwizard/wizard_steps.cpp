// frmWizard's start, its steps, the navigation and the pages' contents.

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "wizard_strings.h"
#include "wizard_form.h"
#include "win/ocx.h"
#include "win/ui/commdlg.h"

namespace flashwiz {
namespace {

// Runs the wizard from loading to its end: it reads the description file named by the machine's
// editions, then moves between pages as the navigation buttons ask. go_to_step is the centre: it
// parks the old page, shows the new one, sets the default button states and lets the page's own
// code adjust them. A page that does not apply calls go_to_step again in the same direction, so
// one click can cross several steps. selected_ and confirmed_ carry the scanner's identity between
// pages, and once ended_ is set no further step is taken.
constexpr int kParked = -10000, kPageLeft = 120;
// The direction tells a page that is passed over which way to send the user on.
constexpr int kDirectionBack = 1, kDirectionForward = 2;
constexpr DISPID kOemIndex = 12, kGetEngineCount = 15, kGetEngineName = 16, kGetCVNFWVerStr = 25,
                 kGetOEMMask = 23, kOEMNameFromIndex = 24, kEngineIndex = 26;
constexpr char kHelpFile[] = "MYWIZARD.HLP";
constexpr char kSettingsKey[] = "Software\\Zivra\\Program Settings\\CVNFlashWizard\\Wizards";

}  // namespace

std::string simulate_setting() {
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
  char value[256] = {};
  // One byte is held back so that the zeroed buffer stays terminated even if the stored text is
  // not. A value that does not fit makes the read fail and counts as not set.
  DWORD size = sizeof value - 1, type = 0;
  const LONG read = RegQueryValueExA(key, "Simulate", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return read == ERROR_SUCCESS && type == REG_SZ ? std::string(value) : std::string();
}

std::vector<zf::Control*> WizardForm::controls_of_form() {
  std::vector<zf::Control*> all;
  std::vector<zf::Surface*> surfaces{this};
  // Goes by index and reads the size anew each time, because inner surfaces are appended during
  // the walk and would invalidate iterators.
  for (size_t i = 0; i < surfaces.size(); ++i) {
    for (zf::Control* c : surfaces[i]->controls()) {
      all.push_back(c);
      if (zf::Surface* inner = c->as_surface()) surfaces.push_back(inner);
    }
  }
  return all;
}

LONG WizardForm::call_long(DISPID id) {
  VARIANT v = FlashLoader->Call(id);
  // A true VT_BOOL arrives as -1, so callers test for non-zero; a result of another type counts as
  // 0.
  const LONG value = v.vt == VT_I4 ? v.lVal : v.vt == VT_BOOL ? v.boolVal : 0;
  VariantClear(&v);
  return value;
}

bool WizardForm::call_bool(DISPID id) { return call_long(id) != 0; }

std::string WizardForm::property_text(DISPID id) {
  VARIANT v = FlashLoader->Get(id);
  std::string text = v.vt == VT_BSTR ? zwin::com::ansi_from_bstr(v.bstrVal) : std::string();
  VariantClear(&v);
  return text;
}

// A negative argument, the default, means a call without one; 0 is passed on, as it is the first
// engine's number.
std::string WizardForm::call_text(DISPID id, LONG argument) {
  VARIANT arg;
  VariantInit(&arg);
  arg.vt = VT_I4;
  arg.lVal = argument;
  VARIANT v = argument >= 0 ? FlashLoader->Call(id, {arg}) : FlashLoader->Call(id);
  std::string text = v.vt == VT_BSTR ? zwin::com::ansi_from_bstr(v.bstrVal) : std::string();
  VariantClear(&v);
  return text;
}

void WizardForm::on_load() {
  for (auto& frame : fraStep) {
    frame->Move(kParked, frame->Top());
    frame->SetEnabled(false);
  }
  finish_allowed_ = false;
  // Simulation is decided once per loading: an absent or empty setting means real mode.
  real_mode_ = simulate_setting().empty();
  title_ = res_string(kStrTitle);
  zf::App::HelpFile = kHelpFile;
  try {
    // Thrown inside the try so that it ends the program the same way as a bad description file.
    if (!FlashLoader->created()) throw FatalError("No Zivra accelerator board found.");
    find_descriptions();
  } catch (const FatalError& e) {
    fatal(e.what());
    return;
  }
  // Must precede the first step, which puts the frame's caption into the window title.
  apply_resource_texts();
  go_to_step(0, 0);
}

// The editions of the machine name the description files.
void WizardForm::find_descriptions() {
  const LONG mask = call_long(kGetOEMMask);
  std::vector<std::pair<long, std::string>> editions;
  // Stops at bit 30, so the sign bit is not an edition and the shift stays within a LONG.
  for (int bit = 0; bit < 31; ++bit) {
    const LONG b = LONG{1} << bit;
    if ((mask & b) == 0) continue;
    // The control names the edition selected last, so the index is set before each name is asked
    // for. A mask of 5 yields two editions, with the bits 1 and 4.
    FlashLoader->PutLong(kOemIndex, b);
    editions.emplace_back(b, call_text(kOEMNameFromIndex));
  }
  descriptions_ = read_descriptions(editions, current_directory_);
}

// Only a FatalError ends the program; an automation error is shown in a box and the wizard stays
// on its page for another try.
void WizardForm::guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const FatalError& e) {
    fatal(e.what());
  } catch (const COleDispatchException& e) {
    MessageBoxA(hwnd(), e.m_strDescription.c_str(), title_.c_str(), MB_OK | MB_ICONERROR);
  } catch (const COleException& e) {
    char text[64];
    std::snprintf(text, sizeof text, "Automation error 0x%08X", static_cast<unsigned>(e.m_sc));
    MessageBoxA(hwnd(), text, title_.c_str(), MB_OK | MB_ICONERROR);
  }
}

void WizardForm::fatal(const std::string& text) {
  fatal_ = text;
  MessageBoxA(hwnd(), text.c_str(), kFatalCaption, MB_OK | MB_ICONERROR);
  end_program();
}

// ended_ is set first, so that a step or handler still running further up can see it and stop. The
// timer goes off before the form it reports to is unloaded.
void WizardForm::end_program() {
  ended_ = true;
  tmrUpload->SetEnabled(false);
  Unload();
  PostQuitMessage(0);
}

void WizardForm::on_nav(int index) {
  switch (index) {
    case kNavCancel:
      // A running download is stopped before the board under it is closed.
      FlashLoader->Call(14);  // Abort
      FlashLoader->Call(19);  // ACBClose
      end_program();
      return;
    case kNavFinish:
      end_program();
      return;
    case kNavBack:
      // Steps outside 0 to 5 are refused by go_to_step, so no range check is needed here.
      go_to_step(step_ - 1, kDirectionBack);
      return;
    case kNavNext:
      go_to_step(step_ + 1, kDirectionForward);
      return;
    default:
      return;
  }
}

void WizardForm::set_nav_buttons(int step) {
  cmdNav[kNavNext]->Default = true;
  // Among steps 0 to 5 only the files page gets both buttons here. The introduction gets Next
  // alone; the others start with both off, and their own code switches on what applies.
  const bool both = step == 0 ? false : step == 3 || step > 5;
  cmdNav[kNavBack]->SetEnabled(both);
  cmdNav[kNavNext]->SetEnabled(step == 0 || both);
  if (step != 0 && !both) cmdNav[kNavNext]->Default = false;
  // Cancel and Finish exclude each other: once finishing is allowed, there is nothing left to
  // cancel.
  cmdNav[kNavCancel]->SetEnabled(!finish_allowed_);
  cmdNav[kNavFinish]->SetEnabled(finish_allowed_);
  cmdNav[kNavFinish]->Default = finish_allowed_;
  if (finish_allowed_) cmdNav[kNavNext]->Default = false;
}

void WizardForm::go_to_step(int step, int direction) {
  if (ended_ || step < 0 || step >= kSteps) return;
  // Each visit to the loading page starts with an empty log and must earn Finish again. Clearing
  // last_status_ lets a first line equal to the previous run's last one appear.
  if (step == 4) {
    txtStatus->SetText("");
    last_status_.clear();
    finish_allowed_ = false;
  }
  if (step == 5) finish_allowed_ = true;
  // step_ still names the old page here; it has to be parked before the number changes.
  fraStep[step_]->SetEnabled(false);
  fraStep[step_]->Move(kParked, fraStep[step_]->Top());
  step_ = step;
  fraStep[step]->Move(kPageLeft, fraStep[step]->Top());
  fraStep[step]->SetEnabled(true);
  HelpContextID = 10 * step + 1010;
  SetCaption(title_ + " - " + fraStep[step]->Caption());
  set_nav_buttons(step);
  // The model page's optional parts are put back to their resting state on every step;
  // show_scanner_state brings back what is needed.
  lstModels->Move(kParked, lstModels->Top());
  lblScannerConfirm->Move(kParked, lblScannerConfirm->Top());
  cmdDetectType->SetVisible(true);
  switch (step) {
    case 0:
      (optCustom->Value() ? static_cast<zf::Control&>(*optCustom) : *optTypical).SetFocus();
      return;
    case 1:
      enter_engine_step(direction);
      return;
    case 2:
      // The mode is fixed here, on the way out of the introduction, and decides later whether the
      // files page is shown.
      custom_ = optCustom->Value();
      cmdDetectType->SetFocus();
      show_scanner_state(false);
      return;
    case 3:
      // Done in typical mode too, as this also turns a model picked in the list into the selected
      // entry.
      fill_file_rows();
      if (ended_) return;
      if (!custom_) {
        // Going Back from step 4 in typical mode asks for 3 and lands on 2; going forward from 2
        // lands on 4.
        go_to_step(direction == kDirectionBack ? 2 : 4, direction);
        return;
      }
      txtFile[kBootRow]->SetFocus();
      return;
    case 4:
      upload_files();
      return;
    default:
      return;
  }
}

// One engine skips the page; several are listed, and the one chosen is the
// one the control opens.
void WizardForm::enter_engine_step(int direction) {
  const LONG engines = call_long(kGetEngineCount);
  if (engines == 0) {
    fatal("No Zivra accelerator board found.");
    return;
  }
  if (engines == 1) {
    // With one engine, Next from the introduction lands on step 2 and Back from step 2 lands on 0.
    go_to_step(direction == kDirectionBack ? 0 : 2, direction);
    return;
  }
  cboEngines->Clear();
  for (LONG n = 0; n < engines; ++n) cboEngines->AddItem(call_text(kGetEngineName, n));
  // The list is rebuilt on each visit, so the first engine is the choice again, and the control is
  // told so below.
  cboEngines->SetListIndex(0);
  cboEngines->OnClick = [this] {
    if (cboEngines->ListIndex() >= 0) FlashLoader->PutLong(kEngineIndex, cboEngines->ListIndex());
  };
  FlashLoader->PutLong(kEngineIndex, 0);
  // Back is left off on this page; Next can be used at once because an engine is already chosen.
  cmdNav[kNavBack]->SetEnabled(false);
  cmdNav[kNavNext]->SetEnabled(true);
  cmdNav[kNavNext]->Default = true;
}

void WizardForm::show_scanner_state(bool tried) {
  for (zf::Label* l : {lblYourScanner.get(), lblTypeFound.get(), lblFWVerLbl.get(), lblCVNFWVerStr.get()})
    l->SetVisible(true);
  cmdNav[kNavBack]->SetEnabled(true);
  // An entry chosen earlier, by detection or from the list, is shown again when the user comes
  // back to the page.
  if (selected_ >= 0) {
    show_entry_state();
    return;
  }
  // Before any attempt the page only invites a detection. After one that selected nothing, the
  // models are offered.
  if (!tried) {
    lblTypeFound->SetCaption(res_string(kStrNotDetermined));
    lblCVNFWVerStr->SetCaption(res_string(kStrNotDetermined));
    lblStep[2]->SetCaption(res_string(kStrClickDetect));
    cmdNav[kNavNext]->SetEnabled(false);
    return;
  }
  fill_model_list();
  if (ended_) return;
  // With a single model there is nothing to pick: it is selected but stays unconfirmed, so the
  // warning is shown.
  if (list_entries_.size() == 1) {
    selected_ = list_entries_[0];
    show_entry_state();
    return;
  }
  lblStep[2]->SetCaption(res_string(kStrPickModel));
  lblScannerConfirm->Move(kParked, lblScannerConfirm->Top());
  lstModels->Move(480, lstModels->Top());
  lstModels->SetFocus();
  cmdDetectType->SetVisible(false);
  for (zf::Label* l : {lblYourScanner.get(), lblTypeFound.get(), lblFWVerLbl.get(), lblCVNFWVerStr.get()})
    l->SetVisible(false);
  cmdNav[kNavBack]->SetEnabled(true);
  cmdNav[kNavNext]->SetEnabled(true);
  cmdNav[kNavNext]->Default = true;
}

// Needs a valid selected_. An unconfirmed entry shows the warning and no version, yet Next is
// allowed.
void WizardForm::show_entry_state() {
  const Entry& e = descriptions_.entries[static_cast<size_t>(selected_)];
  lblTypeFound->SetCaption(e.model);
  lblFWVerLbl->SetVisible(confirmed_);
  lblCVNFWVerStr->SetVisible(confirmed_);
  if (confirmed_) lblCVNFWVerStr->SetCaption(call_text(kGetCVNFWVerStr));
  lblScannerConfirm->Move(confirmed_ ? kParked : 480, lblScannerConfirm->Top());
  lblStep[2]->SetCaption(res_string(confirmed_ ? kStrIdentified : kStrPreparing));
  cmdNav[kNavNext]->SetEnabled(true);
  cmdNav[kNavNext]->SetFocus();
}

void WizardForm::fill_model_list() {
  // Filled once per form; a second pass would add every model again.
  if (list_filled_) return;
  list_filled_ = true;
  const LONG mask = call_long(kGetOEMMask);
  for (size_t i = 0; i < descriptions_.entries.size(); ++i) {
    const Entry& e = descriptions_.entries[i];
    if ((e.mask_bit & mask) == 0 || e.model.empty()) continue;
    lstModels->AddItem(e.model);
    // Skipped entries make list positions differ from entry numbers: if entry 0 is left out,
    // position 0 stands for entry 1.
    list_entries_.push_back(static_cast<int>(i));
  }
  if (list_entries_.empty()) {
    fatal("Internal error (5)");
    return;
  }
  lstModels->SetListIndex(0);
}

void WizardForm::fill_file_rows() {
  if (selected_ < 0) {
    // Reached without a selection only after the list was offered, so its position must lead to an
    // entry.
    const int chosen = lstModels->ListIndex();
    if (chosen < 0 || chosen >= static_cast<int>(list_entries_.size())) {
      fatal("Internal error(4)");
      return;
    }
    selected_ = list_entries_[static_cast<size_t>(chosen)];
  }
  // Coming back with the same entry keeps the paths and checks the user changed; another entry
  // replaces them all.
  if (selected_ == shown_entry_) return;
  shown_entry_ = selected_;
  const Entry& e = descriptions_.entries[static_cast<size_t>(selected_)];
  const std::string* values[kRows] = {&e.bootcode, &e.firmware, &e.asic1, &e.asic2, &e.asic3};
  for (int i = 0; i < kRows; ++i) {
    const std::string path = values[i]->empty() ? "" : descriptions_.directory + "\\" + *values[i];
    txtFile[i]->SetText(path);
    // Rows with a file start checked except the bootcode, which the user has to ask for.
    chkFile[i]->SetValue(i != kBootRow && !path.empty() ? 1 : 0);
  }
}

void WizardForm::browse(int row) {
  char file[MAX_PATH] = {};
  // Pairs of label and pattern, each ended by a zero; the literal's own terminator supplies the
  // second zero that closes the list.
  const char filter[] = "All Files (*.*)\0*.*\0Firmware Files (*.bin;*.asi)\0*.bin;*.asi\0";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hwnd();
  ofn.lpstrFilter = filter;
  // Filters count from 1, so this preselects the firmware files.
  ofn.nFilterIndex = 2;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.Flags = OFN_HIDEREADONLY;
  if (!GetOpenFileNameA(&ofn)) return;  // cancelled: nothing changes
  txtFile[row]->SetText(file);
}

void WizardForm::add_status(const std::string& text) {
  // A message repeated in succession is logged once; the same text may appear again after a
  // different one.
  if (text == last_status_) return;
  last_status_ = text;
  const std::string now = txtStatus->Text();
  txtStatus->SetText(now.empty() ? text : now + "\r\n" + text);
  // Puts the caret behind the last character, since replacing the whole text moves it back to the
  // start.
  SendMessageA(txtStatus->hwnd(), EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);
}

}  // namespace flashwiz
