#pragma once
// ZSettingsClass: the presets engine behind the presets list. It keeps the
// presets file (an INI file: [General] "Group Count", "Group Selected",
// "Group n" the descriptions; "Group n ZScan" and "Group n ZImgp" the
// sections the scan and image-processing controls write and read with
// their own INI actions), the descriptions in memory and the list view's
// items ("A" + n, icon 2 on the selected preset, 1 on the others) in step.
// Errors are raised as EngineError.

#include <map>
#include <string>

#include "late_bound.h"
#include "preset_name.h"

namespace zsettings {

// What the engine asks of the control that owns it.
class EngineOwner {
 public:
  virtual ~EngineOwner() = default;
  // False makes the owner raise SettingsReadOnly.
  virtual void SetIniWritable(bool writable) = 0;
  virtual bool GetIniWritable() const = 0;
};

class ZSettingsClass final : public PresetGroups {
 public:
  ZSettingsClass() = default;
  ~ZSettingsClass() override;
  ZSettingsClass(const ZSettingsClass&) = delete;
  ZSettingsClass& operator=(const ZSettingsClass&) = delete;

  void SetControlReference(EngineOwner* owner) { owner_ = owner; }
  void SetListViewHandle(IDispatch* list) { list_ = DispatchRef(list); }

  IDispatch* ZScanCtl() const { return scan_.get(); }
  // 13 for an object that is no scan control.
  void SetZScanCtl(IDispatch* scan);
  IDispatch* ZImgpCtl() const { return imgp_.get(); }
  // Stored, then bound into the scan control's ImageProcCtl (91 without one).
  void SetZImgpCtl(IDispatch* imgp);
  IDispatch* ZFormCtl() const { return form_.get(); }
  void SetZFormCtl(IDispatch* form);

  SHORT GroupSelected() const override { return selected_; }
  void SetGroupSelected(SHORT index);
  SHORT GroupCount() const override { return count_; }
  const std::string& INIFile() const { return ini_file_; }
  void SetINIFile(const std::string& path);
  // The tags collection (empty, made on the first request; a new reference).
  IDispatch* GroupTags();

  void UpdateFromControls();
  bool GroupAdd(std::string description);
  void GroupRemove(SHORT index);
  // "" below 0 or above GroupCount; error 5 for a group without one.
  std::string GroupDescription(SHORT index) const override;
  bool IniFileIsPreExisting(const std::string& path);
  bool SettingsChanged() const { return settings_changed_; }
  void SetSettingsChanged(const VARIANT& value);
  void BeginEdit();
  void RenameGroup(SHORT index, const std::string& description);

 private:
  struct FileContents {
    SHORT count = 0, selected = 0;
    std::map<SHORT, std::string> descriptions;
  };
  FileContents read_ini_file(const std::string& path) const;
  void show_contents(const FileContents& contents);
  void create_new_ini_file(const std::string& path);
  void open(const std::string& path);
  void load_group(SHORT index);
  void load_selected_group();
  void save_controls(SHORT index);
  void save_group_into_ini_file(SHORT index, const std::string& description);
  SHORT next_free_group() const;
  SHORT add_group_into_ini_file(const std::string& description);
  // Removes group index from the file, `last` (the list's last group)
  // moving into it; false, changing nothing, when the file's count or that
  // group's description is no longer what the list shows.
  bool remove_group_from_ini_file(SHORT index, SHORT last);
  // Icon 2 on the selected group's item, 1 on the others.
  void mark_selected();
  void add_group_item(SHORT index, const std::string& description);
  void remove_group_item(SHORT index);
  void move_last_group(SHORT index);
  void remove_everything();
  void bind_companion(DISPID slot, IDispatch* companion);
  // List view items by key, through ListItems (dispid 7) fetched afresh.
  VARIANT item(SHORT index) const;
  void mark(SHORT index, bool selected);
  IDispatch* list_items() const;
  bool write(const std::string& key, const std::string& value) const;
  void remove_description(SHORT index);
  void set_description(SHORT index, const std::string& description);

  DispatchRef scan_, imgp_, form_, list_;
  SHORT selected_ = 0, count_ = 0;
  std::string ini_file_;
  DispatchRef tags_;
  EngineOwner* owner_ = nullptr;
  bool settings_changed_ = false;
  std::map<std::string, std::string> descriptions_;  // keyed by the group number in decimal
};

}  // namespace zsettings
