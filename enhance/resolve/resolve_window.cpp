// The exception resolution window: what each trap action enables, the four
// buttons and the scanner-status poll.

#include "resolve_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "auto_resolve_class.h"
#include "vendor.h"
#include "win/com/remote.h"
#include "win/ui/picture.h"

namespace osprey::resolve {
namespace {

// Trap ids that DetermineDialogType compares with the found trap's ErrorID to pick the Abort
// button's caption; other ids get Captions().stop.
constexpr LONG kPaperOutTrap = 196571;
constexpr LONG kPaperJamTrap = 196570;
constexpr int kPollMilliseconds = 500;
constexpr int kClientWidth = 5670;
constexpr int kClientHeight = 1635;
// Each step of the settle wait: long enough not to spin, short enough that
// a button pressed meanwhile is served at once.
constexpr DWORD kWaitStep = 20;

// A failing hub call in the poll.
struct PollFailure {};

// Reads one hub setting as a LONG. A null hub, a failing call and a value that won't convert to
// VT_I4 all throw PollFailure, which ShowScannerError turns into Abort. The source variant is
// cleared before the conversion is checked, so a failed conversion releases it too.
LONG hub_long(IOspreyAll* hub, LONG id) {
  if (hub == nullptr) throw PollFailure{};
  VARIANT value;
  VariantInit(&value);
  if (FAILED(hub->GetSetting(static_cast<eOsprey_SettingID>(id), 0, 0, &value))) throw PollFailure{};
  VARIANT number;
  VariantInit(&number);
  const HRESULT converted = VariantChangeType(&number, &value, 0, VT_I4);
  VariantClear(&value);
  if (FAILED(converted)) throw PollFailure{};
  return number.lVal;
}

}  // namespace

// One set of captions for the whole process, made at the first call. DetermineDialogType reads
// them each time it shows another trap, so a change doesn't reach a trap already on the window.
AbortCaptions& Captions() {
  static AbortCaptions captions;
  return captions;
}

ResolveWindow::ResolveWindow(std::unique_ptr<ErrorTrapList> traps)
    : zf::Form(kPlainTitle, kClientWidth, kClientHeight, zf::vbFixedSingle),
      AutoResolveFrame(*this, "AutoResolveFrame", "Scanner Error"),
      lblErrorCaption(AutoResolveFrame, "lblErrorCaption", ""),
      lblErrorResolveMsg(AutoResolveFrame, "lblErrorResolveMsg", ""),
      chkAuto(AutoResolveFrame, "chkAuto", "A&uto-Resolve"),
      cmdRetry(*this, "cmdRetry", "&Rescan"),
      cmdModify(*this, "cmdModify", "&CVN..."),
      cmdAccept(*this, "cmdAccept", "&Ignore"),
      cmdCancel(*this, "cmdCancel", "&Abort"),
      PollTimer(*this, "PollTimer"),
      traps_(traps != nullptr ? std::move(traps) : std::make_unique<ErrorTrapList>()) {
  AutoResolveFrame.Move(60, 0, 5532, 1215);
  lblErrorCaption.Move(240, 240, 5172, 252);
  zf::FontSpec bold;
  bold.bold = true;
  lblErrorCaption.SetFont(bold);
  lblErrorResolveMsg.Move(240, 480, 4752, 492);
  chkAuto.Move(300, 960, 2355, 195);
  cmdRetry.Move(1080, 1260, 1065, 312);
  cmdModify.Move(2220, 1260, 1065, 312);
  cmdAccept.Move(3360, 1260, 1065, 312);
  cmdCancel.Move(4500, 1260, 1065, 312);
  cmdRetry.Default = true;
  cmdCancel.Cancel = true;
  PollTimer.SetEnabled(false);
  PollTimer.SetInterval(kPollMilliseconds);
  // 5670 x 1635 is the client area the controls are laid out in.
  const int width = Width() + kClientWidth - ScaleWidth();
  // The outer size is the wanted client size plus the frame, which is Height() - ScaleHeight().
  // With Height() 2000 and ScaleHeight() 1600 the new height is 2000 + 1635 - 1600 = 2035.
  const int height = Height() + kClientHeight - ScaleHeight();
  Move((zf::screen_width_twips() - width) / 2, (zf::screen_height_twips() - height) / 2, width, height);

  OnLoad = [this] {
    if (m_Owner != nullptr) {
      m_Owner->ReturnCode = kReturnAbort;
      SetCaption(m_Owner->Title);
    }
  };
  OnActivate = [this] { Form_Activate(); };
  cmdAccept.OnClick = [this] { close_with(kReturnIgnore); };
  cmdRetry.OnClick = [this] { close_with(kReturnRescan); };
  cmdCancel.OnClick = [this] { close_with(kReturnAbort); };
  cmdModify.OnClick = [this] { close_with(kReturnModify); };
  chkAuto.OnClick = [this] { chkAuto_Click(); };
  PollTimer.OnTimer = [this] { ShowScannerError(); };
}

ResolveWindow::~ResolveWindow() = default;

// The code must be stored and the timers stopped before Hide, since hiding lets the owner's Show
// go on to write ReturnCode. It is also what makes wait_for_settle return early when a button is
// pressed during the wait.
void ResolveWindow::close_with(LONG code) {
  if (m_Owner != nullptr) m_Owner->ReturnCode = code;
  PollTimer.SetEnabled(false);
  ClientPoll.Stop();
  Hide();
}

void ResolveWindow::CheckClient() {
  IOspreyAll* hub = m_Owner != nullptr ? m_Owner->Callback() : nullptr;
  // A hub in another process that has ended can take no answer: the window
  // goes as aborted, and the server ends with the client's references.
  if (ClientGone(hub)) press_abort();
}

void ResolveWindow::Form_Activate() {
  SetTopMost(hwnd(), true);
  ::SetFocus(hwnd());
  // The picture is taken once per Show: the flag is cleared even when the variable is unset or
  // empty, so later activations don't write again.
  if (!PicturePending) return;
  PicturePending = false;
  const char* path = std::getenv("ZVRESOLVE_PICTURE");
  if (path != nullptr && *path != '\0') zwin::ui::save_window_png(hwnd(), path);
}

void ResolveWindow::DetermineDialogType(LONG hint, bool refresh) {
  const std::string text = std::to_string(hint);
  // The poll passes the same id every half second while an error lasts; returning here leaves the
  // controls as they are. An id's text is never empty, so after Reset the same trap is set up
  // afresh.
  if (text == last_hint_) return;
  if (refresh) traps_->Refresh();
  shown_ = traps_->Item(hint);
  // shown_ must be set first, because the capabilities are read from it. last_hint_ follows later,
  // so on a first display chkAuto_Click ignores a click raised by setting the box. The captions
  // are filled in even when the action has just pressed Rescan and hidden the window.
  SetDialogForAction(shown_->Action);
  lblErrorCaption.SetCaption(shown_->ErrorName);
  lblErrorResolveMsg.SetCaption(shown_->ErrorResolveMsg);
  last_hint_ = text;
  const LONG id = shown_->ErrorID;
  cmdCancel.SetCaption(id == kPaperOutTrap   ? Captions().paper_out
                       : id == kPaperJamTrap ? Captions().paper_jam
                                             : Captions().stop);
}

// The box is enabled only if the trap also allows the mode it would switch to. With capabilities
// 0x18 (8 AutoResolve + 16 Intervention) it can be switched both ways; with 0x12 an Intervention
// trap can't be switched to AutoResolve.
void ResolveWindow::SetDialogForAction(LONG action) {
  const LONG caps = shown_ != nullptr ? shown_->ActionCapabilities : 0;
  if (action == Osprey_TrapAction_AutoResolve) {
    PollTimer.SetEnabled(true);
    cmdRetry.SetEnabled(false);
    cmdAccept.SetEnabled(false);
    chkAuto.SetEnabled((caps & Osprey_TrapAction_Intervention) != 0);
    chkAuto.SetValue(1);
    cmdModify.SetEnabled(false);
    cmdCancel.SetEnabled(true);
  } else if (action == Osprey_TrapAction_Intervention) {
    PollTimer.SetEnabled(false);
    cmdRetry.SetEnabled(false);
    chkAuto.SetValue(0);
    cmdCancel.SetEnabled(true);
    chkAuto.SetEnabled((caps & Osprey_TrapAction_AutoResolve) != 0);
    cmdModify.SetEnabled((caps & Osprey_TrapAction_Interactive) != 0);
    cmdAccept.SetEnabled((caps & Osprey_TrapAction_Ignore) != 0);
  } else {
    press_rescan();
  }
}

void ResolveWindow::chkAuto_Click() {
  // The operator switches this occurrence between auto-resolve and
  // intervention.
  if (last_hint_.empty()) return;
  // Only the controls and PollTimer change; the trap's own Action stays as the list gave it.
  SetDialogForAction(chkAuto.Value() == 1 ? Osprey_TrapAction_AutoResolve : Osprey_TrapAction_Intervention);
}

void ResolveWindow::wait_for_settle() {
  MSG msg;
  while (IsWindowVisible(hwnd()) && GetTickCount() - StartTime < kSettleMilliseconds) {
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The quit message is posted again so that the outer modal loop, which this loop runs
        // inside, receives it as well.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (!IsWindowVisible(hwnd())) return;
    // Measured again because the dispatched messages took time, and the unsigned subtraction below
    // would wrap if passed were over the limit. At 3990 ms the sleep is 10, not 20.
    const DWORD passed = GetTickCount() - StartTime;
    if (passed >= kSettleMilliseconds) return;
    Sleep(std::min(kWaitStep, kSettleMilliseconds - passed));
  }
}

void ResolveWindow::ShowScannerError() {
  // A tick that arrives while another waits has nothing to add.
  if (in_poll_ || m_Owner == nullptr) return;
  // wait_for_settle dispatches messages, PollTimer's ticks among them, so this function can be
  // entered again before it returns.
  in_poll_ = true;
  if (m_Owner->ForceFocus) {
    ::SetFocus(hwnd());
    // The request is dropped only once the focus is really on the window or one of its children;
    // until then each tick tries again.
    const HWND focus = GetFocus();
    if (focus == hwnd() || IsChild(hwnd(), focus)) m_Owner->ForceFocus = false;
  }
  try {
    const LONG status = hub_long(m_Owner->Callback(), Osprey_SettingID_ScannerStatus);
    if (status != 0) {
      DetermineDialogType(status, false);
    } else {
      wait_for_settle();
      // Messages served during the wait may have closed the window or unchecked the box, so both
      // are tested again. The status isn't re-read: the 0 read before the wait decides.
      if (IsWindowVisible(hwnd()) && chkAuto.Value() == 1) press_rescan();
    }
  } catch (...) {
    press_abort();
  }
  // Reached on failure too, since the handler above swallows every exception; if the flag stayed
  // set, no later tick would poll.
  in_poll_ = false;
}

}  // namespace osprey::resolve
