#pragma once
// Small reads and writes of string values in HKEY_CLASSES_ROOT.

#include <optional>
#include <string>

#include "windows.h"

namespace zwin::com {

// A REG_SZ value (default value for an empty name) without its NUL.
std::optional<std::string> read_text(HKEY root, const std::string& key, const char* name = nullptr);
// Creates the key and sets the value; false when the registry refuses.
bool write_text(HKEY root, const std::string& key, const char* name, const std::string& value);
bool key_exists(HKEY root, const std::string& key);
// Deletes the key when it holds neither values nor subkeys. ERROR_SUCCESS
// when it is gone or kept for what it holds, else the registry's failure.
LONG delete_if_empty(HKEY root, const std::string& key);
// Deletes the key and everything below it; a key already gone is no failure.
LONG delete_tree(HKEY root, const std::string& key);

}  // namespace zwin::com
