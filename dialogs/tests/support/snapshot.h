#pragma once
// What a dialog changed: every setting of a session as text, before and
// after, and the lines of a file that differ.

#include <map>
#include <string>
#include <vector>

#include "zrq310.h"

namespace zdtest {

struct SettingText {
  std::string name;   // the setting's name, "0x10080001" when it has none
  std::string value;  // a number in decimal, a text in quotes
};
// Every setting of the session's own table (and the value its module gives
// where a module owns it), by id.
using Snapshot = std::map<DWORD, SettingText>;
Snapshot snapshot(HANDLE session);

struct Change {
  DWORD id;
  std::string name;
  std::string before;
  std::string after;
};
// The settings whose value differs, in id order.
std::vector<Change> changes(const Snapshot& before, const Snapshot& after);
// "name: before -> after", one line each.
std::string describe(const std::vector<Change>& changes);

// The lines of `after` that `before` lacks ("+ line") and those it lost
// ("- line"), in file order.
std::vector<std::string> file_changes(const std::string& before, const std::string& after);

}  // namespace zdtest
