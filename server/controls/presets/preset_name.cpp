// The rule for preset descriptions.

#include "preset_name.h"

#include <algorithm>
#include <climits>

#include "path_tests.h"

namespace zsettings {

bool IsValidPresetName(const std::string& name, const PresetGroups& engine, SHORT mode) {
  if (name.empty()) return false;
  bool valid = true;
  for (SHORT n = 0; n <= engine.GroupCount() && n >= 0; ++n) {
    if (mode == kNameRename && n == engine.GroupSelected()) continue;
    if (engine.GroupDescription(n) == name) valid = false;
    if (n == SHRT_MAX) break;
  }
  if (!valid) return false;
  return !IsAllBlank(name, static_cast<SHORT>(std::min<size_t>(name.size(), SHRT_MAX)));
}

}  // namespace zsettings
