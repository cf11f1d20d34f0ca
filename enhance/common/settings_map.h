#pragma once
// A setting (the current value, its default snapshot, its undo copy and
// what it may be) and the map of the settings of one kind, keyed by id and
// walked in id order.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "osprey/osprey.h"
#include "values.h"

// Statuses of the store besides the shared ones.
inline constexpr ZERR kZerrWrongType = -32508;     // the value is not of the kind asked for
inline constexpr ZERR kZerrNotComplete = -155;     // "Operation not complete"

class ZSetting {
 public:
  explicit ZSetting(std::unique_ptr<ZValue> value, std::unique_ptr<ZChoice> choice = nullptr)
      : value_(std::move(value)), choice_(std::move(choice)) {}
  virtual ~ZSetting() = default;

  virtual ZValue* Value() const { return value_.get(); }
  virtual ZValue* DefaultValue() const { return default_.get(); }
  virtual ZValue* Backup() const { return backup_.get(); }
  // The choice, or the value itself when there is none.
  virtual ZChoice* Choice() const { return choice_ != nullptr ? choice_.get() : value_.get(); }
  virtual void DeleteChoice() { choice_.reset(); }
  virtual void DropBackup() { backup_.reset(); }
  virtual void SaveBackup() { copy(value_, backup_); }
  virtual void RestoreBackup() { copy(backup_, value_); }
  virtual void SaveDefault() { copy(value_, default_); }
  virtual void RestoreDefault() { copy(default_, value_); }
  // A persistent value with a value is read from or written to the profile
  // under `key`; reading leaves the value when the key is missing or empty.
  // A failed write answers -13 and leaves the file as it was.
  virtual ZERR Serialize(const char* section, const char* file, const char* key, bool read);
  // The text a save writes under the setting's key: TRUE when the value is
  // persistent and differs from what the profile held when this object last
  // read or wrote it (a key the profile did not hold is written too).
  // `all`: every persistent value is pending (a profile this object has not
  // read or written).
  bool PendingText(std::string& text, bool all) const;
  // The profile now holds the value (after a save that wrote it).
  void NoteSaved() { saved_text_ = value_ != nullptr ? value_->ToText() : std::string(); }

 private:
  // Into the existing target, or a clone when there is none; a missing
  // source leaves the target.
  static void copy(const std::unique_ptr<ZValue>& from, std::unique_ptr<ZValue>& to);

  std::unique_ptr<ZValue> value_;
  std::unique_ptr<ZValue> default_;
  std::unique_ptr<ZValue> backup_;
  std::unique_ptr<ZChoice> choice_;
  // What the profile held under the key at the last read or write; none
  // while unknown (never read, or missing from the file).
  std::optional<std::string> saved_text_;
};

// The profile key of an id: 0 and the key, or -25 and "keyUnknown".
using ZSettingName = ZERR (*)(DWORD id, const char** key);

class ZSettingsMap {
 public:
  explicit ZSettingsMap(ZSettingName name) : name_(name) {}

  ZSetting* Find(DWORD id) const;
  // -108 for a null setting; an id already present keeps its setting (0).
  ZERR Insert(DWORD id, std::unique_ptr<ZSetting> setting);
  // Id 0: every setting.
  ZERR Erase(DWORD id);

  // Id 0 means every setting, in id order, stopping at the first failure.
  // A missing single id answers 0 here.
  ZERR ForEachApply(ZvrScan& impl, DWORD id);
  ZERR ForEachRead(ZvrScan& impl, DWORD id);
  // These answer -25 for a missing single id.
  ZERR SaveBackupAll(DWORD id);
  ZERR RestoreBackupAll(DWORD id);
  ZERR DropBackupAll(DWORD id);
  ZERR SaveDefaultAll(DWORD id);
  ZERR RestoreDefaultAll(DWORD id);
  // Every setting under its key, in id order; -108 for a null section or
  // file, -25 when an id has no key. A save is merged: only the values this
  // map changed since it last read or wrote the profile are written, in one
  // replacement of the file under the folder's lock, so values another
  // process saved meanwhile stay; a failed write answers -13 and leaves the
  // file whole. A read refuses (-134) a profile that is no regular file or
  // is larger than kMaxProfileBytes, without reading it.
  ZERR Serialize(const char* section, const char* file, bool read);
  static constexpr DWORD kMaxProfileBytes = kOspreyMostProfileBytes;

  // A long value; a live one is read from its module first. Index other
  // than 0: -25; unknown id -25; not a long -32508; null out -108.
  ZERR GetLong(ZvrScan& impl, DWORD id, LONG index, LONG* out);
  // Sets the long and writes it to its module (no range check).
  ZERR SetLong(ZvrScan& impl, DWORD id, LONG index, LONG v);
  // The item of the setting's choice at index as a long; index -3 is the
  // capability. Missing id or item, or another kind: -32508.
  ZERR GetChoiceLong(DWORD id, LONG index, LONG* out) const;
  // The text into `buffer`, at most `size` bytes; -27 when it does not fit
  // whole (what fits is copied).
  ZERR GetText(DWORD id, char* buffer, LONG size) const;
  ZERR SetText(DWORD id, const char* text);
  ZERR GetChoiceText(DWORD id, LONG index, LONG size, char* buffer) const;

  // The ids in order.
  template <class F>
  void ForEachId(F f) const {
    for (const auto& [id, setting] : settings_) f(id);
  }
  size_t Size() const { return settings_.size(); }

 private:
  template <class Op>
  ZERR each(DWORD id, bool missing_ok, Op op);

  ZSettingName name_;
  std::map<DWORD, std::unique_ptr<ZSetting>> settings_;
  // The section and file the values were last read from or written to:
  // the merge of a save applies to that profile only.
  std::string known_profile_;
};

// A text value copied as the map's GetText does.
ZERR copy_text(const ZValue* value, char* buffer, LONG size);
