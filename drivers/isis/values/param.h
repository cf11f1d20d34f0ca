#pragma once
// One ISIS parameter: its current, default and saved values and its choices.

#include <memory>

#include "values.h"

namespace zvrscan {

// The INI key (the ISIS name) of a tag, null for a tag without one.
const char* tag_key(SHORT tag);

class Param {
 public:
  Param(std::unique_ptr<ZValue> current, std::unique_ptr<ZChoiceArray> choices = nullptr)
      : current_(std::move(current)), choices_(std::move(choices)) {}
  virtual ~Param() = default;
  ZValue* current() const { return current_.get(); }
  ZValue* defaultValue() const { return default_.get(); }
  ZValue* saved() const { return saved_.get(); }
  // The choice list, else the current value as a list of one; null without either.
  const ZChoice* choices() const;
  void dropChoices() { choices_.reset(); }
  void setChoices(std::unique_ptr<ZChoiceArray> list) { choices_ = std::move(list); }
  void dropSaved() { saved_.reset(); }
  void save() { copy_value(saved_, current_.get()); }
  void restore() { copy_value(current_, saved_.get()); }
  void keepAsDefault() { copy_value(default_, current_.get()); }
  void reset() { copy_value(current_, default_.get()); }
  // Writes (read false) or reads the current value under the tag's key.
  void file(const char* section, const char* file, SHORT tag, bool read);

 private:
  // target := copy of source: nothing for no source, an assign when the
  // target exists, else the source's clone.
  static void copy_value(std::unique_ptr<ZValue>& target, const ZValue* source);

  std::unique_ptr<ZValue> current_;
  std::unique_ptr<ZValue> default_;
  std::unique_ptr<ZValue> saved_;
  std::unique_ptr<ZChoiceArray> choices_;
};

}  // namespace zvrscan
