// The rule for preset descriptions.

#include "preset_name.h"

#include <algorithm>
#include <climits>

#include "path_tests.h"

namespace zsettings {

// Decides whether a preset description may be used and words the warning for one that is too long.
// The name is compared with the engine's group descriptions, then tested for blanks.
bool IsValidPresetName(const std::string& name, const PresetGroups& engine, SHORT mode) {
  if (name.empty()) return false;
  bool valid = true;
  for (SHORT n = 0; n <= engine.GroupCount() && n >= 0; ++n) {
    // Skipping the selected group lets a rename keep its present name.
    if (mode == kNameRename && n == engine.GroupSelected()) continue;
    if (engine.GroupDescription(n) == name) valid = false;
    // Leaves before the increment would pass the range of SHORT.
    if (n == SHRT_MAX) break;
  }
  if (!valid) return false;
  return !IsAllBlank(name, static_cast<SHORT>(std::min<size_t>(name.size(), SHRT_MAX)));
}

std::string length_warning(const std::string& cut, const char* action) {
  std::string text = "The maximum length of the preset description is 50\r\n";
  text.append("characters.  This preset name will be truncated to\r\n");
  text.append(cut);
  text.append("\r\n\r\nDo you still want to ");
  text.append(action);
  text.append("?");
  return text;
}

}  // namespace zsettings
