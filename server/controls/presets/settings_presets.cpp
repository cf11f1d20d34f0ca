// ZSettings: opening a presets file, selecting, adding and removing presets,
// and the list view's clicks, releases and label edits.

#include "path_tests.h"
#include "settings_ctrl.h"
#include "settings_face.h"
#include "settings_ids.h"
#include "win/comctl.h"
#include "win/com/automation.h"

namespace zf = zwin::forms;
using zsettings::EngineError;

namespace {

// Carries out the work of the presets list: host calls and list view events both end in the
// engine, after which the tip and the visible item are brought in line with the engine's selected
// group. A click on another item stores its group and arms the timer, whose handler makes the
// selection and then raises the right-button event. Some host calls pass engine errors on through
// raising; the event handlers keep them inside. Group n is the list item whose key is "A" plus n,
// and both the reveal and the click depend on that form.
constexpr int kTimerInterval = 250;
// The longest name a label edit keeps: 50 characters pass, 51 bring up the warning.
constexpr size_t kMaxDescription = 50;

void show_error(const EngineError& e, const char* title, UINT icon) {
  const std::string text = zsettings::error_box_text(e.number, e.description);
  MessageBoxA(0, text.c_str(), title, MB_OK | icon);
}

VARIANT empty_variant() {
  VARIANT v;
  VariantInit(&v);
  return v;
}

}  // namespace

void CZSettingsCtrl::set_pointer(int pointer) {
  if (face() != nullptr) face()->SetMousePointer(pointer);
}

void CZSettingsCtrl::arm_timer() {
  if (face() == nullptr) return;
  face()->Timer1.SetInterval(kTimerInterval);
  face()->Timer1.SetEnabled(true);
}

void CZSettingsCtrl::refresh_selected_tip() {
  zsettings::ZSettingsClass& e = engine();
  zsettings::late_put_text(list_view(), comctl::kLvToolTipText, e.GroupDescription(e.GroupSelected()).append(" Selected"));
}

// Finds the item by key and not by position, so sorting the list does not matter: group 3 is
// looked up as "A3".
void CZSettingsCtrl::reveal_selected_item() {
  IDispatch* list = list_view();
  VARIANT items = zsettings::late_get(list, comctl::kLvListItems);
  // The pointer goes into its holder before VariantClear gives up the VARIANT's own reference.
  zsettings::DispatchRef hold(items.pdispVal);
  VariantClear(&items);
  VARIANT key = zsettings::text_value(std::string("A").append(std::to_string(engine().GroupSelected())));
  VARIANT item;
  // The key's string is freed on both paths, because late_call may throw and a VARIANT frees
  // nothing by itself.
  try {
    item = zsettings::late_call(hold.get(), comctl::kItemsItem, {key});
  } catch (...) {
    VariantClear(&key);
    throw;
  }
  VariantClear(&key);
  zsettings::DispatchRef it(item.pdispVal);
  VariantClear(&item);
  // Leaves the item unselected in the list view; which group is selected is asked of the engine.
  zsettings::late_put(it.get(), comctl::kItemSelected, zsettings::bool_value(true));
  zsettings::late_put(it.get(), comctl::kItemSelected, zsettings::bool_value(false));
  VARIANT shown = zsettings::late_call(it.get(), comctl::kItemEnsureVisible);
  VariantClear(&shown);
}

// --- Opening and selecting --------------------------------------------------------------

SHORT CZSettingsCtrl::GetGroupSelected() { return engine().GroupSelected(); }

// The engine gets the list and this control before the path, so both are in place when it takes
// the file. An engine error skips the remaining steps, so GroupChanged is raised only once the
// file was accepted.
void CZSettingsCtrl::SetINIFile(LPCSTR path) {
  raising([&] {
    zsettings::ZSettingsClass& e = engine();
    e.SetListViewHandle(list_reference_.get());
    e.SetControlReference(this);
    e.SetINIFile(path);
    FireEvent(zsettings::kEventGroupChanged);
    changed();
    refresh_selected_tip();
    reveal_selected_item();
  });
}

// Errors stay here: a 719 becomes ReadINIError, the others are dropped.
void CZSettingsCtrl::SetGroupSelected(SHORT index) {
  try {
    zsettings::ZSettingsClass& e = engine();
    const SHORT old = e.GroupSelected();
    // The prompt comes while the old group is still selected, so the host can save that one.
    // Selecting the same group again asks nothing.
    if (e.GroupSelected() >= 0 && e.SettingsChanged() && e.GroupSelected() != index) {
      FireEvent(zsettings::kEventPromptForSave);
      // Cleared whatever the host did in the event, so the same edits are not asked about twice.
      e.SetSettingsChanged(zsettings::bool_value(false));
    }
    e.SetGroupSelected(index);
    if (index != old) FireEvent(zsettings::kEventGroupChanged);
    refresh_selected_tip();
    reveal_selected_item();
    changed();
  } catch (const EngineError& e) {
    if (e.number == zsettings::ZS_ERROR_READINIERROR) FireEvent(zsettings::kEventReadINIError);
  }
}

// --- Adding and removing -------------------------------------------------------------------

VARIANT CZSettingsCtrl::GroupAdd(LPCSTR description) {
  VARIANT result = empty_variant();
  try {
    // Raised inside the try, so a read-only file ends in the box below and the caller gets an
    // Empty VARIANT instead of an automation error.
    if (!ini_writable_) zsettings::raise(zsettings::ZS_ERROR_INIFILEISREADONLY, "INI File is read only");
    zsettings::ZSettingsClass& e = engine();
    if (e.GroupSelected() >= 1 && e.SettingsChanged()) {
      FireEvent(zsettings::kEventPromptForSave);
      e.SetSettingsChanged(zsettings::bool_value(false));
    }
    const bool added = e.GroupAdd(description);
    // Stored before the list is updated, so an engine error during the update still returns True
    // after its box.
    result = zsettings::bool_value(added);
    if (added) {
      refresh_selected_tip();
      reveal_selected_item();
    }
  } catch (const EngineError& e) {
    show_error(e, "Control Interface Level", 0);
  }
  return result;
}

VARIANT CZSettingsCtrl::GroupRemove(SHORT index) {
  set_pointer(zf::vbHourglass);
  try {
    raising([&] {
      engine().GroupRemove(index);
      refresh_selected_tip();
      reveal_selected_item();
    });
  } catch (...) {
    set_pointer(zf::vbArrow);
    throw;
  }
  set_pointer(zf::vbArrow);
  return empty_variant();
}

void CZSettingsCtrl::AutoArrange() {
  raising([&] {
    IDispatch* list = list_view();
    zsettings::late_put(list, comctl::kLvSortOrder, zsettings::short_value(0));
    zsettings::late_put(list, comctl::kLvSorted, zsettings::bool_value(true));
    zsettings::late_put(list, comctl::kLvArrange, zsettings::short_value(2));
    VARIANT none = zsettings::late_call(list, DISPID_REFRESH);
    VariantClear(&none);
    // Sorting can move the selected item out of view.
    reveal_selected_item();
  });
}

// --- The list view's events and the timer ------------------------------------------------------

void CZSettingsCtrl::on_item_click(IDispatch* item) {
  try {
    const std::string key = zsettings::text_of(zsettings::late_get(item, comctl::kItemKey));
    // Drops the first character: "A12" gives 12. An empty rest, trailing characters or a number
    // outside the SHORT range counts as a corrupt collection.
    const std::string number = key.empty() ? "" : key.substr(1);
    char* end = nullptr;
    const long k = std::strtol(number.c_str(), &end, 10);
    if (number.empty() || *end != '\0' || k < -32768 || k > 32767)
      zsettings::raise(zsettings::kErrorCorruptCollection, "Internal collection has become corrupt");
    zsettings::late_put(item, comctl::kItemSelected, zsettings::bool_value(false));
    if (k != engine().GroupSelected()) {
      pending_group_ = static_cast<SHORT>(k);
      arm_timer();
    }
    item_hit_ = true;
  } catch (const EngineError& e) {
    show_error(e, "Error in ZSettings", MB_ICONSTOP);
  }
}

void CZSettingsCtrl::on_mouse_up(SHORT button) {
  if (button != 2) return;
  released_button_ = 2;
  // A timer already running was armed by the click; leaving it alone lets one tick handle both the
  // selection and the release.
  if (face() != nullptr && !face()->Timer1.Enabled()) arm_timer();
}

void CZSettingsCtrl::on_timer() {
  // Stopped first, so each arming gives one tick even if the work below fails.
  if (face() != nullptr) face()->Timer1.SetEnabled(false);
  try {
    if (pending_group_ != -1) {
      set_pointer(zf::vbHourglass);
      SetGroupSelected(pending_group_);
      // SetGroupSelected drops its own engine errors, so these two calls also run after a failed
      // selection and show whichever group the engine then reports.
      refresh_selected_tip();
      reveal_selected_item();
      set_pointer(zf::vbArrow);
      pending_group_ = -1;
    }
    if (released_button_ == 2) {
      // Raised after the selection, so the host's handler already finds the clicked group
      // selected.
      FireEvent(item_hit_ ? zsettings::kEventRightMouseButtonUpOnItem : zsettings::kEventRightMouseButtonUpOffItem);
      released_button_ = -1;
    }
    item_hit_ = false;
  } catch (const EngineError&) {
    set_pointer(zf::vbArrow);  // the handler stops where it failed
  }
}

// --- Renaming by the label ----------------------------------------------------------------------

void CZSettingsCtrl::rename_selected_group(SHORT index, const std::string& text) {
  if (engine().GroupDescription(index) != text) engine().RenameGroup(index, text);
}

void CZSettingsCtrl::on_after_label_edit(SHORT& cancel, BSTR& text) {
  try {
    zsettings::ZSettingsClass& e = engine();
    if (e.GroupSelected() == 0) {
      MessageBoxA(0, "You cannot rename the Default preset.", "Default preset is special case",
                  MB_OK | MB_ICONINFORMATION);
      cancel = VARIANT_TRUE;
      return;
    }
    std::string name = zwin::com::ansi_from_bstr(text);
    if (name.size() > kMaxDescription) {
      const std::string cut = name.substr(0, kMaxDescription);
      const std::string warning = zsettings::length_warning(cut, "change the preset description");
      if (MessageBoxA(0, warning.c_str(), "Preset Description Warning", MB_YESNO) != IDYES) {
        cancel = VARIANT_TRUE;
        return;
      }
      // The text is passed by reference, so the old string is freed and the cut one put in its
      // place for the list view to take.
      name = cut;
      SysFreeString(text);
      text = zwin::com::bstr_from_ansi(name);
    }
    // Checked after the cut, because two different long names can become equal at 50 characters.
    if (zsettings::IsValidPresetName(name, e, zsettings::kNameRename)) {
      rename_selected_group(e.GroupSelected(), name);
      refresh_selected_tip();
      reveal_selected_item();
      return;
    }
    MessageBoxA(0, "Duplicate preset names and whitespace are not permitted", "Invalid preset name",
                MB_OK | MB_ICONINFORMATION);
    cancel = VARIANT_TRUE;
  } catch (const EngineError&) {
    MessageBoxA(0, "Error changing preset name\r\nPreset file may be locked", "Icon change error",
                MB_OK | MB_ICONINFORMATION);
    cancel = VARIANT_TRUE;
  }
}
