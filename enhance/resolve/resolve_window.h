#pragma once
// frmNeverUseMe: the exception resolution window. It shows the trapped
// exception's name and resolution message and four buttons; each button
// sets the owner's ReturnCode and hides the window, which ends the modal
// wait of the owner's Show. In auto-resolve mode PollTimer reads the
// scanner status every half second and presses Rescan once the scanner
// reports no error and at least 4 seconds have passed since the window
// opened.

#include <memory>
#include <string>

#include "client_watch.h"
#include "error_trap.h"
#include "win/forms.h"

namespace osprey::resolve {

namespace zf = zwin::forms;

class AutoResolveClass;

// The Abort button's captions (set by Initialize from the vendor key).
struct AbortCaptions {
  std::string stop = "&Abort";
  std::string paper_out = "&Abort";
  std::string paper_jam = "&Abort";
};
AbortCaptions& Captions();

// Return codes the buttons give the hub.
enum ResolveReturnCode : LONG { kReturnIgnore = 2, kReturnRescan = 3, kReturnAbort = 4, kReturnModify = 5 };

// The poll's wait after the window opened, milliseconds.
inline constexpr DWORD kSettleMilliseconds = 4000;

class ResolveWindow : public zf::Form {
 public:
  // Creates the trap list (which reads the active trap profile); raises
  // what that raises.
  explicit ResolveWindow(std::unique_ptr<ErrorTrapList> traps = nullptr);
  ~ResolveWindow() override;

  zf::Frame AutoResolveFrame;
  zf::Label lblErrorCaption;
  zf::Label lblErrorResolveMsg;
  zf::CheckBox chkAuto;
  zf::CommandButton cmdRetry;
  zf::CommandButton cmdModify;
  zf::CommandButton cmdAccept;
  zf::CommandButton cmdCancel;
  zf::Timer PollTimer;
  // Runs while the window is shown: a client gone ends the showing.
  ClientWatch ClientPoll{[this] { CheckClient(); }};

  void Attach(AutoResolveClass* owner) { m_Owner = owner; }
  // Last hint := empty.
  void Reset() { last_hint_.clear(); }
  // Shows the trap of `hint` (the unknown trap for an id the list lacks);
  // nothing changes when the hint is the one shown. `refresh` re-reads the
  // trap profile first.
  void DetermineDialogType(LONG hint, bool refresh);
  // The controls for an action of the shown trap; any action but
  // AutoResolve and Intervention presses Rescan.
  void SetDialogForAction(LONG action);
  // The poll (PollTimer's tick).
  void ShowScannerError();
  // ClientPoll's tick: presses Abort once the hub's process has ended.
  void CheckClient();
  // The moment Show opened the window (the platform's tick count).
  DWORD StartTime = 0;
  // Set by Show: the next activation writes the window's picture where
  // ZVRESOLVE_PICTURE names a file (what a test compares with the screen).
  bool PicturePending = false;

  const std::string& last_hint() const { return last_hint_; }
  ErrorTrapList& traps() { return *traps_; }

  void press_rescan() { close_with(kReturnRescan); }
  void press_abort() { close_with(kReturnAbort); }

 private:
  void close_with(LONG code);
  void chkAuto_Click();
  void Form_Activate();
  // Waits, serving window messages, until the settle time has passed since
  // StartTime or the window was hidden.
  void wait_for_settle();

  AutoResolveClass* m_Owner = nullptr;
  std::unique_ptr<ErrorTrapList> traps_;
  ErrorTrapList::TrapRef shown_;
  std::string last_hint_;
  bool in_poll_ = false;
};

}  // namespace osprey::resolve
