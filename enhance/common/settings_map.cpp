/*
 * Keeps settings by id and moves their values between memory, the scanner module and a profile
 * file. Each setting owns its value with optional default, backup and choice, and the bulk
 * operations all pass through one walker that takes a single id or, for 0, the whole map. Loading
 * fills values from the file and remembers the text found there; saving compares against that text
 * and writes just the differences in one go. Loading does not touch the module, so a separate
 * apply has to follow it.
 */
#include "settings_map.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "win/file.h"
#include "win/profile.h"
#include "windows.h"

// An existing target object is reused when CopyFrom accepts the source, and replaced by a clone
// when it answers false, so a pointer from Value() may not survive a restore.
void ZSetting::copy(const std::unique_ptr<ZValue>& from, std::unique_ptr<ZValue>& to) {
  if (from == nullptr) return;
  if (to == nullptr || !to->CopyFrom(*from)) to = from->Clone();
}

ZERR ZSetting::Serialize(const char* section, const char* file, const char* key, bool read) {
  if (value_ == nullptr || !value_->HasValue() || !value_->IsPersistent()) return ZERR_OK;
  if (read) {
    char text[128] = "";
    // The empty default makes a missing key and an empty one look alike; both leave the value as
    // it is.
    GetPrivateProfileStringA(section, key, "", text, sizeof text, file);
    if (text[0] != '\0') {
      value_->FromText(text);
      // The file's own text is remembered, not ToText(). If the two spell the same value
      // differently, the next save writes the key again.
      saved_text_ = text;
    } else {
      // With nothing remembered, PendingText reports the value as pending, so the next save adds
      // the key to the file.
      saved_text_.reset();
    }
    return ZERR_OK;
  }
  if (!WritePrivateProfileStringA(section, key, value_->ToText().c_str(), file)) return ZERR_WRITE;
  NoteSaved();
  return ZERR_OK;
}

// The text is filled in even when the answer is false because nothing changed.
bool ZSetting::PendingText(std::string& text, bool all) const {
  if (value_ == nullptr || !value_->HasValue() || !value_->IsPersistent()) return false;
  text = value_->ToText();
  return all || !saved_text_ || *saved_text_ != text;
}

// The map keeps ownership; the pointer is good until the id is erased.
ZSetting* ZSettingsMap::Find(DWORD id) const {
  const auto it = settings_.find(id);
  return it == settings_.end() ? nullptr : it->second.get();
}

ZERR ZSettingsMap::Insert(DWORD id, std::unique_ptr<ZSetting> setting) {
  if (setting == nullptr) return ZERR_BAD_POINTER;
  // try_emplace leaves an existing entry alone, and the setting passed in is then destroyed on
  // return.
  settings_.try_emplace(id, std::move(setting));
  return ZERR_OK;
}

ZERR ZSettingsMap::Erase(DWORD id) {
  if (id == 0) {
    settings_.clear();
    return ZERR_OK;
  }
  return settings_.erase(id) != 0 ? ZERR_OK : ZERR_BAD_ID;
}

// Settings handled before a failure keep the effect of op; nothing is rolled back. op must not
// insert or erase entries, as the loop is walking the map.
template <class Op>
ZERR ZSettingsMap::each(DWORD id, bool missing_ok, Op op) {
  if (id != 0) {
    ZSetting* s = Find(id);
    if (s == nullptr) return missing_ok ? ZERR_OK : ZERR_BAD_ID;
    return op(*s);
  }
  for (auto& [key, setting] : settings_) {
    if (ZERR status = op(*setting)) return status;
  }
  return ZERR_OK;
}

// A setting without a value counts as a success, so it does not stop the walk.
ZERR ZSettingsMap::ForEachApply(ZvrScan& impl, DWORD id) {
  return each(id, true, [&](ZSetting& s) { return s.Value() != nullptr ? s.Value()->ApplyToModule(impl) : ZERR_OK; });
}

ZERR ZSettingsMap::ForEachRead(ZvrScan& impl, DWORD id) {
  return each(id, true, [&](ZSetting& s) { return s.Value() != nullptr ? s.Value()->ReadFromModule(impl) : ZERR_OK; });
}

// The comma expression turns a call without a result into ZERR_OK, so the only failure of these
// five walks is a missing single id.
ZERR ZSettingsMap::SaveBackupAll(DWORD id) {
  return each(id, false, [](ZSetting& s) { return s.SaveBackup(), ZERR_OK; });
}
// Changes the kept value only; no module is passed in, so ForEachApply has to follow for the
// scanner to see it.
ZERR ZSettingsMap::RestoreBackupAll(DWORD id) {
  return each(id, false, [](ZSetting& s) { return s.RestoreBackup(), ZERR_OK; });
}
ZERR ZSettingsMap::DropBackupAll(DWORD id) {
  return each(id, false, [](ZSetting& s) { return s.DropBackup(), ZERR_OK; });
}
ZERR ZSettingsMap::SaveDefaultAll(DWORD id) {
  return each(id, false, [](ZSetting& s) { return s.SaveDefault(), ZERR_OK; });
}
ZERR ZSettingsMap::RestoreDefaultAll(DWORD id) {
  return each(id, false, [](ZSetting& s) { return s.RestoreDefault(), ZERR_OK; });
}

namespace {

// A profile that is there but is no regular file, or is too large to be a
// profile, is refused before any read (a FIFO or a device would be read
// for ever).
bool refused_profile(const char* file, DWORD limit) {
  char folder[MAX_PATH] = "";
  std::string path = file;
  // The Windows profile functions look for a bare file name in the Windows directory, so the
  // checks must look there as well.
  if (path.find_first_of("\\/:") == std::string::npos) {
    const UINT length = GetWindowsDirectoryA(folder, sizeof folder);
    if (length == 0 || length >= sizeof folder) return false;
    path = std::string(folder) + "\\" + file;
  }
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;  // missing: the defaults stay
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return true;
  FindClose(search);
  // A nonzero high half means 4 GB or more, whatever the low half holds.
  if (found.nFileSizeHigh != 0 || found.nFileSizeLow > limit) return true;
  return !zwin::ProfileFileReadable(file);
}

}  // namespace

ZERR ZSettingsMap::Serialize(const char* section, const char* file, bool read) {
  if (section == nullptr || file == nullptr) return ZERR_BAD_POINTER;
  if (read && refused_profile(file, kMaxProfileBytes)) return ZERR_BAD_FILE_SPEC;
  std::vector<std::pair<std::string, std::string>> changed;
  std::vector<ZSetting*> written;
  // The newline keeps section and file apart, so "ab" with "c" does not equal "a" with "bc".
  const std::string profile = std::string(section) + '\n' + file;
  const bool other_profile = profile != known_profile_;
  for (auto& [id, setting] : settings_) {
    const char* key = nullptr;
    // Asked for values that are not persistent too, so every id in the map needs a key. On a save
    // this fails before anything is written.
    if (name_(id, &key) != ZERR_OK) return ZERR_BAD_ID;
    if (read) {
      if (ZERR status = setting->Serialize(section, file, key, true)) return status;
      continue;
    }
    std::string text;
    if (!setting->PendingText(text, other_profile)) continue;
    changed.emplace_back(key, std::move(text));
    written.push_back(setting.get());
  }
  if (read) {
    known_profile_ = profile;
    return ZERR_OK;
  }
  if (!changed.empty() && !zwin::WriteProfileStrings(section, changed, file)) return ZERR_WRITE;
  // Marked only after the write succeeded; after a failure the values stay pending for the next
  // save.
  for (ZSetting* setting : written) setting->NoteSaved();
  known_profile_ = profile;
  return ZERR_OK;
}

namespace {

// Null for a missing setting and for another kind of value, so callers test for the missing
// setting first to answer the right status.
ZLongValue* long_value(const ZSetting* s) { return s != nullptr ? dynamic_cast<ZLongValue*>(s->Value()) : nullptr; }

}  // namespace

ZERR ZSettingsMap::GetLong(ZvrScan& impl, DWORD id, LONG index, LONG* out) {
  if (index != 0) return ZERR_BAD_ID;
  if (out == nullptr) return ZERR_BAD_POINTER;
  ZSetting* s = Find(id);
  if (s == nullptr) return ZERR_BAD_ID;
  ZLongValue* v = long_value(s);
  if (v == nullptr) return kZerrWrongType;
  // When this read fails, the caller's output is left untouched.
  if (v->IsLive()) {
    if (ZERR status = v->ReadFromModule(impl)) return status;
  }
  *out = v->GetLong();
  return ZERR_OK;
}

ZERR ZSettingsMap::SetLong(ZvrScan& impl, DWORD id, LONG index, LONG value) {
  if (index != 0) return ZERR_BAD_ID;
  ZSetting* s = Find(id);
  if (s == nullptr) return ZERR_BAD_ID;
  ZLongValue* v = long_value(s);
  if (v == nullptr) return kZerrWrongType;
  // The value is stored before the module write, so it stays changed even when that write fails.
  v->SetLong(value);
  return v->ApplyToModule(impl);
}

ZERR ZSettingsMap::GetChoiceLong(DWORD id, LONG index, LONG* out) const {
  if (out == nullptr) return ZERR_BAD_POINTER;
  const ZSetting* s = Find(id);
  if (s == nullptr) return kZerrWrongType;
  // Choice() falls back to the value itself, so a setting without a choice is asked for its own
  // item.
  const auto* v = dynamic_cast<const ZLongValue*>(s->Choice()->Item(index));
  if (v == nullptr) return kZerrWrongType;
  *out = v->GetLong();
  return ZERR_OK;
}

ZERR copy_text(const ZValue* value, char* buffer, LONG size) {
  const auto* v = dynamic_cast<const ZStringValue*>(value);
  if (v == nullptr) return kZerrWrongType;
  if (buffer == nullptr) return ZERR_BAD_POINTER;
  // Checked before the casts below, where a negative size would turn into a huge unsigned one.
  if (size <= 0) return ZERR_BUFFER_SMALL;
  // The whole text with its terminator, or as much as the buffer takes.
  const size_t whole = std::strlen(v->GetText()) + 1;
  // "Paper Jam" needs 10 bytes with its terminator; a size of 4 copies "Pape" and no terminator,
  // so callers must check the status before using the buffer as a string.
  const size_t n = whole < static_cast<size_t>(size) ? whole : static_cast<size_t>(size);
  std::memcpy(buffer, v->GetText(), n);
  return static_cast<DWORD>(size) < v->length ? ZERR_BUFFER_SMALL : ZERR_OK;
}

ZERR ZSettingsMap::GetText(DWORD id, char* buffer, LONG size) const {
  const ZSetting* s = Find(id);
  if (s == nullptr) return ZERR_BAD_ID;
  return copy_text(s->Value(), buffer, size);
}

// Changes the kept text only; nothing is sent to a module or a profile here.
ZERR ZSettingsMap::SetText(DWORD id, const char* text) {
  ZSetting* s = Find(id);
  if (s == nullptr) return ZERR_BAD_ID;
  auto* v = dynamic_cast<ZStringValue*>(s->Value());
  if (v == nullptr) return kZerrWrongType;
  v->SetText(text);
  return ZERR_OK;
}

ZERR ZSettingsMap::GetChoiceText(DWORD id, LONG index, LONG size, char* buffer) const {
  const ZSetting* s = Find(id);
  if (s == nullptr) return kZerrWrongType;
  return copy_text(s->Choice()->Item(index), buffer, size);
}
