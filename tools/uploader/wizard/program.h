#pragma once
// The settings upload wizard: its program-wide state, its windows (the
// first page, six settings pages and the upload page), the detection of the
// scanner, the upload and the ways out.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "intro_form.h"
#include "key_table.h"
#include "loader_page.h"
#include "module_link.h"
#include "page_rows.h"
#include "settings_page.h"

namespace uploader {

// Makes the firmware load module of a path (ZpmModule::Create in the
// program; tests give a module of their own).
using ModuleFactory = std::function<ZERR(const std::string& path, std::unique_ptr<ModuleLink>* module)>;

// How the run ended.
enum class ExitPath { kRunning, kCancelled, kFinished, kNoModule };

class Program {
 public:
  // Program start: creates "FlashLoad.zpm" from [Defaults] ZPMPath, builds
  // the key table and the hidden pages and shows the first page. When the
  // module cannot be made, the message box is shown and the program has
  // ended (kNoModule).
  explicit Program(const ModuleFactory& make_module = ZpmModule::Create);
  ~Program();

  ExitPath exit_path() const { return exit_path_; }
  bool ended() const { return exit_path_ != ExitPath::kRunning; }

  IntroForm& intro() { return *intro_; }
  SettingsPage& page(size_t index) { return *pages_[index]; }
  LoaderPage& loader() { return *loader_; }
  ModuleLink* module() { return module_.get(); }
  const std::string& settings_path() const { return settings_path_; }
  const std::string& binary_path() const { return binary_path_; }

  // The first page's "Next >" with the wizard option or the file option.
  void StartWizard();
  void StartFromFile(const std::string& path);
  // Moves between pages (the first page's "< Back" goes to the first page).
  void MoveToPage(SettingsPage* from, SettingsPage* to);
  void MoveToIntro(SettingsPage* from);
  // "Finish" on the last basic or the last advanced page.
  void FinishPages(SettingsPage& page);
  // Copies the pages' values into the key table.
  void CollectPageValues();

  void Autodetect();
  void LoadFirmware();
  void SetStatusMsg(const std::string& text);
  void StatusTick();

  // Exit path 1: commands 2 and 52, the end. Exit path 2: the module
  // destroyed, the end.
  void Cancel();
  void Finish();

 private:
  struct UploadSteps;
  void End(ExitPath path);
  void ShowLoaderPage();
  void UploadFailedBeforeSending(ZERR status, const char* what);
  void NothingSent(const std::string& why);
  void ReportUploadEnd(bool failed);
  bool FoundAgain();

  std::unique_ptr<ModuleLink> module_;
  ExitPath exit_path_ = ExitPath::kRunning;
  std::string settings_path_;
  std::string binary_path_;
  std::string scanner_name_;
  std::string scanner_model_;
  bool found_ = false;
  DWORD blocks_total_ = 0;
  DWORD blocks_sent_ = 0;
  std::string last_status_;
  long trapping_mode_ = kInitialTrappingMode;

  std::unique_ptr<IntroForm> intro_;
  std::array<std::unique_ptr<SettingsPage>, kPageCount> pages_;
  std::unique_ptr<LoaderPage> loader_;

  friend class SettingsPage;
};

}  // namespace uploader
