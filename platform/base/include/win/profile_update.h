#pragma once
// An INI profile update whose entries depend on what the file holds, made
// while no other writer can change the file (the rules of win/profile.h).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win/profile.h"

namespace zwin {

// The value of a key of the section being updated, as the file holds it
// while its writers wait (read as GetPrivateProfileStringA reads it);
// nothing when the section or key is absent.
using ProfileLookup = std::function<std::optional<std::string>(std::string_view key)>;
using ProfileEntries = std::vector<std::pair<std::string, std::string>>;

// WriteProfileStrings with the entries chosen from the file as it is when
// this process holds the file's lock: `choose` reads the section's values
// and answers the entries to write (none leaves the file alone), and no
// other writer, in any process, changes the file between that read and the
// replacement. So two processes that each take the next free number get
// two numbers. `choose` must not write a profile itself: this process's
// writers wait for it. FALSE, changing nothing, as WriteProfileStrings; an
// exception `choose` throws reaches the caller once the lock is released,
// with nothing written.
WINBASEAPI BOOL UpdateProfileStrings(LPCSTR section, const std::function<ProfileEntries(const ProfileLookup&)>& choose,
                                     LPCSTR file);

}  // namespace zwin
