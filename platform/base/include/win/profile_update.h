#pragma once
// An INI profile update whose entries depend on what the file holds, made
// while no other writer can change the file (the rules of win/profile.h).

#include <functional>
#include <memory>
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

namespace profile {
struct Transaction;
}

// Changes of one profile file in several sections made as one replacement
// of it, for a change no reader may see half done. From construction this
// thread holds the file's lock, as a write does: every other writer, in any
// process, waits. Meanwhile this thread's profile reads and writes of that
// file (by any name the profile functions map to its path) see and change
// a copy in memory, and Commit puts the copy in the file's place at once;
// without Commit the file stays as it was. The thread may read and write
// other files meanwhile, and other threads read the file as it was. One
// transaction per thread at a time.
class WINBASEAPI ProfileTransaction {
 public:
  // A null file is "WIN.INI".
  explicit ProfileTransaction(LPCSTR file);
  ~ProfileTransaction();
  ProfileTransaction(const ProfileTransaction&) = delete;
  ProfileTransaction& operator=(const ProfileTransaction&) = delete;

  // False when the file could not be locked and read, may not be written
  // (read-only), or this thread has a transaction already: the reads and
  // writes of the file then go to the file itself, one by one.
  bool Locked() const;
  // Writes the copy when it changed (TRUE when nothing changed) and ends
  // the transaction; FALSE, the file as it was, when it is not locked or
  // the replacement failed.
  BOOL Commit();

 private:
  std::unique_ptr<profile::Transaction> held_;
};

}  // namespace zwin
