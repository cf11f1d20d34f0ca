// frmWizard's detection and upload: the scanner identified before anything
// is sent, the bootcode pass with the power cycle, the other files, and the
// scanner asked again afterwards.

#include <windows.h>

#include <fstream>

#include "firmware/image.h"
#include "wizard_strings.h"
#include "wizard_form.h"

namespace flashwiz {
namespace {

// Dispatch ids of the FlashLoader control: some name properties that are put or read, others
// methods that are called. The numbers belong to the control's interface, so they cannot be
// renumbered here alone.
constexpr DISPID kFirmwareFileName = 1, kSendFirmware = 4, kProgressLimit = 7, kProgressCurrent = 8, kParity = 11,
                 kSend = 13, kAcbOpen = 17, kGetCVNModel = 18, kAcbClose = 19, kGetCurrentFileName = 22,
                 kGetCVNFWVerStr = 25, kSendFrontEnd1 = 5, kSendFrontEnd2 = 6, kSendFrontEnd3 = 10;
// The model text that stands for no answer. detect_scanner also starts from it, so outside real
// mode no entry is confirmed.
constexpr char kNoModel[] = "error";

// The rows after the bootcode: the path and send-flag ids of each.
struct RowIds {
  Row row;
  DISPID path, flag;
};
// The firmware row uses ids 1 and 4, the same pair as kFirmwareFileName and kSendFirmware, through
// which bootcode_pass sends the bootcode.
constexpr RowIds kRowIds[] = {
    {kFirmwareRow, 1, 4}, {kAsic1Row, 2, 5}, {kAsic2Row, 3, 6}, {kAsic3Row, 9, 10}};

// Strips spaces but not tabs; a blank text gives an empty one. For "  a b " the first non-space is
// at 2 and the last at 4, so 3 characters remain.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool opens(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// The version an image carries; empty when the file is no image.
std::string image_version(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return {};
  uint8_t head[firmware::kImageHeaderBytes] = {};
  DWORD got = 0;
  const DWORD size = GetFileSize(file, nullptr);
  ReadFile(file, head, sizeof head, &got, nullptr);
  CloseHandle(file);
  firmware::ImageInfo info;
  if (got != sizeof head ||
      firmware::check_image_header(head, size, {}, &info) != firmware::ImageCheck::kGood)
    return {};
  return info.version;
}

}  // namespace

// The entry's internal name must be a prefix of the reported model: "M4099" would confirm a
// reported "M4099D", but not the reverse. An empty name is refused because it would match any
// model.
bool confirms(const Entry& entry, const std::string& model) {
  return model != kNoModel && !entry.internal.empty() && model.compare(0, entry.internal.size(), entry.internal) == 0;
}

void WizardForm::detect_scanner() {
  lblStep[2]->SetCaption(res_string(kStrPleaseWait));
  cmdNav[kNavBack]->SetEnabled(false);
  cmdNav[kNavNext]->SetEnabled(false);
  cmdDetectType->SetEnabled(false);
  zf::SetScreenMousePointer(zf::vbHourglass);
  std::string model = kNoModel;
  if (real_mode_) {
    // Odd parity first, then even.
    for (LONG parity : {1, 0}) {
      // The link is closed before the parity changes, so that each try opens anew with the parity
      // just set. A model text other than kNoModel ends the tries, even when no entry matches it.
      FlashLoader->Call(kAcbClose);
      FlashLoader->PutLong(kParity, parity);
      FlashLoader->Call(kAcbOpen);
      model = call_text(kGetCVNModel);
      if (model != kNoModel) break;
    }
  }
  // Forgets the earlier result, so a failed detection cannot leave upload_files with an old
  // confirmed scanner.
  selected_ = -1;
  confirmed_ = false;
  for (size_t i = 0; i < descriptions_.entries.size(); ++i) {
    if (confirms(descriptions_.entries[i], model)) {
      selected_ = static_cast<int>(i);
      confirmed_ = true;
      break;
    }
  }
  zf::SetScreenMousePointer(zf::vbDefault);
  cmdDetectType->SetEnabled(true);
  show_scanner_state(true);
}

// A model picked from the list is flashed only when the scanner, asked
// with the entry's parity, now reports that model.
bool WizardForm::recheck_scanner() {
  const Entry& e = descriptions_.entries[static_cast<size_t>(selected_)];
  FlashLoader->PutLong(kParity, e.parity == "Odd" ? 1 : 0);
  FlashLoader->Call(kAcbOpen);
  if (!real_mode_) return true;
  if (confirms(e, call_text(kGetCVNModel))) {
    confirmed_ = true;
    return true;
  }
  add_status(res_string(kStrNotConfirmed));
  return false;
}

// Returns true also when the operator aborts: that answer is in aborted, which is written only
// after a successful send, so the caller must set it beforehand.
bool WizardForm::bootcode_pass(bool* aborted) {
  for (DISPID flag : {kSendFrontEnd1, kSendFrontEnd2, kSendFrontEnd3}) FlashLoader->PutBool(flag, false);
  FlashLoader->PutBool(kSendFirmware, true);
  FlashLoader->PutString(kFirmwareFileName, trimmed(txtFile[kBootRow]->Text()));
  zf::SetScreenMousePointer(zf::vbHourglass);
  tmrUpload->SetEnabled(true);
  add_status(res_string(kStrDownloadingBootcode));
  bool sent = true;
  if (real_mode_) {
    sent = call_bool(kSend);
  } else {
    add_status(property_text(kFirmwareFileName));
  }
  if (ended_) return false;
  if (!sent) {
    add_status(res_string(kStrBootcodeFailed));
    add_status(call_text(kGetCurrentFileName));
  }
  tmrUpload->SetEnabled(false);
  pbUpload->SetValue(0);
  zf::SetScreenMousePointer(zf::vbDefault);
  if (!sent) return false;
  if (real_mode_) {
    txtStatus->SetText("");
    last_status_.clear();
  }
  *aborted = !ConfirmPowerCycle();
  return true;
}

// The rows after the bootcode go to the control; a checked row whose file
// does not open stops the upload before anything is sent.
bool WizardForm::set_rows() {
  add_status(res_string(kStrDownloadingFirmware));
  for (const RowIds& r : kRowIds) {
    if (chkFile[r.row]->Value() != 1) {
      // The flag must be cleared, not just left alone: after bootcode_pass the firmware flag is
      // still true, and the bootcode would be sent again.
      FlashLoader->PutBool(r.flag, false);
      continue;
    }
    FlashLoader->PutString(r.path, trimmed(txtFile[r.row]->Text()));
    // Read back from the control, so that the path tested is the one the control holds.
    const std::string path = property_text(r.path);
    if (!opens(path)) {
      add_status(res_string(kStrUnableToOpen) + path);
      return false;
    }
    FlashLoader->PutBool(r.flag, true);
    if (!real_mode_) add_status(path);
  }
  return true;
}

// The scanner asked anew: it must report its model and, when firmware went,
// the image's version.
bool WizardForm::verify_after() {
  const Entry& e = descriptions_.entries[static_cast<size_t>(selected_)];
  FlashLoader->Call(kAcbClose);
  FlashLoader->Call(kAcbOpen);
  if (!confirms(e, call_text(kGetCVNModel))) return false;
  // Without firmware the model alone decides; ASIC files that were sent get no version check.
  if (chkFile[kFirmwareRow]->Value() != 1) return true;
  const std::string reported = call_text(kGetCVNFWVerStr);
  if (reported == image_version(trimmed(txtFile[kFirmwareRow]->Text()))) return true;
  add_status(reported);
  return false;
}

void WizardForm::upload_files() {
  bool ok = true;
  if (!confirmed_) {
    FlashLoader->Call(kAcbClose);
    if (selected_ < 0) {
      fatal("Internal error(2)");
      return;
    }
    ok = recheck_scanner();
  }
  if (ok && chkFile[kBootRow]->Value() == 1) {
    bool aborted = false;
    ok = bootcode_pass(&aborted);
    // ended_ is tested before aborted, as a pass cut short by the program's end returns without
    // setting aborted.
    if (ended_) return;
    if (aborted) {
      FlashLoader->Call(kAcbClose);
      end_program();
      return;
    }
  }
  if (ok) ok = set_rows();
  if (ok) {
    zf::SetScreenMousePointer(zf::vbHourglass);
    tmrUpload->SetEnabled(true);
    // Outside real mode kSend is skipped and the step counts as a success. A false result can also
    // mean that the program has ended, hence the test of ended_ before the status is touched.
    if (real_mode_ && !call_bool(kSend)) {
      if (ended_) return;
      add_status(call_text(kGetCurrentFileName));
      ok = false;
    }
    tmrUpload->SetEnabled(false);
    zf::SetScreenMousePointer(zf::vbDefault);
    if (ok && real_mode_) ok = verify_after();
  }
  FlashLoader->Call(kAcbClose);
  if (ok) {
    finish_allowed_ = true;
    SetCaption(title_ + " - " + fraStep[5]->Caption());
    set_nav_buttons(5);
    // The label of step 4 takes over the completion text, since just the title and the buttons are
    // moved on to step 5 here.
    lblStep[4]->SetCaption(lblStep[5]->Caption());
    return;
  }
  // Reached from a failed recheck, bootcode pass, file check, send or verification, so this
  // general line may follow a more specific one.
  add_status(res_string(kStrFirmwareFailed));
  cmdNav[kNavBack]->SetEnabled(true);
  cmdNav[kNavBack]->Default = true;
  cmdNav[kNavBack]->SetFocus();
}

void WizardForm::on_timer() {
  const LONG limit = FlashLoader->GetLong(kProgressLimit);
  // With a limit of 0 there is no range to show, so the bar is left as it is; the file name is
  // still reported.
  if (limit != 0) {
    pbUpload->SetRange(0, limit);
    pbUpload->SetValue(FlashLoader->GetLong(kProgressCurrent));
  }
  add_status(call_text(kGetCurrentFileName));
}

}  // namespace flashwiz
