// The Profiles page: the hub's named settings profiles, loaded, saved,
// saved under a new name or removed. The page keeps only the list; every
// operation is a page-4 call to the owner with the name and the action.

#include <algorithm>
#include <cctype>
#include <string>

#include "module_routines.h"
#include "page_support.h"
#include "tabdlg_window.h"

namespace osprey {
namespace {

// These numbers must match the nAction tests in ClsOspreyTabDlg::ApplyProfile: 2 deletes the name,
// 1 loads it, and another value saves.
constexpr SHORT kSave = 0;
constexpr SHORT kLoad = 1;
constexpr SHORT kRemove = 2;
constexpr const char* kForbidden = ":\\/;|&?*.^<>'\"";
constexpr const char* kInvalidName =
    " is not a valid profile name. Profile names may not contain the characters ':', '\\', '/', ';', '|', '&', "
    "'?', '*', '.', '^', '<', '>', ''', or '\"'";

// Strips spaces only, so a tab stays; a text of nothing but spaces comes back empty. For "  Mono 1
// " the first kept index is 2 and the last is 7, which gives 6 characters.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Compares without regard to case. The sizes are tested first because std::equal reads as many
// characters of b as a has, and the casts keep negative char values away from tolower, where they
// are undefined.
bool same_name(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The hourglass while an operation runs, the default pointer after it in
// every case.
class Hourglass {
 public:
  Hourglass() { zwin::forms::SetScreenMousePointer(zwin::forms::vbHourglass); }
  ~Hourglass() { zwin::forms::SetScreenMousePointer(zwin::forms::vbDefault); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;
};

}  // namespace

void TabDlgWindow::BuildProfilesPage() {
  zwin::forms::Label& available = Label1.Load(0);
  available.SetCaption("Available Profiles:");
  available.Move(300, 240, 2000, 255);
  lstProfiles.Move(270, 480, 4755, 2595);
  const std::pair<zwin::forms::CommandButton*, int> buttons[] = {
      {&cmdLoadProfile, 1020}, {&cmdSaveProfile, 2160}, {&cmdRemoveProfile, 3300}};
  for (const auto& [button, left] : buttons) {
    button->Move(left, 3600, 1065, 312);
    // The buttons stay off until a click in the list reaches ProfilesClick.
    button->SetEnabled(false);
  }
  Picture4.Move(300, 4170, 4728, 53);
  Picture4.SetBackColor(GetSysColor(COLOR_BTNSHADOW));
  zwin::forms::Label& heading = lblNewProfile.Load(1);
  heading.SetCaption("New Profile:");
  heading.Move(360, 4380, 2000, 255);
  txtNewProfile.Move(360, 4680, 3465, 315);
  cmdSaveAsProfile.Move(3960, 4680, 1065, 312);
  cmdSaveAsProfile.SetEnabled(false);
}

void TabDlgWindow::WireProfilesPage() {
  lstProfiles.OnClick = [this] { ProfilesClick(); };
  lstProfiles.OnDblClick = [this] { LoadProfile(); };
  cmdLoadProfile.OnClick = [this] { LoadProfile(); };
  cmdSaveProfile.OnClick = [this] { SaveProfile(); };
  cmdRemoveProfile.OnClick = [this] { RemoveProfiles(); };
  cmdSaveAsProfile.OnClick = [this] { SaveAsProfile(); };
  txtNewProfile.OnChange = [this] { cmdSaveAsProfile.SetEnabled(!trimmed(txtNewProfile.Text()).empty()); };
  txtNewProfile.OnGotFocus = [this] {
    // Enter in the name box saves the new name.
    cmdOK.Default = false;
    cmdApply.Default = false;
    cmdSaveAsProfile.Default = true;
  };
  // Enter goes back to OK, or to Apply while OK is disabled, so the two are not the default
  // together.
  txtNewProfile.OnLostFocus = [this] {
    cmdSaveAsProfile.Default = false;
    cmdOK.Default = cmdOK.Enabled();
    cmdApply.Default = !cmdOK.Enabled();
  };
}

// A count of 0 also takes the else branch: loading and saving go by the entry with the focus, not
// by the selection.
void TabDlgWindow::ProfilesClick() {
  if (lstProfiles.SelCount() >= 2) {
    // Only removal works on several profiles.
    EnableProfileButtons(false);
    cmdRemoveProfile.SetEnabled(true);
  } else {
    EnableProfileButtons(true);
  }
}

// The variant only points at the local string, which is freed after the call, so a receiver that
// keeps the name must copy it; ClsOspreyTabDlg::Write does so through VariantCopyInd.
HRESULT TabDlgWindow::SendProfile(const std::string& name, SHORT nAction) {
  BSTR text = zwin::com::bstr_from_ansi(name);
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR | VT_BYREF;
  value.pbstrVal = &text;
  const HRESULT hr = Send(4, &value, nAction);
  SysFreeString(text);
  return hr;
}

// The word passed in completes the phrase: "loading" gives "while loading profile."
void TabDlgWindow::ProfileFailed(HRESULT hr, const char* what) {
  MessageBoxA(hwnd(), ErrorMessage(hr, std::string("while ") + what + " profile.").c_str(), g_sProductTitle.c_str(),
              MB_OK | MB_ICONINFORMATION);
}

bool TabDlgWindow::HasCurrentProfile() {
  // The current entry is the one with the focus, which in a list with
  // extended selection need not be selected.
  if (lstProfiles.ListIndex() != -1) return true;
  MessageBoxA(hwnd(), "Please select a profile.", g_sProductTitle.c_str(), MB_OK | MB_ICONINFORMATION);
  return false;
}

// Works in two steps, and the decision call goes out only if the name was accepted. An empty entry
// is not sent, but hr is then still S_OK and the decision follows all the same.
void TabDlgWindow::LoadProfile() {
  if (!HasCurrentProfile()) return;
  Hourglass hourglass;
  const std::string name = lstProfiles.List(lstProfiles.ListIndex());
  HRESULT hr = S_OK;
  if (!name.empty()) hr = SendProfile(name, kLoad);
  // The same decision call as Apply Batch, but the dialog stays open.
  if (SUCCEEDED(hr)) hr = Send(-3, nullptr);
  if (FAILED(hr)) ProfileFailed(hr, "loading");
}

// Saves over the current entry without asking, unlike SaveAsProfile, which asks before it replaces
// a name.
void TabDlgWindow::SaveProfile() {
  if (!HasCurrentProfile()) return;
  Hourglass hourglass;
  const std::string name = lstProfiles.List(lstProfiles.ListIndex());
  if (name.empty()) return;
  if (const HRESULT hr = SendProfile(name, kSave); FAILED(hr)) ProfileFailed(hr, "saving");
}

void TabDlgWindow::RemoveProfiles() {
  if (!HasCurrentProfile()) return;
  Hourglass hourglass;
  // Runs from the end because RemoveItem shifts the later entries down. With entries 1 and 3
  // selected, removing 3 first leaves 1 at its index; going upwards, entry 3 would have become 2.
  for (int i = lstProfiles.ListCount() - 1; i >= 0; --i) {
    if (!lstProfiles.Selected(i)) continue;
    const std::string name = lstProfiles.List(i);
    lstProfiles.RemoveItem(i);
    if (const HRESULT hr = SendProfile(name, kRemove); FAILED(hr)) {
      ProfileFailed(hr, "removing");
      return;
    }
  }
  if (lstProfiles.ListCount() > 0) {
    lstProfiles.SetSelected(0, true);
    // Called directly so that the buttons match the selection just made by code.
    ProfilesClick();
  } else {
    EnableProfileButtons(false);
  }
}

// The list and the name box change only after the save has succeeded, so a refused name, a No to
// the question or a failed save leaves the typed text in place to be corrected.
void TabDlgWindow::SaveAsProfile() {
  Hourglass hourglass;
  const std::string name = trimmed(txtNewProfile.Text());
  const std::string invalid = name + kInvalidName;
  if (name.empty()) {
    MessageBoxA(hwnd(), invalid.c_str(), g_sProductTitle.c_str(), MB_OK | MB_ICONINFORMATION);
    return;
  }
  bool replacement = false;
  // Stops at the first match, so the question comes once at most. With "mono" in the list, typing
  // "Mono" asks; after Yes the typed spelling is sent, while the list entry stays as it was.
  for (int i = 0; i < lstProfiles.ListCount() && !replacement; ++i) {
    if (!same_name(lstProfiles.List(i), name)) continue;
    const std::string question = name + " already exists.  Would you like to replace it?";
    if (MessageBoxA(hwnd(), question.c_str(), g_sProductTitle.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    replacement = true;
  }
  // A single character from kForbidden is enough to refuse the name; spaces inside it pass.
  if (name.find_first_of(kForbidden) != std::string::npos) {
    MessageBoxA(hwnd(), invalid.c_str(), g_sProductTitle.c_str(), MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (const HRESULT hr = SendProfile(name, kSave); FAILED(hr)) {
    ProfileFailed(hr, "saving");
    return;
  }
  if (!replacement) {
    lstProfiles.AddItem(name);
    // In a list with extended selection, selecting the new entry does not clear the old one, so
    // the current entry is deselected first; -1 means there is none.
    if (const int current = lstProfiles.ListIndex(); current != -1) lstProfiles.SetSelected(current, false);
    const int last = lstProfiles.ListCount() - 1;
    lstProfiles.SetSelected(last, true);
    // The focus must move as well as the selection, because LoadProfile and SaveProfile take their
    // name from ListIndex.
    lstProfiles.SetListIndex(last);
  }
  txtNewProfile.SetText("");
}

}  // namespace osprey
