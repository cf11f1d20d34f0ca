// The scanner's detection and the upload of the binary settings file
// through the firmware load module, with the upload page's status lines.

#include <array>

#include "number_box.h"
#include "program.h"

namespace uploader {

namespace {

constexpr DWORD kTextBuffer = 256;
constexpr DWORD kSettingsFileType = 2;
// Answers of the scanner's opening that the status box shows on its own.
constexpr std::array<ZERR, 3> kShownOpenFailures = {-30457, -292, -198};

// With the default empty label a status of -292 gives "Status = -292"; with " SCANNER_NAME" it
// gives "Status = -292 SCANNER_NAME", so a label brings its own leading space.
std::string status_line(ZERR status, const char* what = "") { return "Status = " + std::to_string(status) + what; }

// Shows the wait cursor for the lifetime of a scope, so early returns bring the arrow back too.
// Copying is deleted because a copy's destructor would restore the arrow while the first object is
// still in scope.
class Hourglass {
 public:
  Hourglass() { SetCursor(LoadCursorA(0, IDC_WAIT)); }
  ~Hourglass() { SetCursor(LoadCursorA(0, IDC_ARROW)); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;
};

}  // namespace

// Drops a text equal to the one added just before, which lets StatusTick pass the same path on
// every call without filling the list. Only the last text is compared: A, B, A still adds three
// lines.
void Program::SetStatusMsg(const std::string& text) {
  if (text == last_status_) return;
  last_status_ = text;
  loader_->AddStatusLine(text);
}

void Program::Autodetect() {
  Hourglass wait;
  // Both texts start as 256 blanks and keep them unless the reads below succeed.
  scanner_name_.assign(kTextBuffer, ' ');
  scanner_model_.assign(kTextBuffer, ' ');
  module_->SetNumber(kScannerIndex, 0);
  const ZERR opened = module_->Command(kOpenScanner);
  if (opened != ZERR_OK) {
    found_ = false;
    for (ZERR shown : kShownOpenFailures) {
      // Codes outside the list leave the status box as it is. This call also bypasses
      // last_status_, so it has no effect on which line SetStatusMsg drops next.
      if (opened == shown) loader_->SetStatusText(status_line(opened));
    }
    return;
  }
  char text[kTextBuffer] = {};
  if (const ZERR status = module_->GetText(kScannerName, text, kTextBuffer)) {
    SetStatusMsg(status_line(status, " SCANNER_NAME"));
  } else {
    scanner_name_ = TrimNull(text, kTextBuffer);
    SetStatusMsg(scanner_name_);
    // The name alone decides detection; a model that cannot be read adds a status line but leaves
    // found_ set.
    found_ = true;
  }
  char model[kTextBuffer] = {};
  if (const ZERR status = module_->GetText(kScannerModel, model, kTextBuffer)) {
    SetStatusMsg(status_line(status, " SCANNER_MODEL"));
  } else {
    scanner_model_ = TrimNull(model, kTextBuffer);
    SetStatusMsg(scanner_model_);
  }
}

// A scanner that the detection did not find is tried once more as index 1.
bool Program::FoundAgain() {
  scanner_name_.assign(kTextBuffer, ' ');
  scanner_model_.assign(kTextBuffer, ' ');
  if (module_->SetNumber(kScannerIndex, 1) != ZERR_OK) return false;
  char name[kTextBuffer] = {}, version[kTextBuffer] = {};
  module_->GetText(kScannerName, name, kTextBuffer);
  module_->GetText(kCVNFWVer, version, kTextBuffer);
  scanner_name_ = TrimNull(name, kTextBuffer);
  scanner_model_ = TrimNull(version, kTextBuffer);
  found_ = true;
  return true;
}

void Program::LoadFirmware() {
  bool failed = false;
  // FoundAgain runs only when detection left found_ false, and its success sets found_, so a later
  // call skips the retry.
  if (!found_ && !FoundAgain()) {
    failed = true;
  } else {
    SetStatusMsg("Uploading...");
    // From here a failing step sets the flag and the sequence goes on, so each later step can
    // still add its own status line.
    if (const ZERR status = module_->SetNumber(kFWFileType, kSettingsFileType)) {
      SetStatusMsg(status_line(status, " SCANNER_FILETYPE"));
      failed = true;
    }
    if (const ZERR status = module_->SetText(kFWFileName, binary_path_)) {
      SetStatusMsg(status_line(status, " SCANNER_FILENAME"));
      failed = true;
    }
    const ZERR total = module_->GetNumber(kBlocksTotal, &blocks_total_);
    if (total != ZERR_OK) {
      SetStatusMsg(status_line(total, " SCANNER_FWBLOCKSTOTAL"));
      failed = true;
    }
    // Lives to the end of this branch, so the wait cursor covers the send and the final count.
    Hourglass wait;
    if (blocks_total_ != 0) {
      loader_->StartStatusTimer();
      SetStatusMsg(binary_path_);
      const ZERR sent = module_->Command(kSendFile);
      if (ended()) return;  // "Cancel" ended the program while the blocks went
      if (sent != ZERR_OK) {
        SetStatusMsg(status_line(sent, " FILE_SEND"));
        failed = true;
      }
    } else if (total != ZERR_OK) {
      SetStatusMsg(status_line(total, " FILE_SEND"));
    }
    // Reads the count afresh after the send, since ReportUploadEnd compares it with the total and
    // the last tick's value may be behind.
    if (const ZERR status = module_->GetNumber(kBlocksSent, &blocks_sent_)) {
      SetStatusMsg(status_line(status, " SCANNER_FWBLOCKSTOTAL"));
      failed = true;
    }
    loader_->StopStatusTimer();
    EnableWindow(loader_->finish_button(), TRUE);
  }
  PBRANGE range{};
  SendMessageA(loader_->progress(), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  // Moves the bar to the top of its range, which ticks never reach; a count mismatch in
  // ReportUploadEnd puts it back to 0.
  SendMessageA(loader_->progress(), PBM_SETPOS, static_cast<WPARAM>(range.iHigh), 0);
  ReportUploadEnd(failed);
}

void Program::ReportUploadEnd(bool failed) {
  if (failed) return SetStatusMsg("File could not be sent.");
  // With no failed step the counts decide: 40 of 40 blocks is a success, 38 of 40 falls through to
  // the failure text below.
  if (blocks_total_ == blocks_sent_) {
    char caption[256] = {};
    GetWindowTextA(loader_->window(), caption, sizeof caption);
    SetWindowTextA(loader_->window(), (std::string(caption) + " - " + "Complete.").c_str());
    return SetStatusMsg("File transfer successful.");
  }
  // Setting the text replaces the whole box, so the present text is put in front to keep the
  // earlier lines.
  loader_->SetStatusText(loader_->StatusText() + "\r\nFile upload failed." + "\r\nCheck connection, reboot computer, " +
                         "\r\n    power cycle scanner and try again." + "\r\nCheck or update firmware.");
  SetWindowTextA(loader_->window(), "CVN Update Wizard - Transmission Failed");
  module_->Command(kRelease, 1);
  module_->Command(kCloseScanner);
  SendMessageA(loader_->progress(), PBM_SETPOS, 0, 0);
}

void Program::StatusTick() {
  // For 10 blocks the range is 0 to 11 while the last tick shows at most 9, so the bar fills only
  // when LoadFirmware sets it to the top.
  SendMessageA(loader_->progress(), PBM_SETRANGE32, 0, static_cast<LPARAM>(blocks_total_ + 1));
  module_->GetNumber(kBlocksSent, &blocks_sent_);
  // The bar stays at 0 until the first block has gone.
  const DWORD shown = blocks_sent_ > 0 ? blocks_sent_ - 1 : 0;
  SendMessageA(loader_->progress(), PBM_SETPOS, shown, 0);
  SetStatusMsg(binary_path_);
}

}  // namespace uploader
