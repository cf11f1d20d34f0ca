// The presets engine: selecting, adding, removing and renaming groups, and
// the list view's items and the descriptions that follow them.

#include "path_tests.h"
#include "presets_engine.h"
#include "win/comctl.h"
#include "win/profile_update.h"

namespace zsettings {
namespace {

constexpr const char* kGeneral = "General";
constexpr SHORT kIconPreset = 1;
constexpr SHORT kIconSelected = 2;
constexpr size_t kMaxDescription = 50;

std::string group_key(SHORT n) { return std::string("Group ").append(std::to_string(n)); }
std::string item_key(SHORT n) { return std::string("A").append(std::to_string(n)); }

// Both controls' sections of a group, deleted whole (results ignored).
void delete_sections(const std::string& file, SHORT n) {
  for (const char* control : {" ZScan", " ZImgp"})
    WritePrivateProfileStringA(group_key(n).append(control).c_str(), nullptr, nullptr, file.c_str());
}

VARIANT missing() {
  VARIANT v;
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

void show_error_box(const EngineError& e, const char* title) {
  const std::string text = zsettings::error_box_text(e.number, e.description);
  MessageBoxA(0, text.c_str(), title, MB_OK);
}

}  // namespace

ZSettingsClass::~ZSettingsClass() { descriptions_.clear(); }

// --- Items and descriptions ---------------------------------------------------

IDispatch* ZSettingsClass::list_items() const {
  VARIANT items = late_get(list_.get(), comctl::kLvListItems);
  if (items.vt != VT_DISPATCH || items.pdispVal == nullptr) {
    VariantClear(&items);
    raise(kErrorObjectNotSet, "Object variable or With block variable not set");
  }
  return items.pdispVal;
}

VARIANT ZSettingsClass::item(SHORT index) const {
  DispatchRef items;
  IDispatch* raw = list_items();
  items = DispatchRef(raw);
  raw->Release();
  VARIANT key = text_value(item_key(index));
  try {
    VARIANT found = late_call(items.get(), comctl::kItemsItem, {key});
    VariantClear(&key);
    return found;
  } catch (...) {
    VariantClear(&key);
    throw;
  }
}

// The selected group's item: icon 2, Tag True, and a highlight cleared at
// once; another group's: Tag False, icon 1.
void ZSettingsClass::mark(SHORT index, bool selected) {
  VARIANT found = item(index);
  IDispatch* it = found.pdispVal;
  try {
    if (selected) {
      late_put(it, comctl::kItemIcon, short_value(kIconSelected));
      late_put(it, comctl::kItemTag, bool_value(true));
      late_put(it, comctl::kItemSelected, bool_value(true));
      late_put(it, comctl::kItemSelected, bool_value(false));
    } else {
      late_put(it, comctl::kItemTag, bool_value(false));
      late_put(it, comctl::kItemIcon, short_value(kIconPreset));
    }
  } catch (...) {
    VariantClear(&found);
    throw;
  }
  VariantClear(&found);
}

void ZSettingsClass::set_description(SHORT index, const std::string& description) {
  descriptions_[std::to_string(index)] = description;
}

void ZSettingsClass::remove_description(SHORT index) {
  if (descriptions_.erase(std::to_string(index)) == 0) raise(kErrorInvalidCall, "Invalid procedure call or argument");
}

std::string ZSettingsClass::GroupDescription(SHORT index) const {
  if (index < 0 || index > count_) return "";
  auto found = descriptions_.find(std::to_string(index));
  if (found == descriptions_.end()) raise(kErrorInvalidCall, "Invalid procedure call or argument");
  return found->second;
}

void ZSettingsClass::add_group_item(SHORT index, const std::string& description) {
  IDispatch* items = list_items();
  DispatchRef hold(items);
  items->Release();
  VARIANT key = text_value(item_key(index)), text = text_value(description);
  VARIANT added;
  try {
    added = late_call(hold.get(), comctl::kItemsAdd, {missing(), key, text, short_value(kIconSelected)});
  } catch (...) {
    VariantClear(&key);
    VariantClear(&text);
    throw;
  }
  VariantClear(&key);
  VariantClear(&text);
  try {
    late_put(added.pdispVal, comctl::kItemSelected, bool_value(true));
    late_put(added.pdispVal, comctl::kItemSelected, bool_value(false));
  } catch (...) {
    VariantClear(&added);
    throw;
  }
  VariantClear(&added);
  for (SHORT n = 0; n < index; ++n) {
    VARIANT other = item(n);
    try {
      late_put(other.pdispVal, comctl::kItemIcon, short_value(kIconPreset));
    } catch (...) {
      VariantClear(&other);
      throw;
    }
    VariantClear(&other);
  }
  VARIANT none = late_call(list_.get(), DISPID_REFRESH);
  VariantClear(&none);
  set_description(index, description);
}

void ZSettingsClass::remove_group_item(SHORT index) {
  remove_description(index);
  IDispatch* items = list_items();
  DispatchRef hold(items);
  items->Release();
  VARIANT key = text_value(item_key(index));
  try {
    VARIANT none = late_call(hold.get(), comctl::kItemsRemove, {key});
    VariantClear(&none);
  } catch (...) {
    VariantClear(&key);
    throw;
  }
  VariantClear(&key);
}

// The list's side of moving the last group into a freed number (the file
// has it already).
void ZSettingsClass::move_last_group(SHORT index) {
  const SHORT last = count_;
  const std::string description = GroupDescription(last);
  remove_description(last);
  set_description(index, description);
  VARIANT moved = item(last);
  try {
    late_put_text(moved.pdispVal, comctl::kItemKey, item_key(index));
  } catch (...) {
    VariantClear(&moved);
    throw;
  }
  VariantClear(&moved);
}

void ZSettingsClass::remove_everything() {
  if (list_) {
    IDispatch* items = list_items();
    DispatchRef hold(items);
    items->Release();
    VARIANT none = late_call(hold.get(), comctl::kItemsClear);
    VariantClear(&none);
  }
  descriptions_.clear();
}

// --- Selecting ----------------------------------------------------------------

void ZSettingsClass::SetGroupSelected(SHORT index) {
  if (selected_ <= count_) mark(selected_, false);
  selected_ = index;
  VARIANT found = item(index);
  try {
    late_put(found.pdispVal, comctl::kItemIcon, short_value(kIconSelected));
    late_put(found.pdispVal, comctl::kItemTag, bool_value(true));
  } catch (...) {
    VariantClear(&found);
    throw;
  }
  VariantClear(&found);
  load_group(index);
  if (owner_ != nullptr && owner_->GetIniWritable() && !write("Group Selected", std::to_string(index)))
    raise(ZS_ERROR_GROUPSELECT, "Error Selecting Group");
}

// --- Adding, removing, renaming -------------------------------------------------

bool ZSettingsClass::GroupAdd(std::string description) {
  if (description.size() > kMaxDescription) {
    const std::string cut = description.substr(0, kMaxDescription);
    const std::string text = length_warning(cut, "add the preset");
    if (MessageBoxA(0, text.c_str(), "Preset Description Warning", MB_YESNO) != IDYES) return false;
    description = cut;
  }
  try {
    if (!IsValidPresetName(description, *this, kNameNew)) {
      MessageBoxA(0, "Duplicate preset names and whitespace are not permitted", "Invalid preset name",
                  MB_OK | MB_ICONINFORMATION);
      return false;
    }
    const SHORT n = add_group_into_ini_file(description);
    if (n == count_ + 1) {
      add_group_item(n, description);
      count_ = n;
      selected_ = n;
    } else {
      // Another list added presets since this one read the file: show the
      // file as it is now, the new preset selected.
      show_contents(read_ini_file(ini_file_));
      selected_ = n;
      mark_selected();
    }
    return true;
  } catch (const EngineError& e) {
    show_error_box(e, kComponentTitle);
    throw;
  }
}

// Every change of the file a removal makes goes into one replacement, so a
// list that stops half way leaves the file as it was; the list follows
// once the file has changed.
void ZSettingsClass::GroupRemove(SHORT index) {
  if (index < 1 || index > count_) return;
  const SHORT last = count_;
  if (!remove_group_from_ini_file(index, last)) {
    // Another list changed the presets since this one read the file: show
    // the file as it is now and leave the choice to the operator.
    show_contents(read_ini_file(ini_file_));
    mark_selected();
    return;
  }
  if (index == last) {
    remove_group_item(last);
  } else {
    remove_group_item(index);
    move_last_group(index);
  }
  count_ = static_cast<SHORT>(last - 1);
  SetGroupSelected(0);
}

bool ZSettingsClass::remove_group_from_ini_file(SHORT index, SHORT last) {
  zwin::ProfileTransaction change(ini_file_.c_str());
  if (!change.Locked()) raise(kErrorRelayIni, "Problem writing to Relay.INI");
  char text[kMaxDescription + 1] = "";
  GetPrivateProfileStringA(kGeneral, "Group Count", "", text, sizeof text, ini_file_.c_str());
  if (text != std::to_string(last)) return false;
  GetPrivateProfileStringA(kGeneral, group_key(index).c_str(), "", text, sizeof text, ini_file_.c_str());
  if (text != GroupDescription(index)) return false;
  if (index != last) {
    // The last group moves into the freed number, through the controls.
    load_group(last);
    save_group_into_ini_file(index, GroupDescription(last));
  }
  delete_sections(ini_file_, last);
  if (!write(group_key(last), "") || !write("Group Count", std::to_string(last - 1)) || !write("Group Selected", "0") ||
      !change.Commit())
    raise(kErrorRelayIni, "Problem writing to Relay.INI");
  return true;
}

void ZSettingsClass::RenameGroup(SHORT index, const std::string& description) {
  descriptions_.erase(std::to_string(index));
  set_description(index, description);
  if (!write(group_key(index), description)) raise(ZS_ERROR_INVALIDINIFILE, "Invalid INI File");
}

// The new group's description, the count, the selection and both controls'
// sections go into the file in one replacement, made under the file's
// lock: a list that stops half way, or whose controls fail, leaves the
// file as it was, and two lists that add at once take two numbers.
SHORT ZSettingsClass::add_group_into_ini_file(const std::string& description) {
  try {
    LONG plain = 0;
    if (ini_file_.empty() || !ZFileExists(ini_file_, plain)) raise(ZS_ERROR_INVALIDINIFILE, "Invalid INI File");
    zwin::ProfileTransaction change(ini_file_.c_str());
    if (!change.Locked()) raise(ZS_ERROR_INVALIDINIFILE, "Invalid INI File");
    const SHORT n = next_free_group();
    delete_sections(ini_file_, n);  // what a removed group of that number may have left
    if (!write(group_key(n), description) || !write("Group Count", std::to_string(n)) ||
        !write("Group Selected", std::to_string(n)))
      raise(ZS_ERROR_INVALIDINIFILE, "Invalid INI File");
    save_controls(n);
    if (!change.Commit()) raise(ZS_ERROR_INVALIDINIFILE, "Invalid INI File");
    return n;
  } catch (const EngineError& e) {
    show_error_box(e, "Error in SaveGroupIntoINIFile Sub");
    throw;
  }
}

void ZSettingsClass::save_group_into_ini_file(SHORT index, const std::string& description) {
  try {
    LONG plain = 0;
    if (ini_file_.empty() || !ZFileExists(ini_file_, plain)) raise(ZS_ERROR_INVALIDINIFILE, "Invalid INI File");
    if (!write(group_key(index), description)) raise(ZS_ERROR_INVALIDINIFILE, "Invalid INI File");
    save_controls(index);
  } catch (const EngineError& e) {
    show_error_box(e, "Error in SaveGroupIntoINIFile Sub");
    throw;
  }
}

}  // namespace zsettings
