#pragma once
// One root of the registry in memory, and its text form on disk.
//
// The file holds a first line "ZIVRA REGISTRY 1", then a line
// "K <path>" per key followed by a line "V <name> <type> <hex data>" per
// value. Paths and names escape bytes below 0x21, 0x7F and '%' as %XX, so
// any name reads back as written. Lines that do not parse are skipped: a
// damaged file loses those lines, never the process.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace zwin::registry {

struct Value {
  std::string name;  // as spelled by its first writer; "" is the default value
  DWORD type = 0;
  std::string data;
};

struct Key {
  std::string path;  // as spelled, "" for the root
  std::vector<Value> values;

  const Value* find(std::string_view name) const;
  Value* find(std::string_view name);
};

// The folded form (ASCII lower case) a path or name is matched by.
std::string fold(std::string_view text);

class Hive {
 public:
  Hive();  // just the root key

  static Hive parse(std::string_view text);
  // False for what a system that went down before writing a file back
  // leaves of it: nothing, or zeros (text() writes neither).
  static bool whole(std::string_view text);
  std::string text() const;

  // Keys by folded path.
  const Key* key(std::string_view folded) const;
  Key* key(std::string_view folded);

  // Creates the key and its missing parents (a path without empty
  // components); true when it made the key.
  bool create(std::string_view folded, std::string_view spelled);

  // Direct subkeys' names, in order.
  std::vector<std::string> subkeys(std::string_view folded) const;
  bool has_subkeys(std::string_view folded) const;

  // Removes the key and everything below it (the root only loses what is
  // below it); false when it was not there.
  bool remove_tree(std::string_view folded, bool keep_key);

 private:
  std::map<std::string, Key, std::less<>> keys_;
};

// A subkey path under a key's path.
std::string join(std::string_view base, std::string_view sub);

}  // namespace zwin::registry
