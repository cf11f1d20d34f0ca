#pragma once
// The correction dialog's window on its own, loaded, with an owner that
// records every call the window makes (and can fail them), and message
// boxes answered by a script and recorded ("title: text").

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "module_routines.h"
#include "tabdlg_window.h"
#include "win/com/automation.h"
#include "win/forms.h"
#include "win/testing.h"
#include "win/ui/automation.h"
#include "windows.h"

namespace tabdlgtest {

// A call as the window made it: the group, the scale (-1: missing), and
// for the Profiles page the name and the action.
struct Call {
  SHORT tab;
  LONG setting;
  bool operator==(const Call&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Call& c) {
  return out << "(" << c.tab << ", " << c.setting << ")";
}
struct ProfileCall {
  SHORT tab;
  std::string name;
  SHORT action;
  bool operator==(const ProfileCall&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const ProfileCall& c) {
  return out << "(" << c.tab << ", \"" << c.name << "\", " << c.action << ")";
}

class RecordingOwner final : public osprey::TabDlgOwner {
 public:
  HRESULT ApplyDialogSetting(SHORT& nTab, const VARIANT* varSetting, SHORT nAction) override {
    LONG setting = -1;
    std::string name;
    if (varSetting != nullptr) {
      const VARTYPE type = varSetting->vt & VT_TYPEMASK;
      const bool by_ref = (varSetting->vt & VT_BYREF) != 0;
      if (type == VT_BSTR) {
        name = zwin::com::ansi_from_bstr(by_ref ? *varSetting->pbstrVal : varSetting->bstrVal);
      } else {
        setting = by_ref ? *varSetting->piVal : varSetting->iVal;
      }
    }
    calls.push_back({nTab, setting});
    profile_calls.push_back({nTab, name, nAction});
    return nTab == fail_tab ? failure : S_OK;
  }
  bool ForceFocus() const override { return force_focus; }
  void SetForceFocus(bool on) override { force_focus = on; }
  bool IsCropCapable() const override { return crop_capable; }
  zwin::forms::Form* ViewerForm() const override { return viewer; }

  std::vector<Call> calls;
  std::vector<ProfileCall> profile_calls;
  bool force_focus = false;
  bool crop_capable = false;
  zwin::forms::Form* viewer = nullptr;
  SHORT fail_tab = 0;  // calls of this group fail
  HRESULT failure = static_cast<HRESULT>(0x800A000D);
};

struct BoxScript {
  std::vector<std::string> shown;
  std::deque<int> answers;  // then IDOK
};
inline int scripted_box(const char* text, const char* caption, UINT, void* context) {
  auto* script = static_cast<BoxScript*>(context);
  script->shown.push_back(std::string(caption) + ": " + text);
  if (script->answers.empty()) return IDOK;
  const int answer = script->answers.front();
  script->answers.pop_front();
  return answer;
}

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    osprey::g_sProductTitle = "Clearvane";
    osprey::g_sStopCaption = "&Abort";
    osprey::g_nAboutFrame = 100;
    osprey::g_bApplying = false;
    osprey::g_bBrightnessOverride = false;
    osprey::g_bContrastOverride = false;
    zwin_test_message_box_policy(&scripted_box, &boxes_);
    dialog_ = std::make_unique<osprey::TabDlgWindow>();
    dialog_->Attach(&owner_);
    dialog_->Load();
  }
  void TearDown() override {
    dialog_.reset();
    zwin_test_message_box_policy(nullptr, nullptr);
  }
  // Shows the dialog on a page (1 to 7).
  osprey::TabDlgWindow& on_page(int tab) {
    dialog_->Show();
    dialog_->tabdlgProperties.SetSelectedItem(tab);
    zwin::automation::settle();
    owner_.calls.clear();
    owner_.profile_calls.clear();
    return *dialog_;
  }

  RecordingOwner owner_;
  BoxScript boxes_;
  std::unique_ptr<osprey::TabDlgWindow> dialog_;
};

}  // namespace tabdlgtest
