/*
 * Carries a run from creating the module to one of its ends. The pages' values or a picked file
 * give a settings file, which is translated to a binary file before the scanner is detected and
 * the upload starts. Both ways share the key table and the two paths, and report failures on the
 * upload page. The run ends once, through End. Since that can happen while a send pumps messages,
 * code after LoadFirmware tests ended() before it goes on.
 */
#include "program.h"


#include "settings_file.h"
#include "translate.h"

namespace uploader {

namespace {

constexpr char kModuleFile[] = "FlashLoad.zpm";

}  // namespace

Program::Program(const ModuleFactory& make_module) {
  // A success status without a module counts as a failure too. No window exists yet at this point,
  // which is why End tests its pointers.
  if (make_module(MakeZPMPath(kModuleFile), &module_) != ZERR_OK || module_ == nullptr) {
    module_.reset();
    MessageBoxA(0, "Unable to load FlashLoad.zpm", "Unable to update firmware", MB_OK | MB_ICONSTOP);
    End(ExitPath::kNoModule);
    return;
  }
  intro_ = std::make_unique<IntroForm>(*this);
  for (size_t i = 0; i < kPageCount; ++i) pages_[i] = std::make_unique<SettingsPage>(*this, i);
  loader_ = std::make_unique<LoaderPage>(*this);
  BuildKeyTable();
  // The first page's timer runs from the start, as the page is loaded first.
  pages_[kFirstPage]->StartTimer();
  intro_->Show(true);
}

// The windows go before the module, as members are destroyed in reverse order. This does not call
// the module's Destroy; a way out has to.
Program::~Program() = default;

void Program::End(ExitPath path) {
  // The first way out wins; a later one neither changes the path nor posts a second quit.
  if (ended()) return;
  exit_path_ = path;
  // The windows stay until the program object goes: a handler that ends the
  // run may still be running inside one of them (a send's message pump).
  if (intro_) intro_->Show(false);
  for (auto& page : pages_) {
    if (page) {
      page->StopTimer();
      page->Show(false);
    }
  }
  if (loader_) {
    loader_->StopStatusTimer();
    loader_->Show(false);
  }
  PostQuitMessage(0);
}

void Program::StartWizard() {
  pages_[kFirstPage]->Show(true);
  pages_[kFirstPage]->StartTimer();
  intro_->Show(false);
  settings_path_ = MakeZPMPath(kSettingsFileName);
}

void Program::StartFromFile(const std::string& path) {
  settings_path_ = path;
  ShowLoaderPage();
  intro_->Show(false);
  if (!FileCanBeOpened(settings_path_)) {
    loader_->SetStatusText("File does not exist.");
    EnableWindow(loader_->finish_button(), FALSE);
    EnableWindow(loader_->cancel_button(), TRUE);
    return;
  }
  // A file that is no whole settings file never reaches the scanner.
  if (const auto bytes = ReadWholeFile(settings_path_)) {
    if (const auto fault = PickedFileFault(key_table(), *bytes)) {
      return NothingSent("\"" + settings_path_ + "\" is not sent: " + *fault + ".");
    }
  }
  const ZERR status = Translate(key_table(), settings_path_, &binary_path_);
  if (status != ZERR_OK) return UploadFailedBeforeSending(status, " BINARY_FILE");
  Autodetect();
  LoadFirmware();
  if (ended()) return;
  EnableWindow(loader_->cancel_button(), FALSE);
  EnableWindow(loader_->finish_button(), TRUE);
}

void Program::MoveToPage(SettingsPage* from, SettingsPage* to) {
  to->Show(true);
  from->Show(false);
  to->StartTimer();
  from->StopTimer();
}

void Program::MoveToIntro(SettingsPage* from) {
  intro_->Show(true);
  from->Show(false);
  from->StopTimer();
}

void Program::FinishPages(SettingsPage& page) {
  // Reads all pages, visited or not: they are only hidden, never destroyed. "Finish" on the second
  // page therefore also writes the advanced pages, with their initial values if they were never
  // opened.
  CollectPageValues();
  BuildKeyTable();
  if (!WriteSettingsFile(key_table(), settings_path_)) {
    page.Show(false);
    ShowLoaderPage();
    page.StopTimer();
    return UploadFailedBeforeSending(ZERR_WRITE, " SETTINGS_FILE");
  }
  const ZERR status = Translate(key_table(), settings_path_, &binary_path_);
  if (status != ZERR_OK) {
    page.Show(false);
    ShowLoaderPage();
    page.StopTimer();
    return UploadFailedBeforeSending(status, " BINARY_FILE");
  }
  Autodetect();
  page.Show(false);
  ShowLoaderPage();
  LoadFirmware();
  if (ended()) return;
  page.StopTimer();
  EnableWindow(loader_->cancel_button(), FALSE);
  EnableWindow(loader_->finish_button(), TRUE);
}

void Program::ShowLoaderPage() { loader_->Show(true); }

// Nothing was sent: the file to send could not be made.
void Program::UploadFailedBeforeSending(ZERR status, const char* what) {
  NothingSent("Status = " + std::to_string(status) + what);
}

// Nothing was sent, for the reason given. Only "Finish" remains, as after an
// upload.
void Program::NothingSent(const std::string& why) {
  SetStatusMsg(why);
  SetStatusMsg("File could not be sent.");
  EnableWindow(loader_->cancel_button(), FALSE);
  EnableWindow(loader_->finish_button(), TRUE);
}

void Program::CollectPageValues() {
  SettingsKeyTable& table = key_table();
  SettingsSection& gsl = table.sections[kGslSection];
  for (const auto& page : pages_) {
    for (const RowControls& row : page->rows()) {
      KeyRow* key = FindRow(gsl, row.key);
      if (key == nullptr) continue;
      if (row.edit != 0) {
        key->kind = ValueKind::kText;
        key->text = WindowText(row.edit);
      } else {
        key->kind = ValueKind::kNumber;
        if (row.check != 0) key->number = SendMessageA(row.check, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
        if (row.list != 0) {
          // No selection gives -1 and is stored as 0; otherwise the entry's own value is stored, 3
          // for "270 degrees".
          const LRESULT at = SendMessageA(row.list, CB_GETCURSEL, 0, 0);
          key->number = at < 0 ? 0 : static_cast<long>(SendMessageA(row.list, CB_GETITEMDATA, at, 0));
        }
        // The radio buttons are not asked here; each click on one has already stored its number.
        if (row.def->kind == RowKind::kOptions) key->number = trapping_mode_;
      }
    }
  }
  // Runs after the page loop, so the mark replaces a page value under the same key.
  for (KeyRow& row : gsl.rows) {
    if (IsAdvancedKey(row.id)) {
      row.kind = ValueKind::kText;
      row.text = kAdvanced;
    }
  }
}

void Program::Cancel() {
  if (ended()) return;
  if (module_) {
    module_->Command(kRelease, 1);
    module_->Command(kCloseScanner);
  }
  // The module is not destroyed here: run() does that once the message loop is over.
  End(ExitPath::kCancelled);
}

void Program::Finish() {
  if (ended()) return;
  // The pointer stays set after this, so run() goes by the exit path to avoid a second Destroy.
  if (module_) module_->Destroy();
  End(ExitPath::kFinished);
}

}  // namespace uploader
