#pragma once
// The rule for preset descriptions, shared by adding a preset and renaming
// one by editing its label.

#include <string>

#include "windows.h"

namespace zsettings {

// What the rule reads of the presets engine.
class PresetGroups {
 public:
  virtual ~PresetGroups() = default;
  virtual SHORT GroupCount() const = 0;
  virtual SHORT GroupSelected() const = 0;
  // The description of group n; throws for a group without one.
  virtual std::string GroupDescription(SHORT n) const = 0;
};

// Mode 0: a new description, compared with every group; mode 1: a new
// description of the selected group, compared with the others. Any other
// mode acts as 0.
constexpr SHORT kNameNew = 0;
constexpr SHORT kNameRename = 1;

// False for an empty name, one equal (case-sensitively, blanks counted) to
// a description it is compared with, or one of blanks and tabs only.
bool IsValidPresetName(const std::string& name, const PresetGroups& engine, SHORT mode);

// The question asked of a description over 50 characters: `cut` is its
// first 50, `action` what the operator is doing ("add the preset").
std::string length_warning(const std::string& cut, const char* action);

}  // namespace zsettings
